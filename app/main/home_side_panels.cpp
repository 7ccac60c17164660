#include "main/home_side_panels.h"

#include "config/app_settings.h"
#include "main/derived_backlink_source.h"
#include "models/note_entry.h"
#include "services/library/library_scan.h"
#include "theme/color_scheme.h"
#include "widgets/chrome/backlinks/backlinks_panel.h"
#include "widgets/chrome/editor/editor_header.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/editor_pane/editor_pane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {

namespace {

QList<OutlineItem> outlineOf(const EditorPane& pane)
{
    QList<OutlineItem> items;
    for (const DraftOutlineItem& h : pane.outline().headings)
        items.append(OutlineItem{h.level, h.text, h.offset});
    return items;
}

} // namespace

HomeSidePanels::HomeSidePanels(Deps deps, QObject* parent)
    : QObject(parent)
    , _deps(std::move(deps))
    , _source(new DerivedBacklinkSource(this))
{
    // The header's backlink count follows the index; the panels listen on their own.
    connect(_source, &BacklinkSource::changed, this, [this] {
        if (_header && !_header->config().editingTitle)
            rebuildHeader();
    });
}

HomeSidePanels::~HomeSidePanels() = default;

OutlinePanel* HomeSidePanels::outlinePanel() const { return _outline; }
BacklinksPanel* HomeSidePanels::backlinksStrip() const { return _strip; }
EditorHeader* HomeSidePanels::header() const { return _header; }
QWidget* HomeSidePanels::column() const { return _column; }

QWidget* HomeSidePanels::wrap(QWidget* editorArea)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("EditorColumn"));
    _row = new QHBoxLayout(column);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(0);
    _editorColumn = new QVBoxLayout;
    _editorColumn->setContentsMargins(0, 0, 0, 0);
    _editorColumn->setSpacing(0);
    _editorColumn->addWidget(editorArea, 1);
    _row->addLayout(_editorColumn, 1);

    auto* side = new QWidget(column);
    side->setObjectName(QStringLiteral("SidePanelHost"));
    side->setFixedWidth(OutlinePanel::kWidth);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    side->hide();
    _row->addWidget(side);
    _sideHost = side;
    _column = column;
    column->installEventFilter(this);
    return column;
}

void HomeSidePanels::setDerived(DerivedService* derived) { _source->setService(derived); }

NoteRef HomeSidePanels::openNote() const { return _pane ? _pane->config().note : nullptr; }

bool HomeSidePanels::classicLayout() const
{
    return _deps.settings && _deps.settings().editorLayoutMode != QLatin1String("modern");
}

void HomeSidePanels::setPane(EditorPane* pane)
{
    if (_pane != pane) {
        disconnect(_outlineConn);
        _pane = pane;
        if (pane)
            _outlineConn = connect(pane, &EditorPane::outlineChanged, this, &HomeSidePanels::pushOutline);
    }
    // A new note gets a fresh panel state (tab, collapsed headings), as when it is shown anew.
    rebuildSidePanel(_outline ? _outline->currentTab() : SideBarTab::outline);
    rebuildStrip();
    rebuildHeader();
}

void HomeSidePanels::notesChanged()
{
    // The list is where pin and hidden flags change; the open note follows it.
    const NoteRef note = openNote();
    if (note && _deps.listedFlags) {
        if (const auto flags = _deps.listedFlags(note->id())) {
            if (note->meta.pinned != flags->first)
                note->meta.pinned = flags->first;
            if (note->meta.hidden != flags->second)
                note->meta.hidden = flags->second;
        }
    }
    rebuildStrip();
    rebuildHeader();
}

void HomeSidePanels::toggleSidePanel()
{
    _sideOpen = !_sideOpen;
    rebuildSidePanel(SideBarTab::outline);
    Q_EMIT sidePanelOpenChanged(_sideOpen);
}

void HomeSidePanels::showTab(SideBarTab tab)
{
    const bool opened = !std::exchange(_sideOpen, true);
    rebuildSidePanel(tab);
    if (opened)
        Q_EMIT sidePanelOpenChanged(true);
}

void HomeSidePanels::showBacklinks() { showTab(SideBarTab::backlinks); }

bool HomeSidePanels::isDrawer() const { return _drawer; }

void HomeSidePanels::rebuildSidePanel(SideBarTab tab)
{
    if (!_sideHost)
        return;
    delete _outline;
    const NoteRef note = openNote();
    if (!_sideOpen || !note) {
        _sideHost->hide();
        return;
    }
    OutlinePanelConfig config;
    config.note = note;
    config.outline = outlineOf(*_pane);
    config.paperColorHex = _pane->config().settings.editorPaperColorHex;
    config.initialTab = tab;
    config.allNotes = _deps.allNotes ? _deps.allNotes() : QList<NoteRef>{};
    config.noteIdFromPath = [](const QString& path) { return noteIdFromPath(path); };
    config.backlinks = _source;
    QPointer<HomeSidePanels> self(this);
    config.onMetaChanged = [self, note] {
        if (self && self->_deps.metaChanged)
            self->_deps.metaChanged(note);
    };
    config.onJumpToHeading = [self](int offset) {
        if (self && self->_pane)
            self->_pane->jumpToHeading(offset);
    };
    config.onClose = [self] {
        // The close button sits inside the panel: it goes after its click.
        QTimer::singleShot(0, self, [self] {
            if (self && self->_sideOpen)
                self->toggleSidePanel();
        });
    };
    config.onOpenNote = [self](NoteRef target) {
        if (self)
            self->openLater(target);
    };
    _outline = new OutlinePanel(std::move(config), _sideHost);
    _sideHost->layout()->addWidget(_outline);
    placeSidePanel();
    _sideHost->show();
}

void HomeSidePanels::placeSidePanel()
{
    if (!_sideHost || !_column)
        return;
    const bool drawer = _column->window()->width() <= kWideWindow;
    if (drawer != _drawer) {
        _drawer = drawer;
        if (drawer)
            _row->removeWidget(_sideHost);
        else
            _row->addWidget(_sideHost);
    }
    if (_drawer) {
        const int w = qMin(OutlinePanel::kWidth, _column->width());
        _sideHost->setGeometry(_column->width() - w, 0, w, _column->height());
        _sideHost->raise();
    }
}

bool HomeSidePanels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _column && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeSidePanel();
    return QObject::eventFilter(watched, event);
}

void HomeSidePanels::openLater(NoteRef target)
{
    // Opening rebuilds the panels: the row that asked must not be inside its own deletion.
    QPointer<HomeSidePanels> self(this);
    QTimer::singleShot(0, this, [self, target] {
        if (self && target && self->_deps.openNote)
            self->_deps.openNote(target->id());
    });
}

void HomeSidePanels::pushOutline()
{
    if (_outline && _pane)
        _outline->setOutline(outlineOf(*_pane));
}

void HomeSidePanels::rebuildStrip()
{
    if (!_editorColumn)
        return;
    delete _strip;
    const NoteRef note = openNote();
    if (!note || !classicLayout())
        return;
    BacklinksPanelConfig config;
    config.note = note;
    config.allNotes = _deps.allNotes ? _deps.allNotes() : QList<NoteRef>{};
    config.noteIdFromPath = [](const QString& path) { return noteIdFromPath(path); };
    QPointer<HomeSidePanels> self(this);
    config.onOpenNote = [self](NoteRef target) {
        if (self)
            self->openLater(target);
    };
    config.paperColorHex = _pane->config().settings.editorPaperColorHex;
    config.source = _source;
    if (_deps.colorScheme)
        config.scheme = _deps.colorScheme();
    _strip = new BacklinksPanel(std::move(config));
    _editorColumn->addWidget(_strip);
}

void HomeSidePanels::rebuildHeader()
{
    if (!_editorColumn)
        return;
    const NoteRef note = openNote();
    const bool shown = note && classicLayout() && !(_deps.focusMode && _deps.focusMode());
    if (!shown) {
        delete _header;
        return;
    }
    EditorHeaderConfig config = _header ? _header->config() : EditorHeaderConfig{};
    if (config.note != note)
        config.editingTitle = false; // another note opens in read mode
    config.note = note;
    config.blockEditorMode = _pane->isWysiwyg();
    config.backlinkCount = _source->inDegree(noteIdFromPath(note->filePath));
    QPointer<HomeSidePanels> self(this);
    config.startTitleEdit = [self] {
        // The new configuration replaces this very callback: not while it runs.
        QTimer::singleShot(0, self, [self] {
            if (!self || !self->_header)
                return;
            EditorHeaderConfig c = self->_header->config();
            c.editingTitle = true;
            self->_header->setConfig(std::move(c));
            if (QLineEdit* edit = self->_header->titleEdit())
                edit->setFocus(Qt::OtherFocusReason);
        });
    };
    config.commitTitle = [self](bool focusEditor) {
        if (!self || !self->_header || !self->_pane)
            return;
        // The header only edits; the pane's own commit stores a changed, non-empty title.
        if (QLineEdit* edit = self->_header->titleEdit())
            self->_pane->titleField()->setText(edit->text());
        self->_pane->commitTitle(focusEditor);
        // Out of the edit field's own signal before the header rebuilds it away.
        QTimer::singleShot(0, self, [self] {
            if (!self || !self->_header)
                return;
            EditorHeaderConfig c = self->_header->config();
            c.editingTitle = false;
            self->_header->setConfig(std::move(c));
        });
    };
    if (_deps.togglePin)
        config.togglePin = [self, id = note->id()] {
            // The list's change rebuilds the header: not inside its own button's click.
            QTimer::singleShot(0, self, [self, id] {
                if (self && self->_deps.togglePin)
                    self->_deps.togglePin(id);
            });
        };
    config.openBacklinks = [self] {
        if (self)
            self->showBacklinks();
    };
    if (_header) {
        _header->setConfig(std::move(config));
        return;
    }
    _header = new EditorHeader(std::move(config));
    _editorColumn->insertWidget(0, _header);
}

} // namespace zn
