#include "services/notes/print_service.h"

#include "utils/worker.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace zn {

PrintService& PrintService::instance()
{
    static PrintService service;
    return service;
}

PdfPageFormat PrintService::pdfPageFormat(const PrintSettings& settings)
{
    const QSizeF size = settings.pageSize();
    const PageMargins m = settings.effectiveMargins();
    return PdfPageFormat{size.width(),        size.height(),         m.topMm * kPointsPerMm,
                         m.bottomMm * kPointsPerMm, m.leftMm * kPointsPerMm, m.rightMm * kPointsPerMm};
}

void PrintService::paintPage(QPainter& p, const PrintPages& pages, int index, const PdfPageFormat& f)
{
    const QRectF whole(0, 0, f.width, f.height);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (pages.paperColor) {
        QString hex = pages.paperColor->trimmed();
        if (hex.startsWith(QLatin1Char('#')))
            hex = hex.mid(1);
        hex = hex.rightJustified(6, QLatin1Char('0'));
        const QColor paper(QStringLiteral("#") + hex);
        if (paper.isValid())
            p.fillRect(whole, paper);
    }
    const QImage page = QImage::fromData(pages.images.value(index));
    const QRectF content(f.marginLeft, f.marginTop, f.width - f.marginLeft - f.marginRight,
                         f.height - f.marginTop - f.marginBottom);
    if (!page.isNull() && content.width() > 0 && content.height() > 0) {
        QSizeF fitted = QSizeF(page.size()).scaled(content.size(), Qt::KeepAspectRatio);
        const QRectF target(content.center().x() - fitted.width() / 2, content.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, page);
    }
    if (index < pages.overlays.size() && pages.overlays[index]) {
        const QImage overlay = QImage::fromData(*pages.overlays[index]);
        if (!overlay.isNull())
            p.drawImage(whole, overlay);
    }
}

QByteArray PrintService::generatePdfBlocking(const PrintPages& pages, const PrintSettings& settings)
{
    const PdfPageFormat f = pdfPageFormat(settings);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One painter unit is one point; the margins are laid out by paintPage.
        writer.setResolution(72);
        // Page sizes are portrait; a wide page is a portrait size turned to landscape.
        const bool wide = f.width > f.height;
        const QSizeF portrait = wide ? QSizeF(f.height, f.width) : QSizeF(f.width, f.height);
        writer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                                         QPageLayout::Point));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF could not be started");
        for (int i = 0; i < pages.images.size(); ++i) {
            if (i > 0 && !writer.newPage())
                throw std::runtime_error("a PDF page could not be added");
            paintPage(painter, pages, i, f);
        }
        painter.end();
    }
    if (bytes.isEmpty())
        throw std::runtime_error("the PDF is empty");
    return bytes;
}

QCoro::Task<QByteArray> PrintService::generatePdf(PrintPages pages, PrintSettings settings)
{
    auto work = runOnWorker([pages, settings] { return generatePdfBlocking(pages, settings); });
    co_return co_await work;
}

} // namespace zn
