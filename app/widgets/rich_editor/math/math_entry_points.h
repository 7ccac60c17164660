#pragma once
#include "widgets/rich_editor/math/math_edit_dialog.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>

namespace zn {

class DocumentView;
class EditingOps;
class InlineMathPlaceholder;

// When the formula editor opens and what happens with its answer: a formula chosen in
// the formula panel (inserted, then opened for refinement), the insert menu's formula
// item, a tap on a block formula, and a double click on an inline formula. Switching the
// editor's mode converts between inline and block. Every step after a wait checks that
// the view is still there. The view and the ops must outlive this object, or the view's
// destruction must come first (it guards every step).
class MathEntryPoints {
public:
    struct Colors {
        std::function<QColor()> paper;
        std::function<QColor()> ink;
    };
    MathEntryPoints(DocumentView& view, EditingOps& ops, Colors colors);
    ~MathEntryPoints();

    QCoro::Task<std::optional<MathEditResult>> showMathEditDialog(QString latex, bool isBlock);
    QCoro::Task<void> insertLatexFromToolbar(QString latex, bool asBlock);
    QCoro::Task<void> openFormulaEditorFromMenu();
    QCoro::Task<void> onInlineMathTap(int offset, QString latex, QString nodeId);
    QCoro::Task<void> onInlineMathPlaceholderTap(std::shared_ptr<const InlineMathPlaceholder> placeholder);
    QCoro::Task<void> onBlockMathTap(QString latex, QString nodeId);
    // Selection listener: two quick caret placements beside an inline formula open it.
    void checkInlineMathPlaceholderClick();

    // Time of the last key press in the editor (ms since the epoch); 0 for none.
    std::function<qint64()> lastKeyAtMs;
    bool isDialogOpen() const { return _dialogOpen; }

private:
    bool alive() const { return !_view.isNull(); }

    QPointer<DocumentView> _view;
    EditingOps& _ops;
    Colors _colors;
    bool _dialogOpen = false;
    qint64 _dialogClosedAtMs = 0;
    qint64 _armedAtMs = 0;
    std::optional<QString> _armedNodeId;
    std::optional<int> _armedOffset;
    std::shared_ptr<bool> _self = std::make_shared<bool>(true);
};

} // namespace zn
