#include "core/editor/blocks/cover_image_fetch.h"


#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace zn {

bool decodesAsImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}

QCoro::Task<CoverFetchResult> fetchCoverImage(QUrl url, CoverFetchLimits limits)
{
    CoverFetchResult out;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        out.status = CoverFetchResult::Status::refusedScheme;
        out.error = QStringLiteral("only http and https addresses are fetched");
        co_return out;
    }
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = nam.get(request);
    // Why the download was cut short, when it was.
    auto cut = std::make_shared<CoverFetchResult::Status>(CoverFetchResult::Status::ok);
    auto body = std::make_shared<QByteArray>();
    const qint64 cap = limits.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap && *cut == CoverFetchResult::Status::ok) {
            *cut = CoverFetchResult::Status::tooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cut, body, cap] {
        if (*cut != CoverFetchResult::Status::ok)
            return;
        body->append(reply->readAll());
        if (body->size() > cap) {
            *cut = CoverFetchResult::Status::tooLarge;
            body->clear();
            reply->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, cut] {
        if (*cut == CoverFetchResult::Status::ok)
            *cut = CoverFetchResult::Status::timedOut;
        reply->abort();
    });
    deadline.start(int(std::min<qint64>(limits.totalMs, std::numeric_limits<int>::max())));
    co_await reply;
    deadline.stop();
    reply->deleteLater();
    if (*cut != CoverFetchResult::Status::ok) {
        out.status = *cut;
        out.error = *cut == CoverFetchResult::Status::tooLarge ? QStringLiteral("the image is larger than the cap")
                                                               : QStringLiteral("the download took too long");
        co_return out;
    }
    if (reply->error() != QNetworkReply::NoError) {
        out.status = CoverFetchResult::Status::failed;
        out.error = reply->errorString();
        co_return out;
    }
    body->append(reply->readAll());
    if (body->size() > cap) {
        out.status = CoverFetchResult::Status::tooLarge;
        out.error = QStringLiteral("the image is larger than the cap");
        co_return out;
    }
    if (!decodesAsImage(*body)) {
        out.status = CoverFetchResult::Status::notImage;
        out.error = QStringLiteral("the answer is not an image");
        co_return out;
    }
    out.status = CoverFetchResult::Status::ok;
    out.bytes = std::move(*body);
    co_return out;
}

} // namespace zn
