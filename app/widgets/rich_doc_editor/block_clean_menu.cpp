#include "widgets/rich_doc_editor/block_clean_menu.h"

#include "theme/color_scheme.h"
#include "theme/design_tokens.h"
#include "widgets/chrome/frost/frosted_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

namespace {

constexpr int kBlockMenuMargin = 8;
constexpr int kBlockMenuRow = 34;
constexpr int kBlockMenuDivider = 9;
constexpr int kBlockMenuPadding = 4;
constexpr int kBlockMenuMinCap = 102;

QString blockMenuRgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 2);
}

// One choosable row: icon, label and optional trailing text; hover highlight when enabled.
class BlockMenuRow : public QWidget {
public:
    BlockMenuRow(const BlockMenuItem& item, const QColor& ink, const QColor& danger, std::function<void()> chosen,
                 QWidget* parent)
        : QWidget(parent), _enabled(item.enabled), _chosen(std::move(chosen))
    {
        setFixedHeight(kBlockMenuRow);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("blockMenuRow"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(10);
        const QColor base = item.danger ? danger : ink;
        auto* icon = new QLabel(item.icon, this);
        icon->setFixedWidth(16);
        auto* label = new QLabel(item.label, this);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(0);
        const double iconAlpha = !item.enabled ? 0.3 : item.danger ? 1.0 : 0.85;
        const double labelAlpha = !item.enabled ? 0.3 : item.danger ? 1.0 : 0.92;
        icon->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(blockMenuRgba(base, iconAlpha)));
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(blockMenuRgba(base, labelAlpha)));
        row->addWidget(icon);
        row->addWidget(label, 1);
        if (item.trailingText) {
            auto* trailing = new QLabel(*item.trailingText, this);
            trailing->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(blockMenuRgba(ink, 0.6)));
            row->addWidget(trailing);
        }
        _hover = blockMenuRgba(ink, 0.08);
        if (item.enabled)
            setCursor(Qt::PointingHandCursor);
    }

    bool isEnabled() const { return _enabled; }
    void choose()
    {
        if (_enabled && _chosen)
            _chosen();
    }
    // The hover look, also for the row the arrow keys reached.
    void setHighlighted(bool on)
    {
        setStyleSheet(on ? QStringLiteral("QWidget#blockMenuRow { background: %1; border-radius: 8px; }").arg(_hover)
                         : QString());
        setAttribute(Qt::WA_StyledBackground, on);
    }

protected:
    bool event(QEvent* e) override
    {
        if (_enabled && (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave))
            setHighlighted(e->type() == QEvent::HoverEnter);
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Disabled entries are inert.
        if (_enabled && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _chosen)
            _chosen();
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    bool _enabled;
    std::function<void()> _chosen;
    QString _hover;
};

} // namespace

int blockMenuEstimatedHeight(const std::vector<BlockMenuItem>& items)
{
    int h = 2 * kBlockMenuPadding;
    for (const auto& i : items)
        h += i.isDivider ? kBlockMenuDivider : kBlockMenuRow;
    return h;
}

BlockMenuGeometry blockMenuGeometry(QPoint pointer, QSize overlay, const std::vector<BlockMenuItem>& items)
{
    BlockMenuGeometry g;
    const int w = overlay.width();
    const int h = overlay.height();
    g.maxHeight = std::max(h - 2 * kBlockMenuMargin, kBlockMenuMinCap);
    g.height = std::min(blockMenuEstimatedHeight(items), g.maxHeight);
    g.left = pointer.x();
    if (pointer.x() + kBlockMenuWidth + kBlockMenuMargin > w)
        g.left = std::clamp(w - kBlockMenuWidth - kBlockMenuMargin, kBlockMenuMargin, std::max(w, kBlockMenuMargin));
    g.top = pointer.y();
    if (pointer.y() + g.height + kBlockMenuMargin > h)
        g.top = std::clamp(h - g.height - kBlockMenuMargin, kBlockMenuMargin, std::max(h, kBlockMenuMargin));
    return g;
}

BlockCleanMenu::BlockCleanMenu(QWidget* window, const QColor& ink, std::vector<BlockMenuItem> items,
                               const QColor& surface, QPoint globalPosition, Done done)
    : QWidget(window), _done(std::move(done))
{
    setObjectName(QStringLiteral("blockCleanMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    const QPoint local = window->mapFromGlobal(globalPosition);
    const BlockMenuGeometry g = blockMenuGeometry(local, window->size(), items);

    auto* panel = new FrostedPanel(FrostStyle::popover(), this);
    panel->setColors(surface.rgba(), ink.rgba());
    panel->setBorderRadius(12);
    panel->setPadding(QMargins());
    const QMargins shadow = panel->shadowMargins();
    const QColor danger = QColor::fromRgba(
        KXStatusColor::danger(ColorScheme::fromSeed(0xFF2196F3, surface.lightness() < 128), surface.rgba(), 3.0));
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, kBlockMenuPadding, 0, kBlockMenuPadding);
    column->setSpacing(0);
    for (const BlockMenuItem& item : items) {
        if (item.isDivider) {
            auto* gap = new QWidget(content);
            gap->setFixedHeight(kBlockMenuDivider);
            column->addWidget(gap);
            _rows.push_back(nullptr);
            continue;
        }
        const QString id = item.id;
        QPointer<BlockCleanMenu> self(this);
        auto* row = new BlockMenuRow(item, ink, danger, [self, id] {
            if (self)
                self->closeWith(id);
        }, content);
        column->addWidget(row);
        _rows.push_back(row);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    panel->setGeometry(g.left - shadow.left(), g.top - shadow.top(), kBlockMenuWidth + shadow.left() + shadow.right(),
                       g.height + shadow.top() + shadow.bottom());
    _panel = panel;
}

BlockCleanMenu::~BlockCleanMenu()
{
    if (!_closed && _done) {
        _closed = true;
        _done(std::nullopt);
    }
}

QWidget* BlockCleanMenu::row(int index) const
{
    return index >= 0 && size_t(index) < _rows.size() ? _rows[size_t(index)] : nullptr;
}

void BlockCleanMenu::closeWith(std::optional<QString> id)
{
    if (_closed)
        return;
    _closed = true;
    hide();
    deleteLater();
    if (_done)
        _done(std::move(id));
}

void BlockCleanMenu::mousePressEvent(QMouseEvent* event)
{
    // Any press outside the panel (primary or secondary) closes with nothing.
    if (!_panel->geometry().contains(event->position().toPoint()))
        closeWith(std::nullopt);
    event->accept();
}

void BlockCleanMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWith(std::nullopt);
        return;
    }
    // Up and Down walk the enabled entries, Return chooses the one reached.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const int n = int(_rows.size());
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        int i = _keyRow;
        for (int tries = 0; tries < n; ++tries) {
            i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
            const auto* r = static_cast<BlockMenuRow*>(_rows[size_t(i)]);
            if (r && r->isEnabled())
                break;
        }
        const auto* r = i >= 0 ? static_cast<BlockMenuRow*>(_rows[size_t(i)]) : nullptr;
        if (r && r->isEnabled()) {
            if (_keyRow >= 0 && _rows[size_t(_keyRow)])
                static_cast<BlockMenuRow*>(_rows[size_t(_keyRow)])->setHighlighted(false);
            _keyRow = i;
            static_cast<BlockMenuRow*>(_rows[size_t(i)])->setHighlighted(true);
        }
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _keyRow >= 0 && _rows[size_t(_keyRow)]) {
        static_cast<BlockMenuRow*>(_rows[size_t(_keyRow)])->choose();
        return;
    }
    QWidget::keyPressEvent(event);
}

BlockCleanMenu* showBlockCleanMenu(QWidget* context, const QColor& inkColor, std::vector<BlockMenuItem> items,
                                   const QColor& surfaceColor, QPoint globalPosition, BlockCleanMenu::Done done)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window || window->width() <= 0) {
        if (done)
            done(std::nullopt);
        return nullptr;
    }
    auto* menu = new BlockCleanMenu(window, inkColor, std::move(items), surfaceColor, globalPosition, std::move(done));
    menu->show();
    menu->raise();
    menu->setFocus(Qt::PopupFocusReason);
    return menu;
}

} // namespace zn
