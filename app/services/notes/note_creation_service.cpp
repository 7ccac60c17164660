#include "services/notes/note_creation_service.h"

#include "l10n/s.h"
#include "services/signals/signal_service.h"
#include "services/vault/encrypted_repo.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString newBlockUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ojson creationBlock(const std::string& id, const char* type, const QString& text, ojson attrs)
{
    return ojson{{"id", id},
                 {"type", type},
                 {"content", {{"text", text.toStdString()}, {"spans", ojson::array()}}},
                 {"attrs", std::move(attrs)}};
}

} // namespace

NoteCreationService::NoteCreationService() : NoteCreationService(Deps{}) {}

NoteCreationService::NoteCreationService(Deps deps) : _deps(std::move(deps))
{
    if (!_deps.clock)
        _deps.clock = &Clock::system();
}

NoteCreationService::~NoteCreationService()
{
    *_alive = false;
}

NoteCreationService& NoteCreationService::instance()
{
    static NoteCreationService service;
    return service;
}

NoteCreationResult NoteCreationService::createInMemory(const QString& kindText, const SecretKey& masterKey,
                                                       const QStringList& tags, const QString& title,
                                                       const QString& vaultFolder,
                                                       const NoteCreateOptions& options) const
{
    if (masterKey.isNull())
        throw VaultError(VaultError::Kind::state, QStringLiteral("Vault not unlocked"));
    const qint64 created = options.createdMs.value_or(_deps.clock->nowMs());
    const qint64 updated = options.updatedMs.value_or(created);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QByteArray raw = VaultCrypto::randBytes(VaultCrypto::kKeyLength);
    const SecretKey noteKey(raw);
    VaultCrypto::wipe(raw);

    IndexRecord record;
    record.id = id;
    record.kind = kindText;
    record.title = title;
    record.tags = tags;
    record.createdMs = created;
    record.updatedMs = updated;
    record.wraps = ojson::object();
    record.wraps["mk"] = VaultCrypto::wrapDek(masterKey, noteKey).toJson();
    record.origin = options.origin;

    NoteMeta meta(title);
    meta.tags = tags;
    meta.kind = migrateKind(kindText);
    meta.enc = true;
    meta.alg = QStringLiteral("aes-gcm");
    meta.createdMs = created;
    meta.updatedMs = updated;
    meta.origin = options.origin;
    NoteEntry entry(vaultFolder + QStringLiteral("/notes/") + id + QStringLiteral(".md.enc"), std::move(meta), QString(),
                    QDateTime::fromMSecsSinceEpoch(updated), false);
    return NoteCreationResult{std::move(entry), std::move(record), noteKey};
}

NoteInitialDoc NoteCreationService::docFromLines(const QString& content)
{
    static const QRegularExpression task(QStringLiteral("^(\\s*)- \\[([ xX])\\]\\s+(.*)$"));
    static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*)$"));
    static const QRegularExpression numbered(QStringLiteral("^(\\s*)(\\d+)\\.\\s+(.*)$"));
    static const QRegularExpression bullet(QStringLiteral("^(\\s*)[-*+]\\s+(.*)$"));
    static const QRegularExpression quote(QStringLiteral("^>\\s*(.*)$"));
    NoteInitialDoc doc;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const std::string id = newBlockUuid().toStdString();
        doc.root.push_back(id);
        const QString trimmed = line.trimmed();
        // A carriage return left at the end never matches: "$" is the end of the text and
        // "." stops at a line terminator.
        ojson block;
        if (auto m = task.match(line); m.hasMatch()) {
            block = creationBlock(id, "todo_item", m.captured(3),
                                  {{"checked", m.captured(2).trimmed().toLower() == QStringLiteral("x")},
                                   {"indent", m.captured(1).size() / 2}});
        } else if (auto h = heading.match(trimmed); h.hasMatch()) {
            block = creationBlock(id, "heading", h.captured(2), {{"level", h.captured(1).size()}});
        } else if (auto n = numbered.match(line); n.hasMatch()) {
            block = creationBlock(id, "list_item", n.captured(3),
                                  {{"list_type", "ordered"}, {"indent", n.captured(1).size() / 2}});
        } else if (auto b = bullet.match(line); b.hasMatch()) {
            block = creationBlock(id, "list_item", b.captured(2),
                                  {{"list_type", "unordered"}, {"indent", b.captured(1).size() / 2}});
        } else if (auto q = quote.match(trimmed); q.hasMatch()) {
            block = creationBlock(id, "blockquote", q.captured(1), ojson::object());
        } else {
            block = creationBlock(id, "paragraph", line, ojson::object());
        }
        doc.blocks[id] = std::move(block);
    }
    return doc;
}

ojson NoteCreationService::buildPrimaryJson(const IndexRecord& record, const NoteInitialDoc& doc,
                                            const ojson& metaOverrides)
{
    ojson meta = ojson::object();
    meta["title"] = record.title.toStdString();
    meta["created_at"] = record.createdMs;
    meta["updated_at"] = record.updatedMs;
    meta["status"] = "active";
    meta["pinned"] = false;
    meta["kind"] = record.kind.toStdString();
    meta["sort_hints"] = ojson::object();
    meta["flags"] = ojson::object();
    if (record.origin && !record.origin->isEmpty())
        meta["origin"] = record.origin->toStdString();
    if (metaOverrides.is_object()) {
        for (auto it = metaOverrides.begin(); it != metaOverrides.end(); ++it)
            meta[it.key()] = it.value();
    }
    ojson assignments = ojson::array();
    for (const QString& tag : record.tags) {
        assignments.push_back({{"tag_id", tag.toStdString()},
                               {"kind", "static"},
                               {"source", "user"},
                               {"confirmed", true},
                               {"created_at", record.createdMs}});
    }
    ojson out = ojson::object();
    out["format"] = "duzovu.primary";
    out["schema_version"] = 2;
    out["note_id"] = record.id.toStdString();
    out["meta"] = std::move(meta);
    out["doc"] = {{"payload_kind", "blocks_v2_primary"}, {"root", doc.root}, {"blocks", doc.blocks}};
    out["security"] = {{"secondary_lock", {{"required", false}, {"title_visible", true}, {"cache_policy", "session"}}},
                       {"access", ojson::object()},
                       {"rules_version", 1}};
    out["resources"] = {{"registry_version", 1},
                        {"items", ojson::object()},
                        {"inline_refs", ojson::array()},
                        {"attachments", ojson::array()}};
    out["refs"] = {{"declared", ojson::object()}};
    out["tags"] = {{"assignments", std::move(assignments)},
                   {"policy", {{"dynamic_enabled", true}, {"allow_multi_parent", false}}},
                   {"styles", ojson::object()}};
    return out;
}

QCoro::Task<void> NoteCreationService::persistToStorage(NoteCreationResult result, NotePersistOptions options)
{
    const std::shared_ptr<bool> alive = _alive;
    const quint64 serial = ++_nextWrite;
    auto done = std::make_shared<Completion>();
    _inflight.emplace(serial, done);
    std::exception_ptr error;
    try {
        auto run = write(std::move(result), std::move(options));
        co_await run;
    } catch (...) {
        error = std::current_exception();
    }
    if (*alive)
        _inflight.erase(serial);
    if (error) {
        done->fail(error);
        std::rethrow_exception(error);
    }
    done->complete();
}

QCoro::Task<void> NoteCreationService::write(NoteCreationResult result, NotePersistOptions options)
{
    SignalService* signals = _deps.signals ? _deps.signals : &SignalService::instance();
    std::function<EncryptedRepo*()> repoOf = _deps.repo;
    try {
        EncryptedRepo* repo = options.repo ? options.repo : repoOf ? repoOf() : nullptr;
        if (!repo)
            repo = &EncryptedRepo::to();
        NoteInitialDoc doc;
        if (options.initialDoc) {
            doc = *options.initialDoc;
        } else if (options.initialContent && !options.initialContent->isEmpty()) {
            doc = docFromLines(*options.initialContent);
        } else {
            const std::string id = newBlockUuid().toStdString();
            doc.root.push_back(id);
            doc.blocks[id] = creationBlock(id, "paragraph", QString(), ojson::object());
        }
        const ojson primary = buildPrimaryJson(result.record, doc, options.metaOverrides);
        auto encrypt = VaultCrypto::encryptTextAuto(result.noteKey, QString::fromStdString(primary.dump()));
        const QString envelope = co_await encrypt;
        const QString folder = QFileInfo(result.entry.filePath).absolutePath();
        auto save = repo->atomicSavePublic(QDir(folder).filePath(result.record.id + QStringLiteral(".json.enc")),
                                           envelope);
        co_await save;
        repo->insertIndexRecord(result.record);
        if (!options.deferIndexSave) {
            auto saveIndex = repo->saveIndexPublic();
            co_await saveIndex;
        }
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcNotes) << "[NoteService] note persist failed:" << text;
        signals->emitSignal(SignalType::error,
                            S::isZh() ? QStringLiteral("笔记持久化失败: ") + text : QStringLiteral("Note persist failed: ") + text);
        throw;
    }
}

QCoro::Task<void> NoteCreationService::awaitInflightPersists()
{
    std::vector<std::shared_ptr<Completion>> running;
    for (const auto& [serial, done] : _inflight)
        running.push_back(done);
    std::exception_ptr first;
    for (const auto& done : running) {
        try {
            co_await done->wait();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace zn
