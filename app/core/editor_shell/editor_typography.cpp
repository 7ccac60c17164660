#include "core/editor_shell/editor_typography.h"

#include "utils/color_utils.h"
#include "utils/text_stats.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zn {

bool EditorTypography::affectsDependents(const EditorTypography& previous) const
{
    return fontSize != previous.fontSize || lineHeight != previous.lineHeight || lined != previous.lined
           || ruleUnit != previous.ruleUnit || textColor != previous.textColor;
}

qreal snapToRuleUnit(qreal height, qreal unit)
{
    if (!(unit > 0) || !(height > 0) || !std::isfinite(unit))
        return height;
    return std::ceil(height / unit) * unit;
}

namespace {

constexpr std::array<qreal, 5> kHeadingScale{2.0, 1.5, 1.25, 1.125, 1.1};

} // namespace

qreal headingSize(int level, const BodyMetrics& body)
{
    if (level >= 1 && level <= 5)
        return body.size * kHeadingScale[size_t(level - 1)];
    return body.size;
}

qreal headingLineHeight(int level, const BodyMetrics& body, bool lined)
{
    if (lined)
        return body.line() / headingSize(level, body);
    switch (level) {
    case 1:
        return 1.25;
    case 2:
        return 1.3;
    case 3:
        return 1.35;
    default:
        return body.lineHeight;
    }
}

std::pair<qreal, qreal> headingPadding(int level, const BodyMetrics& body, bool lined)
{
    static constexpr std::array<qreal, 6> kLinedExtra{2.0, 1.5, 1.25, 1.15, 1.05, 1.0};
    qreal top = level <= 2 ? 2 : 1;
    if (lined && level >= 1 && level <= 6)
        top += std::clamp<qreal>(std::round(kLinedExtra[size_t(level - 1)]), 1, 99) - 1;
    const qreal bottom = lined ? 0 : 0.5;
    return {top * body.line(), bottom * body.line()};
}

std::optional<int> paragraphHeadingLevel(std::optional<qint64> storedLevel, const QString& text)
{
    if (storedLevel && *storedLevel >= 1 && *storedLevel <= 6)
        return int(*storedLevel);
    for (int level = 6; level >= 1; --level) {
        const QString prefix = QString(level, QChar(0xFF03)) + QLatin1Char(' ');
        if (text.startsWith(prefix))
            return level;
    }
    return std::nullopt;
}

BodyInsets bodyInsets(qreal w, bool fixedPageMode, bool softwareKeyboard)
{
    if (fixedPageMode)
        return {};
    if (!std::isfinite(w) || w >= 960)
        return {60, 48, 20, 48};
    if (w >= 600)
        return {28, 24, 20, 48};
    return {14, 10, 20, softwareKeyboard ? 12.0 : 24.0};
}

qreal selectionOpacityForPaper(quint32 paper) { return KXluminance(paper) >= 0.3 ? 0.24 : 0.4; }

int scrollPercent(qreal offset, qreal maxOffset)
{
    if (!std::isfinite(offset) || !std::isfinite(maxOffset))
        return 0;
    if (maxOffset <= 0)
        return 100;
    return std::clamp(int(std::lround(offset / maxOffset * 100)), 0, 100);
}

QString zoomPercentText(qreal zoom) { return QString::number(std::lround(zoom * 100)) + QLatin1Char('%'); }

QString statusBarText(qint64 words, int percent, bool narrow, bool chinese)
{
    const QString pct = QString::number(percent) + QLatin1Char('%');
    if (narrow)
        return pct;
    QString text = groupedNumber(words);
    if (chinese)
        text += QStringLiteral(" 字");
    return text + QStringLiteral("  ·  ") + pct;
}

} // namespace zn
