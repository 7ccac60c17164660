#include "main/home_note_actions.h"

#include "core/home/reveal_in_file_manager.h"
#include "l10n/s.h"
#include "main/home_vault_flow.h"
#include "models/note_entry.h"
#include "services/library/library_scan.h"
#include "services/library/note_list_model.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/index_record.h"
#include "utils/log_categories.h"
#include "widgets/chrome/note_menu/note_context_menu.h"
#include "widgets/chrome/note_menu/note_menu_callbacks.h"
#include "widgets/chrome/note_menu/note_menu_items.h"
#include "widgets/dialogs/question_box.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/library/library_sidebar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

namespace zn {

namespace {

QCoro::Task<void> done() { co_return; }

// Opens the note, then runs `after` once the editor shows it.
QCoro::Task<void> openThen(QPointer<HomeVaultFlow> flow, QString id, std::function<void()> after)
{
    if (!flow)
        co_return;
    auto opening = flow->openNote(id);
    co_await opening;
    if (flow && flow->openNoteId() == id)
        QTimer::singleShot(0, flow, after);
}

QString untitled() { return S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题")); }

} // namespace

HomeNoteActions::HomeNoteActions(HomeVaultFlow* flow, QObject* parent)
    : QObject(parent)
    , _flow(flow)
{
}

HomeNoteActions::~HomeNoteActions() { *_alive = false; }

QWidget* HomeNoteActions::dialogParent() const { return _flow->library() ? _flow->library()->window() : nullptr; }

QString HomeNoteActions::formatNameList(const QStringList& names)
{
    if (names.size() > 3)
        return names.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral("…");
    return names.join(QStringLiteral(", "));
}

NoteMenuCallbacks HomeNoteActions::callbacks()
{
    QPointer<HomeNoteActions> self(this);
    QPointer<HomeVaultFlow> flow(_flow);
    NoteMenuCallbacks c;
    if (_hooks.openInNewWindow)
        c.onOpenInNewWindow = [self](NoteRef note) {
            if (self && self->_hooks.openInNewWindow)
                self->_hooks.openInNewWindow(note->id());
            return done();
        };
    c.onTogglePin = [flow](NoteRef note) { return flow ? flow->togglePin(note->id()) : done(); };
    c.onToggleHidden = [self](NoteRef note) { return self ? self->toggleHidden(note->id()) : done(); };
    c.onRename = [self](NoteRef note) {
        if (self)
            self->rename(note->id());
        return done();
    };
    c.onDelete = [self](NoteRef note) { return self ? self->confirmAndTrash(note->id()) : done(); };
    c.onBatchPin = [self](QList<NoteRef> notes) { return self ? self->batchFlags(std::move(notes), true) : done(); };
    c.onBatchHide = [self](QList<NoteRef> notes) { return self ? self->batchFlags(std::move(notes), false) : done(); };
    c.onBatchDelete = [self](QList<NoteRef> notes) { return self ? self->batchTrash(std::move(notes)) : done(); };
    c.onNewNote = [flow] { return flow ? flow->createNote() : done(); };
    c.onSelectAll = [self] {
        if (self)
            self->selectAll();
    };
    c.onRefresh = [flow] {
        if (flow)
            flow->reloadNoteList();
    };
    c.onDuplicate = [flow](NoteRef note) { return flow ? flow->duplicate(note->id()) : done(); };
    c.onCopyLink = [self](NoteRef note) { return self ? self->copyLink(note->id()) : done(); };
    c.onReveal = [self](NoteRef note) {
        if (self)
            self->reveal(note->id());
        return done();
    };
    if (_hooks.showProperties)
        c.onProperties = [self](NoteRef note) { return self ? self->properties(note->id()) : done(); };
    c.onHistory = [self](NoteRef note) { return self ? self->history(note->id()) : done(); };
    c.onSelect = [self](NoteRef note) {
        if (self)
            self->toggleSelected(note->id());
    };
    if (_hooks.extend)
        _hooks.extend(c);
    return c;
}

QCoro::Task<void> HomeNoteActions::showMenu(QPoint globalPos, QStringList ids)
{
    NoteListModel* model = _flow->noteList();
    if (!_flow->session()->repo() || ids.isEmpty())
        co_return;
    QList<NoteRef> notes;
    for (const QString& id : ids)
        if (const NoteEntry* listed = model->noteById(id))
            notes.append(std::make_shared<NoteEntry>(*listed));
    if (notes.isEmpty())
        co_return;
    const ColorScheme scheme = _flow->menuScheme();
    QPointer<QWidget> context(_flow->library());
    if (notes.size() == 1) {
        SingleSelectFlags flags;
        flags.showOpenInNewWindow = bool(_hooks.openInNewWindow);
        auto menu = NoteContextMenu::showSingleSelect(context, callbacks(), notes.first(), globalPos, scheme, flags);
        co_await menu;
        co_return;
    }
    QPointer<HomeNoteActions> self(this);
    auto menu = NoteContextMenu::showMultiSelect(context, callbacks(), globalPos, notes, scheme, [self] {
        if (self)
            self->clearSelection();
    });
    co_await menu;
}

QCoro::Task<bool> HomeNoteActions::setFlags(QStringList ids, std::optional<bool> pinned, std::optional<bool> hidden)
{
    const std::shared_ptr<bool> alive = _alive;
    EncryptedRepo* repo = _flow->session()->repo();
    if (!repo || ids.isEmpty())
        co_return false;
    std::vector<std::pair<QString, EncryptedRepo::RecordChange>> changes;
    for (const QString& id : ids)
        changes.emplace_back(id, [pinned, hidden](IndexRecord& r) {
            if (pinned)
                r.pinned = *pinned;
            if (hidden)
                r.hidden = *hidden;
        });
    try {
        auto update = repo->batchUpdateMeta(std::move(changes));
        co_await update;
    } catch (const std::exception& e) {
        qCWarning(lcLibrary) << "note flags not stored:" << e.what();
        if (*alive)
            Q_EMIT _flow->notice(S::tr(QStringLiteral("The change could not be saved: "), QStringLiteral("无法保存更改：")) +
                                 QString::fromUtf8(e.what()));
        co_return false;
    }
    if (!*alive || repo != _flow->session()->repo())
        co_return false;
    std::vector<NoteEntry> notes = _flow->noteList()->notes();
    for (NoteEntry& n : notes)
        if (ids.contains(n.id())) {
            if (pinned)
                n.meta.pinned = *pinned;
            if (hidden)
                n.meta.hidden = *hidden;
        }
    sortLibraryNotes(notes, PinOrder{});
    _flow->setListed(std::move(notes));
    co_return true;
}

QCoro::Task<void> HomeNoteActions::toggleHidden(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    const NoteEntry* listed = _flow->noteList()->noteById(id);
    if (!listed)
        co_return;
    const bool hidden = !listed->meta.hidden;
    auto set = setFlags({id}, std::nullopt, hidden);
    if (!co_await set || !*alive)
        co_return;
    Q_EMIT _flow->notice(hidden ? S::tr(QStringLiteral("Note hidden"), QStringLiteral("已隐藏此笔记"))
                                : S::tr(QStringLiteral("Note unhidden"), QStringLiteral("已取消隐藏")));
}

QCoro::Task<bool> HomeNoteActions::askConfirm(QString title, QString text)
{
    if (_hooks.confirm) {
        auto ask = _hooks.confirm(title, text);
        co_return co_await ask;
    }
    QuestionBox q;
    q.objectName = QStringLiteral("confirmTrashDialog");
    q.title = title;
    q.text = text;
    q.acceptLabel = S::tr(QStringLiteral("OK"), QStringLiteral("确定"));
    auto ask = askQuestion(dialogParent(), q);
    co_return co_await ask;
}

QCoro::Task<void> HomeNoteActions::confirmAndTrash(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    auto ask = askConfirm(S::tr(QStringLiteral("Move to Trash"), QStringLiteral("移到回收站")),
                          S::tr(QStringLiteral("Confirm moving current note to trash?"),
                                QStringLiteral("确认要把当前笔记移到回收站吗？")));
    if (!co_await ask || !*alive)
        co_return;
    auto trash = _flow->moveToTrash(id);
    co_await trash;
}

QCoro::Task<void> HomeNoteActions::batchFlags(QList<NoteRef> notes, bool pinFlag)
{
    const std::shared_ptr<bool> alive = _alive;
    if (notes.isEmpty())
        co_return;
    // The menu has set the wanted flag on every listed note already.
    const bool value = pinFlag ? notes.first()->meta.pinned : notes.first()->meta.hidden;
    QStringList ids;
    for (const NoteRef& n : notes)
        ids.append(n->id());
    auto set = pinFlag ? setFlags(ids, value, std::nullopt) : setFlags(ids, std::nullopt, value);
    if (!co_await set || !*alive)
        co_return;
    clearSelection();
    const QString n = QString::number(notes.size());
    Q_EMIT _flow->notice(pinFlag ? S::tr(QStringLiteral("Updated pinned status for %1 notes").arg(n),
                                         QStringLiteral("已更新 %1 个笔记的置顶状态").arg(n))
                                 : S::tr(QStringLiteral("Updated hidden status for %1 notes").arg(n),
                                         QStringLiteral("已更新 %1 个笔记的隐藏状态").arg(n)));
}

QCoro::Task<void> HomeNoteActions::batchTrash(QList<NoteRef> notes)
{
    const std::shared_ptr<bool> alive = _alive;
    if (notes.isEmpty())
        co_return;
    const QString n = QString::number(notes.size());
    auto ask = askConfirm(S::tr(QStringLiteral("Batch Move to Trash"), QStringLiteral("批量移到回收站")),
                          S::tr(QStringLiteral("Confirm moving %1 selected notes to trash?").arg(n),
                                QStringLiteral("确认要把选中的 %1 个笔记移到回收站吗？").arg(n)));
    if (!co_await ask || !*alive)
        co_return;
    EncryptedRepo* repo = _flow->session()->repo();
    if (!repo)
        co_return;
    QStringList ids;
    for (const NoteRef& note : notes)
        ids.append(note->id());
    const std::optional<QString> open = _flow->openNoteId();
    if (open && ids.contains(*open)) {
        // The open note goes with what was typed last; a failed write keeps it open.
        auto flush = _flow->flushEditor();
        if (co_await flush == PaneFlushStatus::failed) {
            if (*alive)
                Q_EMIT _flow->notice(S::tr(QStringLiteral("The open note could not be saved; nothing was moved."),
                                           QStringLiteral("当前笔记无法保存，未移动任何笔记。")));
            co_return;
        }
        if (!*alive || repo != _flow->session()->repo())
            co_return;
        auto drop = _flow->dropOpenNotes(ids);
        co_await drop;
        if (!*alive)
            co_return;
    }
    EncryptedRepo::BatchTrashResult result;
    try {
        auto trash = repo->batchMoveToTrash(ids);
        result = co_await trash;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "batch trash failed:" << e.what();
        result.failedIds = ids;
    }
    if (!*alive)
        co_return;
    if (repo == _flow->session()->repo()) {
        std::vector<NoteEntry> listed = _flow->noteList()->notes();
        std::erase_if(listed, [&](const NoteEntry& e) { return ids.contains(e.id()) && !result.failedIds.contains(e.id()); });
        _flow->setListed(std::move(listed));
    }
    if (result.failedIds.isEmpty())
        Q_EMIT _flow->notice(S::tr(QStringLiteral("Moved to trash"), QStringLiteral("已移到回收站")));
    else
        Q_EMIT _flow->notice(S::tr(QStringLiteral("Failed to move to trash: "), QStringLiteral("移动到回收站失败：")) +
                             QStringLiteral("%1 moved, %2 failed").arg(result.moved).arg(result.failedIds.size()));
    clearSelection();
}

QCoro::Task<void> HomeNoteActions::copyLink(QString id)
{
    const NoteEntry* listed = _flow->noteList()->noteById(id);
    if (!listed)
        co_return;
    const QString title = listed->title().trimmed().isEmpty() ? untitled() : listed->title();
    QApplication::clipboard()->setText(QStringLiteral("[[%1]]").arg(title));
    if (_hooks.armClipboardClear)
        _hooks.armClipboardClear();
    Q_EMIT _flow->notice(S::tr(QStringLiteral("Copied to clipboard"), QStringLiteral("已复制到剪贴板")));
}

void HomeNoteActions::reveal(const QString& id)
{
    const NoteEntry* listed = _flow->noteList()->noteById(id);
    if (!listed)
        return;
    // The list names a note by its Markdown file; a note stored as JSON sits beside it.
    const QFileInfo listedFile(listed->filePath);
    const QString json = listedFile.dir().filePath(id + QStringLiteral(".json.enc"));
    const QString path = QFileInfo::exists(json) ? json : listed->filePath;
    if (!QFileInfo::exists(path)) {
        Q_EMIT _flow->notice(S::tr(QStringLiteral("Cannot open file explorer: "), QStringLiteral("无法打开资源管理器：")) +
                             S::tr(QStringLiteral("the note file is missing"), QStringLiteral("笔记文件不存在")));
        return;
    }
    revealInFileManager(path, _hooks.reveal);
}

void HomeNoteActions::rename(const QString& id)
{
    // The open note's title field is where a title is edited in place.
    QPointer<HomeVaultFlow> flow(_flow);
    auto focusTitle = [flow] {
        if (!flow || !flow->editorPane())
            return;
        QLineEdit* title = flow->editorPane()->titleField();
        title->setFocus(Qt::OtherFocusReason);
        title->selectAll();
    };
    if (_flow->openNoteId() == id) {
        focusTitle();
        return;
    }
    openThen(flow, id, focusTitle);
}

QCoro::Task<bool> HomeNoteActions::openFirst(QString id)
{
    const std::shared_ptr<bool> alive = _alive;
    if (_flow->openNoteId() == id)
        co_return true;
    auto open = _flow->openNote(id);
    co_await open;
    co_return *alive && _flow->openNoteId() == id;
}

QCoro::Task<void> HomeNoteActions::properties(QString id)
{
    auto open = openFirst(id);
    if (!co_await open)
        co_return;
    if (_hooks.showProperties)
        _hooks.showProperties();
}

QCoro::Task<void> HomeNoteActions::history(QString id)
{
    auto open = openFirst(id);
    if (!co_await open)
        co_return;
    // The viewer restores into the pane that shows the note, never into another one.
    EditorPane* pane = _flow->editorPane();
    if (pane && pane->noteId() == id)
        pane->showHistoryDialog();
}

void HomeNoteActions::selectAll()
{
    if (LibrarySidebar* list = _flow->library())
        list->listView()->selectAll();
}

void HomeNoteActions::clearSelection()
{
    if (LibrarySidebar* list = _flow->library())
        list->listView()->clearSelection();
}

void HomeNoteActions::toggleSelected(const QString& id)
{
    LibrarySidebar* list = _flow->library();
    const int row = _flow->noteList()->rowOfId(id);
    if (!list || row < 0)
        return;
    const QModelIndex index = list->listView()->model()->index(row, 0);
    list->listView()->selectionModel()->select(index, QItemSelectionModel::Toggle);
}

} // namespace zn
