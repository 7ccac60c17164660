#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;

namespace zn {

// A window-modal question with "Cancel" and one emphasised answer. True only when the user
// chose that answer; closing the box, Escape or a parent that goes away answer false.
struct QuestionBox {
    QString objectName;
    QString title;
    QString text;
    QString informativeText;
    QString acceptLabel;
};

QCoro::Task<bool> askQuestion(QPointer<QWidget> parent, QuestionBox question);

} // namespace zn
