// The pane in Markdown mode (source and preview), switching between the editing modes,
// and the command surface that the toolbar, menus and shortcuts drive in both modes.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/embedded_inserts.h"
#include "core/links/link_opener.h"
#include "core/markdown/md_actions.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "utils/log_categories.h"
#include "widgets/markdown/editor_toolbar.h"
#include "widgets/markdown/markdown_body.h"
#include "widgets/markdown/markdown_preview.h"
#include "widgets/markdown/markdown_source_edit.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/editor_command_actions.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/floating/link_dialog.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {

namespace {

constexpr int kMdCarryAttempts = 50; // editor reload polls, 40 ms apart

// Block editor command ids of the format ids.
QString paneCommandForFormat(const QString& id)
{
    static const QHash<QString, QString> ids{
        {QStringLiteral("bold"), QStringLiteral("editor.toggleBold")},
        {QStringLiteral("italic"), QStringLiteral("editor.toggleItalic")},
        {QStringLiteral("strike"), QStringLiteral("editor.toggleStrikethrough")},
        {QStringLiteral("underline"), QStringLiteral("editor.toggleUnderline")},
        {QStringLiteral("code"), QStringLiteral("editor.toggleCode")},
        {QStringLiteral("sup"), QStringLiteral("editor.toggleSuperscript")},
        {QStringLiteral("sub"), QStringLiteral("editor.toggleSubscript")},
        {QStringLiteral("quote"), QStringLiteral("editor.blockquote")},
        {QStringLiteral("bullet"), QStringLiteral("editor.bulletList")},
        {QStringLiteral("ordered"), QStringLiteral("editor.numberedList")},
        {QStringLiteral("task"), QStringLiteral("editor.taskList")},
        {QStringLiteral("fence"), QStringLiteral("editor.insertCodeBlock")},
    };
    return ids.value(id);
}

// Format ids of the editor-context command ids that mean something in the source.
QString paneFormatForCommand(const QString& id)
{
    static const QHash<QString, QString> ids{
        {QStringLiteral("editor.toggleBold"), QStringLiteral("bold")},
        {QStringLiteral("editor.toggleItalic"), QStringLiteral("italic")},
        {QStringLiteral("editor.toggleStrikethrough"), QStringLiteral("strike")},
        {QStringLiteral("editor.toggleUnderline"), QStringLiteral("underline")},
        {QStringLiteral("editor.toggleCode"), QStringLiteral("code")},
        {QStringLiteral("editor.toggleSuperscript"), QStringLiteral("sup")},
        {QStringLiteral("editor.toggleSubscript"), QStringLiteral("sub")},
        {QStringLiteral("editor.blockquote"), QStringLiteral("quote")},
        {QStringLiteral("editor.bulletList"), QStringLiteral("bullet")},
        {QStringLiteral("editor.numberedList"), QStringLiteral("ordered")},
        {QStringLiteral("editor.taskList"), QStringLiteral("task")},
        {QStringLiteral("editor.insertCodeBlock"), QStringLiteral("fence")},
        {QStringLiteral("editor.insertLink"), QStringLiteral("link")},
    };
    return ids.value(id);
}

double paneFontSizeOf(const AppSettings& s) { return s.editorFontSize > 0 ? s.editorFontSize : 16; }

QCoro::Task<std::optional<QByteArray>> paneReadResource(
    std::function<QCoro::Task<std::optional<QByteArray>>(QString)> read, QString resourceId)
{
    if (!read)
        co_return std::nullopt;
    auto reading = read(std::move(resourceId));
    co_return co_await reading;
}

QCoro::Task<void> paneOpenLink(QPointer<EditorPane> pane, QString link)
{
    auto opening = LinkOpener::instance().open(link);
    const LinkOpener::Result r = co_await opening;
    if (pane && r.outcome != LinkOpener::Outcome::opened && !r.message.isEmpty())
        Q_EMIT pane->paneNotice(r.message);
}

} // namespace

void EditorPane::buildMarkdownChrome()
{
    _mdBody = new MarkdownBody(this);
    auto* source = _mdBody->source();
    _source = source;
    source->setObjectName(QStringLiteral("editorPaneSource"));
    source->canPaste = [this] { return !_config.note->isEncrypted; };
    source->htmlToMarkdown = [this](const QString& html) {
        return _config.callbacks.htmlToMarkdown ? _config.callbacks.htmlToMarkdown(html) : QString();
    };
    connect(source, &MarkdownSourceEdit::formatRequested, this, &EditorPane::dispatchFormat);
    connect(source, &MarkdownSourceEdit::fontSizeStep, this, [this](int d) {
        if (d > 0)
            increaseFontSize();
        else
            decreaseFontSize();
    });
    connect(source, &MarkdownSourceEdit::saveRequested, this, [this] {
        if (_config.callbacks.onChanged)
            _config.callbacks.onChanged();
        saveHistorySnapshot(QStringLiteral("manual"), true);
    });
    MarkdownPreview* preview = _mdBody->preview();
    preview->fetchImage = [this](QString resourceId) {
        return paneReadResource(_config.callbacks.onReadResource, std::move(resourceId));
    };
    connect(preview, &MarkdownPreview::linkActivated, this, &EditorPane::handleLinkClick);
    connect(preview, &MarkdownPreview::wikiLinkActivated, this, [this](const QString& target) {
        if (_config.callbacks.onLinkTap)
            _config.callbacks.onLinkTap(target);
    });

    EditorToolbarActions a;
    a.undo = [this] { undo(); };
    a.redo = [this] { redo(); };
    a.clearFormatting = [this] {
        if (isWysiwyg() && _editor)
            runEditorCommand(*_editor, QStringLiteral("editor.clearFormatting"));
    };
    a.heading = [this](int level) { setHeadingAnyMode(level); };
    a.format = [this](const QString& id) { dispatchFormat(id); };
    a.insertAvailable = [this](const QString& id) {
        static const QStringList both{QStringLiteral("link"),  QStringLiteral("codeInline"), QStringLiteral("fenceCode"),
                                      QStringLiteral("quote"), QStringLiteral("table"),      QStringLiteral("image"),
                                      QStringLiteral("attach"), QStringLiteral("fold")};
        static const QStringList blocksOnly{QStringLiteral("hr"), QStringLiteral("diagram"), QStringLiteral("canvas")};
        return both.contains(id) || (isWysiwyg() && blocksOnly.contains(id));
    };
    a.insert = [this](const QString& id) {
        if (id == QLatin1String("link"))
            dispatchFormat(QStringLiteral("link"));
        else if (id == QLatin1String("codeInline"))
            dispatchFormat(QStringLiteral("code"));
        else if (id == QLatin1String("fenceCode"))
            dispatchFormat(QStringLiteral("fence"));
        else if (id == QLatin1String("quote"))
            dispatchFormat(QStringLiteral("quote"));
        else if (id == QLatin1String("fold") && !isWysiwyg())
            static_cast<MarkdownSourceEdit*>(_source)->apply(MdActions::toggleFold(S::isZh()));
        else if (id == QLatin1String("table"))
            handleTable();
        else if (id == QLatin1String("image") || id == QLatin1String("attach"))
            handleImage(id == QLatin1String("image"));
        else if (isWysiwyg())
            _wys->runCommand([id](RichDocEditor& e) {
                RichEditingSession* s = e.editing();
                if (!s)
                    return;
                EmbeddedInserts inserts(s->ops());
                if (id == QLatin1String("hr"))
                    inserts.insertHrBlock();
                else if (id == QLatin1String("diagram"))
                    inserts.insertDiagramBlock();
                else if (id == QLatin1String("canvas"))
                    inserts.insertCanvasBlock();
                else if (id == QLatin1String("fold"))
                    inserts.insertFoldMarker();
            });
    };
    a.more = [this](const QString& id) {
        if (id == QLatin1String("find"))
            activateSearchBar();
        else if (id == QLatin1String("history"))
            showHistoryDialog();
        else if (id == QLatin1String("preview"))
            togglePreview();
        else if (id == QLatin1String("mode_wysiwyg"))
            setEditingMode(QStringLiteral("wysiwyg"));
        else if (id == QLatin1String("mode_markdown"))
            setEditingMode(QStringLiteral("markdown"));
        else if (id == QLatin1String("hide_toolbar")) {
            _toolbar->hide();
            AppSettings g = _config.globalSettings;
            g.showMiniToolbar = false;
            if (_config.callbacks.onSettingsChanged && !_config.isChildWindow)
                _config.callbacks.onSettingsChanged(g);
        }
    };
    a.hasHistory = _services.history != nullptr && !_config.isChildWindow;
    a.pageLayout = [this] {
        const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
        return QStringList{s.pageSizeMode, s.pagePaperPreset, s.pageOrientation};
    };
    a.setPageLayout = [this](const QString& key, const QString& value) { setPageLayout(key, value); };
    _toolbar = new EditorToolbar(std::move(a), this);
    _toolbar->setVisible(_config.settings.showMiniToolbar);
    connect(source, &QPlainTextEdit::undoAvailable, this, [this](bool) { syncToolbar(); });
    connect(source, &QPlainTextEdit::redoAvailable, this, [this](bool) { syncToolbar(); });
    _mdTextOnEntry = _config.note->text();
}

void EditorPane::syncToolbar()
{
    if (!_toolbar)
        return;
    const bool wys = isWysiwyg();
    _toolbar->setWysiwyg(wys);
    _toolbar->setPreviewOn(_mdBody->previewOn());
    QObject::disconnect(_toolbarUndoLink);
    QObject::disconnect(_toolbarFormatLink);
    if (wys && _wys) {
        const auto undoState = [this](WysUndoState s) {
            if (isWysiwyg())
                _toolbar->setUndoState(s.canUndo, s.canRedo);
        };
        const auto formatting = [this](const WysActiveFormatting& f) {
            _toolbar->setActive(f.bold, f.italic, f.underline, f.strikethrough, f.headingLevel);
        };
        _toolbarUndoLink = connect(_wys, &WysController::undoStateChanged, this, undoState);
        _toolbarFormatLink = connect(_wys, &WysController::activeFormattingChanged, this, formatting);
        undoState(_wys->undoState());
        formatting(_wys->activeFormatting());
    } else {
        auto* doc = _source->document();
        _toolbar->setUndoState(doc->isUndoAvailable(), doc->isRedoAvailable());
        _toolbar->setActive(false, false, false, false, std::nullopt);
        applyPaperColors(_settingsOverride ? *_settingsOverride : _config.settings);
    }
}

void EditorPane::applyMarkdownLook(const AppSettings& s)
{
    const QColor paper(s.editorPaperColorHex);
    const QColor ink(s.editorFontColorHex);
    if (!paper.isValid() || !ink.isValid())
        return;
    _mdBody->setColors(ink, paper);
    _toolbar->setInk(ink);
    QFont f = _source->font();
    if (s.editorFontFamily && !s.editorFontFamily->isEmpty() && *s.editorFontFamily != QStringLiteral("系统默认")
        && *s.editorFontFamily != QStringLiteral("System Default"))
        f.setFamily(*s.editorFontFamily);
    if (s.editorFontSize > 0)
        f.setPixelSize(int(std::lround(s.editorFontSize)));
    _source->setFont(f);
    _mdBody->preview()->setFont(f);
    _mdBody->preview()->setFontPixelSize(s.editorFontSize);
}

bool EditorPane::isPreviewOn() const { return _mdBody->previewOn(); }

void EditorPane::togglePreview()
{
    _mdBody->togglePreview();
    syncToolbar();
}

void EditorPane::setEditingMode(const QString& previewMode)
{
    const bool toWys = previewMode == QLatin1String("wysiwyg");
    if (toWys == isWysiwyg())
        return;
    if (!toWys && _editor && !_editor->isLoadingDocument()) {
        // Leaving the block editor: its document goes into the Markdown source as it is now.
        _wys->flushDraftNow(QStringLiteral("mode_switch"));
        QString md = _wys->exportMarkdownNow(false);
        // An empty document exports its empty paragraph's placeholder; the source shows nothing.
        if (QString(md).remove(QChar(0x200B)).trimmed().isEmpty())
            md.clear();
        cancelTimer(_wysMdExportTimer);
        _state.wysMdExportPending = false;
        if (md != _config.note->text() && !_config.note->isEncrypted) {
            _config.note->setBody(md, nowMs());
            if (_config.callbacks.onChanged)
                _config.callbacks.onChanged();
        }
    }
    const QString source = _source->toPlainText();
    const bool editedInSource = !isWysiwyg() && source != _mdTextOnEntry;
    EditorPaneConfig c = _config;
    c.settings.previewMode = previewMode;
    c.globalSettings.previewMode = previewMode;
    setConfig(c);
    if (toWys && editedInSource)
        carryMarkdownIntoEditor(source, _state.noteSwitchGen, 0);
    if (!toWys) {
        _mdTextOnEntry = _source->toPlainText();
        static_cast<MarkdownSourceEdit*>(_source)->resetTypingBaseline();
    }
    syncToolbar();
    if (_config.callbacks.onSettingsChanged && !_config.isChildWindow)
        _config.callbacks.onSettingsChanged(c.globalSettings);
}

// The block editor starts from the stored version of the note; what was typed in the
// source since replaces it once the editor has loaded, as an edit of its own that is saved.
void EditorPane::carryMarkdownIntoEditor(QString markdown, int noteSwitchGen, int attempt)
{
    if (noteSwitchGen != _state.noteSwitchGen || !isWysiwyg())
        return;
    if (!_editor || _editor->isLoadingDocument() || _awaitingRestore || _state.primaryJsonExists) {
        if (attempt >= kMdCarryAttempts) {
            qCWarning(lcEditor) << "[EditorPane] the block editor did not load; the Markdown stays in the note body";
            return;
        }
        QTimer::singleShot(40, this, [this, markdown, noteSwitchGen, attempt] {
            carryMarkdownIntoEditor(markdown, noteSwitchGen, attempt + 1);
        });
        return;
    }
    if (_wys->exportMarkdownNow(false) != markdown)
        _wys->replaceAllMarkdown(markdown);
}

void EditorPane::dispatchFormat(const QString& formatId)
{
    if (isWysiwyg()) {
        const QString command = paneCommandForFormat(formatId);
        if (!command.isEmpty() && _editor)
            runEditorCommand(*_editor, command);
        return;
    }
    if (formatId == QLatin1String("link")) {
        showMarkdownLinkDialog();
        return;
    }
    const MdEdit edit = MdActions::forFormatId(formatId);
    if (!edit)
        return;
    if (_mdBody->previewOn())
        return; // the rendered view is not edited
    static_cast<MarkdownSourceEdit*>(_source)->apply(edit);
    QTimer::singleShot(0, _source, [s = _source] { s->setFocus(); });
}

void EditorPane::setHeadingAnyMode(int level)
{
    if (isWysiwyg()) {
        if (_wys)
            _wys->runCommand([level](RichDocEditor& e) {
                if (auto* s = e.editing())
                    s->ops().safeHeading(level);
            });
        return;
    }
    if (!_mdBody->previewOn())
        static_cast<MarkdownSourceEdit*>(_source)->apply(MdActions::setHeading(std::max(0, level)));
}

void EditorPane::undo()
{
    if (isWysiwyg())
        _wys->undo();
    else
        _source->undo();
}

void EditorPane::redo()
{
    if (isWysiwyg())
        _wys->redo();
    else
        _source->redo();
}

void EditorPane::activateSearchBar()
{
    if (isWysiwyg()) {
        if (_editor)
            EditorFindController::of(*_editor).openFindPanel(false);
        return;
    }
    _mdBody->activateFind();
}

void EditorPane::copyAllText()
{
    const QString text = isWysiwyg() ? (_editor ? _wys->exportMarkdownNow(true) : QString()) : _source->toPlainText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void EditorPane::insertTextAtCursor(const QString& text)
{
    if (isWysiwyg())
        _wys->insertCharacter(text);
    else
        static_cast<MarkdownSourceEdit*>(_source)->insertAtCursor(text);
}

void EditorPane::applyFontSize(double size)
{
    if (_config.callbacks.onEditorFontSizeChanged) {
        _config.callbacks.onEditorFontSizeChanged(size);
        return;
    }
    // No host to store it: this pane shows the size until the settings change.
    AppSettings s = _settingsOverride ? *_settingsOverride : _config.settings;
    s.editorFontSize = size;
    _settingsOverride = s;
    applyMarkdownLook(s);
}

void EditorPane::increaseFontSize()
{
    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    applyFontSize(std::min(64.0, paneFontSizeOf(s) + 2));
}

void EditorPane::decreaseFontSize()
{
    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    applyFontSize(std::max(10.0, paneFontSizeOf(s) - 2));
}

void EditorPane::resetFontSize() { applyFontSize(16); }

bool EditorPane::runMarkdownCommand(const QString& id)
{
    if (isWysiwyg())
        return false;
    if (id == QLatin1String("view.togglePreview")) {
        togglePreview();
        return true;
    }
    if (id == QLatin1String("editor.undo") || id == QLatin1String("editor.redo")) {
        id == QLatin1String("editor.undo") ? undo() : redo();
        return true;
    }
    if (id == QLatin1String("editor.find") || id == QLatin1String("editor.findReplace")) {
        _mdBody->openFind(id == QLatin1String("editor.findReplace"));
        return true;
    }
    if (id == QLatin1String("editor.findNext") || id == QLatin1String("editor.findPrevious")) {
        id == QLatin1String("editor.findNext") ? _mdBody->findNext() : _mdBody->findPrevious();
        return true;
    }
    if (id.startsWith(QLatin1String("editor.heading"))) {
        bool ok = false;
        const int level = id.mid(14).toInt(&ok);
        if (ok)
            setHeadingAnyMode(level);
        return ok;
    }
    if (id == QLatin1String("editor.indent") || id == QLatin1String("editor.outdent")) {
        static_cast<MarkdownSourceEdit*>(_source)->apply(id == QLatin1String("editor.indent") ? MdActions::indent()
                                                                                              : MdActions::outdent());
        return true;
    }
    if (id == QLatin1String("editor.increaseFontSize"))
        increaseFontSize();
    else if (id == QLatin1String("editor.decreaseFontSize"))
        decreaseFontSize();
    else if (id == QLatin1String("editor.resetFontSize"))
        resetFontSize();
    else if (const QString format = paneFormatForCommand(id); !format.isEmpty())
        dispatchFormat(format);
    else
        return false;
    return true;
}

void EditorPane::handleLinkClick(const QString& link)
{
    const QString l = link.trimmed();
    if (l.isEmpty())
        return;
    const bool web = l.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || l.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || l.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    const bool local = l.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive) || (l.size() > 1 && l.at(1) == QLatin1Char(':'))
        || l.startsWith(QLatin1Char('/'));
    if (web || local) {
        // Never launched from here: the link opener refuses programs and shows the full
        // path of a local file before anything opens.
        paneOpenLink(QPointer<EditorPane>(this), l);
        return;
    }
    if (_config.callbacks.onLinkTap)
        _config.callbacks.onLinkTap(l);
}

void EditorPane::showMarkdownLinkDialog()
{
    auto* source = static_cast<MarkdownSourceEdit*>(_source);
    const MdTextValue v = source->value();
    LinkDialogOptions o;
    o.initialText = v.text.mid(v.start(), v.end() - v.start());
    o.paper = QColor(_config.settings.editorPaperColorHex);
    o.ink = QColor(_config.settings.editorFontColorHex);
    auto* dialog = new LinkDialog(std::move(o), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<MarkdownSourceEdit> field(source);
    connect(dialog, &QDialog::finished, this, [dialog, field, v](int) {
        const std::optional<LinkDialogResult> r = dialog->linkResult();
        if (!r || !field || r->target.trimmed().isEmpty())
            return;
        const QString label = r->text.isEmpty() ? r->target : r->text;
        QString text;
        if (r->type == QLatin1String("wiki"))
            text = QStringLiteral("[[") + r->target + (label != r->target ? QString(QLatin1Char('|') + label) : QString())
                + QStringLiteral("]]");
        else
            text = QLatin1Char('[') + label + QStringLiteral("](") + r->target + QLatin1Char(')');
        // The selection as it was when the dialog opened.
        field->setValue({field->toPlainText(), v.base, v.extent});
        field->insertAtCursor(text);
    });
    dialog->open();
}

} // namespace zn
