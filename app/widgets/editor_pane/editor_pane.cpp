#include "widgets/editor_pane/editor_pane.h"
#include "widgets/editor_pane/editor_pane_paste.h"

#include "widgets/markdown/editor_toolbar.h"
#include "widgets/markdown/markdown_body.h"
#include "widgets/markdown/markdown_source_edit.h"

#include "core/editor_pane/note_paths.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "services/notes/note_service.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "widgets/editor_pane/pane_focus_fade.h"
#include "widgets/editor_pane/pane_header_wiring.h"
#include "widgets/editor_pane/pane_zoom_footer.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace zn {

EditorPane::EditorPane(EditorPaneConfig config, EditorPaneServices services, QWidget* parent)
    : QWidget(parent)
    , _config(std::move(config))
    , _services(std::move(services))
{
    Q_ASSERT(_config.note && _services.notes);
    if (!_services.clock || !_services.timers) {
        _services.clock = &Clock::system();
        _services.timers = &TimerSource::qt();
    }
    setObjectName(QStringLiteral("editorPane"));
    _focusFade = new PaneFocusFade(*_services.timers, this);
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    // Notice bar: displaced by a conflict, stale draft kept aside, or a failed save.
    _notice = new QWidget(this);
    _notice->setObjectName(QStringLiteral("editorPaneNotice"));
    _notice->setAttribute(Qt::WA_StyledBackground, true);
    auto* noticeRow = new QHBoxLayout(_notice);
    noticeRow->setContentsMargins(12, 8, 12, 8);
    _noticeLabel = new QLabel(_notice);
    _noticeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeRow->addWidget(_noticeLabel, 1);
    _noticeView = new QPushButton(S::tr(QStringLiteral("View"), QStringLiteral("查看")), _notice);
    _noticeRetry = new QPushButton(S::tr(QStringLiteral("Retry"), QStringLiteral("重试")), _notice);
    auto* dismiss = new QPushButton(S::tr(QStringLiteral("Dismiss"), QStringLiteral("关闭")), _notice);
    noticeRow->addWidget(_noticeView);
    noticeRow->addWidget(_noticeRetry);
    noticeRow->addWidget(dismiss);
    connect(_noticeView, &QPushButton::clicked, this, [this] {
        if (_config.callbacks.onOpenConflicts && !_config.isChildWindow)
            _config.callbacks.onOpenConflicts(_state.displacedNotice.value_or(QString()));
    });
    connect(_noticeRetry, &QPushButton::clicked, this, &EditorPane::retrySave);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        _state.displacedNotice.reset();
        _lastSaveError.clear();
        refreshNotice();
    });
    auto* noticeHost = new QHBoxLayout();
    noticeHost->setContentsMargins(12, 12, 12, 0);
    noticeHost->addWidget(_notice);
    _layout->addLayout(noticeHost);

    _titleEdit = new QLineEdit(this);
    _titleEdit->setObjectName(QStringLiteral("editorPaneTitle"));
    _titleEdit->setFrame(false);
    _titleEdit->setPlaceholderText(S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题")));
    QFont titleFont = _titleEdit->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    _titleEdit->setFont(titleFont);
    _titleEdit->setContentsMargins(24, 12, 24, 4);
    _titleEdit->setText(_config.note->title());
    _titleEdit->setCursorPosition(int(_titleEdit->text().size()));
    _titleEdit->installEventFilter(this);
    connect(_titleEdit, &QLineEdit::textChanged, this, &EditorPane::onTitleEdited);
    connect(_titleEdit, &QLineEdit::editingFinished, this, [this] { commitTitle(false); });
    _layout->addWidget(_titleEdit);

    _loading = new QLabel(S::tr(QStringLiteral("Loading…"), QStringLiteral("正在加载…")), this);
    _loading->setAlignment(Qt::AlignCenter);
    _layout->addWidget(_loading, 1);

    buildMarkdownChrome();
    _layout->insertWidget(_layout->indexOf(_titleEdit) + 1, _toolbar);
    _layout->addWidget(_mdBody, 1);
    setSourceText(_config.note->text().trimmed().isEmpty() ? QString() : _config.note->text());
    connect(_source, &QPlainTextEdit::textChanged, this, &EditorPane::onSourceChanged);

    _wys = new WysController(this);
    _headerWiring = new PaneHeaderWiring(*this, _services.header);
    _layout->addWidget(PaneZoomFooter::of(*this).row());
    _awaitingRestore = isWysiwyg();
    if (isWysiwyg() && isPrimaryJsonNote()) {
        _state.primaryJsonExists = _services.notes->primaryJsonExists(noteId());
        _state.primaryJsonMissing = !_state.primaryJsonExists;
    }
    buildEditor();
    refreshNotice();
    listenForImeCorruption();

    afterFrame([this] {
        auto restoring = tryRestoreDraftPayloadForWys();
        Q_UNUSED(restoring);
        startPeriodicCheckpointTimer();
    });
}

WysController* EditorPane::controller() const { return _wys; }

EditorPane::~EditorPane()
{
    // Nothing typed may be lost: a dirty editor emits its draft, the note is written and a
    // pending Markdown export runs before anything is released.
    if (_state.historyDirty)
        saveHistorySnapshot(QStringLiteral("exit"));
    cancelTimer(_checkpointTimer);
    cancelTimer(_titleDebounceTimer);
    if (isWysiwyg() && _wys)
        _wys->flushDraftNow(QStringLiteral("dispose_flush"));
    if (isPrimaryJsonNote()) {
        startTrackedFlush(noteId(), _state.noteSwitchGen);
        _services.notes->onEditorClosed(noteId());
    }
    flushWysMarkdownExport(QStringLiteral("dispose"));
    cancelTimer(_wysMdExportTimer);
    *_alive = false;
    delete _editor;
}

bool EditorPane::isWysiwyg() const
{
    return _config.settings.previewMode == QLatin1String("wysiwyg");
}

bool EditorPane::isPrimaryJsonNote() const
{
    return isPrimaryJsonNotePath(_config.note->filePath);
}

QString EditorPane::noteId() const
{
    return paneNoteIdFromPath(_config.note->filePath);
}

qint64 EditorPane::nowMs() const
{
    return _services.clock->nowMs();
}

int EditorPane::startTimer(qint64 delayMs, std::function<void()> callback)
{
    const std::weak_ptr<bool> alive = _alive;
    return _services.timers->start(delayMs, [alive, cb = std::move(callback)] {
        if (const auto a = alive.lock(); a && *a)
            cb();
    });
}

void EditorPane::cancelTimer(int& handle)
{
    if (handle)
        _services.timers->cancel(handle);
    handle = 0;
}

void EditorPane::afterFrame(std::function<void()> callback)
{
    QTimer::singleShot(0, this, std::move(callback));
}

// --- The block editor ---

void EditorPane::buildEditor()
{
    delete _editor;
    _editor = nullptr;
    _pageSheet.reset();
    _focusFade->attach(nullptr, false);
    const bool wysiwyg = isWysiwyg();
    _mdBody->setVisible(!wysiwyg);
    syncToolbar();
    _headerWiring->placeTitle(_titleEdit, false); // the note header carries the title once shown
    const bool loading = _state.primaryJsonExists || _awaitingRestore;
    _loading->setVisible(wysiwyg && loading);
    if (!wysiwyg || loading)
        return;

    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    applyPaperColors(s);
    RichDocEditorConfig c;
    c.controller = _wys;
    RichDocEditorSettings& e = c.settings;
    e.markdown = _state.seedMarkdown.value_or(_config.note->text());
    e.initialDraftJson = _state.seedDraftJson;
    e.initialDraftMap = _state.seedDraftMap;
    e.forceInitialDraftEmit = _state.primaryJsonMissing;
    e.fromPrimaryJson = _state.draftRestored;
    e.lined = s.editorLined;
    e.lineColorHex = s.editorLineColorHex;
    e.lineStyle = s.editorLineStyle;
    e.paperStyle = s.editorPaperStyle;
    e.paperColorHex = s.editorPaperColorHex;
    if (s.editorFontFamily && *s.editorFontFamily != QStringLiteral("系统默认"))
        e.fontFamily = *s.editorFontFamily;
    e.fontSize = s.editorFontSize;
    e.lineHeight = s.editorLineHeight;
    e.ligatures = s.editorLigatures;
    e.fontColorHex = s.editorFontColorHex;
    e.textAlign = s.editorTextAlign;
    e.orderedListStyle = s.orderedListStyle;
    e.listBreakBehavior = s.listBreakBehavior;
    e.firstLineIndent = s.editorFirstLineIndent;
    e.dropCapEnabled = _config.note->meta.dropCapEnabled;
    e.smartPunctuation = s.smartPunctuation;
    applyFixedPage(e, s);
    e.noteId = noteId();
    e.noteTitle = _config.note->title();

    const BuildSnapshot snapshot{_state.noteSwitchGen, _state.reloadGen, _config.note->filePath, _config.note};
    c.callbacks.onDraftPayloadChanged = [this, snapshot](const DraftPayload& payload) { onDraft(snapshot, payload); };
    c.callbacks.onFocusChanged = [this](bool focused) {
        if (!focused && _state.historyDirty)
            saveHistorySnapshot(QStringLiteral("focusLoss"));
    };
    c.callbacks.onPageZoomStep = [this](double delta) { setPageZoom(_state.pageZoom + (delta > 0 ? 0.1 : -0.1)); };
    c.callbacks.onPagePinchStart = [this] { pinchStart(); };
    c.callbacks.onPagePinchUpdate = [this](double scale) { pinchUpdate(scale); };
    c.callbacks.onPagePinchEnd = [this] { pinchEnd(); };
    PaneZoomFooter::of(*this).decorate(c);
    // The editor's context menu reaches the pane's find panel and version history.
    c.callbacks.onFindReplace = [this] {
        if (_editor)
            EditorFindController::of(*_editor).openFindPanel(true);
    };
    c.callbacks.onShowHistory = [this] { showHistoryDialog(); };
    c.callbacks.onLinkClick = [this](const QString& target) {
        if (_config.callbacks.onLinkTap)
            _config.callbacks.onLinkTap(target);
    };
    wirePanePaste(c, _config.callbacks.onImportImage, _services, _config.note->meta.hasNp, s.pasteDownloadImages);
    _headerWiring->decorate(c);
    _editor = new RichDocEditor(std::move(c), this, *_services.clock, *_services.timers);
    _headerWiring->attach(_editor);
    _headerWiring->placeTitle(_titleEdit, true);
    _layout->insertWidget(_layout->indexOf(PaneZoomFooter::of(*this).row()), _editor, 1);
    PaneZoomFooter::of(*this).attach(_editor);
    _editor->show();
    _focusFade->attach(_editor->view()->verticalScrollBar(), _config.settings.editorLayoutMode == QLatin1String("modern"));
    syncPageSheet();
}

void EditorPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window style sheet re-polishes the pane with the window's palette (theme switch);
    // the pane stays the note's sheet of paper.
    if (event->type() == QEvent::StyleChange && !_applyingPaper)
        applyPaperColors(_config.settings);
}

void EditorPane::applyPaperColors(const AppSettings& s)
{
    const QScopedValueRollback<bool> guard(_applyingPaper, true);
    // The whole pane is the sheet of paper: title, notice and margins take its colours.
    const QColor paper(s.editorPaperColorHex);
    const QColor ink(s.editorFontColorHex);
    if (!paper.isValid() || !ink.isValid())
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, paper);
    p.setColor(QPalette::Base, paper);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Text, ink);
    setPalette(p);
    setAutoFillBackground(true);
    _titleEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                  .arg(ink.name()));
    applyMarkdownLook(s);
    const QColor tint = paper.lightness() < 128 ? paper.lighter(135) : paper.darker(108);
    _notice->setStyleSheet(QStringLiteral("#editorPaneNotice { background: %1; border-radius: 8px; } "
                                          "#editorPaneNotice QLabel { color: %2; }")
                               .arg(tint.name(), ink.name()));
}

void EditorPane::bumpWysReload()
{
    _awaitingRestore = false;
    ++_state.wysReloadCount;
    buildEditor();
}

void EditorPane::focusEditor()
{
    if (isWysiwyg())
        _wys->requestFocus();
    else
        _source->setFocus();
}

void EditorPane::dismissFloatingChrome()
{
    _wys->dismissFloatingOverlays();
}

// --- Configuration updates and note switches ---

void EditorPane::setConfig(EditorPaneConfig config)
{
    Q_ASSERT(config.note);
    const EditorPaneConfig old = std::exchange(_config, std::move(config));
    const bool noteSwitch = old.note->filePath != _config.note->filePath || old.note != _config.note;
    const bool oldWys = old.settings.previewMode == QLatin1String("wysiwyg");
    const bool modeChanged = old.settings.previewMode != _config.settings.previewMode;

    if (old.settings.editorPaperColorHex != _config.settings.editorPaperColorHex
        || old.settings.editorFontColorHex != _config.settings.editorFontColorHex
        || old.settings.editorFontSize != _config.settings.editorFontSize
        || old.settings.editorFontFamily != _config.settings.editorFontFamily
        || old.settings.editorLineHeight != _config.settings.editorLineHeight
        || old.settings.editorPaperStyle != _config.settings.editorPaperStyle
        || old.settings.editorLined != _config.settings.editorLined)
        _settingsOverride.reset();

    if (!noteSwitch && _titleEdit->text() != _config.note->title() && !_titleEdit->hasFocus()) {
        _state.suppressTextEvents = true;
        _titleEdit->setText(_config.note->title());
        _state.suppressTextEvents = false;
    }

    if (noteSwitch || (oldWys && !isWysiwyg())) {
        if (noteSwitch && _state.historyDirty)
            saveHistorySnapshot(QStringLiteral("beforeSwitch"), false, paneNoteIdFromPath(old.note->filePath));
        if (_state.wysMdExportPending) {
            cancelTimer(_wysMdExportTimer);
            _state.wysMdExportPending = false;
            if (!(isPrimaryJsonNotePath(old.note->filePath) && oldWys)) {
                const QString md = _wys->exportMarkdownNow(!_state.wysMdExportForce);
                _state.wysMdExportForce = false;
                if (old.note->isEncrypted)
                    qCWarning(lcEditor) << "[EditorPane] refused to write into a locked note";
                else if (md != old.note->text()) {
                    old.note->setBody(md, nowMs());
                    const auto onChanged = old.callbacks.onChanged;
                    afterFrame([onChanged] {
                        if (onChanged)
                            onChanged();
                    });
                }
            }
        }
    }

    if (noteSwitch)
        switchNote(old);

    if (!isWysiwyg() && (modeChanged || noteSwitch)) {
        if (_source->toPlainText() != _config.note->text())
            setSourceText(_config.note->text());
        refreshOutlineFromMarkdown(_config.note->text());
    }
    if (isWysiwyg() && modeChanged && !noteSwitch) {
        _awaitingRestore = true;
        buildEditor();
    }
    if (!isWysiwyg() && modeChanged)
        buildEditor();
    if (noteSwitch || (modeChanged && isWysiwyg()))
        afterFrame([this, gen = _state.noteSwitchGen] {
            if (gen != _state.noteSwitchGen)
                return;
            auto restoring = tryRestoreDraftPayloadForWys();
            Q_UNUSED(restoring);
        });
}

void EditorPane::switchNote(const EditorPaneConfig& old)
{
    const QString oldId = paneNoteIdFromPath(old.note->filePath);
    _state.pageZoom = 1.0;
    _config.note->meta.pageZoom = 1.0;

    // The old editor's last edits go to the old note: the draft handler still sees the old
    // generation, so it queues them under the old note's id.
    if (old.settings.previewMode == QLatin1String("wysiwyg"))
        _wys->flushDraftNow(QStringLiteral("dispose_flush"));
    if (isPrimaryJsonNotePath(old.note->filePath)) {
        startTrackedFlush(oldId, _state.noteSwitchGen);
        _services.notes->onEditorClosed(oldId);
    }
    ++_state.noteSwitchGen;
    _state.resetForNewNote();
    if (isPrimaryJsonNote() && isWysiwyg()) {
        _state.primaryJsonExists = _services.notes->primaryJsonExists(noteId());
        _state.primaryJsonMissing = !_state.primaryJsonExists;
    } else {
        _state.primaryJsonExists = false;
    }
    cancelTimer(_wysMdExportTimer);

    // A fresh controller: nothing of the old editor's selection or undo leaks into the new note.
    WysController* previous = _wys;
    _wys = new WysController(this);
    delete _editor;
    _editor = nullptr;
    if (previous)
        previous->deleteLater();

    commitPendingTitleToOldNote(old);
    _state.suppressTextEvents = true;
    _titleEdit->setText(_config.note->title());
    _state.suppressTextEvents = false;
    _state.titleAtEditStart.reset();

    _state.outline = {};
    Q_EMIT outlineChanged();
    _awaitingRestore = isWysiwyg();
    buildEditor();
}

void EditorPane::commitPendingTitleToOldNote(const EditorPaneConfig& old)
{
    if (!_titleDebounceTimer)
        return;
    cancelTimer(_titleDebounceTimer);
    const QString typed = _titleEdit->text().trimmed();
    if (typed.isEmpty() || typed == old.note->title())
        return;
    const QString previous = old.note->title();
    old.note->setTitle(typed);
    const bool oldWys = old.settings.previewMode == QLatin1String("wysiwyg");
    QStringList lines = (oldWys ? old.note->text() : _source->toPlainText()).split(QLatin1Char('\n'));
    static const QRegularExpression heading(QStringLiteral("^#\\s+"));
    const QString headingLine = QStringLiteral("# ") + typed;
    if (lines.isEmpty())
        lines = {headingLine};
    else if (heading.match(lines.first()).hasMatch() || lines.first().trimmed().isEmpty())
        lines.first() = headingLine;
    else
        lines.prepend(headingLine);
    const QString body = lines.join(QLatin1Char('\n'));
    old.note->setBody(body, nowMs());
    if (!oldWys && _source->toPlainText() != body)
        setSourceText(body);
    if (old.callbacks.onTitleChanged)
        old.callbacks.onTitleChanged(previous, typed);
    const auto onChanged = old.callbacks.onChanged;
    afterFrame([onChanged] {
        if (onChanged)
            onChanged();
    });
}

// --- Title ---

bool EditorPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _titleEdit && event->type() == QEvent::FocusIn && !_state.titleAtEditStart)
        _state.titleAtEditStart = _config.note->title();
    return QWidget::eventFilter(watched, event);
}

void EditorPane::onTitleEdited()
{
    if (_state.suppressTextEvents)
        return;
    const QString title = _titleEdit->text().trimmed();
    if (title.isEmpty())
        return;
    if (!_state.titleAtEditStart)
        _state.titleAtEditStart = _config.note->title();
    cancelTimer(_titleDebounceTimer);
    _titleDebounceTimer = startTimer(kTitleDebounceMs, [this] {
        _titleDebounceTimer = 0;
        handleHeavyRenameLogic();
    });
    if (isWysiwyg() || _state.titleFromContentSync)
        return;
    // Markdown source: a note that starts with a title heading follows the typed title.
    const QString text = _source->toPlainText();
    const int nl = int(text.indexOf(QLatin1Char('\n')));
    const QString first = nl < 0 ? text : text.left(nl);
    const QString rest = nl < 0 ? QString() : text.mid(nl);
    if (!first.trimmed().startsWith(QStringLiteral("# ")) && !text.trimmed().isEmpty())
        return;
    _state.titleDrivesContent = true;
    setSourceText(QStringLiteral("# ") + title + rest);
    _state.titleDrivesContent = false;
}

void EditorPane::handleHeavyRenameLogic()
{
    if (_config.callbacks.onChanged)
        _config.callbacks.onChanged();
    Q_EMIT titleSynced(S::tr(QStringLiteral("Title synced"), QStringLiteral("标题已同步")));
}

void EditorPane::commitTitle(bool focusEditorAfter)
{
    if (_state.titleFromContentSync)
        return;
    const QString old = _state.titleAtEditStart.value_or(_config.note->title());
    const QString title = _titleEdit->text().trimmed();
    _state.titleAtEditStart.reset();
    if (!title.isEmpty() && title != old) {
        _config.note->meta.updatedMs = nowMs();
        _config.note->setTitle(title);
        if (_config.callbacks.onTitleChanged)
            _config.callbacks.onTitleChanged(old, title);
        Q_EMIT titleSynced(S::tr(QStringLiteral("Title updated"), QStringLiteral("标题已更新")));
    } else if (title.isEmpty()) {
        _titleEdit->setText(old);
    }
    if (focusEditorAfter)
        focusEditor();
}

void EditorPane::syncTitleToDocument(const QString& title)
{
    if (title == _config.note->title())
        return;
    const QString previous = _config.note->title();
    _state.suppressTextEvents = true;
    _titleEdit->setText(title);
    _state.suppressTextEvents = false;
    _config.note->setTitle(title);
    if (_config.callbacks.onTitleChanged)
        _config.callbacks.onTitleChanged(previous, title);
}

// --- Markdown source ---

void EditorPane::setSourceText(const QString& text)
{
    const bool was = std::exchange(_state.suppressTextEvents, true);
    _source->setPlainText(text);
    _state.suppressTextEvents = was;
}

void EditorPane::onSourceChanged()
{
    const QString text = _source->toPlainText();
    if (_state.suppressTextEvents) {
        if (_config.note->text() != text)
            _config.note->setBody(text, nowMs());
        return;
    }
    if (isWysiwyg())
        return;
    _config.note->setBody(text, nowMs());
    if (!_state.titleDrivesContent && !_titleEdit->hasFocus()) {
        static const QRegularExpression heading(QStringLiteral("^#\\s+(.*)$"));
        const QString first = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
        const QString title = heading.match(first).captured(1).trimmed();
        if (!title.isEmpty() && title != _config.note->title()) {
            _state.titleFromContentSync = true;
            _config.note->setTitle(title);
            _state.suppressTextEvents = true;
            _titleEdit->setText(title);
            _state.suppressTextEvents = false;
            _state.titleFromContentSync = false;
        }
    }
    refreshOutlineFromMarkdown(text);
    if (_config.callbacks.onChanged)
        _config.callbacks.onChanged();
}

} // namespace zn
