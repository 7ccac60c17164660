#pragma once
#include "core/editor/ops/block_move_engine.h"
#include "widgets/rich_doc_editor/keyboard_action.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace zn {

class BlockDragController;
class BlockDragGutter;
class EditorDragParts;
class RichDocEditor;

// Block moves in one rich editor: the move context over the editor's document session
// (history, draft, view), Alt+Up / Alt+Down (key repeat keeps moving), the toasts at the
// ends of the body, and the drag grip in the view's left gutter. A child of its editor; follows each view the editor installs.
// UI thread only.
class EditorBlockMoves : public QObject, public BlockMoveContext {
    Q_OBJECT
public:
    static EditorBlockMoves& of(RichDocEditor& editor);

    explicit EditorBlockMoves(RichDocEditor& editor);
    ~EditorBlockMoves() override;

    // Moves the selected blocks by one; at an end of the body the toast says so.
    bool moveSelection(int direction);
    // The drag of the current view (null between views).
    BlockDragController* dragController() const;
    BlockDragGutter* gutter() const;

    // --- BlockMoveContext ---
    Editor& editor() override;
    int virtualHeaderOffset() const override;
    void pushHistorySnapshot(bool force, const QString& tag) override;
    void markDirtyAndSerialize(const QString& reason) override;
    void invalidateCaches() override {}
    void refreshUI() override;
    void ensureNodeVisible(const QString& nodeId) override;

private:
    void onViewInstalled();
    std::vector<KeyboardAction> keyboardActions();

    RichDocEditor& _editor;
    QPointer<EditorDragParts> _drag;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
