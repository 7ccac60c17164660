#include "core/editor_shell/outside_markdown_guard.h"

#include "core/editor/codec/reload_selection_anchor.h"

namespace zn {

namespace {

bool within(const std::optional<qint64>& at, qint64 nowMs, qint64 windowMs)
{
    return at && nowMs - *at < windowMs;
}

} // namespace

OutsideMarkdownDecision OutsideMarkdownGuard::decide(const OutsideMarkdownInput& input, ExternalEchoGuard& echo)
{
    // The echo check also forgets a mark that has gone stale.
    if (echo.isOwnEcho(input.markdown))
        return OutsideMarkdownDecision::ownEcho;
    if (normalizeMarkdownForLoopGuard(input.markdown) == normalizeMarkdownForLoopGuard(input.lastExported))
        return OutsideMarkdownDecision::unchanged;
    if (within(input.lastTableMutationMs, input.nowMs, kTableEditWindowMs))
        return OutsideMarkdownDecision::tableEditRace;
    if (within(input.lastKeyEventMs, input.nowMs, kTypingWindowMs))
        return OutsideMarkdownDecision::typing;
    if (input.focusInside)
        return OutsideMarkdownDecision::focusInside;
    return OutsideMarkdownDecision::reload;
}

QString toString(OutsideMarkdownDecision decision)
{
    switch (decision) {
    case OutsideMarkdownDecision::ownEcho:
        return QStringLiteral("ownEcho");
    case OutsideMarkdownDecision::unchanged:
        return QStringLiteral("unchanged");
    case OutsideMarkdownDecision::tableEditRace:
        return QStringLiteral("tableEditRace");
    case OutsideMarkdownDecision::typing:
        return QStringLiteral("typing");
    case OutsideMarkdownDecision::focusInside:
        return QStringLiteral("focusInside");
    case OutsideMarkdownDecision::reload:
        return QStringLiteral("reload");
    }
    return {};
}

} // namespace zn
