#include "widgets/markdown/markdown_find_bar.h"

#include "l10n/s.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zn {

namespace {

QToolButton* mdFindButton(QWidget* parent, const QString& text, const QString& tip, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

MarkdownFindBar::MarkdownFindBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("markdownFindBar"));
    setMaximumWidth(360);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);

    _expand = mdFindButton(this, QStringLiteral("▸"), S::tr(QStringLiteral("Replace"), QStringLiteral("替换")), "mdFindExpand");
    _query = new QLineEdit(this);
    _query->setObjectName(QStringLiteral("mdFindQuery"));
    _query->setPlaceholderText(S::tr(QStringLiteral("Search"), QStringLiteral("搜索")) + QStringLiteral("..."));
    _query->installEventFilter(this);
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("mdFindCounter"));
    _counter->setVisible(false);
    auto* prev = mdFindButton(this, QStringLiteral("↑"),
                              S::tr(QStringLiteral("Previous"), QStringLiteral("上一步")) + QStringLiteral(" (Shift+Enter)"),
                              "mdFindPrevious");
    auto* next = mdFindButton(this, QStringLiteral("↓"),
                              S::tr(QStringLiteral("Next"), QStringLiteral("下一步")) + QStringLiteral(" (Enter)"), "mdFindNext");
    auto* close = mdFindButton(this, QStringLiteral("✕"),
                               S::tr(QStringLiteral("Close"), QStringLiteral("关闭")) + QStringLiteral(" (Esc)"), "mdFindClose");
    grid->addWidget(_expand, 0, 0);
    grid->addWidget(_query, 0, 1);
    grid->addWidget(_counter, 0, 2);
    grid->addWidget(prev, 0, 3);
    grid->addWidget(next, 0, 4);
    grid->addWidget(close, 0, 5);

    _replaceRow = new QWidget(this);
    auto* row = new QHBoxLayout(_replaceRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    _replace = new QLineEdit(_replaceRow);
    _replace->setObjectName(QStringLiteral("mdFindReplacement"));
    _replace->setPlaceholderText(S::tr(QStringLiteral("Replace"), QStringLiteral("替换")) + QStringLiteral(" ..."));
    auto* one = mdFindButton(_replaceRow, S::tr(QStringLiteral("Replace"), QStringLiteral("替换")),
                             S::tr(QStringLiteral("Replace"), QStringLiteral("替换")), "mdFindReplaceOne");
    auto* all = mdFindButton(_replaceRow, S::tr(QStringLiteral("All"), QStringLiteral("全部")),
                             S::tr(QStringLiteral("Replace All"), QStringLiteral("替换全部")), "mdFindReplaceAll");
    row->addWidget(_replace, 1);
    row->addWidget(one);
    row->addWidget(all);
    grid->addWidget(_replaceRow, 1, 1, 1, 5);
    _replaceRow->setVisible(false);

    connect(_expand, &QToolButton::clicked, this, [this] { setReplaceVisible(!_replaceVisible); });
    connect(_query, &QLineEdit::textEdited, this, &MarkdownFindBar::queryChanged);
    connect(_query, &QLineEdit::returnPressed, this, &MarkdownFindBar::nextRequested);
    connect(_replace, &QLineEdit::textEdited, this, &MarkdownFindBar::replacementChanged);
    connect(prev, &QToolButton::clicked, this, &MarkdownFindBar::previousRequested);
    connect(next, &QToolButton::clicked, this, &MarkdownFindBar::nextRequested);
    connect(close, &QToolButton::clicked, this, &MarkdownFindBar::closeRequested);
    connect(one, &QToolButton::clicked, this, &MarkdownFindBar::replaceOneRequested);
    connect(all, &QToolButton::clicked, this, &MarkdownFindBar::replaceAllRequested);
}

void MarkdownFindBar::setReplaceVisible(bool visible)
{
    _replaceVisible = visible;
    _replaceRow->setVisible(visible);
    _expand->setText(visible ? QStringLiteral("▾") : QStringLiteral("▸"));
    adjustSize();
}

void MarkdownFindBar::setMatches(int count, int index)
{
    _count = count;
    _counter->setVisible(!_query->text().isEmpty());
    if (count == 0) {
        _counter->setText(S::tr(QStringLiteral("None"), QStringLiteral("无")));
        _counter->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    } else {
        _counter->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
        _counter->setStyleSheet(QString());
    }
}

void MarkdownFindBar::setColors(const QColor& ink, const QColor& paper)
{
    QColor card = paper;
    card.setAlphaF(0.96F);
    QColor border = ink;
    border.setAlphaF(0.2F);
    QColor field = ink;
    field.setAlphaF(0.08F);
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    setStyleSheet(QStringLiteral("#markdownFindBar { background: %1; border: 1px solid %2; border-radius: 10px; } "
                                 "#markdownFindBar QLineEdit { background: %3; color: %4; border: none; "
                                 "border-radius: 6px; padding: 3px 6px; } "
                                 "#markdownFindBar QToolButton, #markdownFindBar QLabel { color: %4; }")
                      .arg(rgba(card), rgba(border), rgba(field), ink.name()));
}

void MarkdownFindBar::focusQuery()
{
    _query->setFocus();
    _query->selectAll();
}

void MarkdownFindBar::clear()
{
    _query->clear();
    _replace->clear();
    _counter->setVisible(false);
}

bool MarkdownFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _query && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            Q_EMIT closeRequested();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT previousRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zn
