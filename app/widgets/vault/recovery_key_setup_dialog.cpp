#include "widgets/vault/recovery_key_setup_dialog.h"

#include "l10n/s.h"
#include "services/session/clipboard_guard.h"
#include "widgets/vault/vault_look.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {
namespace {

// Outlives every dialog: a copy is cleared 30 s later even when the dialog closed.
ClipboardGuard& recoveryClipboard()
{
    static ClipboardGuard guard(ClipboardGuard::Options{nullptr, nullptr, [] { return qint64(30); }, [] { return true; }});
    return guard;
}

} // namespace

RecoveryKeySetupDialog::RecoveryKeySetupDialog(QString recoveryKey, bool mandatory, QWidget* parent)
    : QDialog(parent)
    , _text(std::move(recoveryKey))
    , _mandatory(mandatory)
{
    setObjectName(QStringLiteral("RecoveryKeySetupDialog"));
    setWindowTitle(mandatory ? S::tr(QStringLiteral("New Recovery Key"), QStringLiteral("新的恢复密钥"))
                             : S::tr(QStringLiteral("Set Up Recovery Key"), QStringLiteral("设置恢复密钥")));
    setModal(true);
    setMaximumWidth(480);
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(12);

    col->addLayout(iconTitleRow(VaultIcon::key, windowTitle(), look.accent, this));
    auto* explain = new QLabel(
        mandatory ? S::tr(QStringLiteral("Recovery key only resets vault password, not note passwords. Locked notes still "
                                         "require their note passwords."),
                          QStringLiteral("恢复密钥仅重置库主密码，不影响笔记密码。如有笔记锁，仍需笔记密码解锁。"))
                  : S::tr(QStringLiteral("If you forget your vault password, the recovery key is the only way to regain "
                                         "access. Write it down or store it securely."),
                          QStringLiteral("如果忘记库密码，恢复密钥是找回数据的唯一方式。请将密钥抄写在纸上或保存到安全的地方。")),
        this);
    explain->setWordWrap(true);
    explain->setStyleSheet(QStringLiteral("color:%1").arg(look.muted.name()));
    col->addWidget(explain);

    _key = new QLabel(_text, this);
    _key->setObjectName(QStringLiteral("recoveryKeyText"));
    _key->setWordWrap(true);
    _key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _key->setStyleSheet(QStringLiteral("font-family:monospace;font-size:16px;font-weight:600;letter-spacing:0.5px;"
                                       "padding:12px;border:1px solid %1;border-radius:8px")
                            .arg(look.border.name()));
    col->addWidget(_key);

    _copy = new QPushButton(S::tr(QStringLiteral("Copy to clipboard"), QStringLiteral("复制到剪贴板")), this);
    _copy->setStyleSheet(look.secondaryButtonSheet());
    connect(_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(_text);
        recoveryClipboard().copied(_text);
        _copy->setText(S::tr(QStringLiteral("Copied (clipboard auto-clears in 30s)"),
                             QStringLiteral("已复制（30 秒后自动清除剪贴板）")));
    });
    col->addWidget(_copy, 0, Qt::AlignLeft);

    _ack = new QCheckBox(mandatory ? S::tr(QStringLiteral("I have securely saved the new recovery key"),
                                           QStringLiteral("我已安全保存新的恢复密钥"))
                                   : S::tr(QStringLiteral("I have securely saved the recovery key"),
                                           QStringLiteral("我已安全保存恢复密钥")),
                         this);
    col->addWidget(_ack);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (!mandatory) {
        _later = new QPushButton(S::tr(QStringLiteral("Later"), QStringLiteral("稍后再说")), this);
        _later->setStyleSheet(look.secondaryButtonSheet());
        connect(_later, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
        buttons->addWidget(_later);
    }
    _ok = new QPushButton(S::tr(QStringLiteral("OK"), QStringLiteral("确定")), this);
    _ok->setStyleSheet(look.primaryButtonSheet());
    _ok->setEnabled(false);
    connect(_ack, &QCheckBox::toggled, _ok, &QPushButton::setEnabled);
    connect(_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    buttons->addWidget(_ok);
    col->addLayout(buttons);
}

void RecoveryKeySetupDialog::reject()
{
    if (!_mandatory)
        QDialog::reject();
}

QCoro::Task<bool> showRecoveryKeySetupDialog(QWidget* parent, QString recoveryKey, bool mandatory)
{
    QPointer<RecoveryKeySetupDialog> dialog = new RecoveryKeySetupDialog(std::move(recoveryKey), mandatory, parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int code = co_await finished;
    if (dialog)
        dialog->deleteLater();
    co_return code == QDialog::Accepted;
}

} // namespace zn
