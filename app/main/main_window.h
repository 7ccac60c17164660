#pragma once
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

private:
    NotesApp* _notesApp = nullptr;
};

} // namespace zn
