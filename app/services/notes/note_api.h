#pragma once
#include "services/notes/note_creation_service.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stdexcept>

namespace zn {

class EncryptedRepo;

// A note operation that could not be done; the text is what the caller shows or returns.
class NoteApiError : public std::runtime_error {
public:
    explicit NoteApiError(const QString& message) : std::runtime_error(message.toStdString()), _message(message) {}
    QString message() const { return _message; }

private:
    QString _message;
};

// Texts that come from agents: cut, stripped of HTML tags, trimmed.
namespace input_sanitizer {
QString sanitizeTitle(const QString& text);    // 500 characters
QString sanitizeSubtitle(const QString& text); // 200 characters
QString sanitizeTagName(const QString& text);  // 100 characters
} // namespace input_sanitizer

// Maps a wiki-link target to a note id, or nothing.
using WikiLinkResolver = std::function<std::optional<QString>(const QString& target)>;

struct NoteApiCreateRequest {
    QString title;
    QStringList tags; // names
    std::optional<QString> content; // Markdown
    std::optional<QString> coverImageId;
    bool deferIndexSave = false;
    std::optional<bool> dropCap;
    std::optional<QString> dueDate; // ISO-8601 date or date-time
    std::optional<QString> headerPreset;
    QString kind = QStringLiteral("journal");
    std::optional<QString> paperStyle;
    bool pinned = false;
    WikiLinkResolver resolveWikiLink;
    std::optional<nlohmann::ordered_json> styleOverride;
    std::optional<QString> subtitle;
    std::optional<QString> taskPriority;
    std::optional<QString> taskStatus;
};

struct NoteApiTag {
    QString id;
    QString name;
};

struct NoteApiCreateResult {
    QString id;
    QString title;
    QList<NoteApiTag> tags;
    QString kind;
    qint64 createdMs = 0;
    std::optional<int> status; // 201 in a batch

    // {"id", "title", "tags": [{"id", "name"}], "kind", "createdMs"[, "status"]}
    nlohmann::ordered_json toJson() const;
};

// Note operations for callers that are not an open editor (the local agent API, tool
// calls, a few views): typed results, NoteApiError (or the repository's VaultError) on
// failure, no widgets. Each works on a note's stored primary JSON through the repository;
// callers check rights and editing conflicts first. UI thread only.
class NoteApi {
public:
    struct Deps {
        std::function<EncryptedRepo*()> repo;  // null or returning null: the global repository
        NoteCreationService* creation = nullptr; // null: NoteCreationService::instance()
        // Markdown to blocks; required for every operation given Markdown.
        std::function<NoteInitialDoc(const QString& markdown, const WikiLinkResolver& resolve)> markdownToBlocks;
        // The id of the live tag with this name, creating it when missing; null: the name.
        std::function<QString(const QString& name)> ensureTag;
        // A tag's name by id; null or nothing: the id.
        std::function<std::optional<QString>(const QString& id)> tagName;
        // Writes out any pending editor version of the note first.
        std::function<QCoro::Task<bool>(QString noteId)> flushNote;
        // Append a whiteboard / deck block holding the given JSON to a primary JSON.
        std::function<void(nlohmann::ordered_json& primary, const nlohmann::ordered_json& data)> injectCanvas;
        std::function<void(nlohmann::ordered_json& primary, const nlohmann::ordered_json& data)> injectDeck;
        std::function<qint64()> nowMs; // null: the system clock
    };

    explicit NoteApi(Deps deps);

    QCoro::Task<NoteApiCreateResult> apiCreateNote(NoteApiCreateRequest request);
    // {"results": [...], "successCount": n}; single notes fail into their entry.
    QCoro::Task<nlohmann::ordered_json> apiCreateNoteBatch(nlohmann::ordered_json notes, WikiLinkResolver resolve);
    QCoro::Task<void> apiAppendToNote(QString markdown, QString noteId, WikiLinkResolver resolve = {});
    QCoro::Task<void> apiPrependToNote(QString markdown, QString noteId, WikiLinkResolver resolve = {});
    QCoro::Task<void> apiReplaceContent(QString markdown, QString noteId, WikiLinkResolver resolve = {});
    // False for a missing note, block or a block that is not a task.
    QCoro::Task<bool> apiSetTodoChecked(QString blockId, bool checked, QString noteId);
    QCoro::Task<void> apiDeleteNote(QString noteId);
    QCoro::Task<QString> apiCreateCanvasNote(nlohmann::ordered_json whiteboard, QString title);
    QCoro::Task<QString> apiCreateDeckNote(nlohmann::ordered_json deck, QString title);

    // "2026-03-03 09:05" for a missing title.
    static QString defaultTitle(const QDateTime& now);
    static std::optional<qint64> parseDueDate(const QString& text);

private:
    enum class Splice { append, prepend, replace };
    EncryptedRepo& repo() const;
    qint64 now() const;
    QList<NoteApiTag> tagsOf(const QStringList& names) const;
    NoteInitialDoc convert(const QString& markdown, const WikiLinkResolver& resolve) const;
    QCoro::Task<void> splice(QString markdown, QString noteId, WikiLinkResolver resolve, Splice how);
    QCoro::Task<QString> createWithBlock(nlohmann::ordered_json data, QString title, bool deck);

    Deps _deps;
};

} // namespace zn
