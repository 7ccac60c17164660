#include "widgets/vault/recovery_key_input_dialog.h"

#include "core/unlock_throttle.h"
#include "l10n/s.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/recovery_key_codec.h"
#include "utils/log_categories.h"
#include "utils/sha256.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/vault/recovery_key_setup_dialog.h"
#include "widgets/vault/vault_look.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {
namespace {

int waitFor(int failures) { return failures >= 10 ? 30 : failures >= 5 ? 5 : 0; }

QString verifyText() { return S::tr(QStringLiteral("Verify & Reset Password"), QStringLiteral("验证并重置密码")); }

} // namespace

QString RecoveryKeyInputDialog::throttleKey(const QString& vaultPath)
{
    const QString text = QStringLiteral("recovery:") + vaultPath;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return sha256Hex(bytes);
}

RecoveryKeyInputDialog::RecoveryKeyInputDialog(QString vaultPath, EncryptedRepo* repo, UnlockThrottle* throttle,
                                               QWidget* parent)
    : QDialog(parent)
    , _vaultPath(std::move(vaultPath))
    , _repo(repo)
    , _throttle(throttle)
{
    setObjectName(QStringLiteral("RecoveryKeyInputDialog"));
    setWindowTitle(S::tr(QStringLiteral("Enter Recovery Key"), QStringLiteral("输入恢复密钥")));
    setModal(true);
    setMaximumWidth(480);
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(10);
    col->addLayout(iconTitleRow(VaultIcon::key, windowTitle(), look.accent, this));
    auto* explain = new QLabel(S::tr(QStringLiteral("Enter the recovery key you saved when creating the vault"),
                                     QStringLiteral("请输入创建库时保存的恢复密钥")),
                               this);
    explain->setWordWrap(true);
    explain->setStyleSheet(QStringLiteral("color:%1").arg(look.muted.name()));
    col->addWidget(explain);

    _field = new QPlainTextEdit(this);
    _field->setObjectName(QStringLiteral("recoveryKeyField"));
    _field->setPlaceholderText(QStringLiteral("xxxxx-xxxxx-xxxxx-..."));
    _field->setTabChangesFocus(true);
    _field->setStyleSheet(QStringLiteral("font-family:monospace;letter-spacing:0.5px"));
    _field->setFixedHeight(_field->fontMetrics().lineSpacing() * 3 + 18);
    col->addWidget(_field);

    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("recoveryKeyStatus"));
    col->addWidget(_status);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("recoveryKeyError"));
    _error->setWordWrap(true);
    QColor tint = look.error;
    tint.setAlphaF(0.12);
    _error->setStyleSheet(QStringLiteral("color:%1;background:rgba(%2,%3,%4,%5);padding:8px;border-radius:6px")
                              .arg(look.error.name())
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue())
                              .arg(tint.alphaF()));
    col->addWidget(_error);
    _inputHint = new QLabel(S::tr(QStringLiteral("Please check your input method, Caps Lock, and keyboard layout."),
                                  QStringLiteral("请检查输入法、大写锁定和键盘布局。")),
                            this);
    _inputHint->setWordWrap(true);
    _inputHint->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(look.muted.name()));
    col->addWidget(_inputHint);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    _cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(_cancel);
    _verify = new QPushButton(verifyText(), this);
    _verify->setObjectName(QStringLiteral("recoveryKeyVerify"));
    _verify->setStyleSheet(look.primaryButtonSheet());
    connect(_verify, &QPushButton::clicked, this, [this] { verify(); });
    buttons->addWidget(_verify);
    col->addLayout(buttons);

    _ticker = new QTimer(this);
    _ticker->setInterval(1000);
    connect(_ticker, &QTimer::timeout, this, [this] {
        _cooldown = std::max(0, _cooldown - 1);
        if (_cooldown == 0)
            _ticker->stop();
        refresh();
    });
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        const bool valid = RecoveryKey::isValid(_field->toPlainText());
        if (valid != _valid) {
            _valid = valid;
            _error->clear();
        }
        refresh();
    });

    if (_throttle) {
        const ThrottleState state = _throttle->stateNow(throttleKey(_vaultPath));
        _failures = state.failCount;
        const int wait = int(state.remainingWait.count() / 1000);
        if (wait > 0)
            startCooldown(wait);
    }
    refresh();
}

void RecoveryKeyInputDialog::reject()
{
    if (!_busy)
        QDialog::reject();
}

void RecoveryKeyInputDialog::startCooldown(int seconds)
{
    _cooldown = seconds;
    _ticker->start();
}

void RecoveryKeyInputDialog::refresh()
{
    const VaultLook look = VaultLook::of(this);
    QString bare = _field->toPlainText();
    bare.remove(QLatin1Char('-'));
    bare.remove(QRegularExpression(QStringLiteral("\\s")));
    _status->setVisible(!bare.isEmpty());
    if (_valid) {
        _status->setText(QStringLiteral("\u2713 ") + S::tr(QStringLiteral("Checksum valid"), QStringLiteral("校验码正确")));
        _status->setStyleSheet(QStringLiteral("color:%1").arg(look.success.name()));
    } else {
        _status->setText(QStringLiteral("\u2717 ") + S::tr(QStringLiteral("Checksum mismatch, please check input"),
                                                              QStringLiteral("校验码不匹配，请检查输入")));
        _status->setStyleSheet(QStringLiteral("color:%1").arg(look.error.name()));
    }
    _error->setVisible(!_error->text().isEmpty());
    _inputHint->setVisible(_failures > 2);
    _field->setEnabled(!_busy);
    _cancel->setEnabled(!_busy);
    _verify->setEnabled(_valid && !_busy && _cooldown < 1);
    if (_busy)
        _verify->setText(S::tr(QStringLiteral("Verifying…"), QStringLiteral("验证中…")));
    else if (_cooldown > 0)
        _verify->setText(S::tr(QStringLiteral("Please wait %1 seconds"), QStringLiteral("请等待 %1 秒")).arg(_cooldown));
    else
        _verify->setText(QString(verifyText()).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QCoro::Task<void> RecoveryKeyInputDialog::verify()
{
    if (_busy || !_valid || _cooldown >= 1)
        co_return;
    QPointer<RecoveryKeyInputDialog> self(this);
    _busy = true;
    _error->clear();
    refresh();
    const QString key = _field->toPlainText().trimmed();
    const QString throttleId = throttleKey(_vaultPath);
    try {
        auto unwrap = _repo->unwrapMkWithRecoveryKey(key);
        std::optional<SecretKey> mk = co_await unwrap;
        if (!mk) {
            if (!self)
                co_return;
            ++_failures;
            if (_throttle)
                _throttle->failNow(throttleId);
            _busy = false;
            _error->setText(S::tr(QStringLiteral("Incorrect password. Please try again."), QStringLiteral("密码不正确，请重试。")));
            if (const int wait = waitFor(_failures); wait > 0)
                startCooldown(wait);
            refresh();
            co_return;
        }
        if (_throttle)
            _throttle->successNow(throttleId);
        if (!self)
            co_return;
        auto ask = showMasterPasswordDialog(this, MasterPasswordMode::setNewMaster, {});
        const MasterPasswordResult chosen = co_await ask;
        if (!self)
            co_return;
        if (!chosen.isSuccess()) {
            _busy = false;
            refresh();
            co_return;
        }
        auto rekey = _repo->changeMasterPasswordWithMk(*mk, *chosen.password);
        co_await rekey;
        _newPassword = *chosen.password;
        if (chosen.hint) {
            auto hint = _repo->setVaultPasswordHint(chosen.hint);
            co_await hint;
        }
        auto setup = _repo->setupRecoveryKey();
        const QString newKey = co_await setup;
        if (!self)
            co_return;
        auto show = showRecoveryKeySetupDialog(this, newKey, /*mandatory=*/true);
        co_await show;
        if (self)
            accept();
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "recovery-key reset failed:" << e.what();
        if (!self)
            co_return;
        _busy = false;
        _error->setText(QString::fromUtf8(e.what()));
        refresh();
    }
}

QCoro::Task<std::optional<QString>> showRecoveryKeyInputDialog(QWidget* parent, EncryptedRepo* repo, QString vaultPath,
                                                               UnlockThrottle* throttle)
{
    QPointer<RecoveryKeyInputDialog> dialog = new RecoveryKeyInputDialog(std::move(vaultPath), repo, throttle, parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int code = co_await finished;
    std::optional<QString> password;
    if (dialog) {
        if (code == QDialog::Accepted)
            password = dialog->newPassword();
        dialog->deleteLater();
    }
    co_return password;
}

} // namespace zn
