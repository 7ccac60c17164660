#include "widgets/rich_editor/block_moves/editor_block_moves.h"

#include "core/editor/editor.h"
#include "core/editor/snapshot_undo_history.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/block_drag_gutter.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace zn {

namespace {
constexpr int kBlockMoveVisibleMargin = 48;
}

// The drag parts of one view: its geometry, the drag controller and the gutter. Children of
// the view, so they go with it.
class EditorDragParts : public QObject {
public:
    EditorDragParts(DocumentView& view, RichDocEditor& editor, BlockMoveContext& moves)
        : QObject(&view),
          _layout(view, [&editor] { return editor.config().settings.fixedPageMode; }),
          _controller(new BlockDragController(_layout, moves, TimerSource::qt(), this)),
          _gutter(new BlockDragGutter(view, *_controller, _layout))
    {
        _gutter->setColorSource([&editor] {
            BlockDragColors colors;
            const QString hex = editor.config().settings.paperColorHex;
            const QWidget* surface = editor.view() ? static_cast<QWidget*>(editor.view()) : &editor;
            colors.paper = richDocPaperColor(hex, surface->palette().color(QPalette::Base));
            colors.ink = richDocInkForPaper(colors.paper.name(QColor::HexRgb));
            // Halfway between ink and paper.
            auto mix = [](float ink, float paper) { return ink * 0.55f + paper * 0.45f; };
            colors.subtleInk = QColor::fromRgbF(mix(colors.ink.redF(), colors.paper.redF()),
                                                mix(colors.ink.greenF(), colors.paper.greenF()),
                                                mix(colors.ink.blueF(), colors.paper.blueF()));
            return colors;
        });
    }
    BlockDragController& controller() { return *_controller; }
    BlockDragGutter* gutter() const { return _gutter; }

private:
    DocumentViewDragLayout _layout;
    BlockDragController* _controller;
    QPointer<BlockDragGutter> _gutter;
};

EditorBlockMoves& EditorBlockMoves::of(RichDocEditor& editor)
{
    if (auto* m = editor.findChild<EditorBlockMoves*>(QString(), Qt::FindDirectChildrenOnly))
        return *m;
    return *new EditorBlockMoves(editor);
}

EditorBlockMoves::EditorBlockMoves(RichDocEditor& editor) : QObject(&editor), _editor(editor)
{
    connect(&_editor, &RichDocEditor::documentInstalled, this, &EditorBlockMoves::onViewInstalled);
    onViewInstalled();
}

EditorBlockMoves::~EditorBlockMoves() { *_alive = false; }

void EditorBlockMoves::onViewInstalled()
{
    DocumentView* view = _editor.view();
    if (!view)
        return;
    std::vector<KeyboardAction> chain = keyboardActions();
    for (auto& a : view->keyboardActions())
        chain.push_back(a);
    view->setKeyboardActions(std::move(chain));
    _drag = new EditorDragParts(*view, _editor, *this);
}

BlockDragController* EditorBlockMoves::dragController() const { return _drag ? &_drag->controller() : nullptr; }

BlockDragGutter* EditorBlockMoves::gutter() const { return _drag ? _drag->gutter() : nullptr; }

std::vector<KeyboardAction> EditorBlockMoves::keyboardActions()
{
    QPointer<EditorBlockMoves> self(this);
    return {[self](EditContext&, const QKeyEvent& e) {
        if (!self || e.type() != QEvent::KeyPress || (e.key() != Qt::Key_Up && e.key() != Qt::Key_Down))
            return ExecutionInstruction::continueExecution;
        const auto mods = e.modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::AltModifier)
            return ExecutionInstruction::continueExecution;
        self->moveSelection(e.key() == Qt::Key_Up ? -1 : 1);
        return ExecutionInstruction::haltExecution;
    }};
}

bool EditorBlockMoves::moveSelection(int direction)
{
    if (!_editor.view() || _editor.isLoadingDocument())
        return false;
    const KeyboardMoveResult r = moveSelectedBlocks(*this, direction);
    if (r == KeyboardMoveResult::atTop || r == KeyboardMoveResult::atBottom)
        _editor.showEditorToast(blockMoveEdgeMessage(r));
    return r == KeyboardMoveResult::moved;
}

Editor& EditorBlockMoves::editor() { return _editor.session().editor(); }

int EditorBlockMoves::virtualHeaderOffset() const
{
    const MutableDocument& doc = _editor.session().document();
    return doc.nodeCount() > 0 && doc.nodeAt(0)->id() == kVirtualHeaderId ? 1 : 0;
}

void EditorBlockMoves::pushHistorySnapshot(bool force, const QString& tag)
{
    _editor.session().history().pushSnapshot(tag, force);
}

void EditorBlockMoves::markDirtyAndSerialize(const QString& reason)
{
    _editor.noteKeyEvent();
    _editor.markDirty();
    _editor.session().emitDraftNow(reason);
}

void EditorBlockMoves::refreshUI()
{
    if (DocumentView* view = _editor.view())
        view->viewport()->update();
    Q_EMIT _editor.viewportChanged();
}

void EditorBlockMoves::ensureNodeVisible(const QString& nodeId)
{
    QTimer::singleShot(0, this, [this, nodeId, alive = std::weak_ptr<bool>(_alive)] {
        DocumentView* view = alive.expired() ? nullptr : _editor.view();
        if (!view)
            return;
        const auto rect = view->nodeRect(nodeId);
        if (!rect)
            return;
        const int p = view->scrollOffset();
        const int v = view->viewport()->height();
        const qreal y = rect->top() - p;
        const qreal h = rect->height();
        int target = p;
        if (y < kBlockMoveVisibleMargin)
            target = int(p + y - kBlockMoveVisibleMargin);
        else if (y + h > v - kBlockMoveVisibleMargin)
            target = int(p + y + h - v + kBlockMoveVisibleMargin);
        else
            return;
        view->setScrollOffset(std::clamp(target, 0, view->verticalScrollBar()->maximum()));
    });
}

} // namespace zn
