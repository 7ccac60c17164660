#include "config/settings_service.h"

#include "core/credential_store.h"
#include "l10n/s.h"
#include "models/json_read.h"
#include "utils/app_paths.h"
#include "utils/atomic_file.h"
#include "utils/log_categories.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zn {
namespace {

using Json = nlohmann::ordered_json;

// The four secrets of the settings: key inside "ai" in older files, credential-store entry,
// and field of the record.
struct SecretSlot {
    const char* fileKey;
    const char* account;
    QString AppSettings::*field;
};
const SecretSlot kSecretSlots[] = {
    {"apiKey", "ai-api-key", &AppSettings::aiApiKey},
    {"backupApiKey", "ai-backup-api-key", &AppSettings::aiBackupApiKey},
    {"embeddingApiKey", "ai-embedding-api-key", &AppSettings::aiEmbeddingApiKey},
    {"agentApiToken", "agent-api-token", &AppSettings::aiAgentApiToken},
};

QString systemError(const char* what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

enum class ReadState { ok, missing, damaged, unreadable };
struct ReadResult {
    ReadState state = ReadState::missing;
    Json root = Json::object();
    QString error;
};

ReadResult readFile(const QString& path)
{
    ReadResult r;
    QFile f(path);
    if (!f.exists())
        return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.state = ReadState::unreadable;
        r.error = f.errorString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.state = ReadState::unreadable;
        r.error = f.errorString();
        return r;
    }
    Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded()) {
        r.state = ReadState::damaged;
        r.error = QStringLiteral("app_settings.json: not valid JSON");
        return r;
    }
    if (!root.is_object()) {
        r.state = ReadState::damaged;
        r.error = QStringLiteral("app_settings.json: 顶层不是 JSON 对象");
        return r;
    }
    r.state = ReadState::ok;
    r.root = std::move(root);
    return r;
}

QString base36(quint32 n)
{
    return QString::number(n, 36).toLower();
}

Json sectionOrEmpty(const Json& root, const char* key)
{
    auto it = root.find(key);
    if (it == root.end() || it->is_null())
        return Json::object();
    if (!it->is_object())
        throw JsonTypeError(std::string("app_settings.json: \"") + key + "\" is not an object");
    return *it;
}

void mergeInto(Json& root, const char* key, const Json& patch)
{
    auto it = root.find(key);
    Json section = (it != root.end() && it->is_object()) ? *it : Json::object();
    for (auto p = patch.begin(); p != patch.end(); ++p)
        section[p.key()] = p.value();
    root[key] = std::move(section);
}

bool isEmptyMap(const Json& j)
{
    return j.is_null() || (j.is_object() && j.empty());
}

} // namespace

// What the worker thread needs; plain values only.
struct SettingsService::Shared {
    std::function<QString()> folder;
    std::function<QDateTime()> now;
    QString tmpSuffix;
    std::atomic<bool> swept{false};

    QString path() const
    {
        const QString dir = folder();
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + QLatin1String(kFileName);
    }

    // Removes temporary files of earlier runs that are older than a day; once per process.
    void sweepStaleTmpOnce(const QString& path)
    {
        if (swept.exchange(true))
            return;
        const QFileInfo settings(path);
        const QString prefix = settings.fileName() + QStringLiteral(".tmp.");
        const QString own = settings.fileName() + tmpSuffix;
        const QDateTime cutoff = now().addSecs(-86400);
        QDir dir(settings.absolutePath());
        const auto entries = dir.entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo& e : entries) {
            if (e.fileName() == own || !e.isFile() || e.isSymLink())
                continue;
            if (e.lastModified() < cutoff)
                QFile::remove(e.absoluteFilePath());
        }
    }

    struct Outcome {
        bool written = false;
        QString error;      // why it was not written
        QString keptAsideAs; // a damaged file moved aside before this write
    };

    Outcome update(const std::function<void(Json&)>& change)
    {
        Outcome out;
        const QString file = path();
        ReadResult r = readFile(file);
        if (r.state == ReadState::unreadable) {
            out.error = r.error;
            return out;
        }
        if (r.state == ReadState::damaged) {
            const QString aside = asideName(file);
            if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) != 0) {
                out.error = r.error + QStringLiteral("; ") + systemError("keep damaged file");
                return out;
            }
            out.keptAsideAs = aside;
            r.root = Json::object();
        }
        try {
            change(r.root);
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
            return out;
        }
        sweepStaleTmpOnce(file);
        const std::string text = r.root.dump();
        AtomicWriteOptions options;
        options.tmpPath = file + tmpSuffix; // the sweep above knows this prefix
        options.mode = 0600;
        out.error = writeFileAtomically(file, QByteArrayView(text.data(), qsizetype(text.size())), options);
        out.written = out.error.isEmpty();
        return out;
    }

    QString asideName(const QString& file) const
    {
        const QString base = file + QStringLiteral(".damaged-") + now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString name = base;
        for (int i = 2; QFileInfo::exists(name); ++i)
            name = base + QLatin1Char('-') + QString::number(i);
        return name;
    }
};

SettingsService::SettingsService(Options options, QObject* parent)
    : QObject(parent)
    , _shared(std::make_shared<Shared>())
{
    _shared->folder = options.folder ? std::move(options.folder) : [] { return AppPaths::applicationSupportDir(); };
    _shared->now = options.now ? std::move(options.now) : [] { return QDateTime::currentDateTime(); };
    _shared->tmpSuffix = QStringLiteral(".tmp.") + base36(QRandomGenerator::system()->bounded(quint32(0xFFFFFFF)));
    _worker.setMaxThreadCount(1);
    _worker.setExpiryTimeout(-1);
}

SettingsService::~SettingsService()
{
    *_alive = false; // continuations still queued must not touch this object
    _worker.waitForDone();
}

SettingsService& SettingsService::instance()
{
    static SettingsService* service = new SettingsService(); // lives as long as the process
    return *service;
}

QString SettingsService::filePath() const { return _shared->path(); }

QCoro::Task<SettingsService::Json> SettingsService::readRootTolerant()
{
    auto shared = _shared;
    // Kept out of the co_await expression: GCC 12 mishandles temporaries with destructors there.
    QFuture<ReadResult> pending = QtConcurrent::run(&_worker, [shared] { return readFile(shared->path()); });
    ReadResult r = co_await pending;
    co_return r.state == ReadState::ok ? std::move(r.root) : Json::object();
}

QCoro::Task<std::optional<AppSettings>> SettingsService::loadApp()
{
    const std::shared_ptr<bool> alive = _alive;
    const Json root = co_await readRootTolerant();
    if (!*alive)
        co_return std::nullopt;
    std::optional<AppSettings> s;
    try {
        const auto it = root.find("app");
        s = AppSettings::fromJson(it == root.end() ? Json() : *it);
    } catch (const std::exception& e) {
        qCWarning(lcSettings) << "app settings not readable:" << e.what();
        co_return std::nullopt;
    }
    refreshCache(*s);
    co_return s;
}

std::optional<SettingsService::Json> SettingsService::section(const Json& root, const char* key)
{
    try {
        return sectionOrEmpty(root, key);
    } catch (const std::exception& e) {
        qCWarning(lcSettings) << "settings section not readable:" << e.what();
        return std::nullopt;
    }
}

QCoro::Task<std::optional<SettingsService::Json>> SettingsService::loadUiAndEditor()
{
    const Json root = co_await readRootTolerant();
    co_return section(root, "ui_editor");
}

QCoro::Task<std::optional<SettingsService::Json>> SettingsService::loadVaultRegistry()
{
    const Json root = co_await readRootTolerant();
    co_return section(root, "vault_registry");
}

QCoro::Task<std::optional<SettingsService::Json>> SettingsService::loadTemplates()
{
    const Json root = co_await readRootTolerant();
    co_return section(root, "templates");
}

void SettingsService::refreshCache(const AppSettings& s)
{
    _canvasSmartGuides = s.canvasSmartGuides;
    _aiGhostHintShownCount = s.aiGhostHintShownCount;
    _locale = s.locale;
}

QCoro::Task<bool> SettingsService::updateRoot(std::function<void(Json& root)> change)
{
    auto shared = _shared;
    const std::shared_ptr<bool> alive = _alive;
    QFuture<Shared::Outcome> pending = QtConcurrent::run(&_worker, [shared, change] { return shared->update(change); });
    const Shared::Outcome out = co_await pending;
    if (!*alive)
        co_return false; // the service is gone: nobody is left to tell
    if (!out.keptAsideAs.isEmpty()) {
        const QString name = QFileInfo(out.keptAsideAs).fileName();
        qCWarning(lcSettings).noquote() << "damaged settings file kept as" << name;
        Q_EMIT persistFailed(S::tr(QStringLiteral("The settings file was damaged. It was kept as \"%1\" and new settings were started.").arg(name),
                                   QStringLiteral("设置文件已损坏，已保留为“%1”，并已开始使用新的设置。").arg(name)));
    }
    if (!out.written) {
        qCWarning(lcSettings).noquote() << "settings not written to disk:" << out.error;
        Q_EMIT persistFailed(S::tr(QStringLiteral("Settings couldn't be written to disk — this change will be lost after a restart."),
                                   QStringLiteral("设置未能写入磁盘，本次更改重启后会丢失")));
    }
    co_return out.written;
}

QCoro::Task<bool> SettingsService::saveApp(AppSettings settings)
{
    _canvasSmartGuides = settings.canvasSmartGuides;
    _locale = settings.locale;
    // Within a run the stored count never goes down, even for a record loaded before a bump.
    if (settings.aiGhostHintShownCount < _aiGhostHintShownCount)
        settings.aiGhostHintShownCount = _aiGhostHintShownCount;
    _aiGhostHintShownCount = settings.aiGhostHintShownCount;

    Json app = settings.toJson();
    const QSet<QString> migrated = _migratedSecretKeys;
    std::function<void(Json&)> change = [app, migrated](Json& root) {
        Json next = app;
        // Clear-text keys of older files stay until the credential store holds them.
        const auto old = root.find("app");
        if (old != root.end() && old->is_object()) {
            const auto ai = old->find("ai");
            if (ai != old->end() && ai->is_object()) {
                for (const SecretSlot& slot : kSecretSlots) {
                    const auto v = ai->find(slot.fileKey);
                    if (v != ai->end() && v->is_string() && !v->get<std::string>().empty()
                        && !migrated.contains(QLatin1String(slot.fileKey)))
                        next["ai"][slot.fileKey] = *v;
                }
            }
        }
        root["app"] = std::move(next);
    };
    const bool ok = co_await updateRoot(std::move(change));
    co_return ok;
}

QCoro::Task<bool> SettingsService::saveUiAndEditor(Json patch)
{
    if (isEmptyMap(patch) || !patch.is_object())
        co_return false;
    std::function<void(Json&)> change = [patch](Json& root) { mergeInto(root, "ui_editor", patch); };
    const bool ok = co_await updateRoot(std::move(change));
    co_return ok;
}

QCoro::Task<bool> SettingsService::saveTemplates(Json patch)
{
    if (isEmptyMap(patch) || !patch.is_object())
        co_return false;
    std::function<void(Json&)> change = [patch](Json& root) { mergeInto(root, "templates", patch); };
    const bool ok = co_await updateRoot(std::move(change));
    co_return ok;
}

QCoro::Task<bool> SettingsService::saveVaultRegistry(Json registry)
{
    if (isEmptyMap(registry) || !registry.is_object())
        co_return false;
    std::function<void(Json&)> change = [registry](Json& root) { root["vault_registry"] = registry; };
    const bool ok = co_await updateRoot(std::move(change));
    co_return ok;
}

QCoro::Task<bool> SettingsService::bumpAiGhostHintShownCount()
{
    const qint64 count = ++_aiGhostHintShownCount;
    std::function<void(Json&)> change = [count](Json& root) {
        Json app = sectionOrEmpty(root, "app");
        app["aiGhostHintShownCount"] = count;
        root["app"] = std::move(app);
    };
    const bool ok = co_await updateRoot(std::move(change));
    co_return ok;
}

QCoro::Task<SettingsService::SecretMigration> SettingsService::migrateLegacySecrets(AppSettings settings, CredentialStore* store)
{
    const std::shared_ptr<bool> alive = _alive;
    SecretMigration result;
    QHash<QString, QString> confirmed; // file key → the clear text the store gave back
    for (const SecretSlot& slot : kSecretSlots) {
        const QString plain = settings.*slot.field;
        const QString account = QLatin1String(slot.account);
        const auto stored = co_await store->read(account);
        if (stored.ok() && !stored.value.isEmpty()) {
            settings.*slot.field = stored.value; // the store wins over an older file
            if (!plain.isEmpty())
                confirmed.insert(QLatin1String(slot.fileKey), plain);
            continue;
        }
        if (plain.isEmpty())
            continue;
        QString why = stored.message;
        if (stored.status == CredentialStore::Status::notFound || stored.ok()) {
            const auto written = co_await store->write(account, plain);
            if (written == CredentialStore::Status::ok) {
                const auto back = co_await store->read(account);
                if (back.ok() && back.value == plain) {
                    confirmed.insert(QLatin1String(slot.fileKey), plain);
                    ++result.moved;
                    qCInfo(lcSettings) << "moved" << slot.account << "from the settings file to the keyring";
                    continue;
                }
                why = back.message;
            }
        }
        result.keptInFile << QLatin1String(slot.fileKey);
        if (result.message.isEmpty())
            result.message = why;
    }
    result.settings = settings;
    if (!*alive)
        co_return result;
    for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it)
        _migratedSecretKeys.insert(it.key());

    if (!confirmed.isEmpty()) {
        std::function<void(Json&)> change = [confirmed](Json& root) {
            auto app = root.find("app");
            if (app == root.end() || !app->is_object())
                return;
            auto ai = app->find("ai");
            if (ai == app->end() || !ai->is_object())
                return;
            for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it) {
                const std::string key = it.key().toStdString();
                const auto v = ai->find(key);
                if (v != ai->end() && v->is_string() && json::qs(v->get<std::string>()) == it.value())
                    ai->erase(key);
            }
        };
        const bool ok = co_await updateRoot(std::move(change));
        if (!ok)
            result.moved = 0;
        if (!*alive)
            co_return result;
    }
    if (!result.keptInFile.isEmpty()) {
        const QString reason = result.message.isEmpty() ? QString() : QStringLiteral(" (") + result.message + QLatin1Char(')');
        result.message = S::tr(QStringLiteral("AI keys are still stored in the settings file because the system keyring could not take them") + reason
                                   + QStringLiteral(". They will be moved once the keyring is available."),
                               QStringLiteral("系统钥匙串无法保存 AI 密钥，它们仍保存在设置文件中") + reason + QStringLiteral("。钥匙串可用后会自动迁移。"));
        Q_EMIT notice(result.message);
    }
    co_return result;
}

} // namespace zn
