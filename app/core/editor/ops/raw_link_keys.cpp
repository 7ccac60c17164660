#include "core/editor/ops/raw_link_keys.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"

#include <QRegularExpression>

namespace zn {

namespace {

struct ParagraphCaret {
    QString nodeId;
    QString text;
    int offset = 0;
};

std::optional<ParagraphCaret> paragraphCaret(Editor& editor)
{
    const auto& sel = editor.composer().selection();
    if (!sel || !sel->isCollapsed())
        return std::nullopt;
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    const auto para = editor.document().nodeAs<ParagraphNode>(sel->extent.nodeId);
    if (!pos || !para)
        return std::nullopt;
    const QString& text = para->text().toPlainText();
    return ParagraphCaret{para->id(), text, std::clamp(pos->offset, 0, int(text.size()))};
}

bool selectRange(Editor& editor, const QString& nodeId, int start, int end)
{
    editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection{DocumentPosition::text(nodeId, start), DocumentPosition::text(nodeId, end)},
        SelectionReason::userInteraction));
    editor.composer().preferences().clearStyles();
    return true;
}

bool moveTo(Editor& editor, const QString& nodeId, int offset, TextAffinity affinity)
{
    editor.execute(std::make_shared<ChangeSelectionRequest>(
        DocumentSelection::collapsed(DocumentPosition::text(nodeId, offset, affinity)),
        SelectionReason::userInteraction));
    return true;
}

const QRegularExpression& wikiBrackets()
{
    static const QRegularExpression re(QStringLiteral("\\[\\[.*?\\]\\]"));
    return re;
}

const QRegularExpression& markdownLink()
{
    static const QRegularExpression re(QStringLiteral("\\[([^\\]]+)\\]\\(([^)]+)\\)"));
    return re;
}

bool at(const QString& text, int offset, const char* what)
{
    return offset >= 0 && text.mid(offset, int(qstrlen(what))) == QLatin1String(what);
}

} // namespace

bool rawLinkDeletionProtection(Editor& editor, bool backspace)
{
    const auto c = paragraphCaret(editor);
    if (!c)
        return false;
    const int t = backspace ? c->offset - 1 : c->offset;
    if (t < 0 || t >= c->text.size())
        return false;
    for (auto it = wikiBrackets().globalMatch(c->text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() <= t && t < m.capturedEnd())
            return selectRange(editor, c->nodeId, int(m.capturedStart()), int(m.capturedEnd()));
    }
    for (auto it = markdownLink().globalMatch(c->text); it.hasNext();) {
        const auto m = it.next();
        if (!(m.capturedStart() <= t && t < m.capturedEnd()))
            continue;
        const int start = int(m.capturedStart());
        if (t == start || t >= start + 1 + m.capturedLength(1))
            return selectRange(editor, c->nodeId, start, int(m.capturedEnd()));
        return false; // inside the link text: one character goes
    }
    return false;
}

bool rawLinkNavigation(Editor& editor, bool right)
{
    const auto c = paragraphCaret(editor);
    if (!c)
        return false;
    const QString& s = c->text;
    const int o = c->offset;
    if (right) {
        const auto go = [&](int to) { return moveTo(editor, c->nodeId, to, TextAffinity::downstream); };
        if (o >= s.size())
            return false;
        if (at(s, o, "[["))
            return go(o + 2);
        if (at(s, o - 1, "[["))
            return go(o + 1);
        if (at(s, o, "]]"))
            return go(o + 2);
        if (s[o] == u'[' && s.indexOf(QLatin1String("]("), o) >= 0)
            return go(o + 1);
        if (at(s, o, "](")) {
            const int close = int(s.indexOf(QLatin1Char(')'), o + 2));
            return close >= 0 && go(close + 1);
        }
        if (s[o] == u')') {
            const int open = int(s.lastIndexOf(QLatin1String("]("), o));
            if (open >= 0)
                return go(o + 1);
        }
        return false;
    }
    const auto go = [&](int to) { return moveTo(editor, c->nodeId, to, TextAffinity::upstream); };
    if (o <= 0)
        return false;
    if (at(s, o - 2, "]]") || at(s, o - 2, "[["))
        return go(o - 2);
    if (at(s, o - 1, "[["))
        return go(o - 1);
    if (s[o - 1] == u')') {
        const int open = int(s.lastIndexOf(QLatin1String("]("), o - 1));
        return open >= 0 && go(open + 1);
    }
    if (at(s, o - 2, "]("))
        return false;
    if (s[o - 1] == u'[' && s.indexOf(QLatin1String("]("), o) >= 0)
        return go(o - 1);
    return false;
}

} // namespace zn
