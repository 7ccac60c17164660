#pragma once
#include <QMarginsF>
#include <QRectF>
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

// The four page margins of the settings in logical pixels.
QMarginsF pageMarginsPx(const AppSettings& settings);

// Unscaled space above and below a fixed page.
inline constexpr double kPageSpaceAbove = 16;
inline constexpr double kPageSpaceBelow = 32;

// Where a fixed page sits in a view of the given width: the sheet is centred (at the left
// edge when the view is narrower than the page) below kPageSpaceAbove, and the document
// padding puts the text inside the sheet's margins.
struct FixedPagePlacement {
    QRectF sheet;
    QMarginsF padding;
};
FixedPagePlacement placeFixedPage(QSizeF page, QMarginsF margins, double viewWidth);

// Page zoom: clamped to 0.25..4; a pinch lands on the nearest multiple of 0.05.
double clampPageZoom(double zoom);
double pinchZoom(double startZoom, double scale);

} // namespace zn
