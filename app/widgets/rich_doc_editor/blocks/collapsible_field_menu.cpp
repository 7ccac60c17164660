#include "widgets/rich_doc_editor/blocks/collapsible_field_menu.h"

#include "l10n/s.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace zn {

namespace {

QString collapsibleMenuLabel(const QString& action)
{
    if (action == QLatin1String("cut"))
        return S::tr(QStringLiteral("Cut"), QStringLiteral("剪切"));
    if (action == QLatin1String("copy"))
        return S::tr(QStringLiteral("Copy"), QStringLiteral("复制"));
    if (action == QLatin1String("paste"))
        return S::tr(QStringLiteral("Paste"), QStringLiteral("粘贴"));
    return S::tr(QStringLiteral("Select All"), QStringLiteral("全选"));
}

QColor collapsibleMenuAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

// Closes the menu on any press outside it.
class CollapsibleMenuBackdrop : public QWidget {
public:
    CollapsibleMenuBackdrop(QWidget* parent, std::function<void()> dismiss) : QWidget(parent), _dismiss(std::move(dismiss))
    {
        setGeometry(parent->rect());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (_dismiss)
            _dismiss();
    }

private:
    std::function<void()> _dismiss;
};

} // namespace

QStringList collapsibleMenuActions(bool hasSelection, bool hasText)
{
    QStringList out;
    if (hasSelection)
        out << QStringLiteral("cut") << QStringLiteral("copy");
    out << QStringLiteral("paste");
    if (hasText)
        out << QStringLiteral("selectAll");
    return out;
}

QRectF collapsibleMenuGeometry(QPointF pointer, QSizeF view, int entries)
{
    const qreal w = CollapsibleFieldMenu::kWidth;
    const qreal h = entries * CollapsibleFieldMenu::kEntryHeight + 8;
    const qreal left = std::max<qreal>(4, std::min(pointer.x(), view.width() - w - 4));
    qreal top = pointer.y() + h > view.height() - 4 ? pointer.y() - h : pointer.y();
    // A view smaller than the menu: the lower bound wins.
    top = std::max<qreal>(4, std::min(top, view.height() - h - 4));
    return QRectF(left, top, w, h);
}

CollapsibleFieldMenu::CollapsibleFieldMenu(QWidget* view, QPointF pointer, const QStringList& actions, QColor ink,
                                           QColor paper, std::function<void(const QString& action)> choose,
                                           std::function<void()> closed)
    : QWidget(view), _actions(actions), _ink(ink), _paper(paper), _choose(std::move(choose)), _closed(std::move(closed))
{
    setObjectName(QStringLiteral("collapsibleFieldMenu"));
    QPointer<CollapsibleFieldMenu> self(this);
    _backdrop = new CollapsibleMenuBackdrop(view, [self] {
        if (self)
            self->close();
    });
    _backdrop->show();
    setMouseTracking(true);
    setGeometry(collapsibleMenuGeometry(pointer, view->size(), int(actions.size())).toAlignedRect());
    show();
    raise();
}

CollapsibleFieldMenu::~CollapsibleFieldMenu() { delete _backdrop; }

void CollapsibleFieldMenu::close()
{
    if (!isVisible())
        return;
    hide();
    _backdrop->hide();
    if (_closed)
        _closed();
    deleteLater();
}

QRectF CollapsibleFieldMenu::entryRect(int index) const
{
    return QRectF(0, 4 + index * kEntryHeight, width(), kEntryHeight);
}

void CollapsibleFieldMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(collapsibleMenuAlpha(_ink, 0.12), 1));
    p.setBrush(collapsibleMenuAlpha(_paper, 0.98));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    for (int i = 0; i < _actions.size(); ++i) {
        const QRectF r = entryRect(i);
        if (i == _hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(collapsibleMenuAlpha(_ink, 0.08));
            p.drawRoundedRect(r.adjusted(4, 0, -4, 0), 6, 6);
        }
        p.setPen(collapsibleMenuAlpha(_ink, 0.85));
        p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, collapsibleMenuLabel(_actions[i]));
    }
}

void CollapsibleFieldMenu::mouseMoveEvent(QMouseEvent* event)
{
    int hover = -1;
    for (int i = 0; i < _actions.size(); ++i)
        if (entryRect(i).contains(event->position()))
            hover = i;
    if (hover != _hover) {
        _hover = hover;
        update();
    }
}

void CollapsibleFieldMenu::leaveEvent(QEvent*)
{
    _hover = -1;
    update();
}

void CollapsibleFieldMenu::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < _actions.size(); ++i)
        if (entryRect(i).contains(event->position())) {
            const QString action = _actions[i];
            const auto choose = _choose;
            close();
            if (choose)
                choose(action);
            return;
        }
}

} // namespace zn
