#include "widgets/zindle_mobile_bottom_bar.h"

#include "l10n/s.h"
#include "theme/design_tokens.h"
#include "utils/color_utils.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zn {
namespace {

constexpr double kPanelRadius = 18;
constexpr int kStripHeight = 38;
constexpr int kBarRowHeight = 60;
constexpr int kIconSize = 22;

QColor color(quint32 argb) { return QColor::fromRgba(argb); }

QString labelOf(MobileDestination d)
{
    switch (d) {
    case MobileDestination::library:
        return S::tr(QStringLiteral("Library"), QStringLiteral("笔记库"));
    case MobileDestination::calendar:
        return S::tr(QStringLiteral("Calendar"), QStringLiteral("日历"));
    case MobileDestination::tags:
        return S::tr(QStringLiteral("Tags"), QStringLiteral("标签"));
    case MobileDestination::topics:
        return S::tr(QStringLiteral("Topics"), QStringLiteral("主题"));
    case MobileDestination::more:
        break;
    }
    return S::tr(QStringLiteral("More"), QStringLiteral("更多"));
}

// The icon of a destination in a 22×22 box: outlined, or filled when selected.
QPainterPath iconPath(MobileDestination d)
{
    QPainterPath p;
    switch (d) {
    case MobileDestination::library: // an open book
        p.moveTo(11, 6);
        p.cubicTo(8, 4, 5, 4, 2, 5);
        p.lineTo(2, 18);
        p.cubicTo(5, 17, 8, 17, 11, 19);
        p.cubicTo(14, 17, 17, 17, 20, 18);
        p.lineTo(20, 5);
        p.cubicTo(17, 4, 14, 4, 11, 6);
        p.closeSubpath();
        p.moveTo(11, 6);
        p.lineTo(11, 19);
        break;
    case MobileDestination::calendar: // a month sheet with rings and a header
        p.addRoundedRect(QRectF(3, 5, 16, 14), 2, 2);
        p.moveTo(3, 9);
        p.lineTo(19, 9);
        p.moveTo(7, 3);
        p.lineTo(7, 6.5);
        p.moveTo(15, 3);
        p.lineTo(15, 6.5);
        break;
    case MobileDestination::tags: // two bookmarks, one behind the other
        p.moveTo(8, 3);
        p.lineTo(18, 3);
        p.lineTo(18, 17);
        p.moveTo(5, 6);
        p.lineTo(15, 6);
        p.lineTo(15, 20);
        p.lineTo(10, 16.5);
        p.lineTo(5, 20);
        p.closeSubpath();
        break;
    case MobileDestination::topics: // circle, triangle, square and diamond
        p.addEllipse(QRectF(3, 3, 7, 7));
        p.moveTo(15.5, 3);
        p.lineTo(19.5, 10);
        p.lineTo(11.5, 10);
        p.closeSubpath();
        p.addRect(QRectF(3, 12.5, 7, 7));
        p.moveTo(15.5, 12);
        p.lineTo(19.5, 16);
        p.lineTo(15.5, 20);
        p.lineTo(11.5, 16);
        p.closeSubpath();
        break;
    case MobileDestination::more: // a 3×3 grid of squares
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                p.addRect(QRectF(3 + c * 6.5, 3 + r * 6.5, 3.5, 3.5));
        }
        break;
    }
    return p;
}

} // namespace

MobileBottomBarButton::MobileBottomBarButton(MobileDestination destination, QWidget* parent)
    : QAbstractButton(parent)
    , _destination(destination)
{
    setText(labelOf(destination));
    setToolTip(text());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(kBarRowHeight);
    setAttribute(Qt::WA_Hover);
}

void MobileBottomBarButton::setInk(quint32 argb, bool selected)
{
    _ink = argb;
    _selected = selected;
    update();
}

QFont MobileBottomBarButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    return f;
}

QString MobileBottomBarButton::shownLabel() const
{
    return QFontMetrics(labelFont()).elidedText(text(), Qt::ElideRight, qMax(0, width() - 4));
}

void MobileBottomBarButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MobileBottomBarButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MobileBottomBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color(_ink);

    if (isDown() || _hovered) { // touch feedback, clipped to the rounded area
        QColor feedback = ink;
        feedback.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(feedback);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 16, 16);
    }

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double lineHeight = 10 * 1.2;
    const double contentHeight = kIconSize + 2 + lineHeight;
    const double top = (height() - contentHeight) / 2;

    p.save();
    p.translate((width() - kIconSize) / 2.0, top);
    const QPainterPath icon = iconPath(_destination);
    if (_selected) {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(ink);
    } else {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(icon);
    p.restore();

    p.setFont(font);
    p.setPen(ink);
    const QRectF labelRect(0, top + kIconSize + 2, width(), lineHeight);
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter, shownLabel());
}

ZindleMobileBottomBar::ZindleMobileBottomBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 6, 12, 6);
    outer->setSpacing(0);

    _strip = new QWidget(this);
    _strip->setFixedHeight(kStripHeight);
    auto* stripLayout = new QHBoxLayout(_strip);
    stripLayout->setContentsMargins(14, 0, 14, 0);
    _strip->hide();
    outer->addWidget(_strip);

    auto* row = new QWidget(this);
    row->setFixedHeight(kBarRowHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        const auto d = static_cast<MobileDestination>(i);
        auto* b = new MobileBottomBarButton(d, row);
        connect(b, &QAbstractButton::clicked, this, [this, d] { Q_EMIT tapped(d); });
        rowLayout->addWidget(b, 1);
        _buttons[size_t(i)] = b;
    }
    outer->addWidget(row);

    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyInks();
}

MobileBottomBarButton* ZindleMobileBottomBar::button(MobileDestination d) const { return _buttons[size_t(d)]; }

void ZindleMobileBottomBar::setSelected(std::optional<MobileDestination> selected)
{
    _selected = selected;
    applyInks();
}

void ZindleMobileBottomBar::setColors(quint32 barColor, quint32 inkColor)
{
    _bar = barColor;
    _ink = inkColor;
    applyInks();
    update();
}

void ZindleMobileBottomBar::setAccessory(QWidget* accessory)
{
    if (_accessory == accessory)
        return;
    delete _accessory;
    _accessory = accessory;
    if (_accessory)
        _strip->layout()->addWidget(_accessory);
    _strip->setVisible(_accessory != nullptr);
    setFixedHeight(_accessory ? kHeightWithAccessory : kHeight);
    update();
}

void ZindleMobileBottomBar::applyInks()
{
    const quint32 selectedInk = MobileNavTokens::selectedInk(_bar);
    const quint32 unselectedInk = MobileNavTokens::unselectedInk(_bar);
    for (MobileBottomBarButton* b : _buttons) {
        const bool selected = _selected && *_selected == b->destination();
        b->setInk(selected ? selectedInk : unselectedInk, selected);
    }
}

QRectF ZindleMobileBottomBar::panelRect() const { return QRectF(rect()).adjusted(12, 6, -12, -6); }

void ZindleMobileBottomBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();

    // Shadow: alpha 0.1, blur 12, offset (0, 2), as a few widening rings.
    p.setPen(Qt::NoPen);
    const QColor tone = color(_ink);
    for (int i = 6; i >= 1; --i) {
        QColor c = tone;
        c.setAlphaF(0.1 / 6);
        p.setBrush(c);
        const double grow = i;
        p.drawRoundedRect(panel.translated(0, 2).adjusted(-grow, -grow, grow, grow), kPanelRadius + grow,
                          kPanelRadius + grow);
    }

    // The frosted fill: the bar colour seen through its 0.4 frost, then a light top sheen.
    QPainterPath shape;
    shape.addRoundedRect(panel, kPanelRadius, kPanelRadius);
    p.fillPath(shape, color(MobileNavTokens::composited(_bar)));
    QLinearGradient sheen(panel.topLeft(), panel.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, int(0.18 * 255)));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    QColor shade = tone;
    shade.setAlphaF(0.03);
    sheen.setColorAt(1, shade);
    p.fillPath(shape, sheen);

    if (_accessory) { // top corners follow the panel; the bottom ones stay square
        const QRectF strip(panel.left(), panel.top(), panel.width(), kStripHeight);
        QPainterPath stripPath;
        stripPath.moveTo(strip.left(), strip.bottom());
        stripPath.lineTo(strip.left(), strip.top() + kPanelRadius);
        stripPath.arcTo(QRectF(strip.left(), strip.top(), 2 * kPanelRadius, 2 * kPanelRadius), 180, -90);
        stripPath.lineTo(strip.right() - kPanelRadius, strip.top());
        stripPath.arcTo(QRectF(strip.right() - 2 * kPanelRadius, strip.top(), 2 * kPanelRadius, 2 * kPanelRadius), 90,
                        -90);
        stripPath.lineTo(strip.right(), strip.bottom());
        stripPath.closeSubpath();
        p.fillPath(stripPath, color(KXwithAlpha(_ink, qRound(0.035 * 255))));
    }

    QColor border = tone;
    border.setAlphaF(0.18);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
}

} // namespace zn
