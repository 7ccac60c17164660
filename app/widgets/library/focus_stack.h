#pragma once
#include "services/library/library_filters.h"
#include "services/library/library_groups.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace zn {

class PillChip;

// The focus area over the note list: pills for notes edited today, in the last seven days
// and pinned (each with its count; tapping the active one again turns it off), the three
// most recently edited notes as preview chips, and while filters are on "Filtering · n"
// with "Clear Filters". It can collapse to the pills alone. Holds no filter state.
class FocusStack : public QFrame {
    Q_OBJECT
public:
    explicit FocusStack(QWidget* parent = nullptr);
    // `previews` are (id, title) pairs, newest first.
    void setState(const FocusCounts& counts, FocusFilter focus, int activeFilters,
                  const std::vector<std::pair<QString, QString>>& previews);
    void setChinese(bool chinese);
    bool isCollapsed() const { return _collapsed; }
    // Restores a stored state; only the user's own toggle reports collapsedChanged.
    void setCollapsed(bool collapsed);

Q_SIGNALS:
    void focusChosen(FocusFilter focus);
    void clearFiltersRequested();
    void expandFiltersRequested();
    void noteActivated(const QString& id);
    void collapsedChanged(bool collapsed);

private:
    void rebuild();
    QString tr2(const char* en, const char* zh) const;

    FocusCounts _counts;
    FocusFilter _focus = FocusFilter::none;
    int _activeFilters = 0;
    std::vector<std::pair<QString, QString>> _previews;
    bool _chinese = false;
    bool _collapsed = true; // until the user opens it
    QWidget* _content = nullptr;
};

} // namespace zn
