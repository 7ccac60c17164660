#include "widgets/print/print_dialog_flow.h"

#include "utils/log_categories.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace zn {
namespace {

void setUpPrinter(QPrinter& printer, const PdfPageFormat& f, const QString& jobName)
{
    const bool wide = f.width > f.height;
    const QSizeF portrait = wide ? QSizeF(f.height, f.width) : QSizeF(f.width, f.height);
    printer.setFullPage(true);
    printer.setDocName(jobName);
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                                      QPageLayout::Point));
}

} // namespace

bool PrintDialogFlow::paintOnPrinter(QPrinter& printer, const PrintPages& pages, const PrintSettings& settings)
{
    const PdfPageFormat f = PrintService::pdfPageFormat(settings);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Painter units are points of the whole page, whatever the printer's resolution.
    const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
    painter.setViewport(full);
    painter.setWindow(QRectF(0, 0, f.width, f.height).toRect());
    for (int i = 0; i < pages.images.size(); ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        PrintService::paintPage(painter, pages, i, f);
    }
    return painter.end();
}

QCoro::Task<bool> PrintDialogFlow::printFromImages(PrintPages pages, PrintSettings settings, QString jobName,
                                                   QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    auto ask = askPrinter;
    try {
        auto build = PrintService::instance().generatePdf(pages, settings);
        const QByteArray pdf = co_await build;
        if (pdf.isEmpty())
            throw std::runtime_error("empty document");
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, PrintService::pdfPageFormat(settings), jobName);
        const bool chosen = ask ? ask(printer, owner.data()) : [&] {
            QPrintDialog dialog(&printer, owner.data());
            return dialog.exec() == QDialog::Accepted;
        }();
        if (!chosen)
            co_return false;
        if (!paintOnPrinter(printer, pages, settings))
            throw std::runtime_error("the printer refused the pages");
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "[PrintService] printFromImages error:" << e.what();
    }
    co_return false;
}

} // namespace zn
