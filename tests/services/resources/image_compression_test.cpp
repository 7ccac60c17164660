#include "services/resources/image_compression_service.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// A noisy picture: JPEG gains against a raw-ish format, and sizes are checkable.
QByteArray encodedImage(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 3) % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QSize sizeOf(const QByteArray& bytes)
{
    return QImage::fromData(bytes).size();
}

TEST(ImageCompressionTest, CapsTheLongerSideKeepingTheAspect)
{
    struct Row {
        int w, h;
        QSize expected;
    };
    const Row rows[] = {{4000, 3000, QSize(2048, 1536)}, {3000, 4000, QSize(1536, 2048)},
                        {3000, 3000, QSize(2048, 2048)}, {1000, 500, QSize(1000, 500)}};
    for (const Row& row : rows) {
        const QByteArray input = encodedImage(row.w, row.h, "BMP");
        const CompressionResult out = runTask(ImageCompressionService::instance().compress(input, 2048, 80));
        EXPECT_TRUE(out.reencoded) << row.w << "x" << row.h;
        EXPECT_EQ(out.size, out.bytes.size());
        EXPECT_EQ(sizeOf(out.bytes), row.expected) << row.w << "x" << row.h;
        EXPECT_TRUE(out.bytes.startsWith("\xFF\xD8"));
    }
}

TEST(ImageCompressionTest, KeepsTheInputWhenNothingIsGained)
{
    // A 2x2 PNG is smaller than any JPEG header.
    QImage tiny(2, 2, QImage::Format_ARGB32);
    tiny.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "PNG");
    for (const QByteArray& input : {png, QByteArray("not an image at all")}) {
        const CompressionResult out = runTask(ImageCompressionService::instance().compress(input, 2048, 80));
        EXPECT_EQ(out, (CompressionResult{input, input.size(), false}));
    }
}

TEST(ImageCompressionTest, ImageFileNames)
{
    for (const char* yes : {"photo.JPG", "scan.TIFF", "a.webp", "b.jpeg"})
        EXPECT_TRUE(ImageCompressionService::isImageFile(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"notes.txt", "image", "jpg", "x.svg"})
        EXPECT_FALSE(ImageCompressionService::isImageFile(QString::fromLatin1(no))) << no;
}

} // namespace
} // namespace zn::test
