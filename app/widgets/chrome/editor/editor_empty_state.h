#pragma once
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace zn {

// What the editor area shows while no note is open: a hint to open a vault, a wait while
// a sync fills an empty vault, the first-note call to action, or a prompt to pick a note.
// The host tells whether a vault is open, whether it is empty and whether a sync is
// connecting or running (setSyncing, on every sync status it hears).
class EditorEmptyState : public QWidget {
    Q_OBJECT
public:
    enum class Variant { noVault, syncing, firstNote, selectNote };

    EditorEmptyState(bool hasVault, bool vaultEmpty, std::function<void()> createNote, QWidget* parent = nullptr);

    void setVaultState(bool hasVault, bool vaultEmpty);
    void setSyncing(bool syncing);
    Variant variant() const;
    // The button that creates a note; null in the variants without one.
    QPushButton* createButton() const { return _create; }
    QString titleText() const;

private:
    void rebuild();

    bool _hasVault;
    bool _vaultEmpty;
    bool _syncing = false;
    std::function<void()> _createNote;
    Variant _shown = Variant::noVault;
    QScrollArea* _scroll = nullptr;
    QLabel* _title = nullptr;
    QPushButton* _create = nullptr;
};

} // namespace zn
