#pragma once
#include "services/vault/vault_crypto.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zn {

class SettingsService;

enum class VaultTransferMode { copy, move };

struct VaultPickerResult {
    QString targetPath;
    QString targetLabel;
    std::optional<SecretKey> targetMasterKey; // none when the target has no mk.json
    bool preserveCreationDate = true;         // always true for a move
    bool wasBrowsed = false;                  // the caller then adds it to the recent vaults
};

// Chooses the vault a note is copied or moved to: the recent vaults other than the open
// one, or a folder browsed to. An encrypted target's password is proved on its index
// before the dialog closes, so the caller gets a master key it can trust.
class VaultPickerDialog : public QDialog {
    Q_OBJECT
public:
    struct Config {
        QString currentVaultPath;
        VaultTransferMode mode = VaultTransferMode::copy;
        int noteCount = 1;
        QStringList recentVaults; // as the registry lists them
        // The folder browser; null: the program's own folder browser dialog.
        std::function<QCoro::Task<std::optional<QString>>(QString startIn)> browse;
    };

    explicit VaultPickerDialog(Config config, QWidget* parent = nullptr);

    QListWidget* candidateList() const { return _list; }
    QPushButton* browseButton() const { return _browse; }
    QLabel* browseError() const { return _browseError; }
    QLineEdit* passwordField() const { return _password; }
    QLabel* passwordError() const { return _passwordError; }
    QCheckBox* preserveDateBox() const { return _preserve; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    std::optional<VaultPickerResult> result() const { return _result; }

    void select(int row);

private:
    struct Candidate {
        QString path;
        QString label;
        bool encrypted = false;
        bool browsed = false;
    };

    QCoro::Task<void> browse();
    QCoro::Task<void> confirm();
    void rebuildList();
    void refresh();
    bool preserveFlag() const;

    Config _config;
    std::vector<Candidate> _candidates;
    int _selected = -1;
    bool _verifying = false;
    bool _browsing = false;
    std::optional<VaultPickerResult> _result;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
    QPushButton* _browse = nullptr;
    QLabel* _browseError = nullptr;
    QWidget* _passwordBox = nullptr;
    QLineEdit* _password = nullptr;
    QLabel* _passwordError = nullptr;
    QCheckBox* _preserve = nullptr;
    QLabel* _preserveNote = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
};

// The registry's recent vaults are read first; none when cancelled.
QCoro::Task<std::optional<VaultPickerResult>> showVaultPickerDialog(QWidget* parent, QString currentVaultPath,
                                                                    VaultTransferMode mode, int noteCount,
                                                                    SettingsService* settings);

} // namespace zn
