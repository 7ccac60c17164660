#pragma once
#include "core/editor/document_node.h"
#include "widgets/rich_doc_editor/blocks/collapsible_field_menu.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTextEdit;
class QToolButton;

namespace zn {

class Editor;

// The view of a collapsible block: a chevron that folds and unfolds it, the title in a
// line field and, while open, the body in a text field. What the user types is staged and
// written to the document as one update request 200 ms after the last change (later while
// an input method is composing), at once when a field loses focus and when the widget
// goes. The chevron folds by click and, focused (Tab), by Space; Enter in the title
// of a folded block opens it and moves on to the body.
//
// The editor must outlive the widget. UI thread only.
class CollapsibleBlockWidget : public QWidget {
public:
    static constexpr int kCommitDelayMs = 200;

    struct Look {
        QColor ink = Qt::black;
        QColor paper = Qt::white;
        QFont font;
    };

    CollapsibleBlockWidget(Editor& editor, NodePtr node, Look look, std::function<void(bool)> suppressEditorCaret,
                           QWidget* parent = nullptr);
    ~CollapsibleBlockWidget() override;

    // The editor replaced the node (undo, find and replace, a commit): fields the user is
    // not typing in take its texts; the open flag follows it.
    void setNode(const NodePtr& node);
    bool isExpandedLocal() const { return _expanded; }
    // Flips the block, shown at once, and writes the change as a toggle request.
    void toggle();
    // Writes staged texts now; false when the request failed (they stay staged).
    bool flushPendingEdits();
    bool hasPendingEdits() const { return _pendingTitle || _pendingContent; }

    QLineEdit* titleField() const { return _title; }
    QTextEdit* bodyField() const { return _body; }
    QToolButton* chevron() const { return _chevron; }
    // The fields' own text menu (cut, copy, paste, select all) while it is open, else null.
    CollapsibleFieldMenu* fieldMenu() const { return _menu; }
    // Opens that menu for a field (the title, or the body) at a point of the field.
    void openFieldMenu(QWidget* field, QPoint fieldPos);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void stage(std::optional<QString> title, std::optional<QString> content);
    void onCommitTimer();
    void onFocusChanged();
    void layoutFields();
    int headerHeight() const;
    int bodyHeight(int width) const;
    bool fieldHasFocus() const;
    void runFieldMenuAction(QWidget* field, const QString& action);

    Editor& _editor;
    QString _nodeId;
    Look _look;
    std::function<void(bool)> _suppressCaret;
    QToolButton* _chevron = nullptr;
    QLineEdit* _title = nullptr;
    QTextEdit* _body = nullptr;
    QTimer _commitTimer;
    std::optional<QString> _pendingTitle;
    std::optional<QString> _pendingContent;
    bool _expanded = true;
    bool _hovered = false;
    bool _composing = false;
    bool _settingTexts = false;
    bool _suppressing = false;
    QMetaObject::Connection _focusConnection;
    QPointer<CollapsibleFieldMenu> _menu;
};

} // namespace zn
