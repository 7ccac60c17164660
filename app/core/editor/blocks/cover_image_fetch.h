#pragma once
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace zn {

// Limits of one download of a cover image.
struct CoverFetchLimits {
    qint64 totalMs = 30000;           // the whole download, connection included
    qint64 maxBytes = 20 * 1024 * 1024;
};

struct CoverFetchResult {
    enum class Status { ok, refusedScheme, timedOut, tooLarge, notImage, failed };
    Status status = Status::failed;
    QByteArray bytes; // the image as served, only with ok
    QString error;    // for the log
};

// Downloads an image for a note's cover: only http and https (redirects never to a less
// safe scheme), within the time limit and the size cap (the body is dropped as soon as it
// grows past it), and the bytes are kept only when they decode as an image. Nothing is
// written to disk. UI thread (a network manager of its own per call).
QCoro::Task<CoverFetchResult> fetchCoverImage(QUrl url, CoverFetchLimits limits = {});

// Whether bytes decode as an image (not only a recognised header).
bool decodesAsImage(const QByteArray& bytes);

} // namespace zn
