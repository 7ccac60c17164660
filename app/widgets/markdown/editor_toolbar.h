#pragma once
#include <QColor>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QToolButton;

namespace zn {

// What the pane's toolbar runs. An empty action leaves its entry out (or disabled where
// the row keeps its place).
struct EditorToolbarActions {
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> formatPainter;
    std::function<void()> clearFormatting; // block editor only
    std::function<void(int level)> heading; // 0 = normal text
    std::function<void(const QString& formatId)> format; // "bold", "bullet", "fence", ...
    // Insert menu entries by id ("link", "image", "table", "attach", "math", "hr", ...);
    // insertAvailable says which ones do something in the current mode.
    std::function<void(const QString& id)> insert;
    std::function<bool(const QString& id)> insertAvailable;
    std::function<void()> toggleMathPanel;
    // More menu entries by id ("find", "history", "outline", "template", "style",
    // "hide_toolbar", "preview", "mode_wysiwyg", "mode_markdown").
    std::function<void(const QString& id)> more;
    bool hasHistory = false;
    // The block editor's page layout in the More menu: the current page mode ("adaptive",
    // "fixed"), paper preset id and orientation, and a pick of one of them by key ("mode",
    // "preset", "orientation"). Empty: no page layout entries.
    std::function<QStringList()> pageLayout;
    std::function<void(const QString& key, const QString& value)> setPageLayout;
};

// The one-row toolbar over the pane's editing area; the same row serves the block editor
// and the Markdown source. It holds no document state: the pane passes what it shows
// (undo availability, the caret's formatting, the mode) and receives every action. Its
// buttons never take keyboard focus, so the editor keeps its caret and selection.
class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolbar(EditorToolbarActions actions, QWidget* parent = nullptr);

    void setWysiwyg(bool wysiwyg);
    void setPreviewOn(bool on);
    void setUndoState(bool canUndo, bool canRedo);
    void setActive(bool bold, bool italic, bool underline, bool strike, std::optional<int> headingLevel);
    void setFormatPainterActive(bool active, bool locked);
    void setInk(const QColor& ink);

    QToolButton* button(const QString& name) const;
    // The entries of a menu as they would open now ("heading", "list", "insert", "more").
    QMenu* menu(const QString& name) const;

private:
    QToolButton* addButton(const QString& name, const QString& glyph, const QString& tip, std::function<void()> run);
    QToolButton* addMenuButton(const QString& name, const QString& glyph, const QString& tip);
    void rebuildMenus();
    void fillPageLayoutMenu(QMenu* menu);
    void restyle();

    EditorToolbarActions _actions;
    bool _wysiwyg = true;
    bool _previewOn = false;
    std::optional<int> _headingLevel;
    QColor _ink = Qt::black;
    QHash<QString, QToolButton*> _buttons;
    QHash<QString, QMenu*> _menus;
};

} // namespace zn
