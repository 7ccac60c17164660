#pragma once
#include "models/tag_assignment.h"
#include "services/tags/tag_file_store.h"
#include "services/tags/tag_graph.h"
#include "services/tags/tag_style_registry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zn {

struct TagUpdateEvent {
    TagUpdateType type = TagUpdateType::tagUpdated;
    QString tagId;
};

struct TagsChangedEvent {
    QString noteId;
    QString oldHash;
    QString newHash;
    qint64 time = 0;
};

struct TagRemovalResult {
    int removedCount = 0;
    int failedCount = 0;
};

// A refused tag operation: a wrong argument ("Tag not found: x") or a state the graph
// refuses ("Cycle detected: ..."). Nothing changed.
class TagOperationError : public std::runtime_error {
public:
    enum class Kind { argument, state };
    TagOperationError(Kind kind, const QString& text) : std::runtime_error(text.toStdString()), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

// The tags of the open vault: the graph, the styles, usage statistics and the inferred
// hierarchy. Every change goes through an operation here, which changes memory, saves the
// encrypted tag files and then announces itself on updated() (queued: listeners hear it
// after the current step). While loaded it is the active TagResolver of the note records.
// The host reaches the notes through two hooks (removeFromNotes, renameInNotes), since a
// note carries its tags by name. One instance per open vault; UI thread only.
class TagServiceV2 : public QObject, public TagResolver {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;
    using RemoveFromNotes = std::function<QCoro::Task<TagRemovalResult>(QString tagName)>;
    using RenameInNotes = std::function<QCoro::Task<int>(QString oldName, QString newName)>;

    static constexpr int kRecentTagLimit = 50;

    explicit TagServiceV2(Clock clock = {}, QObject* parent = nullptr);
    ~TagServiceV2() override;

    // ---- files (tag_service_files.cpp) ----
    // Reads the vault's tag files; plain forms of older vaults are encrypted and deleted.
    QCoro::Task<void> loadForVault(QString vaultDir, TagKeyProvider keyProvider);
    bool loaded() const { return _loaded; }
    bool diskUnreadable() const { return _diskUnreadable; }
    void setOnSaveFailure(std::function<void(TagSaveFailureKind)> callback) { _onSaveFailure = std::move(callback); }
    QCoro::Task<void> saveStyles();
    QCoro::Task<void> saveInferenceCache();

    // ---- queries ----
    const TagGraph& graph() const { return _graph; }
    const TagStyleRegistry& styleRegistry() const { return _styles; }
    std::optional<TagNode> getTag(const QString& tagId) const;
    QList<TagNode> allTags() const { return _graph.nodes(); }
    QStringList getChildren(const QString& tagId) const { return _graph.getChildren(tagId); }
    QList<TagNode> getDeletedTags() const { return _graph.deletedNodes(); }
    std::optional<QString> findActiveTagIdByName(const QString& name) const;
    TagStyle getStyle(const QString& tagId) const;
    // The name a note shows for the tag: the live tag's name, else the id itself.
    QString nameOf(const QString& tagId) const;
    static QColor parseHex(const QString& text);

    // ---- changes ----
    QCoro::Task<TagNode> createTag(QString name, QString tagId, QStringList parents = {});
    // Renames the tag and then the tag in every note that carries the old name.
    QCoro::Task<void> renameTag(QString tagId, QString newName);
    QCoro::Task<bool> deleteTag(QString tagId, bool force = false);
    QCoro::Task<void> restoreTag(QString tagId);
    QCoro::Task<void> permanentlyDeleteTag(QString tagId);
    QCoro::Task<void> emptyRecycleBin();
    QCoro::Task<void> addParent(QString childId, QString parentId);
    QCoro::Task<void> removeParent(QString childId, QString parentId);
    // Replaces the manual parents by `newParents` (empty: a top-level tag); refused with a
    // state error when one of them lies below the tag.
    QCoro::Task<void> moveTag(QString tagId, QStringList newParents);
    // Folds `fromId` into `intoId`: its parents, manual children and (when the target has
    // none) its style pass over, the notes are retagged, and `fromId` goes to the recycle bin.
    QCoro::Task<void> mergeTag(QString fromId, QString intoId);
    QCoro::Task<void> reorderSiblings(QStringList ids);
    QCoro::Task<void> setSortOrder(QString tagId, std::optional<qint64> sortOrder);
    QCoro::Task<void> updateTagAliases(QString tagId, QStringList aliases);
    QCoro::Task<void> updateTagDescription(QString tagId, std::optional<QString> description);
    QCoro::Task<void> setStyle(QString tagId, TagStyle style);
    QString ensureTagSync(const QString& name);
    QString resolveNodeIdOrAdopt(const QString& tagId);
    QCoro::Task<int> adoptReferencedTags(QStringList tagIds);
    void beginBatch();
    QCoro::Task<void> endBatch();
    bool inBatch() const { return _inBatch; }
    void notifyTagsChanged(TagsChangedEvent event);

    // TagResolver: how note records turn names into ids and back while the vault is loaded.
    std::optional<QString> displayName(const QString& tagId) const override;
    std::optional<QString> resolveLegacyTagNameSafe(const QString& name, const QStringList& currentIds) override;
    QString resolveOrCreateTagId(const QString& name) override;

    // ---- usage ----
    void recordTagUsage(const QString& tag);
    QStringList getHotTags(int n) const;
    QStringList getRecentTags(int n) const;
    int getTagUsageCount(const QString& tag) const { return _usageCounts.value(tag, 0); }
    QCoro::Task<void> markTagUsed(QString tagId);
    QList<TagNode> getRecentlyUsedTags() const;

    // ---- inference ----
    // Counts the notes' tags and infers parents on a worker, then saves the graph and cache.
    QCoro::Task<void> inferHierarchyFromNotes(QList<QPair<QString, QStringList>> noteTags);
    QCoro::Task<void> confirmInferredEdge(QString childId, QString parentId);
    QCoro::Task<void> blockInferredEdge(QString childId, QString parentId);
    int pendingInferredCount() const { return _graph.pendingInferredCount(); }

    // ---- host hooks, set again after each load ----
    void setRemoveFromNotes(RemoveFromNotes hook) { _removeFromNotes = std::move(hook); }
    void setRenameInNotes(RenameInNotes hook) { _renameInNotes = std::move(hook); }

    // Waits for the saves that were started without waiting (usage, inference, adoptions).
    QCoro::Task<void> flushPendingSaves();
    int pendingSaveCount() const { return _pendingSaves; }
    // Ends a service once its saves in flight are done: nothing is cut off mid-write.
    static QCoro::Task<void> retire(std::unique_ptr<TagServiceV2> service);

Q_SIGNALS:
    void updated(const zn::TagUpdateEvent& event);
    void tagsChanged(const zn::TagsChangedEvent& event);
    void suggestionsChanged();
    void saveFailed(zn::TagSaveFailureKind kind);
    void savesIdle();
    void loadIdle();

private:
    qint64 now() const;
    bool onOwnThread() const;
    void post(TagUpdateType type, const QString& id);
    TagNode& ensureNodeFor(const QString& tagId);
    QCoro::Task<void> save();
    QCoro::Task<void> saveImpl();
    void startSave();
    void reportSaveFailure(TagSaveFailureKind kind);
    QCoro::Task<void> load();
    QCoro::Task<void> loadForVaultSteps(QString vaultDir, TagKeyProvider keyProvider);
    QCoro::Task<void> loadInferenceCache();
    QCoro::Task<void> loadUsageStats();
    QCoro::Task<void> saveUsageStats();
    QCoro::Task<void> tryMigrateLegacyStyles();
    QCoro::Task<void> writeLogged(QString name, QString text);
    void track(QCoro::Task<void> task);
    void finishPending();
    static QCoro::Task<void> runTracked(TagServiceV2* self, QCoro::Task<void> task);

    Clock _clock;
    TagGraph _graph;
    TagStyleRegistry _styles;
    std::shared_ptr<TagFileStore> _store;
    QString _vaultDir;
    TagOrderedMap<int> _usageCounts;
    QStringList _recentTags;
    bool _diskUnreadable = false;
    QSet<QString> _reportedSaveFailures;
    std::function<void(TagSaveFailureKind)> _onSaveFailure;
    RemoveFromNotes _removeFromNotes;
    RenameInNotes _renameInNotes;
    bool _loaded = false;
    bool _inBatch = false;
    bool _saveDeferred = false;
    int _pendingSaves = 0;
    int _runningLoads = 0; // retire() waits for them: they resume into this object
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn

Q_DECLARE_METATYPE(zn::TagUpdateEvent)
