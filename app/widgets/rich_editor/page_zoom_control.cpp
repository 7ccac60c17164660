#include "widgets/rich_editor/page_zoom_control.h"
#include "utils/css_color.h"

#include "core/editor_shell/editor_typography.h"
#include "l10n/s.h"
#include "utils/color_utils.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {


} // namespace

PageZoomControl::PageZoomControl(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(S::tr(QStringLiteral("Page zoom (Ctrl + scroll to adjust)"), QStringLiteral("页面缩放（Ctrl + 滚轮调整）")));
    setAccessibleName(S::tr(QStringLiteral("Zoom"), QStringLiteral("缩放")) + QStringLiteral(": ") + text());
}

PageZoomControl::~PageZoomControl() { delete _popover; }

QSlider* PageZoomControl::slider() const { return _slider; }

double PageZoomControl::zoomAtStop(int stop)
{
    const double percent = 25.0 + (400.0 - 25.0) * std::clamp(stop, 0, kSliderDivisions) / kSliderDivisions;
    return percent / 100.0;
}

void PageZoomControl::setZoom(double zoom)
{
    _zoom = zoom;
    setAccessibleName(S::tr(QStringLiteral("Zoom"), QStringLiteral("缩放")) + QStringLiteral(": ") + text());
    if (_popoverPercent)
        _popoverPercent->setText(text());
    if (_slider) {
        const QSignalBlocker block(_slider);
        const double percent = std::clamp(zoom * 100, 25.0, 400.0);
        _slider->setValue(int(std::lround((percent - 25.0) / (375.0 / kSliderDivisions))));
    }
    updateGeometry();
    update();
}

void PageZoomControl::setPaperColorHex(const QString& hex)
{
    _paperHex = hex;
    update();
}

void PageZoomControl::setCompact(bool compact)
{
    _compact = compact;
    updateGeometry();
    update();
}

QString PageZoomControl::text() const { return zoomPercentText(_zoom); }

QFont PageZoomControl::textFont() const
{
    QFont f = font();
    f.setPixelSize(_compact ? 8 : 10);
    f.setWeight(_compact ? QFont::Normal : QFont::Medium);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSize PageZoomControl::sizeHint() const
{
    const QFontMetrics fm(textFont());
    return {fm.horizontalAdvance(QStringLiteral("400%")) + 12, fm.height() + 4};
}

void PageZoomControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const quint32 paper = KXcolorWithFallback(_paperHex, 0xFFFFFFFF);
    const quint32 ink = _hovered ? KXwithOpacity(KXgetHighContrastInkColor(paper), 0.85)
                                 : KXwithOpacity(KXgetMutedInkColor(paper), _compact ? 0.32 : 0.4);
    p.setPen(QColor::fromRgba(ink));
    p.setFont(textFont());
    p.drawText(rect().adjusted(6, 2, -6, -2), Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(KXwithOpacity(KXgetHighContrastInkColor(paper), 0.5)), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PageZoomControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        togglePopover();
}

void PageZoomControl::enterEvent(QEnterEvent*)
{
    _hovered = true;
    update();
}

void PageZoomControl::leaveEvent(QEvent*)
{
    _hovered = false;
    update();
}

void PageZoomControl::togglePopover()
{
    if (_popover)
        hidePopover();
    else
        showPopover();
}

void PageZoomControl::requestZoom(double factor)
{
    if (onZoomChanged)
        onZoomChanged(std::clamp(factor, kMinZoom, kMaxZoom));
}

void PageZoomControl::showPopover()
{
    if (_popoverDisabled || _popover)
        return;
    const quint32 paper = KXcolorWithFallback(_paperHex, 0xFFFFFFFF);
    const quint32 strong = KXgetHighContrastInkColor(paper);
    const quint32 muted = KXgetMutedInkColor(paper);
    const quint32 subtle = KXgetSubtleInkColor(paper);

    auto* panel = new QWidget(window(), Qt::Popup);
    panel->setObjectName(QStringLiteral("pageZoomPopover"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setStyleSheet(QStringLiteral("#pageZoomPopover { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(cssRgba(KXalphaBlend(KXwithOpacity(strong, 0.03), paper)), cssRgba(KXwithOpacity(strong, 0.12))));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(14, 12, 14, 10);
    col->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(S::tr(QStringLiteral("Zoom"), QStringLiteral("缩放")), panel);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: 600;").arg(cssRgba(subtle)));
    _popoverPercent = new QLabel(text(), panel);
    _popoverPercent->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 500;").arg(cssRgba(strong)));
    header->addWidget(title);
    header->addStretch();
    header->addWidget(_popoverPercent);
    col->addLayout(header);

    _slider = new QSlider(Qt::Horizontal, panel);
    _slider->setRange(0, kSliderDivisions);
    _slider->setFixedWidth(220);
    connect(_slider, &QSlider::valueChanged, this, [this](int stop) { requestZoom(zoomAtStop(stop)); });
    col->addWidget(_slider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 4, 0);
    auto* low = new QLabel(zoomPercentText(kMinZoom), panel);
    auto* high = new QLabel(zoomPercentText(kMaxZoom), panel);
    for (QLabel* l : {low, high})
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(cssRgba(muted)));
    auto* reset = new QPushButton(S::tr(QStringLiteral("Reset"), QStringLiteral("重置")), panel);
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 11px; font-weight: 500; border: none; "
                                        "padding: 2px 6px; } QPushButton:hover { color: %2; text-decoration: underline; }")
                             .arg(cssRgba(KXwithOpacity(strong, 0.7)), cssRgba(KXwithOpacity(strong, 0.95))));
    connect(reset, &QPushButton::clicked, this, [this] {
        if (onZoomChanged)
            onZoomChanged(1.0);
        hidePopover();
    });
    footer->addWidget(low);
    footer->addStretch();
    footer->addWidget(reset);
    footer->addStretch();
    footer->addWidget(high);
    col->addLayout(footer);
    panel->installEventFilter(this);
    _popover = panel;
    setZoom(_zoom);

    panel->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint topRight = mapToGlobal(QPoint(width(), 0));
    const bool rightward = topRight.x() - 220 < 0;
    const int x = rightward ? topLeft.x() : topRight.x() - panel->width();
    panel->move(x, topLeft.y() - 6 - panel->height());
    panel->show();
    _slider->setFocus();
}

void PageZoomControl::hidePopover()
{
    if (_popover)
        _popover->close();
    _popover = nullptr;
}

bool PageZoomControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _popover && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hidePopover();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zn
