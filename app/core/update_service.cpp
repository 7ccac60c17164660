#include "core/update_service.h"

#include "config/kx_config.h"
#include "core/distribution_channel.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <nlohmann/json.hpp>

namespace zn {
namespace {

constexpr qint64 kMinIntervalMs = 86400000;
constexpr qint64 kMaxFeedBytes = 1 << 20;

bool isHttps(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(); }

} // namespace

std::optional<UpdateInfo> UpdateInfo::fromJson(const QByteArray& body)
{
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    UpdateInfo info;
    if (j.contains("version")) {
        if (!j["version"].is_string())
            return std::nullopt;
        info.version = QString::fromStdString(j["version"].get<std::string>());
    }
    if (j.contains("build")) {
        if (!j["build"].is_number())
            return std::nullopt;
        info.build = qint64(j["build"].get<double>());
    }
    if (j.contains("downloads")) {
        const auto& d = j["downloads"];
        if (!d.is_object())
            return std::nullopt;
        for (auto it = d.begin(); it != d.end(); ++it) {
            if (!it.value().is_string())
                return std::nullopt;
            info.downloads.emplace_back(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
        }
    }
    return info;
}

QString UpdateInfo::downloadUrl(const QUrl& feedUrl, const QString& downloadPage) const
{
    QString chosen;
    for (const auto& [platform, url] : downloads)
        if (platform == QLatin1String("linux"))
            chosen = url;
    if (chosen.isEmpty() && !downloads.empty())
        chosen = downloads.front().second;
    const QUrl url(chosen, QUrl::StrictMode);
    // The feed cannot send the browser anywhere but its own host over https.
    if (!chosen.isEmpty() && isHttps(url) && url.host().compare(feedUrl.host(), Qt::CaseInsensitive) == 0
        && url.userInfo().isEmpty())
        return url.toString();
    return downloadPage;
}

UpdateService::UpdateService(Options options, QObject* parent)
    : QObject(parent)
    , _o(std::move(options))
{
    if (!_o.fetch)
        _o.fetch = &UpdateService::networkFetch;
    if (!_o.loadPrefs)
        _o.loadPrefs = []() -> QCoro::Task<UpdatePrefs> { co_return UpdatePrefs{}; };
    if (!_o.saveLastCheckMs)
        _o.saveLastCheckMs = [](qint64) -> QCoro::Task<void> { co_return; };
    if (!_o.nowMs)
        _o.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (_o.downloadPage.isEmpty())
        _o.downloadPage = kWebsiteUrl() + QStringLiteral("/download");
}

UpdateService& UpdateService::instance()
{
    static UpdateService service(Options{QUrl(kUpdateFeedUrl()), buildNumberFromText(AppConfig::buildNumber), {}, {}, {}, {}, {}});
    return service;
}

qint64 UpdateService::buildNumberFromText(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

void UpdateService::setState(UpdateState s)
{
    _state = s;
    Q_EMIT stateChanged(s);
}

void UpdateService::reset()
{
    _latest.reset();
    setState(UpdateState::idle);
}

QString UpdateService::downloadUrl() const
{
    return _latest ? _latest->downloadUrl(_o.feedUrl, _o.downloadPage) : _o.downloadPage;
}

QCoro::Task<void> UpdateService::checkForUpdate(bool force)
{
    if (_running)
        co_return;
    // Tasks are kept in named locals: awaiting temporaries trips a GCC 12 coroutine bug.
    QCoro::Task<UpdatePrefs> loading = _o.loadPrefs();
    const UpdatePrefs prefs = co_await loading;
    if (!prefs.autoCheckUpdates && !force)
        co_return;
    const bool first = _firstCheck;
    _firstCheck = false;
    if (!force && !first && prefs.lastUpdateCheckMs > 0 && _o.nowMs() - prefs.lastUpdateCheckMs < kMinIntervalMs)
        co_return;
    if (_running)
        co_return;
    _running = true;
    setState(UpdateState::checking);
    const UpdateState failure = force ? UpdateState::error : UpdateState::idle;

    if (!isHttps(_o.feedUrl)) {
        _running = false;
        setState(failure);
        co_return;
    }
    QCoro::Task<FeedResponse> fetching = _o.fetch(_o.feedUrl);
    const FeedResponse response = co_await fetching;
    if (response.kind == FeedResponse::Kind::unreachable) {
        _running = false;
        setState(UpdateState::idle);
        co_return;
    }
    if (response.kind == FeedResponse::Kind::failed) {
        _running = false;
        setState(failure);
        co_return;
    }
    if (response.status != 200) {
        _running = false;
        setState(UpdateState::error);
        co_return;
    }
    const std::optional<UpdateInfo> info = UpdateInfo::fromJson(response.body);
    if (!info) {
        _running = false;
        setState(failure);
        co_return;
    }
    QCoro::Task<void> saving = _o.saveLastCheckMs(_o.nowMs());
    co_await saving;
    _running = false;
    if (_o.localBuild >= info->build) {
        setState(UpdateState::upToDate);
        co_return;
    }
    _latest = info;
    setState(UpdateState::available);
}

QCoro::Task<FeedResponse> UpdateService::networkFetch(QUrl url)
{
    if (!isHttps(url))
        co_return FeedResponse{FeedResponse::Kind::failed, 0, {}};
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(5000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = nam.get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxFeedBytes)
            reply->abort();
    });
    co_await reply;
    reply->deleteLater();
    FeedResponse out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::RemoteHostClosedError:
        out.kind = FeedResponse::Kind::unreachable;
        co_return out;
    default:
        if (!status.isValid()) {
            out.kind = FeedResponse::Kind::failed;
            co_return out;
        }
    }
    out.kind = FeedResponse::Kind::ok;
    out.status = status.toInt();
    out.body = reply->readAll();
    if (out.body.size() > kMaxFeedBytes)
        out.kind = FeedResponse::Kind::failed;
    co_return out;
}

} // namespace zn
