#include "widgets/rich_editor/editor_status_bar.h"

#include "core/editor_shell/editor_typography.h"
#include "l10n/s.h"
#include "utils/color_utils.h"

#include <QPainter>
#include <QScrollBar>

namespace zn {

EditorStatusBar::EditorStatusBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditorStatusBar::setScrollBar(QScrollBar* bar)
{
    disconnect(_barConnection);
    disconnect(_rangeConnection);
    _bar = bar;
    if (bar) {
        _barConnection = connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
        _rangeConnection = connect(bar, &QScrollBar::rangeChanged, this, [this] { update(); });
    }
    update();
}

void EditorStatusBar::setWordCount(int words)
{
    _words = words;
    updateGeometry();
    update();
}

void EditorStatusBar::setPaperColorHex(const QString& hex)
{
    _paperHex = hex;
    update();
}

void EditorStatusBar::setAvailableWidth(double width)
{
    _availableWidth = width;
    updateGeometry();
    update();
}

void EditorStatusBar::setCompact(bool compact)
{
    _compact = compact;
    updateGeometry();
    update();
}

QString EditorStatusBar::text() const
{
    const int percent = _bar ? scrollPercent(_bar->value(), _bar->maximum()) : 0;
    return statusBarText(_words, percent, _availableWidth < 360, S::isZh());
}

QFont EditorStatusBar::textFont() const
{
    QFont f = font();
    const bool narrow = _availableWidth < 360;
    f.setPixelSize(narrow ? (_compact ? 7 : 9) : (_compact ? 8 : 10));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QSize EditorStatusBar::sizeHint() const
{
    const QFontMetrics fm(textFont());
    return {fm.horizontalAdvance(text()) + 4, fm.height() + 2};
}

void EditorStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const quint32 ink = KXwithOpacity(KXgetMutedInkColor(KXcolorWithFallback(_paperHex, 0xFFFFFFFF)), _compact ? 0.32 : 0.4);
    p.setPen(QColor::fromRgba(ink));
    p.setFont(textFont());
    const QFontMetrics fm(textFont());
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, fm.elidedText(text(), Qt::ElideLeft, width()));
}

} // namespace zn
