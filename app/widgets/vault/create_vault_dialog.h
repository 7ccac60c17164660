#pragma once
#include <QDialog>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zn {

class SettingsService;

// The answer of the create-vault dialog: the trimmed name and the folder as typed with
// "~" expanded. The dialog creates nothing; the caller checks the folder again, creates
// the vault, and asks for its password.
struct CreateVaultResult {
    QString name;
    QString path;
    bool operator==(const CreateVaultResult&) const = default;
};

// Asks for a new vault's name and folder and checks both as the user types. The folder
// follows the name (under the default root) until the user types a folder or picks one
// with Browse. Characters a name may not hold are dropped as typed, with a notice.
class CreateVaultDialog : public QDialog {
    Q_OBJECT
public:
    // The settings service gives the registered vaults for the nesting check; it must
    // outlive the dialog; null: the shared instance.
    CreateVaultDialog(QString defaultRoot, SettingsService* settings = nullptr, QWidget* parent = nullptr);
    static QCoro::Task<std::optional<CreateVaultResult>> ask(QWidget* parent, QString defaultRoot,
                                                             SettingsService* settings = nullptr);

    std::optional<CreateVaultResult> result() const { return _result; }
    // Runs both checks; closes with the answer when they pass.
    void submit();

    QLineEdit* nameField() const { return _name; }
    QLineEdit* pathField() const { return _path; }
    QPushButton* browseButton() const { return _browse; }
    QPushButton* createButton() const { return _create; }
    QLabel* nameMessage() const { return _nameLine; }
    QLabel* pathMessage() const { return _pathLine; }
    bool nameNoticeShown() const { return _nameNotice; }
    bool knownVaultsLoaded() const { return _knownLoaded; }

private:
    QCoro::Task<void> loadKnownVaults(SettingsService* settings);
    QCoro::Task<void> browse();
    std::optional<QString> pathError(const QString& path) const;
    void onNameEdited(const QString& text);
    void refresh();

    QString _defaultRoot;
    QStringList _knownVaults;
    bool _knownLoaded = false;
    bool _pathEdited = false;
    bool _nameNotice = false;
    bool _nameTouched = false;
    bool _pathTouched = false;
    bool _settingPath = false;
    QString _lastName;
    std::optional<CreateVaultResult> _result;
    QLineEdit* _name = nullptr;
    QLineEdit* _path = nullptr;
    QLabel* _nameLine = nullptr;
    QLabel* _nameError = nullptr;
    QLabel* _pathLine = nullptr;
    QLabel* _pathIcon = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _browse = nullptr;
    QPushButton* _create = nullptr;
};

} // namespace zn
