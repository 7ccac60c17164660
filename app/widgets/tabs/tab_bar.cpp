#include "widgets/tabs/tab_bar.h"

#include "core/tabs/tab_strip_layout.h"
#include "l10n/s.h"
#include "widgets/tabs/tab_strip.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

double luminance(const QColor& c)
{
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

} // namespace

TabBar::TabBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TabBar"));
    setFixedHeight(int(kTabHeight));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(false);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _strip = new TabStrip(this);
    _scroll->setWidget(_strip);
    row->addWidget(_scroll, 1);
    _more = new QToolButton(this);
    _more->setObjectName(QStringLiteral("tabBarMore"));
    _more->setText(QStringLiteral("⋯"));
    _more->setAutoRaise(true);
    _more->setFixedSize(30, int(kTabHeight));
    _more->setToolTip(S::tr(QStringLiteral("More"), QStringLiteral("更多")));
    connect(_more, &QToolButton::clicked, this,
            [this] { Q_EMIT moreMenuRequested(_more->mapToGlobal(QPoint(0, _more->height()))); });
    row->addWidget(_more);
}

void TabBar::setTabs(std::vector<TabView> tabs, int active)
{
    _strip->setTabs(std::move(tabs), active);
}

int TabBar::count() const { return _strip->count(); }
int TabBar::activeIndex() const { return _strip->activeIndex(); }

QRect TabBar::tabRect(int index) const
{
    const QRect r = _strip->tabRect(index);
    return r.isEmpty() ? r : QRect(_strip->mapTo(this, r.topLeft()), r.size());
}

QRect TabBar::closeButtonRect(int index) const
{
    const QRect r = _strip->closeRect(index);
    return r.isEmpty() ? r : QRect(_strip->mapTo(this, r.topLeft()), r.size());
}

QRect TabBar::newTabButtonRect() const
{
    const QRect r = _strip->newTabRect();
    return QRect(_strip->mapTo(this, r.topLeft()), r.size());
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _strip->setAvailableWidth(std::max(0, width() - _more->width()));
}

void TabBar::ensureActiveVisible()
{
    QScrollBar* bar = _scroll->horizontalScrollBar();
    const QRect tab = _strip->tabRect(_strip->activeIndex());
    if (tab.isEmpty() || bar->maximum() <= 0)
        return;
    const int viewport = _scroll->viewport()->width();
    const int x = tab.x() - bar->value();
    if (x >= 0 && x + tab.width() <= viewport)
        return;
    const int target = std::clamp(tab.x() + tab.width() / 2 - viewport / 2, 0, bar->maximum());
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(250);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QColor TabBar::edgeColor(const QColor& paper, const QColor& bar)
{
    const double d = std::abs(luminance(paper) - luminance(bar));
    if (d > 0.15)
        return {};
    QColor edge = paper.lightnessF() > 0.5 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    edge.setAlphaF(0.22 - (d / 0.15) * 0.12);
    return edge;
}

} // namespace zn
