#pragma once
#include <QString>

namespace zn {

class EditingOps;

// Formulas in the note: inline formulas (an inline placeholder holding the LaTeX, the
// older attribution form over one U+FFFC, or LaTeX between two U+2066 markers) and block
// formulas (a paragraph marked "math_block" whose text is the LaTeX), with conversions
// between the two. Every change is one edit, recorded in the history after it (not while
// the history restores) and sent out as a draft at once. Operations that find no caret,
// no node or a node of the wrong kind change nothing. UI thread only.
class MathOps {
public:
    explicit MathOps(EditingOps& ops) : _ops(ops) {}

    // Trimmed; one pair of "$$", "$" or "\(" "\)" delimiters stripped; an empty formula is
    // one blank (still a visible placeholder); line breaks become blanks.
    static QString cleanInlineInput(const QString& latex);
    // "\r" removed, "\n" turned into a blank.
    static QString singleLine(const QString& latex);

    void insertMathInlineAtCaret(const QString& latex);
    void replaceInlineMathContent(int offset, const QString& latex, const QString& nodeId);
    // An empty LaTeX removes the formula's position.
    void replaceInlineMathPlaceholderContent(int offset, const QString& latex, const QString& nodeId);

    void insertMathBlockNodeAtCaret(const QString& latex);
    void insertBlockMathAtIndex(int index, const QString& latex);
    void replaceBlockMathContent(const QString& latex, const QString& nodeId);
    void convertInlineMathToBlock(int offset, const QString& latex, const QString& nodeId);
    void convertInlinePlaceholderToBlock(int offset, const QString& latex, const QString& nodeId);
    // To the end of the text block before it, else the start of the one after it; with
    // neither, the formula stays a block (its LaTeX must not be lost).
    void convertBlockMathToInline(const QString& latex, const QString& nodeId);

    static bool isMathBlock(const class DocumentNode& node);

private:
    void snapshotBefore(const QString& reason);
    void finish(const QString& reason);
    void placeCaretAfterFrame(const QString& nodeId, int offset);
    void insertBlockAt(int index, const QString& latex, const QString& reason);

    EditingOps& _ops;
    bool _converting = false; // inside a conversion: its steps share one undo snapshot
};

} // namespace zn
