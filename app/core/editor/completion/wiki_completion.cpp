#include "core/editor/completion/wiki_completion.h"

#include "core/editor/mutable_document.h"
#include "core/editor/text_style_attributions.h"

#include <QRegularExpression>

#include <algorithm>

namespace zn {

namespace {

const WikiLinkAttribution* wikiLinkOf(const AttributionSet& set)
{
    for (const auto& a : set)
        if (const auto* w = dynamic_cast<const WikiLinkAttribution*>(a.get()))
            return w;
    return nullptr;
}

bool hasWikiAttribution(const AttributionSet& set)
{
    return std::any_of(set.begin(), set.end(), [](const AttributionPtr& a) {
        return dynamic_cast<const WikiLinkAttribution*>(a.get()) || dynamic_cast<const WikiSyntaxAttribution*>(a.get());
    });
}

} // namespace

QStringList WikiLinkCandidates::suggestions(const QString& query) const
{
    const QString q = query.toLower();
    QStringList out;
    for (const QString& title : knownTitles())
        if (title.toLower().contains(q))
            out << title;
    return out;
}

std::optional<int> wikiLinkSpanStartCovering(const ParagraphNode& paragraph, int offset)
{
    if (offset < 0 || paragraph.text().isEmpty())
        return std::nullopt;
    for (const AttributionSpan& span : paragraph.text().spans().spans())
        if (dynamic_cast<const WikiLinkAttribution*>(span.attribution.get()) && span.covers(offset))
            return span.start;
    return std::nullopt;
}

std::optional<WikiTrigger> wikiTriggerAt(const MutableDocument& document,
                                         const std::optional<DocumentSelection>& selection)
{
    if (!selection || !selection->isCollapsed())
        return std::nullopt;
    const auto* pos = asTextPosition(selection->extent.nodePosition);
    const auto para = document.nodeAs<ParagraphNode>(selection->extent.nodeId);
    if (!pos || !para)
        return std::nullopt;
    const AttributedText& text = para->text();
    const int caret = std::clamp(pos->offset, 0, text.length());
    // Inside or right after link text (or its visible syntax) the list stays closed.
    if (!text.isEmpty() && hasWikiAttribution(text.getAllAttributionsAt(std::max(caret - 1, 0))))
        return std::nullopt;
    const int windowStart = std::max(caret - 50, 0);
    const QString window = text.toPlainText().mid(windowStart, caret - windowStart);
    static const QRegularExpression open(QStringLiteral("\\[\\[([^\\[\\]\\n]*)$"));
    if (const auto m = open.match(window); m.hasMatch())
        return WikiTrigger{para->id(), windowStart + int(m.capturedStart()), m.captured(1)};
    // "#" right after a written link asks for that note's headings.
    static const QRegularExpression hash(QStringLiteral("#(\\^?)([^\\[\\]\\n#]*)$"));
    const auto m = hash.match(window);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = windowStart + int(m.capturedStart());
    if (h < 1)
        return std::nullopt;
    const auto spanStart = wikiLinkSpanStartCovering(*para, h - 1);
    const auto* link = wikiLinkOf(text.getAllAttributionsAt(h - 1));
    if (!spanStart || !link)
        return std::nullopt;
    const QString note = link->target().section(QLatin1Char('#'), 0, 0);
    return WikiTrigger{para->id(), *spanStart, note + QLatin1Char('#') + m.captured(1) + m.captured(2)};
}

std::optional<WikiHeadingQuery> parseWikiHeadingQuery(const QString& query)
{
    const int hash = int(query.indexOf(QLatin1Char('#')));
    if (hash < 0)
        return std::nullopt;
    WikiHeadingQuery out;
    out.note = query.left(hash).trimmed();
    out.rest = query.mid(hash + 1);
    if (out.rest.startsWith(QLatin1Char('^'))) {
        out.blockMode = true;
        out.rest.remove(0, 1);
    }
    return out;
}

std::vector<WikiCompletion> buildInlineWikiCompletions(bool blockMode, const std::vector<NoteBlockInfo>& blocks,
                                                       const QString& title, bool linkingSelf, const QString& query)
{
    const QString q = query.trimmed().toLower();
    std::vector<WikiCompletion> out;
    for (const NoteBlockInfo& block : blocks) {
        const bool heading = block.blockType.startsWith(QLatin1String("heading"));
        if (!blockMode && !heading)
            continue;
        const QString label = heading && !block.headingText.isEmpty() ? block.headingText : block.preview;
        if (!q.isEmpty() && !label.toLower().contains(q))
            continue;
        WikiCompletion row;
        if (blockMode)
            row.insertText = title + QStringLiteral("#^") + block.blockId;
        else
            row.insertText = title + QLatin1Char('#') + (block.headingText.isEmpty() ? block.preview : block.headingText);
        row.label = label;
        if (blockMode || linkingSelf)
            row.displayText = label;
        else
            row.displayText = title + QStringLiteral(" \u203A ") + label;
        row.kind = block.blockType;
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace zn
