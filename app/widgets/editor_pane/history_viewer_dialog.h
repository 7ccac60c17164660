#pragma once
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zn {

class NoteHistoryService;

// The version history of one note: its snapshots newest first, the text of the one
// selected, and a button that hands its content (a block draft map) to the restore action
// and closes. Reads through the history service, which must outlive the dialog.
class HistoryViewerDialog : public QDialog {
    Q_OBJECT
public:
    struct Config {
        NoteHistoryService* history = nullptr;
        QString vaultRoot;
        QString noteId;
        QString noteTitle;
        std::function<void(nlohmann::ordered_json snapshot)> restore;
    };

    explicit HistoryViewerDialog(Config config, QWidget* parent = nullptr);

    QListWidget* list() const { return _list; }
    QPlainTextEdit* preview() const { return _preview; }
    QPushButton* restoreButton() const { return _restore; }
    QLabel* status() const { return _status; }
    bool isLoaded() const { return _loaded; }

private:
    QCoro::Task<void> loadList();
    QCoro::Task<void> loadPreview(QString filename);
    void onRowChanged(int row);
    void restoreSelected();

    Config _config;
    QListWidget* _list = nullptr;
    QPlainTextEdit* _preview = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _restore = nullptr;
    std::optional<nlohmann::ordered_json> _shown; // content of the snapshot in the preview
    int _previewGen = 0;                          // a late read for another row is dropped
    bool _loaded = false;
};

} // namespace zn
