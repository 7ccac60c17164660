#include "services/vault/note_history_service.h"

#include "config/app_settings.h"
#include "config/settings_service.h"
#include "services/notes/canonical_serializer.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/encrypted_repo_internal.h"
#include "services/vault/vault_file_ops.h"
#include "utils/worker.h"
#include "utils/atomic_file.h"
#include "utils/json_number.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace zn {

using ojson = nlohmann::ordered_json;

namespace {

QString isoLocal(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime parseIsoLocal(const std::string& text)
{
    QString value = QString::fromStdString(text);
    // Other writers append microseconds; Qt keeps milliseconds.
    static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
    value.replace(longFraction, QStringLiteral("\\1"));
    QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!time.isValid())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Invalid date-time: ") + value);
    return time.timeSpec() == Qt::LocalTime ? time : time.toLocalTime();
}

const ojson& required(const ojson& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Missing field: ") + QLatin1String(key));
    return *it;
}

QString requiredString(const ojson& json, const char* key)
{
    const ojson& value = required(json, key);
    if (!value.is_string())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Field is not text: ") + QLatin1String(key));
    return QString::fromStdString(value.get<std::string>());
}

qint64 integerOr(const ojson& json, const char* key, qint64 fallback)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Field is not a number: ") + QLatin1String(key));
    const std::optional<qint64> whole = jsonWholeNumber(*it);
    if (!whole)
        throw VaultError(VaultError::Kind::type, QStringLiteral("Field is out of range: ") + QLatin1String(key));
    return *whole;
}

QString historyErrorText(const std::exception& e)
{
    if (const auto* vault = dynamic_cast<const VaultError*>(&e))
        return vault->message();
    return QString::fromUtf8(e.what());
}

qint64 sumSizes(const QList<SnapshotMeta>& snapshots)
{
    qint64 total = 0;
    for (const SnapshotMeta& s : snapshots)
        total += s.size;
    return total;
}

VaultError snapshotNotFound(const QString& filename)
{
    return VaultError(VaultError::Kind::state, QStringLiteral("Snapshot not found: ") + filename,
                      QStringLiteral("snapshot_missing"));
}

} // namespace

// ---- records ----

SnapshotMeta SnapshotMeta::copyWith(bool newImportant, std::optional<qint64> newManualSaveCount) const
{
    SnapshotMeta copy = *this;
    copy.important = newImportant;
    if (newManualSaveCount)
        copy.manualSaveCount = *newManualSaveCount;
    return copy;
}

ojson SnapshotMeta::toJson() const
{
    ojson j = ojson::object();
    j["filename"] = filename.toStdString();
    j["timestamp"] = isoLocal(timestamp).toStdString();
    j["contentHash"] = contentHash.toStdString();
    j["size"] = size;
    j["trigger"] = trigger.toStdString();
    j["important"] = important;
    j["manualSaveCount"] = manualSaveCount;
    return j;
}

SnapshotMeta SnapshotMeta::fromJson(const ojson& json)
{
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Snapshot entry is not an object"));
    SnapshotMeta s;
    s.filename = requiredString(json, "filename");
    s.timestamp = parseIsoLocal(requiredString(json, "timestamp").toStdString());
    s.contentHash = requiredString(json, "contentHash");
    required(json, "size");
    s.size = integerOr(json, "size", 0);
    s.trigger = requiredString(json, "trigger");
    auto important = json.find("important");
    s.important = important != json.end() && important->is_boolean() && important->get<bool>();
    s.manualSaveCount = integerOr(json, "manualSaveCount", 0);
    return s;
}

std::optional<SnapshotMeta> HistoryMeta::latestSnapshot() const
{
    if (snapshots.isEmpty())
        return std::nullopt;
    return snapshots.first();
}

HistoryMeta HistoryMeta::copyWith(QList<SnapshotMeta> newSnapshots, std::optional<qint64> newTotalSize,
                                  std::optional<QDateTime> newLastCleanup) const
{
    HistoryMeta copy = *this;
    copy.snapshots = std::move(newSnapshots);
    if (newTotalSize)
        copy.totalSize = *newTotalSize;
    if (newLastCleanup)
        copy.lastCleanup = newLastCleanup;
    return copy;
}

ojson HistoryMeta::toJson() const
{
    ojson j = ojson::object();
    j["noteId"] = noteId.toStdString();
    ojson list = ojson::array();
    for (const SnapshotMeta& s : snapshots)
        list.push_back(s.toJson());
    j["snapshots"] = std::move(list);
    j["totalSize"] = totalSize;
    j["lastCleanup"] = lastCleanup ? ojson(isoLocal(*lastCleanup).toStdString()) : ojson(nullptr);
    return j;
}

HistoryMeta HistoryMeta::fromJson(const ojson& json)
{
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("History meta is not an object"));
    HistoryMeta m;
    m.noteId = requiredString(json, "noteId");
    auto list = json.find("snapshots");
    if (list != json.end() && !list->is_null()) {
        if (!list->is_array())
            throw VaultError(VaultError::Kind::type, QStringLiteral("snapshots is not a list"));
        for (const ojson& entry : *list)
            m.snapshots.append(SnapshotMeta::fromJson(entry));
    }
    m.totalSize = integerOr(json, "totalSize", 0);
    auto cleanup = json.find("lastCleanup");
    if (cleanup != json.end() && !cleanup->is_null()) {
        if (!cleanup->is_string())
            throw VaultError(VaultError::Kind::type, QStringLiteral("lastCleanup is not text"));
        m.lastCleanup = parseIsoLocal(cleanup->get<std::string>());
    }
    return m;
}

NoteHistorySettings NoteHistorySettings::fromApp(const AppSettings& settings)
{
    NoteHistorySettings s;
    s.enabled = settings.historyEnabled;
    s.minIntervalSeconds = settings.historyMinIntervalSeconds;
    s.retentionDays = settings.historyRetentionDays;
    s.maxEntriesPerNote = settings.historyMaxEntriesPerNote;
    return s;
}

// ---- the service ----

NoteHistoryService::NoteHistoryService() : NoteHistoryService(Collaborators{}) {}

NoteHistoryService::NoteHistoryService(Collaborators collaborators) : _c(std::move(collaborators))
{
    if (!_c.repo)
        _c.repo = []() -> EncryptedRepo& { return EncryptedRepo::to(); };
    if (!_c.loadSettings)
        _c.loadSettings = []() -> QCoro::Task<NoteHistorySettings> {
            auto load = SettingsService::instance().loadApp();
            const std::optional<AppSettings> app = co_await load;
            co_return NoteHistorySettings::fromApp(app ? *app : AppSettings{});
        };
    if (!_c.notePassword)
        _c.notePassword = [](const QString&) { return std::optional<QString>(); };
    if (!_c.now)
        _c.now = [] { return QDateTime::currentDateTime(); };
}

NoteHistoryService& NoteHistoryService::instance()
{
    static NoteHistoryService service;
    return service;
}

QString NoteHistoryService::formatFilename(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1String(kSnapshotSuffix);
}

QString NoteHistoryService::_getHistoryDir(const QString& vaultRoot, const QString& noteId)
{
    if (!EncryptedRepo::isValidNoteId(noteId))
        throw VaultError(VaultError::Kind::argument, QStringLiteral("Invalid note id"), QStringLiteral("invalid_note_id"));
    return vaultRoot + QStringLiteral("/history/") + noteId;
}

QString NoteHistoryService::_snapshotPath(const QString& dir, const QString& filename)
{
    // Names come from the viewer; only plain snapshot file names of this folder are served.
    if (!EncryptedRepo::isSafeFileName(filename) || !filename.endsWith(QLatin1String(kSnapshotSuffix)))
        throw VaultError(VaultError::Kind::argument, QStringLiteral("Invalid snapshot name"),
                         QStringLiteral("invalid_name"));
    return dir + QLatin1Char('/') + filename;
}

bool NoteHistoryService::_shouldThrottle(const QString& noteId, const NoteHistorySettings& settings) const
{
    auto it = _lastSnapshotAt.find(noteId);
    if (it == _lastSnapshotAt.end())
        return false;
    return it.value().secsTo(_c.now()) < settings.minIntervalSeconds;
}

QCoro::Task<bool> NoteHistoryService::saveHistorySnapshot(ojson content, QString noteId, QString trigger,
                                                          QString vaultRoot, bool isManualSave)
{
    struct PendingSave {
        int& count;
        explicit PendingSave(int& c) : count(c) { ++count; }
        ~PendingSave() { --count; }
    } pending(_pendingSaves);
    auto load = _c.loadSettings();
    const NoteHistorySettings settings = co_await load;
    if (!settings.enabled)
        co_return false;
    const QString hash = CanonicalSerializer::computeHash(content);

    auto acquire = _getLock(noteId).lock();
    AsyncMutex::Guard guard = co_await acquire;
    try {
        auto save = _saveSnapshotLocked(std::move(content), noteId, trigger, vaultRoot, isManualSave, hash, settings);
        const bool written = co_await save;
        co_return written;
    } catch (const std::exception& e) {
        qCWarning(lcNotes).noquote() << (QStringLiteral("history: Failed to save snapshot: ") + historyErrorText(e));
        co_return false;
    }
}

QString NoteHistoryService::_uniqueFilename(const QString& dir, const HistoryMeta& meta, const QDateTime& time) const
{
    // Names have one-second resolution: a second snapshot within the same second gets a
    // numbered name instead of overwriting the first one's file.
    const QString base = formatFilename(time);
    const QString stem = base.left(base.size() - int(qstrlen(kSnapshotSuffix)));
    auto taken = [&](const QString& name) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + name))
            return true;
        return std::any_of(meta.snapshots.begin(), meta.snapshots.end(),
                           [&](const SnapshotMeta& s) { return s.filename == name; });
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + QLatin1String(kSnapshotSuffix);
    return name;
}

QCoro::Task<bool> NoteHistoryService::_saveSnapshotLocked(ojson content, QString noteId, QString trigger,
                                                          QString vaultRoot, bool isManualSave, QString hash,
                                                          NoteHistorySettings settings)
{
    const QString dir = _getHistoryDir(vaultRoot, noteId);
    if (!QDir().mkpath(dir))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the history folder"));
    auto loadMeta = _loadMeta(noteId, dir);
    HistoryMeta meta = co_await loadMeta;

    if (!isManualSave && _shouldThrottle(noteId, settings))
        co_return false;

    if (const auto latest = meta.latestSnapshot(); latest && latest->contentHash == hash) {
        if (isManualSave) {
            QList<SnapshotMeta> list = meta.snapshots;
            list[0] = latest->copyWith(true, latest->manualSaveCount + 1);
            auto save = _saveMeta(noteId, dir, meta.copyWith(list));
            co_await save;
        }
        co_return false;
    }

    const QDateTime now = _c.now();
    const QString filename = _uniqueFilename(dir, meta, now);
    const QString path = dir + QLatin1Char('/') + filename;
    auto write = _writeAtomic(QString::fromStdString(content.dump()), noteId, path);
    co_await write;
    const qint64 length = QFileInfo(path).size();

    SnapshotMeta entry;
    entry.filename = filename;
    entry.timestamp = now;
    entry.contentHash = hash;
    entry.size = length;
    entry.trigger = trigger;
    entry.important = isManualSave;
    entry.manualSaveCount = isManualSave ? 1 : 0;

    QList<SnapshotMeta> list = meta.snapshots;
    list.prepend(entry);
    const HistoryMeta updated = meta.copyWith(list, meta.totalSize + length);
    auto save = _saveMeta(noteId, dir, updated);
    co_await save;
    _lastSnapshotAt.insert(noteId, now);

    auto prune = _pruneIfNeeded(noteId, dir, updated, settings);
    co_await prune;
    co_return true;
}

QCoro::Task<void> NoteHistoryService::_writeAtomic(QString text, QString noteId, QString path)
{
    auto encrypt = _c.repo().encryptDraftPayloadWithNoteDek(text, noteId);
    const QString envelope = co_await encrypt;
    // An interrupted write leaves only the ".tmp" file; the previous file stays whole.
    auto write = runOnWorker([path, envelope] {
        AtomicWriteOptions options;
        options.tmpPath = path + QStringLiteral(".tmp");
        options.createFolder = false;
        const QString error = writeFileAtomically(path, envelope.toUtf8(), options);
        if (!error.isEmpty())
            throw VaultError(VaultError::Kind::io,
                             QStringLiteral("Cannot replace ") + QFileInfo(path).fileName() + QStringLiteral(": ") + error);
    });
    co_await write;
}

QCoro::Task<HistoryMeta> NoteHistoryService::_loadMeta(QString noteId, QString dir)
{
    HistoryMeta empty;
    empty.noteId = noteId;
    const QString path = dir + QLatin1Char('/') + QLatin1String(kMetaFile);
    if (!QFileInfo::exists(path))
        co_return empty;
    try {
        const QString text = repo_detail::readTextOrThrow(path);
        auto decrypt = _c.repo().decryptDraftPayloadWithNoteDek(noteId, text, _c.notePassword(noteId));
        const QString json = co_await decrypt;
        const ojson parsed = ojson::parse(json.toStdString());
        co_return HistoryMeta::fromJson(parsed);
    } catch (const std::exception& e) {
        qCWarning(lcNotes).noquote() << (QStringLiteral("history: Failed to load meta for ") + noteId + QStringLiteral(": ") + historyErrorText(e));
    }
    co_return empty;
}

QCoro::Task<void> NoteHistoryService::_saveMeta(QString noteId, QString dir, HistoryMeta meta)
{
    auto write = _writeAtomic(QString::fromStdString(meta.toJson().dump()), noteId,
                              dir + QLatin1Char('/') + QLatin1String(kMetaFile));
    co_await write;
}

NoteHistoryService::PrunePlan NoteHistoryService::planPrune(const QList<SnapshotMeta>& snapshots, const QDateTime& now,
                                                           const NoteHistorySettings& settings)
{
    const QDateTime cutoff = now.addSecs(-settings.retentionDays * 24 * 3600);
    QList<SnapshotMeta> sorted = snapshots;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SnapshotMeta& a, const SnapshotMeta& b) { return a.timestamp > b.timestamp; });

    std::set<QString> days, weeks, months;
    PrunePlan plan;
    for (const SnapshotMeta& s : sorted) {
        if (s.important) {
            plan.keep.append(s);
            continue;
        }
        if (s.timestamp < cutoff) {
            plan.remove.append(s);
            continue;
        }
        const qint64 ageSeconds = s.timestamp.secsTo(now);
        if (ageSeconds / 3600 <= 23) {
            plan.keep.append(s);
            continue;
        }
        const qint64 ageDays = ageSeconds / 86400;
        const QDate date = s.timestamp.date();
        std::set<QString>* bucket = nullptr;
        QString key;
        if (ageDays < 7) {
            bucket = &days;
            key = date.toString(QStringLiteral("yyyy-MM-dd"));
        } else if (ageDays >= 30) {
            bucket = &months;
            key = date.toString(QStringLiteral("yyyy-MM"));
        } else {
            bucket = &weeks;
            const QDateTime yearStart(QDate(date.year(), 1, 1), QTime(0, 0));
            const qint64 week = (yearStart.secsTo(s.timestamp) / 86400) / 7;
            key = QStringLiteral("%1-W%2").arg(date.year()).arg(week, 2, 10, QLatin1Char('0'));
        }
        if (bucket->insert(key).second)
            plan.keep.append(s);
        else
            plan.remove.append(s);
    }

    if (plan.keep.size() > settings.maxEntriesPerNote) {
        std::reverse(plan.keep.begin(), plan.keep.end()); // oldest first
        while (plan.keep.size() > settings.maxEntriesPerNote) {
            auto oldest = std::find_if(plan.keep.begin(), plan.keep.end(), [](const SnapshotMeta& s) { return !s.important; });
            if (oldest == plan.keep.end())
                break;
            plan.remove.append(*oldest);
            plan.keep.erase(oldest);
        }
        std::reverse(plan.keep.begin(), plan.keep.end());
    }
    return plan;
}

QCoro::Task<void> NoteHistoryService::_pruneIfNeeded(QString noteId, QString dir, HistoryMeta meta,
                                                     NoteHistorySettings settings)
{
    const QDateTime now = _c.now();
    const PrunePlan plan = planPrune(meta.snapshots, now, settings);
    if (plan.remove.isEmpty())
        co_return;
    for (const SnapshotMeta& s : plan.remove) {
        if (!EncryptedRepo::isSafeFileName(s.filename))
            continue;
        const QString file = dir + QLatin1Char('/') + s.filename;
        if (QFileInfo::exists(file))
            QFile::remove(file);
    }
    auto save = _saveMeta(noteId, dir, meta.copyWith(plan.keep, sumSizes(plan.keep), now));
    co_await save;
}

QCoro::Task<HistoryMeta> NoteHistoryService::getHistory(QString vaultRoot, QString noteId)
{
    auto load = _loadMeta(noteId, _getHistoryDir(vaultRoot, noteId));
    co_return co_await load;
}

QCoro::Task<ojson> NoteHistoryService::loadSnapshot(QString filename, QString noteId, QString vaultRoot)
{
    const QString path = _snapshotPath(_getHistoryDir(vaultRoot, noteId), filename);
    if (!QFileInfo(path).isFile())
        throw snapshotNotFound(filename);
    const QString text = repo_detail::readTextOrThrow(path);
    auto decrypt = _c.repo().decryptDraftPayloadWithNoteDek(noteId, text, _c.notePassword(noteId));
    const QString json = co_await decrypt;
    ojson parsed = ojson::parse(json.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw VaultError(VaultError::Kind::format, QStringLiteral("Snapshot is not a JSON object: ") + filename);
    co_return parsed;
}

QCoro::Task<void> NoteHistoryService::toggleSnapshotImportant(QString filename, bool important, QString noteId,
                                                              QString vaultRoot)
{
    const QString dir = _getHistoryDir(vaultRoot, noteId);
    auto acquire = _getLock(noteId).lock();
    AsyncMutex::Guard guard = co_await acquire;
    auto load = _loadMeta(noteId, dir);
    HistoryMeta meta = co_await load;
    QList<SnapshotMeta> list = meta.snapshots;
    for (SnapshotMeta& s : list)
        if (s.filename == filename)
            s = s.copyWith(important);
    auto save = _saveMeta(noteId, dir, meta.copyWith(list));
    co_await save;
}

QCoro::Task<void> NoteHistoryService::deleteSnapshot(QString filename, QString noteId, QString vaultRoot)
{
    const QString dir = _getHistoryDir(vaultRoot, noteId);
    const QString path = _snapshotPath(dir, filename);
    auto acquire = _getLock(noteId).lock();
    AsyncMutex::Guard guard = co_await acquire;
    if (!QFileInfo(path).isFile())
        throw snapshotNotFound(filename);
    const qint64 length = QFileInfo(path).size();
    if (!QFile::remove(path))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot delete snapshot: ") + filename);
    auto load = _loadMeta(noteId, dir);
    HistoryMeta meta = co_await load;
    QList<SnapshotMeta> list;
    for (const SnapshotMeta& s : std::as_const(meta.snapshots))
        if (s.filename != filename)
            list.append(s);
    auto save = _saveMeta(noteId, dir, meta.copyWith(list, meta.totalSize - length));
    co_await save;
}

QCoro::Task<void> NoteHistoryService::reconcileAll(QString vaultRoot)
{
    const QString historyRoot = vaultRoot + QStringLiteral("/history");
    if (!QFileInfo(historyRoot).isDir())
        co_return;
    QStringList ids;
    try {
        QDir dir(historyRoot);
        if (!dir.isReadable())
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot list the history folder"));
        ids = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    } catch (const std::exception& e) {
        qCWarning(lcNotes).noquote() << (QStringLiteral("history: Reconcile failed: ") + historyErrorText(e));
        co_return;
    }
    for (const QString& id : std::as_const(ids)) {
        if (!EncryptedRepo::isValidNoteId(id))
            continue; // not a folder this service made
        auto reconcile = _reconcileNote(id, historyRoot + QLatin1Char('/') + id);
        co_await reconcile;
    }
}

QCoro::Task<void> NoteHistoryService::_reconcileNote(QString noteId, QString dir)
{
    auto acquire = _getLock(noteId).lock();
    AsyncMutex::Guard guard = co_await acquire;
    try {
        QDir folder(dir);
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QSet<QString> present;
        for (const QString& name : files) {
            if (name.endsWith(QLatin1String(".tmp")))
                folder.remove(name);
            else if (name.endsWith(QLatin1String(kSnapshotSuffix)))
                present.insert(name);
        }
        auto load = _loadMeta(noteId, dir);
        const HistoryMeta meta = co_await load;
        QList<SnapshotMeta> kept;
        for (const SnapshotMeta& s : meta.snapshots)
            if (present.contains(s.filename))
                kept.append(s);
        if (kept.size() != meta.snapshots.size()) {
            auto save = _saveMeta(noteId, dir, meta.copyWith(kept, sumSizes(kept)));
            co_await save;
        }
    } catch (const std::exception& e) {
        qCWarning(lcNotes).noquote() << (QStringLiteral("history: Failed to reconcile note ") + noteId + QStringLiteral(": ") + historyErrorText(e));
    }
}

QCoro::Task<int> NoteHistoryService::purgeOrphans(QString vaultRoot, QSet<QString> existingNoteIds)
{
    const QString historyRoot = vaultRoot + QStringLiteral("/history");
    if (!QFileInfo(historyRoot).isDir())
        co_return 0;
    int deleted = 0;
    QDir dir(historyRoot);
    if (!dir.isReadable()) {
        qCWarning(lcNotes).noquote() << (QStringLiteral("history: purgeOrphans failed: cannot list the history folder"));
        co_return 0;
    }
    // Symlinked folders are left alone: deleting "through" one would reach outside the vault.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString& name : names) {
        if (existingNoteIds.contains(name))
            continue;
        if (QDir(historyRoot + QLatin1Char('/') + name).removeRecursively())
            ++deleted;
    }
    co_return deleted;
}

} // namespace zn
