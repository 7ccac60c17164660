#pragma once
#include <QDialog>
#include <QMap>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zn {

// Lets the user choose a vault folder to open: typed, picked in the folder browser, or
// from the recent vaults. It opens nothing; the chosen folder is selectedPath() after
// accept(). The cloud and hub ways close the dialog first, then call their callback.
class OpenVaultDialog : public QDialog {
    Q_OBJECT
public:
    struct Config {
        QStringList recentPaths;
        QString initialPath;
        std::optional<QString> currentVaultPath;
        std::function<void()> onSyncFromCloud;
        std::function<void()> onJoinHub; // none: no hub button
    };

    explicit OpenVaultDialog(Config config, QWidget* parent = nullptr);
    static QCoro::Task<std::optional<QString>> choose(QWidget* parent, Config config);

    QString selectedPath() const { return _selected; }
    // Open: closes with the typed folder when it is a vault, else shows why.
    void openTyped();

    QLineEdit* pathField() const { return _path; }
    QPushButton* openButton() const { return _open; }
    QPushButton* browseButton() const { return _browse; }
    QPushButton* syncButton() const { return _sync; }
    QPushButton* hubButton() const { return _hub; }
    QLabel* statusLabel() const { return _status; }
    QListWidget* recentList() const { return _recents; }

private:
    QCoro::Task<void> browse();
    bool isCurrentVault(const QString& path) const;
    void finishWith(const QString& path);
    void refresh();

    Config _config;
    QMap<QString, QString> _labels;
    QString _selected;
    QLineEdit* _path = nullptr;
    QLabel* _status = nullptr;
    QListWidget* _recents = nullptr;
    QPushButton* _open = nullptr;
    QPushButton* _browse = nullptr;
    QPushButton* _sync = nullptr;
    QPushButton* _hub = nullptr;
};

} // namespace zn
