#pragma once
#include "services/tags/tag_tree_builder.h"

#include <QWidget>

#include <functional>

class QStackedWidget;
class QToolButton;
class QScrollArea;

namespace zn {

class TagServiceV2;
class TagTreeView;

// The library's tag views: the hierarchy (TagTreeView), "Category" (every tag with its
// note count) and "Frequent" (the most picked and the recent tags), chosen by a row of
// tabs, with the tree's sort and expansion menus. Picking tags in the two lists narrows the
// note list through onSelectionChanged (any picked tag lets a note through).
class TagPanel : public QWidget {
    Q_OBJECT
public:
    enum class SubView { hierarchy, facet, usage };

    explicit TagPanel(QWidget* parent = nullptr);

    TagTreeView* tree() const { return _tree; }
    void setService(TagServiceV2* service);
    void setNotes(QList<TagTreeNote> notes);
    void setChinese(bool chinese);
    void setSubView(SubView view);
    SubView subView() const { return _subView; }
    QStringList selectedTags() const { return _selected; }
    void setSelectedTags(QStringList tags);
    void setOnSelectionChanged(std::function<void(QStringList)> callback) { _onSelection = std::move(callback); }
    QToolButton* tab(SubView view) const;

private:
    void rebuildLists();
    void toggleTag(const QString& tag, bool on);
    void buildMenus();
    QString tr2(const char* en, const char* zh) const;

    TagServiceV2* _service = nullptr;
    TagTreeView* _tree;
    QStackedWidget* _stack;
    QScrollArea* _facet;
    QScrollArea* _usage;
    QToolButton* _sortButton;
    QToolButton* _levelButton;
    std::vector<std::pair<SubView, QToolButton*>> _tabs;
    QList<TagTreeNote> _notes;
    QStringList _selected;
    SubView _subView = SubView::hierarchy;
    bool _chinese = false;
    std::function<void(QStringList)> _onSelection;
};

} // namespace zn
