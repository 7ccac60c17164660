#pragma once
#include <QSizeF>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// Paper sizes in whole PostScript points (portrait); margins in millimetres.
enum class PaperSize { a4, letter, legal, a5 };
enum class PrintOrientation { portrait, landscape };
enum class PrintMargin { none, narrow, standard, wide };

QSizeF paperSizePoints(PaperSize paper);            // width × height, portrait
QSizeF paperLandscapeSizePoints(PaperSize paper);   // height × width
QString paperSizeLabel(PaperSize paper);            // "A4"
QString paperSizeDescription(PaperSize paper);      // "210×297mm"
// Matches the lower-cased id against the paper names; anything else is the fallback.
PaperSize paperSizeFromPresetId(const QString& presetId, PaperSize fallback = PaperSize::a4);
// Letter for a locale name whose country is US or CA ("en_US", "fr-CA"), else A4.
PaperSize paperSizeDefaultForLocale(const QString& localeName);

QString printOrientationLabel(PrintOrientation orientation); // in the interface language
double printMarginPoints(PrintMargin margin);
QString printMarginLabel(PrintMargin margin);

constexpr double kPointsPerMm = 72.0 / 25.4;

struct PageMargins {
    double topMm = 0;
    double rightMm = 0;
    double bottomMm = 0;
    double leftMm = 0;

    static PageMargins uniform(double mm) { return {mm, mm, mm, mm}; }
    static PageMargins fromPrintMargin(PrintMargin preset);

    struct Changes {
        std::optional<double> topMm = std::nullopt, rightMm = std::nullopt, bottomMm = std::nullopt,
                              leftMm = std::nullopt;
    };
    PageMargins copyWith(const Changes& c) const;
    bool isUniform() const; // spread under 0.05 mm
    nlohmann::ordered_json toJson() const;

    bool operator==(const PageMargins&) const = default;
};

struct PrintSettings {
    PaperSize paperSize = PaperSize::a4;
    PrintOrientation orientation = PrintOrientation::portrait;
    PrintMargin margin = PrintMargin::standard;
    std::optional<PageMargins> customMargins; // wins over the preset when set

    QSizeF pageSize() const;          // points, oriented
    PageMargins effectiveMargins() const;
    QSizeF contentSize() const;       // points, not limited at zero

    struct Changes {
        std::optional<PaperSize> paperSize = std::nullopt;
        std::optional<PrintOrientation> orientation = std::nullopt;
        std::optional<PrintMargin> margin = std::nullopt;
        bool clearCustomMargins = false;
    };
    PrintSettings copyWith(const Changes& c) const;

    bool operator==(const PrintSettings&) const = default;
};

} // namespace zn
