#include "widgets/rich_editor/list_start_number_dialog.h"

#include "l10n/s.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {

ListStartNumberDialog::ListStartNumberDialog(std::optional<int> current, const QColor& surface, const QColor& ink,
                                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ListStartNumberDialog"));
    setModal(true);
    setWindowTitle(S::tr(QStringLiteral("Set Start Value..."), QStringLiteral("设置起始值...")));
    QPalette pal = palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        pal.setColor(role, surface);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        pal.setColor(role, role == QPalette::PlaceholderText ? QColor(ink.red(), ink.green(), ink.blue(), 110) : ink);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    auto* title = new QLabel(windowTitle(), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.15);
    title->setFont(tf);
    layout->addWidget(title);
    auto* label = new QLabel(S::tr(QStringLiteral("Start Number"), QStringLiteral("起始编号")), this);
    layout->addWidget(label);
    _field = new QLineEdit(QString::number(current.value_or(1)), this);
    _field->setPlaceholderText(QStringLiteral("1"));
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    _field->setValidator(new QIntValidator(0, 999999, _field));
    _field->selectAll();
    label->setBuddy(_field);
    layout->addWidget(_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    _ok = new QPushButton(S::tr(QStringLiteral("OK"), QStringLiteral("确定")), this);
    _ok->setAutoDefault(false);
    _cancel->setAutoDefault(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, [this] {
        _result = parsed();
        _result ? accept() : reject();
    });
    _field->setFocus(Qt::OtherFocusReason);
}

std::optional<int> ListStartNumberDialog::parsed() const
{
    bool ok = false;
    const int n = _field->text().trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

void ListStartNumberDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter only closes with a usable number.
        if (auto n = parsed()) {
            _result = n;
            accept();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zn
