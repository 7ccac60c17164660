#pragma once
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

// The release description of the update feed.
struct UpdateInfo {
    QString version;
    qint64 build = 0;
    std::vector<std::pair<QString, QString>> downloads; // platform key → address, in feed order

    // None when the body is not a JSON object or a field has the wrong kind.
    static std::optional<UpdateInfo> fromJson(const QByteArray& body);
    // The address the download action may open: the "linux" entry, else the first entry,
    // but only an https address on the feed's own host; otherwise the product's download page.
    QString downloadUrl(const QUrl& feedUrl, const QString& downloadPage) const;
};

enum class UpdateState { idle, checking, available, upToDate, error };

// What the feed fetch answered.
struct FeedResponse {
    enum class Kind { ok, unreachable, failed } kind = Kind::failed;
    int status = 0; // HTTP status when kind is ok
    QByteArray body;
};
using FeedFetcher = std::function<QCoro::Task<FeedResponse>(QUrl)>;

// The two settings the check reads and writes.
struct UpdatePrefs {
    bool autoCheckUpdates = true;
    qint64 lastUpdateCheckMs = 0;
};

// Asks the release feed whether a newer build exists and publishes the outcome. Never
// downloads or installs anything. Only build numbers are compared. The feed is fetched
// over https only; a check against any other address fails without touching the network.
// Collaborators are given in Options so tests run without a network or settings file.
class UpdateService : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl feedUrl;
        qint64 localBuild = 0;
        QString downloadPage;
        FeedFetcher fetch;                                        // default: HTTPS GET, 5 s
        std::function<QCoro::Task<UpdatePrefs>()> loadPrefs;      // default: checks on, never checked
        // Stores the time of the last successful fetch into the settings as they stand now.
        std::function<QCoro::Task<void>(qint64)> saveLastCheckMs;
        std::function<qint64()> nowMs;                            // default: the wall clock
    };

    explicit UpdateService(Options options, QObject* parent = nullptr);
    static UpdateService& instance();

    QCoro::Task<void> checkForUpdate(bool force = false);
    void reset();

    UpdateState state() const { return _state; }
    const std::optional<UpdateInfo>& latest() const { return _latest; }
    // The address the download action opens (see UpdateInfo::downloadUrl).
    QString downloadUrl() const;

    // The real fetch: HTTPS GET with a 5 s limit, redirects only to https, body capped at 1 MiB.
    static QCoro::Task<FeedResponse> networkFetch(QUrl url);
    static qint64 buildNumberFromText(const QString& text); // 0 when not an integer

Q_SIGNALS:
    void stateChanged(zn::UpdateState state);

private:
    void setState(UpdateState s);

    Options _o;
    UpdateState _state = UpdateState::idle;
    std::optional<UpdateInfo> _latest;
    bool _running = false;
    bool _firstCheck = true;
};

} // namespace zn
