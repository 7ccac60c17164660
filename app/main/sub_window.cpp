#include "main/sub_window.h"

#include "l10n/s.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zn {

SubWindow::SubWindow(const LaunchPlan& plan, QWidget* parent)
    : QWidget(parent)
    , _plan(plan)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    switch (plan.kind) {
    case LaunchPlan::Kind::editor:
        setWindowTitle(S::tr(QStringLiteral("Note"), QStringLiteral("笔记")));
        label->setText(plan.noteId);
        break;
    case LaunchPlan::Kind::userGuide:
        setWindowTitle(S::tr(QStringLiteral("User Guide"), QStringLiteral("用户指南")));
        break;
    case LaunchPlan::Kind::slides:
        setWindowTitle(S::tr(QStringLiteral("Slides"), QStringLiteral("幻灯片")));
        if (plan.borderless)
            setWindowFlag(Qt::FramelessWindowHint);
        label->setText(plan.noteId);
        break;
    case LaunchPlan::Kind::mainWindow:
        break;
    }
    resize(900, 640);
}

} // namespace zn
