#include "widgets/rich_editor/floating/link_open_prompt.h"

#include "core/links/link_opener.h"
#include "l10n/s.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace zn {

namespace {

QCoro::Task<bool> askToOpenLocalFile(QString fullPath)
{
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question,
                                                S::tr(QStringLiteral("Open local file?"), QStringLiteral("打开本地文件？")),
                                                S::tr(QStringLiteral("This link opens a file on this computer:"),
                                                      QStringLiteral("此链接将打开本机上的文件：")),
                                                QMessageBox::NoButton, QApplication::activeWindow());
    box->setInformativeText(fullPath);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addButton(S::tr(QStringLiteral("Open"), QStringLiteral("打开")), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [accepted, b = box.data()](QAbstractButton* button) { *accepted = b->buttonRole(button) == QMessageBox::AcceptRole; });
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    co_return *accepted;
}

} // namespace

void ensureLinkOpenerPrompt()
{
    LinkOpener::Platform& p = LinkOpener::instance().platform();
    if (!p.confirmLocalFile)
        p.confirmLocalFile = &askToOpenLocalFile;
}

} // namespace zn
