// Wiki links tapped in the main window's editor: the note they name opens in a tab.
#include "main/home_vault_flow.h"

#include "l10n/s.h"
#include "main/wiki_link_tap.h"
#include "services/library/library_actions.h"
#include "services/library/note_list_model.h"
#include "services/links/note_resolver.h"
#include "widgets/dialogs/question_box.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/library/library_sidebar.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace zn {

namespace {

constexpr int kWikiScrollPollMs = 30;
constexpr int kWikiScrollWaitMs = 10000;

// The rows the note list shows now, searched by note id.
std::optional<QString> listedRowWithId(const NoteListModel& model, const QString& id)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row), NoteListModel::IdRole).toString() == id)
            return id;
    return std::nullopt;
}

} // namespace

void HomeVaultFlow::feedNoteResolver()
{
    NoteResolver::instance().rebuild(_model ? _model->notes() : std::vector<NoteEntry>{}, {});
}

QCoro::Task<void> HomeVaultFlow::openWikiLink(QString text)
{
    const std::shared_ptr<bool> alive = _alive;
    const std::optional<WikiLinkTap> tap = parseWikiLinkTap(text);
    if (!tap || !_model)
        co_return;
    feedNoteResolver();
    std::optional<QString> id = NoteResolver::instance().resolveToId(tap->target);
    if (!id)
        id = listedRowWithId(*_model, tap->target);
    if (!id) {
        QuestionBox q;
        q.objectName = QStringLiteral("noteDoesNotExistDialog");
        q.title = S::tr(QStringLiteral("Note Does Not Exist"), QStringLiteral("笔记不存在"));
        q.text = S::tr(QStringLiteral("Create a new note named \"%1\"?"), QStringLiteral("是否创建名为 \"%1\" 的新笔记？"))
                     .arg(tap->target);
        q.acceptLabel = S::tr(QStringLiteral("Create"), QStringLiteral("创建"));
        auto ask = askQuestion(dialogParent(), q);
        if (!co_await ask || !*alive)
            co_return;
        auto create = createNoteTitled(tap->target);
        co_await create;
        co_return;
    }
    if (openNoteId() == *id && !tap->anchor) {
        Q_EMIT notice(S::tr(QStringLiteral("Already in current note"), QStringLiteral("已在当前笔记中")));
        co_return;
    }
    if (openNoteId() != *id) {
        auto open = openNote(*id);
        co_await open;
        if (!*alive)
            co_return;
    }
    if (!tap->anchor)
        co_return;
    // A note just opened is still being read: the block exists once its editor has loaded.
    for (int waited = 0; waited < kWikiScrollWaitMs; waited += kWikiScrollPollMs) {
        if (openNoteId() != *id || !editorPane())
            co_return;
        const RichDocEditor* editor = editorPane()->editor();
        if (editor && !editor->isLoadingDocument()) {
            editorPane()->scrollToBlockById(*tap->anchor);
            co_return;
        }
        auto tick = QCoro::sleepFor(std::chrono::milliseconds(kWikiScrollPollMs));
        co_await tick;
        if (!*alive)
            co_return;
    }
}

QCoro::Task<void> HomeVaultFlow::createNoteTitled(QString title)
{
    const std::shared_ptr<bool> alive = _alive;
    if (!_actions)
        co_return;
    auto create = _actions->newNote({}, std::nullopt, title);
    const std::optional<NoteEntry> note = co_await create;
    if (!*alive || !note)
        co_return;
    auto reload = reloadNoteList();
    co_await reload;
    if (!*alive)
        co_return;
    auto open = openNote(note->id());
    co_await open;
}

} // namespace zn
