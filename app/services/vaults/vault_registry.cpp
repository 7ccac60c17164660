#include "services/vaults/vault_registry.h"

#include "config/settings_service.h"
#include "core/log_redact.h"
#include "services/vault/vault_paths.h"
#include "utils/async_mutex.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace zn {

namespace {

using Json = nlohmann::ordered_json;

// One lock for every handle: each write is a read, change and write of the same section.
AsyncMutex& registryLock()
{
    static AsyncMutex lock;
    return lock;
}

VaultRegistry::Record recordFrom(const std::optional<Json>& section)
{
    VaultRegistry::Record r;
    if (!section || !section->is_object())
        return r;
    const Json& s = *section;
    if (auto it = s.find("recents"); it != s.end() && it->is_array()) {
        for (const Json& e : *it) {
            if (e.is_string())
                r.recents.append(QString::fromStdString(e.get<std::string>()));
        }
    }
    if (auto it = s.find("lastUsed"); it != s.end() && it->is_string())
        r.lastUsed = QString::fromStdString(it->get<std::string>());
    if (auto it = s.find("bookmarks"); it != s.end() && it->is_object()) {
        for (auto b = it->begin(); b != it->end(); ++b) {
            if (b.value().is_string())
                r.bookmarks.insert(QString::fromStdString(b.key()), QString::fromStdString(b.value().get<std::string>()));
        }
    }
    return r;
}

} // namespace

VaultRegistry::VaultRegistry(SettingsService* settings)
    : _settings(settings ? settings : &SettingsService::instance())
{
}

std::optional<QString> VaultRegistry::normalizePath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString resolved = QFileInfo(absolute).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = absolute;
    resolved = QDir::cleanPath(resolved);
    if (!QFileInfo(resolved).isDir())
        return std::nullopt;
    return resolved;
}

namespace {

// Every task re-checks the service after each wait: a launch read may outlive its window.
using RegistrySettings = QPointer<SettingsService>;

QCoro::Task<VaultRegistry::Record> readRecordOf(RegistrySettings settings)
{
    if (!settings)
        co_return VaultRegistry::Record{}; // its service is gone: nothing to read
    try {
        auto load = settings->loadVaultRegistry();
        const std::optional<Json> section = co_await load;
        co_return recordFrom(section);
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "[VaultRegistry] read failed:" << e.what();
        co_return VaultRegistry::Record{};
    }
}

QCoro::Task<QStringList> listRecentOf(RegistrySettings settings)
{
    auto read = readRecordOf(settings);
    const VaultRegistry::Record record = co_await read;
    QStringList out;
    QSet<QString> seen;
    for (const QString& entry : record.recents) {
        const std::optional<QString> normalised = VaultRegistry::normalizePath(entry);
        if (!normalised)
            continue;
        const QString key = canonVaultPathForKey(*normalised);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(*normalised);
        if (out.size() >= VaultRegistry::kMaxRecents)
            break;
    }
    co_return out;
}

QCoro::Task<void> writeRecordOf(RegistrySettings settings, std::optional<QString> lastUsed, QStringList recents)
{
    Json section = Json::object();
    Json list = Json::array();
    for (const QString& p : recents)
        list.push_back(p.toStdString());
    section["recents"] = std::move(list);
    if (lastUsed && !lastUsed->isEmpty())
        section["lastUsed"] = lastUsed->toStdString();
    // Bookmarks are not ours to change: copy the stored value exactly as it stands.
    try {
        if (!settings)
            co_return;
        auto load = settings->loadVaultRegistry();
        const std::optional<Json> stored = co_await load;
        if (stored && stored->is_object()) {
            if (auto it = stored->find("bookmarks"); it != stored->end() && it->is_object())
                section["bookmarks"] = *it;
        }
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "[VaultRegistry] bookmarks not readable:" << e.what();
    }
    if (!settings) {
        qCWarning(lcVault) << "[VaultRegistry] not written: the settings service is gone";
        co_return;
    }
    auto save = settings->saveVaultRegistry(std::move(section));
    co_await save;
}

QCoro::Task<void> putFirstOf(RegistrySettings settings, QString path, bool makeLastUsed)
{
    const std::optional<QString> normalised = VaultRegistry::normalizePath(path);
    if (!normalised) {
        qCDebug(lcVault).noquote() << (makeLastUsed ? "[VaultRegistry] setLastUsed ignored (missing): "
                                                    : "[VaultRegistry] addRecent ignored (missing): ")
                                   << redactId(path);
        co_return;
    }
    {
        auto acquire = registryLock().lock();
        AsyncMutex::Guard guard = co_await acquire;
        auto read = readRecordOf(settings);
        const VaultRegistry::Record record = co_await read;
        const QString key = canonVaultPathForKey(*normalised);
        QStringList recents{*normalised};
        for (const QString& entry : record.recents) {
            if (canonVaultPathForKey(entry) != key)
                recents.append(entry);
        }
        while (recents.size() > VaultRegistry::kMaxRecents)
            recents.removeLast();
        auto write = writeRecordOf(settings, makeLastUsed ? normalised : record.lastUsed, recents);
        co_await write;
    }
    qCDebug(lcVault).noquote() << (makeLastUsed ? "[VaultRegistry] lastUsed -> " : "[VaultRegistry] addRecent -> ")
                               << redactId(*normalised);
}

QCoro::Task<void> removeRecentOf(RegistrySettings settings, QString path)
{
    {
        auto acquire = registryLock().lock();
        AsyncMutex::Guard guard = co_await acquire;
        auto read = readRecordOf(settings);
        const VaultRegistry::Record record = co_await read;
        const QString key = canonVaultPathForKey(path);
        QStringList recents;
        for (const QString& entry : record.recents) {
            if (canonVaultPathForKey(entry) != key)
                recents.append(entry);
        }
        std::optional<QString> lastUsed = record.lastUsed;
        if (lastUsed && canonVaultPathForKey(*lastUsed) == key)
            lastUsed.reset();
        auto write = writeRecordOf(settings, lastUsed, recents);
        co_await write;
    }
    qCDebug(lcVault).noquote() << "[VaultRegistry] removeRecent -> " << redactId(path);
}

QCoro::Task<std::optional<QString>> getLastUsedOf(RegistrySettings settings)
{
    auto read = readRecordOf(settings);
    const VaultRegistry::Record record = co_await read;
    if (record.lastUsed && !record.lastUsed->isEmpty()) {
        if (auto normalised = VaultRegistry::normalizePath(*record.lastUsed))
            co_return normalised;
    }
    auto list = listRecentOf(settings);
    const QStringList recents = co_await list;
    if (recents.isEmpty())
        co_return std::nullopt;
    co_return recents.first();
}

QCoro::Task<std::optional<QString>> lastUsedOrNullOf(RegistrySettings settings)
{
    auto last = getLastUsedOf(settings);
    std::optional<QString> found = co_await last;
    if (found)
        co_return found;
    auto list = listRecentOf(settings);
    const QStringList recents = co_await list;
    if (recents.isEmpty())
        co_return std::nullopt;
    co_return recents.first();
}

} // namespace

// The handle may be a temporary: each task works on the service pointer alone.
QCoro::Task<VaultRegistry::Record> VaultRegistry::readRecord() { return readRecordOf(_settings); }
QCoro::Task<QStringList> VaultRegistry::listRecent() { return listRecentOf(_settings); }
QCoro::Task<void> VaultRegistry::addRecent(QString path) { return putFirstOf(_settings, std::move(path), false); }
QCoro::Task<void> VaultRegistry::setLastUsed(QString path) { return putFirstOf(_settings, std::move(path), true); }
QCoro::Task<void> VaultRegistry::removeRecent(QString path) { return removeRecentOf(_settings, std::move(path)); }
QCoro::Task<std::optional<QString>> VaultRegistry::getLastUsed() { return getLastUsedOf(_settings); }
QCoro::Task<std::optional<QString>> VaultRegistry::lastUsedOrNull() { return lastUsedOrNullOf(_settings); }

} // namespace zn
