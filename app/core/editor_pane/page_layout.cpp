#include "core/editor_pane/page_layout.h"

#include "config/app_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zn {

std::optional<PaperPreset> PaperPreset::byId(const QString& id)
{
    static const std::array<PaperPreset, 5> presets = {{
        {QStringLiteral("A4"), 210, 297},
        {QStringLiteral("Letter"), 215.9, 279.4},
        {QStringLiteral("Legal"), 215.9, 355.6},
        {QStringLiteral("A5"), 148, 210},
        {QStringLiteral("Custom"), 210, 297},
    }};
    for (const auto& p : presets)
        if (p.id == id)
            return p;
    return std::nullopt;
}

QSizeF calculatePageSize(const AppSettings& s)
{
    double w = s.pageWidthMm;
    double h = s.pageHeightMm;
    if (s.pagePaperPreset != QLatin1String("Custom"))
        if (const auto preset = PaperPreset::byId(s.pagePaperPreset)) {
            w = preset->widthMm;
            h = preset->heightMm;
        }
    if (s.pageOrientation == QLatin1String("landscape"))
        std::swap(w, h);
    return {w * kPxPerMm, h * kPxPerMm};
}

double editorMarginTopPx(const AppSettings& s)
{
    return s.pageSizeMode == QLatin1String("fixed") ? s.pageMarginTopMm * kPxPerMm : 20;
}

double editorMarginLeftPx(const AppSettings& s, double windowWidth)
{
    if (s.pageSizeMode == QLatin1String("fixed"))
        return s.pageMarginLeftMm * kPxPerMm;
    return windowWidth < 600 ? 14 : windowWidth < 960 ? 28 : 60;
}

QMarginsF pageMarginsPx(const AppSettings& s)
{
    return {s.pageMarginLeftMm * kPxPerMm, s.pageMarginTopMm * kPxPerMm, s.pageMarginRightMm * kPxPerMm,
            s.pageMarginBottomMm * kPxPerMm};
}

FixedPagePlacement placeFixedPage(QSizeF page, QMarginsF margins, double viewWidth)
{
    const double left = std::max(0.0, std::floor((viewWidth - page.width()) / 2));
    FixedPagePlacement p;
    p.sheet = QRectF(left, kPageSpaceAbove, page.width(), page.height());
    const double right = std::max(0.0, viewWidth - left - page.width());
    p.padding = QMarginsF(left + margins.left(), kPageSpaceAbove + margins.top(), right + margins.right(),
                          margins.bottom() + kPageSpaceBelow);
    return p;
}

double clampPageZoom(double zoom)
{
    if (std::isnan(zoom))
        return 1.0;
    return std::clamp(zoom, 0.25, 4.0);
}

double pinchZoom(double startZoom, double scale)
{
    return std::round(clampPageZoom(startZoom * scale) * 20.0) / 20.0;
}

} // namespace zn
