#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

namespace zn {

// Limits of the images one paste downloads.
struct ImageFetchLimits {
    int firstByteTimeoutMs = 10000; // connect and wait for the answer to begin
    int idleTimeoutMs = 15000;      // no data for this long ends the download
    int totalTimeoutMs = 30000;     // one image, whole
    qint64 maxBytesPerImage = 20LL * 1024 * 1024;
    qint64 maxTotalBytes = 50LL * 1024 * 1024;
    int maxImages = 50;
    // Addresses of this machine or the local network only when the user named them.
    bool allowPrivateHosts = false;
};

enum class FetchOutcome { ok, failed, tooLarge, timedOut, refused, cancelled, overBudget };

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::failed;
    QByteArray bytes;
    int status = 0;
};

// Downloads the images of one paste, one at a time, under the limits: time limits per
// image, a size cap per image and in total, a cap on the number of images, and cancel()
// ending the running and every later download. Requests carry the program's own user
// agent ("zindlenotes") and no Referer; redirects stay on the safe side (no https to http).
// UI thread only; the fetcher must outlive the awaited fetch (tasks hold a QPointer).
class ImageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kUserAgent = "zindlenotes";

    explicit ImageFetcher(ImageFetchLimits limits = {}, QObject* parent = nullptr);
    ~ImageFetcher() override;

    QCoro::Task<FetchResult> fetch(QUrl url);
    void cancel();
    bool isCancelled() const { return _cancelled; }
    int startedCount() const { return _started; }
    qint64 receivedBytes() const { return _received; }
    const ImageFetchLimits& limits() const { return _limits; }

    // Loopback, link-local, private and unspecified literal addresses and "localhost".
    static bool isPrivateHost(const QString& host);

Q_SIGNALS:
    void cancelRequested();

private:
    ImageFetchLimits _limits;
    QNetworkAccessManager* _net;
    bool _cancelled = false;
    int _started = 0;
    qint64 _received = 0;
};

} // namespace zn
