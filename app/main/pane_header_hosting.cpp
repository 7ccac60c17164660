#include "main/pane_header_hosting.h"

#include "main/derived_backlink_source.h"
#include "main/editor_completion_wiring.h"
#include "main/home_tags_wiring.h"
#include "main/home_vault_flow.h"
#include "models/note_entry.h"
#include "services/derived/derived_service.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/tags/tag_dot_color.h"
#include "services/tags/tag_service_v2.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"
#include "widgets/library/library_sidebar.h"

namespace zn {

namespace {

QCoro::Task<std::optional<QByteArray>> readNoteResource(QPointer<HomeVaultFlow> flow, QString noteId, QString name)
{
    EncryptedRepo* repo = flow && flow->session() ? flow->session()->repo() : nullptr;
    if (!repo)
        co_return std::nullopt;
    try {
        auto read = repo->readAttachment(noteId, name);
        QByteArray bytes = co_await read;
        co_return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(std::move(bytes));
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "cover resource not read:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> importNoteResource(QPointer<HomeVaultFlow> flow, QString noteId, QByteArray bytes,
                                                       QString name)
{
    EncryptedRepo* repo = flow && flow->session() ? flow->session()->repo() : nullptr;
    if (!repo)
        co_return std::nullopt;
    try {
        auto save = repo->saveAttachment(std::move(bytes), noteId, name);
        co_await save;
        co_return name;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "cover resource not stored:" << e.what();
        co_return std::nullopt;
    }
}

// The headings of a note, and its blocks marked "^id", from the note index.
QCoro::Task<std::vector<NoteBlockInfo>> noteBlocksOf(QPointer<HomeVaultFlow> flow, QPointer<DerivedService> index,
                                                     QString title)
{
    std::vector<NoteBlockInfo> out;
    if (!flow || !index)
        co_return out;
    for (const NoteEntry& n : flow->noteList()->notes()) {
        if (n.meta.hasNp || n.title().trimmed().compare(title.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const SearchIndexEntry* entry = index->getSearchEntry(n.id());
        if (!entry)
            break;
        for (const QString& heading : entry->headings.value_or(QStringList{}))
            out.push_back(NoteBlockInfo{QString(), heading, QStringLiteral("heading"), heading});
        for (NoteBlockInfo& b : NoteListWikiCandidates::blocksOfMarkdown(entry->plainText))
            if (!b.blockId.isEmpty())
                out.push_back(std::move(b));
        break;
    }
    co_return out;
}

constexpr int kPreviewCardMaxTags = 8;

// A link target's note: the part before a "#heading" (a "#" at the start is part of the
// title), trimmed, matched against the listed titles.
const NoteEntry* noteOfLinkTarget(HomeVaultFlow* flow, const QString& target)
{
    const qsizetype hash = target.indexOf(QLatin1Char('#'), 1);
    const QString title = (hash > 0 ? target.left(hash) : target).trimmed();
    for (const NoteEntry& n : flow->noteList()->notes())
        if (n.title().trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

QList<NotePreviewTag> previewTagsOf(HomeVaultFlow* flow, const QString& target, bool dark)
{
    QList<NotePreviewTag> out;
    const NoteEntry* note = noteOfLinkTarget(flow, target);
    if (!note)
        return out;
    const HomeTagsWiring* wiring = flow->findChild<HomeTagsWiring*>();
    const TagServiceV2* tags = wiring ? wiring->service() : nullptr;
    // The public static tags; a note listed from the vault index carries their names only.
    QStringList ids;
    if (note->meta.tagsV2) {
        for (const TagAssignment& a : note->meta.tagsV2->publicStaticTags())
            ids << a.tagId;
    } else {
        for (const QString& name : note->meta.tags)
            ids << (tags ? tags->findActiveTagIdByName(name).value_or(name) : name);
    }
    for (const QString& id : ids) {
        if (out.size() == kPreviewCardMaxTags)
            break;
        const std::optional<TagNode> node = tags ? tags->getTag(id) : std::nullopt;
        const TagStyle style = tags ? tags->getStyle(id) : TagStyle{};
        out.append(NotePreviewTag{node ? node->name : id, tagDotColor(id, style, dark)});
    }
    return out;
}

// A tag named in a note: its dot from the vault's tag service, by the tag's id when known.
QColor headerTagDotColor(HomeVaultFlow* flow, const QString& name, bool dark)
{
    const HomeTagsWiring* wiring = flow->findChild<HomeTagsWiring*>();
    const TagServiceV2* tags = wiring ? wiring->service() : nullptr;
    const QString id = tags ? tags->findActiveTagIdByName(name).value_or(name) : name;
    return tagDotColor(id, tags ? tags->getStyle(id) : TagStyle{}, dark);
}

} // namespace

PaneHeaderDeps makePaneHeaderDeps(QPointer<HomeVaultFlow> flow, DerivedService* derived,
                                  std::function<void(bool)> setMetaPinned)
{
    PaneHeaderDeps deps;
    auto links = std::make_shared<DerivedBacklinkSource>();
    links->setService(derived);
    deps.links = links;
    deps.listedTitle = [flow](const QString& id) -> std::optional<QString> {
        const NoteEntry* listed = flow ? flow->noteList()->noteById(id) : nullptr;
        return listed ? std::optional<QString>(listed->title()) : std::nullopt;
    };
    deps.openNote = [flow](const QString& id) {
        if (flow)
            flow->openNote(id);
    };
    const QPointer<DerivedService> index(derived);
    deps.loadNoteContent = [flow, index](const QString& title) -> std::optional<EmbedContent> {
        if (!flow)
            return std::nullopt;
        const QString wanted = title.trimmed();
        for (const NoteEntry& n : flow->noteList()->notes()) {
            if (n.title().trimmed().compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            EmbedContent content{n.title(), QString(), n.meta.hasNp};
            // A note under its own password shows nothing of its text.
            if (!content.isLocked && index)
                if (const SearchIndexEntry* entry = index->getSearchEntry(n.id()))
                    content.text = entry->plainText;
            return content;
        }
        return std::nullopt;
    };
    deps.noteTagsPreview = [flow](const QString& target, bool dark) {
        return flow ? previewTagsOf(flow, target, dark) : QList<NotePreviewTag>{};
    };
    deps.tagDotColor = [flow](const QString& name, bool dark) {
        return flow ? headerTagDotColor(flow, name, dark) : QColor();
    };
    deps.fetchNoteBlocks = [flow, index](QString title) { return noteBlocksOf(flow, index, title); };
    deps.readResource = [flow](QString noteId, QString name) { return readNoteResource(flow, noteId, name); };
    deps.importResource = [flow](QString noteId, QByteArray bytes, QString name) {
        return importNoteResource(flow, noteId, std::move(bytes), name);
    };
    deps.setHeaderMetaPinned = std::move(setMetaPinned);
    return deps;
}

} // namespace zn
