#pragma once
#include <QColor>
#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zn {

// What the formula editor returns: the display mode the user left selected and the
// trimmed LaTeX.
struct MathEditResult {
    bool isBlock = false;
    QString latex;
};

// The modal formula editor: a LaTeX field with a live preview, an inline / block switch in
// its title row, Insert and Cancel. It opens on the given LaTeX (zero-width spaces removed,
// trimmed). While the text still holds a slot mark "⬚", Insert selects the first slot
// instead of closing. Colours follow the note's paper.
class MathEditDialog : public QDialog {
public:
    MathEditDialog(const QString& latex, bool isBlock, QColor surface, QColor ink, QColor accent,
                   QWidget* parent = nullptr);

    // The result once accepted; none when cancelled.
    std::optional<MathEditResult> result() const { return _result; }
    QPlainTextEdit* editor() const { return _edit; }
    void setBlockMode(bool block);
    bool blockMode() const { return _block; }
    // Insert as the button does.
    void submit();

private:
    void updatePreview();

    QPlainTextEdit* _edit = nullptr;
    QLabel* _preview = nullptr;
    QPushButton* _inline = nullptr;
    QPushButton* _blockButton = nullptr;
    QColor _ink;
    bool _block = false;
    std::optional<MathEditResult> _result;
};

} // namespace zn
