// Enter pre-processing: inline formulas, soft lists typed inside a paragraph, and typing
// styles on a fresh empty line.
#include "core/editor/ops/ops_internal.h"

#include <QRegularExpression>

namespace zn {

using namespace ops;

bool EditingOps::isCaretInsideMathSpan() const
{
    const auto caret = textCaret(const_cast<EditingOps*>(this)->composer());
    if (!caret)
        return false;
    const auto node = const_cast<EditingOps*>(this)->document().nodeAs<TextNode>(caret->nodeId);
    if (!node)
        return false;
    const QString& t = node->text().toPlainText();
    std::vector<int> markers;
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i) == QChar(0x2066))
            markers.push_back(i);
    for (size_t k = 0; k + 1 < markers.size(); k += 2)
        if (markers[k] <= caret->offset && caret->offset <= markers[k + 1] + 1)
            return true;
    return false;
}

int EditingOps::lineStartOf(const QString& text, int offset)
{
    if (text.isEmpty())
        return 0;
    const int from = std::clamp(offset - 1, 0, int(text.size()) - 1);
    const int nl = int(text.lastIndexOf(u'\n', from));
    return nl < 0 ? 0 : nl + 1;
}

bool EditingOps::smartListEnter()
{
    const auto& sel = composer().selection();
    if (!sel)
        return false;
    const auto para = document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!para)
        return false;
    // The caret, or the end of a selection inside this paragraph.
    const auto* ext = asTextPosition(sel->extent.nodePosition);
    if (!ext)
        return false;
    int a = ext->offset;
    if (sel->base.nodeId == para->id())
        if (const auto* b = asTextPosition(sel->base.nodePosition))
            a = std::max(a, b->offset);
    const AttributedText& text = para->text();
    const QString& T = text.toPlainText();
    a = std::clamp(a, 0, int(T.size()));
    const int b = lineStartOf(T, a);
    const int nl = int(T.indexOf(u'\n', b));
    const int c = nl < 0 ? int(T.size()) : nl + 1;
    const QString L = T.mid(b, c - b);

    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^(\\s*)([•◦▪] )")),
        QRegularExpression(QStringLiteral("^(\\s*)([☐☑] )")),
        QRegularExpression(QStringLiteral("^(\\s*)(\\d+\\)\\s)")),
    };
    QRegularExpressionMatch m;
    for (const auto& re : forms) {
        m = re.match(L);
        if (m.hasMatch())
            break;
    }
    if (!m.hasMatch())
        return false;
    const QString indent = m.captured(1);
    const QString marker = m.captured(2);
    const int e = int(indent.size() + marker.size());
    const QString content = L.mid(e);
    const QString id = para->id();

    if (!content.trimmed().isEmpty() || a - b < e) {
        const int k = std::clamp(a - b - e, 0, int(content.size()));
        QString nextMarker = marker;
        static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\)\\s$"));
        if (const auto nm = numbered.match(marker); nm.hasMatch()) {
            bool ok = false;
            const qint64 number = nm.captured(1).toLongLong(&ok);
            nextMarker = QString::number((ok ? number : 1) + 1) + QStringLiteral(") ");
        }
        // Spans stay with their characters on both sides of the split.
        const int cut = b + e + k;
        const AttributedText left = text.copyText(0, cut);
        AttributedText right = text.copyText(cut);
        right.insertString(0, indent + nextMarker);
        const QString newId = newNodeId();
        pushSnapshot(QStringLiteral("_setParagraphText"), false);
        _editor.execute({replace(id, makeParagraph(id, left, para->metadata())),
                         std::make_shared<InsertNodeAfterNodeRequest>(id, makeParagraph(newId, right, para->metadata())),
                         selectCaret(newId, int(indent.size() + nextMarker.size()))});
        rebuild();
        return true;
    }
    // A blank item ends the list: its line goes, the caret stays where it started.
    pushSnapshot(QStringLiteral("_setParagraphText"), false);
    AttributedText rest = text;
    rest.removeRegion(b, c);
    _editor.execute({replace(id, makeParagraph(id, rest, para->metadata())), selectCaret(id, b)});
    rebuild();
    return true;
}

void EditingOps::clearInlineFormattingOnEmptyNewParagraph()
{
    const auto caret = textCaret(composer());
    if (!caret || caret->offset != 0)
        return;
    const NodePtr node = document().nodeById(caret->nodeId);
    const auto text = as<TextNode>(node);
    if (!text)
        return;
    if (const auto p = as<ParagraphNode>(node)) {
        if (!kxBlockType(*p).isEmpty() || headingLevelOf(*p) || isParagraphQuote(*p))
            return;
    } else if (!as<TaskNode>(node) && !as<ListItemNode>(node)) {
        return;
    }
    if (isEffectivelyEmptyText(text->text().toPlainText()))
        clearInlineFormattingFromPreferences();
}

} // namespace zn
