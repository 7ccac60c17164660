#pragma once
#include "services/library/library_filters.h"

#include <QWidget>

class QLineEdit;
class QListView;
class QTimer;
class QToolButton;
class QLabel;

namespace zn {

class NoteListModel;

// The library sidebar's note list with its search row (field, result chip, new-note
// button) and sort menu. Typing narrows the list once the text has been still for
// 200 ms. The model is not owned. The window frame, the note context menu and the
// multi-select actions belong to others: this widget only reports what the user did.
class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDebounceMs = 200;

    explicit LibrarySidebar(NoteListModel* model, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return _search; }
    QListView* listView() const { return _list; }
    QString resultChipText() const;
    QStringList selectedIds() const;
    void setChinese(bool chinese);

Q_SIGNALS:
    void noteActivated(const QString& id);
    void contextMenuRequested(const QPoint& globalPos, const QStringList& ids);
    void selectionChanged(const QStringList& ids);
    void newNoteRequested();

private:
    void applySearch();
    void updateChip();
    void buildSortMenu();
    QString tr2(const char* en, const char* zh) const;

    NoteListModel* _model;
    QLineEdit* _search;
    QToolButton* _chip;
    QToolButton* _newNote;
    QToolButton* _sort;
    QLabel* _count;
    QListView* _list;
    QTimer* _debounce;
    bool _chinese = false;
};

} // namespace zn
