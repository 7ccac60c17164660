#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace zn {

class DiagnosticLog;

// What the package reports of other subsystems. Each provider may throw; its section
// then holds only the redacted error. An unset provider reports "not available".
struct DiagnosticSources {
    struct IndexStatus {
        bool initialized = false;
        bool rebuilding = false;
        nlohmann::ordered_json stats; // counts only, present when initialised
    };
    struct MigrationStatus {
        int total = 0, alreadyMigrated = 0, needsMigration = 0, requiresNp = 0;
    };
    struct SyncStatus {
        QString status; // "synced", "syncing", "error", ...
        int pendingUploads = 0, pendingDownloads = 0, conflictCount = 0;
        std::optional<QDateTime> lastSyncAt;
        std::optional<QString> errorMessage;
    };

    std::function<QCoro::Task<int>(QString vaultDir)> noteCount; // notes listed, trash excluded
    std::function<IndexStatus()> indexStatus;
    std::function<QCoro::Task<MigrationStatus>(QString vaultDir)> migrationStatus;
    std::function<SyncStatus()> syncStatus;
};

// Builds the diagnostic package a user can export and send to support: a ZIP of the
// program's version and platform, counts of the open vault, index, migration and sync
// state, the recent error lines and the storage log. No note content, no secret: the
// vault path goes in only as a hash, and every text passes through the log redaction.
class DiagnosticService {
public:
    DiagnosticService(DiagnosticLog& log, DiagnosticSources sources);
    static DiagnosticService& instance();
    void setSources(DiagnosticSources sources) { _sources = std::move(sources); }

    // The ZIP bytes; none when the archive could not be encoded.
    QCoro::Task<std::optional<QByteArray>> buildPackageBytes(QString vaultDir);
    // "diagnostic_<local time with ':' and '.' as '-'>.zip"
    static QString defaultPackageFileName();

    nlohmann::ordered_json collectSystemInfo() const;
    QCoro::Task<nlohmann::ordered_json> collectVaultMeta(QString vaultDir) const;
    nlohmann::ordered_json collectIndexStatus() const;
    QCoro::Task<nlohmann::ordered_json> collectMigrationInfo(QString vaultDir) const;
    nlohmann::ordered_json collectSyncStatus() const;

private:
    DiagnosticLog& _log;
    DiagnosticSources _sources;
};

} // namespace zn
