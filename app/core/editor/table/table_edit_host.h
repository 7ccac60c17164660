#pragma once
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace zn {

class Editor;
class EditRequest;
class KXTableNode;

// Where the table's active cell is, for editor operations outside the table (an image
// pasted while a cell is active goes into that cell).
struct ActiveTableCell {
    QString nodeId;
    int row = 0;
    int col = 0;
    bool operator==(const ActiveTableCell&) const = default;
};

// How a table view reaches the editor that shows it. Every edit runs one table request
// through the editor as one undo step: the host records a snapshot under the edit's reason
// before the change and tells the editor afterwards (draft, own-echo guard). An edit that
// cannot apply (the last row, a merge of one cell, a table that is gone) changes nothing
// and is reported to the user through `notify` instead of passing in silence.
//
// The editor must outlive the host. UI thread only.
class TableEditHost {
public:
    struct Callbacks {
        // Before an edit that applies: record an undo snapshot under the reason.
        std::function<void(const QString& reason)> recordSnapshot;
        // After an applied edit ("tableCell" for cell text, "tableRow+", ... otherwise).
        std::function<void(const QString& reason)> afterMutation;
        // A refused edit: a short message for the user.
        std::function<void(const QString& message)> notify;
        // Metadata changed directly: the next draft export must carry it.
        std::function<void()> markDocumentDirty;
        // The caret leaves the table into the paragraph after it; the editor takes focus.
        std::function<void(const QString& nodeId)> placeCaretAfterTable;
        // The table's own editor takes the keys, and gives them back.
        std::function<void()> suspendEditorIme;
        std::function<void()> resumeEditorIme;
        std::function<void()> undo;
        std::function<void()> redo;
        // The note's paper colour ("#rrggbb"), none when unset.
        std::function<std::optional<QString>()> paperColorHex;
    };

    TableEditHost(Editor& editor, Callbacks callbacks);

    bool insertRow(const QString& nodeId, int index);
    bool removeRow(const QString& nodeId, int index);
    bool insertColumn(const QString& nodeId, int index);
    bool removeColumn(const QString& nodeId, int index);
    // Equal indices do nothing at all (no snapshot, no message).
    bool moveRow(const QString& nodeId, int from, int to);
    bool moveColumn(const QString& nodeId, int from, int to);
    bool mergeCells(const QString& nodeId, int startRow, int startCol, int endRow, int endCol);
    bool unmergeCells(const QString& nodeId, int row, int col);
    bool sortByColumn(const QString& nodeId, int col, bool ascending);
    bool updateCellText(const QString& nodeId, int row, int col, const QString& text);
    bool updateCellImage(const QString& nodeId, int row, int col, std::optional<QString> resourceId);
    // Several cells as one undo step (a paste, a fill, clearing a range): rows and columns
    // appended first, then texts and images; cells outside the grown table are skipped.
    struct CellBatch {
        int appendRows = 0;
        int appendColumns = 0;
        std::vector<std::tuple<int, int, QString>> cells;
        std::vector<std::tuple<int, int, std::optional<QString>>> images;
    };
    bool updateCells(const QString& nodeId, const CellBatch& batch, const QString& reason);
    // A metadata key (sizes, colours, alignments) as its own undo step; then marks the
    // document dirty.
    bool updateMetadata(const QString& nodeId, const QString& key, const QVariant& value);

    void markDocumentDirty();
    void placeCaretAfterTable(const QString& nodeId);
    void suspendEditorImeForOverlay();
    void resumeEditorImeAfterOverlay();
    void requestEditorUndo();
    void requestEditorRedo();
    std::optional<QString> paperColorHex() const;
    void notify(const QString& message);

    void reportActiveCell(const QString& nodeId, int row, int col) { _active = ActiveTableCell{nodeId, row, col}; }
    const std::optional<ActiveTableCell>& activeTableCell() const { return _active; }
    // A removed table view forgets the active cell when it names its table.
    void forgetActiveCellOf(const QString& nodeId);

    std::shared_ptr<const KXTableNode> table(const QString& nodeId) const;
    Editor& editor() { return _editor; }

private:
    bool run(const QString& nodeId, const std::shared_ptr<const EditRequest>& request, const QString& reason);

    Editor& _editor;
    Callbacks _callbacks;
    std::optional<ActiveTableCell> _active;
    int _imeSuspensions = 0;
};

} // namespace zn
