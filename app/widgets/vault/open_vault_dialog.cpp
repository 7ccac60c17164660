#include "widgets/vault/open_vault_dialog.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/vault_folder_rules.h"
#include "widgets/vault/folder_browser_dialog.h"
#include "widgets/vault/vault_look.h"

#include <QAction>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace zn {


OpenVaultDialog::OpenVaultDialog(Config config, QWidget* parent)
    : QDialog(parent), _config(std::move(config))
{
    const VaultLook look = VaultLook::of(parent ? parent : this);
    setWindowTitle(S::tr(QStringLiteral("Open Vault"), QStringLiteral("打开笔记库")));
    setMinimumWidth(440);
    setMaximumWidth(560);
    for (const QString& p : _config.recentPaths)
        _labels.insert(p, readVaultLabel(p));

    auto* col = new QVBoxLayout(this);
    auto* title = new QLabel(S::tr(QStringLiteral("Open Vault"), QStringLiteral("打开笔记库")), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    col->addWidget(title);
    col->addWidget(new QLabel(S::tr(QStringLiteral("Select vault folder"), QStringLiteral("选择笔记库文件夹")), this));

    _path = new QLineEdit(_config.initialPath, this);
    _path->setPlaceholderText(S::tr(QStringLiteral("e.g., ~/Documents/ZindleNotes"), QStringLiteral("例如：~/Documents/ZindleNotes")));
    _path->setStyleSheet(look.fieldSheet());
    auto* clear = _path->addAction(glyphIcon(QStringLiteral("✕"), look.muted), QLineEdit::TrailingPosition);
    clear->setToolTip(S::tr(QStringLiteral("Clear"), QStringLiteral("清空")));
    connect(clear, &QAction::triggered, _path, &QLineEdit::clear);
    connect(_path, &QLineEdit::textChanged, this, &OpenVaultDialog::refresh);
    connect(_path, &QLineEdit::returnPressed, this, &OpenVaultDialog::openTyped);
    col->addWidget(_path);

    _browse = new QPushButton(S::tr(QStringLiteral("Browse"), QStringLiteral("浏览")), this);
    _browse->setStyleSheet(look.secondaryButtonSheet());
    _browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(_browse, &QPushButton::clicked, this, [this] { browse(); });
    col->addWidget(_browse);

    _status = new QLabel(this);
    _status->setWordWrap(true);
    col->addWidget(_status);

    if (!_config.recentPaths.isEmpty()) {
        auto* heading = new QLabel(S::tr(QStringLiteral("Recently Used"), QStringLiteral("最近使用")), this);
        col->addWidget(heading);
        _recents = new QListWidget(this);
        _recents->setObjectName(QStringLiteral("recentVaults"));
        _recents->setMaximumHeight(260);
        for (const QString& p : _config.recentPaths) {
            const bool current = isCurrentVault(p);
            QString text = _labels.value(p, QFileInfo(p).fileName()) + QLatin1Char('\n') + p;
            if (current)
                text += QStringLiteral("   ·   ") + S::tr(QStringLiteral("Current Vault"), QStringLiteral("当前库"));
            auto* item = new QListWidgetItem(text, _recents);
            item->setData(Qt::UserRole, p);
            item->setToolTip(p);
            if (current)
                item->setFlags(Qt::NoItemFlags);
        }
        connect(_recents, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            _path->setText(item->data(Qt::UserRole).toString());
        });
        connect(_recents, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            finishWith(item->data(Qt::UserRole).toString());
        });
        col->addWidget(_recents);
    }

    auto* actions = new QHBoxLayout;
    _sync = new QPushButton(S::tr(QStringLiteral("Sync from Cloud"), QStringLiteral("从云端同步")), this);
    _sync->setStyleSheet(look.linkButtonSheet());
    connect(_sync, &QPushButton::clicked, this, [this] {
        auto callback = _config.onSyncFromCloud;
        reject();
        if (callback)
            QTimer::singleShot(0, callback);
    });
    actions->addWidget(_sync);
    if (_config.onJoinHub) {
        _hub = new QPushButton(S::tr(QStringLiteral("From local sync hub…"), QStringLiteral("从本地同步枢纽…")), this);
        _hub->setStyleSheet(look.linkButtonSheet());
        connect(_hub, &QPushButton::clicked, this, [this] {
            auto callback = _config.onJoinHub;
            reject();
            QTimer::singleShot(0, callback);
        });
        actions->addWidget(_hub);
    }
    actions->addStretch();
    auto* cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    _open = new QPushButton(S::tr(QStringLiteral("Open"), QStringLiteral("打开")), this);
    _open->setStyleSheet(look.primaryButtonSheet());
    connect(_open, &QPushButton::clicked, this, &OpenVaultDialog::openTyped);
    actions->addWidget(_open);
    col->addLayout(actions);
    refresh();
}

QCoro::Task<std::optional<QString>> OpenVaultDialog::choose(QWidget* parent, Config config)
{
    QPointer<OpenVaultDialog> dialog = new OpenVaultDialog(std::move(config), parent);
    dialog->setWindowModality(Qt::WindowModal);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    const int result = co_await finished;
    std::optional<QString> chosen;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedPath().isEmpty())
            chosen = dialog->selectedPath();
        dialog->deleteLater();
    }
    co_return chosen;
}

bool OpenVaultDialog::isCurrentVault(const QString& path) const
{
    if (!_config.currentVaultPath || _config.currentVaultPath->trimmed().isEmpty() || path.trimmed().isEmpty())
        return false;
    return canonVaultPath(*_config.currentVaultPath) == canonVaultPath(path);
}

void OpenVaultDialog::finishWith(const QString& path)
{
    _selected = path;
    accept();
}

void OpenVaultDialog::openTyped()
{
    const QString text = _path->text().trimmed();
    if (text.isEmpty() || isCurrentVault(text))
        return;
    if (const auto message = validateOpenVaultPath(text)) {
        QToolTip::showText(_open->mapToGlobal(QPoint(0, -_open->height())), *message, _open);
        return;
    }
    finishWith(text);
}

QCoro::Task<void> OpenVaultDialog::browse()
{
    QPointer<OpenVaultDialog> self(this);
    FolderBrowserDialog::Config config;
    config.initialPath = _path->text().trimmed();
    config.mode = FolderBrowserMode::openVault;
    config.currentVaultPath = _config.currentVaultPath;
    auto choose = FolderBrowserDialog::choose(this, config);
    const std::optional<QString> picked = co_await choose;
    if (!self || !picked || picked->isEmpty())
        co_return;
    if (isVaultRoot(*picked) && !isCurrentVault(*picked)) {
        finishWith(*picked);
        co_return;
    }
    _path->setText(*picked);
}

void OpenVaultDialog::refresh()
{
    const VaultLook look = VaultLook::of(this);
    const QString text = _path->text().trimmed();
    const std::optional<QString> message = text.isEmpty() ? std::nullopt : validateOpenVaultPath(text);
    const bool current = isCurrentVault(text);
    QString line;
    QColor colour = look.muted;
    if (current) {
        line = (message ? QStringLiteral("⚠ ") : QStringLiteral("ⓘ ")) + S::tr(QStringLiteral("This vault is already open"), QStringLiteral("这已经是当前打开的笔记库"));
    } else if (message) {
        line = QStringLiteral("⚠ ") + *message;
        colour = look.error;
    } else if (!text.isEmpty()) {
        line = QStringLiteral("✓ ") + S::tr(QStringLiteral("Directory exists, will open as vault"), QStringLiteral("目录已存在，将作为笔记库打开"));
        colour = look.success;
    } else {
        line = QStringLiteral("ⓘ ") + S::tr(QStringLiteral("Enter path or click \"Browse\" to select, or choose from recent vaults below"),
                                           QStringLiteral("输入路径或点击\"浏览\"选择，也可从下方选择最近使用的库"));
    }
    _status->setText(line);
    _status->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(colour)));
    _open->setEnabled(!current);
}

} // namespace zn
