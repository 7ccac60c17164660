#include "widgets/print/print_dialog_flow.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

PrintPages twoPages()
{
    QImage image(200, 280, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PrintPages pages;
    pages.images = {png, png};
    return pages;
}

TEST(PrintDialogFlowTest, PrintsThePagesOnTheChosenPrinter)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) not installed";
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    PrintDialogFlow flow;
    QString jobName;
    // The system dialog is replaced by a PDF printer, so the printed pages can be read back.
    flow.askPrinter = [&](QPrinter& printer, QWidget*) {
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    PrintSettings settings;
    settings.paperSize = PaperSize::letter;
    EXPECT_TRUE(runTask(flow.printFromImages(twoPages(), settings, QStringLiteral("My note"), nullptr)));
    EXPECT_EQ(jobName, QStringLiteral("My note"));
    QProcess process;
    process.start(pdfinfo, {out});
    process.waitForFinished(30000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
}

TEST(PrintDialogFlowTest, CancelAndFailuresAnswerFalse)
{
    PrintDialogFlow flow;
    flow.askPrinter = [](QPrinter&, QWidget*) { return false; };
    EXPECT_FALSE(runTask(flow.printFromImages(twoPages(), PrintSettings{}, QStringLiteral("x"), nullptr)));
    flow.askPrinter = [](QPrinter&, QWidget*) -> bool { throw std::runtime_error("no printer"); };
    EXPECT_FALSE(runTask(flow.printFromImages(twoPages(), PrintSettings{}, QStringLiteral("x"), nullptr)));
}

} // namespace
} // namespace zn::test
