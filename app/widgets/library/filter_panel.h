#pragma once
#include "services/library/library_filters.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zn {

// The sidebar's filter panel: a header with the number of active dimensions and "Clear",
// then the Time Range, Note Type, Status (only while it applies) and Advanced Options
// cards. It holds no filter state: setFilters() rebuilds the cards from the values, and a
// chip tap reports the changed values through filtersChanged. The date pickers are
// replaceable so tests need no modal dialog.
class FilterPanel : public QWidget {
    Q_OBJECT
public:
    using DayPicker = std::function<std::optional<QDate>(QWidget* parent, QDate initial)>;
    using RangePicker = std::function<std::optional<std::pair<QDate, QDate>>(QWidget* parent, QDate first, QDate last)>;

    explicit FilterPanel(QWidget* parent = nullptr);
    void setFilters(const LibraryFilters& filters);
    const LibraryFilters& filters() const { return _filters; }
    void setChinese(bool chinese);
    void setPickers(DayPicker day, RangePicker range);

Q_SIGNALS:
    void filtersChanged(const LibraryFilters& filters);
    void message(const QString& text);

private:
    void rebuild();
    void change(const std::function<void(LibraryFilters&)>& edit);
    QWidget* card(const QString& objectName, const QString& title, bool active, QWidget* body);
    QString tr2(const char* en, const char* zh) const;
    QWidget* timeRangeCard();
    QWidget* noteTypeCard();
    QWidget* statusCard();
    QWidget* advancedCard();

    LibraryFilters _filters;
    bool _chinese = false;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    DayPicker _pickDay;
    RangePicker _pickRange;
};

} // namespace zn
