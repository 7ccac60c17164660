#include "widgets/rich_editor/floating/formula_at_caret.h"

#include "core/editor/attribution.h"
#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"
#include "core/editor/text_style_attributions.h"

#include <QRegularExpression>

namespace zn {

namespace {

bool isPlainParagraph(const NodePtr& n) { return n && n->nodeType() == QLatin1String("paragraph"); }

bool hasNamedSpan(const AttributedText& text, const QString& id)
{
    for (const auto& s : text.spans().spans())
        if (s.attribution && s.attribution->id() == id)
            return true;
    return false;
}

bool isMathBlockParagraph(const DocumentNode& n)
{
    const NodeMetadata& md = n.metadata();
    if (auto a = md.attribution(node_keys::blockType); a && a->id() == QLatin1String("math_block"))
        return true;
    return md.string(node_keys::blockType) == QLatin1String("math_block")
           || md.string(node_keys::kxBlockType) == QLatin1String("math_block");
}

bool isFenceLine(const TextNode& t) { return t.text().toPlainText().trimmed() == QLatin1String("$$"); }

bool isFormulaLine(const NodePtr& n)
{
    const auto* t = dynamic_cast<const TextNode*>(n.get());
    return isPlainParagraph(n) && t && !isFenceLine(*t) && hasNamedSpan(t->text(), QStringLiteral("latex_block"));
}

} // namespace

std::optional<FormulaAtCaret> formulaAtSelection(const MutableDocument& doc, const DocumentSelection& sel)
{
    if (sel.base.nodeId != sel.extent.nodeId)
        return std::nullopt;
    const NodePtr node = doc.nodeById(sel.extent.nodeId);
    const auto* p = dynamic_cast<const ParagraphNode*>(node.get());
    const int b = sel.base.textOffset();
    const int e = sel.extent.textOffset();
    if (!isPlainParagraph(node) || !p || b < 0 || e < 0 || isMathBlockParagraph(*p))
        return std::nullopt;
    const int c = std::max(b, e);
    const int m = std::min(b, e);
    const AttributedText& text = p->text();
    const QString plain = text.toPlainText();
    if (!plain.isEmpty() && sel.isCollapsed()) {
        const int i = std::min(c, int(plain.size()) - 1);
        for (const auto& a : text.getAllAttributionsAt(i))
            if (a->id() == QLatin1String("math_inline"))
                return std::nullopt;
        if (c < plain.size() && plain.at(c) == QChar(0xFFFC))
            for (const auto& a : text.getAllAttributionsAt(c))
                if (dynamic_cast<const KxMathInlineAttribution*>(a.get()))
                    return std::nullopt;
    }
    std::optional<FormulaAtCaret> found;
    if (!hasNamedSpan(text, QStringLiteral("latex_block"))) {
        static const QRegularExpression kDisplay(QStringLiteral(R"(\$\$(.+?)\$\$)"));
        static const QRegularExpression kInline(QStringLiteral(R"((?<!\$)\$(?!\$)([^\$]+?)\$(?!\$))"));
        const bool collapsed = sel.isCollapsed();
        for (auto it = kDisplay.globalMatch(plain); it.hasNext() && !found;) {
            const auto mt = it.next();
            const int s = int(mt.capturedStart());
            const int end = int(mt.capturedEnd());
            if (collapsed ? (s + 1 < c && c < end - 1) : (s < c && m < end))
                found = FormulaAtCaret{mt.captured(1), true};
        }
        for (auto it = kInline.globalMatch(plain); it.hasNext() && !found;) {
            const auto mt = it.next();
            const int s = int(mt.capturedStart());
            const int end = int(mt.capturedEnd());
            if (collapsed ? (s <= c && c <= end) : (s < c && m < end))
                found = FormulaAtCaret{mt.captured(1), false};
        }
    } else {
        if (isFenceLine(*p))
            return std::nullopt;
        QStringList lines{plain};
        const int at = doc.indexOf(p->id());
        for (int i = at - 1; i >= 0 && isFormulaLine(doc.nodeAt(i)); --i)
            lines.prepend(static_cast<const TextNode&>(*doc.nodeAt(i)).text().toPlainText());
        for (int i = at + 1; i < doc.nodeCount() && isFormulaLine(doc.nodeAt(i)); ++i)
            lines.append(static_cast<const TextNode&>(*doc.nodeAt(i)).text().toPlainText());
        found = FormulaAtCaret{lines.join(QLatin1Char('\n')).trimmed(), true};
    }
    if (!found || found->source.trimmed().isEmpty())
        return std::nullopt;
    return found;
}

} // namespace zn
