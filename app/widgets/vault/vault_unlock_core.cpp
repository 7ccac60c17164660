#include "widgets/vault/vault_unlock_core.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "widgets/vault/vault_look.h"

#include <QAction>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace zn {

namespace {

constexpr int kHintAfterFailures = 3;

// Offsets of the field during a shake: 0 → −10 → 10 → −6 → 4 → 0, weights 1,2,2,2,1.
double unlockShakeOffset(double t)
{
    struct Seg { double from, to, weight; };
    static constexpr Seg segs[] = {{0, -10, 1}, {-10, 10, 2}, {10, -6, 2}, {-6, 4, 2}, {4, 0, 1}};
    double at = t * 8.0;
    for (const Seg& s : segs) {
        if (at <= s.weight)
            return s.from + (s.to - s.from) * (at / s.weight);
        at -= s.weight;
    }
    return 0;
}


} // namespace

VaultUnlockCore::VaultUnlockCore(VaultUnlockConfig config, QWidget* parent)
    : QWidget(parent), _config(std::move(config))
{
    VaultLook look = VaultLook::of(parent ? parent : this);
    if (_config.accentColor.isValid())
        look.accent = _config.accentColor;
    if (_config.surfaceColor.isValid())
        look.surface = _config.surfaceColor;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    auto* title = new QLabel(S::tr(QStringLiteral("Unlock Vault"), QStringLiteral("解锁笔记库")), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.35);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.text)));
    col->addWidget(title);

    if (!_config.vaultName.isEmpty()) {
        auto* name = new QLabel(_config.vaultName, this);
        name->setObjectName(QStringLiteral("vaultName"));
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.text)));
        col->addWidget(name);
    }
    if (_config.sourceLabel && !_config.sourceLabel->trimmed().isEmpty()) {
        auto* source = new QLabel(_config.sourceLabel->trimmed(), this);
        source->setObjectName(QStringLiteral("sourceLabel"));
        source->setAlignment(Qt::AlignCenter);
        source->setWordWrap(true);
        source->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
        col->addWidget(source);
    }

    // The field sits in a holder so the shake can move it alone.
    _fieldHolder = new QWidget(this);
    auto* holderRow = new QHBoxLayout(_fieldHolder);
    holderRow->setContentsMargins(10, 0, 10, 0);
    _field = new QLineEdit(_fieldHolder);
    _field->setEchoMode(QLineEdit::Password);
    _field->setPlaceholderText(S::tr(QStringLiteral("Vault Password"), QStringLiteral("库密码")));
    _field->setMinimumHeight(44);
    _field->setStyleSheet(look.fieldSheet());
    _field->installEventFilter(this);
    auto* eye = _field->addAction(glyphIcon(QStringLiteral("◉"), look.muted), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("togglePassword"));
    eye->setToolTip(S::tr(QStringLiteral("Show password"), QStringLiteral("显示密码")));
    connect(eye, &QAction::triggered, this, [this, eye] {
        const bool masked = _field->echoMode() == QLineEdit::Password;
        _field->setEchoMode(masked ? QLineEdit::Normal : QLineEdit::Password);
        eye->setToolTip(masked ? S::tr(QStringLiteral("Hide password"), QStringLiteral("隐藏密码"))
                               : S::tr(QStringLiteral("Show password"), QStringLiteral("显示密码")));
    });
    holderRow->addWidget(_field);
    col->addWidget(_fieldHolder);
    connect(_field, &QLineEdit::textEdited, this, [this] {
        if (_error)
            setError(std::nullopt);
    });
    connect(_field, &QLineEdit::returnPressed, this, &VaultUnlockCore::submit);

    _capsLabel = new QLabel(S::tr(QStringLiteral("Caps Lock is ON"), QStringLiteral("Caps Lock 已开启")), this);
    _capsLabel->setStyleSheet(QStringLiteral("color:#B26A00"));
    _errorLabel = new QLabel(this);
    _errorLabel->setWordWrap(true);
    _errorLabel->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
    _hintLabel = new QLabel(this);
    _hintLabel->setWordWrap(true);
    _hintLabel->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    // The status rows sit in one block whose height follows them smoothly.
    _statusBlock = new QWidget(this);
    _statusBlock->setObjectName(QStringLiteral("unlockStatusRows"));
    auto* statusCol = new QVBoxLayout(_statusBlock);
    statusCol->setContentsMargins(0, 0, 0, 0);
    statusCol->setSpacing(6);
    for (QLabel* l : {_capsLabel, _errorLabel, _hintLabel}) {
        l->setContentsMargins(10, 0, 10, 0);
        l->hide();
        statusCol->addWidget(l);
    }
    _statusBlock->setMaximumHeight(0);
    col->addWidget(_statusBlock);
    _statusGrow = new QVariantAnimation(this);
    _statusGrow->setDuration(kStatusResizeMs);
    _statusGrow->setEasingCurve(QEasingCurve::OutCubic);
    connect(_statusGrow, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _statusBlock->setMaximumHeight(v.toInt()); });
    // Once grown, the rows follow the form's width freely.
    connect(_statusGrow, &QVariantAnimation::finished, this, [this] {
        _statusBlock->setMaximumHeight(_statusTarget > 0 ? QWIDGETSIZE_MAX : 0);
    });

    _unlock = new QPushButton(this);
    _unlock->setObjectName(QStringLiteral("unlockButton"));
    _unlock->setMinimumHeight(50);
    _unlock->setStyleSheet(look.primaryButtonSheet());
    _unlock->setDefault(true);
    connect(_unlock, &QPushButton::clicked, this, &VaultUnlockCore::submit);
    auto* unlockRow = new QHBoxLayout;
    unlockRow->setContentsMargins(10, 0, 10, 0);
    unlockRow->addWidget(_unlock);
    col->addLayout(unlockRow);

    auto* links = new QHBoxLayout;
    links->addStretch();
    if (_config.hasRecoveryKey && _config.onUseRecoveryKey) {
        _recovery = new QPushButton(S::tr(QStringLiteral("Enter Recovery Key"), QStringLiteral("输入恢复密钥")), this);
        _recovery->setStyleSheet(look.linkButtonSheet());
        _recovery->setCursor(Qt::PointingHandCursor);
        connect(_recovery, &QPushButton::clicked, this, [this] {
            if (_config.onUseRecoveryKey)
                _config.onUseRecoveryKey();
        });
        links->addWidget(_recovery);
    }
    _cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    _cancel->setStyleSheet(look.linkButtonSheet());
    _cancel->setCursor(Qt::PointingHandCursor);
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (_config.onCancel)
            _config.onCancel();
    });
    links->addWidget(_cancel);
    links->addStretch();
    col->addLayout(links);

    _cooldownTimer = new QTimer(this);
    _cooldownTimer->setInterval(_config.cooldownTickMs);
    connect(_cooldownTimer, &QTimer::timeout, this, &VaultUnlockCore::tick);

    _shake = new QVariantAnimation(this);
    _shake->setDuration(400);
    _shake->setEasingCurve(QEasingCurve::OutCubic);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int dx = int(std::lround(unlockShakeOffset(v.toDouble())));
        _fieldHolder->layout()->setContentsMargins(10 + dx, 0, 10 - dx, 0);
    });

    if (_config.initialThrottleState) {
        _failCount = _config.initialThrottleState->failCount;
        const auto wait = std::chrono::duration_cast<std::chrono::seconds>(_config.initialThrottleState->remainingWait);
        if (wait.count() > 0)
            startCooldown(int(wait.count()));
    }
    refresh();
}

VaultUnlockCore::~VaultUnlockCore() = default;

void VaultUnlockCore::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_focusedOnce)
        return;
    _focusedOnce = true;
    QPointer<VaultUnlockCore> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_field->setFocus();
    });
}

bool VaultUnlockCore::eventFilter(QObject* watched, QEvent* event)
{
    // Caps Lock cannot be queried here: a typed letter tells it, the key itself flips it.
    if (watched == _field && event->type() == QEvent::KeyPress
        && _capsLock.handleKeyEvent(*static_cast<QKeyEvent*>(event)))
        refresh();
    return false;
}

void VaultUnlockCore::submit()
{
    if (_validating || _success || _cooldownSeconds >= 1)
        return;
    const QString text = _field->text();
    if (text.isEmpty()) {
        setError(S::tr(QStringLiteral("Please enter vault password"), QStringLiteral("请输入库密码")));
        shake();
        return;
    }
    if (!_config.onValidate) {
        if (_config.onUnlock)
            _config.onUnlock(text);
        return;
    }
    _validating = true;
    setError(std::nullopt);
    validate(text); // guarded by QPointer inside
}

QCoro::Task<void> VaultUnlockCore::validate(QString password)
{
    QPointer<VaultUnlockCore> self(this);
    std::optional<QString> rejection;
    try {
        auto check = _config.onValidate(password);
        rejection = co_await check;
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        _validating = false;
        setError(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    _validating = false;
    if (!rejection) {
        _success = true;
        refresh();
        QTimer::singleShot(_config.successDelayMs, this, [self, password] {
            if (self && self->_config.onUnlock)
                self->_config.onUnlock(password);
        });
        co_return;
    }
    ++_failCount;
    const int cooldown = _failCount >= 10 ? 30 : _failCount >= 5 ? 5 : 0;
    setError(_failCount < kHintAfterFailures
                 ? *rejection
                 : S::tr(QStringLiteral("Incorrect password. Check input method and Caps Lock."),
                         QStringLiteral("密码不正确，请检查输入法和大写锁定。")));
    shake();
    _field->clear();
    _field->setFocus();
    if (cooldown > 0)
        startCooldown(cooldown);
}

void VaultUnlockCore::startCooldown(int seconds)
{
    _cooldownSeconds = seconds;
    _cooldownTimer->start();
    refresh();
}

void VaultUnlockCore::tick()
{
    --_cooldownSeconds;
    if (_cooldownSeconds <= 0) {
        _cooldownSeconds = 0;
        _cooldownTimer->stop();
    }
    refresh();
}

void VaultUnlockCore::shake()
{
    _shake->stop();
    _shake->start();
}

void VaultUnlockCore::setError(std::optional<QString> error)
{
    _error = std::move(error);
    refresh();
}

void VaultUnlockCore::refresh()
{
    _field->setReadOnly(_validating || _success);
    _capsLabel->setVisible(_capsLock.warningVisible());
    _errorLabel->setVisible(_error.has_value());
    _errorLabel->setText(_error.value_or(QString()));
    const bool showHint = _failCount >= kHintAfterFailures && _config.passwordHint && !_config.passwordHint->trimmed().isEmpty();
    _hintLabel->setVisible(showHint);
    if (showHint)
        _hintLabel->setText(S::tr(QStringLiteral("Password Hint"), QStringLiteral("密码提示")) + QStringLiteral(": ") + *_config.passwordHint);

    resizeStatusBlock();

    _unlock->setEnabled(!locked());
    QString content;
    if (_validating)
        content = QStringLiteral("…");
    else if (_success)
        content = QStringLiteral("✓");
    else if (_cooldownSeconds > 0)
        content = S::tr(QStringLiteral("Please wait %1 seconds"), QStringLiteral("请等待 %1 秒")).arg(_cooldownSeconds);
    else
        content = S::tr(QStringLiteral("Unlock"), QStringLiteral("解锁"));
    if (content != _unlock->text())
        crossFadeButton(content);
    // While validating and after success the button keeps its accent although disabled.
    const VaultLook look = VaultLook::of(this);
    if (_validating || _success)
        _unlock->setStyleSheet(look.primaryButtonSheet() + QStringLiteral("QPushButton:disabled{background:%1;color:%2}")
                                                               .arg(cssHexArgb(_config.accentColor.isValid() ? _config.accentColor : look.accent), cssHexArgb(look.onAccent)));
    else
        _unlock->setStyleSheet(look.primaryButtonSheet());
    const bool linksEnabled = !_validating && !_success;
    if (_recovery)
        _recovery->setEnabled(linksEnabled);
    _cancel->setEnabled(linksEnabled);
}

void VaultUnlockCore::resizeStatusBlock()
{
    const int width = _statusBlock->width();
    int target = 0;
    int shown = 0;
    for (QLabel* l : {_capsLabel, _errorLabel, _hintLabel}) {
        if (l->isHidden())
            continue;
        target += l->hasHeightForWidth() && width > 50 ? l->heightForWidth(width) : l->sizeHint().height();
        ++shown;
    }
    if (shown > 1)
        target += (shown - 1) * 6;
    if (target == _statusTarget)
        return;
    _statusTarget = target;
    _statusGrow->stop();
    if (!isVisible()) {
        _statusBlock->setMaximumHeight(target > 0 ? QWIDGETSIZE_MAX : 0);
        return;
    }
    _statusGrow->setStartValue(std::min(_statusBlock->height(), _statusBlock->maximumHeight()));
    _statusGrow->setEndValue(target);
    _statusGrow->start();
}

void VaultUnlockCore::crossFadeButton(const QString& content)
{
    // The old content is laid over the button as a picture that fades out while the new
    // content is already underneath.
    if (isVisible() && !_unlock->text().isEmpty() && _unlock->width() > 0) {
        delete _fadeOverlay;
        auto* overlay = new QLabel(_unlock);
        overlay->setObjectName(QStringLiteral("unlockButtonFade"));
        overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay->setPixmap(_unlock->grab());
        overlay->setGeometry(_unlock->rect());
        auto* opacity = new QGraphicsOpacityEffect(overlay);
        overlay->setGraphicsEffect(opacity);
        overlay->show();
        auto* fade = new QPropertyAnimation(opacity, "opacity", overlay);
        fade->setDuration(kButtonCrossFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
        fade->start();
        _fadeOverlay = overlay;
    }
    _unlock->setText(content);
}

} // namespace zn
