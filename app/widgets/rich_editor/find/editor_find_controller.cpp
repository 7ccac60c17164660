#include "widgets/rich_editor/find/editor_find_controller.h"

#include "core/editor/editor.h"
#include "core/editor/snapshot_undo_history.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/find/find_replace_panel.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace zn {

namespace {

constexpr int kFindPanelTop = 10;
constexpr int kFindPanelRight = 24;
constexpr int kFindRevealGap = 60;
constexpr int kFindRevealMs = 250;

// The panel of the window: opening one in another editor closes this one.
QPointer<EditorFindController>& findActiveController()
{
    static QPointer<EditorFindController> active;
    return active;
}

// Marks every match in view; the current one stronger.
class FindHighlightLayer : public DocumentLayer {
public:
    explicit FindHighlightLayer(EditorFindController& controller) : _controller(&controller) {}

    void paint(QPainter& painter, DocumentView& view, const QRectF& visible) override
    {
        if (!_controller || !_controller->isPanelVisible())
            return;
        const FindReplaceEngine& engine = _controller->engine();
        const auto& matches = engine.matches();
        if (matches.empty())
            return;
        const MutableDocument& doc = view.document();
        const int top = doc.indexOf(view.nodeIdAtY(visible.top()));
        const int bottom = doc.indexOf(view.nodeIdAtY(visible.bottom()));
        if (top < 0 || bottom < 0)
            return;
        // Matches are in document order: start at the first one in view.
        auto first = std::partition_point(matches.begin(), matches.end(), [&](const DocumentSelection& m) {
            return doc.indexOf(m.base.nodeId) < top;
        });
        const QColor all(255, 200, 0, 90);
        const QColor current(255, 140, 0, 150);
        painter.save();
        painter.setPen(Qt::NoPen);
        for (auto it = first; it != matches.end(); ++it) {
            const int index = int(it - matches.begin());
            const int node = doc.indexOf(it->base.nodeId);
            if (node > bottom)
                break;
            // Table and collapsible matches show through the selection of their block.
            if (engine.tableMatches().contains(index) || engine.collapsibleMatches().contains(index))
                continue;
            const QColor& c = index == engine.currentIndex() ? current : all;
            for (const QRectF& r : view.selectionRects(*it))
                painter.fillRect(r.width() < 2 ? r.adjusted(-1, 0, 1, 0) : r, c);
        }
        painter.restore();
    }

private:
    QPointer<EditorFindController> _controller;
};

} // namespace

EditorFindController& EditorFindController::of(RichDocEditor& editor)
{
    if (auto* c = existing(editor))
        return *c;
    return *new EditorFindController(editor);
}

EditorFindController* EditorFindController::existing(const RichDocEditor& editor)
{
    return editor.findChild<EditorFindController*>(QString(), Qt::FindDirectChildrenOnly);
}

EditorFindController::EditorFindController(RichDocEditor& editor)
    : QObject(&editor), _editor(editor), _engine(FindHost{
                                             .editor = [this]() -> Editor* {
                                                 if (_editor.isLoadingDocument() || !_editor.view())
                                                     return nullptr;
                                                 return &_editor.session().editor();
                                             },
                                             .pushSnapshot =
                                                 [this](const QString& reason) {
                                                     _editor.session().history().pushSnapshot(reason, true);
                                                 },
                                             .isRestoring =
                                                 [this] {
                                                     return _editor.session().history().phase() == UndoPhase::restoring;
                                                 },
                                             .revealMatch = [this](const DocumentSelection& m) { revealMatch(m); },
                                             .documentChanged =
                                                 [this] {
                                                     _editor.noteKeyEvent();
                                                     _editor.markDirty();
                                                 },
                                         })
{
    _highlights = std::make_shared<FindHighlightLayer>(*this);
    _editor.installEventFilter(this);
    connect(&_editor, &RichDocEditor::documentInstalled, this, &EditorFindController::onViewInstalled);
    onViewInstalled();
}

EditorFindController::~EditorFindController()
{
    *_alive = false;
    if (findActiveController() == this)
        findActiveController() = nullptr;
}

void EditorFindController::onViewInstalled()
{
    // The matches named nodes of the document the previous view showed.
    _engine.clearSearchState();
    if (DocumentView* view = _editor.view()) {
        view->removeLayer(_highlights);
        view->addLayer(_highlights);
        std::vector<KeyboardAction> chain = keyboardActions();
        for (auto& a : view->keyboardActions())
            chain.push_back(a);
        view->setKeyboardActions(std::move(chain));
    }
    refreshPanel();
}

std::vector<KeyboardAction> EditorFindController::keyboardActions()
{
    QPointer<EditorFindController> self(this);
    std::vector<KeyboardAction> out;
    out.push_back([self](EditContext&, const QKeyEvent& e) {
        if (!self || e.type() != QEvent::KeyPress)
            return ExecutionInstruction::continueExecution;
        if (self->_visible && e.key() == Qt::Key_Escape) {
            self->dismissFindPanel(false);
            return ExecutionInstruction::haltExecution;
        }
        const auto mods = e.modifiers();
        if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)))
            return ExecutionInstruction::continueExecution;
        if (e.key() == Qt::Key_F && !(mods & Qt::ShiftModifier)) {
            self->openFromCommand(false);
            return ExecutionInstruction::haltExecution;
        }
        if (e.key() == Qt::Key_H) {
            self->openFromCommand(true);
            return ExecutionInstruction::haltExecution;
        }
        return ExecutionInstruction::continueExecution;
    });
    out.push_back([self](EditContext&, const QKeyEvent& e) {
        if (!self || e.type() != QEvent::KeyPress || !self->_visible || e.key() != Qt::Key_F3)
            return ExecutionInstruction::continueExecution;
        self->navigateMatch(e.modifiers() & Qt::ShiftModifier ? -1 : 1);
        return ExecutionInstruction::haltExecution;
    });
    return out;
}

void EditorFindController::openFromCommand(bool replaceMode)
{
    std::optional<QString> preset;
    if (_editor.view())
        preset = FindReplaceEngine::selectedText(_editor.session().document(), _editor.session().composer().selection());
    if (preset && preset->isEmpty())
        preset.reset();
    openFindPanel(replaceMode, preset);
}

void EditorFindController::ensurePanel()
{
    if (_panel)
        return;
    _panel = new FindReplacePanel(&_editor);
    _panel->hide();
    auto rerun = [this] { runSearch(_panel->findField()->text()); };
    connect(_panel, &FindReplacePanel::closeRequested, this, [this] { dismissFindPanel(false); });
    connect(_panel, &FindReplacePanel::toggleReplaceRequested, this, [this] {
        _replaceMode = !_replaceMode;
        refreshPanel();
    });
    connect(_panel, &FindReplacePanel::queryChanged, this, [this](const QString& text) { runSearch(text); });
    connect(_panel, &FindReplacePanel::submitFind, this, [this] { navigateMatch(1); });
    connect(_panel, &FindReplacePanel::nextRequested, this, [this] { navigateMatch(1); });
    connect(_panel, &FindReplacePanel::previousRequested, this, [this] { navigateMatch(-1); });
    connect(_panel, &FindReplacePanel::toggleCaseRequested, this, [this, rerun] {
        _engine.options().caseSensitive = !_engine.options().caseSensitive;
        rerun();
    });
    connect(_panel, &FindReplacePanel::toggleWholeWordRequested, this, [this, rerun] {
        _engine.options().wholeWord = !_engine.options().wholeWord;
        rerun();
    });
    connect(_panel, &FindReplacePanel::toggleRegexRequested, this, [this, rerun] {
        _engine.options().useRegex = !_engine.options().useRegex;
        rerun();
    });
    connect(_panel, &FindReplacePanel::replaceRequested, this, [this] {
        if (_panel->findField()->text().isEmpty())
            return;
        _engine.replaceCurrentMatch(_panel->replaceField()->text());
        refreshPanel();
    });
    connect(_panel, &FindReplacePanel::replaceAllRequested, this, [this] {
        const QString query = _panel->findField()->text();
        if (query.isEmpty())
            return;
        _engine.replaceAllMatches(query, _panel->replaceField()->text());
        runSearch(query);
    });
    connect(_panel, &FindReplacePanel::findModeRequested, this, [this] { openFindPanel(false); });
    connect(_panel, &FindReplacePanel::replaceModeRequested, this, [this] { openFindPanel(true); });
    connect(_panel, &FindReplacePanel::dragged, this, [this](const QPoint& delta) {
        _offset += delta;
        placePanel();
    });
}

void EditorFindController::openFindPanel(bool replaceMode, std::optional<QString> presetQuery)
{
    if (!_editor.view())
        return;
    ensurePanel();
    QPointer<EditorFindController>& active = findActiveController();
    if (active && active != this)
        active->dismissFindPanel(true);
    active = this;
    _visible = true;
    _replaceMode = replaceMode;
    applyInk();
    if (presetQuery) {
        _panel->findField()->setText(*presetQuery);
        _panel->findField()->selectAll();
        _engine.findAll(*presetQuery);
    } else if (!_panel->findField()->text().isEmpty()) {
        _engine.findAll(_panel->findField()->text());
    }
    refreshPanel();
    _panel->show();
    _panel->raise();
    placePanel();
    QTimer::singleShot(0, this, [this, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired() || !_visible || !_panel)
            return;
        _panel->findField()->setFocus(Qt::ShortcutFocusReason);
        _panel->findField()->selectAll();
    });
}

void EditorFindController::dismissFindPanel(bool clearText)
{
    if (!_panel)
        return;
    const bool hadFocus = _panel->isAncestorOf(QApplication::focusWidget());
    _visible = false;
    _replaceMode = false;
    _offset = {};
    _panel->hide();
    if (findActiveController() == this)
        findActiveController() = nullptr;
    _engine.clearSearchState();
    if (clearText) {
        _panel->findField()->clear();
        _panel->replaceField()->clear();
    }
    refreshPanel();
    if (hadFocus)
        _editor.ensureFocus();
}

int EditorFindController::navigateMatch(int delta)
{
    const int index = _engine.navigateMatch(delta);
    refreshPanel();
    return index;
}

void EditorFindController::runSearch(const QString& text)
{
    _engine.findAll(text);
    refreshPanel();
}

void EditorFindController::refreshPanel()
{
    if (DocumentView* view = _editor.view())
        view->viewport()->update();
    if (!_panel)
        return;
    FindPanelState s;
    s.showReplace = _replaceMode;
    s.matchCount = _engine.matchCount();
    s.currentIndex = _engine.currentIndex();
    s.caseSensitive = _engine.options().caseSensitive;
    s.wholeWord = _engine.options().wholeWord;
    s.useRegex = _engine.options().useRegex;
    s.errorText = _engine.error();
    _panel->setState(s);
    if (_visible)
        placePanel();
}

void EditorFindController::applyInk()
{
    if (!_panel)
        return;
    // The paper the view shows (its own palette follows the note's paper), and the ink that
    // reads on it.
    const QString hex = _editor.config().settings.paperColorHex;
    const QWidget* surface = _editor.view() ? static_cast<QWidget*>(_editor.view()) : &_editor;
    const QColor paper = richDocPaperColor(hex, surface->palette().color(QPalette::Base));
    const QColor ink = richDocInkForPaper(paper.name(QColor::HexRgb));
    _panel->setInk(paper, ink);
}

void EditorFindController::placePanel()
{
    if (!_panel || !_visible)
        return;
    _panel->adjustSize();
    const QMargins shadow = _panel->shadowMargins();
    const int panelWidth = std::clamp(_editor.width() - 2 * kFindPanelRight, int(FindReplacePanel::kMinWidth),
                                       int(FindReplacePanel::kMaxWidth));
    const int w = panelWidth + shadow.left() + shadow.right();
    _panel->resize(w, _panel->sizeHint().height());
    int x = _editor.width() - kFindPanelRight - panelWidth - shadow.left() + _offset.x();
    int y = kFindPanelTop - shadow.top() + _offset.y();
    // Never above the editor's top edge.
    y = std::max(y, -shadow.top());
    _panel->move(x, y);
    _panel->raise();
}

void EditorFindController::revealMatch(const DocumentSelection& match)
{
    QTimer::singleShot(0, this, [this, match, alive = std::weak_ptr<bool>(_alive)] {
        DocumentView* view = alive.expired() ? nullptr : _editor.view();
        if (!view)
            return;
        const auto rect = view->rectForPosition(match.base);
        if (!rect)
            return;
        const int offset = view->scrollOffset();
        const int height = view->viewport()->height();
        if (rect->top() >= offset && rect->bottom() <= offset + height)
            return;
        QScrollBar* bar = view->verticalScrollBar();
        const int target = std::clamp(int(rect->top()) - kFindRevealGap, 0, bar->maximum());
        if (!_scroll) {
            _scroll = new QVariantAnimation(this);
            _scroll->setDuration(kFindRevealMs);
            _scroll->setEasingCurve(QEasingCurve::OutCubic);
            connect(_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                if (DocumentView* v2 = _editor.view())
                    v2->setScrollOffset(v.toInt());
            });
        }
        _scroll->stop();
        _scroll->setStartValue(offset);
        _scroll->setEndValue(target);
        _scroll->start();
    });
}

bool EditorFindController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &_editor && event->type() == QEvent::Resize)
        placePanel();
    return QObject::eventFilter(watched, event);
}

} // namespace zn
