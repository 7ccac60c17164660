#include "services/notes/note_api.h"

#include "services/vault/encrypted_repo.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QUuid>

#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString cutAndStrip(const QString& text, qsizetype limit)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    return text.left(limit).remove(tags).trimmed();
}

// One batch note's fields, read strictly: a value of the wrong type fails the note.
std::optional<QString> batchText(const ojson& note, const char* key)
{
    auto it = note.find(key);
    if (it == note.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw NoteApiError(QStringLiteral("type '%1' is not a subtype of type 'String?' (field \"%2\")")
                               .arg(QString::fromLatin1(it->type_name()), QString::fromLatin1(key)));
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> batchFlag(const ojson& note, const char* key)
{
    auto it = note.find(key);
    if (it == note.end() || it->is_null())
        return std::nullopt;
    if (!it->is_boolean())
        throw NoteApiError(QStringLiteral("type '%1' is not a subtype of type 'bool?' (field \"%2\")")
                               .arg(QString::fromLatin1(it->type_name()), QString::fromLatin1(key)));
    return it->get<bool>();
}

ojson paragraphDoc(NoteInitialDoc& doc)
{
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    doc.root.push_back(id);
    doc.blocks[id] = {{"id", id},
                      {"type", "paragraph"},
                      {"content", {{"text", ""}, {"spans", ojson::array()}}},
                      {"attrs", ojson::object()}};
    return doc.blocks[id];
}

} // namespace

namespace input_sanitizer {
QString sanitizeTitle(const QString& text) { return cutAndStrip(text, 500); }
QString sanitizeSubtitle(const QString& text) { return cutAndStrip(text, 200); }
QString sanitizeTagName(const QString& text) { return cutAndStrip(text, 100); }
} // namespace input_sanitizer

ojson NoteApiCreateResult::toJson() const
{
    ojson tagList = ojson::array();
    for (const NoteApiTag& t : tags)
        tagList.push_back({{"id", t.id.toStdString()}, {"name", t.name.toStdString()}});
    ojson out = {{"id", id.toStdString()},
                 {"title", title.toStdString()},
                 {"tags", std::move(tagList)},
                 {"kind", kind.toStdString()},
                 {"createdMs", createdMs}};
    if (status)
        out["status"] = *status;
    return out;
}

NoteApi::NoteApi(Deps deps) : _deps(std::move(deps)) {}

EncryptedRepo& NoteApi::repo() const
{
    EncryptedRepo* r = _deps.repo ? _deps.repo() : nullptr;
    return r ? *r : EncryptedRepo::to();
}

qint64 NoteApi::now() const
{
    return _deps.nowMs ? _deps.nowMs() : Clock::system().nowMs();
}

QString NoteApi::defaultTitle(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

std::optional<qint64> NoteApi::parseDueDate(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt.toMSecsSinceEpoch();
}

QList<NoteApiTag> NoteApi::tagsOf(const QStringList& names) const
{
    QList<NoteApiTag> out;
    for (const QString& raw : names) {
        const QString name = input_sanitizer::sanitizeTagName(raw);
        if (name.isEmpty())
            continue;
        const QString id = _deps.ensureTag ? _deps.ensureTag(name) : name;
        const std::optional<QString> shown = _deps.tagName ? _deps.tagName(id) : std::nullopt;
        out.append(NoteApiTag{id, shown.value_or(id)});
    }
    return out;
}

NoteInitialDoc NoteApi::convert(const QString& markdown, const WikiLinkResolver& resolve) const
{
    if (!_deps.markdownToBlocks)
        throw NoteApiError(QStringLiteral("Markdown conversion is not available"));
    return _deps.markdownToBlocks(markdown, resolve);
}

QCoro::Task<NoteApiCreateResult> NoteApi::apiCreateNote(NoteApiCreateRequest request)
{
    EncryptedRepo& r = repo();
    if (r.masterKey().isNull())
        throw NoteApiError(QStringLiteral("Vault not unlocked"));
    const QString title = request.title.isEmpty() ? defaultTitle(QDateTime::fromMSecsSinceEpoch(now()))
                                                  : input_sanitizer::sanitizeTitle(request.title);
    const QList<NoteApiTag> tags = tagsOf(request.tags);
    QStringList tagIds;
    for (const NoteApiTag& t : tags)
        tagIds.append(t.id);
    NoteCreationService* creation = _deps.creation ? _deps.creation : &NoteCreationService::instance();
    NoteCreateOptions createOptions;
    createOptions.createdMs = now();
    NoteCreationResult made =
        creation->createInMemory(request.kind, r.masterKey(), tagIds, title, r.rootPath(), createOptions);

    NotePersistOptions options;
    options.deferIndexSave = request.deferIndexSave;
    ojson& meta = options.metaOverrides;
    if (request.pinned)
        meta["pinned"] = true;
    if (request.headerPreset)
        meta["header_preset_id"] = request.headerPreset->toStdString();
    if (request.subtitle)
        meta["subtitle"] = input_sanitizer::sanitizeSubtitle(*request.subtitle).toStdString();
    if (request.dropCap)
        meta["drop_cap_enabled"] = *request.dropCap;
    if (request.coverImageId)
        meta["cover_image_id"] = request.coverImageId->toStdString();
    if (request.dueDate) {
        if (const auto due = parseDueDate(*request.dueDate))
            meta["dueDateMs"] = *due;
    }
    if (request.taskStatus)
        meta["taskStatus"] = request.taskStatus->toStdString();
    if (request.taskPriority)
        meta["taskPriority"] = request.taskPriority->toStdString();
    if (request.styleOverride || request.paperStyle) {
        ojson style = request.styleOverride && request.styleOverride->is_object() ? *request.styleOverride
                                                                                   : ojson::object();
        if (request.paperStyle)
            style["paper_style"] = request.paperStyle->toStdString();
        if (!style.empty()) {
            const std::optional<NoteStyleOverride> parsed = NoteStyleOverride::fromJson(style);
            const ojson normalised = parsed ? parsed->toJson() : ojson::object();
            if (!normalised.empty())
                meta["style_override"] = normalised;
        }
    }
    if (request.content && !request.content->isEmpty())
        options.initialDoc = convert(*request.content, request.resolveWikiLink);

    NoteApiCreateResult result{made.record.id, title, tags, request.kind, made.record.createdMs, std::nullopt};
    auto persist = creation->persistToStorage(std::move(made), std::move(options));
    co_await persist;
    co_return result;
}

QCoro::Task<ojson> NoteApi::apiCreateNoteBatch(ojson notes, WikiLinkResolver resolve)
{
    EncryptedRepo& r = repo();
    if (r.masterKey().isNull())
        throw NoteApiError(QStringLiteral("Vault not unlocked"));
    if (!notes.is_array())
        throw NoteApiError(QStringLiteral("notes must be a list"));
    const QString vaultRoot = r.rootPath();
    NoteCreationService* creation = _deps.creation ? _deps.creation : &NoteCreationService::instance();

    // Every note's tags first, in request order: a "tags" of the wrong type fails the batch.
    std::vector<QList<NoteApiTag>> tagsPerNote;
    for (const ojson& note : notes) {
        QStringList names;
        if (note.is_object()) {
            auto it = note.find("tags");
            if (it != note.end() && !it->is_null()) {
                if (!it->is_array())
                    throw NoteApiError(QStringLiteral("tags must be a list of texts"));
                for (const ojson& name : *it) {
                    if (!name.is_string())
                        throw NoteApiError(QStringLiteral("tags must be a list of texts"));
                    names.append(QString::fromStdString(name.get<std::string>()));
                }
            }
        }
        tagsPerNote.push_back(tagsOf(names));
    }

    struct Prep {
        QString title;
        IndexRecord record;
        QString path;
        QString envelope;
        NoteApiCreateResult result;
        std::optional<QString> failure;
    };
    std::vector<Prep> preps;
    for (size_t i = 0; i < notes.size(); ++i) {
        const ojson& note = notes[i];
        Prep prep;
        try {
            if (!note.is_object())
                throw NoteApiError(QStringLiteral("a note must be a map"));
            prep.title = batchText(note, "title").value_or(QString());
            const QString content = batchText(note, "content").value_or(QString());
            const QString kind = batchText(note, "kind").value_or(QStringLiteral("journal"));
            const bool pinned = batchFlag(note, "pinned").value_or(false);
            const auto headerPreset = batchText(note, "headerPreset");
            const auto subtitle = batchText(note, "subtitle");
            const auto dropCap = batchFlag(note, "dropCap");
            const auto cover = batchText(note, "coverImageId");
            const auto dueDate = batchText(note, "dueDate");
            const auto taskStatus = batchText(note, "taskStatus");
            const auto taskPriority = batchText(note, "taskPriority");
            const auto paperStyle = batchText(note, "paperStyle");
            const QString title = prep.title.isEmpty() ? defaultTitle(QDateTime::fromMSecsSinceEpoch(now()))
                                                       : input_sanitizer::sanitizeTitle(prep.title);
            QStringList tagIds;
            for (const NoteApiTag& t : tagsPerNote[i])
                tagIds.append(t.id);
            NoteCreateOptions createOptions;
            createOptions.createdMs = now();
            NoteCreationResult made = creation->createInMemory(kind, r.masterKey(), tagIds, title, vaultRoot,
                                                               createOptions);
            NoteInitialDoc doc;
            if (!content.isEmpty())
                doc = convert(content, resolve);
            else
                paragraphDoc(doc);
            ojson meta = ojson::object();
            meta["title"] = title.toStdString();
            meta["created_at"] = made.record.createdMs;
            meta["updated_at"] = made.record.createdMs;
            meta["status"] = "active";
            meta["pinned"] = pinned;
            meta["kind"] = kind.toStdString();
            if (headerPreset)
                meta["header_preset_id"] = headerPreset->toStdString();
            if (subtitle)
                meta["subtitle"] = input_sanitizer::sanitizeSubtitle(*subtitle).toStdString();
            if (dropCap)
                meta["drop_cap_enabled"] = *dropCap;
            if (cover)
                meta["cover_image_id"] = cover->toStdString();
            if (dueDate) {
                if (const auto due = parseDueDate(*dueDate))
                    meta["dueDateMs"] = *due;
            }
            if (taskStatus)
                meta["taskStatus"] = taskStatus->toStdString();
            if (taskPriority)
                meta["taskPriority"] = taskPriority->toStdString();
            if (paperStyle)
                meta["style_override"] = {{"paper_style", paperStyle->toStdString()}};
            meta["sort_hints"] = ojson::object();
            meta["flags"] = ojson::object();
            ojson primary = NoteCreationService::buildPrimaryJson(made.record, doc, ojson::object());
            primary["meta"] = std::move(meta);
            prep.envelope = VaultCrypto::encryptTextWithDek(made.noteKey, QString::fromStdString(primary.dump()));
            prep.path = QDir(vaultRoot).filePath(QStringLiteral("notes/") + made.record.id + QStringLiteral(".json.enc"));
            prep.result = NoteApiCreateResult{made.record.id, title, tagsPerNote[i], kind, made.record.createdMs, 201};
            prep.record = std::move(made.record);
        } catch (const std::exception& e) {
            prep.failure = QString::fromUtf8(e.what());
        }
        preps.push_back(std::move(prep));
    }

    // Writes in groups of 8, each group at once.
    constexpr size_t kBatchWriteGroup = 8;
    std::vector<size_t> toWrite;
    for (size_t i = 0; i < preps.size(); ++i)
        if (!preps[i].failure)
            toWrite.push_back(i);
    for (size_t start = 0; start < toWrite.size(); start += kBatchWriteGroup) {
        std::vector<std::pair<size_t, QCoro::Task<void>>> group;
        for (size_t k = start; k < std::min(toWrite.size(), start + kBatchWriteGroup); ++k)
            group.emplace_back(toWrite[k], r.atomicSavePublic(preps[toWrite[k]].path, preps[toWrite[k]].envelope));
        for (auto& [index, task] : group) {
            try {
                co_await task;
            } catch (const std::exception& e) {
                preps[index].failure = QString::fromUtf8(e.what());
            }
        }
    }

    ojson results = ojson::array();
    int written = 0;
    for (Prep& prep : preps) {
        if (prep.failure) {
            results.push_back({{"title", prep.title.toStdString()}, {"error", prep.failure->toStdString()}, {"status", 500}});
            continue;
        }
        r.insertIndexRecord(prep.record);
        results.push_back(prep.result.toJson());
        ++written;
    }
    if (written > 0) {
        auto save = r.saveIndexPublic();
        co_await save;
    }
    co_return ojson{{"results", std::move(results)}, {"successCount", written}};
}

QCoro::Task<void> NoteApi::splice(QString markdown, QString noteId, WikiLinkResolver resolve, Splice how)
{
    EncryptedRepo& r = repo();
    auto read = r.readPrimaryJson(noteId);
    std::optional<ojson> primary = co_await read;
    if (!primary)
        throw NoteApiError(QStringLiteral("Note not found: ") + noteId);
    const NoteInitialDoc added = convert(markdown, resolve);
    ojson doc = primary->contains("doc") && (*primary)["doc"].is_object() ? (*primary)["doc"] : ojson::object();
    ojson root = doc.contains("root") && doc["root"].is_array() ? doc["root"] : ojson::array();
    ojson blocks = doc.contains("blocks") && doc["blocks"].is_object() ? doc["blocks"] : ojson::object();
    switch (how) {
    case Splice::append:
        for (const ojson& id : added.root)
            root.push_back(id);
        blocks.update(added.blocks);
        break;
    case Splice::prepend: {
        ojson next = added.root;
        for (const ojson& id : root)
            next.push_back(id);
        root = std::move(next);
        blocks.update(added.blocks);
        break;
    }
    case Splice::replace:
        root = added.root;
        blocks = added.blocks;
        break;
    }
    doc["root"] = std::move(root);
    doc["blocks"] = std::move(blocks);
    (*primary)["doc"] = std::move(doc);
    if (primary->contains("meta") && (*primary)["meta"].is_object())
        (*primary)["meta"]["updated_at"] = now();
    auto write = r.writePrimaryJson(noteId, *primary);
    co_await write;
}

QCoro::Task<void> NoteApi::apiAppendToNote(QString markdown, QString noteId, WikiLinkResolver resolve)
{
    auto run = splice(std::move(markdown), std::move(noteId), std::move(resolve), Splice::append);
    co_await run;
}

QCoro::Task<void> NoteApi::apiPrependToNote(QString markdown, QString noteId, WikiLinkResolver resolve)
{
    auto run = splice(std::move(markdown), std::move(noteId), std::move(resolve), Splice::prepend);
    co_await run;
}

QCoro::Task<void> NoteApi::apiReplaceContent(QString markdown, QString noteId, WikiLinkResolver resolve)
{
    auto run = splice(std::move(markdown), std::move(noteId), std::move(resolve), Splice::replace);
    co_await run;
}

QCoro::Task<bool> NoteApi::apiSetTodoChecked(QString blockId, bool checked, QString noteId)
{
    if (_deps.flushNote) {
        auto flush = _deps.flushNote(noteId);
        co_await flush;
    }
    EncryptedRepo& r = repo();
    auto read = r.readPrimaryJson(noteId);
    std::optional<ojson> primary = co_await read;
    if (!primary)
        co_return false;
    auto doc = primary->find("doc");
    if (doc == primary->end() || !doc->is_object())
        co_return false;
    auto blocks = doc->find("blocks");
    if (blocks == doc->end() || !blocks->is_object())
        co_return false;
    auto block = blocks->find(blockId.toStdString());
    if (block == blocks->end() || !block->is_object() || block->value("type", ojson()) != "todo_item")
        co_return false;
    ojson attrs = block->contains("attrs") && (*block)["attrs"].is_object() ? (*block)["attrs"] : ojson::object();
    if (attrs.contains("checked") && attrs["checked"] == checked)
        co_return true;
    attrs["checked"] = checked;
    (*block)["attrs"] = std::move(attrs);
    if (primary->contains("meta") && (*primary)["meta"].is_object())
        (*primary)["meta"]["updated_at"] = now();
    auto write = r.writePrimaryJson(noteId, *primary);
    co_await write;
    co_return true;
}

QCoro::Task<void> NoteApi::apiDeleteNote(QString noteId)
{
    auto trash = repo().moveToTrash(std::move(noteId));
    co_await trash;
}

QCoro::Task<QString> NoteApi::createWithBlock(ojson data, QString title, bool deck)
{
    const auto& inject = deck ? _deps.injectDeck : _deps.injectCanvas;
    if (!inject)
        throw NoteApiError(deck ? QStringLiteral("Deck blocks are not available")
                                : QStringLiteral("Whiteboard blocks are not available"));
    NoteApiCreateRequest request;
    request.title = title;
    request.kind = QStringLiteral("note");
    auto create = apiCreateNote(std::move(request));
    const NoteApiCreateResult created = co_await create;
    EncryptedRepo& r = repo();
    auto read = r.readPrimaryJson(created.id);
    std::optional<ojson> primary = co_await read;
    if (!primary)
        throw NoteApiError(QStringLiteral("Note not found after creation: ") + created.id);
    inject(*primary, data);
    EncryptedRepo::WriteOptions options;
    if (deck)
        options.mutateMeta = [](IndexRecord& record) { record.isDeck = true; };
    auto write = r.writePrimaryJson(created.id, *primary, options);
    co_await write;
    co_return created.id;
}

QCoro::Task<QString> NoteApi::apiCreateCanvasNote(ojson whiteboard, QString title)
{
    auto run = createWithBlock(std::move(whiteboard), std::move(title), false);
    co_return co_await run;
}

QCoro::Task<QString> NoteApi::apiCreateDeckNote(ojson deck, QString title)
{
    auto run = createWithBlock(std::move(deck), std::move(title), true);
    co_return co_await run;
}

} // namespace zn
