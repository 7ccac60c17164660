#include "widgets/vault/vault_switcher_sheet.h"

#include "l10n/s.h"
#include "widgets/vault/vault_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {
namespace {

QLabel* pathLabel(const QString& path, const VaultLook& look, QWidget* parent)
{
    auto* label = new QLabel(path, parent);
    label->setToolTip(path);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(look.muted.name()));
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

VaultSwitcherSheet::VaultSwitcherSheet(Config config, QWidget* parent)
    : QDialog(parent)
    , _config(std::move(config))
{
    setObjectName(QStringLiteral("VaultSwitcherSheet"));
    setWindowTitle(S::tr(QStringLiteral("Switch Vault"), QStringLiteral("切换笔记库")));
    setModal(true);
    setMinimumWidth(380);
    setMaximumWidth(480);
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(12);
    col->addLayout(iconTitleRow(VaultIcon::folder, windowTitle(), look.accent, this));

    if (_config.currentPath)
        col->addWidget(_card = buildEntry(*_config.currentPath, true));

    if (!_config.otherVaults.isEmpty()) {
        auto* caption = new QLabel(S::tr(QStringLiteral("Switch to another vault"), QStringLiteral("切换到其他笔记库")), this);
        caption->setStyleSheet(QStringLiteral("color:%1").arg(look.muted.name()));
        col->addWidget(caption);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(280);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (qsizetype i = 0; i < _config.otherVaults.size(); ++i) {
            if (i > 0) {
                auto* line = new QFrame(list);
                line->setFrameShape(QFrame::HLine);
                line->setStyleSheet(QStringLiteral("color:%1").arg(look.border.name()));
                rows->addWidget(line);
            }
            rows->addWidget(buildEntry(_config.otherVaults[i], false));
        }
        rows->addStretch();
        scroll->setWidget(list);
        col->addWidget(scroll);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _openOther = new QPushButton(S::tr(QStringLiteral("Open Other"), QStringLiteral("打开其他")), this);
    _openOther->setStyleSheet(look.secondaryButtonSheet());
    connect(_openOther, &QPushButton::clicked, this, [this] { closeThen(_config.onOpenOther); });
    buttons->addWidget(_openOther);
    _newVault = new QPushButton(S::tr(QStringLiteral("New Vault"), QStringLiteral("新笔记库")), this);
    _newVault->setStyleSheet(look.primaryButtonSheet());
    connect(_newVault, &QPushButton::clicked, this, [this] { closeThen(_config.onNewVault); });
    buttons->addWidget(_newVault);
    col->addLayout(buttons);
}

void VaultSwitcherSheet::closeThen(std::function<void()> action)
{
    accept();
    // After the sheet has gone: the action may open dialogs of its own.
    if (action)
        QTimer::singleShot(0, std::move(action));
}

QWidget* VaultSwitcherSheet::buildEntry(const QString& path, bool current)
{
    const VaultLook look = VaultLook::of(this);
    QWidget* holder = nullptr;
    if (current) {
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("currentVaultCard"));
        card->setStyleSheet(look.cardSheet(QStringLiteral("currentVaultCard")));
        holder = card;
    } else {
        holder = new QWidget(this);
    }
    auto* row = new QHBoxLayout(holder);
    auto* text = new QVBoxLayout;
    if (current) {
        auto* mark = new QLabel(holder);
        mark->setPixmap(vaultIcon(VaultIcon::folder, look.accent, 22).pixmap(22, 22));
        row->addWidget(mark);
        auto* top = new QHBoxLayout;
        auto* label = new QLabel(_config.currentLabel.value_or(path), holder);
        label->setStyleSheet(QStringLiteral("font-weight:600"));
        top->addWidget(label, 1);
        auto* badge = new QLabel(QStringLiteral("当前"), holder);
        badge->setObjectName(QStringLiteral("currentBadge"));
        badge->setStyleSheet(QStringLiteral("color:%1;border:1px solid %1;border-radius:6px;padding:0 5px;font-size:10px")
                                 .arg(look.accent.name()));
        top->addWidget(badge);
        text->addLayout(top);
    } else {
        row->setContentsMargins(0, 4, 0, 4);
        text->setSpacing(0);
        const QString label = _config.labelOf ? _config.labelOf(path) : path;
        auto* button = new QPushButton(vaultIcon(VaultIcon::folder, look.accent), label, holder);
        button->setObjectName(QStringLiteral("vaultSwitchRow"));
        button->setToolTip(path);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("text-align:left;font-weight:600;padding:4px"));
        connect(button, &QPushButton::clicked, this, [this, path] {
            closeThen([choose = _config.onChoose, path] {
                if (choose)
                    choose(path);
            });
        });
        _rows.append(button);
        text->addWidget(button);
    }
    text->addWidget(pathLabel(path, look, holder));
    row->addLayout(text, 1);

    auto* more = new QToolButton(holder);
    more->setText(QStringLiteral("⋯"));
    more->setToolTip(current ? S::tr(QStringLiteral("More Actions"), QStringLiteral("更多操作"))
                             : S::tr(QStringLiteral("More"), QStringLiteral("更多")));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addAction(S::tr(QStringLiteral("Open Folder"), QStringLiteral("打开目录")), this, [this, path] {
        closeThen([open = _config.onOpenFolder, path] {
            if (open)
                open(path);
        });
    });
    if (!current)
        menu->addAction(S::tr(QStringLiteral("Remove from List"), QStringLiteral("从列表移除")), this, [this, path] {
            closeThen([remove = _config.onRemove, path] {
                if (remove)
                    remove(path);
            });
        });
    more->setMenu(menu);
    row->addWidget(more);
    return holder;
}

} // namespace zn
