#include "widgets/editor_pane/pane_header_wiring.h"

#include "core/editor/blocks/cover_image_fetch.h"
#include "core/editor/blocks/note_footer_block.h"
#include "core/editor/blocks/note_header_block.h"
#include "core/outline/backlink_source.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "utils/log_categories.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/editor_pane/pane_note_links.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_editor/block_wiring/editor_block_builders.h"
#include "widgets/rich_editor/floating/floating_tools.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

namespace zn {

namespace {

QCoro::Task<void> readCoverResource(QPointer<PaneHeaderWiring> self, QString noteId, QString resourceId)
{
    auto read = self->deps().readResource(noteId, resourceId);
    const std::optional<QByteArray> bytes = co_await read;
    if (!self)
        co_return;
    if (bytes && !bytes->isEmpty())
        self->noteResource(resourceId, *bytes);
    else
        qCDebug(lcEditor) << "[NoteHeader] cover resource unreadable";
    self->endResourceRead(resourceId); // a later ask reads again
}

// The name a new cover is kept under.
QString coverResourceName(const QString& extension)
{
    return QStringLiteral("kx_cover_%1.%2").arg(QDateTime::currentMSecsSinceEpoch() * 1000).arg(extension);
}

QString coverExtensionOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return isCoverImagePath(QStringLiteral("x.") + suffix) ? suffix : QStringLiteral("png");
}

QCoro::Task<void> importCoverTask(QPointer<PaneHeaderWiring> self, CoverImageSource source, QString noteId)
{
    QByteArray bytes;
    QString extension = QStringLiteral("png");
    switch (source.kind) {
    case CoverImageSource::Kind::bytes:
        bytes = source.bytes;
        break;
    case CoverImageSource::Kind::path: {
        QFile file(source.text);
        if (!file.open(QIODevice::ReadOnly) || file.size() > PaneHeaderWiring::kCoverMaxBytes) {
            qCWarning(lcEditor) << "[EditorPane] Failed to import cover image: the file is unreadable or too large";
            co_return;
        }
        bytes = file.readAll();
        extension = coverExtensionOf(source.text);
        break;
    }
    case CoverImageSource::Kind::url: {
        auto fetch = fetchCoverImage(QUrl(source.text));
        const CoverFetchResult fetched = co_await fetch;
        if (fetched.status != CoverFetchResult::Status::ok) {
            qCWarning(lcEditor) << "[EditorPane] Failed to import cover image:" << fetched.error;
            co_return;
        }
        bytes = fetched.bytes;
        extension = coverExtensionOf(QUrl(source.text).path());
        break;
    }
    }
    if (!self)
        co_return;
    if (!decodesAsImage(bytes)) {
        qCWarning(lcEditor) << "[EditorPane] Failed to import cover image: not an image";
        co_return;
    }
    if (!self->deps().importResource) {
        qCWarning(lcEditor) << "[EditorPane] Failed to import cover image: no resource store";
        co_return;
    }
    const QString name = coverResourceName(extension);
    auto import = self->deps().importResource(noteId, bytes, name);
    const std::optional<QString> id = co_await import;
    if (!self)
        co_return;
    if (!id || id->isEmpty()) {
        qCWarning(lcEditor) << "[EditorPane] Failed to import cover image";
        co_return;
    }
    self->noteResource(*id, bytes);
    self->setCover(*id);
}

QCoro::Task<std::vector<LinkDialogBlock>> linkDialogBlocksOf(
    std::function<QCoro::Task<std::vector<NoteBlockInfo>>(QString)> fetch, QString title)
{
    auto fetching = fetch(title);
    const std::vector<NoteBlockInfo> infos = co_await fetching;
    std::vector<LinkDialogBlock> out;
    out.reserve(infos.size());
    for (const NoteBlockInfo& b : infos)
        out.push_back(LinkDialogBlock{b.blockId, b.preview, b.blockType, b.headingText});
    co_return out;
}

} // namespace

PaneHeaderWiring::PaneHeaderWiring(EditorPane& pane, PaneHeaderDeps deps)
    : QObject(&pane), _pane(pane), _deps(std::move(deps))
{
    makeHooks();
    if (_deps.links)
        _linksChanged = connect(_deps.links.get(), &BacklinkSource::changed, this, [this] { scheduleRefresh(); });
}

PaneHeaderWiring::~PaneHeaderWiring()
{
    disconnect(_linksChanged);
    unwatchNote();
}

bool PaneHeaderWiring::shown() const
{
    return _pane.isWysiwyg() && _pane.config().settings.editorLayoutMode == QLatin1String("modern");
}

void PaneHeaderWiring::makeHooks()
{
    // The nodes outlive no pane, but a queued call of a field may: every hook checks.
    QPointer<PaneHeaderWiring> self(this);
    auto h = std::make_shared<NoteHeaderHooks>();
    h->onTitleChanged = [self](const QString& title) {
        if (self && title != self->_pane.config().note->title())
            self->_pane.commitHeaderTitle(title);
    };
    // The header's title is a view of the pane's own title line: what is typed there goes
    // through the pane's title handling (the debounced rename) as if typed in that line.
    h->onTitleEdited = [self](const QString& text) {
        if (self && self->_paneTitle && self->_paneTitle->text() != text)
            self->_paneTitle->setText(text);
    };
    h->onSubtitleChanged = [self](const std::optional<QString>& subtitle) {
        if (self)
            self->changeMeta([&](NoteMeta& m) { return std::exchange(m.subtitle, subtitle) != subtitle; });
    };
    if (_deps.editTags)
        h->onTagsClicked = [self] {
            if (self && self->_deps.editTags)
                self->_deps.editTags(self->_pane.noteId(), QCursor::pos());
        };
    h->tagDotColor = _deps.tagDotColor;
    if (!_pane.config().isChildWindow)
        h->onTogglePin = [self] {
            if (!self)
                return;
            const auto note = self->_pane.config().note;
            note->setPinned(!note->meta.pinned); // notifies: the header follows
            if (const auto& changed = self->_pane.config().callbacks.onChanged)
                changed();
        };
    h->onAuthorLineChanged = [self](const std::optional<QString>& author) {
        if (self)
            self->changeMeta([&](NoteMeta& m) { return std::exchange(m.authorLine, author) != author; });
    };
    h->onAbstractTextChanged = [self](const std::optional<QString>& text) {
        if (self)
            self->changeMeta([&](NoteMeta& m) { return std::exchange(m.abstractText, text) != text; });
    };
    h->onCoverImagePick = [self] {
        if (self)
            self->pickCover();
    };
    h->onCoverImageImport = [self](const CoverImageSource& source) {
        if (self)
            self->importCover(source);
    };
    h->onCoverImageRemove = [self] {
        if (self)
            self->removeCover();
    };
    h->resolveResourceBytes = [self](const QString& id) -> std::optional<QByteArray> {
        return self ? self->resourceBytes(id) : std::nullopt;
    };
    h->onHeaderMetaPinnedChanged = [self] {
        if (!self)
            return;
        const bool pinned = !self->_metaPinned.value_or(self->_pane.config().settings.headerMetaPinned);
        self->_metaPinned = pinned;
        if (self->_deps.setHeaderMetaPinned)
            self->_deps.setHeaderMetaPinned(pinned);
        self->scheduleRefresh();
    };
    h->onFieldContextMenu = [self](QPoint globalPos) {
        RichDocEditor* editor = self ? self->_pane.editor() : nullptr;
        if (!editor || !editor->floatingTools())
            return;
        editor->floatingTools()->headerFields = self->headerFieldHooks();
        editor->floatingTools()->openContextMenuAt(globalPos);
    };
    h->onRequestEditorFocus = [self] {
        if (self && self->_pane.controller())
            self->_pane.controller()->requestFocus();
    };
    _headerHooks = std::move(h);

    auto f = std::make_shared<NoteFooterHooks>();
    // Both open the note as a whole, and only a listed one.
    const auto open = [self](const QString& noteId) {
        if (!self || !self->_deps.openNote)
            return;
        if (self->_deps.listedTitle && !self->_deps.listedTitle(noteId))
            return;
        self->_deps.openNote(noteId);
    };
    f->onOpenNote = [open](const QString& noteId, const QString&) { open(noteId); };
    f->onOpenNoteAtBlock = [open](const QString& noteId, const QString&, const QString&) { open(noteId); };
    _footerHooks = std::move(f);
}

NodePtr PaneHeaderWiring::makeHeaderNode() const
{
    const NoteEntry& note = *_pane.config().note;
    const NoteMeta& m = note.meta;
    NoteHeaderData d;
    d.noteId = _pane.noteId();
    d.title = note.title();
    d.tags = note.tags();
    d.createdMs = m.createdMs;
    d.isPinned = m.pinned;
    d.hasReminder = m.remindAtMs.has_value();
    d.isHidden = m.hidden;
    d.hasNp = m.hasNp;
    if (_deps.links)
        d.backlinkCount = int(incomingNoteLinks(d.noteId, d.title, *_deps.links, _deps.listedTitle).size());
    d.subtitle = m.subtitle;
    d.authorLine = m.authorLine;
    d.abstractText = m.abstractText;
    d.coverImageId = m.coverImageId;
    d.titleAlign = m.titleAlign;
    d.noteKind = m.kind;
    d.headerStyle = headerStyleOfPreset(m.headerPresetId);
    const AppSettings& settings = _pane.config().settings;
    d.density = headerDensityFromId(settings.headerDensity);
    d.noTopMargin = settings.pageSizeMode == QLatin1String("fixed");
    d.metaPinned = _metaPinned.value_or(settings.headerMetaPinned);
    return std::make_shared<NoteHeaderBlockNode>(std::move(d), _headerHooks);
}

NodePtr PaneHeaderWiring::makeFooterNode() const
{
    const QString id = _pane.noteId();
    QList<BacklinkEntry> incoming;
    QList<BacklinkEntry> outgoing;
    if (_deps.links) {
        incoming = incomingNoteLinks(id, _pane.config().note->title(), *_deps.links, _deps.listedTitle);
        outgoing = outgoingNoteLinks(id, *_deps.links, _deps.listedTitle);
    }
    return std::make_shared<NoteFooterBlockNode>(id, std::move(incoming), std::move(outgoing), _footerHooks);
}

void PaneHeaderWiring::decorate(RichDocEditorConfig& config)
{
    watchNote();
    if (!shown())
        return;
    config.settings.headerNode = makeHeaderNode();
    config.settings.footerNode = makeFooterNode();
}

void PaneHeaderWiring::attach(RichDocEditor* editor)
{
    FloatingTools* tools = editor ? editor->floatingTools() : nullptr;
    if (!tools)
        return;
    if (_deps.loadNoteContent)
        setEditorNoteContentLoader(*editor, _deps.loadNoteContent);
    if (shown())
        tools->headerFields = headerFieldHooks();
    if (const auto load = _deps.loadNoteContent)
        tools->notePreview = [load](const QString& title) -> std::optional<QString> {
            const std::optional<EmbedContent> content = load(title);
            if (!content)
                return std::nullopt;
            // A note under its own password shows a notice, never its text.
            if (content->isLocked)
                return S::tr(QStringLiteral("Note is encrypted, click to view"), QStringLiteral("笔记已加密，点击查看"));
            return content->text;
        };
    tools->noteTagsPreview = _deps.noteTagsPreview;
    if (const auto fetch = _deps.fetchNoteBlocks)
        tools->fetchNoteBlocks = [fetch](QString title) { return linkDialogBlocksOf(fetch, std::move(title)); };
}

void PaneHeaderWiring::placeTitle(QLineEdit* paneTitle, bool editorShown)
{
    if (_paneTitle != paneTitle) {
        _paneTitle = paneTitle;
        // And back: a title the pane puts in its line (a revert, a sync) shows in the header.
        connect(paneTitle, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (QLineEdit* field = titleField(); field && field->text() != text)
                field->setText(text);
        });
    }
    if (!shown() || !editorShown) {
        paneTitle->setVisible(true);
        return;
    }
    if (paneTitle->hasFocus()) {
        // The header's field exists once the view laid it out: a few frames at most.
        const bool all = paneTitle->hasSelectedText() && paneTitle->selectedText() == paneTitle->text();
        auto tries = std::make_shared<int>(0);
        auto move = std::make_shared<std::function<void()>>();
        QPointer<PaneHeaderWiring> self(this);
        *move = [self, all, tries, weak = std::weak_ptr<std::function<void()>>(move)] {
            QLineEdit* field = self ? self->titleField() : nullptr;
            if (!field) {
                if (self && ++*tries < 50)
                    if (auto again = weak.lock())
                        QTimer::singleShot(10, self, *again);
                return;
            }
            field->setFocus(Qt::OtherFocusReason);
            if (all)
                field->selectAll();
        };
        _moveTitleFocus = move;
        QTimer::singleShot(0, this, *move);
    }
    paneTitle->setVisible(false);
}

void PaneHeaderWiring::scheduleRefresh()
{
    if (_refreshQueued)
        return;
    _refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        _refreshQueued = false;
        refreshNow();
    });
}

void PaneHeaderWiring::refreshNow()
{
    RichDocEditor* editor = _pane.editor();
    if (!editor || !shown() || !editor->config().settings.headerNode)
        return;
    RichDocEditorConfig c = editor->config();
    c.settings.headerNode = makeHeaderNode();
    c.settings.footerNode = makeFooterNode();
    editor->reconfigure(std::move(c));
}

QLineEdit* PaneHeaderWiring::titleField() const
{
    RichDocEditor* editor = _pane.editor();
    return editor && shown() ? editor->findChild<QLineEdit*>(QStringLiteral("noteHeaderTitle")) : nullptr;
}

void PaneHeaderWiring::changeMeta(const std::function<bool(NoteMeta&)>& change)
{
    const auto note = _pane.config().note;
    if (!change(note->meta))
        return;
    note->dirty = true;
    scheduleRefresh();
    if (const auto& changed = _pane.config().callbacks.onChanged)
        changed();
    _pane.flushMetaChange();
}

void PaneHeaderWiring::watchNote()
{
    const std::shared_ptr<NoteEntry> note = _pane.config().note;
    if (_watched.lock() == note)
        return;
    unwatchNote();
    _watched = note;
    QPointer<PaneHeaderWiring> self(this);
    _listener = note->addListener([self] {
        if (self)
            self->scheduleRefresh();
    });
}

void PaneHeaderWiring::unwatchNote()
{
    if (const auto old = _watched.lock(); old && _listener)
        old->removeListener(_listener);
    _listener = 0;
    _watched.reset();
}

void PaneHeaderWiring::pickCover()
{
    std::optional<QString> path;
    if (_pickFile) {
        path = _pickFile();
    } else {
        const QString chosen = QFileDialog::getOpenFileName(
            &_pane, QString(), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (!path)
        return;
    CoverImageSource source;
    source.kind = CoverImageSource::Kind::path;
    source.text = *path;
    importCover(source);
}

void PaneHeaderWiring::importCover(const CoverImageSource& source)
{
    auto task = importCoverTask(QPointer<PaneHeaderWiring>(this), source, _pane.noteId());
    Q_UNUSED(task);
}

void PaneHeaderWiring::setCover(const QString& resourceId)
{
    const std::optional<QString> id = resourceId;
    changeMeta([&](NoteMeta& m) { return std::exchange(m.coverImageId, id) != id; });
}

void PaneHeaderWiring::removeCover()
{
    changeMeta([](NoteMeta& m) { return std::exchange(m.coverImageId, std::nullopt).has_value(); });
}

std::optional<QByteArray> PaneHeaderWiring::resourceBytes(const QString& resourceId)
{
    if (const auto it = _resources.constFind(resourceId); it != _resources.constEnd())
        return *it;
    if (_deps.readResource && !_reading.contains(resourceId)) {
        _reading.insert(resourceId);
        auto read = readCoverResource(QPointer<PaneHeaderWiring>(this), _pane.noteId(), resourceId);
        Q_UNUSED(read);
    }
    return std::nullopt;
}

HeaderFieldHooks PaneHeaderWiring::headerFieldHooks()
{
    QPointer<PaneHeaderWiring> self(this);
    const auto header = [self]() -> NoteHeaderWidget* {
        RichDocEditor* editor = self ? self->_pane.editor() : nullptr;
        return editor ? dynamic_cast<NoteHeaderWidget*>(editor->findChild<QWidget*>(QStringLiteral("noteHeader"))) : nullptr;
    };
    const auto commit = [header] {
        if (NoteHeaderWidget* h = header()) {
            h->commitTitle();
            h->commitSubtitle();
            h->commitAuthor();
            h->commitAbstract();
        }
    };
    HeaderFieldHooks hooks;
    hooks.focusFieldAt = [self, header](QPoint globalPos) {
        NoteHeaderWidget* h = header();
        if (!self || !h)
            return false;
        const QList<QWidget*> fields{h->titleField(), h->subtitleField(), h->authorField(), h->abstractField()};
        for (QWidget* field : fields)
            if (field->isVisible() && field->rect().contains(field->mapFromGlobal(globalPos))) {
                self->_menuField = field;
                if (!field->hasFocus())
                    field->setFocus(Qt::PopupFocusReason);
                return true;
            }
        return false; // the previous target stays
    };
    hooks.hasSelection = [self] {
        QWidget* f = self ? self->_menuField.data() : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(f))
            return line->hasSelectedText();
        if (auto* text = qobject_cast<QPlainTextEdit*>(f))
            return text->textCursor().hasSelection();
        return false;
    };
    hooks.copy = [self] {
        QWidget* f = self ? self->_menuField.data() : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(f); line && line->hasSelectedText())
            QApplication::clipboard()->setText(line->selectedText());
        if (auto* text = qobject_cast<QPlainTextEdit*>(f); text && text->textCursor().hasSelection())
            QApplication::clipboard()->setText(
                text->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    };
    hooks.cut = [self, commit, copy = hooks.copy] {
        QWidget* f = self ? self->_menuField.data() : nullptr;
        copy();
        if (auto* line = qobject_cast<QLineEdit*>(f); line && line->hasSelectedText())
            line->del();
        if (auto* text = qobject_cast<QPlainTextEdit*>(f); text && text->textCursor().hasSelection())
            text->textCursor().removeSelectedText();
        if (f)
            f->setFocus(Qt::OtherFocusReason);
        commit();
    };
    hooks.paste = [self, commit] {
        QWidget* f = self ? self->_menuField.data() : nullptr;
        QString text = QApplication::clipboard()->text();
        if (!f || text.isEmpty())
            return;
        if (auto* line = qobject_cast<QLineEdit*>(f)) {
            // A line field takes pasted lines as one line.
            static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
            line->insert(text.replace(breaks, QStringLiteral(" ")));
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(f)) {
            edit->insertPlainText(text);
        }
        f->setFocus(Qt::OtherFocusReason);
        commit();
    };
    hooks.selectAll = [self] {
        QWidget* f = self ? self->_menuField.data() : nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(f); line && !line->text().isEmpty()) {
            line->selectAll();
            line->setFocus(Qt::OtherFocusReason);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(f); text && !text->toPlainText().isEmpty()) {
            text->selectAll();
            text->setFocus(Qt::OtherFocusReason);
        }
    };
    return hooks;
}

} // namespace zn
