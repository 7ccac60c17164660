#pragma once
#include <QSizeF>
#include <QString>

#include <optional>

namespace zn {

struct AppSettings;

// A sheet of paper the block editor can lay a note out on; sizes are portrait, in mm.
struct PaperPreset {
    QString id;
    double widthMm = 0;
    double heightMm = 0;
    QString label() const { return id; }
    static std::optional<PaperPreset> byId(const QString& id);
};

inline constexpr double kPxPerMm = 96.0 / 25.4;

// The page in logical pixels (96 per inch) for the page settings; the zoom is not applied.
QSizeF calculatePageSize(const AppSettings& settings);
// Margins in logical pixels: the settings' in fixed-page mode, else by the window width.
double editorMarginTopPx(const AppSettings& settings);
double editorMarginLeftPx(const AppSettings& settings, double windowWidth);

// Page zoom: clamped to 0.25..4; a pinch lands on the nearest multiple of 0.05.
double clampPageZoom(double zoom);
double pinchZoom(double startZoom, double scale);

} // namespace zn
