#include "widgets/rich_editor/floating/color_submenu.h"

#include "l10n/s.h"
#include "utils/on_color.h"
#include "widgets/rich_editor/floating/floating_icons.h"
#include "widgets/rich_editor/floating/popup_colors.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

namespace {

// A round colour button; active ones carry a thicker ring and a check mark.
class ColorSwatchButton : public QAbstractButton {
public:
    ColorSwatchButton(QColor fill, bool active, QColor ink, QColor paper, int size, QWidget* parent)
        : QAbstractButton(parent), _fill(fill), _active(active), _ink(ink), _paper(paper)
    {
        setFixedSize(size, size);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    bool isActiveSwatch() const { return _active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ring = _ink;
        ring.setAlphaF(_active ? 0.6f : 0.3f);
        const qreal w = _active ? 2 : 1;
        p.setPen(QPen(ring, w));
        p.setBrush(_fill);
        p.drawEllipse(QRectF(rect()).adjusted(w, w, -w, -w));
        if (underMouse()) {
            QColor hover = _ink;
            hover.setAlphaF(0.12f);
            p.setBrush(hover);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(rect()).adjusted(w, w, -w, -w));
        }
        if (_active) {
            const QColor mark = QColor::fromRgba(KXonColor(_fill.rgba(), _paper.rgba()));
            p.drawPixmap(QRect(QPoint(width() / 2 - 7, height() / 2 - 7), QSize(14, 14)),
                         floatingIcon(FloatingIcon::check, mark, 14).pixmap(14, 14));
        }
    }

private:
    QColor _fill;
    bool _active;
    QColor _ink;
    QColor _paper;
};

class ClearSwatchButton : public QAbstractButton {
public:
    ClearSwatchButton(QColor ink, QColor paper, int size, QWidget* parent) : QAbstractButton(parent), _ink(ink), _paper(paper)
    {
        setFixedSize(size, size);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = _ink;
        border.setAlphaF(0.25f);
        p.setPen(QPen(border, 1));
        p.setBrush(_paper);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QColor cross = _ink;
        cross.setAlphaF(0.6f);
        const int s = std::min(width(), height()) - 8;
        p.drawPixmap(QRect(QPoint((width() - s) / 2, (height() - s) / 2), QSize(s, s)),
                     floatingIcon(FloatingIcon::cross, cross, s).pixmap(s, s));
    }

private:
    QColor _ink;
    QColor _paper;
};

QHBoxLayout* swatchRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    return row;
}

} // namespace

ColorSubmenu::ColorSubmenu(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options))
{
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(3);
    if (!_options.recentHexes.isEmpty()) {
        auto* caption = new QLabel(S::tr(QStringLiteral("Recent"), QStringLiteral("最近")), this);
        QColor faded = _options.ink;
        faded.setAlphaF(0.5f);
        caption->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(faded.name(QColor::HexArgb)));
        column->addWidget(caption);
        auto* recent = swatchRow();
        for (const QString& hex : _options.recentHexes)
            recent->addWidget(swatch(hex, recentColorLabel(hex), QStringLiteral("recent-") + hex));
        recent->addStretch();
        column->addLayout(recent);
        auto* divider = new QFrame(this);
        divider->setFixedHeight(1);
        QColor line = _options.ink;
        line.setAlphaF(0.1f);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(line.name(QColor::HexArgb)));
        column->addSpacing(4);
        column->addWidget(divider);
        column->addSpacing(4);
    }
    const bool hl = _options.highlight;
    auto* warm = swatchRow();
    for (const auto& c : buildColorRow(hl, hl ? highlightWarmKeys() : textColorWarmKeys()))
        warm->addWidget(swatch(c.hex, c.label, QStringLiteral("swatch-") + c.hex));
    warm->addStretch();
    column->addLayout(warm);
    auto* cool = swatchRow();
    for (const auto& c : buildColorRow(hl, hl ? highlightCoolKeys() : textColorCoolKeys()))
        cool->addWidget(swatch(c.hex, c.label, QStringLiteral("swatch-") + c.hex));
    cool->addSpacing(4);
    cool->addWidget(clearButton());
    cool->addStretch();
    column->addLayout(cool);
}

QWidget* ColorSubmenu::swatch(const QString& hex, const QString& label, const QString& name)
{
    const bool active = _options.activeHex && _options.activeHex->compare(hex, Qt::CaseInsensitive) == 0;
    auto* b = new ColorSwatchButton(popupColorFromHexLoose(hex), active, _options.ink, _options.paper,
                                    _options.swatchSize, this);
    b->setObjectName(name);
    b->setToolTip(label);
    b->setAccessibleName(label);
    b->setProperty("activeSwatch", active);
    connect(b, &QAbstractButton::clicked, this, [this, hex] {
        if (_options.onApply)
            _options.onApply(hex);
    });
    return b;
}

QWidget* ColorSubmenu::clearButton()
{
    auto* b = new ClearSwatchButton(_options.ink, _options.paper, _options.swatchSize, this);
    b->setObjectName(QStringLiteral("swatch-clear"));
    b->setToolTip(S::tr(QStringLiteral("Clear Formatting"), QStringLiteral("清除格式")));
    connect(b, &QAbstractButton::clicked, this, [this] {
        if (_options.onApply)
            _options.onApply(std::nullopt);
    });
    return b;
}

} // namespace zn
