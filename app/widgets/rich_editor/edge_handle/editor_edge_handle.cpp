#include "widgets/rich_editor/edge_handle/editor_edge_handle.h"

#include "l10n/s.h"
#include "utils/color_utils.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <cmath>

namespace zn {

namespace {

constexpr int kEdgeIdleWidth = 12;
constexpr int kEdgeWideWidth = 14;
constexpr int kEdgeWidthMs = 150;
constexpr int kEdgeTooltipMs = 400;
constexpr qreal kEdgeRadius = 8;

// The AI status tone: amber, darkened or lightened until it stands out from the paper.
QColor edgeAiStatusTone(quint32 paper)
{
    const bool light = KXluminance(paper) >= 0.5;
    QColor c = QColor::fromRgb(light ? 0xFFA726 : 0xFFD54F);
    for (int i = 0; i < 40 && KXcontrastRatio(c.rgba(), paper) < 3.0; ++i)
        c = light ? c.darker(105) : c.lighter(105);
    return c;
}

// The opacity of the introduction pulse at an eased progress t: 0.3 up to 0.9 and back.
double edgePulseOpacity(double t)
{
    return t < 0.5 ? 0.3 + 0.6 * (t / 0.5) : 0.9 - 0.6 * ((t - 0.5) / 0.5);
}

QPainterPath edgeZonePath(const QRectF& r, bool topLeft, bool bottomLeft)
{
    QPainterPath path;
    const qreal tl = topLeft ? kEdgeRadius : 0;
    const qreal bl = bottomLeft ? kEdgeRadius : 0;
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + tl, r.top());
    if (tl > 0)
        path.quadTo(r.left(), r.top(), r.left(), r.top() + tl);
    path.lineTo(r.left(), r.bottom() - bl);
    if (bl > 0)
        path.quadTo(r.left(), r.bottom(), r.left() + bl, r.bottom());
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

EditorEdgeHandle::EditorEdgeHandle(Config config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    setObjectName(QStringLiteral("editorEdgeHandle"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    _shownWidth = targetTabWidth();
    _width = new QVariantAnimation(this);
    _width->setDuration(kEdgeWidthMs);
    connect(_width, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _shownWidth = v.toDouble();
        update();
    });
    _tooltip = new QTimer(this);
    _tooltip->setSingleShot(true);
    _tooltip->setInterval(kEdgeTooltipMs);
    connect(_tooltip, &QTimer::timeout, this, [this] {
        const QRect zone = _toolboxZoneHovered ? toolboxZoneRect() : _aiZoneHovered ? aiZoneRect() : QRect();
        if (zone.isEmpty())
            return;
        const QString tip = _toolboxZoneHovered ? S::tr(QStringLiteral("Toolbox"), QStringLiteral("工具箱"))
                                                : S::tr(QStringLiteral("AI Assistant"), QStringLiteral("AI 助手"));
        QToolTip::showText(mapToGlobal(QPoint(zone.left(), zone.top())), tip, this);
    });
    _breathing = new QVariantAnimation(this);
    _breathing->setDuration(kPulseMs);
    _breathing->setStartValue(0.0);
    _breathing->setEndValue(1.0);
    _breathing->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_breathing, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(_breathing, &QVariantAnimation::finished, this, [this] { onPulseFinished(); });
    const EdgeHandleToolbox* box = _config.toolbox;
    if (_config.showToolboxZone && box && !(box->introShown && box->introShown()))
        _breathing->start();
    resize(sizeHint());
}

EditorEdgeHandle::~EditorEdgeHandle() = default;

void EditorEdgeHandle::setConfig(Config config)
{
    _config = std::move(config);
    if (!hasToolboxZone())
        _toolboxZoneHovered = false;
    if (!hasAiZone())
        _aiZoneHovered = false;
    updateGeometry();
    resize(sizeHint());
    animateWidth();
    update();
}

void EditorEdgeHandle::toolboxChanged()
{
    animateWidth();
    update();
}

bool EditorEdgeHandle::isDarkPaper() const
{
    // An empty or malformed paper colour reads as black.
    return KXluminance(KXcolorFromHex(_config.paperColorHex)) < 0.5;
}

bool EditorEdgeHandle::isToolboxOpen() const
{
    return _config.toolbox && _config.toolbox->isOpen && _config.toolbox->isOpen();
}

bool EditorEdgeHandle::isPulsing() const { return _breathing->state() == QAbstractAnimation::Running; }

double EditorEdgeHandle::tabOpacity() const
{
    return isPulsing() ? edgePulseOpacity(_breathing->currentValue().toDouble()) : 1.0;
}

int EditorEdgeHandle::targetTabWidth() const
{
    return _hovering || isToolboxOpen() ? kEdgeWideWidth : kEdgeIdleWidth;
}

QColor EditorEdgeHandle::tone(double lightOpacity, double darkOpacity) const
{
    return isDarkPaper() ? QColor(255, 255, 255, int(std::lround(255 * darkOpacity)))
                         : QColor(0, 0, 0, int(std::lround(255 * lightOpacity)));
}

QColor EditorEdgeHandle::tabFill() const
{
    if (isToolboxOpen())
        return tone(0.22, 0.28);
    if (_hovering)
        return tone(0.11, 0.14);
    return tone(0.08, 0.10);
}

QColor EditorEdgeHandle::aiTone() const { return edgeAiStatusTone(KXcolorFromHex(_config.paperColorHex)); }

QRect EditorEdgeHandle::toolboxZoneRect() const
{
    if (!hasToolboxZone())
        return {};
    return {0, 0, width(), kToolboxZoneHeight};
}

QRect EditorEdgeHandle::aiZoneRect() const
{
    if (!hasAiZone())
        return {};
    const int top = hasToolboxZone() ? kToolboxZoneHeight + 1 : 0;
    return {0, top, width(), kAiZoneHeight};
}

QSize EditorEdgeHandle::sizeHint() const
{
    int h = 0;
    if (hasToolboxZone())
        h += kToolboxZoneHeight;
    if (hasToolboxZone() && hasAiZone())
        h += 1;
    if (hasAiZone())
        h += kAiZoneHeight;
    return {kEdgeWideWidth, h};
}

EditorEdgeHandle::Zone EditorEdgeHandle::zoneAt(QPoint p) const
{
    if (toolboxZoneRect().contains(p))
        return Zone::toolbox;
    if (aiZoneRect().contains(p))
        return Zone::ai;
    return Zone::none;
}

void EditorEdgeHandle::setHoveredZone(Zone zone)
{
    const bool toolbox = zone == Zone::toolbox;
    const bool ai = zone == Zone::ai;
    if (toolbox == _toolboxZoneHovered && ai == _aiZoneHovered)
        return;
    _toolboxZoneHovered = toolbox;
    _aiZoneHovered = ai;
    QToolTip::hideText();
    if (zone == Zone::none)
        _tooltip->stop();
    else
        _tooltip->start();
    update();
}

void EditorEdgeHandle::animateWidth()
{
    const double target = targetTabWidth();
    if (std::abs(target - _shownWidth) < 0.01)
        return;
    _width->stop();
    _width->setStartValue(_shownWidth);
    _width->setEndValue(target);
    _width->start();
}

void EditorEdgeHandle::onPulseFinished()
{
    ++_pulseCount;
    if (_pulseCount < kPulses) {
        _breathing->start();
        return;
    }
    update();
    if (_config.toolbox && _config.toolbox->markIntroShown)
        _config.toolbox->markIntroShown();
    if (_config.onIntroShown)
        _config.onIntroShown();
}

void EditorEdgeHandle::enterEvent(QEnterEvent* event)
{
    _hovering = true;
    setHoveredZone(zoneAt(event->position().toPoint()));
    animateWidth();
    update();
}

void EditorEdgeHandle::leaveEvent(QEvent*)
{
    _hovering = false;
    setHoveredZone(Zone::none);
    animateWidth();
    update();
}

void EditorEdgeHandle::mouseMoveEvent(QMouseEvent* event) { setHoveredZone(zoneAt(event->position().toPoint())); }

void EditorEdgeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    switch (zoneAt(event->position().toPoint())) {
    case Zone::toolbox:
        if (_config.toolbox && _config.toolbox->toggle)
            _config.toolbox->toggle();
        toolboxChanged();
        break;
    case Zone::ai:
        if (_config.onAiTap) {
            const QRect zone = aiZoneRect();
            _config.onAiTap(QRect(mapToGlobal(zone.topLeft()), zone.size()));
        }
        break;
    case Zone::none:
        break;
    }
}

void EditorEdgeHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(tabOpacity());
    // The tab hugs the right edge: curved on the left, square on the right.
    const QRectF tab(width() - _shownWidth, 0, _shownWidth, height());
    p.setPen(Qt::NoPen);
    p.setBrush(tabFill());
    p.drawPath(edgeZonePath(tab, true, true));

    const QColor icon = tone(0.55, 0.65);
    const QColor dot = tone(0.22, 0.30);
    const QColor highlight = tone(0.18, 0.22);
    const bool both = hasToolboxZone() && hasAiZone();
    const auto drawDot = [&p](QPointF c, const QColor& colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, 2, 2);
    };
    if (hasToolboxZone()) {
        const QRectF zone(tab.left(), 0, tab.width(), kToolboxZoneHeight);
        const bool lit = _toolboxZoneHovered || isToolboxOpen();
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(highlight);
            p.drawPath(edgeZonePath(zone, true, !both));
        }
        if (lit) {
            // Right while the toolbox is open, left while it is closed.
            QPixmap chevron = floatingIcon(FloatingIcon::chevronRight, icon, 14).pixmap(14, 14);
            if (!isToolboxOpen())
                chevron = chevron.transformed(QTransform().scale(-1, 1));
            p.drawPixmap(QPointF(zone.center().x() - 7, zone.center().y() - 7), chevron);
        } else {
            drawDot(zone.center(), dot);
        }
    }
    if (both) {
        p.setPen(Qt::NoPen);
        p.setBrush(tone(0.06, 0.08));
        p.drawRect(QRectF(tab.left(), kToolboxZoneHeight, tab.width(), 1));
    }
    if (hasAiZone()) {
        const QRect r = aiZoneRect();
        const QRectF zone(tab.left(), r.top(), tab.width(), r.height());
        if (_aiZoneHovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(highlight);
            p.drawPath(edgeZonePath(zone, !both, true));
        }
        const QColor aiDot = _config.aiAvailable ? aiTone() : dot;
        const QColor aiIcon = _config.aiAvailable ? aiTone() : icon;
        if (_aiZoneHovered)
            p.drawPixmap(QPointF(zone.center().x() - 6.5, zone.center().y() - 6.5),
                         floatingIcon(FloatingIcon::sparkles, aiIcon, 13).pixmap(13, 13));
        else
            drawDot(zone.center(), aiDot);
    }
}

} // namespace zn
