// Index hygiene: records without a note file (orphans) and records that came from
// another vault (foreign). A record is only removed when no note file of its id exists
// anywhere in the vault, and every removed record is kept first, sealed under the vault
// data key, in .keyguard/quarantine: a note file that turns up later still has its key.
#include "services/vault/encrypted_repo_hygiene.h"

#include "services/vault/vault_context.h"
#include "services/vault/vault_index_store.h"

#include "l10n/s.h"
#include "services/vault/vault_file_ops.h"
#include "services/vault/encrypted_repo_internal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;
using RecordPtr = std::shared_ptr<IndexRecord>;
using vault_hygiene::NoteFileTest;

bool safeTest(const vault_hygiene::NoteFileTest& test, const QString& id, bool trashed)
{
    try {
        return test ? test(id, trashed) : true; // without a test nothing is provably gone
    } catch (...) {
        return true; // unsure: the record stays
    }
}

bool foreign(const SecretKey& mk, const QString& id, const ojson* mkWrap, const vault_hygiene::NoteFileTest& test,
             bool trashed)
{
    if (id.isEmpty())
        return false;
    if (mkWrap && mkWrap->is_object()) {
        try {
            VaultCrypto::unwrapDek(mk, Wrapped::fromJson(*mkWrap));
            return false;
        } catch (...) {
            qCDebug(lcVault) << "the key wrap did not open under the master key:" << repo_detail::currentErrorText();
        }
    }
    return !safeTest(test, id, trashed);
}

QString itemId(const ojson& item)
{
    auto it = item.find("id");
    if (it == item.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Every place a note file of the id can be: current and legacy files, in the notes
// folder and in the trash (a move that was cut short leaves it on the other side).
// An id that cannot name a file counts as present: nothing is removed on a guess.
bool anyNoteFileExists(const VaultContext& ctx, const QString& id)
{
    if (!VaultContext::isValidNoteId(id))
        return true;
    for (const QString& dir : {ctx.notesDir, ctx.trashDir})
        for (const char* suffix : {".json.enc", ".md.enc", ".md"})
            if (VaultFileOps::existsOrThrow(dir + u'/' + id + QLatin1String(suffix)))
                return true;
    return false;
}

QList<RecordPtr> foreignRecords(const VaultContext* ctx)
{
    const NoteFileTest test = [ctx](const QString& id, bool /*trashed*/) { return anyNoteFileExists(*ctx, id); };
    QList<RecordPtr> out;
    for (const RecordPtr& r : ctx->records) {
        const ojson* wrap = r->hasWrap("mk") ? &r->wraps["mk"] : nullptr;
        if (foreign(ctx->mk, r->id, wrap, test, r->trashed))
            out.append(r);
    }
    return out;
}

QCoro::Task<void> quarantineRecords(VaultContext* ctx, QList<RecordPtr> records, QString reason)
{
    // Under the data key, which a password change does not replace.
    if (ctx->vaultDek.isNull())
        throw VaultError(VaultError::Kind::state,
                         S::tr(QStringLiteral("The removed index entries cannot be kept aside (no vault data key); "
                                              "nothing was removed."),
                               QStringLiteral("无法保留被移除的索引条目（缺少笔记库数据密钥）；未移除任何内容。")),
                         QStringLiteral("quarantine_unavailable"));
    ojson items = ojson::array();
    for (const RecordPtr& r : std::as_const(records))
        items.push_back(r->toJson());
    ojson payload = ojson::object();
    payload["reason"] = reason.toStdString();
    payload["removed_ms"] = ctx->now();
    payload["items"] = std::move(items);
    const std::string json = payload.dump();
    const QString envelope = VaultCrypto::encryptBytesWithDek(ctx->vaultDek, QByteArrayView(json.data(), qsizetype(json.size())));
    const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-"))
                         + VaultCrypto::randBytes(4).toHex() + QStringLiteral(".enc");
    const QString dir = ctx->keyguardDir + QStringLiteral("/quarantine");
    QDir().mkpath(dir);
    auto write = ctx->writeAtomic(dir + u'/' + name, envelope);
    co_await write;
}

QCoro::Task<int> removeRecordsKeepingQuarantine(VaultContext* ctx, VaultIndexStore* index, QList<RecordPtr> records,
                                               QString reason)
{
    auto keep = quarantineRecords(ctx, records, reason);
    co_await keep;
    QSet<IndexRecord*> gone;
    for (const RecordPtr& r : std::as_const(records))
        gone.insert(r.get());
    QList<RecordPtr> rest;
    for (const RecordPtr& r : std::as_const(ctx->records))
        if (!gone.contains(r.get()))
            rest.append(r);
    ctx->records = rest;
    auto save = index->save();
    co_await save;
    co_return int(records.size());
}

} // namespace

namespace vault_hygiene {

QCoro::Task<bool> isForeignVaultItem(SecretKey mk, QString id, std::optional<ojson> mkWrap, NoteFileTest noteFileExists,
                                     bool trashed)
{
    co_return foreign(mk, id, mkWrap ? &*mkWrap : nullptr, noteFileExists, trashed);
}

QCoro::Task<ojson> filterDecryptableItems(SecretKey mk, ojson items, NoteFileTest noteFileExists)
{
    ojson kept = ojson::array();
    if (!items.is_array())
        co_return kept;
    for (const ojson& item : items) {
        const ojson* wrap = nullptr;
        bool trashed = false;
        if (item.is_object()) {
            if (auto w = item.find("wraps"); w != item.end() && w->is_object())
                if (auto m = w->find("mk"); m != w->end())
                    wrap = &*m;
            if (auto t = item.find("trashed"); t != item.end() && t->is_boolean())
                trashed = t->get<bool>();
        }
        const QString id = item.is_object() ? itemId(item) : QString();
        if (!foreign(mk, id, wrap, noteFileExists, trashed))
            kept.push_back(item);
    }
    co_return kept;
}

QCoro::Task<ojson> filterOwnVaultItems(VaultContext* ctx, ojson items)
{
    if (ctx->mk.isNull() || ctx->rotationInProgress)
        co_return items;
    auto filter = filterDecryptableItems(ctx->mk, items, [ctx](const QString& id, bool /*trashed*/) {
        return anyNoteFileExists(*ctx, id);
    });
    co_return co_await filter;
}

QCoro::Task<ForeignDiagnosis> diagnoseForeignIndexEntries(VaultContext* ctx)
{
    if (ctx->mk.isNull())
        throw VaultError(VaultError::Kind::state, QStringLiteral("Vault not unlocked (no MK) — cannot diagnose."),
                         QStringLiteral("locked"));
    ForeignDiagnosis diagnosis;
    for (const RecordPtr& r : foreignRecords(ctx))
        diagnosis.entries.append(ForeignEntry{r->id, r->title});
    diagnosis.scannedCount = int(ctx->records.size());
    co_return diagnosis;
}

QCoro::Task<int> purgeForeignIndexEntries(VaultContext* ctx, VaultIndexStore* index)
{
    if (ctx->mk.isNull())
        throw VaultError(VaultError::Kind::state, QStringLiteral("Vault not unlocked (no MK) — cannot purge."),
                         QStringLiteral("locked"));
    const QList<RecordPtr> found = foreignRecords(ctx);
    if (found.isEmpty())
        co_return 0;
    auto remove = removeRecordsKeepingQuarantine(ctx, index, found, QStringLiteral("foreign"));
    co_return co_await remove;
}

QCoro::Task<int> pruneOrphanedRecords(VaultContext* ctx, VaultIndexStore* index)
{
    if (ctx->mk.isNull())
        co_return 0;
    int checked = 0;
    QList<RecordPtr> orphans;
    for (const RecordPtr& r : std::as_const(ctx->records)) {
        if (r->trashed)
            continue;
        ++checked;
        if (!anyNoteFileExists(*ctx, r->id))
            orphans.append(r);
    }
    if (orphans.isEmpty())
        co_return 0;
    const double ratio = double(orphans.size()) / double(checked);
    if (orphans.size() == checked || (orphans.size() >= 4 && ratio >= 0.5)) {
        qCWarning(lcVault).noquote() << (QStringLiteral("pruneOrphanedRecords ABORTED: %1/%2 records appear orphaned (ratio %3); treating "
                           "as transient filesystem-view false-negative — index left intact. notesDir=%4")
                .arg(orphans.size())
                .arg(checked)
                .arg(ratio, 0, 'f', 2)
                .arg(ctx->notesDir));
        co_return 0;
    }
    QStringList ids;
    for (const RecordPtr& r : std::as_const(orphans))
        ids.append(r->id);
    qCInfo(lcVault).noquote() << (QStringLiteral("pruneOrphanedRecords removing %1 orphan(s): %2")
            .arg(orphans.size())
            .arg(ids.join(QStringLiteral(", "))));
    auto remove = removeRecordsKeepingQuarantine(ctx, index, orphans, QStringLiteral("orphan"));
    co_return co_await remove;
}

} // namespace vault_hygiene
} // namespace zn
