#include "widgets/dialogs/exit_guard_dialogs.h"

#include "l10n/s.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {
namespace {

QLabel* makeMessageLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Buttons at the right end of the last row, 8 apart.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        if (b)
            row->addWidget(b);
    }
    return row;
}

} // namespace

QuitConfirmDialog::QuitConfirmDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(S::tr(QStringLiteral("Quit Zindle Notes"), QStringLiteral("退出 Zindle Notes")));
    setWindowModality(Qt::WindowModal);
    setMaximumWidth(400);
    _cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    _quit = new QPushButton(S::tr(QStringLiteral("Quit"), QStringLiteral("退出")), this);
    _quit->setDefault(true);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_quit, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeMessageLabel(
        S::tr(QStringLiteral("Are you sure you want to quit Zindle Notes?"), QStringLiteral("确定要退出 Zindle Notes 吗？")),
        this));
    layout->addLayout(buttonRow({_cancel, _quit}));
}

QCoro::Task<bool> QuitConfirmDialog::ask(QWidget* parent)
{
    QPointer<QuitConfirmDialog> dialog = new QuitConfirmDialog(parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await finished;
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

UnsavedExitDialog::UnsavedExitDialog(const FlushOutcome& outcome, QWidget* parent)
    : QDialog(parent)
{
    const bool timedOut = outcome.kind == FlushOutcome::Kind::timedOut;
    setWindowTitle(S::tr(QStringLiteral("Not everything was saved"), QStringLiteral("有内容尚未保存")));
    setWindowModality(Qt::WindowModal);
    setMaximumWidth(440);

    QString text;
    if (timedOut) {
        text = S::tr(QStringLiteral("Saving is taking longer than expected."), QStringLiteral("保存耗时超出预期。"));
    } else {
        text = outcome.message.isEmpty()
            ? S::tr(QStringLiteral("Saving before quitting failed."), QStringLiteral("退出前保存失败。"))
            : S::tr(QStringLiteral("Saving before quitting failed: "), QStringLiteral("退出前保存失败：")) + outcome.message;
    }
    text += QLatin1Char('\n')
        + S::tr(QStringLiteral("If you quit now, your latest changes may be lost."),
                QStringLiteral("现在退出，最近的修改可能会丢失。"));
    _message = makeMessageLabel(text, this);

    _again = new QPushButton(timedOut ? S::tr(QStringLiteral("Wait longer"), QStringLiteral("继续等待"))
                                      : S::tr(QStringLiteral("Retry"), QStringLiteral("重试")),
                             this);
    _quitAnyway = new QPushButton(S::tr(QStringLiteral("Quit anyway"), QStringLiteral("仍然退出")), this);
    _stay = new QPushButton(S::tr(QStringLiteral("Don't quit"), QStringLiteral("不退出")), this);
    _again->setDefault(true);
    const UnsavedExitChoice again = timedOut ? UnsavedExitChoice::wait : UnsavedExitChoice::retry;
    connect(_again, &QPushButton::clicked, this, [this, again] { choose(again); });
    connect(_quitAnyway, &QPushButton::clicked, this, [this] { choose(UnsavedExitChoice::quitAnyway); });
    connect(_stay, &QPushButton::clicked, this, [this] { choose(UnsavedExitChoice::stay); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_message);
    layout->addLayout(buttonRow({_quitAnyway, _stay, _again}));
}

void UnsavedExitDialog::choose(UnsavedExitChoice choice)
{
    _choice = choice;
    accept();
}

QCoro::Task<UnsavedExitChoice> UnsavedExitDialog::ask(QWidget* parent, FlushOutcome outcome)
{
    QPointer<UnsavedExitDialog> dialog = new UnsavedExitDialog(outcome, parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await finished;
    // Escape, closing the window or a vanished dialog all mean: stay.
    UnsavedExitChoice choice = UnsavedExitChoice::stay;
    if (dialog) {
        if (result == QDialog::Accepted)
            choice = dialog->choice();
        dialog->deleteLater();
    }
    co_return choice;
}

AppExitGuard::Operations exitGuardOperations(QWidget* window,
                                             std::function<QCoro::Task<FlushOutcome>(bool longerWait)> flush)
{
    QPointer<QWidget> parent(window);
    return {
        [parent]() { return QuitConfirmDialog::ask(parent.data()); },
        std::move(flush),
        [parent](FlushOutcome outcome) { return UnsavedExitDialog::ask(parent.data(), std::move(outcome)); },
    };
}

} // namespace zn
