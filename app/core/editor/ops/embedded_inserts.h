#pragma once
#include <QString>

#include <functional>
#include <optional>

namespace zn {

class EditingOps;

// What a new drawing (ink canvas) block is made from: the editor's laid-out content width
// (none before the first layout), the window's shape and the note's paper settings.
struct InkCanvasContext {
    std::optional<double> contentWidth;
    bool portraitWindow = false;
    QString paperStyle;
    QString lineStyle;
    QString lineColor;
    bool inkStorageAvailable = true;
};

// A reference to another note or one of its blocks, as the link dialog asks for it.
struct RefBlockRequest {
    QString blockId;     // "" for the whole note
    QString displayText; // "" shows the target title
    QString mode = QStringLiteral("reference");
    QString preview = QStringLiteral("snippet");
    QString targetTitle;
};

// Inserts of the program's own embedded blocks after the caret's block: whiteboard,
// drawing, diagram, reference, collapsible block, table and rule, and the three empty
// tasks of a new task note. Blocks inserted for the user get random UUIDs; each insert is
// one edit recorded in the history and sent out as a draft, and most add an empty line
// after the block that takes the caret. Without a caret nothing happens (the whiteboard,
// drawing and diagram then go after the last block of the body). UI thread only.
class EmbeddedInserts {
public:
    explicit EmbeddedInserts(EditingOps& ops) : _ops(ops) {}

    void insertCanvasBlock();
    void insertInkCanvasBlock(const InkCanvasContext& context);
    void insertDiagramBlock();
    // resolvedNoteId: the note id the host found for the title (none: the title is kept).
    void insertRefBlock(const RefBlockRequest& request, const std::optional<QString>& resolvedNoteId);
    void insertFoldMarker();
    void insertHrBlock();
    void insertTable(int columns, int rows);
    void appendTodoSkeleton();

    static constexpr double kInkLineHeight = 28;

private:
    enum class Kind { ref, canvas, ink, diagram };
    void commonInsert(Kind kind, const class NodeMetadata& metadata, const QString& text, const QString& tag,
                      bool markDirty);
    std::optional<int> anchorIndex(bool fallBackToBodyEnd);
    std::optional<int> lastBodyIndex() const;
    void afterFrame(std::function<void()> work);

    EditingOps& _ops;
};

} // namespace zn
