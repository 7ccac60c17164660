#include "services/library/library_actions.h"

#include "services/derived/derived_service.h"
#include "services/library/library_scan.h"
#include "services/library/wiki_link_rename.h"
#include "services/notes/note_creation_service.h"
#include "services/vault/encrypted_repo.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString cut60(const QString& s) { return s.size() <= 60 ? s : s.left(60); }

NoteEntry entryFromRecord(const IndexRecord& r, const QString& vaultDir)
{
    NoteMeta meta(r.title);
    meta.kind = migrateKind(r.kind);
    meta.tags = r.tags;
    meta.createdMs = r.createdMs;
    meta.updatedMs = r.updatedMs;
    meta.enc = true;
    meta.alg = QStringLiteral("aes-gcm");
    return NoteEntry(noteFilePath(vaultDir, r.id), std::move(meta), QString(), std::nullopt, true);
}

} // namespace

QMap<NoteKind, QString> kindLabels(bool chinese)
{
    return {{NoteKind::note, chinese ? QStringLiteral("笔记") : QStringLiteral("Note")},
            {NoteKind::task, chinese ? QStringLiteral("任务") : QStringLiteral("Task")},
            {NoteKind::project, chinese ? QStringLiteral("项目") : QStringLiteral("Project")},
            {NoteKind::meeting, chinese ? QStringLiteral("会议") : QStringLiteral("Meeting")},
            {NoteKind::reference, chinese ? QStringLiteral("资料") : QStringLiteral("Reference")},
            {NoteKind::journal, chinese ? QStringLiteral("日志") : QStringLiteral("Journal")}};
}

NoteStyleOverride kindDefaultStyle(NoteKind kind)
{
    struct Row {
        const char* font;
        const char* paper;
        const char* style;
    };
    static const Row rows[] = {{"#2A3420", "#EFF3E8", "blank"}, {"#3D2800", "#FFF8F0", "line"},
                               {"#1A2A5E", "#F4F6FF", "blank"}, {"#1C2B3A", "#F4F7F9", "blank"},
                               {"#222222", "#FAFAFA", "blank"}, {"#3B2A1A", "#FFFBF5", "blank"}};
    const Row& r = rows[int(kind)];
    NoteStyleOverride s;
    s.fontColorHex = QString::fromLatin1(r.font);
    s.paperColorHex = QString::fromLatin1(r.paper);
    s.paperStyle = QString::fromLatin1(r.style);
    return s;
}

std::optional<QString> titleFromContent(const QString& content)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+"));
    static const QRegularExpression hashes(QStringLiteral("^#+\\s*"));
    static const QRegularExpression marksOnly(
        QStringLiteral("^(`{3,}|~{3,}|[-*_=]{3,}|[>\\s#*\\-+`_~|\\\\]+)$"));
    static const QRegularExpression zhPreamble(
        QStringLiteral("^(当然|好的|以下是|下面是|如下是|根据您|为您|我为您|这是|以下为|下面为)"));
    static const QRegularExpression enPreamble(
        QStringLiteral("^(sure|certainly|of course|here (is|are)|below (is|are)|as requested|as asked|i have "
                       "(created|generated|written|drafted|prepared)|the following (is|are)|please find)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression strip[] = {
        QRegularExpression(QStringLiteral("^#+\\s*")), QRegularExpression(QStringLiteral("^>\\s*")),
        QRegularExpression(QStringLiteral("^\\d+\\.\\s+")), QRegularExpression(QStringLiteral("^[-*+]\\s+")),
        QRegularExpression(QStringLiteral("^\\*{1,3}|_{1,3}"))};
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < std::min<qsizetype>(15, lines.size()); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || !heading.match(t).hasMatch())
            continue;
        const QString title = QString(t).remove(hashes).trimmed();
        if (!title.isEmpty())
            return cut60(title);
    }
    for (const QString& line : lines) {
        QString t = line.trimmed();
        if (t.isEmpty() || marksOnly.match(t).hasMatch() || zhPreamble.match(t).hasMatch() ||
            enPreamble.match(t).hasMatch())
            continue;
        for (const QRegularExpression& re : strip)
            t.remove(re);
        t = t.trimmed();
        if (!t.isEmpty())
            return cut60(t);
    }
    return std::nullopt;
}

QString defaultNewNoteTitle(const QDateTime& now, const QLocale& locale)
{
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           now.time().toString(QStringLiteral("HH:mm"));
}

LibraryActions::LibraryActions(EncryptedRepo* repo, DerivedService* derived, QObject* parent)
    : QObject(parent), _repo(repo), _derived(derived)
{
}

QCoro::Task<std::optional<NoteEntry>> LibraryActions::newNote(QStringList tags, std::optional<QString> content,
                                                              QString titleIfNoContent)
{
    QString title = titleIfNoContent;
    if (content && !content->isEmpty())
        title = titleFromContent(*content).value_or(titleIfNoContent);
    const QString pendingId = QStringLiteral("pending-%1").arg(++_pendingSerial);
    const qint64 now = Clock::system().nowMs();
    NoteMeta meta(title);
    meta.kind = NoteKind::journal;
    meta.tags = tags;
    meta.createdMs = now;
    meta.updatedMs = now;
    meta.enc = true;
    meta.alg = QStringLiteral("aes-gcm");
    NoteEntry pending(noteFilePath(_repo->rootPath(), pendingId), meta, content.value_or(QString()));
    Q_EMIT noteListed(pending, pendingId);

    QPointer<LibraryActions> self(this);
    ++_pending;
    try {
        // Made in memory, then written with the text turned into typed blocks, line by line;
        // the flush barrier waits for it through the creation service.
        NoteCreationService& creation = NoteCreationService::instance();
        NoteCreationResult made =
            creation.createInMemory(QStringLiteral("journal"), _repo->masterKey(), tags, title, _repo->rootPath());
        const auto record = std::make_shared<IndexRecord>(made.record);
        NotePersistOptions options;
        options.initialContent = content;
        options.repo = _repo;
        auto persist = creation.persistToStorage(std::move(made), std::move(options));
        co_await persist;
        if (!self)
            co_return std::nullopt;
        --_pending;
        NoteEntry saved = entryFromRecord(*record, _repo->rootPath());
        saved.isEncrypted = true;
        if (content)
            saved.setBody(*content, now);
        saved.dirty = false;
        Q_EMIT notePersisted(pendingId, saved);
        if (_derived)
            _derived->updateNoteDebounced(record->id);
        co_return saved;
    } catch (const std::exception& e) {
        if (!self)
            co_return std::nullopt;
        --_pending;
        qCWarning(lcLibrary) << "[NewNote] write failed:" << e.what();
        Q_EMIT noteCreationFailed(pendingId, QStringLiteral("The new note could not be saved: ") +
                                                 QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> LibraryActions::flushPendingWrites()
{
    QPointer<LibraryActions> self(this);
    while (self && self->_pending > 0) {
        auto tick = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await tick;
    }
}

QCoro::Task<std::optional<QString>> LibraryActions::duplicateNote(QString id, bool chinese)
{
    auto read = _repo->readPrimaryJson(id);
    std::optional<ojson> source = co_await read;
    if (!source) {
        Q_EMIT message(chinese ? QStringLiteral("文件未找到") : QStringLiteral("File not found"));
        co_return std::nullopt;
    }
    auto records = co_await _repo->list();
    std::shared_ptr<IndexRecord> src;
    for (const auto& r : records)
        if (r->id == id)
            src = r;
    const QString oldTitle = src ? src->title : QString();
    const QString base = oldTitle.isEmpty() ? (chinese ? QStringLiteral("无标题") : QStringLiteral("Untitled")) : oldTitle;
    const QString newTitle = base + QStringLiteral(" - ") + (chinese ? QStringLiteral("副本") : QStringLiteral("Copy"));
    ojson copy = ojson::parse(source->dump());
    const qint64 now = Clock::system().nowMs();
    if (copy.contains("meta") && copy["meta"].is_object()) {
        copy["meta"]["title"] = newTitle.toStdString();
        copy["meta"]["created_at"] = now;
        copy["meta"]["updated_at"] = now;
        copy["meta"]["pinned"] = false;
    }
    if (copy.contains("doc") && copy["doc"].is_object()) {
        ojson& doc = copy["doc"];
        QHash<QString, std::string> renamed;
        if (doc.contains("blocks") && doc["blocks"].is_object()) {
            ojson blocks = ojson::object();
            for (auto& [oldId, block] : doc["blocks"].items()) {
                const std::string fresh = newUuid().toStdString();
                renamed.insert(QString::fromStdString(oldId), fresh);
                ojson b = block;
                if (b.is_object())
                    b["id"] = fresh;
                blocks[fresh] = std::move(b);
            }
            doc["blocks"] = std::move(blocks);
        }
        if (doc.contains("root") && doc["root"].is_array())
            for (auto& rid : doc["root"])
                if (rid.is_string())
                    if (auto it = renamed.constFind(QString::fromStdString(rid.get<std::string>())); it != renamed.cend())
                        rid = *it;
    }
    copy["derived"] = nullptr;
    auto create = _repo->create(src ? src->kind : QStringLiteral("note"), src ? src->tags : QStringList(), newTitle);
    const auto record = co_await create;
    auto write = _repo->writePrimaryJson(record->id, copy);
    co_await write;
    if (_derived)
        _derived->updateNoteDebounced(record->id);
    Q_EMIT message(chinese ? QStringLiteral("笔记已复制") : QStringLiteral("Note duplicated"));
    // A copy: co_return of a member expression may move from it, and the record is shared.
    QString newId = record->id;
    co_return newId;
}

QCoro::Task<int> LibraryActions::renameNote(QString id, QString newTitle)
{
    newTitle = newTitle.trimmed();
    auto records = co_await _repo->list();
    std::shared_ptr<IndexRecord> rec;
    for (const auto& r : records)
        if (r->id == id)
            rec = r;
    if (!rec || newTitle.isEmpty() || newTitle == rec->title)
        co_return 0;
    const QString oldTitle = rec->title;
    const qint64 now = Clock::system().nowMs();
    std::vector<std::pair<QString, EncryptedRepo::RecordChange>> change;
    change.emplace_back(id, [newTitle, oldTitle, now](IndexRecord& r) {
        r.title = newTitle;
        r.titleUpdatedMs = now;
        const QString old = oldTitle.trimmed();
        bool known = old.isEmpty() || old.compare(newTitle, Qt::CaseInsensitive) == 0;
        for (const QString& a : r.aliases)
            known = known || a.compare(old, Qt::CaseInsensitive) == 0;
        if (!known)
            r.aliases.append(old);
    });
    auto update = _repo->batchUpdateMeta(std::move(change));
    co_await update;

    if (!_derived)
        co_return 0;
    QStringList linking;
    for (const BacklinkIndexEntry& e : _derived->getBacklinksTo(id))
        if (!linking.contains(e.noteId))
            linking.append(e.noteId);
    if (linking.isEmpty())
        co_return 0;
    Q_EMIT message(QStringLiteral("Refactoring %1 references...").arg(linking.size()));
    int updated = 0;
    for (const QString& noteId : std::as_const(linking)) {
        try {
            auto readNote = _repo->readPrimaryJson(noteId);
            std::optional<ojson> json = co_await readNote;
            if (!json)
                continue;
            if (rewriteWikiTargetsInPrimaryJson(*json, oldTitle, newTitle) == 0)
                continue;
            if ((*json).contains("meta") && (*json)["meta"].is_object())
                (*json)["meta"]["updated_at"] = Clock::system().nowMs();
            EncryptedRepo::WriteOptions options;
            options.mutateMeta = [](IndexRecord& r) { r.updatedMs = Clock::system().nowMs(); };
            auto write = _repo->writePrimaryJson(noteId, *json, options);
            co_await write;
            ++updated;
            _derived->updateNoteDebounced(noteId);
        } catch (const std::exception& e) {
            qCWarning(lcLibrary) << "[WikiLink] Failed to update note" << noteId << ":" << e.what();
        }
    }
    Q_EMIT message(QStringLiteral("Updated %1 links").arg(updated));
    co_return updated;
}

} // namespace zn
