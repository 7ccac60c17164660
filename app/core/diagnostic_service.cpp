#include "core/diagnostic_service.h"

#include "config/kx_config.h"
#include "core/diagnostic_log.h"
#include "utils/sha256.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QThread>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <zip.h>

#include <exception>
#include <stdexcept>

namespace zn {
namespace {

std::string stdStr(const QString& s) { return s.toStdString(); }

QString exceptionText(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return DiagnosticLog::redact(QString::fromUtf8(ex.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

const char* kNotAvailable = "not available";

// Writes the entries into an in-memory ZIP. The byte arrays must outlive the call.
std::optional<QByteArray> encodeZip(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return std::nullopt;
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return std::nullopt;
    }
    zip_source_keep(buffer);
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!s || zip_file_add(archive, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (s)
                zip_source_free(s);
            zip_discard(archive);
            zip_source_free(buffer);
            return std::nullopt;
        }
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    std::optional<QByteArray> out;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        if (size >= 0 && zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) == size)
            out = bytes;
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

QByteArray jsonBytes(const nlohmann::ordered_json& j) { return QByteArray::fromStdString(j.dump(2)); }

// Storage lines are redacted when written; older files may predate that, so redact again.
QByteArray redactedLog(const QByteArray& raw)
{
    QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = DiagnosticLog::redact(line);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

DiagnosticService::DiagnosticService(DiagnosticLog& log, DiagnosticSources sources)
    : _log(log)
    , _sources(std::move(sources))
{
}

DiagnosticService& DiagnosticService::instance()
{
    static DiagnosticService service(DiagnosticLog::instance(), {});
    return service;
}

QString DiagnosticService::defaultPackageFileName()
{
    QString stamp = DiagnosticLog::timestamp();
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("diagnostic_") + stamp + QStringLiteral(".zip");
}

nlohmann::ordered_json DiagnosticService::collectSystemInfo() const
{
    nlohmann::ordered_json j;
    j["appVersion"] = stdStr(AppConfig::version);
    j["buildNumber"] = stdStr(AppConfig::buildNumber);
    j["displayVersion"] = stdStr(AppConfig::displayVersion());
    j["platform"] = "linux";
    j["platformVersion"] = stdStr(QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() + QLatin1Char(')'));
    j["qtVersion"] = qVersion();
    j["locale"] = stdStr(QLocale::system().name());
    j["numberOfProcessors"] = QThread::idealThreadCount();
    j["collectedAt"] = stdStr(DiagnosticLog::timestamp());
    return j;
}

QCoro::Task<nlohmann::ordered_json> DiagnosticService::collectVaultMeta(QString vaultDir) const
{
    nlohmann::ordered_json j;
    j["isEncrypted"] = true;
    j["vaultPathHash"] = sha256HexOfText(vaultDir).toStdString();
    std::exception_ptr failure;
    try {
        if (!_sources.noteCount)
            throw std::runtime_error(kNotAvailable);
        QCoro::Task<int> counting = _sources.noteCount(vaultDir);
        const int notes = co_await counting;
        j["noteCount"] = notes;
        const QDir resources(vaultDir + QStringLiteral("/resources"));
        j["resourceCount"] = resources.exists()
            ? int(resources.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size())
            : 0;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        j["error"] = stdStr(exceptionText(failure));
    co_return j;
}

nlohmann::ordered_json DiagnosticService::collectIndexStatus() const
{
    try {
        if (!_sources.indexStatus)
            throw std::runtime_error(kNotAvailable);
        const DiagnosticSources::IndexStatus s = _sources.indexStatus();
        nlohmann::ordered_json j;
        j["isInitialized"] = s.initialized;
        j["isRebuilding"] = s.rebuilding;
        if (s.initialized)
            j["stats"] = s.stats;
        return j;
    } catch (...) {
        return {{"isInitialized", false}, {"error", stdStr(exceptionText(std::current_exception()))}};
    }
}

QCoro::Task<nlohmann::ordered_json> DiagnosticService::collectMigrationInfo(QString vaultDir) const
{
    std::exception_ptr failure;
    nlohmann::ordered_json j;
    try {
        if (!_sources.migrationStatus)
            throw std::runtime_error(kNotAvailable);
        QCoro::Task<DiagnosticSources::MigrationStatus> reading = _sources.migrationStatus(vaultDir);
        const DiagnosticSources::MigrationStatus s = co_await reading;
        j["total"] = s.total;
        j["alreadyMigrated"] = s.alreadyMigrated;
        j["needsMigration"] = s.needsMigration;
        j["requiresNp"] = s.requiresNp;
        j["progressPercent"] = s.total < 1 ? 100.0 : double(s.alreadyMigrated) / s.total * 100.0;
        j["isComplete"] = s.needsMigration == 0;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return nlohmann::ordered_json{{"error", stdStr(exceptionText(failure))}};
    co_return j;
}

nlohmann::ordered_json DiagnosticService::collectSyncStatus() const
{
    try {
        if (!_sources.syncStatus)
            throw std::runtime_error(kNotAvailable);
        const DiagnosticSources::SyncStatus s = _sources.syncStatus();
        nlohmann::ordered_json j;
        j["status"] = stdStr(s.status);
        j["pendingUploads"] = s.pendingUploads;
        j["pendingDownloads"] = s.pendingDownloads;
        j["conflictCount"] = s.conflictCount;
        j["lastSyncAt"] = s.lastSyncAt ? nlohmann::ordered_json(stdStr(s.lastSyncAt->toString(Qt::ISODateWithMs)))
                                       : nlohmann::ordered_json(nullptr);
        j["errorMessage"] = s.errorMessage ? nlohmann::ordered_json(stdStr(DiagnosticLog::redact(*s.errorMessage)))
                                           : nlohmann::ordered_json(nullptr);
        return j;
    } catch (...) {
        return {{"error", stdStr(exceptionText(std::current_exception()))}};
    }
}

QCoro::Task<std::optional<QByteArray>> DiagnosticService::buildPackageBytes(QString vaultDir)
{
    const nlohmann::ordered_json system = collectSystemInfo();
    const nlohmann::ordered_json index = collectIndexStatus();
    const nlohmann::ordered_json sync = collectSyncStatus();
    const QStringList errors = _log.entries();
    QCoro::Task<nlohmann::ordered_json> vaultTask = collectVaultMeta(vaultDir);
    const nlohmann::ordered_json vault = co_await vaultTask;
    QCoro::Task<nlohmann::ordered_json> migrationTask = collectMigrationInfo(vaultDir);
    const nlohmann::ordered_json migration = co_await migrationTask;

    std::vector<std::pair<QString, QByteArray>> entries;
    entries.emplace_back(QStringLiteral("system_info.json"), jsonBytes(system));
    entries.emplace_back(QStringLiteral("vault_meta.json"), jsonBytes(vault));
    entries.emplace_back(QStringLiteral("index_status.json"), jsonBytes(index));
    entries.emplace_back(QStringLiteral("migration_info.json"), jsonBytes(migration));
    entries.emplace_back(QStringLiteral("sync_status.json"), jsonBytes(sync));
    entries.emplace_back(QStringLiteral("recent_errors.log"),
                         errors.isEmpty() ? QByteArray("(no errors recorded)") : errors.join(QLatin1Char('\n')).toUtf8());
    if (const std::optional<QString> path = _log.logFilePath()) {
        // Reading waits for queued appends first; both happen off the UI thread.
        DiagnosticLog* log = &_log;
        QFuture<std::vector<std::pair<QString, QByteArray>>> work = QtConcurrent::run([log, path = *path] {
            log->waitForPendingWrites();
            std::vector<std::pair<QString, QByteArray>> out;
            for (const QString& file : QStringList{path, path + QStringLiteral(".1")}) {
                QFile f(file);
                if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
                    continue;
                out.emplace_back(QFileInfo(file).fileName(), redactedLog(f.readAll()));
            }
            return out;
        });
        const std::vector<std::pair<QString, QByteArray>> logs = co_await work;
        entries.insert(entries.end(), logs.begin(), logs.end());
    }
    co_return encodeZip(entries);
}

} // namespace zn
