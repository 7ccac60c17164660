#pragma once
#include "widgets/rich_doc_editor/block_component.h"
#include "widgets/rich_doc_editor/ime_deltas.h"
#include "widgets/rich_doc_editor/keyboard_action.h"
#include "widgets/rich_doc_editor/overlay_layer.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <set>
#include <vector>

namespace zn {

class DocumentView;

// A layer painted over the document after its blocks (a caret of the program's own,
// superscript glyphs, find highlights). The painter is in document coordinates;
// visibleRect is the part of the document in view.
class DocumentLayer {
public:
    virtual ~DocumentLayer() = default;
    virtual void paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect) = 0;
};

// Decides what the input method's deltas do: it may check, rewrite or drop a batch, and
// passes what it keeps to the client.
using ImeDeltaInterceptor = std::function<void(const std::vector<TextEditingDelta>& deltas, ImeDeltaClient& client)>;

enum class MoveDirection { left, right, up, down, lineStart, lineEnd, documentStart, documentEnd, pageUp, pageDown };

// The block editor's view: shows the document of an Editor in a scroll area and turns
// keys, mouse and input-method events into edit requests.
//
// Layout: one component per node, made by the first component builder that accepts the
// node (the program's builders, then the framework's). Components are made and laid out
// only near the viewport; every other block counts with an estimated height that is
// corrected when it comes into view, while the block at the top of the viewport stays
// where it is on screen. Document coordinates have their origin at the document's top-left;
// viewport coordinates are document coordinates minus the scroll offset.
//
// Editing: key events go through the keyboard-action chain (program actions, then the
// standard ones). Typed text, Enter and input-method events become text-editing deltas
// that pass the delta interceptor before the document sees them.
//
// The view does not own the editor, its document or its composer; they must outlive it.
// A change to the document from anywhere shows at once. UI thread only.
class DocumentView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DocumentView(Editor& editor, QWidget* parent = nullptr);
    ~DocumentView() override;

    Editor& editor() { return _editor; }
    MutableDocument& document() { return _editor.document(); }
    DocumentComposer& composer() { return _editor.composer(); }
    const MutableDocument& document() const { return _editor.document(); }
    const DocumentComposer& composer() const { return _editor.composer(); }

    // --- Configuration ---
    void setStylesheet(Stylesheet stylesheet);
    const Stylesheet& stylesheet() const { return _stylesheet; }
    // The program's builders; they are asked before the framework's.
    void setComponentBuilders(std::vector<std::shared_ptr<ComponentBuilder>> builders);
    void setInlinePlaceholderBuilder(InlinePlaceholderBuilder builder);
    // The program's keyboard actions, in front of the standard ones.
    void setKeyboardActions(std::vector<KeyboardAction> actions);
    const std::vector<KeyboardAction>& keyboardActions() const { return _keyboardActions; }
    void setImeDeltaInterceptor(ImeDeltaInterceptor interceptor) { _imeInterceptor = std::move(interceptor); }
    void addLayer(std::shared_ptr<DocumentLayer> layer);
    void removeLayer(const std::shared_ptr<DocumentLayer>& layer);
    // Layers painted under the blocks (ruled or grid paper), in the order added.
    void addUnderlay(std::shared_ptr<DocumentLayer> layer);
    void removeUnderlay(const std::shared_ptr<DocumentLayer>& layer);
    // The view's own blinking caret; off when a layer draws the caret instead.
    void setBuiltInCaretEnabled(bool enabled);
    // While suppressed (an overlay or an embedded editor owns the keyboard) no caret shows.
    void setCaretSuppressed(bool suppressed);
    bool isCaretSuppressed() const { return _caretSuppressed; }
    // Whether keyboard focus is in a widget hosted by one of the blocks.
    bool embeddedWidgetHasFocus() const { return _embeddedFocus; }
    // Whether the caret would be drawn now (focus, selection, not suppressed; ignores the blink).
    bool isCaretShown() const;
    // Typing styles follow the caret: a caret placed after bold text types bold.
    void setTypingStylesFollowCaret(bool follow) { _typingStylesFollowCaret = follow; }
    // Filters each automatic scroll step of a drag selection (current, target) -> new.
    void setAutoScrollJumpFilter(std::function<int(int, int)> filter) { _autoScrollFilter = std::move(filter); }
    OverlayLayer& overlays() { return *_overlays; }

    // --- Geometry (document coordinates) ---
    int scrollOffset() const;
    void setScrollOffset(int offset);
    QPointF viewportToDocument(QPointF p) const { return p + QPointF(0, scrollOffset()); }
    QPointF documentToViewport(QPointF p) const { return p - QPointF(0, scrollOffset()); }
    QRectF documentToViewport(const QRectF& r) const { return r.translated(0, -scrollOffset()); }
    qreal documentHeight() const;
    // The position nearest to a point; none only for an empty document.
    std::optional<DocumentPosition> positionAt(QPointF documentPoint);
    // The caret rectangle of a position; none when its node is missing.
    std::optional<QRectF> rectForPosition(const DocumentPosition& position);
    // The rectangles a selection covers, in document order.
    QList<QRectF> selectionRects(const DocumentSelection& selection);
    // The box of a node's component.
    std::optional<QRectF> nodeRect(const QString& nodeId);
    // The component of a node, made and laid out on demand (null when the node is missing).
    BlockComponent* component(const QString& nodeId);
    // A component's content changed outside an edit (a picture arrived): lay it out again.
    void relayoutNode(const QString& nodeId);
    // The node whose box is nearest to a document y.
    QString nodeIdAtY(qreal y);
    void ensurePositionVisible(const DocumentPosition& position, int margin = 24);

    // --- Editing helpers used by the standard actions (public for the program's own) ---
    std::optional<DocumentPosition> movedPosition(const DocumentPosition& from, MoveDirection direction,
                                                  MoveUnit unit = MoveUnit::character);
    bool moveCaret(MoveDirection direction, MoveUnit unit, bool extend);
    void selectAll();
    QString selectedText();
    // The list numbers are counted again (a run's start number changed).
    void refreshListOrdinals();
    void copySelection();
    void cutSelection();
    void paste();
    // Deletes the selection, or from the caret by one character or word.
    bool deleteBackward(MoveUnit unit = MoveUnit::character);
    bool deleteForward(MoveUnit unit = MoveUnit::character);
    // Typed text and Enter ("\n") go through the delta pipeline like input-method text.
    void typeText(const QString& text);
    void applyImeDeltas(const std::vector<TextEditingDelta>& deltas);
    ImeDeltaClient& imeClient() { return _imeClient; }
    // Ends an input-method composition, keeping its text.
    void commitComposition();

    // --- Introspection for tests and benchmarks ---
    int componentCount() const;
    bool isMeasured(const QString& nodeId) const;
    bool checkInvariants(QString* why = nullptr) const;

Q_SIGNALS:
    // The visible part of the document moved or its layout changed.
    void viewportChanged();
    void embeddedFocusChanged(bool embeddedHasFocus);
    void caretSuppressedChanged(bool suppressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct Block {
        NodePtr node;
        std::unique_ptr<BlockComponent> component;
        qreal height = 0;
        bool measured = false;
        bool styleDirty = true;
    };

    void rebuildBlocks();
    void onDocumentChanged(const DocumentChangeLog& log);
    void onSelectionChanged();
    qreal estimateHeight(const NodePtr& node) const;
    qreal availableWidth() const;
    qreal blockWidth(int index) const;
    qreal blockX(int index) const;
    qreal blockTop(int index) const;
    void ensureTops() const;
    int blockIndexAtY(qreal y) const;
    BlockComponent* ensureLaidOut(int index);
    void prepareViewport();
    void syncChildWidgets();
    void updateScrollRange();
    int listOrdinal(const QString& nodeId);
    void handlePress(QPointF viewportPoint, Qt::KeyboardModifiers modifiers, int clickCount);
    void extendDragTo(QPointF viewportPoint);
    void onAutoScroll();
    void setSelection(const std::optional<DocumentSelection>& selection);
    void restartCaretBlink();
    void updateCaret();
    std::optional<QRectF> caretViewportRect();
    void updateTypingStyles();

    Editor& _editor;
    Stylesheet _stylesheet;
    std::vector<std::shared_ptr<ComponentBuilder>> _programBuilders;
    std::vector<std::shared_ptr<ComponentBuilder>> _defaultBuilders;
    InlinePlaceholderBuilder _placeholderBuilder;
    std::vector<KeyboardAction> _keyboardActions;
    std::vector<KeyboardAction> _standardActions;
    ImeDeltaInterceptor _imeInterceptor;
    DocumentImeClient _imeClient;
    std::vector<std::shared_ptr<DocumentLayer>> _layers;
    std::vector<std::shared_ptr<DocumentLayer>> _underlays;
    std::unique_ptr<OverlayLayer> _overlays;

    std::vector<Block> _blocks;
    mutable std::vector<qreal> _tops; // _tops[i] = top of block i; _tops[n] = end of the last
    mutable int _topsValidUpTo = 0;   // _tops[0.._topsValidUpTo] are right
    std::set<QString> _widgetBlocks;  // nodes whose components host widgets
    std::vector<int> _ordinals;
    bool _ordinalsValid = false;
    bool _adjustingScroll = false;
    qreal _lastWidth = -1;

    int _docListener = 0;
    int _selectionListener = 0;
    QMetaObject::Connection _focusConnection;

    // Caret
    QTimer _blinkTimer;
    bool _blinkOn = true;
    bool _builtInCaret = true;
    bool _caretSuppressed = false;
    bool _embeddedFocus = false;
    bool _typingStylesFollowCaret = true;
    std::optional<qreal> _preferredX;
    bool _verticalMove = false;
    QRectF _lastCaretRect;

    // Mouse
    enum class DragMode { none, character, word, block };
    DragMode _dragMode = DragMode::none;
    std::optional<std::pair<DocumentPosition, DocumentPosition>> _dragAnchor;
    QPointF _lastMousePoint;
    QElapsedTimer _lastDoubleClick;
    QPointF _lastDoubleClickPoint;
    QTimer _autoScrollTimer;
    std::function<int(int, int)> _autoScrollFilter;
};

} // namespace zn
