#include "widgets/vault/vault_maintenance_dialogs.h"

#include "l10n/s.h"
#include "widgets/vault/vault_look.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zn {

VaultMaintenanceDialog::VaultMaintenanceDialog(Config config, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VaultMaintenanceDialog"));
    setWindowTitle(config.title);
    setModal(true);
    setMaximumWidth(config.maxWidth);
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(10);
    if (config.warningIcon) {
        auto* icon = new QLabel(this);
        icon->setPixmap(vaultIcon(VaultIcon::warning, look.error, 32).pixmap(32, 32));
        col->addWidget(icon, 0, Qt::AlignHCenter);
    }
    auto* title = new QLabel(config.title, this);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600"));
    title->setWordWrap(true);
    col->addWidget(title);
    auto* text = new QLabel(config.text, this);
    text->setObjectName(QStringLiteral("maintenanceText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(text);
    if (!config.lines.isEmpty()) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(240);
        QStringList bullets;
        for (const QString& line : std::as_const(config.lines))
            bullets.append(QStringLiteral("• ") + line);
        auto* list = new QLabel(bullets.join(QLatin1Char('\n')), scroll);
        list->setObjectName(QStringLiteral("maintenanceLines"));
        list->setTextFormat(Qt::PlainText);
        list->setStyleSheet(QStringLiteral("font-size:12px"));
        list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(list);
        col->addWidget(scroll);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int i = 0; i < config.buttons.size(); ++i) {
        const Button& b = config.buttons[i];
        auto* button = new QPushButton(b.text, this);
        if (b.danger)
            button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                                 "padding:7px 14px}")
                                      .arg(look.error.name()));
        else
            button->setStyleSheet(b.main ? look.primaryButtonSheet() : look.secondaryButtonSheet());
        connect(button, &QPushButton::clicked, this, [this, i] {
            _answer = i;
            accept();
        });
        _buttons.append(button);
        row->addWidget(button);
    }
    col->addLayout(row);
}

QCoro::Task<int> showVaultMaintenanceDialog(QWidget* parent, VaultMaintenanceDialog::Config config)
{
    QPointer<VaultMaintenanceDialog> dialog = new VaultMaintenanceDialog(std::move(config), parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    co_await finished;
    int answer = -1;
    if (dialog) {
        answer = dialog->answer();
        dialog->deleteLater();
    }
    co_return answer;
}

namespace maintenance_texts {

QString scanResultTitle() { return S::tr(QStringLiteral("Scan Result"), QStringLiteral("检查结果")); }
QString scanFailed(const QString& error)
{
    return S::tr(QStringLiteral("Scan failed: "), QStringLiteral("检查失败：")) + error;
}
QString noForeignEntries(int scanned)
{
    return S::tr(QStringLiteral("No problem entries found — all %1 entries in this vault are fine."),
                 QStringLiteral("未发现异常条目——本库 %1 条全部正常。"))
        .arg(scanned);
}
QString foreignEntriesFound(int scanned, int found)
{
    return S::tr(QStringLiteral("Scanned %1 entries; %2 can't be opened (this vault's key can't decrypt them, usually "
                                "from a sync glitch):"),
                 QStringLiteral("共扫描 %1 条，发现 %2 条无法打开（本库密钥无法解密，通常是同步异常残留）："))
        .arg(scanned)
        .arg(found);
}
QString removeEntriesButton(int count)
{
    return S::tr(QStringLiteral("Remove These Entries (%1)"), QStringLiteral("清理这些条目（%1）")).arg(count);
}
QString purgeTitle()
{
    return S::tr(QStringLiteral("Remove these entries? Please proceed carefully"), QStringLiteral("确认清理？请谨慎操作"));
}
QString purgeText(int count)
{
    return S::tr(QStringLiteral("This will remove %1 unopenable entries from this vault's note list. They cannot be "
                                "decrypted with this vault's key and have no note file, so no openable note is lost.\n\n"
                                "⚠️ Please proceed carefully: this modifies the vault's note index. A rollback snapshot "
                                "is saved automatically before the change, but if in doubt, back up your vault first. "
                                "Other vaults and all note files are left untouched."),
                 QStringLiteral("将从本库笔记列表移除 %1 条无法打开的条目。它们无法用本库密钥解密、也没有对应的笔记文件，"
                                "因此不会丢失任何可打开的笔记。\n\n⚠️ 请谨慎操作：此操作会修改本库的笔记索引。系统会在修改前"
                                "自动保存一份可回滚的快照，但如不确定，建议先备份本库。其它库和所有笔记文件均不受影响。"))
        .arg(count);
}
QString purgeButton() { return S::tr(QStringLiteral("Remove Entries"), QStringLiteral("确认清理")); }
QString purged(int removed)
{
    return S::tr(QStringLiteral("Removed %1 entries. The note list is back to normal."),
                 QStringLiteral("已清理 %1 条无法打开的条目，列表已恢复正常。"))
        .arg(removed);
}
QString cleanupTitle() { return S::tr(QStringLiteral("Clean Redundant Attachments"), QStringLiteral("清理冗余附件")); }
QString cleanupText()
{
    return S::tr(QStringLiteral("Will scan all notes and move unreferenced attachments to .trash.\n\n⚠️ Note: Files with "
                                "special characters may be misidentified. Backup recommended."),
                 QStringLiteral("将扫描所有笔记，把未被引用的附件移动到 .trash 回收站。\n\n⚠️ 注意：如果文件名含特殊字符，"
                                "可能会被误判。建议先备份。"));
}
QString cleanupButton() { return S::tr(QStringLiteral("Start Cleaning"), QStringLiteral("开始清理")); }

} // namespace maintenance_texts
} // namespace zn
