#pragma once
#include "models/print_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class QPainter;

namespace zn {

// A PDF page: size and margins in points.
struct PdfPageFormat {
    double width = 0;
    double height = 0;
    double marginTop = 0;
    double marginBottom = 0;
    double marginLeft = 0;
    double marginRight = 0;
};

// The pages of a print job, as the print preview captured them.
struct PrintPages {
    QList<QByteArray> images;                    // PNG, one per page
    QList<std::optional<QByteArray>> overlays;   // the page's ink over the whole page; may be shorter
    std::optional<QString> paperColor;           // "RRGGBB", only when the background is printed
};

// Composes captured page pictures into pages laid out with the print settings: an optional
// paper-coloured background over the whole page, the page picture centred and fitted
// inside the margins, and an optional overlay stretched over the whole page. Knows nothing
// of notes. Builds PDF bytes (on a worker); printing through the system dialog is the
// views' part (print_dialog_flow), which paints the same pages onto the printer.
class PrintService {
public:
    static PdfPageFormat pdfPageFormat(const PrintSettings& settings);
    QCoro::Task<QByteArray> generatePdf(PrintPages pages, PrintSettings settings);
    // Blocking body of generatePdf; throws when a page cannot be written.
    static QByteArray generatePdfBlocking(const PrintPages& pages, const PrintSettings& settings);
    // Paints page index onto a painter whose coordinates are points of the whole page.
    static void paintPage(QPainter& painter, const PrintPages& pages, int index, const PdfPageFormat& format);
    static PrintService& instance();
};

} // namespace zn
