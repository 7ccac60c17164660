#include "widgets/rich_editor/floating/font_size_picker.h"

#include "l10n/s.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zn {

const std::vector<double>& fontSizeMenuPresets()
{
    static const std::vector<double> kSizes{10, 12, 13, 14, 16, 18, 20, 24, 28, 32, 36, 48};
    return kSizes;
}

QString fontSizeLabel(double size)
{
    return size == std::floor(size) ? QString::number(qint64(size)) : QString::number(size, 'f', 1);
}

std::optional<double> parseCustomFontSize(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 8 || v > 96)
        return std::nullopt;
    return v;
}

namespace {

QString popupMenuStyle(const QColor& ink, const QColor& paper)
{
    QColor border = ink;
    border.setAlphaF(0.12f);
    QColor hover = ink;
    hover.setAlphaF(0.08f);
    QColor disabled = ink;
    disabled.setAlphaF(0.3f);
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px; }"
                          "QMenu::item { padding: 7px 16px; border-radius: 4px; }"
                          "QMenu::item:selected { background: %4; }"
                          "QMenu::item:disabled { color: %5; }"
                          "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
        .arg(paper.name(), ink.name(), border.name(QColor::HexArgb), hover.name(QColor::HexArgb),
             disabled.name(QColor::HexArgb));
}

} // namespace

QMenu* showFontSizeMenu(QWidget* parent, QPoint globalTopLeft, FontSizePickerOptions options)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("fontSizeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(popupMenuStyle(options.ink, options.paper));
    menu->setMinimumWidth(56);
    menu->setMaximumWidth(80);
    for (double size : fontSizeMenuPresets()) {
        QAction* a = menu->addAction(fontSizeLabel(size));
        QFont f = a->font();
        f.setBold(std::abs(size - options.shownSize) < 0.5);
        a->setFont(f);
        a->setData(size);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("..."))->setData(-1.0);
    auto chosen = std::make_shared<std::optional<double>>();
    QObject::connect(menu, &QMenu::triggered, menu, [chosen](QAction* a) { *chosen = a->data().toDouble(); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, parent, options, chosen] {
        // The choice runs after the menu has gone, so focus is back where it was.
        QPointer<QWidget> guard = parent;
        QMetaObject::invokeMethod(
            menu->parent() ? menu->parent() : menu,
            [guard, options, chosen] {
                if (!*chosen) {
                    if (options.onClosed)
                        options.onClosed();
                    return;
                }
                if (**chosen < 0) {
                    if (guard)
                        showCustomFontSizeDialog(guard, options);
                    return;
                }
                if (options.onClosed)
                    options.onClosed();
                if (options.onSize)
                    options.onSize(**chosen);
            },
            Qt::QueuedConnection);
    });
    menu->popup(globalTopLeft);
    return menu;
}

CustomFontSizeDialog::CustomFontSizeDialog(const FontSizePickerOptions& options, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("customFontSizeDialog"));
    setWindowTitle(S::tr(QStringLiteral("Font Size"), QStringLiteral("字号")));
    setStyleSheet(QStringLiteral("QDialog { background: %1; } QLabel { color: %2; } QLineEdit { color: %2; }")
                      .arg(options.paper.name(), options.ink.name()));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    _field = new QLineEdit(fontSizeLabel(std::round(options.shownSize)), this);
    _field->setPlaceholderText(QStringLiteral("8 - 96"));
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(_field, 1);
    row->addWidget(new QLabel(QStringLiteral("px"), this));
    column->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")),
                                             QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(S::tr(QStringLiteral("OK"), QStringLiteral("确定")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    column->addWidget(buttons);
    // Enter and OK take only a size from 8 to 96; anything else leaves the dialog open.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CustomFontSizeDialog::tryAccept);
    connect(_field, &QLineEdit::returnPressed, this, &CustomFontSizeDialog::tryAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    _field->selectAll();
    _field->setFocus();
}

void CustomFontSizeDialog::tryAccept()
{
    _value = parseCustomFontSize(_field->text());
    if (_value)
        accept();
}

CustomFontSizeDialog* showCustomFontSizeDialog(QWidget* parent, FontSizePickerOptions options)
{
    auto* dialog = new CustomFontSizeDialog(options, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, options](int) {
        const std::optional<double> v = dialog->result() == QDialog::Accepted ? dialog->value() : std::nullopt;
        if (options.onClosed)
            options.onClosed();
        if (v && options.onSize)
            options.onSize(*v);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    dialog->field()->setFocus();
    return dialog;
}

} // namespace zn
