#pragma once
#include <QCoro/QCoroTask>
#include <QMainWindow>

namespace zn {

class NotesApp;

// The main window: hosts the root view. The entry prepares its size, position,
// minimum size and title; the home screen shows it once settings are loaded.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    NotesApp* notesApp() const { return _notesApp; }
    // Size from the primary screen, centred, minimum 680 × 480, title "Zindle Notes".
    void prepareGeometry();

protected:
    // Closing asks the home page first (confirm, flush); the window closes only when it agrees.
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<void> closeWhenAgreed();

    NotesApp* _notesApp = nullptr;
    bool _closeAgreed = false;
    bool _closeAsked = false;
};

} // namespace zn
