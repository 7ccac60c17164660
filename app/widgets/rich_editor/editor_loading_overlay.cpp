#include "widgets/rich_editor/editor_loading_overlay.h"

#include "l10n/s.h"
#include "utils/color_utils.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace zn {

namespace {

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

EditorLoadingOverlay::EditorLoadingOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin = new QTimer(this);
    _spin->setInterval(50);
    connect(_spin, &QTimer::timeout, this, [this] {
        _angle = (_angle + 30) % 360;
        update();
    });
}

void EditorLoadingOverlay::setColors(const QColor& ink, const QColor& paper)
{
    _ink = ink;
    _paper = paper;
    update();
}

void EditorLoadingOverlay::setLoadingCharacters(int characters)
{
    _characters = characters;
    update();
}

bool EditorLoadingOverlay::isDark() const { return KXluminance(_paper.rgba()) < 0.35; }

QString EditorLoadingOverlay::titleText() const
{
    const double kb = double(_characters) / 1024.0;
    const QString size = kb > 0 ? QStringLiteral(" · ") + QString::number(kb, 'f', 1) + QStringLiteral(" KB") : QString();
    return S::tr(QStringLiteral("Loading document"), QStringLiteral("正在加载文档")) + size + QStringLiteral("…");
}

QString EditorLoadingOverlay::hintText()
{
    return S::tr(QStringLiteral("Large documents may take a few seconds to load on first open."),
                 QStringLiteral("首次打开大文档可能需要几秒，加载完成后会自动显示内容。"));
}

void EditorLoadingOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _spin->start();
}

void EditorLoadingOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _spin->stop();
}

void EditorLoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark();
    p.fillRect(rect(), dark ? alpha(Qt::black, 0.18) : alpha(Qt::white, 0.28));

    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    QFont hintFont = font();
    hintFont.setPixelSize(13);
    const qreal cardWidth = std::min<qreal>(460, width() - 48);
    const qreal textWidth = cardWidth - 18 - 18 - 22 - 14;
    const QRectF hintBounds =
        QFontMetricsF(hintFont).boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, hintText());
    const qreal cardHeight = 16 + 18 + 6 + hintBounds.height() + 14;
    const QRectF card((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);

    // Shadow, then the card in the ink over the paper.
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(Qt::black, dark ? 0.35 : 0.10));
    p.drawRoundedRect(card.translated(0, 12).adjusted(-2, -2, 2, 2), 14, 14);
    QColor fill = QColor::fromRgba(KXalphaBlend(alpha(_ink, dark ? 0.10 : 0.06).rgba(), _paper.rgba()));
    fill.setAlphaF(0.94f);
    p.setBrush(fill);
    p.setPen(QPen(alpha(_ink, dark ? 0.22 : 0.14), 1));
    p.drawRoundedRect(card, 14, 14);

    // Spinner.
    const QRectF spinner(card.left() + 18, card.top() + 16, 22, 22);
    p.setPen(QPen(alpha(_ink, 0.88), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(spinner.adjusted(1.3, 1.3, -1.3, -1.3), -_angle * 16, 270 * 16);

    const qreal x = spinner.right() + 14;
    p.setFont(titleFont);
    p.setPen(alpha(_ink, 0.92));
    p.drawText(QRectF(x, card.top() + 16, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, titleText());
    p.setFont(hintFont);
    p.setPen(alpha(_ink, 0.7));
    p.drawText(QRectF(x, card.top() + 16 + 18 + 6, textWidth, hintBounds.height()), Qt::TextWordWrap, hintText());
}

} // namespace zn
