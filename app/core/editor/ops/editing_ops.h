#pragma once
#include "core/editor/document_node.h"
#include "core/editor/ops/editing_host.h"
#include "core/editor/ops/format_painter_manager.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <typeindex>
#include <vector>

namespace zn {

class Editor;
class MutableDocument;
class DocumentComposer;

// The nodes a selection covers, first to last in document order, and its two ends in that order.
struct SelectionSpan {
    std::vector<NodePtr> nodes;
    DocumentPosition start;
    DocumentPosition end;
};

// The kinds of attribution that removeAttributionOfType takes away.
enum class AttributionKind { textColor, highlight, fontSize };

// The block editor's editing operations: what the keys, the input method and the toolbar
// commands do to the document beyond the framework's defaults (Enter in headings, quotes,
// tasks and code blocks; deletion of atomic blocks and raw links; Tab in lists; caret
// guards; soft lists; inline and block formatting; the format painter; insertion).
//
// It works on one Editor (document and composer), which must outlive it, and reaches the
// editor around it only through the EditingHost. Every change goes through
// Editor::execute, so listeners see each operation as one transaction. Operations that
// answer bool for a key report whether they consumed it. UI thread only.
class EditingOps {
public:
    explicit EditingOps(Editor& editor, EditingHost host = {});
    ~EditingOps();
    EditingOps(const EditingOps&) = delete;
    EditingOps& operator=(const EditingOps&) = delete;

    Editor& editor() { return _editor; }
    MutableDocument& document();
    DocumentComposer& composer();
    EditingHost& host() { return _host; }
    FormatPainterManager& formatPainter() { return _painter; }

    // --- State other parts of the editor read and write ---
    bool ghostTabConsumed = false; // Tab just accepted a ghost-text suggestion
    bool mdDirty = false;
    std::optional<QDateTime> lastFormatEditAt;
    std::optional<QString> lastTextColorHex;
    std::optional<QString> lastHighlightHex;
    QStringList recentTextColors;
    QStringList recentHighlightColors;
    bool suppressMdPrefixAutoConvertOnce = false;
    bool suppressBlockAutoConvertOnce = false;
    std::optional<DocumentSelection> formatPainterArmSelection;

    // An embedded editor or an overlay owns the keyboard: the guard clears the selection
    // and the editor's own shortcuts stand down.
    bool suppressEditorCaret() const { return _suppressEditorCaret; }
    void setSuppressEditorCaret(bool suppressed);

    QString newNodeId();
    void pushSnapshot(const QString& tag, bool force = false);
    bool restoring() const;

    // --- Enter (chain actions and the key handler's part) ---
    // A composing region starts in the node of the selection's extent.
    bool imeIsComposingAt() const;
    // Snapshot "enter"; at the end of a non-empty task also a new task after it (consumed).
    bool snapshotOnEnter(bool controlOrMeta);
    bool splitHeadingOrQuoteOnEnter();
    // Caret in a code block or diagram paragraph: the framework must not split it.
    bool isCaretInCodeOrDiagram() const;
    bool leaveImageCaption();
    // Newline inside a code block, caret jump out of a diagram; false elsewhere.
    bool codeBlockOrDiagramEnter();

    // --- Deletion, Tab and tasks ---
    bool atomicDeletion(bool backspace);
    bool isSelectionInImageCaption() const;
    bool taskTabIndent(bool shift);
    bool listTaskBackspace();
    bool imageCaptionBackspace();
    bool toggleTaskCompletionAtCaret();
    void selectWholeBlock(const QString& nodeId, int start, int end);

    // --- Caret guards and body positions ---
    std::optional<DocumentPosition> firstBodyPosition() const;
    std::optional<DocumentPosition> lastBodyPosition() const;
    // Selection listener: keeps the caret out of the virtual header and footer and hidden runs.
    void guardCursorAgainstHiddenZones();
    void ensureTrailingCaretParagraph();
    NodePtr nearestCaretParagraph(int index) const;
    // Select all over the body; false when the body has no node.
    bool selectAllBody();

    // --- Soft lists and Enter pre-processing ---
    bool isCaretInsideMathSpan() const;
    bool smartListEnter();
    void clearInlineFormattingOnEmptyNewParagraph();
    static int lineStartOf(const QString& text, int offset);

    // --- Inline formatting ---
    void toggleInlineAttribution(const AttributionPtr& attribution);
    void toggleColorAttribution(const AttributionPtr& attribution);
    void toggleSuperSubscript(bool superscript);
    void toggleTextColorLastUsed();
    void toggleHighlightLastUsed();
    SelectionSpan nodesInSelection(const DocumentSelection& selection) const;
    static std::optional<std::pair<int, int>> textRangeForNodeInSelection(const TextNode& node, const SelectionSpan& span);
    static NodePtr rebuildTextNode(const NodePtr& node);
    void removeAttributionOfType(AttributionKind kind);
    void clearInlineFormatting();

    // --- Composer styles ---
    void syncFormattingToController();
    void syncComposerStylesAtCaret();
    void clearInlineFormattingFromPreferences();
    void dropHeadingBodyStylesFromComposerPreferences();
    bool applyStickyWebLinkAtCaretIfNeeded(const QString& paragraphId);
    bool applyStickyInlineMathAtCaretIfNeeded(const QString& paragraphId);
    bool applyStickyHeadingBodyAtCaretIfNeeded(const QString& paragraphId);

    // --- Format painter ---
    bool toggleFormatPainter(bool lockRequested);
    std::pair<std::optional<BlockFormat>, AttributionSet> formatAtCursor() const;
    void applyPainterOnPointerUp(const std::optional<DocumentSelection>& selection);

    // --- Insertion ---
    void insertCharacter(const QString& text);
    void insertCharacterInNonParagraphTextNode(const TextNode& node, const DocumentSelection& selection,
                                               const QString& text);

    // --- Block conversions ---
    std::optional<DocumentSelection> restoreSelectionIfNeeded();
    std::pair<int, int> selectionNodeRange(const DocumentSelection& selection) const;
    static bool isCodeBlockNode(const DocumentNode& node);
    void toggleCodeBlockNode();
    void toggleTaskNode();
    void toggleOrderedListNode() { toggleListNode(ListItemType::ordered); }
    void toggleUnorderedListNode() { toggleListNode(ListItemType::unordered); }
    void toggleBlockquoteNode();
    void safeHeading(int level);
    void setHeadingLevel(int level, const QString& paragraphId);
    void setBlockAlign(const QString& value);
    void setListStartNumber(const QString& listItemId, std::optional<int> startNumber);

private:
    // Replaces the paragraph with what a sticky rule answers at the caret, keeping the caret.
    bool applyStickyAtCaret(const QString& paragraphId, std::optional<NodePtr> (*rule)(const ParagraphNode&, int));
    void toggleListNode(ListItemType type);
    std::vector<NodePtr> convertibleNodesInSelection();
    void afterFrame(std::function<void()> work);
    void rebuild();
    bool mounted() const;
    void emitDraftNow(const QString& reason);
    void setParagraphTextVia(const ParagraphNode& paragraph, const QString& text, bool allowMdPrefix,
                             bool allowBlock, bool recordHistory, bool suppressCaretRestoreOnce,
                             std::optional<DocumentSelection> selectionAfter);
    void insertTextPreservingAttributions(const ParagraphNode& paragraph, int caretOffset, int end,
                                          const QString& text, int start);

    Editor& _editor;
    EditingHost _host;
    FormatPainterManager _painter;
    bool _suppressEditorCaret = false;
    bool _caretGuardBusy = false;
    std::optional<DocumentSelection> _lastGuardedSelection;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// --- Text helpers shared by the operations ---
// U+200B-only or white-space-only text.
bool isEffectivelyEmptyText(const QString& text);
// Left and right of offset, each with the parts of the spans that fall in it.
std::pair<AttributedText, AttributedText> splitAttributedTextKeepingSpans(const AttributedText& text, int offset);
void removeAllHeadingBodyAttributions(AttributedText& text);
bool isParagraphQuote(const ParagraphNode& paragraph);

} // namespace zn
