#include "widgets/vault/auto_locked_panel.h"

#include "l10n/s.h"
#include "widgets/vault/vault_gate_screens.h"
#include "widgets/vault/vault_look.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zn {

AutoLockedPanel::AutoLockedPanel(std::optional<QString> vaultLabel, std::function<void()> onUnlock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AutoLockedPanel"));
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* col = new QVBoxLayout(page);
    col->addStretch();
    col->addWidget(new BrandHeader(56, page));
    col->addSpacing(28);

    auto* lock = new QLabel(page);
    lock->setPixmap(vaultIcon(VaultIcon::lock, look.accent, 40).pixmap(40, 40));
    lock->setAlignment(Qt::AlignCenter);
    col->addWidget(lock);
    col->addSpacing(12);

    auto* title = new QLabel(S::tr(QStringLiteral("Vault Locked"), QStringLiteral("笔记库已锁定")), page);
    title->setObjectName(QStringLiteral("autoLockedTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;color:%1").arg(look.text.name()));
    col->addWidget(title);
    if (vaultLabel && !vaultLabel->trimmed().isEmpty()) {
        auto* label = new QLabel(vaultLabel->trimmed(), page);
        label->setObjectName(QStringLiteral("autoLockedVault"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color:%1").arg(look.muted.name()));
        col->addWidget(label);
    }
    col->addSpacing(10);
    auto* text = new QLabel(S::tr(QStringLiteral("Your vault was locked automatically after a period of inactivity. "
                                                 "Enter your vault password to continue."),
                                  QStringLiteral("由于一段时间没有操作，笔记库已自动锁定。输入库密码即可继续。")),
                            page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFixedWidth(380);
    // Centred in the column the label gets no height-for-width pass: give it its wrapped height.
    text->setFixedHeight(text->heightForWidth(380) + 6);
    text->setStyleSheet(QStringLiteral("color:%1").arg(look.muted.name()));
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addSpacing(22);

    _unlock = new QPushButton(vaultIcon(VaultIcon::lockOpen, look.onAccent),
                              S::tr(QStringLiteral("Unlock"), QStringLiteral("解锁")), page);
    _unlock->setObjectName(QStringLiteral("autoLockedUnlock"));
    _unlock->setMinimumSize(200, 44);
    _unlock->setStyleSheet(look.primaryButtonSheet());
    _unlock->setDefault(true);
    connect(_unlock, &QPushButton::clicked, this, [onUnlock = std::move(onUnlock)] {
        if (onUnlock)
            onUnlock();
    });
    col->addWidget(_unlock, 0, Qt::AlignHCenter);
    col->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll);
    setFocusProxy(_unlock);
}

} // namespace zn
