#include "services/notes/note_service.h"

#include "services/vault/vault_paths.h"
#include "models/json_read.h"
#include "services/notes/note_service_internal.h"
#include "services/notes/note_text.h"
#include "utils/app_paths.h"
#include "utils/atomic_file.h"
#include "utils/log_categories.h"
#include "utils/sha256.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zn {

using nlohmann::ordered_json;
using note_service_detail::compactText;
using note_service_detail::errorText;
using note_service_detail::indexFieldsOf;

// ---- drafts ---------------------------------------------------------------------------

QCoro::Task<QByteArray> NoteFileStore::encryptDraftBytesWithNoteDek(QByteArray utf8, QString noteId)
{
    auto encrypting = encryptDraftPayloadWithNoteDek(QString::fromUtf8(utf8), std::move(noteId));
    const QString envelope = co_await encrypting;
    co_return envelope.toUtf8();
}

QString NoteService::draftRootDir() const
{
    const QString root = _deps.draftRoot.isEmpty() ? AppPaths::applicationSupportDir() + QStringLiteral("/drafts")
                                                   : _deps.draftRoot;
    if (!QDir(root).exists()) {
        QDir().mkpath(root);
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return root;
}

QString NoteService::draftKeyForNote(const NoteEntry& entry) const
{
    return sha256HexOfText(canonVaultPathForKey(entry.filePath));
}

QStringList NoteService::legacyDraftKeysFor(const NoteEntry& entry) const
{
    const QString current = draftKeyForNote(entry);
    QStringList keys;
    for (const QString& path : {entry.filePath, canonVaultPathForKey(entry.filePath)})
        for (const auto& spelling : vaultPathSpellings(path)) {
            const QString key = sha256HexOfText(spelling);
            if (key != current && !keys.contains(key))
                keys.append(key);
        }
    return keys;
}

QString NoteService::draftFileForNote(const NoteEntry& entry) const
{
    const QDir root(draftRootDir());
    const QString current = root.filePath(draftKeyForNote(entry) + QStringLiteral(".draft.json.enc"));
    if (QFile::exists(current))
        return current;
    for (const auto& key : legacyDraftKeysFor(entry)) {
        const QString legacy = root.filePath(key + QStringLiteral(".draft.json.enc"));
        if (!QFile::exists(legacy))
            continue;
        return QFile::rename(legacy, current) ? current : legacy;
    }
    return current;
}

QString NoteService::computeBaseMarkdownHash(const NoteEntry& entry)
{
    return sha256HexOfText(serializeNote(entry.meta, entry.text()));
}

QString NoteService::baseMarkdownHashOf(const NoteEntry& entry)
{
    // Drafts arrive with every pause in typing, mostly against the same stored note: its
    // hash is reused while the metadata lines and the body are unchanged.
    const QString head = serializeNote(entry.meta, QString());
    const QString body = entry.text();
    if (_baseHashMemo.hash.isEmpty() || _baseHashMemo.head != head || _baseHashMemo.body != body)
        _baseHashMemo = {head, body, computeBaseMarkdownHash(entry)};
    return _baseHashMemo.hash;
}

QCoro::Task<void> NoteService::saveDraftPayloadJson(NoteEntry entry, QString draftJsonText, bool encrypt)
{
    const QString path = draftFileForNote(entry);
    const QString baseHash = baseMarkdownHashOf(entry);
    ordered_json draft;
    try {
        draft = ordered_json::parse(draftJsonText.toStdString());
    } catch (const std::exception&) {
        // Not the parse error's text: it quotes note content.
        qCWarning(lcNotes) << "draft not saved: not JSON";
        co_return;
    }
    if (!draft.is_object()) {
        qCWarning(lcNotes) << "draft not saved: not a JSON object";
        co_return;
    }
    if (!draft.contains("format"))
        draft["format"] = "duzovu.draft";
    if (!draft.contains("schema_version"))
        draft["schema_version"] = 1;
    draft["base_markdown_hash"] = json::u8(baseHash);
    draft["updated_at"] = now();
    auto storing = storeDraftBytes(std::move(entry), path, compactText(draft).toUtf8(), encrypt);
    co_await storing;
}

QByteArray NoteService::draftTextForDoc(const NoteEntry& entry, std::string_view docJson)
{
    const QByteArray baseHash = baseMarkdownHashOf(entry).toUtf8(); // hex: nothing to escape
    // The members in the order the parsing path keeps them: the editor's header, then the hash.
    QByteArray text;
    text.reserve(qsizetype(docJson.size()) + 200);
    text += R"({"format":"duzovu.draft","schema_version":1,"payload_kind":"blocks_v1_sub","updated_at":)";
    text += QByteArray::number(now());
    text += R"(,"doc":)";
    text += QByteArrayView(docJson.data(), qsizetype(docJson.size()));
    text += R"(,"base_markdown_hash":")";
    text += baseHash;
    text += R"("})";
    return text;
}

QCoro::Task<void> NoteService::saveDraftDocJson(NoteEntry entry, QByteArray docJson, bool encrypt)
{
    QByteArray text = draftTextForDoc(entry, std::string_view(docJson.constData(), size_t(docJson.size())));
    auto saving = saveDraftText(std::move(entry), std::move(text), encrypt);
    co_await saving;
}

QCoro::Task<void> NoteService::saveDraftText(NoteEntry entry, QByteArray draftText, bool encrypt)
{
    const QString path = draftFileForNote(entry);
    auto storing = storeDraftBytes(std::move(entry), path, std::move(draftText), encrypt);
    co_await storing;
}

QCoro::Task<void> NoteService::storeDraftBytes(NoteEntry entry, QString path, QByteArray utf8, bool encrypt)
{
    // A draft holds the whole note: while a vault is open every draft is encrypted with the
    // note's key, and without a key there is no draft (never a plain copy).
    if (encrypt || _deps.store) {
        if (!_deps.store)
            throw NoteStoreError("Vault not unlocked: write prohibited");
        const AliveFlag alive = _alive;
        const QString noteId = entry.id();
        auto encrypting = _deps.store->encryptDraftBytesWithNoteDek(std::move(utf8), noteId);
        utf8 = co_await encrypting;
        if (!*alive)
            throw NoteStoreError("Draft not saved: the note service was closed");
    }
    rememberDraftForVault(QFileInfo(path).completeBaseName().section(u'.', 0, 0));
    auto saving = _drafts->save(path, std::move(utf8));
    co_await saving;
}

QCoro::Task<std::optional<QString>> NoteService::tryReadDraftPayloadJson(NoteEntry entry, bool decrypt,
                                                                        std::optional<QString> npPassword)
{
    const QString path = draftFileForNote(entry);
    if (!QFile::exists(path))
        co_return std::nullopt;
    if (entry.meta.hasNp && !npPassword)
        co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    if (!decrypt && !_deps.store)
        co_return text;
    if (!_deps.store)
        co_return std::nullopt;
    try {
        const QString noteId = entry.id();
        auto decrypting = _deps.store->decryptDraftPayloadWithNoteDek(noteId, text, npPassword);
        co_return co_await decrypting;
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "a draft could not be decrypted:" << errorText(e);
        co_return std::nullopt;
    }
}

bool NoteService::isDraftMatchingBase(const QString& draftJsonText, const NoteEntry& entry) const
{
    try {
        const auto draft = ordered_json::parse(draftJsonText.toStdString());
        if (!draft.is_object() || !draft.contains("base_markdown_hash") || !draft["base_markdown_hash"].is_string())
            return false;
        const QString hash = json::qs(draft["base_markdown_hash"].get<std::string>());
        return !hash.isEmpty() && hash == computeBaseMarkdownHash(entry);
    } catch (const std::exception&) {
        qCDebug(lcNotes) << "draft does not parse, so it matches no base";
        return false;
    }
}

QCoro::Task<void> NoteService::deleteDraft(NoteEntry entry)
{
    const QString path = draftFileForNote(entry);
    _drafts->cancel(path);
    if (QFile::exists(path))
        QFile::remove(path);
    co_return;
}

namespace {
QString vaultDraftListPath(const QString& root) { return QDir(root).filePath(QStringLiteral("vault_drafts.json")); }

ordered_json readVaultDraftList(const QString& root)
{
    QFile f(vaultDraftListPath(root));
    if (!f.open(QIODevice::ReadOnly))
        return ordered_json::object();
    try {
        auto j = ordered_json::parse(f.readAll().toStdString());
        return j.is_object() ? j : ordered_json::object();
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "the list of drafts per vault does not parse, starting a new one:" << errorText(e);
        return ordered_json::object();
    }
}
} // namespace

void NoteService::rememberDraftForVault(const QString& draftKey)
{
    // Only hashes are listed: which drafts belong to which vault, never what they hold.
    if (_deps.vaultRoot.isEmpty())
        return;
    // Every keystroke's draft passes here: a key already listed is not read from disk again.
    const QString memo = _deps.vaultRoot + QLatin1Char('\n') + draftKey;
    if (_listedDraftKeys.contains(memo))
        return;
    const QString root = draftRootDir();
    ordered_json list = readVaultDraftList(root);
    const std::string vaultKey = sha256HexOfText(canonVaultPathForKey(_deps.vaultRoot)).toStdString();
    ordered_json& keys = list[vaultKey];
    if (!keys.is_array())
        keys = ordered_json::array();
    for (const auto& k : keys)
        if (k == draftKey.toStdString()) {
            _listedDraftKeys.insert(memo);
            return;
        }
    keys.push_back(draftKey.toStdString());
    const QString error = writeFileAtomically(vaultDraftListPath(root), QByteArray::fromStdString(list.dump()));
    if (!error.isEmpty())
        qCWarning(lcNotes) << "the list of drafts per vault was not saved:" << error;
    else
        _listedDraftKeys.insert(memo);
}

void NoteService::removeDraftsForVault(const QString& vaultRoot)
{
    _listedDraftKeys.clear();
    const QString root = draftRootDir();
    ordered_json list = readVaultDraftList(root);
    const std::string vaultKey = sha256HexOfText(canonVaultPathForKey(vaultRoot)).toStdString();
    if (!list.contains(vaultKey))
        return;
    for (const auto& k : list[vaultKey]) {
        if (!k.is_string())
            continue;
        const QString key = json::qs(k.get<std::string>());
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (!hex.match(key).hasMatch())
            continue;
        const QString path = QDir(root).filePath(key + QStringLiteral(".draft.json.enc"));
        _drafts->cancel(path);
        QFile::remove(path);
    }
    list.erase(vaultKey);
    const QString error = writeFileAtomically(vaultDraftListPath(root), QByteArray::fromStdString(list.dump()));
    if (!error.isEmpty())
        qCWarning(lcNotes) << "the list of drafts per vault was not saved:" << error;
}

} // namespace zn
