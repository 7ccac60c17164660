#include "services/vault/notes_package_import_engine.h"

#include "l10n/s.h"
#include "services/vault/cross_vault_transfer.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/vault_file_ops.h"
#include "utils/worker.h"
#include "utils/json_number.h"
#include "services/vault/encrypted_repo_internal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <zip.h>

#include <map>
#include <memory>

namespace zn {

using ojson = nlohmann::ordered_json;

namespace {

const char* errorName(PackageImportError error)
{
    switch (error) {
    case PackageImportError::missingIndex:
        return "missingIndex";
    case PackageImportError::noEntries:
        return "noEntries";
    case PackageImportError::invalidStructure:
        return "invalidStructure";
    case PackageImportError::blobIntegrity:
        return "blobIntegrity";
    }
    return "invalidStructure";
}

QString formatImportError(PackageImportError error, const QString& message)
{
    return QStringLiteral("PackageImportException(PackageImportError.") + QLatin1String(errorName(error))
           + QStringLiteral("): ") + message;
}

PackageImportException invalid(const QString& message)
{
    return PackageImportException(PackageImportError::invalidStructure, message);
}

// Entry names are shown in messages; a hostile name must not bring control characters along.
QString shown(const QString& name)
{
    QString out;
    for (QChar c : name.left(200))
        out.append(c.unicode() < 0x20 || c.unicode() == 0x7f ? QChar(u'?') : c);
    return out;
}

constexpr const char* kIndexEntry = "index.partial.json";
constexpr qint64 kChunk = 64 * 1024;

// The names a package may hold, and nothing that could be read as a path elsewhere:
// no absolute path, no "..", no backslash, no empty or "." segment, no control character.
bool isAllowedEntryName(const QString& name)
{
    const bool known = name == QLatin1String(kIndexEntry) || name.startsWith(QLatin1String("notes/"))
                       || name.startsWith(QLatin1String("decorations/"));
    if (!known || name.contains(QLatin1String("..")) || name.startsWith(u'/') || name.contains(u'\\')
        || name.contains(QLatin1String("pmrk")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    const QStringList parts = name.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String("."))
            return false;
    return true;
}

bool isSymlinkEntry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000;
}

struct Archive {
    zip_t* za = nullptr;
    ~Archive()
    {
        if (za)
            zip_discard(za);
    }
};

struct ZipEntry {
    zip_uint64_t index = 0;
    QString name;
};

// Reads one entry, counting the bytes that really come out (a header's size can lie).
class EntryReader {
public:
    EntryReader(zip_t* za, const PackageImportLimits& limits) : _za(za), _limits(limits) {}

    QByteArray read(const ZipEntry& entry, bool keep)
    {
        zip_file_t* file = zip_fopen_index(_za, entry.index, 0);
        if (!file)
            throw invalid(QStringLiteral("zip read failed: ") + shown(entry.name) + QStringLiteral(": ")
                          + QString::fromUtf8(zip_strerror(_za)));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
        QByteArray out;
        QByteArray chunk(kChunk, Qt::Uninitialized);
        qint64 size = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0)
                throw invalid(QStringLiteral("zip read failed: ") + shown(entry.name) + QStringLiteral(": ")
                              + QString::fromUtf8(zip_file_strerror(file)));
            if (got == 0)
                break;
            size += got;
            _total += got;
            if (size > _limits.maxEntryBytes)
                throw invalid(QStringLiteral("entry too large: %1 (%2 bytes)").arg(shown(entry.name)).arg(size));
            if (_total > _limits.maxTotalBytes)
                throw invalid(QStringLiteral("package too large (> %1 bytes uncompressed)").arg(_limits.maxTotalBytes));
            if (keep)
                out.append(chunk.constData(), qsizetype(got));
        }
        return out;
    }

private:
    zip_t* _za;
    PackageImportLimits _limits;
    qint64 _total = 0;
};

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    VaultFileOps::writeDurably(path, bytes);
}

// One package item on its way to becoming a note.
struct Plan {
    IndexRecord item;
    QString newId;
    SecretKey key;
    bool json = false;
    QString noteEntry;
    bool staged = false;
    bool rejected = false;
    NotesPackageImportEngine::StagedNote note;
    QSet<QString> usedNames;
};

struct StageInput {
    SecretKey mk;
    QString stagingDir;
    QString vaultRoot;
    PackageImportLimits limits;
    std::function<bool(const ojson&)> isValidV2;
    std::function<QString()> newUuid;
    qint64 now = 0;
};

zip_t* openArchive(const QByteArray& bytes, const QString& path)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_t* za = nullptr;
    if (!path.isEmpty()) {
        int code = 0;
        za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!za)
            zip_error_init_with_code(&error, code);
    } else {
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            za = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!za)
                zip_source_free(source);
        }
    }
    if (!za) {
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw invalid(QStringLiteral("zip decode failed: ") + message);
    }
    zip_error_fini(&error);
    return za;
}

NotesPackageImportEngine::Staged stagePackage(const QByteArray& bytes, const QString& path, const StageInput& in)
{
    static const QRegularExpression sha256HexRe(QStringLiteral("^[0-9a-f]{64}$"));
    Archive archive;
    archive.za = openArchive(bytes, path);
    zip_t* za = archive.za;

    // 1. Names, kinds and count, from the central directory alone.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    QList<ZipEntry> files;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, zip_uint64_t(i), 0);
        if (!raw)
            throw invalid(QStringLiteral("zip decode failed: unreadable entry name"));
        const QString name = QString::fromUtf8(raw);
        if (name.endsWith(u'/'))
            continue; // directory entries carry nothing
        files.append(ZipEntry{zip_uint64_t(i), name});
    }
    if (files.size() > in.limits.maxEntries)
        throw invalid(QStringLiteral("too many entries: %1").arg(files.size()));
    QHash<QString, int> byName;
    for (int i = 0; i < files.size(); ++i) {
        const ZipEntry& e = files[i];
        if (!isAllowedEntryName(e.name))
            throw invalid(QStringLiteral("entry outside whitelist: ") + shown(e.name));
        if (isSymlinkEntry(za, e.index))
            throw invalid(QStringLiteral("symlink entry refused: ") + shown(e.name));
        // Two entries of one name are read differently by different tools: refused.
        if (byName.contains(e.name))
            throw invalid(QStringLiteral("duplicate entry: ") + shown(e.name));
        byName.insert(e.name, i);
    }

    // 2. The partial index.
    EntryReader reader(za, in.limits);
    if (!byName.contains(QLatin1String(kIndexEntry)))
        throw PackageImportException(PackageImportError::missingIndex, QStringLiteral("index.partial.json missing"));
    const int indexPos = byName.value(QLatin1String(kIndexEntry));
    ojson index;
    {
        const QByteArray raw = reader.read(files[indexPos], true);
        const std::optional<QString> text = strictUtf8(raw);
        if (!text)
            throw invalid(QStringLiteral("index.partial.json unparsable: invalid UTF-8"));
        try {
            index = ojson::parse(raw.constData(), raw.constData() + raw.size());
        } catch (const std::exception& e) {
            throw invalid(QStringLiteral("index.partial.json unparsable: ") + QString::fromUtf8(e.what()));
        }
        if (!index.is_object())
            throw invalid(QStringLiteral("index.partial.json unparsable: not an object"));
    }
    qint64 version = 1;
    if (auto v = index.find("format_version"); v != index.end() && !v->is_null()) {
        if (!v->is_number())
            throw VaultError(VaultError::Kind::type, QStringLiteral("format_version is not a number"));
        const std::optional<qint64> whole = jsonWholeNumber(*v);
        if (!whole)
            throw VaultError(VaultError::Kind::type, QStringLiteral("format_version is out of range"));
        version = *whole;
    }
    if (version > PackageVersionTooNewException::kSupported)
        throw PackageVersionTooNewException(version);
    ojson items = ojson::array();
    if (auto it = index.find("items"); it != index.end() && !it->is_null()) {
        if (!it->is_array())
            throw VaultError(VaultError::Kind::type, QStringLiteral("items is not a list"));
        items = *it;
    }
    if (items.empty())
        throw PackageImportException(PackageImportError::noEntries, QStringLiteral("no note entries"));

    // 3. Decoration names.
    for (const ZipEntry& e : std::as_const(files)) {
        if (!e.name.startsWith(QLatin1String("decorations/")))
            continue;
        const QString last = e.name.section(u'/', -1);
        if (!last.endsWith(QLatin1String(".png")))
            throw invalid(QStringLiteral("unexpected decorations entry: ") + shown(e.name));
        if (!sha256HexRe.match(last.chopped(4)).hasMatch())
            throw invalid(QStringLiteral("invalid decoration sha name: ") + shown(e.name));
    }

    // 4. The items: what each one will read, under which new id and key.
    NotesPackageImportEngine::Staged out;
    std::vector<Plan> plans;
    plans.reserve(items.size());
    for (const ojson& item : items) {
        Plan plan;
        try {
            if (!item.is_object())
                throw VaultError(VaultError::Kind::type, QStringLiteral("item is not an object"));
            plan.item = IndexRecord::fromJson(item);
        } catch (const std::exception&) {
            ++out.skipped;
            continue;
        }
        const QString jsonEntry = QStringLiteral("notes/") + plan.item.id + QStringLiteral(".json");
        const QString mdEntry = QStringLiteral("notes/") + plan.item.id + QStringLiteral(".md");
        if (version >= 2 && byName.contains(jsonEntry)) {
            plan.json = true;
            plan.noteEntry = jsonEntry;
        } else if (byName.contains(mdEntry)) {
            plan.noteEntry = mdEntry;
        } else {
            ++out.skipped;
            continue;
        }
        plan.newId = in.newUuid();
        if (!EncryptedRepo::isValidNoteId(plan.newId))
            throw VaultError(VaultError::Kind::argument, QStringLiteral("Invalid new note id"));
        QByteArray raw = VaultCrypto::randBytes(VaultCrypto::kKeyLength);
        plan.key = SecretKey(raw);
        VaultCrypto::wipe(raw);
        plans.push_back(std::move(plan));
    }
    QHash<QString, QList<int>> plansByEntry;
    QHash<QString, QList<int>> plansById;
    for (int i = 0; i < int(plans.size()); ++i) {
        plansByEntry[plans[i].noteEntry].append(i);
        plansById[plans[i].item.id].append(i);
    }

    // 5. Every entry once, in archive order: counted, checked, and what is used sealed
    // into the staging folder. Only one entry's bytes are held at a time.
    const QString notesDir = in.stagingDir + QStringLiteral("/notes");
    const QString attDir = in.stagingDir + QStringLiteral("/attachments");
    const QString decoDir = in.stagingDir + QStringLiteral("/decorations");
    QDir().mkpath(notesDir);
    const QString vaultNotes = in.vaultRoot + QStringLiteral("/notes");
    const QString prefix = QStringLiteral("notes/attachments/");
    out.decorationDir = decoDir;
    {
        QByteArray raw = VaultCrypto::randBytes(VaultCrypto::kKeyLength);
        out.decorationKey = SecretKey(raw);
        VaultCrypto::wipe(raw);
    }

    for (int pos = 0; pos < files.size(); ++pos) {
        if (pos == indexPos)
            continue; // read and counted above
        const ZipEntry& e = files[pos];
        const bool decoration = e.name.startsWith(QLatin1String("decorations/"));
        const QList<int> readers = plansByEntry.value(e.name);
        QList<std::pair<int, QString>> owners; // plan, path below the note's prefix
        if (e.name.startsWith(prefix)) {
            const QString rest = e.name.mid(prefix.size());
            for (int slash = rest.indexOf(u'/'); slash > 0; slash = rest.indexOf(u'/', slash + 1)) {
                const QString id = rest.left(slash);
                const QString below = rest.mid(slash + 1);
                if (below.isEmpty())
                    continue;
                for (int p : plansById.value(id))
                    owners.append({p, below});
            }
        }
        const bool keep = decoration || !readers.isEmpty() || !owners.isEmpty();
        QByteArray bytes = reader.read(e, keep);
        if (!keep)
            continue;

        if (decoration) {
            const QString stem = e.name.section(u'/', -1).chopped(4);
            if (VaultCrypto::sha256Hex(bytes) != stem)
                throw PackageImportException(PackageImportError::blobIntegrity,
                                             QStringLiteral("decoration blob sha mismatch: ") + shown(e.name));
            writeFile(decoDir + QLatin1Char('/') + stem,
                      VaultCrypto::encryptBytesWithDek(out.decorationKey, bytes).toUtf8());
            out.decorationHashes.append(stem);
            continue;
        }

        for (int p : readers) {
            Plan& plan = plans[size_t(p)];
            const std::optional<QString> text = strictUtf8(bytes);
            if (!text) {
                plan.rejected = true;
                continue;
            }
            QString stored;
            QString suffix;
            if (plan.json) {
                const ojson parsed = ojson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object()) {
                    plan.rejected = true;
                    continue;
                }
                if (auto sv = parsed.find("schema_version"); sv != parsed.end() && !sv->is_null()) {
                    if (!sv->is_number())
                        throw VaultError(VaultError::Kind::type,
                                         QStringLiteral("schema_version is not a number: ") + shown(e.name));
                    const qint64 schema = jsonWholeNumber(*sv).value_or(0);
                    if (schema == 2 && !in.isValidV2(parsed)) {
                        plan.rejected = true;
                        continue;
                    }
                }
                ojson note = CrossVaultTransfer::deepCopyAndReId(parsed);
                note["note_id"] = plan.newId.toStdString();
                if (auto meta = note.find("meta"); meta != note.end() && meta->is_object())
                    (*meta)["updated_at"] = in.now;
                note["derived"] = nullptr;
                stored = VaultCrypto::encryptTextWithDek(plan.key, QString::fromStdString(note.dump()));
                suffix = QStringLiteral(".json.enc");
            } else {
                stored = VaultCrypto::encryptTextWithDek(plan.key, *text);
                suffix = QStringLiteral(".md.enc");
            }
            const QString file = plan.newId + suffix;
            writeFile(notesDir + QLatin1Char('/') + file, stored.toUtf8());
            plan.note.noteFile = {notesDir + QLatin1Char('/') + file, vaultNotes + QLatin1Char('/') + file};
            plan.staged = true;
        }

        for (const auto& [p, below] : owners) {
            Plan& plan = plans[size_t(p)];
            const QString name = below.section(u'/', -1);
            // The first attachment of a name wins; a name that is no safe file name is left out.
            if (!EncryptedRepo::isSafeFileName(name) || plan.usedNames.contains(name))
                continue;
            plan.usedNames.insert(name);
            const QString file = name + QStringLiteral(".enc");
            const QString staged = attDir + QLatin1Char('/') + plan.newId + QLatin1Char('/') + file;
            writeFile(staged, VaultCrypto::encryptBytesWithDek(plan.key, bytes).toUtf8());
            plan.note.attachmentFiles.append(
                {staged, vaultNotes + QStringLiteral("/attachments/") + plan.newId + QLatin1Char('/') + file});
        }
    }

    // 6. What became of each item, in item order.
    for (Plan& plan : plans) {
        if (!plan.staged || plan.rejected) {
            ++out.skipped;
            QDir(attDir + QLatin1Char('/') + plan.newId).removeRecursively();
            if (plan.staged)
                QFile::remove(plan.note.noteFile.stagedPath);
            continue;
        }
        IndexRecord record;
        record.id = plan.newId;
        record.kind = plan.item.kind;
        record.title = plan.item.title;
        record.aliases = plan.item.aliases;
        record.tags = plan.item.tags;
        record.pinned = plan.item.pinned;
        record.createdMs = plan.item.createdMs;
        record.hidden = false;
        record.hasNp = false;
        record.updatedMs = in.now;
        record.wraps = ojson::object();
        record.wraps["mk"] = VaultCrypto::wrapDek(in.mk, plan.key).toJson();
        record.trashed = false;
        record.isDeck = false;
        plan.note.newId = plan.newId;
        plan.note.record = std::move(record);
        out.notes.append(std::move(plan.note));
    }
    return out;
}

} // namespace

// ---- errors ----

PackageImportException::PackageImportException(PackageImportError error, const QString& message)
    : std::runtime_error(formatImportError(error, message).toStdString()), _error(error), _message(message)
{
}

QString PackageImportException::text() const
{
    return formatImportError(_error, _message);
}

PackageVersionTooNewException::PackageVersionTooNewException(qint64 version)
    : std::runtime_error(QStringLiteral("PackageVersionTooNewException(version=%1, supported<=%2)")
                             .arg(version)
                             .arg(kSupported)
                             .toStdString()),
      _version(version)
{
}

// ---- the adapter ----

EncryptedRepo& EncryptedRepoImportOps::repo() const
{
    return _repo ? *_repo : EncryptedRepo::to();
}

SecretKey EncryptedRepoImportOps::masterKey() const
{
    return repo().masterKey();
}

QString EncryptedRepoImportOps::vaultRootPath() const
{
    return repo().rootPath();
}

QCoro::Task<void> EncryptedRepoImportOps::saveIndex() const
{
    auto save = repo().saveIndexPublic();
    co_await save;
}

// ---- the engine ----

NotesPackageImportEngine::NotesPackageImportEngine(EncryptedRepoImportOps ops, std::function<QString()> newUuid)
    : NotesPackageImportEngine(ops, std::move(newUuid), Options{})
{
}

NotesPackageImportEngine::NotesPackageImportEngine(EncryptedRepoImportOps ops, std::function<QString()> newUuid,
                                                   Options options)
    : _ops(ops), _newUuid(std::move(newUuid)), _options(std::move(options))
{
    if (!_newUuid)
        _newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    if (!_options.isValidV2)
        _options.isValidV2 = &NotesPackageImportEngine::defaultIsValidV2;
    if (!_options.nowMs)
        _options.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

bool NotesPackageImportEngine::defaultIsValidV2(const ojson& primaryJson)
{
    auto meta = primaryJson.find("meta");
    auto doc = primaryJson.find("doc");
    return meta != primaryJson.end() && !meta->is_null() && doc != primaryJson.end() && !doc->is_null();
}

QCoro::Task<NotesPackageImportResult> NotesPackageImportEngine::importPackage(QByteArray bytes)
{
    auto run = _import(Source{std::move(bytes), QString()});
    co_return co_await run;
}

QCoro::Task<NotesPackageImportResult> NotesPackageImportEngine::importPackageFile(QString path)
{
    auto run = _import(Source{QByteArray(), path});
    co_return co_await run;
}

QCoro::Task<NotesPackageImportResult> NotesPackageImportEngine::_import(Source source)
{
    const SecretKey mk = _ops.masterKey();
    if (mk.isNull())
        throw VaultError(VaultError::Kind::state,
                         S::tr(QStringLiteral("Vault not unlocked — cannot import"), QStringLiteral("笔记库未解锁，无法导入")),
                         QStringLiteral("locked"));
    const QString root = _ops.vaultRootPath();
    const QString temp = root + QStringLiteral("/temp");
    if (QFileInfo(temp).isSymLink())
        throw VaultError(VaultError::Kind::io, QStringLiteral("The vault's temp folder is a symbolic link"));
    const QString staging = temp + QStringLiteral("/import-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QDir().mkpath(staging))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the import staging folder"));

    StageInput input;
    input.mk = mk;
    input.stagingDir = staging;
    input.vaultRoot = root;
    input.limits = _options.limits;
    input.isValidV2 = _options.isValidV2;
    input.newUuid = _newUuid;
    input.now = _options.nowMs();

    NotesPackageImportResult result;
    std::exception_ptr failure;
    try {
        auto stage = runOnWorker([source, input] { return stagePackage(source.bytes, source.path, input); });
        Staged staged = co_await stage;
        result.skippedCount = staged.skipped;
        if (!staged.notes.isEmpty()) {
            QStringList ids;
            for (const StagedNote& n : std::as_const(staged.notes))
                ids.append(n.newId);
            auto commit = _commit(std::move(staged), root);
            co_await commit;
            result.importedCount = int(ids.size());
            result.importedIds = ids;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QDir(staging).removeRecursively();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<void> NotesPackageImportEngine::_commit(Staged staged, QString vaultRoot)
{
    EncryptedRepo& repo = _ops.repo();
    QList<StagedNote> moved;
    QStringList inserted;
    std::exception_ptr failure;
    try {
        if (!QDir().mkpath(vaultRoot + QStringLiteral("/notes")))
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the notes folder"));
        auto move = [](const StagedFile& f) {
            QDir().mkpath(QFileInfo(f.finalPath).absolutePath());
            // QFile::rename never replaces an existing file.
            if (!QFile::rename(f.stagedPath, f.finalPath))
                throw VaultError(VaultError::Kind::io,
                                 QStringLiteral("Cannot move an imported file into place: ") + QFileInfo(f.finalPath).fileName());
        };
        for (const StagedNote& note : std::as_const(staged.notes)) {
            moved.append(note);
            move(note.noteFile);
            for (const StagedFile& f : note.attachmentFiles)
                move(f);
        }
        for (const QString& hash : std::as_const(staged.decorationHashes)) {
            const QString path = staged.decorationDir + QLatin1Char('/') + hash;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot read a staged decoration image"));
            const QByteArray bytes = VaultCrypto::decryptBytesWithDek(staged.decorationKey, QString::fromUtf8(f.readAll()));
            auto write = repo.writeDecorationBlob(hash, bytes);
            co_await write;
        }
        for (const StagedNote& note : std::as_const(staged.notes)) {
            repo.insertIndexRecord(note.record);
            inserted.append(note.newId);
        }
        auto save = _ops.saveIndex();
        co_await save;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        _rollback(moved, vaultRoot);
        // Records of files that are gone again must not reach a later index save.
        repo.discardInsertedRecords(inserted);
        std::rethrow_exception(failure);
    }
}

void NotesPackageImportEngine::_rollback(const QList<StagedNote>& moved, const QString& vaultRoot)
{
    for (const StagedNote& note : moved) {
        try {
            if (QFileInfo::exists(note.noteFile.finalPath))
                QFile::remove(note.noteFile.finalPath);
            const QString dir = vaultRoot + QStringLiteral("/notes/attachments/") + note.newId;
            if (QFileInfo(dir).isDir())
                QDir(dir).removeRecursively();
        } catch (...) {
            qCWarning(lcImport) << "cannot take back an imported note's files:" << repo_detail::currentErrorText();
        }
    }
}

QCoro::Task<void> sweepStaleImportStaging(QString vaultRoot)
{
    try {
        const QString temp = vaultRoot + QStringLiteral("/temp");
        if (!QFileInfo(temp).isDir() || QFileInfo(temp).isSymLink())
            co_return;
        const QStringList names = QDir(temp).entryList({QStringLiteral("import-*")},
                                                       QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        for (const QString& name : names)
            QDir(temp + QLatin1Char('/') + name).removeRecursively();
    } catch (...) {
        qCWarning(lcImport) << "cannot sweep stale import folders:" << repo_detail::currentErrorText();
    }
    co_return;
}

} // namespace zn
