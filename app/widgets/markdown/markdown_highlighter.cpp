#include "widgets/markdown/markdown_highlighter.h"

#include "core/markdown/md_syntax_painter.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <QTextCharFormat>

namespace zn {

namespace {

QColor mdWithAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

QColor mdLerp(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

bool mdDarkInk(const QColor& c)
{
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    return l < 0.5;
}

} // namespace

MarkdownHighlighter::MarkdownHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void MarkdownHighlighter::setInk(const QColor& ink)
{
    if (ink == _ink)
        return;
    _ink = ink;
    rehighlight();
}

void MarkdownHighlighter::highlightBlock(const QString& text)
{
    bool inFence = previousBlockState() == 1;
    const QList<MdRun> runs = paintMarkdownLine(text, inFence);
    setCurrentBlockState(inFence ? 1 : 0);

    const bool dark = mdDarkInk(_ink);
    const QColor strong = dark ? QColor(0xFF1F2937) : QColor(0xFFE5E7EB);
    const QColor dim = mdWithAlpha(_ink, 0.4);
    const QColor linkColor = dark ? QColor(0xFF312E81) : QColor(0xFF93C5FD);
    const QColor codeGrey = dark ? QColor(0xFF4B5563) : QColor(0xFF9CA3AF);
    const QColor orange = dark ? QColor(0xFFEF6C00) : QColor(0xFFFFB74D);
    const QColor teal = dark ? QColor(0xFF00796B) : QColor(0xFFA7FFEB);
    const QString mono = QStringLiteral("monospace");

    for (const MdRun& r : runs) {
        QTextCharFormat f;
        switch (r.kind) {
        case MdRunKind::fenceLine:
            f.setFontFamilies({mono});
            f.setForeground(dim);
            break;
        case MdRunKind::code:
            f.setFontFamilies({mono});
            f.setForeground(codeGrey);
            break;
        case MdRunKind::codeComment:
            f.setFontFamilies({mono});
            f.setForeground(dark ? QColor(0xFF6A737D) : QColor(0xFF5C6370));
            break;
        case MdRunKind::codeString:
            f.setFontFamilies({mono});
            f.setForeground(dark ? QColor(0xFF22863A) : QColor(0xFF98C379));
            break;
        case MdRunKind::codeKeyword:
            f.setFontFamilies({mono});
            f.setForeground(dark ? QColor(0xFFD03910) : QColor(0xFFC678DD));
            break;
        case MdRunKind::codeNumber:
            f.setFontFamilies({mono});
            f.setForeground(dark ? QColor(0xFF005CC5) : QColor(0xFFD19A66));
            break;
        case MdRunKind::tableCell:
            f.setFontFamilies({mono});
            break;
        case MdRunKind::tablePipe:
            f.setFontFamilies({mono});
            f.setForeground(dim);
            break;
        case MdRunKind::callout:
            f.setForeground(strong);
            f.setFontWeight(QFont::Black);
            break;
        case MdRunKind::rule:
            f.setForeground(dim);
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(2.0);
            break;
        case MdRunKind::quotePrefix:
            f.setForeground(mdWithAlpha(_ink, 0.5));
            break;
        case MdRunKind::quoteBody:
            f.setForeground(mdWithAlpha(_ink, 0.8));
            f.setFontItalic(true);
            break;
        case MdRunKind::headingMarker:
            f.setForeground(dim);
            break;
        case MdRunKind::heading: {
            static constexpr double kMdHeadingMix[] = {1.0, 0.8, 0.5, 0.2};
            static constexpr int kMdHeadingWeight[] = {900, 800, 700, 600};
            const int i = std::clamp(r.level, 1, 4) - 1;
            f.setForeground(mdLerp(_ink, strong, kMdHeadingMix[i]));
            f.setFontWeight(kMdHeadingWeight[i]);
            break;
        }
        case MdRunKind::taskMarker:
            f.setFontFamilies({mono});
            f.setForeground(orange);
            break;
        case MdRunKind::taskDoneText:
            f.setForeground(mdWithAlpha(_ink, 0.5));
            f.setFontStrikeOut(true);
            break;
        case MdRunKind::bulletIndent:
            f.setForeground(mdWithAlpha(_ink, 0.1));
            break;
        case MdRunKind::bullet:
            f.setForeground(r.level == 0 ? strong : r.level == 1 ? _ink : mdWithAlpha(_ink, 0.7));
            f.setFontWeight(r.level == 0 ? 900 : r.level == 1 ? 600 : 400);
            break;
        case MdRunKind::inlineCode:
            f.setFontFamilies({mono});
            f.setBackground(mdWithAlpha(_ink, 0.06));
            f.setFontWeight(600);
            break;
        case MdRunKind::bold:
            f.setFontWeight(QFont::Bold);
            f.setForeground(strong);
            break;
        case MdRunKind::italic:
            f.setFontItalic(true);
            break;
        case MdRunKind::strike:
            f.setFontStrikeOut(true);
            f.setForeground(dim);
            break;
        case MdRunKind::link:
            f.setForeground(linkColor);
            f.setFontUnderline(true);
            f.setUnderlineColor(mdWithAlpha(linkColor, 0.4));
            break;
        case MdRunKind::math:
            f.setForeground(teal);
            break;
        }
        setFormat(r.start, r.end - r.start, f);
    }
}

} // namespace zn
