#include "services/resources/image_compression_service.h"

#include "utils/log_categories.h"
#include "utils/worker.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace zn {

ImageCompressionService& ImageCompressionService::instance()
{
    static ImageCompressionService service;
    return service;
}

bool ImageCompressionService::isImageFile(const QString& fileName)
{
    const QString n = fileName.toLower();
    for (const char* ext : {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp", ".tiff", ".tif"})
        if (n.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

CompressionResult ImageCompressionService::compressBlocking(const QByteArray& bytes, int maxSide, int quality)
{
    const CompressionResult unchanged{bytes, bytes.size(), false};
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Only the first frame; huge declared sizes are refused by Qt's allocation limit.
    QImage image = reader.read();
    if (image.isNull())
        return unchanged;
    if (maxSide > 0 && (image.width() > maxSide || image.height() > maxSide)) {
        image = image.height() < image.width()
            ? image.scaledToWidth(maxSide, Qt::SmoothTransformation)
            : image.scaledToHeight(maxSide, Qt::SmoothTransformation);
    }
    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPEG", std::clamp(quality, 1, 100)))
        return unchanged;
    if (encoded.size() < bytes.size())
        return CompressionResult{encoded, encoded.size(), true};
    return unchanged;
}

QCoro::Task<CompressionResult> ImageCompressionService::compress(QByteArray bytes, int maxSide, int quality)
{
    try {
        auto work = runOnWorker([bytes, maxSide, quality] { return compressBlocking(bytes, maxSide, quality); });
        co_return co_await work;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "image compression failed, the original is kept:" << e.what();
    }
    co_return CompressionResult{bytes, bytes.size(), false};
}

} // namespace zn
