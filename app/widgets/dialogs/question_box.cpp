#include "widgets/dialogs/question_box.h"

#include "l10n/s.h"

#include <QMessageBox>
#include <QPushButton>
#include <QCoroSignal>

namespace zn {

QCoro::Task<bool> askQuestion(QPointer<QWidget> parent, QuestionBox question)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, question.title, question.text,
                                                QMessageBox::NoButton, parent.data());
    box->setObjectName(question.objectName);
    if (!question.informativeText.isEmpty())
        box->setInformativeText(question.informativeText);
    box->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QMessageBox::RejectRole);
    QPushButton* accept = box->addButton(question.acceptLabel, QMessageBox::AcceptRole);
    box->setDefaultButton(accept);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    if (!box)
        co_return false;
    const bool accepted = box->clickedButton() == accept;
    box->deleteLater();
    co_return accepted;
}

} // namespace zn
