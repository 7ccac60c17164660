#include "widgets/tags/tag_chip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zn {

TagChip::TagChip(TagChipSpec spec, QWidget* parent) : QWidget(parent), _spec(std::move(spec))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(_spec.label);
}

TagChip* TagChip::fromStyle(const QString& label, const TagStyle& style, bool dense, QWidget* parent)
{
    TagChipSpec spec;
    spec.label = label;
    spec.style = style;
    spec.dense = dense;
    return new TagChip(std::move(spec), parent);
}

void TagChip::setSpec(TagChipSpec spec)
{
    _spec = std::move(spec);
    setToolTip(_spec.label);
    updateGeometry();
    update();
}

void TagChip::setForcedDark(std::optional<bool> dark)
{
    _forcedDark = dark;
    update();
}

bool TagChip::isDark() const
{
    if (_forcedDark)
        return *_forcedDark;
    return palette().color(QPalette::Window).lightness() < 128;
}

QSize TagChip::sizeHint() const
{
    TagChipSpec spec = _spec;
    spec.dark = isDark();
    return tagChipSize(spec).toSize() + QSize(4, 4);
}

void TagChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TagChipSpec spec = _spec;
    spec.dark = isDark();
    paintTagChip(&p, QRectF(rect()).adjusted(2, 2, -2, -2), spec, QDateTime::currentDateTime());
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TagChip::activate()
{
    if (_onTap)
        _onTap();
    else if (_spec.selectable && _onSelected)
        _onSelected(!_spec.selected);
}

void TagChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void TagChip::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zn
