#include "services/vault/cross_vault_transfer.h"

#include "core/vault_error.h"
#include "services/notes/attachment_references.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/index_record.h"
#include "services/vault/vault_note_files.h"
#include "utils/atomic_file.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <map>

namespace zn {

using ojson = nlohmann::ordered_json;

ojson CrossVaultTransfer::deepCopyAndReId(const ojson& primaryJson)
{
    ojson out = primaryJson;
    auto doc = primaryJson.find("doc");
    if (doc == primaryJson.end())
        return out;
    if (!doc->is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc is not an object"));
    auto blocks = doc->find("blocks");
    if (blocks != doc->end() && !blocks->is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc.blocks is not an object"));
    auto root = doc->find("root");
    if (root != doc->end() && !root->is_null() && !root->is_array())
        throw VaultError(VaultError::Kind::type, QStringLiteral("doc.root is not a list"));

    std::map<std::string, std::string> renamed;
    ojson newDoc = *doc;
    if (blocks != doc->end()) {
        ojson newBlocks = ojson::object();
        for (auto it = blocks->begin(); it != blocks->end(); ++it) {
            const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
            renamed[it.key()] = id;
            ojson block = it.value();
            if (block.is_object())
                block["id"] = id;
            newBlocks[id] = std::move(block);
        }
        newDoc["blocks"] = std::move(newBlocks);
    }
    if (root != doc->end() && root->is_array()) {
        ojson newRoot = ojson::array();
        for (const ojson& entry : *root) {
            if (entry.is_string()) {
                auto hit = renamed.find(entry.get<std::string>());
                newRoot.push_back(hit != renamed.end() ? ojson(hit->second) : entry);
            } else {
                newRoot.push_back(entry);
            }
        }
        newDoc["root"] = std::move(newRoot);
    }
    out["doc"] = std::move(newDoc);

    auto meta = out.find("meta");
    if (!renamed.empty() && meta != out.end() && meta->is_object()) {
        auto decorations = meta->find("decorations");
        if (decorations != meta->end() && decorations->is_array()) {
            ojson list = ojson::array();
            for (const ojson& d : *decorations) {
                if (!d.is_object())
                    continue;
                ojson copy = d;
                auto anchor = copy.find("anchor");
                if (anchor != copy.end() && anchor->is_object()) {
                    auto bid = anchor->find("block_id");
                    if (bid != anchor->end() && bid->is_string()) {
                        auto hit = renamed.find(bid->get<std::string>());
                        if (hit != renamed.end())
                            (*anchor)["block_id"] = hit->second;
                    }
                }
                list.push_back(std::move(copy));
            }
            (*meta)["decorations"] = std::move(list);
        }
    }
    return out;
}

namespace {

bool isLowerHex64(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{64}$"));
    return re.match(text).hasMatch();
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot read ") + QFileInfo(path).fileName());
    return QString::fromUtf8(f.readAll());
}

// encodeURIComponent: letters, digits and -_.!~*'() stay, the rest is percent-encoded UTF-8.
QString uriComponent(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name, "!~*'()"));
}

// The unreadable attachments the note needs: those its JSON text names, plainly or
// percent-encoded. When the text cannot be produced every unreadable one blocks.
std::set<QString> blockingUnreadable(const QString& noteId, const ojson& primaryJson, const std::set<QString>& unreadable)
{
    QStringList referenced;
    try {
        referenced = collectReferencedAttachmentIds(primaryJson);
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "[CrossVaultTransfer] Reference collection failed for" << noteId << "(" << typeid(e).name()
                           << "); falling back to directory-wide check";
        return unreadable;
    }
    std::optional<QString> text;
    try {
        text = QString::fromStdString(primaryJson.dump());
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "[CrossVaultTransfer] Primary JSON not encodable (" << e.what()
                           << "); treating unreadable attachments as blocking";
        return unreadable;
    }
    std::set<QString> blocking;
    for (const QString& name : unreadable) {
        if (referenced.contains(name) || text->contains(name) || text->contains(uriComponent(name)))
            blocking.insert(name);
    }
    return blocking;
}

// Files one import has made, removed again when it fails.
struct WrittenFiles {
    QStringList files;
    QStringList folders; // made by this import, removed when empty
    bool committed = false;

    void mkdir(const QString& path)
    {
        if (QFileInfo(path).isDir())
            return;
        // Record each missing level so the clean-up removes exactly what was made.
        QStringList missing;
        for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p); p = QFileInfo(p).dir().path())
            missing.prepend(p);
        if (!QDir().mkpath(path))
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create folder ") + QFileInfo(path).fileName());
        folders += missing;
    }
    void write(const QString& path, const QString& text)
    {
        const bool existed = QFileInfo::exists(path);
        const QString error = writeFileAtomically(path, text.toUtf8());
        if (!error.isEmpty())
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot write ") + QFileInfo(path).fileName() + QStringLiteral(": ") + error);
        if (!existed)
            files << path;
    }
    ~WrittenFiles()
    {
        if (committed)
            return;
        for (const QString& f : files)
            QFile::remove(f);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QDir().rmdir(*it);
    }
};

} // namespace

CrossVaultAttachmentReadException::CrossVaultAttachmentReadException(QString id, std::set<QString> names)
    : std::runtime_error(QStringLiteral("CrossVaultAttachmentReadException(note=%1, failed=%2)")
                             .arg(id)
                             .arg(names.size())
                             .toStdString()),
      noteId(std::move(id)), failed(std::move(names))
{
}

QCoro::Task<NoteTransferPackage> CrossVaultTransfer::exportNote(EncryptedRepo* repo, QString noteId,
                                                                std::optional<QString> notePassword)
{
    auto readPrimary = repo->readPrimaryJson(noteId, notePassword);
    const std::optional<ojson> primary = co_await readPrimary;
    if (!primary)
        throw VaultError(VaultError::Kind::state, QStringLiteral("Primary JSON not found for note ") + noteId);
    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    EncryptedRepo::RecordPtr record;
    for (const auto& r : records) {
        if (r->id == noteId)
            record = r;
    }
    if (!record)
        throw VaultError(VaultError::Kind::state, QStringLiteral("Index record not found for ") + noteId);

    NoteTransferPackage package;
    package.primaryJson = *primary;
    auto names = repo->listAttachmentNames(noteId);
    const QStringList attachmentNames = co_await names;
    std::set<QString> unreadable;
    for (const QString& name : attachmentNames) {
        try {
            auto read = repo->readAttachment(noteId, name, notePassword);
            QByteArray bytes = co_await read;
            package.attachments.emplace_back(name, std::move(bytes));
        } catch (const std::exception& e) {
            unreadable.insert(name);
            qCWarning(lcVault) << "[CrossVaultTransfer] Attachment unreadable (" << typeid(e).name() << ")";
        }
    }
    if (!unreadable.empty()) {
        std::set<QString> blocking = blockingUnreadable(noteId, *primary, unreadable);
        if (!blocking.empty())
            throw CrossVaultAttachmentReadException(noteId, std::move(blocking));
        qCDebug(lcVault) << "[CrossVaultTransfer] Skipped" << unreadable.size() << "unreadable unreferenced attachment(s)";
    }

    std::set<QString> taken;
    if (auto meta = primary->find("meta"); meta != primary->end() && meta->is_object()) {
        if (auto decorations = meta->find("decorations"); decorations != meta->end() && decorations->is_array()) {
            for (const ojson& d : *decorations) {
                if (!d.is_object())
                    continue;
                auto extras = d.find("extras");
                if (extras == d.end() || !extras->is_object())
                    continue;
                auto sha = extras->find("sha256");
                if (sha == extras->end() || !sha->is_string())
                    continue;
                const QString hash = QString::fromStdString(sha->get<std::string>());
                if (!isLowerHex64(hash) || taken.count(hash))
                    continue;
                taken.insert(hash);
                try {
                    auto read = repo->readDecorationBlob(hash);
                    std::optional<QByteArray> bytes = co_await read;
                    if (bytes)
                        package.decorationBlobs.emplace_back(hash, std::move(*bytes));
                } catch (const std::exception& e) {
                    qCWarning(lcVault).noquote() << "[CrossVaultTransfer] Skip decoration blob " + hash.left(8) + "…: " << e.what();
                }
            }
        }
    }

    package.title = record->title;
    package.tags = record->tags;
    package.kind = record->kind;
    package.pinned = record->pinned;
    package.createdMs = record->createdMs;
    if (record->hasNp) {
        package.notePassword = notePassword;
        package.notePasswordHint = record->npHint;
    }
    co_return package;
}

QCoro::Task<SecretKey> CrossVaultTransfer::verifyTargetVaultPassword(QString vaultPath, QString password)
{
    const QDir dir(vaultPath);
    const QString keyFile = dir.filePath(QStringLiteral("mk.json"));
    if (!QFileInfo::exists(keyFile))
        throw VaultError(VaultError::Kind::state, QStringLiteral("mk.json not found in target vault"));
    const ojson json = ojson::parse(readText(keyFile).toStdString());
    const MkKdfParams params = MkKdfParams::fromJson(json);
    if (!params.iterationsInBounds())
        throw VaultError(VaultError::Kind::format, QStringLiteral("mk.json iteration count out of bounds"));
    const QString indexFile = dir.filePath(QStringLiteral("index.json.enc"));
    if (!QFileInfo::exists(indexFile))
        throw VaultError(VaultError::Kind::state,
                         QStringLiteral("The target vault has no index yet, so its password cannot be checked. Open it once first."),
                         QStringLiteral("unverifiable_password"));
    auto derive = VaultCrypto::deriveMk(password, params);
    const SecretKey key = co_await derive;
    try {
        VaultCrypto::decryptTextWithDek(key, readText(indexFile));
    } catch (const std::exception&) {
        throw VaultError(VaultError::Kind::authentication, QStringLiteral("wrong_password"), QStringLiteral("wrong_password"));
    }
    co_return key;
}

QCoro::Task<ImportToVaultResult> CrossVaultTransfer::importNoteToVault(NoteTransferPackage package,
                                                                       bool preserveCreationDate, SecretKey targetMk,
                                                                       QString targetVaultPath, qint64 nowMs)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = nowMs > 0 ? nowMs : QDateTime::currentMSecsSinceEpoch();
    const SecretKey noteKey(VaultCrypto::randBytes(VaultCrypto::kKeyLength));
    ojson wraps = ojson::object();
    wraps["mk"] = VaultCrypto::wrapDek(targetMk, noteKey).toJson();
    if (package.notePassword) {
        // The note keeps its own password in the target: a second wrap of the new key.
        MkKdfParams params;
        params.salt = VaultCrypto::b64e(VaultCrypto::randBytes(VaultCrypto::kSaltLength));
        params.iter = VaultNoteFiles::kNotePasswordIterations;
        auto derive = VaultCrypto::deriveMk(*package.notePassword, params);
        const SecretKey kek = co_await derive;
        ojson np = VaultCrypto::wrapDek(kek, noteKey).toJson();
        np["salt"] = params.salt.toStdString();
        np["iter"] = VaultNoteFiles::kNotePasswordIterations;
        wraps["np"] = std::move(np);
    }

    ojson doc = deepCopyAndReId(package.primaryJson);
    if (auto meta = doc.find("meta"); meta != doc.end() && !meta->is_null()) {
        if (!meta->is_object())
            throw VaultError(VaultError::Kind::type, QStringLiteral("meta is not an object"));
        (*meta)["updated_at"] = now;
        if (!preserveCreationDate)
            (*meta)["created_at"] = now;
    }
    doc["derived"] = nullptr;

    const QDir root(targetVaultPath);
    WrittenFiles written;
    written.mkdir(root.filePath(QStringLiteral("notes")));
    written.write(root.filePath(QStringLiteral("notes/") + id + QStringLiteral(".json.enc")),
                  VaultCrypto::encryptTextWithDek(noteKey, QString::fromStdString(doc.dump())));
    if (!package.attachments.empty()) {
        const QString folder = root.filePath(QStringLiteral("notes/attachments/") + id);
        written.mkdir(folder);
        for (const auto& [name, bytes] : package.attachments) {
            const QString file = QFileInfo(name).fileName();
            if (!EncryptedRepo::isSafeFileName(file)) {
                qCWarning(lcVault) << "[CrossVaultTransfer] Skip attachment with an unsafe name";
                continue;
            }
            written.write(folder + QLatin1Char('/') + file + QStringLiteral(".enc"), VaultCrypto::encryptBytesWithDek(noteKey, bytes));
        }
    }
    if (!package.decorationBlobs.empty()) {
        written.mkdir(root.filePath(QStringLiteral("decoration_blobs")));
        for (const auto& [hash, bytes] : package.decorationBlobs) {
            // The hash becomes a fixed nonce under the target key: it must be that of the bytes.
            if (!isLowerHex64(hash) || VaultCrypto::sha256Hex(bytes) != hash) {
                qCWarning(lcVault).noquote() << "[CrossVaultTransfer] Skip blob with invalid sha256 key: " + hash.left(8);
                continue;
            }
            const QByteArray nonce = QByteArray::fromHex(hash.left(24).toLatin1());
            written.write(root.filePath(QStringLiteral("decoration_blobs/") + hash + QStringLiteral(".png.enc.json")),
                          VaultCrypto::encryptBytesWithDekDeterministic(targetMk, bytes, nonce));
        }
    }

    ojson items = ojson::array();
    const QString indexFile = root.filePath(QStringLiteral("index.json.enc"));
    if (QFileInfo::exists(indexFile)) {
        try {
            const ojson index = ojson::parse(VaultCrypto::decryptTextWithDek(targetMk, readText(indexFile)).toStdString());
            if (!index.is_object())
                throw VaultError(VaultError::Kind::type, QStringLiteral("index is not an object"));
            if (auto it = index.find("items"); it != index.end() && !it->is_null()) {
                for (const ojson& item : *it) {
                    if (!item.is_object())
                        throw VaultError(VaultError::Kind::type, QStringLiteral("index item is not an object"));
                    items.push_back(item);
                }
            }
        } catch (const std::exception& e) {
            qCWarning(lcVault) << "[CrossVaultTransfer] Error reading target index: " << e.what();
            throw VaultError(VaultError::Kind::state, QStringLiteral("Cannot read target vault index: ") + QString::fromUtf8(e.what()));
        }
    }
    IndexRecord record;
    record.id = id;
    record.kind = package.kind;
    record.title = package.title;
    record.tags = package.tags;
    record.hasNp = package.notePassword.has_value();
    record.npHint = record.hasNp ? package.notePasswordHint : std::nullopt;
    record.createdMs = preserveCreationDate ? package.createdMs : now;
    record.updatedMs = now;
    record.wraps = std::move(wraps);
    items.insert(items.begin(), record.toJson());
    ojson index = ojson::object();
    index["version"] = 1;
    index["items"] = std::move(items);
    const QString error = writeFileAtomically(indexFile, VaultCrypto::encryptTextWithDek(targetMk, QString::fromStdString(index.dump())).toUtf8());
    if (!error.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot write the target vault index: ") + error);
    written.committed = true;
    co_return ImportToVaultResult{id};
}

QString CrossVaultTransfer::readVaultLabel(const QString& path)
{
    QFile f(QDir(path).filePath(QStringLiteral(".sync/vault.label")));
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        const QString label = QString::fromUtf8(f.readAll()).trimmed();
        if (!label.isEmpty())
            return label;
    }
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

bool CrossVaultTransfer::isEncryptedVault(const QString& path)
{
    return QFileInfo::exists(QDir(path).filePath(QStringLiteral("mk.json")));
}

} // namespace zn
