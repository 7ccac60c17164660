#pragma once
#include "core/refs/ref_mode.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace zn {

// One block of a note as the link dialog lists it.
struct LinkDialogBlock {
    QString id;
    QString preview;
    QString type; // "paragraph", "heading2", "code", "list", ...
    QString heading;
};

// What the dialog returns: an inline link (web or note), or a standalone block reference.
struct LinkDialogResult {
    QString type; // "md" for a web link, "wiki" for a note link
    QString target;
    QString text;
    bool asBlock = false;
    RefMode refMode = RefMode::reference;
    RefPreview refPreview = RefPreview::snippet;
    QString blockId;
};

struct LinkDialogOptions {
    QString initialText;
    QString initialTarget;
    QString title; // empty: "Insert WikiLink"
    QColor paper = Qt::white;
    QColor ink = Qt::black;
    // Note titles (and "title#heading") for typed text.
    std::function<QStringList(const QString& query)> queryWikiLinks;
    // The blocks of a note; unset or failing: none.
    std::function<QCoro::Task<std::vector<LinkDialogBlock>>(QString title)> fetchBlocks;
    // The system file picker; unset: QFileDialog. Returns an empty path when cancelled.
    std::function<QString(QWidget* parent)> pickFile;
};

// The web-address test applied on every change of the target and on Insert.
bool isWebLinkTarget(const QString& trimmed);
// The narrower test that chooses the initial mode.
bool isInitiallyWebLinkTarget(const QString& target);

// The one dialog in which the user makes or changes a link: a web address, a mail
// address or a local file; a note (optionally one of its headings or blocks); or a
// standalone block reference. It never changes the document; finished() carries the
// result through result(). A "file:" target is always shown as its local path.
class LinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit LinkDialog(LinkDialogOptions options, QWidget* parent = nullptr);
    ~LinkDialog() override;

    std::optional<LinkDialogResult> linkResult() const { return _result; }
    bool webMode() const { return _webMode; }
    QString target() const { return _target; }
    QLineEdit* targetField() const { return _targetField; }
    QLineEdit* textField() const { return _textField; }
    QListWidget* suggestions() const { return _suggestions; }
    QListWidget* blockList() const { return _blockList; }
    QCheckBox* standaloneBox() const { return _asBlock; }
    QPushButton* insertButton() const { return _insert; }
    QPushButton* loadButton() const { return _load; }
    QToolButton* fileButton() const { return _file; }
    QLabel* hintLine() const { return _hint; }
    QLabel* statusLine() const { return _status; }
    // The title row: dragging it moves the dialog.
    QLabel* titleHandle() const { return _heading; }

    // Runs the block loading (the "Load headings/blocks" button).
    QCoro::Task<void> loadBlocks();
    void chooseSuggestion(const QString& suggestion);
    void chooseBlock(int row);
    void chooseFile();
    void tryInsert();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTargetEdited(const QString& text);
    void refresh();
    void refreshBlocks();

    LinkDialogOptions _options;
    bool _webMode = false;
    QString _target;
    std::vector<LinkDialogBlock> _blocks;
    std::optional<int> _selectedBlock;
    QString _blockId;
    QString _loadedTitle;
    bool _loading = false;
    std::optional<LinkDialogResult> _result;

    QLabel* _heading = nullptr;
    std::optional<QPoint> _dragFrom; // global pointer position of the running drag
    QLineEdit* _targetField = nullptr;
    QLineEdit* _textField = nullptr;
    QLabel* _targetLabel = nullptr;
    QListWidget* _suggestions = nullptr;
    QToolButton* _file = nullptr;
    QWidget* _blockSection = nullptr;
    QLabel* _blockHeader = nullptr;
    QPushButton* _load = nullptr;
    QListWidget* _blockList = nullptr;
    QLabel* _status = nullptr;
    QCheckBox* _asBlock = nullptr;
    QWidget* _modeRow = nullptr;
    QRadioButton* _reference = nullptr;
    QRadioButton* _embed = nullptr;
    QComboBox* _preview = nullptr;
    QLabel* _hint = nullptr;
    QPushButton* _insert = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Opens the dialog (window-modal) and completes with its result, or none when cancelled.
QCoro::Task<std::optional<LinkDialogResult>> showLinkDialog(QWidget* parent, LinkDialogOptions options);

} // namespace zn
