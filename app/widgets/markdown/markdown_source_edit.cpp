#include "widgets/markdown/markdown_source_edit.h"

#include "l10n/s.h"
#include "widgets/markdown/markdown_highlighter.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QScopedValueRollback>

#include <algorithm>

namespace zn {

MarkdownSourceEdit::MarkdownSourceEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("markdownSourceEdit"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    setViewportMargins(36, 12, 30, 24);
    setPlaceholderText(S::tr(QStringLiteral("Start writing..."), QStringLiteral("开始写作...")));
    _highlighter = new MarkdownHighlighter(document());
    connect(this, &QPlainTextEdit::textChanged, this, &MarkdownSourceEdit::onTextChanged);
}

MdTextValue MarkdownSourceEdit::value() const
{
    const QTextCursor c = textCursor();
    return {toPlainText(), c.anchor(), c.position()};
}

void MarkdownSourceEdit::setValue(const MdTextValue& v)
{
    const QString old = toPlainText();
    const QString& now = v.text;
    // Only the changed stretch is replaced: undo steps stay small and the view keeps its place.
    int prefix = 0;
    const int maxPrefix = int(std::min(old.size(), now.size()));
    while (prefix < maxPrefix && old.at(prefix) == now.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < maxPrefix - prefix && old.at(old.size() - 1 - suffix) == now.at(now.size() - 1 - suffix))
        ++suffix;
    {
        const QScopedValueRollback guard(_settingValue, true);
        QTextCursor c(document());
        c.beginEditBlock();
        if (old != now) {
            c.setPosition(prefix);
            c.setPosition(int(old.size()) - suffix, QTextCursor::KeepAnchor);
            c.insertText(now.mid(prefix, now.size() - suffix - prefix));
        }
        c.endEditBlock();
    }
    _lastText = toPlainText();
    if (v.valid()) {
        QTextCursor sel(document());
        const int len = int(_lastText.size());
        sel.setPosition(std::clamp(v.base, 0, len));
        sel.setPosition(std::clamp(v.extent, 0, len), QTextCursor::KeepAnchor);
        setTextCursor(sel);
    }
}

void MarkdownSourceEdit::apply(const MdEdit& edit)
{
    if (!edit)
        return;
    const MdTextValue before = value();
    const MdTextValue after = edit(before);
    if (after == before)
        return;
    setValue(after);
    Q_EMIT applied();
}

void MarkdownSourceEdit::insertAtCursor(const QString& text)
{
    apply(MdActions::insertText(text));
}

void MarkdownSourceEdit::resetTypingBaseline() { _lastText = toPlainText(); }

void MarkdownSourceEdit::onTextChanged()
{
    const QString text = toPlainText();
    if (_settingValue) {
        _lastText = text;
        return;
    }
    // Exactly one line break typed after a list item: the next item starts by itself.
    const QTextCursor c = textCursor();
    const int p = c.position();
    if (!c.hasSelection() && text.size() == _lastText.size() + 1 && p > 0 && p <= text.size()
        && text.at(p - 1) == QLatin1Char('\n') && QStringView(text).left(p - 1) == QStringView(_lastText).left(p - 1)
        && QStringView(text).mid(p) == QStringView(_lastText).mid(p - 1)) {
        const int lineStart = p - 1 > 0 ? int(_lastText.lastIndexOf(QLatin1Char('\n'), p - 2)) + 1 : 0;
        const QString prefix = mdListContinuation(_lastText.mid(lineStart, p - 1 - lineStart));
        if (!prefix.isEmpty()) {
            QTextCursor ins = textCursor();
            ins.joinPreviousEditBlock();
            {
                const QScopedValueRollback guard(_settingValue, true);
                ins.insertText(prefix);
            }
            ins.endEditBlock();
            setTextCursor(ins);
        }
    }
    _lastText = toPlainText();
}

bool MarkdownSourceEdit::event(QEvent* e)
{
    // Tab and Shift+Tab indent here; they never move focus out of the source.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier))) {
            apply(MdActions::outdent());
            return true;
        }
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            apply(MdActions::indent());
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void MarkdownSourceEdit::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    if (ctrl && e->key() == Qt::Key_B) {
        Q_EMIT formatRequested(QStringLiteral("bold"));
        return;
    }
    if (ctrl && e->key() == Qt::Key_I) {
        Q_EMIT formatRequested(QStringLiteral("italic"));
        return;
    }
    if (ctrl && (e->key() == Qt::Key_F || e->key() == Qt::Key_G)) {
        Q_EMIT findRequested(e->key() == Qt::Key_G);
        return;
    }
    if (ctrl && e->key() == Qt::Key_S) {
        Q_EMIT saveRequested();
        return;
    }
    if ((ctrl || mods == (Qt::ControlModifier | Qt::ShiftModifier)) && (e->key() == Qt::Key_Equal || e->key() == Qt::Key_Plus)) {
        Q_EMIT fontSizeStep(1);
        return;
    }
    if (ctrl && (e->key() == Qt::Key_Minus)) {
        Q_EMIT fontSizeStep(-1);
        return;
    }
    if ((ctrl && e->key() == Qt::Key_V) || (mods == Qt::MetaModifier && e->key() == Qt::Key_V)
        || (mods == Qt::ShiftModifier && e->key() == Qt::Key_Insert)) {
        pasteUnified();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void MarkdownSourceEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || (canPaste && !canPaste()))
        return;
    if (htmlToMarkdown && source->hasHtml() && !source->html().trimmed().isEmpty()) {
        QString md = htmlToMarkdown(source->html());
        while (!md.isEmpty() && md.back().isSpace())
            md.chop(1);
        if (!md.isEmpty()) {
            insertAtCursor(md);
            return;
        }
    }
    const QString text = source->text();
    if (!text.trimmed().isEmpty())
        insertAtCursor(text);
}

void MarkdownSourceEdit::pasteUnified()
{
    if (const QMimeData* data = QApplication::clipboard()->mimeData())
        insertFromMimeData(data);
}

void MarkdownSourceEdit::dispatchCommand(const QString& command)
{
    const MdTextValue v = value();
    const QString selected = v.text.mid(v.start(), v.end() - v.start());
    if (command == QLatin1String("copy")) {
        if (!selected.isEmpty())
            QApplication::clipboard()->setText(selected);
    } else if (command == QLatin1String("cut")) {
        if (selected.isEmpty())
            return;
        QApplication::clipboard()->setText(selected);
        apply(MdActions::insertText(QString()));
    } else if (command == QLatin1String("paste")) {
        const QString text = QApplication::clipboard()->text();
        if (!text.isEmpty() && (!canPaste || canPaste()))
            apply(MdActions::insertText(text));
    } else if (command == QLatin1String("selectAll")) {
        selectAll();
    }
}

QMenu* MarkdownSourceEdit::buildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("markdownContextMenu"));
    const bool hasSelection = textCursor().hasSelection();
    const bool hasClipboard = !QApplication::clipboard()->text().isEmpty();
    const auto add = [this, menu](const QString& en, const QString& zh, bool enabled, std::function<void()> run) {
        QAction* a = menu->addAction(S::tr(en, zh));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    const auto command = [this](const char* c) { return [this, c] { dispatchCommand(QString::fromLatin1(c)); }; };
    const auto format = [this](const char* id) { return [this, id] { Q_EMIT formatRequested(QString::fromLatin1(id)); }; };
    add(QStringLiteral("Copy"), QStringLiteral("复制"), hasSelection, command("copy"));
    add(QStringLiteral("Cut"), QStringLiteral("剪切"), hasSelection, command("cut"));
    add(QStringLiteral("Paste"), QStringLiteral("粘贴"), hasClipboard, command("paste"));
    add(QStringLiteral("Select All"), QStringLiteral("全选"), true, command("selectAll"));
    menu->addSeparator();
    add(QStringLiteral("Bold"), QStringLiteral("加粗"), true, format("bold"));
    add(QStringLiteral("Italic"), QStringLiteral("斜体"), true, format("italic"));
    add(QStringLiteral("Underline"), QStringLiteral("下划线"), true, format("underline"));
    add(QStringLiteral("Strikethrough"), QStringLiteral("删除线"), true, format("strike"));
    add(QStringLiteral("Inline Code"), QStringLiteral("行内代码"), true, format("code"));
    add(QStringLiteral("Code Block"), QStringLiteral("代码块"), true, format("fence"));
    menu->addSeparator();
    add(QStringLiteral("Blockquote"), QStringLiteral("引用"), true, format("quote"));
    add(QStringLiteral("Bullet List"), QStringLiteral("无序列表"), true, format("bullet"));
    add(QStringLiteral("Numbered List"), QStringLiteral("有序列表"), true, format("ordered"));
    add(QStringLiteral("Checklist"), QStringLiteral("任务列表"), true, format("task"));
    add(QStringLiteral("Link…"), QStringLiteral("超链接…"), true, format("link"));
    menu->addSeparator();
    add(QStringLiteral("Insert current date"), QStringLiteral("插入当前日期"), true, [this] {
        insertAtCursor(QDateTime::currentDateTime().toString(QStringLiteral("yyyy年MM月dd日")));
    });
    add(QStringLiteral("Insert current time"), QStringLiteral("插入当前时间"), true, [this] {
        insertAtCursor(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")));
    });
    return menu;
}

void MarkdownSourceEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = buildContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace zn
