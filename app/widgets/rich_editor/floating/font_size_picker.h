#pragma once
#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <QPoint>
#include <vector>
#include <optional>

class QLineEdit;
class QMenu;
class QWidget;

namespace zn {

// The size menu of the selection toolbar (sizes in pixels plus "..." for any size from 8
// to 96) and its custom size dialog. The chosen size goes to onSize; the caller turns it
// into a scale of the base size. onClosed runs when the menu or the dialog has closed,
// with or without a choice.
struct FontSizePickerOptions {
    QColor ink = Qt::black;
    QColor paper = Qt::white;
    double baseSize = 16;
    double shownSize = 16;
    std::function<void(double size)> onSize;
    std::function<void()> onClosed;
};

// The preset sizes of the menu, top to bottom.
const std::vector<double>& fontSizeMenuPresets();
// The label of a shown size: whole numbers bare, others with one decimal.
QString fontSizeLabel(double size);
// The custom dialog's answer for a text: a number from 8 to 96, else none.
std::optional<double> parseCustomFontSize(const QString& text);

// Opens the menu with its top-left corner at globalTopLeft; the menu deletes itself.
QMenu* showFontSizeMenu(QWidget* parent, QPoint globalTopLeft, FontSizePickerOptions options);

class CustomFontSizeDialog : public QDialog {
    Q_OBJECT
public:
    CustomFontSizeDialog(const FontSizePickerOptions& options, QWidget* parent);
    QLineEdit* field() const { return _field; }
    std::optional<double> value() const { return _value; }

private:
    void tryAccept();

    QLineEdit* _field = nullptr;
    std::optional<double> _value;
};

// Opens the custom dialog (window-modal, deletes itself).
CustomFontSizeDialog* showCustomFontSizeDialog(QWidget* parent, FontSizePickerOptions options);

} // namespace zn
