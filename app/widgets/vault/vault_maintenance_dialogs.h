#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class QPushButton;

namespace zn {

// The small dialogs of the vault's repair actions: a text (and optionally a list of
// lines) under a title, with right-aligned buttons; the last one is the main action.
// Clicking beside it never answers for the user.
class VaultMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    struct Button {
        QString text;
        bool main = false;   // filled
        bool danger = false; // filled in the error colour
    };
    struct Config {
        QString title;
        QString text;
        QStringList lines;   // a scrolling list under the text, one "• " line each
        bool warningIcon = false;
        int maxWidth = 420;
        QList<Button> buttons;
    };

    explicit VaultMaintenanceDialog(Config config, QWidget* parent = nullptr);
    // The index of the button that closed the dialog; -1 when closed otherwise.
    int answer() const { return _answer; }
    QList<QPushButton*> buttons() const { return _buttons; }

private:
    QList<QPushButton*> _buttons;
    int _answer = -1;
};

QCoro::Task<int> showVaultMaintenanceDialog(QWidget* parent, VaultMaintenanceDialog::Config config);

// The texts of the foreign-entry check and purge and of the attachment clean-up.
namespace maintenance_texts {
QString scanResultTitle();
QString scanFailed(const QString& error);
QString noForeignEntries(int scanned);
QString foreignEntriesFound(int scanned, int found);
QString removeEntriesButton(int count);
QString purgeTitle();
QString purgeText(int count);
QString purgeButton();
QString purged(int removed);
QString cleanupTitle();
QString cleanupText();
QString cleanupButton();
} // namespace maintenance_texts

} // namespace zn
