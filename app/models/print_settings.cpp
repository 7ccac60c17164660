#include "models/print_settings.h"

#include "l10n/s.h"

#include <algorithm>

namespace zn {

QSizeF paperSizePoints(PaperSize paper)
{
    switch (paper) {
    case PaperSize::a4: return {595, 842};
    case PaperSize::letter: return {612, 792};
    case PaperSize::legal: return {612, 1008};
    case PaperSize::a5: return {420, 595};
    }
    return {595, 842};
}

QSizeF paperLandscapeSizePoints(PaperSize paper) { return paperSizePoints(paper).transposed(); }

QString paperSizeLabel(PaperSize paper)
{
    switch (paper) {
    case PaperSize::a4: return QStringLiteral("A4");
    case PaperSize::letter: return QStringLiteral("Letter");
    case PaperSize::legal: return QStringLiteral("Legal");
    case PaperSize::a5: return QStringLiteral("A5");
    }
    return {};
}

QString paperSizeDescription(PaperSize paper)
{
    switch (paper) {
    case PaperSize::a4: return QStringLiteral("210×297mm");
    case PaperSize::letter: return QStringLiteral("8.5×11\"");
    case PaperSize::legal: return QStringLiteral("8.5×14\"");
    case PaperSize::a5: return QStringLiteral("148×210mm");
    }
    return {};
}

PaperSize paperSizeFromPresetId(const QString& presetId, PaperSize fallback)
{
    const QString id = presetId.toLower();
    if (id == QLatin1String("letter")) return PaperSize::letter;
    if (id == QLatin1String("legal")) return PaperSize::legal;
    if (id == QLatin1String("a5")) return PaperSize::a5;
    if (id == QLatin1String("a4")) return PaperSize::a4;
    return fallback;
}

PaperSize paperSizeDefaultForLocale(const QString& localeName)
{
    // Only an explicit country counts: QLocale would invent one for a bare language.
    QString name = localeName;
    name.replace(u'-', u'_');
    name = name.section(u'.', 0, 0).section(u'@', 0, 0);
    const QStringList parts = name.split(u'_');
    const QString country = parts.size() > 1 ? parts.last().toUpper() : QString();
    return (country == QLatin1String("US") || country == QLatin1String("CA")) ? PaperSize::letter : PaperSize::a4;
}

QString printOrientationLabel(PrintOrientation orientation)
{
    return orientation == PrintOrientation::portrait ? S::tr(QStringLiteral("Portrait"), QStringLiteral("纵向"))
                                                     : S::tr(QStringLiteral("Landscape"), QStringLiteral("横向"));
}

double printMarginPoints(PrintMargin margin)
{
    switch (margin) {
    case PrintMargin::none: return 0;
    case PrintMargin::narrow: return 36;
    case PrintMargin::standard: return 72;
    case PrintMargin::wide: return 108;
    }
    return 72;
}

QString printMarginLabel(PrintMargin margin)
{
    switch (margin) {
    case PrintMargin::none: return S::tr(QStringLiteral("None"), QStringLiteral("无边距"));
    case PrintMargin::narrow: return S::tr(QStringLiteral("Narrow"), QStringLiteral("窄"));
    case PrintMargin::standard: return S::tr(QStringLiteral("Standard"), QStringLiteral("标准"));
    case PrintMargin::wide: return S::tr(QStringLiteral("Wide"), QStringLiteral("宽"));
    }
    return {};
}

PageMargins PageMargins::fromPrintMargin(PrintMargin preset)
{
    return uniform(printMarginPoints(preset) * 25.4 / 72.0);
}

PageMargins PageMargins::copyWith(const Changes& c) const
{
    return {c.topMm.value_or(topMm), c.rightMm.value_or(rightMm), c.bottomMm.value_or(bottomMm),
            c.leftMm.value_or(leftMm)};
}

bool PageMargins::isUniform() const
{
    const auto [lo, hi] = std::minmax({topMm, rightMm, bottomMm, leftMm});
    return hi - lo < 0.05;
}

nlohmann::ordered_json PageMargins::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["topMm"] = topMm;
    j["rightMm"] = rightMm;
    j["bottomMm"] = bottomMm;
    j["leftMm"] = leftMm;
    return j;
}

QSizeF PrintSettings::pageSize() const
{
    return orientation == PrintOrientation::portrait ? paperSizePoints(paperSize) : paperLandscapeSizePoints(paperSize);
}

PageMargins PrintSettings::effectiveMargins() const
{
    return customMargins ? *customMargins : PageMargins::fromPrintMargin(margin);
}

QSizeF PrintSettings::contentSize() const
{
    const QSizeF page = pageSize();
    const PageMargins m = effectiveMargins();
    return {page.width() - (m.leftMm + m.rightMm) * kPointsPerMm,
            page.height() - (m.topMm + m.bottomMm) * kPointsPerMm};
}

PrintSettings PrintSettings::copyWith(const Changes& c) const
{
    PrintSettings s = *this;
    if (c.paperSize) s.paperSize = *c.paperSize;
    if (c.orientation) s.orientation = *c.orientation;
    if (c.margin) s.margin = *c.margin;
    if (c.clearCustomMargins) s.customMargins.reset();
    return s;
}

} // namespace zn
