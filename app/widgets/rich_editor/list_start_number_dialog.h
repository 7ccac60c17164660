#pragma once
#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace zn {

// Asks for the number an ordered list starts with, in the note paper's colours. Enter
// accepts only a number of 1 or more (anything else keeps the dialog open); OK closes
// with the number when it is 1 or more and without a result otherwise; Cancel closes
// without a result.
class ListStartNumberDialog : public QDialog {
    Q_OBJECT
public:
    ListStartNumberDialog(std::optional<int> current, const QColor& surface, const QColor& ink,
                          QWidget* parent = nullptr);

    // The chosen number once the dialog closed with one.
    std::optional<int> result() const { return _result; }
    QLineEdit* field() const { return _field; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<int> parsed() const;

    QLineEdit* _field = nullptr;
    QPushButton* _ok = nullptr;
    QPushButton* _cancel = nullptr;
    std::optional<int> _result;
};

} // namespace zn
