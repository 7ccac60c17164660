#include "widgets/chrome/controls/focus_mode_exit_button.h"

#include "l10n/s.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zn {

FocusModeExitButton::FocusModeExitButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("focusModeExitButton"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    retranslate();
}

void FocusModeExitButton::retranslate()
{
    setToolTip(S::tr(QStringLiteral("Exit Focus Mode"), QStringLiteral("退出专注模式")));
    setAccessibleName(toolTip());
}

void FocusModeExitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::WindowText);
    QColor fill = ink;
    fill.setAlphaF(underMouse() || hasFocus() ? 0.10f : 0.05f);
    const QRectF box(2, 2, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 8, 8);
    // The exit-full-screen glyph: four corners pointing inwards, 16 px across.
    QColor glyph = ink;
    glyph.setAlphaF(0.45f);
    QPen pen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double inner = 2.5;
    const double arm = 4;
    for (const QPointF dir : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)}) {
        const QPointF corner = c + QPointF(dir.x() * inner, dir.y() * inner);
        QPainterPath path;
        path.moveTo(corner + QPointF(dir.x() * arm, 0));
        path.lineTo(corner);
        path.lineTo(corner + QPointF(0, dir.y() * arm));
        p.drawPath(path);
    }
}

void FocusModeExitButton::mousePressEvent(QMouseEvent* e) { e->accept(); }

void FocusModeExitButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
        _onTap();
}

void FocusModeExitButton::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _onTap) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void FocusModeExitButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        retranslate();
}

} // namespace zn
