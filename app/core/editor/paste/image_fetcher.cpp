#include "core/editor/paste/image_fetcher.h"

#include "utils/log_categories.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zn {

ImageFetcher::ImageFetcher(ImageFetchLimits limits, QObject* parent)
    : QObject(parent)
    , _limits(limits)
    , _net(new QNetworkAccessManager(this))
{
    _net->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ImageFetcher::~ImageFetcher() = default;

void ImageFetcher::cancel()
{
    if (_cancelled)
        return;
    _cancelled = true;
    Q_EMIT cancelRequested();
}

bool ImageFetcher::isPrivateHost(const QString& host)
{
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress a;
    if (!a.setAddress(h.startsWith(QLatin1Char('[')) ? h.mid(1, h.size() - 2) : h))
        return false;
    if (a.isLoopback() || a.isLinkLocal() || a.isSiteLocal() || a.isUniqueLocalUnicast() || a.isNull()
        || a == QHostAddress::AnyIPv4 || a == QHostAddress::AnyIPv6)
        return true;
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    if (ok) {
        const auto in = [v4](quint32 net, int bits) { return (v4 >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x7F000000, 8)
            || in(0xA9FE0000, 16) || in(0x64400000, 10) || v4 == 0;
    }
    return false;
}

QCoro::Task<FetchResult> ImageFetcher::fetch(QUrl url)
{
    FetchResult result;
    if (_cancelled) {
        result.outcome = FetchOutcome::cancelled;
        co_return result;
    }
    if (_started >= _limits.maxImages || _received >= _limits.maxTotalBytes) {
        result.outcome = FetchOutcome::overBudget;
        co_return result;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || (!_limits.allowPrivateHosts && isPrivateHost(url.host()))) {
        result.outcome = FetchOutcome::refused;
        co_return result;
    }
    ++_started;
    const qint64 cap = std::min(_limits.maxBytesPerImage, _limits.maxTotalBytes - _received);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kUserAgent));
    request.setRawHeader("Accept", "image/*, */*");
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = _net->get(request);
    QPointer<QNetworkReply> guard(reply);

    struct State {
        QByteArray body;
        FetchOutcome abortedAs = FetchOutcome::ok;
    };
    auto state = std::make_shared<State>();
    const auto abortAs = [reply, state](FetchOutcome why) {
        if (state->abortedAs == FetchOutcome::ok)
            state->abortedAs = why;
        reply->abort();
    };
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(_limits.firstByteTimeoutMs);
    connect(idle, &QTimer::timeout, reply, [abortAs] { abortAs(FetchOutcome::timedOut); });
    idle->start();
    auto* total = new QTimer(reply);
    total->setSingleShot(true);
    connect(total, &QTimer::timeout, reply, [abortAs] { abortAs(FetchOutcome::timedOut); });
    total->start(_limits.totalTimeoutMs);
    const int idleMs = _limits.idleTimeoutMs;
    connect(reply, &QNetworkReply::readyRead, reply, [reply, state, idle, idleMs, cap, abortAs] {
        idle->start(idleMs);
        state->body += reply->readAll();
        if (state->body.size() > cap)
            abortAs(FetchOutcome::tooLarge);
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, abortAs] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            abortAs(FetchOutcome::tooLarge);
    });
    connect(this, &ImageFetcher::cancelRequested, reply, [abortAs] { abortAs(FetchOutcome::cancelled); });

    co_await reply;
    if (!guard) {
        result.outcome = FetchOutcome::cancelled;
        co_return result;
    }
    reply->deleteLater();
    if (state->abortedAs == FetchOutcome::ok && reply->isReadable())
        state->body += reply->readAll();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    _received += state->body.size();
    if (state->abortedAs != FetchOutcome::ok) {
        result.outcome = state->abortedAs;
    } else if (reply->error() != QNetworkReply::NoError || result.status < 200 || result.status > 299) {
        qCInfo(lcEditor) << "[HtmlPasteHandler] HTTP" << result.status << "error" << int(reply->error());
        result.outcome = FetchOutcome::failed;
    } else if (state->body.size() > cap) {
        result.outcome = FetchOutcome::tooLarge;
    } else {
        result.outcome = FetchOutcome::ok;
        result.bytes = std::move(state->body);
    }
    co_return result;
}

} // namespace zn
