#include "widgets/chrome/menu/frosted_menu.h"

#include "widgets/chrome/menu/frosted_menu_row.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {

int estimateFrostedMenuHeight(const QList<FrostedMenuEntry>& entries)
{
    int h = 8;
    for (const auto& e : entries)
        h += e.isDivider ? 7 : e.isHeader ? 30 : 38;
    return h;
}

FrostedMenuPlacement placeFrostedMenu(QPoint anchor, QSize anchorSize, QSize overlay, int estimatedHeight,
                                      int width, std::optional<int> menuMaxHeight, QPoint offset)
{
    constexpr int m = FrostedMenu::kMargin;
    FrostedMenuPlacement out;
    out.estimatedHeight = estimatedHeight;
    const int belowTop = anchor.y() + std::max(0, anchorSize.height()) + offset.y(); // a point has no size
    const int spaceBelow = overlay.height() - belowTop - m;
    const int spaceAbove = anchor.y() - offset.y() - m;
    int maxHeight = std::max(0, std::max(spaceBelow, spaceAbove));
    if (menuMaxHeight)
        maxHeight = std::min(maxHeight, *menuMaxHeight);
    out.maxHeight = maxHeight;
    const int shown = std::clamp(estimatedHeight, 0, maxHeight);
    int left = anchor.x() + offset.x();
    if (left + width + m > overlay.width())
        left = overlay.width() - width - m;
    if (left < m)
        left = m;
    out.left = left;
    if (spaceBelow < shown) {
        out.above = true;
        out.top = std::max(m, anchor.y() - offset.y() - shown);
    } else {
        out.top = belowTop;
    }
    return out;
}

FrostedMenu::FrostedMenu(QWidget* window, QList<FrostedMenuEntry> entries, const FrostedMenuOptions& options,
                         QPoint anchor, QSize anchorSize, FrostedMenuDone done)
    : FrostedPanel(FrostStyle::popover(), window), _entries(std::move(entries)), _done(std::move(done))
{
    setObjectName(QStringLiteral("frostedMenu"));
    setBorderRadius(12);
    setBlurBackdrop(true);
    const QPalette pal = window->palette();
    const quint32 surface = options.surface.value_or(pal.color(QPalette::Window).rgba());
    const quint32 onSurface = options.onSurface.value_or(pal.color(QPalette::WindowText).rgba());
    setColors(surface, onSurface);
    setFocusPolicy(Qt::StrongFocus);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    QPointer<FrostedMenu> self(this);
    for (int i = 0; i < _entries.size(); ++i) {
        const FrostedMenuEntry& e = _entries[i];
        QWidget* row = nullptr;
        if (e.builder) {
            auto* holder = new QWidget(column);
            auto* l = new QVBoxLayout(holder);
            l->setContentsMargins(14, 6, 14, 6);
            l->addWidget(e.builder(holder, [self](QVariant v) {
                if (self)
                    self->closeWith(v.isValid() ? std::optional(v) : std::nullopt);
            }));
            row = holder;
        } else if (e.child && !e.isDivider) {
            auto* holder = new QWidget(column);
            auto* l = new QVBoxLayout(holder);
            l->setContentsMargins(14, 8, 14, 6);
            l->addWidget(e.child(holder), 0, Qt::AlignLeft | Qt::AlignVCenter);
            row = holder;
        } else {
            auto* r = new FrostedMenuRow(e, onSurface, column);
            r->setFixedHeight(r->sizeHint().height());
            connect(r, &FrostedMenuRow::chosen, this, [this, i] {
                const QVariant v = _entries[i].value;
                closeWith(v.isValid() ? std::optional(v) : std::nullopt);
            });
            connect(r, &FrostedMenuRow::hoverRequested, this, [this, i] {
                if (_hover >= 0 && _hover < _rows.size())
                    if (auto* old = qobject_cast<FrostedMenuRow*>(_rows[_hover]))
                        old->setHovered(false);
                _hover = i;
                qobject_cast<FrostedMenuRow*>(_rows[i])->setHovered(true);
            });
            row = r;
        }
        rows->addWidget(row);
        _rows << row;
    }
    rows->addStretch();
    _scroll->setWidget(column);
    outer->addWidget(_scroll);

    // Placement against the window, from the anchor the caller resolved.
    const QMargins sm = shadowMargins();
    const FrostedMenuPlacement at = placeFrostedMenu(anchor, anchorSize, window->size(),
                                                     estimateFrostedMenuHeight(_entries), options.width,
                                                     options.menuMaxHeight, options.offset);
    const int contentHeight = std::min(column->sizeHint().height(), at.maxHeight);
    setGeometry(at.left - sm.left(), at.top - sm.top(), options.width + sm.left() + sm.right(),
                contentHeight + sm.top() + sm.bottom());

    // Watch presses from the next turn on: the press that opened the menu is not a press outside it.
    QPointer<FrostedMenu> guard(this);
    QTimer::singleShot(0, this, [guard] {
        if (guard && !guard->_closed)
            qApp->installEventFilter(guard);
    });
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto* anim = new QPropertyAnimation(effect, "opacity", this);
    anim->setDuration(kFadeMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    connect(anim, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

FrostedMenu::~FrostedMenu()
{
    qApp->removeEventFilter(this);
    if (!_closed && _done) {
        _closed = true;
        auto done = std::move(_done);
        done(std::nullopt);
    }
}

FrostedMenu* FrostedMenu::openIn(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (auto* m : window->findChildren<FrostedMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (!m->_closed)
            return m;
    return nullptr;
}

QWidget* FrostedMenu::row(int index) const { return index >= 0 && index < _rows.size() ? _rows[index] : nullptr; }

void FrostedMenu::closeWith(std::optional<QVariant> value)
{
    if (_closed)
        return;
    _closed = true;
    qApp->removeEventFilter(this);
    hide();
    deleteLater();
    auto done = std::move(_done);
    if (done)
        done(std::move(value));
}

bool FrostedMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (!_closed && event->type() == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w) {
            // A press not taken by a row travels up to the window; judge it by where it
            // happened, not by who hears it.
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (w->window() != window() || !rect().contains(mapFromGlobal(global)))
                closeWith(std::nullopt);
        }
    }
    return false; // the press still reaches what lies below
}

void FrostedMenu::moveHover(int step)
{
    const int n = int(_rows.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((_hover < 0 ? (step > 0 ? -1 : n) : _hover) + step * k + n * 2) % n;
        if (!_entries[i].selectable())
            continue;
        if (_hover >= 0)
            if (auto* old = qobject_cast<FrostedMenuRow*>(_rows[_hover]))
                old->setHovered(false);
        _hover = i;
        if (auto* r = qobject_cast<FrostedMenuRow*>(_rows[i])) {
            r->setHovered(true);
            _scroll->ensureWidgetVisible(r, 0, 0);
        }
        return;
    }
}

void FrostedMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        closeWith(std::nullopt);
        return;
    case Qt::Key_Down:
        moveHover(1);
        return;
    case Qt::Key_Up:
        moveHover(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (_hover >= 0 && _entries[_hover].selectable()) {
            const QVariant v = _entries[_hover].value;
            closeWith(v.isValid() ? std::optional(v) : std::nullopt);
        }
        return;
    default:
        event->ignore();
    }
}

FrostedMenu* showFrostedMenu(QWidget* context, QList<FrostedMenuEntry> entries, FrostedMenuOptions options,
                             FrostedMenuDone done)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window || !context->isVisible()) {
        if (done)
            done(std::nullopt);
        return nullptr;
    }
    // Anchor: the given point, or the context's own box (its bottom edge is where the menu drops).
    QPoint anchor;
    QSize anchorSize;
    if (options.globalPosition) {
        anchor = window->mapFromGlobal(*options.globalPosition);
    } else {
        anchor = context->mapTo(window, QPoint());
        anchorSize = context->size();
    }
    if (auto* open = FrostedMenu::openIn(window))
        open->closeWith(std::nullopt);
    auto* menu = new FrostedMenu(window, std::move(entries), options, anchor, anchorSize, std::move(done));
    menu->show();
    menu->raise();
    menu->setFocus(Qt::PopupFocusReason);
    return menu;
}

} // namespace zn
