#pragma once
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

namespace zn {

// The bytes to store; reencoded is true only when they are a new, smaller JPEG.
struct CompressionResult {
    QByteArray bytes;
    qint64 size = 0;
    bool reencoded = false;
    bool operator==(const CompressionResult&) const = default;
};

// Shrinks image bytes before they are stored: caps the longer side, re-encodes as JPEG at
// the given quality, and keeps the result only when it is smaller. Decoding, resizing and
// encoding run on a worker; a failure returns the input unchanged. Decides nothing about
// when to compress (callers check names, thresholds and the user's mode).
class ImageCompressionService {
public:
    static ImageCompressionService& instance();
    static bool isImageFile(const QString& fileName);
    QCoro::Task<CompressionResult> compress(QByteArray bytes, int maxSide, int quality);
    // The worker body, blocking.
    static CompressionResult compressBlocking(const QByteArray& bytes, int maxSide, int quality);
};

} // namespace zn
