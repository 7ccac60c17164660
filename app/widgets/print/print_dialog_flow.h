#pragma once
#include "services/notes/print_service.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

class QPrinter;
class QWidget;

namespace zn {

// Prints captured note pages through the system print dialog: the PDF is built first (a
// page that cannot be composed stops the job before the dialog opens), then the dialog
// asks for the printer with the settings' page format and the job name, and the same
// pages are painted onto the printer. True only when the job went to the printer; every
// failure is logged and answers false.
struct PrintDialogFlow {
    // Shows the dialog for the prepared printer; true when the user chose to print.
    // Default: a modal QPrintDialog over parent.
    std::function<bool(QPrinter& printer, QWidget* parent)> askPrinter;

    QCoro::Task<bool> printFromImages(PrintPages pages, PrintSettings settings, QString jobName, QWidget* parent);
    // Paints every page onto a printer set up for the settings' page format.
    static bool paintOnPrinter(QPrinter& printer, const PrintPages& pages, const PrintSettings& settings);
};

} // namespace zn
