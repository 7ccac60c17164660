#include "core/editor/ops/format_painter_manager.h"

#include "core/editor/text_style_attributions.h"

#include <QStringList>

namespace zn {

QString BlockFormat::toString() const
{
    if (headingLevel)
        return QStringLiteral("H%1").arg(*headingLevel);
    if (type == u"task")
        return QStringLiteral("Task");
    if (type == u"listItem")
        return listType == QStringLiteral("ordered") ? QStringLiteral("OrderedList") : QStringLiteral("UnorderedList");
    return QStringLiteral("Paragraph");
}

bool FormatPainterManager::isSupportedAttribution(const Attribution& a)
{
    if (dynamic_cast<const KxFontSizeAttribution*>(&a) || dynamic_cast<const KxTextColorAttribution*>(&a)
        || dynamic_cast<const KxHighlightAttribution*>(&a))
        return true;
    if (typeid(a) != typeid(NamedAttribution))
        return false;
    static const QStringList ids{"bold",      "italics",   "underline", "strikethrough", "inline_code",
                                 "superscript", "subscript", "highlight", "text_color",    "font_size"};
    return ids.contains(a.id());
}

void FormatPainterManager::doArm(std::optional<BlockFormat> block, const AttributionSet& attributions, bool locked)
{
    AttributionSet kept;
    for (const auto& a : attributions)
        if (a && isSupportedAttribution(*a))
            kept.insert(a);
    _attributions = kept;
    _block = std::move(block);
    _armed = true;
    _locked = locked;
    if (_onChanged)
        _onChanged();
}

bool FormatPainterManager::arm(std::optional<BlockFormat> block, const AttributionSet& attributions)
{
    doArm(std::move(block), attributions, false);
    return true;
}

bool FormatPainterManager::armLocked(std::optional<BlockFormat> block, const AttributionSet& attributions)
{
    doArm(std::move(block), attributions, true);
    return true;
}

void FormatPainterManager::disarm()
{
    if (!_armed)
        return;
    _armed = false;
    _locked = false;
    _attributions.clear();
    _block.reset();
    if (_onChanged)
        _onChanged();
    if (_onDisarmed)
        _onDisarmed();
}

void FormatPainterManager::onApplied()
{
    if (!_locked)
        disarm();
}

QString FormatPainterManager::toString() const
{
    QStringList inline_;
    for (const auto& a : _attributions)
        inline_ << a->toString();
    return QStringLiteral("FormatPainterManager(armed: %1, locked: %2, inline: [%3], block: %4)")
        .arg(_armed ? "true" : "false", _locked ? "true" : "false", inline_.join(QStringLiteral(", ")),
             _block ? _block->toString() : QStringLiteral("none"));
}

} // namespace zn
