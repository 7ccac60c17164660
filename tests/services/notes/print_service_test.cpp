#include "services/notes/print_service.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

QByteArray solidPng(const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(PrintServiceTest, PageFormatFollowsPaperOrientationAndMargins)
{
    PrintSettings settings;
    settings.orientation = PrintOrientation::landscape;
    settings.customMargins = PageMargins{10, 20, 30, 40};
    const PdfPageFormat f = PrintService::pdfPageFormat(settings);
    EXPECT_GT(f.width, f.height);
    EXPECT_NEAR(f.marginTop, 28.35, 0.01);
    EXPECT_NEAR(f.marginRight, 56.69, 0.01);
    EXPECT_NEAR(f.marginBottom, 85.04, 0.01);
    EXPECT_NEAR(f.marginLeft, 113.39, 0.01);
}

// pdfinfo and pdftoppm (poppler-utils) read the PDF as any viewer would.
TEST(PrintServiceTest, PdfHasOnePagePerImageInTheChosenSizeAndLayers)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    QTemporaryDir dir;
    struct Row {
        PaperSize paper;
        PrintOrientation orientation;
        const char* sizeLine;
    };
    const Row rows[] = {{PaperSize::a4, PrintOrientation::portrait, "595 x 842 pts (A4)"},
                        {PaperSize::letter, PrintOrientation::landscape, "792 x 612 pts (letter)"}};
    PrintPages pages;
    pages.images = {solidPng(Qt::blue, QSize(300, 400)), solidPng(Qt::blue, QSize(300, 400)),
                    solidPng(Qt::blue, QSize(300, 400))};
    // The overlay is see-through but for a red band at its top.
    QImage overlay(100, 100, QImage::Format_ARGB32);
    overlay.fill(Qt::transparent);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 100; ++x)
            overlay.setPixelColor(x, y, Qt::red);
    QByteArray overlayPng;
    QBuffer ob(&overlayPng);
    ob.open(QIODevice::WriteOnly);
    overlay.save(&ob, "PNG");
    pages.overlays = {overlayPng};
    pages.paperColor = QStringLiteral("ff00"); // left-padded: #00FF00

    for (const Row& row : rows) {
        PrintSettings settings;
        settings.paperSize = row.paper;
        settings.orientation = row.orientation;
        const QByteArray pdf = runTask(PrintService::instance().generatePdf(pages, settings));
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        file.close();
        const QString info = runTool(pdfinfo, {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QString::fromLatin1(row.sizeLine))) << info.toStdString();
    }

    // Portrait A4 at 20 dpi: green paper in the margin, blue content, red overlay on page 1 only.
    const QByteArray pdf = runTask(PrintService::instance().generatePdf(pages, PrintSettings{}));
    const QString path = dir.filePath(QStringLiteral("layers.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), path,
                       dir.filePath(QStringLiteral("page"))});
    const QImage first(dir.filePath(QStringLiteral("page-1.png")));
    const QImage second(dir.filePath(QStringLiteral("page-2.png")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    const QPoint top(first.width() / 2, 1);
    const QPoint margin(2, first.height() / 2);
    const QPoint centre(first.width() / 2, first.height() / 2);
    EXPECT_TRUE(near(first.pixelColor(top), Qt::red));
    EXPECT_TRUE(near(second.pixelColor(top), Qt::green));
    EXPECT_TRUE(near(second.pixelColor(margin), Qt::green));
    EXPECT_TRUE(near(first.pixelColor(centre), Qt::blue));

    // Without a paper colour the margin stays blank.
    pages.paperColor.reset();
    const QByteArray plain = runTask(PrintService::instance().generatePdf(pages, PrintSettings{}));
    QFile plainFile(path);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.write(plain);
    plainFile.close();
    runTool(pdftoppm, {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), path,
                       dir.filePath(QStringLiteral("plain"))});
    const QImage blank(dir.filePath(QStringLiteral("plain-2.png")));
    ASSERT_FALSE(blank.isNull());
    EXPECT_TRUE(near(blank.pixelColor(margin), Qt::white));
}

} // namespace
} // namespace zn::test
