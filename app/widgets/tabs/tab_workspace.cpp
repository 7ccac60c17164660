#include "widgets/tabs/tab_workspace.h"

#include "config/app_settings.h"
#include "core/tabs/current_note_saver.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "utils/log_categories.h"
#include "widgets/chrome/editor/editor_empty_state.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/tabs/tab_bar.h"

#include <QCoroSignal>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zn {

namespace {

PaneFlushStatus worse(PaneFlushStatus a, PaneFlushStatus b)
{
    if (a == PaneFlushStatus::failed || b == PaneFlushStatus::failed)
        return PaneFlushStatus::failed;
    if (a == PaneFlushStatus::skippedStale || b == PaneFlushStatus::skippedStale)
        return PaneFlushStatus::skippedStale;
    return PaneFlushStatus::written;
}

// An attachment named by its bare resource id, or nothing when it cannot be read.
QCoro::Task<std::optional<QByteArray>> readAttachmentOrNothing(
    std::function<QCoro::Task<QByteArray>(QString noteId, QString url)> read, QString noteId, QString resourceId)
{
    auto reading = read(std::move(noteId), QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(resourceId)));
    QByteArray bytes = co_await reading;
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}

} // namespace

TabWorkspace::TabWorkspace(Deps deps, QWidget* parent)
    : QWidget(parent)
    , _deps(std::move(deps))
{
    setObjectName(QStringLiteral("EditorArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new TabBar(this);
    column->addWidget(_bar);
    _stack = new QStackedWidget(this);
    column->addWidget(_stack, 1);
    const std::function<void()> create = _deps.createNote;
    _empty = new EditorEmptyState(/*hasVault=*/false, /*vaultEmpty=*/true, [create] {
        if (create)
            create();
    });
    _stack->addWidget(_empty);

    _saver = new CurrentNoteSaver([this](NoteEntry note) { return commit(std::move(note)); }, _deps.clock,
                                  _deps.timers, this);
    connect(_saver, &CurrentNoteSaver::failed, this, &TabWorkspace::notice);
    connect(_saver, &CurrentNoteSaver::idle, this, [this] { refreshBar(); });
    _saver->startAutosave();

    connect(_bar, &TabBar::activateRequested, this, [this](int i) { switchToTab(i); });
    connect(_bar, &TabBar::closeRequested, this, [this](int i) { closeTab(i); });
    connect(_bar, &TabBar::reorderRequested, this, &TabWorkspace::reorderTabs);
    connect(_bar, &TabBar::popOutRequested, this, [this](int i) { popOutTab(i); });
    connect(_bar, &TabBar::contextMenuRequested, this, [this](int i, const QPoint& at) { showTabContextMenu(this, i, at); });
    connect(_bar, &TabBar::moreMenuRequested, this, [this](const QPoint& at) { showTabMoreMenu(this, at, _moreActions); });
    connect(_bar, &TabBar::newTabRequested, this, [this] {
        if (_deps.createNote)
            _deps.createNote();
    });

    refreshBar();
}

TabWorkspace::~TabWorkspace() { *_alive = false; }

void TabWorkspace::setMultiTab(bool on)
{
    if (_multiTab == on)
        return;
    _multiTab = on;
    syncPanes();
    refreshBar();
}

void TabWorkspace::setNarrow(bool narrow)
{
    if (_narrow == narrow)
        return;
    _narrow = narrow;
    syncPanes();
    refreshBar();
}

bool TabWorkspace::showsTabBar() const { return _multiTab && !_narrow; }

EditorPane* TabWorkspace::activePane() const
{
    const auto note = _record.current();
    return note ? mountedPaneFor(note->filePath) : nullptr;
}

EditorPane* TabWorkspace::mountedPaneFor(const QString& path) const { return _panes.value(path).data(); }

std::optional<QString> TabWorkspace::currentNoteId() const
{
    const auto note = _record.current();
    if (!note)
        return std::nullopt;
    return note->id();
}

void TabWorkspace::setVaultState(bool hasVault, bool vaultEmpty) { _empty->setVaultState(hasVault, vaultEmpty); }

QCoro::Task<std::optional<NoteEntry>> TabWorkspace::commit(NoteEntry note)
{
    if (_deps.commitNote)
        return _deps.commitNote(std::move(note));
    return NoteService::instance().saveNote(std::move(note));
}

EditorPane* TabWorkspace::makePane(const std::shared_ptr<NoteEntry>& note)
{
    EditorPaneConfig config;
    config.note = note;
    config.settings = _deps.settings();
    config.globalSettings = config.settings;
    QPointer<TabWorkspace> self(this);
    std::weak_ptr<NoteEntry> weak = note;
    config.callbacks.onChanged = [self, weak] {
        const auto n = weak.lock();
        if (!self || !n)
            return;
        if (n == self->_record.current())
            self->_saver->markDirty();
        self->refreshBar();
    };
    config.callbacks.onTitleChanged = [self](const QString&, const QString&) {
        if (self)
            self->refreshBar();
    };
    EditorPaneServices services = _deps.paneServices();
    // The pane's inserts and its Markdown preview reach the note's attachments through the
    // same vault services as the block editor's paste.
    if (services.importAttachment)
        config.callbacks.onImportImage = [import = services.importAttachment, weak](QByteArray bytes, QString name) {
            const auto n = weak.lock();
            return import(n ? n->id() : QString(), std::move(bytes), std::move(name));
        };
    config.callbacks.onLinkTap = _deps.onLinkTap;
    if (services.readAttachment)
        config.callbacks.onReadResource = [read = services.readAttachment, weak](QString resourceId) {
            const auto n = weak.lock();
            return readAttachmentOrNothing(read, n ? n->id() : QString(), std::move(resourceId));
        };
    auto* pane = new EditorPane(std::move(config), std::move(services), _stack);
    connect(pane, &EditorPane::saveFailed, this, &TabWorkspace::notice);
    connect(pane, &EditorPane::paneNotice, this, &TabWorkspace::notice);
    QPointer<EditorPane> guard(pane);
    connect(pane, &EditorPane::saved, this, [this, guard] {
        if (guard)
            Q_EMIT noteSaved(guard->noteId());
    });
    _stack->addWidget(pane);
    _panes.insert(note->filePath, pane);
    return pane;
}

void TabWorkspace::retirePane(const QString& path, bool now)
{
    QPointer<EditorPane> pane = _panes.take(path);
    if (!pane)
        return;
    _stack->removeWidget(pane);
    pane->hide();
    // The pane stores what it still holds as it goes. Usually after this turn of the event
    // loop, since a flush of its own may have led here; at once when its vault is leaving.
    if (now)
        delete pane.data();
    else
        pane->deleteLater();
}

void TabWorkspace::syncPanes()
{
    QSet<QString> wanted;
    if (!_record.isEmpty()) {
        const int a = _record.activeIndex();
        const int reach = showsTabBar() ? 1 : 0;
        for (int i = a - reach; i <= a + reach; ++i)
            if (_record.isValid(i))
                wanted.insert(_record.at(i)->filePath);
    }
    for (const QString& path : _panes.keys())
        if (!wanted.contains(path) || !_panes.value(path))
            retirePane(path);
    for (const auto& note : _record.tabs())
        if (wanted.contains(note->filePath) && !_panes.contains(note->filePath))
            makePane(note);
    EditorPane* active = activePane();
    _stack->setCurrentWidget(active ? static_cast<QWidget*>(active) : _empty);
    if (active != _shownPane) {
        _shownPane = active;
        Q_EMIT activePaneChanged(active);
    }
}

void TabWorkspace::refreshBar()
{
    std::vector<TabView> views;
    views.reserve(size_t(_record.count()));
    for (const auto& note : _record.tabs()) {
        // The active tab flows into its editor: it takes the paper the pane shows.
        const EditorPane* pane = mountedPaneFor(note->filePath);
        views.push_back(TabView{note->title(), note->dirty, pane ? pane->palette().color(QPalette::Window) : QColor()});
    }
    _bar->setTabs(std::move(views), _record.activeIndex());
    _bar->setVisible(showsTabBar());
}

void TabWorkspace::leaveCurrent()
{
    if (EditorPane* pane = activePane())
        pane->flushSaveChain();
    // The entry of the note being left is committed with its own title; the save reads
    // everything it needs before its first wait.
    if (_saver->isDirty())
        _saver->save();
}

void TabWorkspace::becameCurrent()
{
    if (_saver->current() != _record.current())
        _saver->setCurrent(_record.current());
    Q_EMIT currentNoteChanged();
}

QCoro::Task<void> TabWorkspace::openNote(std::shared_ptr<NoteEntry> note)
{
    if (!note)
        co_return;
    const auto current = _record.current();
    if (!_multiTab) {
        if (current && current->filePath == note->filePath)
            co_return;
        leaveCurrent();
        // One pane serves every note in turn.
        QPointer<EditorPane> pane = current ? _panes.take(current->filePath) : nullptr;
        _record.clear();
        note->dirty = false;
        _record.openAndActivate(note);
        if (pane) {
            EditorPaneConfig config = pane->config();
            config.note = note;
            config.settings = _deps.settings();
            config.globalSettings = config.settings;
            _panes.insert(note->filePath, pane);
            pane->setConfig(std::move(config));
        }
        becameCurrent();
        syncPanes();
        refreshBar();
        Q_EMIT sessionChanged();
        co_return;
    }
    const int existing = _record.indexOfPath(note->filePath);
    if (existing >= 0) {
        const std::shared_ptr<bool> alive = _alive;
        auto sw = switchToTab(existing);
        co_await sw;
        if (!*alive || !_record.isValid(existing))
            co_return;
        Q_EMIT notice(S::tr(QStringLiteral("Switched to "), QStringLiteral("已切换到 ")) + QLatin1Char('"') +
                      _record.at(existing)->title() + QLatin1Char('"'));
        co_return;
    }
    if (_deps.showElsewhere && _deps.showElsewhere(note->id())) {
        Q_EMIT notice(S::tr(QStringLiteral("Note opened in separate window"), QStringLiteral("笔记已在独立窗口打开")));
        co_return;
    }
    leaveCurrent();
    note->dirty = false;
    _record.openAndActivate(note);
    becameCurrent();
    syncPanes();
    refreshBar();
    _bar->ensureActiveVisible();
    Q_EMIT sessionChanged();
}

QCoro::Task<void> TabWorkspace::switchToTab(int index)
{
    if (!_record.isValid(index) || index == _record.activeIndex())
        co_return;
    leaveCurrent();
    _record.activate(index);
    becameCurrent();
    syncPanes();
    refreshBar();
    _bar->ensureActiveVisible();
    Q_EMIT sessionChanged();
}

void TabWorkspace::switchToPreviousTab()
{
    if (!showsTabBar() || _record.count() < 2)
        return;
    switchToTab((_record.activeIndex() + _record.count() - 1) % _record.count());
}

void TabWorkspace::switchToNextTab()
{
    if (!showsTabBar() || _record.count() < 2)
        return;
    switchToTab((_record.activeIndex() + 1) % _record.count());
}

void TabWorkspace::setMoreMenuActions(TabMoreMenuActions actions) { _moreActions = std::move(actions); }

QCoro::Task<bool> TabWorkspace::popOutTab(int index)
{
    const std::shared_ptr<bool> alive = _alive;
    const auto note = _record.at(index);
    if (!note || !_deps.popOut)
        co_return false;
    // Its edits are stored before another window takes the note over.
    auto flush = flushPane(note->filePath);
    if (co_await flush == PaneFlushStatus::failed || !*alive)
        co_return false;
    const int at = _record.indexOfPath(note->filePath);
    if (at < 0)
        co_return false;
    auto close = closeTab(at, /*skipSaveDialog=*/true);
    if (!co_await close || !*alive)
        co_return false;
    auto pop = _deps.popOut(note);
    const bool shown = co_await pop;
    co_return shown;
}

void TabWorkspace::mergeAllWindows()
{
    if (_deps.mergeAll)
        _deps.mergeAll();
}

void TabWorkspace::reorderTabs(int from, int to)
{
    _record.reorder(from, to);
    refreshBar();
}

void TabWorkspace::restoreTabs(std::vector<std::shared_ptr<NoteEntry>> notes, int active)
{
    for (const auto& n : notes)
        if (n)
            n->dirty = false;
    _record.restore(std::move(notes), active);
    becameCurrent();
    syncPanes();
    refreshBar();
    _bar->ensureActiveVisible();
}

QCoro::Task<PaneFlushStatus> TabWorkspace::flushPane(QString path)
{
    QPointer<EditorPane> pane = _panes.value(path);
    if (!pane)
        co_return PaneFlushStatus::written;
    auto flush = pane->flushSaveChainAsync();
    const PaneFlushStatus status = co_await flush;
    co_return status;
}

QCoro::Task<QString> TabWorkspace::askUnsaved(QString title)
{
    QPointer<QMessageBox> box = new QMessageBox(window());
    box->setWindowTitle(S::tr(QStringLiteral("Unsaved Changes"), QStringLiteral("未保存的更改")));
    box->setText(S::tr(QStringLiteral("Save changes to \"%1\"?"), QStringLiteral("是否保存对 \"%1\" 的更改？")).arg(title));
    QPushButton* discard = box->addButton(S::tr(QStringLiteral("Discard"), QStringLiteral("放弃")), QMessageBox::DestructiveRole);
    box->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QMessageBox::RejectRole);
    QPushButton* save = box->addButton(S::tr(QStringLiteral("Save"), QStringLiteral("保存")), QMessageBox::AcceptRole);
    box->setDefaultButton(save);
    box->setObjectName(QStringLiteral("unsavedChangesDialog"));
    box->setMaximumWidth(400);
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    QString answer = QStringLiteral("discard"); // dismissing goes on to close
    if (box) {
        QAbstractButton* clicked = box->clickedButton();
        if (clicked == save)
            answer = QStringLiteral("save");
        else if (clicked && clicked != discard)
            answer = QStringLiteral("cancel");
        box->deleteLater();
    }
    co_return answer;
}

QCoro::Task<bool> TabWorkspace::askCloseOthers(int dirtyCount)
{
    QPointer<QMessageBox> box = new QMessageBox(window());
    box->setWindowTitle(S::tr(QStringLiteral("Close Other Tabs"), QStringLiteral("关闭其他标签页")));
    box->setText(S::tr(QStringLiteral("%1 tabs have unsaved changes, continue?"),
                       QStringLiteral("有 %1 个标签页包含未保存的更改，是否继续？"))
                     .arg(dirtyCount));
    box->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QMessageBox::RejectRole);
    QPushButton* go = box->addButton(S::tr(QStringLiteral("Continue"), QStringLiteral("继续")), QMessageBox::AcceptRole);
    box->setObjectName(QStringLiteral("closeOthersDialog"));
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    const bool ok = box && box->clickedButton() == go;
    if (box)
        box->deleteLater();
    co_return ok;
}

QCoro::Task<bool> TabWorkspace::closeTab(int index, bool skipSaveDialog)
{
    const std::shared_ptr<bool> alive = _alive;
    const auto note = _record.at(index);
    if (!note)
        co_return false;
    const QString path = note->filePath;
    auto flush = flushPane(path);
    const PaneFlushStatus flushed = co_await flush;
    if (!*alive)
        co_return false;
    if (flushed == PaneFlushStatus::failed) {
        // The pane keeps the edits the vault refused; closing it would drop them.
        Q_EMIT notice(S::tr(QStringLiteral("The note could not be saved; its tab stays open."),
                            QStringLiteral("笔记无法保存，标签页保持打开。")));
        co_return false;
    }
    if (!skipSaveDialog && note->dirty) {
        auto ask = askUnsaved(note->title());
        const QString answer = co_await ask;
        if (!*alive || answer == QLatin1String("cancel"))
            co_return false;
        if (answer == QLatin1String("save")) {
            auto saved = commit(*note);
            const std::optional<NoteEntry> stored = co_await saved;
            if (!*alive)
                co_return false;
            if (!stored) {
                Q_EMIT notice(S::tr(QStringLiteral("Save failed (tap to retry)"), QStringLiteral("保存失败 (点击重试)")));
                co_return false;
            }
        }
    } else if (note == _saver->current() && _saver->isDirty()) {
        auto save = _saver->save();
        co_await save;
        if (!*alive)
            co_return false;
    }
    const int at = _record.indexOfPath(path); // the row may have changed during the waits
    if (at < 0)
        co_return true;
    const auto before = _record.current();
    _record.removeAt(at);
    retirePane(path);
    if (_record.current() != before || !_record.current())
        becameCurrent();
    syncPanes();
    refreshBar();
    _bar->ensureActiveVisible();
    if (NoteService* notes = _deps.paneServices().notes)
        notes->cleanupDebounceState(note->id());
    Q_EMIT notice(S::tr(QStringLiteral("Tab closed"), QStringLiteral("已关闭标签页")));
    Q_EMIT sessionChanged();
    co_return true;
}

QCoro::Task<void> TabWorkspace::closeOtherTabs(int keep)
{
    const std::shared_ptr<bool> alive = _alive;
    const auto kept = _record.at(keep);
    if (!kept)
        co_return;
    PaneFlushStatus status = PaneFlushStatus::written;
    int dirty = 0;
    for (const auto& note : std::vector(_record.tabs())) {
        if (note == kept)
            continue;
        auto flush = flushPane(note->filePath);
        status = worse(status, co_await flush);
        if (!*alive)
            co_return;
        if (note->dirty)
            ++dirty;
    }
    if (status == PaneFlushStatus::failed) {
        Q_EMIT notice(S::tr(QStringLiteral("A note could not be saved; the tabs stay open."),
                            QStringLiteral("有笔记无法保存，标签页保持打开。")));
        co_return;
    }
    if (dirty > 0) {
        auto ask = askCloseOthers(dirty);
        if (!co_await ask || !*alive)
            co_return;
    }
    const int at = _record.indexOfPath(kept->filePath);
    if (at < 0)
        co_return;
    NoteService* notes = _deps.paneServices().notes;
    for (const auto& note : _record.tabs())
        if (note != kept && notes)
            notes->cleanupDebounceState(note->id());
    _record.keepOnly(at);
    becameCurrent();
    syncPanes();
    refreshBar();
    Q_EMIT sessionChanged();
}

QCoro::Task<void> TabWorkspace::closeTabsToRight(int index)
{
    const std::shared_ptr<bool> alive = _alive;
    if (index < 0 || index >= _record.count() - 1)
        co_return;
    const auto kept = _record.at(index);
    std::vector<std::shared_ptr<NoteEntry>> right(_record.tabs().begin() + index + 1, _record.tabs().end());
    PaneFlushStatus status = PaneFlushStatus::written;
    for (const auto& note : right) {
        auto flush = flushPane(note->filePath);
        status = worse(status, co_await flush);
        if (!*alive)
            co_return;
    }
    if (status == PaneFlushStatus::failed) {
        Q_EMIT notice(S::tr(QStringLiteral("A note could not be saved; the tabs stay open."),
                            QStringLiteral("有笔记无法保存，标签页保持打开。")));
        co_return;
    }
    const int at = _record.indexOfPath(kept->filePath);
    if (at < 0 || at >= _record.count() - 1)
        co_return;
    NoteService* notes = _deps.paneServices().notes;
    for (int i = at + 1; i < _record.count(); ++i)
        if (notes)
            notes->cleanupDebounceState(_record.at(i)->id());
    const auto before = _record.current();
    _record.removeRightOf(at);
    if (_record.current() != before)
        becameCurrent();
    syncPanes();
    refreshBar();
    Q_EMIT sessionChanged();
}

QCoro::Task<PaneFlushStatus> TabWorkspace::flushAll()
{
    const std::shared_ptr<bool> alive = _alive;
    PaneFlushStatus status = PaneFlushStatus::written;
    for (const QString& path : _panes.keys()) {
        auto flush = flushPane(path);
        status = worse(status, co_await flush);
        if (!*alive)
            co_return status;
    }
    if (_saver->isDirty()) {
        auto save = _saver->save();
        co_await save;
    }
    co_return status;
}

QCoro::Task<bool> TabWorkspace::closeAll()
{
    const std::shared_ptr<bool> alive = _alive;
    if (_deps.closeOtherWindows) {
        auto others = _deps.closeOtherWindows();
        if (!co_await others || !*alive)
            co_return false;
    }
    auto flush = flushAll();
    const PaneFlushStatus status = co_await flush;
    if (!*alive || status == PaneFlushStatus::failed)
        co_return false;
    discardAll();
    co_return true;
}

void TabWorkspace::discardAll()
{
    for (const QString& path : _panes.keys())
        retirePane(path, /*now=*/true);
    _record.clear();
    becameCurrent();
    syncPanes();
    refreshBar();
}

QCoro::Task<void> TabWorkspace::dropNote(QString id)
{
    int at = -1;
    for (int i = 0; i < _record.count(); ++i)
        if (_record.at(i)->id() == id)
            at = i;
    if (at < 0)
        co_return;
    const QString path = _record.at(at)->filePath;
    const auto before = _record.current();
    _record.removeAt(at);
    retirePane(path);
    if (_record.current() != before || !_record.current())
        becameCurrent();
    syncPanes();
    refreshBar();
    Q_EMIT sessionChanged();
    co_return;
}

} // namespace zn
