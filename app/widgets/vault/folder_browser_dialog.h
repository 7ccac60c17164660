#pragma once
#include <QDialog>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QHBoxLayout;

namespace zn {

enum class FolderBrowserMode { browse, openVault };

// The program's own picker for vault folders. `browse` picks a place for a new vault
// (the folder rules for creating decide), `openVault` picks an existing vault. Vault
// folders are never entered; in openVault mode a tap on one chooses it at once.
// accept() leaves the chosen folder in selectedPath().
class FolderBrowserDialog : public QDialog {
    Q_OBJECT
public:
    struct Config {
        QString initialPath;
        FolderBrowserMode mode = FolderBrowserMode::browse;
        std::optional<QString> currentVaultPath;
    };

    explicit FolderBrowserDialog(Config config, QWidget* parent = nullptr);
    // Shows the dialog window-modal; nothing when closed without a choice.
    static QCoro::Task<std::optional<QString>> choose(QWidget* parent, Config config);

    QString currentPath() const { return _current; }
    QStringList subFolders() const { return _subDirs; }
    QString selectedPath() const { return _selected; }
    std::optional<QString> validationMessage() const;
    bool confirmAllowed() const;

    void navigateTo(const QString& path);
    void goUp();
    // Makes the folder under the one in view without entering it; false with a message shown.
    bool createFolder(const QString& name);

    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* upButton() const { return _up; }
    QPushButton* newFolderButton() const { return _newFolder; }
    QListWidget* folderList() const { return _list; }
    QLabel* statusLabel() const { return _status; }
    int breadcrumbCount() const;
    // The button at the end of a folder's row ("Enter", "Open Vault"), if it has one.
    QPushButton* rowButton(const QString& folderName) const;

private:
    void loadSubDirs();
    void rebuild();
    void finishWith(const QString& path);
    void askNewFolder();
    bool isCurrentVault(const QString& path) const;

    Config _config;
    QString _current;
    QStringList _subDirs;
    QString _selected;
    QHBoxLayout* _crumbs = nullptr;
    QHBoxLayout* _quick = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _up = nullptr;
    QPushButton* _newFolder = nullptr;
};

} // namespace zn
