#include "main/home_tags_wiring.h"

#include "l10n/s.h"
#include "main/home_vault_flow.h"
#include "models/note_entry.h"
#include "services/library/library_filters.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/tags/tag_log.h"
#include "services/tags/tag_note_rewriter.h"
#include "services/tags/tag_service_v2.h"
#include "services/vault/encrypted_repo.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/library/tag_panel.h"
#include "widgets/library/tag_tree_view.h"
#include "widgets/tags/tag_style_editor.h"

namespace zn {

namespace {

// The notes carry tags by name: a renamed tag is renamed in them, then the list shows again.
QCoro::Task<int> renameAndReload(EncryptedRepo* repo, QPointer<HomeVaultFlow> flow, QString from, QString to)
{
    int changed = 0;
    try {
        auto rename = renameTagInNotes(repo, from, to);
        changed = co_await rename;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "renaming a tag in the notes failed:" << e.what();
    }
    if (flow && changed > 0) {
        auto reload = flow->reloadNoteList();
        co_await reload;
    }
    co_return changed;
}

QCoro::Task<TagRemovalResult> removeAndReload(EncryptedRepo* repo, QPointer<HomeVaultFlow> flow, QString name)
{
    auto removal = removeTagFromNotes(repo, name);
    const TagRemovalResult result = co_await removal;
    if (flow && result.removedCount > 0) {
        auto reload = flow->reloadNoteList();
        co_await reload;
    }
    co_return result;
}

} // namespace

HomeTagsWiring::HomeTagsWiring(HomeVaultFlow* flow) : QObject(flow), _flow(flow)
{
    _panel = new TagPanel;
    _panel->setChinese(S::isZh());
    if (LibrarySidebar* sidebar = flow->library())
        sidebar->setTagView(_panel);
    connect(flow, &HomeVaultFlow::noteListChanged, this, &HomeTagsWiring::onNotesChanged);
    connect(_panel->tree(), &TagTreeView::noteActivated, flow, [flow](const QString& id) { flow->openNote(id); });
    connect(_panel->tree(), &TagTreeView::message, flow, &HomeVaultFlow::notice);
    connect(_panel->tree(), &TagTreeView::editStyleRequested, this, [this](const QString& tagId) {
        if (_service)
            TagStyleEditor::showFor(_panel, _service.get(), tagId);
    });
    _panel->setOnSelectionChanged([flow](QStringList tags) {
        NoteListModel* model = flow->noteList();
        LibraryFilters f = model->filters();
        f.selectedTags = std::move(tags);
        model->setFilters(f);
    });
}

HomeTagsWiring::~HomeTagsWiring()
{
    *_alive = false;
    retire();
}

void HomeTagsWiring::retire()
{
    if (_panel)
        _panel->setService(nullptr);
    if (_service)
        TagServiceV2::retire(std::move(_service));
    _repo = nullptr;
}

void HomeTagsWiring::onNotesChanged()
{
    EncryptedRepo* repo = _flow->session() ? _flow->session()->repo() : nullptr;
    if (repo != _repo) {
        retire();
        if (repo)
            openFor(repo);
        else
            feedNotes();
        return;
    }
    feedNotes();
}

QCoro::Task<void> HomeTagsWiring::openFor(EncryptedRepo* repo)
{
    const std::shared_ptr<bool> alive = _alive;
    _repo = repo;
    auto service = std::make_unique<TagServiceV2>();
    TagServiceV2* raw = service.get();
    _service = std::move(service);
    QPointer<VaultSession> session = _flow->session();
    const QString root = repo->rootPath();
    connect(raw, &TagServiceV2::saveFailed, _flow, [flow = _flow](TagSaveFailureKind kind) {
        switch (kind) {
            case TagSaveFailureKind::locked:
                Q_EMIT flow->notice(S::tr(QStringLiteral("Tags could not be saved: the vault is locked"),
                                          QStringLiteral("标签无法保存：库已锁定")));
                break;
            case TagSaveFailureKind::undecryptable:
                Q_EMIT flow->notice(S::tr(QStringLiteral("The tag data of this vault cannot be read; tag changes are not saved"),
                                          QStringLiteral("无法读取此库的标签数据；标签更改不会保存")));
                break;
            case TagSaveFailureKind::io:
                Q_EMIT flow->notice(S::tr(QStringLiteral("Tags could not be saved"), QStringLiteral("标签无法保存")));
                break;
        }
    });
    // Only this vault's key, and only while this vault is the open one and unlocked.
    auto key = [session, repo, root]() -> std::optional<SecretKey> {
        if (!session || session->repo() != repo || !repo->isUnlocked() || repo->masterKey().isNull() ||
            repo->rootPath() != root)
            return std::nullopt;
        return repo->masterKey();
    };
    auto load = raw->loadForVault(root, key);
    co_await load;
    if (!*alive || _service.get() != raw)
        co_return;
    QPointer<HomeVaultFlow> flow = _flow;
    raw->setRenameInNotes([repo, flow](QString from, QString to) { return renameAndReload(repo, flow, from, to); });
    raw->setRemoveFromNotes([repo, flow](QString name) { return removeAndReload(repo, flow, name); });
    _panel->setService(raw);
    feedNotes();
    Q_EMIT serviceReady();
}

void HomeTagsWiring::feedNotes()
{
    QList<TagTreeNote> notes;
    QList<QPair<QString, QStringList>> noteTags;
    for (const NoteEntry& e : _flow->noteList()->notes()) {
        const QStringList tags = libraryTagNames(e.tags());
        notes.append({e.id(), e.title(), tags, e.updated().toMSecsSinceEpoch()});
        if (_service && _service->loaded()) {
            QStringList ids;
            for (const QString& t : tags)
                ids.append(_service->findActiveTagIdByName(t).value_or(t));
            noteTags.append({e.id(), ids});
        }
    }
    if (_panel)
        _panel->setNotes(notes);
    if (_service && _service->loaded())
        _service->inferHierarchyFromNotes(std::move(noteTags));
}

} // namespace zn
