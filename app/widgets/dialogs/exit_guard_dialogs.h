#pragma once
#include "core/app_exit_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

namespace zn {

// "Quit Zindle Notes?": window-modal, closed only by its buttons or Escape (which
// declines). ask() answers true only for Quit.
class QuitConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit QuitConfirmDialog(QWidget* parent = nullptr);
    static QCoro::Task<bool> ask(QWidget* parent);

    QPushButton* quitButton() const { return _quit; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    QPushButton* _quit = nullptr;
    QPushButton* _cancel = nullptr;
};

// Shown when the flush before quitting failed or ran out of time: the user waits longer
// (time-out) or retries (failure), quits anyway, or stays. Escape and closing stay.
class UnsavedExitDialog : public QDialog {
    Q_OBJECT
public:
    UnsavedExitDialog(const FlushOutcome& outcome, QWidget* parent = nullptr);
    static QCoro::Task<UnsavedExitChoice> ask(QWidget* parent, FlushOutcome outcome);

    UnsavedExitChoice choice() const { return _choice; }
    QLabel* messageLabel() const { return _message; }
    // Wait longer after a time-out, retry after a failure.
    QPushButton* againButton() const { return _again; }
    QPushButton* quitAnywayButton() const { return _quitAnyway; }
    QPushButton* stayButton() const { return _stay; }

private:
    void choose(UnsavedExitChoice choice);

    UnsavedExitChoice _choice = UnsavedExitChoice::stay;
    QLabel* _message = nullptr;
    QPushButton* _again = nullptr;
    QPushButton* _quitAnyway = nullptr;
    QPushButton* _stay = nullptr;
};

// The guard's two dialogs, shown over `window`, with the given flush.
AppExitGuard::Operations exitGuardOperations(QWidget* window,
                                             std::function<QCoro::Task<FlushOutcome>(bool longerWait)> flush);

} // namespace zn
