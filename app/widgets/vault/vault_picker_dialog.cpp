#include "widgets/vault/vault_picker_dialog.h"

#include "l10n/s.h"
#include "services/vault/cross_vault_transfer.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"
#include "widgets/vault/folder_browser_dialog.h"
#include "widgets/vault/vault_look.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zn {
namespace {

bool isVaultFolder(const QString& path)
{
    return QFileInfo::exists(QDir(path).filePath(QStringLiteral("mk.json"))) ||
           QFileInfo(QDir(path).filePath(QStringLiteral("notes"))).isDir();
}

QString shortenedPath(const QString& path)
{
    if (path.size() <= 50)
        return path;
    const QString native = QDir::toNativeSeparators(path);
    const QChar sep = QDir::separator();
    QStringList parts = native.split(sep, Qt::SkipEmptyParts);
    QString root = native.startsWith(sep) ? QString(sep) : parts.value(0);
    if (!native.startsWith(sep))
        parts.removeFirst();
    if (parts.size() + 1 <= 3)
        return native;
    const QString head = root.endsWith(sep) ? root : root + sep;
    return head + QStringLiteral("...") + sep + parts.value(parts.size() - 2) + sep + parts.last();
}

} // namespace

VaultPickerDialog::VaultPickerDialog(Config config, QWidget* parent)
    : QDialog(parent)
    , _config(std::move(config))
{
    setObjectName(QStringLiteral("VaultPickerDialog"));
    const bool move = _config.mode == VaultTransferMode::move;
    QString title = move ? S::tr(QStringLiteral("Move to…"), QStringLiteral("移动到…"))
                         : S::tr(QStringLiteral("Copy to…"), QStringLiteral("复制到…"));
    if (_config.noteCount > 1)
        title += QStringLiteral(" (%1)").arg(_config.noteCount);
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(360);
    setMaximumWidth(400);
    const VaultLook look = VaultLook::of(parent ? parent : this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setStyleSheet(QStringLiteral("font-size:17px;font-weight:600"));
    col->addWidget(heading);

    const QString current = canonVaultPath(_config.currentVaultPath);
    for (const QString& path : std::as_const(_config.recentVaults)) {
        if (path.trimmed().isEmpty() || canonVaultPath(path) == current || !QFileInfo(path).isDir())
            continue;
        _candidates.push_back({path, CrossVaultTransfer::readVaultLabel(path), CrossVaultTransfer::isEncryptedVault(path), false});
    }

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("vaultPickerList"));
    _list->setMaximumHeight(260);
    connect(_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != _selected)
            select(row);
    });
    col->addWidget(_list);
    _empty = new QLabel(S::tr(QStringLiteral("No other vaults available"), QStringLiteral("没有其他可用的笔记库")), this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color:%1;padding:16px").arg(look.muted.name()));
    col->addWidget(_empty);

    _browse = new QPushButton(S::tr(QStringLiteral("Browse other location…"), QStringLiteral("浏览其他位置…")), this);
    _browse->setObjectName(QStringLiteral("vaultPickerBrowse"));
    _browse->setStyleSheet(look.linkButtonSheet());
    connect(_browse, &QPushButton::clicked, this, [this] { browse(); });
    col->addWidget(_browse, 0, Qt::AlignLeft);
    _browseError = new QLabel(this);
    _browseError->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(look.error.name()));
    col->addWidget(_browseError);

    _passwordBox = new QWidget(this);
    auto* pcol = new QVBoxLayout(_passwordBox);
    pcol->setContentsMargins(0, 6, 0, 0);
    auto* plabel = new QLabel(S::tr(QStringLiteral("Enter vault password"), QStringLiteral("输入笔记库密码")), _passwordBox);
    pcol->addWidget(plabel);
    _password = new QLineEdit(_passwordBox);
    _password->setObjectName(QStringLiteral("vaultPickerPassword"));
    _password->setEchoMode(QLineEdit::Password);
    _password->setStyleSheet(look.fieldSheet());
    auto* eye = _password->addAction(glyphIcon(QStringLiteral("◉"), look.muted), QLineEdit::TrailingPosition);
    connect(eye, &QAction::triggered, _password, [this] {
        _password->setEchoMode(_password->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(_password, &QLineEdit::returnPressed, this, [this] { confirm(); });
    connect(_password, &QLineEdit::textEdited, this, [this] { _passwordError->clear(); refresh(); });
    pcol->addWidget(_password);
    _passwordError = new QLabel(_passwordBox);
    _passwordError->setObjectName(QStringLiteral("vaultPickerPasswordError"));
    _passwordError->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(look.error.name()));
    pcol->addWidget(_passwordError);
    col->addWidget(_passwordBox);

    _preserve = new QCheckBox(S::tr(QStringLiteral("Preserve original creation date"), QStringLiteral("保留原始创建日期")), this);
    _preserve->setChecked(true);
    _preserve->setEnabled(!move);
    col->addWidget(_preserve);
    _preserveNote = new QLabel(S::tr(QStringLiteral("Move always preserves the original creation date"),
                                     QStringLiteral("移动操作始终保留原始创建日期")),
                               this);
    _preserveNote->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(look.muted.name()));
    col->addWidget(_preserveNote);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    _cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    _cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _confirm = new QPushButton(this);
    _confirm->setObjectName(QStringLiteral("vaultPickerConfirm"));
    _confirm->setStyleSheet(look.primaryButtonSheet());
    connect(_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(_confirm);
    col->addLayout(buttons);

    // Enter belongs to the password field (it confirms); no button takes it over.
    for (QPushButton* b : {_browse, _cancel, _confirm})
        b->setAutoDefault(false);
    rebuildList();
    refresh();
}

bool VaultPickerDialog::preserveFlag() const
{
    return _config.mode == VaultTransferMode::move || _preserve->isChecked();
}

void VaultPickerDialog::rebuildList()
{
    const QSignalBlocker block(_list);
    _list->clear();
    for (const Candidate& c : _candidates) {
        QString text = c.label;
        if (c.browsed)
            text += QStringLiteral("  ") + S::tr(QStringLiteral("(browsed)"), QStringLiteral("（浏览）"));
        auto* item = new QListWidgetItem(text + QLatin1Char('\n') + shortenedPath(c.path), _list);
        item->setToolTip(c.path);
        item->setIcon(vaultIcon(c.encrypted ? VaultIcon::shield : VaultIcon::folder, VaultLook::of(this).accent));
    }
    _list->setCurrentRow(_selected);
}

void VaultPickerDialog::select(int row)
{
    if (row < 0 || row >= int(_candidates.size()))
        return;
    _selected = row;
    _password->clear();
    _passwordError->clear();
    _browseError->clear();
    if (_list->currentRow() != row) {
        const QSignalBlocker block(_list);
        _list->setCurrentRow(row);
    }
    refresh();
    if (_candidates[size_t(row)].encrypted)
        _password->setFocus(Qt::OtherFocusReason);
}

void VaultPickerDialog::refresh()
{
    const bool move = _config.mode == VaultTransferMode::move;
    const bool hasSelection = _selected >= 0;
    _list->setVisible(!_candidates.empty());
    _empty->setVisible(_candidates.empty());
    _browse->setEnabled(!_browsing);
    _browseError->setVisible(!_browseError->text().isEmpty());
    _passwordBox->setVisible(hasSelection && _candidates[size_t(_selected)].encrypted);
    _passwordError->setVisible(!_passwordError->text().isEmpty());
    _preserve->setVisible(hasSelection);
    _preserveNote->setVisible(hasSelection && move);
    _confirm->setEnabled(hasSelection && !_verifying);
    if (_verifying)
        _confirm->setText(S::tr(QStringLiteral("Verifying…"), QStringLiteral("验证中…")));
    else
        _confirm->setText(move ? S::tr(QStringLiteral("Move"), QStringLiteral("移动")) : S::tr(QStringLiteral("Copy"), QStringLiteral("复制")));
}

QCoro::Task<void> VaultPickerDialog::browse()
{
    if (_browsing)
        co_return;
    QPointer<VaultPickerDialog> self(this);
    _browsing = true;
    _browseError->clear();
    refresh();
    const QString startIn = QFileInfo(_config.currentVaultPath).absolutePath();
    std::optional<QString> chosen;
    if (_config.browse) {
        auto pick = _config.browse(startIn);
        chosen = co_await pick;
    } else {
        FolderBrowserDialog::Config fb;
        fb.initialPath = startIn;
        fb.mode = FolderBrowserMode::openVault;
        fb.currentVaultPath = _config.currentVaultPath;
        auto pick = FolderBrowserDialog::choose(this, fb);
        chosen = co_await pick;
    }
    if (!self)
        co_return;
    _browsing = false;
    if (!chosen) {
        refresh();
        co_return;
    }
    const QString canon = canonVaultPath(*chosen);
    if (canon == canonVaultPath(_config.currentVaultPath)) {
        _browseError->setText(S::tr(QStringLiteral("Target vault cannot be the current vault"), QStringLiteral("目标库不能是当前库")));
        refresh();
        co_return;
    }
    for (size_t i = 0; i < _candidates.size(); ++i) {
        if (canonVaultPath(_candidates[i].path) == canon) {
            select(int(i));
            co_return;
        }
    }
    if (!isVaultFolder(*chosen)) {
        _browseError->setText(S::tr(QStringLiteral("Selected folder is not a valid vault"), QStringLiteral("所选目录不是有效的笔记库")));
        refresh();
        co_return;
    }
    _candidates.insert(_candidates.begin(),
                       {*chosen, CrossVaultTransfer::readVaultLabel(*chosen), CrossVaultTransfer::isEncryptedVault(*chosen), true});
    _selected = -1;
    rebuildList();
    select(0);
}

QCoro::Task<void> VaultPickerDialog::confirm()
{
    if (_selected < 0 || _verifying)
        co_return;
    const Candidate candidate = _candidates[size_t(_selected)];
    VaultPickerResult result{candidate.path, candidate.label, std::nullopt, preserveFlag(), candidate.browsed};
    if (!candidate.encrypted) {
        _result = std::move(result);
        accept();
        co_return;
    }
    const QString password = _password->text();
    if (password.isEmpty()) {
        _passwordError->setText(S::tr(QStringLiteral("Enter vault password"), QStringLiteral("输入笔记库密码")));
        refresh();
        co_return;
    }
    QPointer<VaultPickerDialog> self(this);
    _verifying = true;
    _passwordError->clear();
    refresh();
    QString failure;
    try {
        auto verify = CrossVaultTransfer::verifyTargetVaultPassword(candidate.path, password);
        result.targetMasterKey = co_await verify;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _verifying = false;
    if (!failure.isEmpty()) {
        _passwordError->setText(failure.contains(QStringLiteral("wrong_password"))
                                    ? S::tr(QStringLiteral("Wrong vault password"), QStringLiteral("笔记库密码错误"))
                                    : S::tr(QStringLiteral("Transfer failed: "), QStringLiteral("转移失败: ")) + failure);
        refresh();
        co_return;
    }
    _result = std::move(result);
    accept();
}

QCoro::Task<std::optional<VaultPickerResult>> showVaultPickerDialog(QWidget* parent, QString currentVaultPath,
                                                                    VaultTransferMode mode, int noteCount,
                                                                    SettingsService* settings)
{
    QPointer<QWidget> host(parent);
    VaultPickerDialog::Config config;
    config.currentVaultPath = std::move(currentVaultPath);
    config.mode = mode;
    config.noteCount = noteCount;
    try {
        VaultRegistry registry(settings);
        auto recents = registry.listRecent();
        config.recentVaults = co_await recents;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "recent vaults unreadable for the vault picker:" << e.what();
    }
    if (parent && !host)
        co_return std::nullopt;
    QPointer<VaultPickerDialog> dialog = new VaultPickerDialog(std::move(config), host);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    co_await finished;
    std::optional<VaultPickerResult> result;
    if (dialog) {
        result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

} // namespace zn
