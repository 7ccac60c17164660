#include "widgets/rich_editor/insert_menu_overlay_list.h"

#include "core/editor_shell/insert_menu_items.h"
#include "l10n/s.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {

namespace {

QString cssWithOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

} // namespace

InsertMenuOverlayList::InsertMenuOverlayList(Config config, QWidget* parent) : QFrame(parent), _config(std::move(config))
{
    setObjectName(QStringLiteral("insertMenuOverlay"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 6, 1, 6); // inside the 1 px border
    // The panel paints its own rounded fill and border: a style sheet rule for them was
    // lost when a theme switch re-polished the window's widgets.
    installEventFilter(this);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFocusPolicy(Qt::NoFocus); // a click on a row must leave the editor focused
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(_scroll);
    rebuild();
}

void InsertMenuOverlayList::reconfigure(Config config)
{
    const bool scroll = config.selectedIndex != _config.selectedIndex || config.query != _config.query;
    _config = std::move(config);
    rebuild();
    if (scroll)
        QTimer::singleShot(0, this, [this] {
            if (_highlighted)
                _scroll->ensureWidgetVisible(_highlighted, 0, _scroll->viewport()->height() / 2);
        });
}

QStringList InsertMenuOverlayList::rowIds() const
{
    QStringList ids;
    if (!_content)
        return ids;
    for (QObject* child : _content->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->property("itemId").isValid())
            ids << w->property("itemId").toString();
    return ids;
}

void InsertMenuOverlayList::rebuild()
{
    update(); // the fill and border are painted by eventFilter
    setFixedWidth(_config.width);
    _highlighted = nullptr;
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto items = filterInsertMenuItems(_config.query);
    const bool blank = _config.query.trimmed().isEmpty();
    if (items.empty()) {
        auto* none = new QLabel(S::tr(QStringLiteral("No matching block"), QStringLiteral("没有匹配的块")), content);
        none->setContentsMargins(14, 12, 14, 12);
        none->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(cssWithOpacity(_config.inkColor, 0.6)));
        col->addWidget(none);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const bool selected = int(i) == _config.selectedIndex;
        const QString reason = _config.disabledReason ? _config.disabledReason(item.id) : QString();
        auto* row = new QWidget(content);
        row->setProperty("itemId", item.id);
        row->setProperty("disabledReason", reason);
        row->setCursor(reason.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        row->setToolTip(reason);
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(selected ? QStringLiteral("background: %1; border-radius: 8px;").arg(cssWithOpacity(_config.inkColor, 0.10))
                                    : QStringLiteral("background: transparent;"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 9, 12, 9);
        line->setSpacing(10);
        auto* icon = new QLabel(row);
        icon->setFixedSize(18, 18);
        icon->setPixmap(QIcon::fromTheme(item.icon).pixmap(18, 18));
        auto* label = new QLabel(item.label(), row);
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: %2; background: transparent;")
                                 .arg(cssWithOpacity(_config.inkColor, reason.isEmpty() ? 1.0 : 0.45))
                                 .arg(selected ? 600 : 400));
        line->addWidget(icon);
        if (reason.isEmpty()) {
            line->addWidget(label, 1);
        } else {
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(label);
            auto* why = new QLabel(reason, row);
            why->setWordWrap(true);
            why->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                                   .arg(cssWithOpacity(_config.inkColor, 0.45)));
            texts->addWidget(why);
            line->addLayout(texts, 1);
        }
        row->installEventFilter(this);
        col->addWidget(row);
        if (selected)
            _highlighted = row;
        if (blank && item.dividerAfter && i + 1 < items.size())
            col->addSpacing(7);
    }
    col->addStretch();
    _content = content;
    // The old rows may be inside a click handler right now: let them go after it.
    if (QWidget* old = _scroll->takeWidget())
        old->deleteLater();
    _scroll->setWidget(content);
    const int natural = content->sizeHint().height();
    _scroll->setFixedHeight(std::min(natural, _config.maxHeight));
    adjustSize();
}

bool InsertMenuOverlayList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Paint) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = _config.inkColor;
        border.setAlphaF(0.12f);
        p.setPen(QPen(border, 1));
        p.setBrush(_config.paperColor);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant id = watched->property("itemId");
        if (id.isValid() && !watched->property("disabledReason").toString().isEmpty())
            return true;
        if (id.isValid() && _config.onSelect) {
            const QString chosen = id.toString();
            const auto onSelect = _config.onSelect;
            onSelect(chosen);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace zn
