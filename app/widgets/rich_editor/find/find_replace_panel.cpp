#include "widgets/rich_editor/find/find_replace_panel.h"

#include "l10n/s.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {

namespace {

QString findRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 2);
}

QToolButton* findIconButton(const QString& glyph, QWidget* parent, int size = 18)
{
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(size + 12, size + 12);
    return b;
}

QToolButton* findChip(const QString& label, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(label);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("findChip", true);
    return b;
}

} // namespace

FindReplacePanel::FindReplacePanel(QWidget* parent) : FrostedPanel(FrostStyle::panel(), parent)
{
    setObjectName(QStringLiteral("findReplacePanel"));
    setBorderRadius(14);
    setShadow(0.15, 24, QPointF(0, 8));
    setPadding(QMargins(12, 10, 12, 10));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);

    auto* row1 = new QHBoxLayout();
    row1->setSpacing(4);
    auto* grip = new QLabel(QStringLiteral("⠿"), this);
    grip->setCursor(Qt::SizeAllCursor);
    grip->setObjectName(QStringLiteral("findGrip"));
    grip->installEventFilter(this);
    _grip = grip;
    _toggle = findIconButton(QStringLiteral("⇄"), this, 16);
    _toggle->setObjectName(QStringLiteral("findReplaceToggle"));
    _find = new QLineEdit(this);
    _find->setObjectName(QStringLiteral("findField"));
    _find->setClearButtonEnabled(false);
    _find->installEventFilter(this);
    _counter = new QLabel(QStringLiteral("0/0"), this);
    _counter->setObjectName(QStringLiteral("findCounter"));
    _counter->setAlignment(Qt::AlignCenter);
    _prev = findIconButton(QStringLiteral("↑"), this);
    _next = findIconButton(QStringLiteral("↓"), this);
    _close = findIconButton(QStringLiteral("✕"), this);
    row1->addWidget(_grip);
    row1->addWidget(_toggle);
    row1->addWidget(_find, 1);
    row1->addWidget(_counter);
    row1->addWidget(_prev);
    row1->addWidget(_next);
    row1->addWidget(_close);
    column->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    row2->setSpacing(6);
    _case = findChip(QStringLiteral("Aa"), this);
    _word = findChip(QString(), this);
    _regex = findChip(QStringLiteral(".*"), this);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("findError"));
    _error->setWordWrap(true);
    _error->setMaximumHeight(34); // two lines at 12 px
    _error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _error->hide();
    row2->addWidget(_case);
    row2->addWidget(_word);
    row2->addWidget(_regex);
    row2->addStretch(1);
    row2->addWidget(_error, 2);
    column->addLayout(row2);

    _replaceRow = new QWidget(this);
    auto* row3 = new QHBoxLayout(_replaceRow);
    row3->setContentsMargins(0, 0, 0, 0);
    row3->setSpacing(8);
    _replace = new QLineEdit(_replaceRow);
    _replace->setObjectName(QStringLiteral("replaceField"));
    _replace->installEventFilter(this);
    _replaceOne = findIconButton(QStringLiteral("⇄"), _replaceRow);
    _replaceAll = findIconButton(QStringLiteral("☑"), _replaceRow);
    row3->addWidget(_replace, 1);
    row3->addWidget(_replaceOne);
    row3->addWidget(_replaceAll);
    column->addWidget(_replaceRow);
    _replaceRow->hide();

    connect(_toggle, &QToolButton::clicked, this, &FindReplacePanel::toggleReplaceRequested);
    connect(_find, &QLineEdit::textEdited, this, &FindReplacePanel::queryChanged);
    connect(_find, &QLineEdit::returnPressed, this, &FindReplacePanel::submitFind);
    connect(_prev, &QToolButton::clicked, this, &FindReplacePanel::previousRequested);
    connect(_next, &QToolButton::clicked, this, &FindReplacePanel::nextRequested);
    connect(_close, &QToolButton::clicked, this, &FindReplacePanel::closeRequested);
    connect(_case, &QToolButton::clicked, this, &FindReplacePanel::toggleCaseRequested);
    connect(_word, &QToolButton::clicked, this, &FindReplacePanel::toggleWholeWordRequested);
    connect(_regex, &QToolButton::clicked, this, &FindReplacePanel::toggleRegexRequested);
    connect(_replace, &QLineEdit::returnPressed, this, &FindReplacePanel::replaceRequested);
    connect(_replaceOne, &QToolButton::clicked, this, &FindReplacePanel::replaceRequested);
    connect(_replaceAll, &QToolButton::clicked, this, &FindReplacePanel::replaceAllRequested);

    setMinimumWidth(kMinWidth + shadowMargins().left() + shadowMargins().right());
    setMaximumWidth(kMaxWidth + shadowMargins().left() + shadowMargins().right());
    applyTexts();
    applyStyle();
}

QString FindReplacePanel::counterText(int matchCount, int currentIndex)
{
    if (matchCount < 1 || currentIndex < 0)
        return QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(matchCount);
}

QString FindReplacePanel::shortcutTip(const QString& label, const QString& keys)
{
    return label + QStringLiteral(" (") + keys + QStringLiteral(")");
}

void FindReplacePanel::setState(const FindPanelState& state)
{
    _state = state;
    _counter->setText(counterText(state.matchCount, state.currentIndex));
    _case->setChecked(state.caseSensitive);
    _word->setChecked(state.wholeWord);
    _regex->setChecked(state.useRegex);
    const bool hasError = state.errorText && !state.errorText->isEmpty();
    _error->setText(hasError ? *state.errorText : QString());
    _error->setToolTip(_error->text());
    _error->setVisible(hasError);
    _replaceRow->setVisible(state.showReplace);
    applyTexts();
    applyStyle();
    adjustSize();
}

void FindReplacePanel::setInk(const QColor& paper, const QColor& ink)
{
    _paper = paper;
    _ink = ink;
    setColors(paper.rgba(), ink.rgba());
    applyStyle();
}

void FindReplacePanel::applyTexts()
{
    _toggle->setToolTip(_state.showReplace ? shortcutTip(S::tr("Find", "查找"), QStringLiteral("Ctrl+F"))
                                           : shortcutTip(S::tr("Replace", "替换"), QStringLiteral("Ctrl+H")));
    _find->setPlaceholderText(S::tr("Find", "查找"));
    _prev->setToolTip(shortcutTip(S::tr("Previous", "上一步"), QStringLiteral("Shift+F3")));
    _next->setToolTip(shortcutTip(S::tr("Next", "下一步"), QStringLiteral("F3")));
    _close->setToolTip(shortcutTip(S::tr("Close", "关闭"), QStringLiteral("Esc")));
    _case->setToolTip(S::tr("Case Sensitive", "区分大小写"));
    _word->setText(S::tr("Whole Word", "全词匹配"));
    _word->setToolTip(_word->text());
    _regex->setToolTip(S::tr("Regex (Regular Expression)", "正则表达式"));
    _replace->setPlaceholderText(S::tr("Replace", "替换"));
    _replaceOne->setToolTip(S::tr("Replace", "替换"));
    _replaceAll->setToolTip(S::tr("Replace All", "替换全部"));
}

void FindReplacePanel::applyStyle()
{
    const QColor& k = _ink;
    const QString error = (k.lightness() > 128 ? QColor(0xff, 0x8a, 0x80) : QColor(0xc6, 0x28, 0x28)).name();
    setStyleSheet(
        QStringLiteral("QLabel, QLineEdit, QToolButton { color: %1; }"
                       "QLabel#findGrip { color: %2; font-size: 18px; }"
                       "QLabel#findCounter { font-size: 12px; background: %3; border-radius: 6px; padding: 2px 6px; }"
                       "QLabel#findError { color: %4; font-size: 12px; }"
                       "QLineEdit { background: %5; border: 1px solid %6; border-radius: 8px; padding: 4px 8px; }"
                       "QLineEdit:focus { border: 1px solid %7; }"
                       "QToolButton { border: none; border-radius: 6px; padding: 0; font-size: 16px; background: transparent; }"
                       "QToolButton:hover { background: %8; }"
                       "QToolButton#findReplaceToggle:checked, QToolButton#findReplaceToggle[active=\"true\"] { background: %8; }"
                       "QToolButton[findChip=\"true\"] { font-size: 12px; padding: 3px 10px; border: 1px solid %6;"
                       " border-radius: 10px; color: %9; }"
                       "QToolButton[findChip=\"true\"]:checked { background: %10; border: 1px solid %11; color: %12;"
                       " font-weight: 600; }")
            .arg(findRgba(k, 0.90), findRgba(k, 0.35), findRgba(k, 0.08), error, _paper.name(), findRgba(k, 0.18),
                 findRgba(k, 0.35), findRgba(k, 0.12), findRgba(k, 0.60))
            .arg(findRgba(k, 0.15), findRgba(k, 0.40), findRgba(k, 0.95)));
    _toggle->setProperty("active", _state.showReplace);
    _toggle->style()->unpolish(_toggle);
    _toggle->style()->polish(_toggle);
}

bool FindReplacePanel::handleKey(const QKeyEvent& e, bool dryRun)
{
    const auto mods = e.modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    auto run = [&](auto signal) {
        if (!dryRun)
            Q_EMIT(this->*signal)();
        return true;
    };
    if (e.key() == Qt::Key_Escape && !ctrl)
        return run(&FindReplacePanel::closeRequested);
    if (e.key() == Qt::Key_F3 && !ctrl)
        return run(shift ? &FindReplacePanel::previousRequested : &FindReplacePanel::nextRequested);
    if (ctrl && !shift && e.key() == Qt::Key_F)
        return run(&FindReplacePanel::findModeRequested);
    if (ctrl && e.key() == Qt::Key_H)
        return run(&FindReplacePanel::replaceModeRequested);
    return false;
}

bool FindReplacePanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == _find || watched == _replace)
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The panel's keys are the panel's, not the window's (Ctrl+F would search the library).
        if (event->type() == QEvent::ShortcutOverride) {
            if (handleKey(*key, true)) {
                key->accept();
                return true;
            }
        } else if (handleKey(*key, false)) {
            key->accept();
            return true;
        }
    }
    if (watched == _grip) {
        if (event->type() == QEvent::MouseButtonPress) {
            _dragFrom = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove && _dragFrom) {
            const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const QPoint delta = now - *_dragFrom;
            _dragFrom = now;
            Q_EMIT dragged(delta);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            _dragFrom.reset();
            return true;
        }
    }
    return FrostedPanel::eventFilter(watched, event);
}

void FindReplacePanel::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(*event, false)) {
        event->accept();
        return;
    }
    FrostedPanel::keyPressEvent(event);
}

} // namespace zn
