#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zn {

// A three-page tour: essential shortcuts, key features, a few tips. Opened on request only
// (the help menu's "Feature Tour"); it stores nothing. A click outside does not close it.
class WelcomeDialog : public QDialog {
    Q_OBJECT
public:
    explicit WelcomeDialog(QWidget* parent = nullptr);

    int currentPage() const;
    void setCurrentPage(int page);
    QPushButton* previousButton() const { return _previous; }
    QPushButton* nextButton() const { return _next; }
    QStackedWidget* pages() const { return _pages; }

private:
    void updateFooter();

    QStackedWidget* _pages = nullptr;
    QLabel* _dots[3] = {};
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
};

// Opens the tour window-modally over `parent` (deleted when closed) and returns it.
WelcomeDialog* showWelcomeDialog(QWidget* parent);

} // namespace zn
