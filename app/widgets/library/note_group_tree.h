#pragma once
#include <QHash>
#include <QTreeWidget>

namespace zn {

class NoteListModel;

// The grouped list bodies of the sidebar over the notes the list model shows: the date
// tree (year, month, day, newest first) and the day groups (one group per day, pinned
// notes left to the card). Both open with the pinned card: its first note, then "Expand
// More (n)" for the rest. Groups start collapsed; their expansion is kept by key across
// rebuilds until clearExpansion(). The model is not owned.
class NoteGroupTree : public QTreeWidget {
    Q_OBJECT
public:
    enum class Shape { dateTree, dayGroups };
    static constexpr int kKeyRole = Qt::UserRole + 100;

    NoteGroupTree(NoteListModel* model, QWidget* parent = nullptr);
    void setShape(Shape shape);
    Shape shape() const { return _shape; }
    void setChinese(bool chinese);
    void clearExpansion();
    // Rebuilds from the model (also on every change of the model's rows).
    void rebuild();
    QTreeWidgetItem* itemForKey(const QString& key) const;
    QStringList noteIdsUnder(const QString& key) const;

Q_SIGNALS:
    void noteActivated(const QString& id);
    void contextMenuRequested(const QPoint& globalPos, const QStringList& ids);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* noteItem(int modelRow, QTreeWidgetItem* parent);
    QTreeWidgetItem* groupItem(const QString& key, const QString& text, QTreeWidgetItem* parent);
    void addPinnedCard();
    QString tr2(const char* en, const char* zh) const;

    NoteListModel* _model;
    Shape _shape = Shape::dateTree;
    bool _chinese = false;
    bool _pinnedCollapsed = false;
    bool _pinnedExpanded = false;
    bool _building = false;
    QHash<QString, bool> _expanded;
};

} // namespace zn
