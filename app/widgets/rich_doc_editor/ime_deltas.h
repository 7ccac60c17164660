#pragma once
#include "core/editor/editor.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QInputMethodEvent;

namespace zn {

// The text the input method edits: the nodes of the selection (and of the composing
// region) joined by line feeds, a non-text node standing as one "~". Offsets are UTF-16.
// -1 marks an absent selection end or composing region.
struct ImeEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    bool hasExpandedSelection() const { return selectionBase >= 0 && selectionBase != selectionExtent; }
    bool hasComposing() const { return composingStart >= 0 && composingEnd >= composingStart; }
};

// One change of the editing value, as the input method reports it. Offsets of a delta
// refer to the text after the deltas before it in its batch. Every delta carries the
// selection and composing region that hold after it.
struct TextEditingDelta {
    enum class Kind { insertion, deletion, replacement, nonText };
    Kind kind = Kind::nonText;
    QString oldText;
    int start = 0; // insertion offset, or start of the deleted/replaced range
    int end = 0;   // end of the deleted/replaced range (exclusive); == start for insertion
    QString text;  // inserted or replacing text
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    // Highest offset the delta refers to (none for a non-text delta without selection).
    std::optional<int> maxOffset() const;
    int lengthChange() const;
};

// "ins@3+1", "del[0,5)", "rep[2,4)+1", "nontext" joined by ",".
QString describeDeltaShapes(const std::vector<TextEditingDelta>& deltas);
// Whether a batch refers past the end of a text of the given length at any step.
bool deltasReferenceOutOfRange(const std::vector<TextEditingDelta>& deltas, int textLength);

// Turns a Qt input-method event (commit, preedit with its cursor, replacement range,
// selection attribute) into deltas against the current editing value. The preedit lives in
// the text as the composing region, so a commit replaces the composing region.
std::vector<TextEditingDelta> deltasFromInputMethodEvent(const ImeEditingValue& value, const QInputMethodEvent& event);
// Typed characters: an insertion at the caret, or a replacement of the selection.
std::vector<TextEditingDelta> deltasForTypedText(const ImeEditingValue& value, const QString& text);

// Maps between document positions and offsets of the editing value over a run of nodes.
class DocumentImeSerialization {
public:
    // Every node from the first to the last id (in document order, both included).
    DocumentImeSerialization(const MutableDocument& document, const QString& firstId, const QString& lastId);
    // The nodes of the selection and of the composing region.
    static std::optional<DocumentImeSerialization> forComposer(const MutableDocument& document,
                                                               const DocumentComposer& composer);

    const QString& text() const { return _text; }
    const QStringList& nodeIds() const { return _ids; }
    // -1 when the position's node is not part of the value.
    int offsetOf(const DocumentPosition& position) const;
    std::optional<DocumentPosition> positionAt(int offset) const;
    ImeEditingValue value(const DocumentComposer& composer) const;

private:
    struct Segment {
        QString id;
        int start = 0;
        int length = 0;
        bool isText = true;
    };
    QString _text;
    QStringList _ids;
    std::vector<Segment> _segments;
};

// What the input method talks to: the current value, and the application of a batch.
// The view hands one to its delta interceptor, which may check, rewrite or drop a batch
// before passing it on.
class ImeDeltaClient {
public:
    virtual ~ImeDeltaClient() = default;
    virtual std::optional<ImeEditingValue> currentEditingValue() const = 0;
    // Applies a batch as one transaction. Throws std::out_of_range when a delta does not
    // fit the text; the deltas before it stay applied.
    virtual void updateEditingValueWithDeltas(const std::vector<TextEditingDelta>& deltas) = 0;
};

// The framework's client over an editor: insertions carry the composer's typing styles,
// a line feed splits the block (or adds a paragraph next to an atomic block), deletions
// across nodes join them, and the selection and composing region follow each delta.
class DocumentImeClient : public ImeDeltaClient {
public:
    explicit DocumentImeClient(Editor& editor) : _editor(editor) {}
    std::optional<ImeEditingValue> currentEditingValue() const override;
    void updateEditingValueWithDeltas(const std::vector<TextEditingDelta>& deltas) override;

    // Inserts text (line feeds split blocks) at the caret, replacing an expanded selection.
    void insertAtCaret(const QString& text);

private:
    void applyOne(const TextEditingDelta& delta);
    void insertText(const DocumentPosition& at, const QString& text);

    Editor& _editor;
};

} // namespace zn
