#include "widgets/rich_editor/floating/floating_commands.h"

#include "core/editor/codec/text_style_helpers.h"
#include "core/editor/text_style_attributions.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/paste/editor_clipboard.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"


#include <cmath>

namespace zn {

namespace {

void runOnOps(WysController* controller, std::function<void(EditingOps&)> action)
{
    if (!controller)
        return;
    controller->runCommand([action = std::move(action)](RichDocEditor& e) {
        if (RichEditingSession* editing = e.editing())
            action(editing->ops());
    });
}

QString withoutFirstHash(const QString& s)
{
    const int i = int(s.indexOf(QLatin1Char('#')));
    return i < 0 ? s : QString(s).remove(i, 1);
}

} // namespace

namespace floating_commands {

void highlight(WysController* controller, std::optional<QString> hex)
{
    runOnOps(controller, [hex](EditingOps& ops) {
        if (hex)
            ops.toggleColorAttribution(std::make_shared<KxHighlightAttribution>(*hex));
        else
            ops.removeAttributionOfType(AttributionKind::highlight);
    });
}

void textColor(WysController* controller, std::optional<QString> hex)
{
    runOnOps(controller, [hex](EditingOps& ops) {
        if (hex)
            ops.toggleColorAttribution(std::make_shared<KxTextColorAttribution>(*hex));
        else
            ops.removeAttributionOfType(AttributionKind::textColor);
    });
}

void fontSize(WysController* controller, double scale)
{
    runOnOps(controller, [scale](EditingOps& ops) {
        if (std::abs(scale - 1) < 0.01)
            ops.removeAttributionOfType(AttributionKind::fontSize);
        else
            ops.toggleColorAttribution(std::make_shared<KxFontSizeAttribution>(scale));
    });
}

void clearFormatting(WysController* controller)
{
    runOnOps(controller, [](EditingOps& ops) { ops.clearInlineFormatting(); });
}

void setAlign(WysController* controller, const QString& align)
{
    runOnOps(controller, [align](EditingOps& ops) { ops.setBlockAlign(align); });
}

// The clipboard commands go through the editor's own clipboard (paste pipeline, rich copy).
void cut(WysController* controller)
{
    if (controller && controller->attached())
        controller->runCommand([](RichDocEditor& ed) { EditorClipboard::of(ed).cut(); });
}

void copy(WysController* controller)
{
    if (RichDocEditor* e = controller ? controller->attached() : nullptr)
        EditorClipboard::of(*e).copy();
}

void paste(WysController* controller)
{
    if (controller && controller->attached())
        controller->runCommand([](RichDocEditor& ed) { EditorClipboard::of(ed).paste(); });
}

void pasteAsPlainText(WysController* controller)
{
    if (controller && controller->attached())
        controller->runCommand([](RichDocEditor& ed) { EditorClipboard::of(ed).pasteAsPlainText(); });
}

} // namespace floating_commands

ActiveInlineStyles activeStylesAtSelection(RichDocEditor& editor)
{
    ActiveInlineStyles styles;
    const auto& sel = editor.session().composer().selection();
    if (!sel)
        return styles;
    const NodePtr n = editor.session().document().nodeById(sel->extent.nodeId);
    const auto* t = dynamic_cast<const TextNode*>(n.get());
    if (!t || t->text().isEmpty() || sel->extent.textOffset() < 0)
        return styles;
    const int len = t->text().length();
    int i = 0;
    if (sel->isCollapsed())
        i = std::max(0, sel->extent.textOffset() - 1);
    else if (sel->base.nodeId == sel->extent.nodeId)
        i = std::min(sel->base.textOffset(), sel->extent.textOffset());
    else
        i = sel->extent.textOffset();
    i = std::clamp(i, 0, len - 1);
    for (const AttributionPtr& a : t->text().getAllAttributionsAt(i)) {
        if (const auto* h = dynamic_cast<const KxHighlightAttribution*>(a.get()))
            styles.highlightHex = withoutFirstHash(h->color());
        else if (const auto* c = dynamic_cast<const KxTextColorAttribution*>(a.get()))
            styles.textColorHex = withoutFirstHash(c->color());
        else if (const auto* f = dynamic_cast<const KxFontSizeAttribution*>(a.get()))
            styles.fontScale = f->scale();
    }
    return styles;
}

std::optional<QString> activeAlignAtSelection(RichDocEditor& editor)
{
    const auto& sel = editor.session().composer().selection();
    if (!sel)
        return std::nullopt;
    const MutableDocument& doc = editor.session().document();
    const int a = doc.indexOf(sel->base.nodeId);
    const int b = doc.indexOf(sel->extent.nodeId);
    if (a < 0 || b < 0)
        return std::nullopt;
    std::optional<QString> common;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
        const auto* p = dynamic_cast<const ParagraphNode*>(doc.nodeAt(i).get());
        if (!p)
            continue;
        const QVariant v = p->metadata().value(node_keys::textAlign);
        const QString align = v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("left");
        if (common && *common != align)
            return std::nullopt;
        common = align;
    }
    return common;
}

double headingFactorAtSelection(RichDocEditor& editor)
{
    const auto& sel = editor.session().composer().selection();
    if (!sel)
        return 1;
    const auto* p = dynamic_cast<const ParagraphNode*>(editor.session().document().nodeById(sel->extent.nodeId).get());
    if (!p)
        return 1;
    switch (headingLevelOf(*p).value_or(0)) {
    case 1:
        return 2;
    case 2:
        return 1.5;
    case 3:
        return 1.25;
    case 4:
        return 1.125;
    default:
        return 1;
    }
}

} // namespace zn
