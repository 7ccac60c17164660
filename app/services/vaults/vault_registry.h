#pragma once
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zn {

class SettingsService;

// The vault folders the user has opened, most recent first, and the one opened last,
// kept in the "vault_registry" section of the settings file:
//   {"recents": [path, ...], "lastUsed": path, "bookmarks": {...}}
// Stored paths are normalised (absolute, links resolved, cleaned) and exist when written;
// two spellings name one vault when their canonVaultPathForKey are equal. At most 24
// recents. "bookmarks" is carried over unchanged by every write.
//
// A handle without state: every instance reads and writes through its SettingsService, and
// all instances of the process serialise their read-modify-writes on one lock. The reads
// take no lock. Failures of the settings file read as an empty registry. UI thread only.
class VaultRegistry {
public:
    static constexpr int kMaxRecents = 24;

    struct Record {
        QStringList recents;
        std::optional<QString> lastUsed;
        QMap<QString, QString> bookmarks;
    };

    // Null: SettingsService::instance(). A task whose service is destroyed meanwhile reads an
    // empty registry from then on and writes nothing.
    explicit VaultRegistry(SettingsService* settings = nullptr);

    // Existing recents, normalised, de-duplicated by canonical key, at most 24. Never writes.
    QCoro::Task<QStringList> listRecent();
    // Both ignore a folder that does not exist.
    QCoro::Task<void> addRecent(QString path);
    QCoro::Task<void> setLastUsed(QString path);
    // Matches by canonical key only, so it works for folders that are gone.
    QCoro::Task<void> removeRecent(QString path);
    // The last used vault while it exists, else the first existing recent, else nothing.
    QCoro::Task<std::optional<QString>> getLastUsed();
    QCoro::Task<std::optional<QString>> lastUsedOrNull();

    QCoro::Task<Record> readRecord();
    // Absolute, links resolved, cleaned; nothing when no folder exists there.
    static std::optional<QString> normalizePath(const QString& path);

private:
    SettingsService* _settings;
};

} // namespace zn
