#pragma once
#include "services/tags/tag_service_v2.h"
#include "services/tags/tag_tree_builder.h"

#include <QAbstractScrollArea>
#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

namespace zn {

// The sidebar's tag hierarchy: every live tag once under its effective parent, with its
// notes. Rows are painted (tag chips in each tag's style, counts, a badge for further
// parents); a strip at the top takes tags dragged to the top level.
// Dragging a tag onto a sibling's upper or lower half puts it before or after it (custom
// order); with Ctrl held it moves under the tag it is dropped on; onto the strip it becomes
// a top-level tag. A tag never drops onto itself or into its own subtree.
// Keyboard: arrows move and fold, Enter opens, F2 renames, Delete deletes, the menu key
// opens the tag's menu. The service must outlive the view.
class TagTreeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kStripHeight = 34;

    explicit TagTreeView(QWidget* parent = nullptr);
    ~TagTreeView() override { *_alive = false; }

    void setService(TagServiceV2* service);
    TagServiceV2* service() const { return _service; }
    void setNotes(QList<TagTreeNote> notes);
    void setSortMode(TagSortMode mode);
    TagSortMode sortMode() const { return _sort; }
    void setChinese(bool chinese);
    void rebuild();

    const TagTreeBuilder::Output& tree() const { return _tree; }
    // Where a row is drawn in viewport coordinates; empty when not shown.
    QRect rowRect(const QString& key) const;
    QRect stripRect() const;
    int currentRow() const { return _current; }
    void setExpanded(const QString& key, bool expanded);
    bool isExpanded(const QString& key) const { return _expanded.value(key, false); }
    void expandToLevel(int levels); // 0 collapses all; a large value expands all
    // Shows a tag: its ancestors and itself expanded, every other tag collapsed.
    void revealTag(const QString& tagId);

    // The actions behind drops and menu entries, also for tests and keyboard use.
    QCoro::Task<void> dropTag(QString draggedId, QString targetId, bool after, bool nest);
    QCoro::Task<void> makeRoot(QString tagId);
    QCoro::Task<void> renameOrMerge(QString tagId, QString newName);
    QCoro::Task<void> addTag(QString name, std::optional<QString> parentId);
    QCoro::Task<void> deleteTag(QString tagId);

Q_SIGNALS:
    void noteActivated(const QString& id);
    void message(const QString& text);
    void sortModeChanged(zn::TagSortMode mode);
    void editStyleRequested(const QString& tagId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct DropTarget {
        int row = -1;
        bool strip = false;
        bool after = false;
        bool nest = false;
        bool valid = false;
    };
    int rowAt(const QPoint& viewportPos) const;
    int rowTop(int row) const;
    DropTarget dropTargetAt(const QPoint& viewportPos, Qt::KeyboardModifiers modifiers) const;
    bool acceptsTag(int row, const QString& draggedId) const;
    void activateRow(int row);
    void showTagMenu(int row, const QPoint& globalPos);
    void showEmptyMenu(const QPoint& globalPos);
    void updateScroll();
    void ensureVisible(int row);
    QString tr2(const char* en, const char* zh) const;
    void runAction(QCoro::Task<void> task);

    QPointer<TagServiceV2> _service;
    QList<TagTreeNote> _notes;
    TagSortMode _sort = TagSortMode::custom;
    bool _chinese = false;
    QHash<QString, bool> _expanded;
    QSet<QString> _notesExpanded;
    TagTreeBuilder::Output _tree;
    int _current = -1;

    // Drag state.
    int _pressRow = -1;
    QPoint _pressPos;
    bool _dragging = false;
    DropTarget _hover;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
