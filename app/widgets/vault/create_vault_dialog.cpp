#include "widgets/vault/create_vault_dialog.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "services/vaults/vault_folder_rules.h"
#include "services/vaults/vault_name_rules.h"
#include "services/vaults/vault_nesting_guard.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"
#include "widgets/vault/folder_browser_dialog.h"
#include "widgets/vault/vault_look.h"

#include <QDir>
#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zn {

namespace {
QString nameCharsMessage()
{
    return S::tr(QStringLiteral("Vault name can't contain \\ / : * ? \" < > | or line breaks"),
                 QStringLiteral("库名称不能包含 \\ / : * ? \" < > | 或换行符"));
}
} // namespace

CreateVaultDialog::CreateVaultDialog(QString defaultRoot, SettingsService* settings, QWidget* parent)
    : QDialog(parent), _defaultRoot(std::move(defaultRoot))
{
    const VaultLook look = VaultLook::of(parent ? parent : this);
    setWindowTitle(S::tr(QStringLiteral("Create New Vault"), QStringLiteral("新建笔记库")));
    setMinimumWidth(440);
    setMaximumWidth(520);

    auto* col = new QVBoxLayout(this);
    col->setSpacing(8);
    auto* title = new QLabel(S::tr(QStringLiteral("Create New Vault"), QStringLiteral("新建笔记库")), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.25);
    title->setFont(tf);
    col->addWidget(title);
    col->addSpacing(6);

    col->addWidget(new QLabel(S::tr(QStringLiteral("Vault Name"), QStringLiteral("库名称")), this));
    _name = new QLineEdit(this);
    _name->setPlaceholderText(S::tr(QStringLiteral("e.g. Work Journal, Personal Diary"), QStringLiteral("例如:工作日志、个人日记")));
    _name->setStyleSheet(look.fieldSheet());
    col->addWidget(_name);
    _nameLine = new QLabel(this);
    _nameLine->setWordWrap(true);
    col->addWidget(_nameLine);

    col->addWidget(new QLabel(S::tr(QStringLiteral("Storage Location"), QStringLiteral("存储位置")), this));
    auto* pathRow = new QHBoxLayout;
    _path = new QLineEdit(this);
    _path->setPlaceholderText(QDir(QDir::homePath()).filePath(QStringLiteral("Documents/DorrikVaults/")));
    _path->setStyleSheet(look.fieldSheet());
    _path->setText(QDir(_defaultRoot).filePath(vaultFolderNameFor(QString())));
    pathRow->addWidget(_path, 1);
    _pathIcon = new QLabel(this);
    _pathIcon->setObjectName(QStringLiteral("pathIcon"));
    _pathIcon->setFixedWidth(20);
    pathRow->addWidget(_pathIcon);
    _browse = new QPushButton(S::tr(QStringLiteral("Browse"), QStringLiteral("浏览")), this);
    _browse->setStyleSheet(look.secondaryButtonSheet());
    _browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    pathRow->addWidget(_browse);
    col->addLayout(pathRow);
    _pathLine = new QLabel(this);
    _pathLine->setWordWrap(true);
    _pathLine->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
    col->addWidget(_pathLine);
    _status = new QLabel(this);
    col->addWidget(_status);

    auto* security = new QFrame(this);
    security->setObjectName(QStringLiteral("securityBox"));
    security->setStyleSheet(QStringLiteral("#securityBox{background:%1;border-radius:10px}")
                                .arg(cssHexArgb(QColor::fromRgba((look.accent.rgba() & 0x00FFFFFF) | 0x1F000000))));
    auto* sec = new QHBoxLayout(security);
    sec->addWidget(new QLabel(QStringLiteral("✱"), security));
    auto* secTexts = new QVBoxLayout;
    auto* secTitle = new QLabel(S::tr(QStringLiteral("Vault uses AES-256 encryption"), QStringLiteral("笔记库使用 AES-256 加密")), security);
    QFont bf = secTitle->font();
    bf.setBold(true);
    secTitle->setFont(bf);
    secTexts->addWidget(secTitle);
    secTexts->addWidget(new QLabel(S::tr(QStringLiteral("Vault password protection after creation"), QStringLiteral("创建后将设置库密码保护")), security));
    sec->addLayout(secTexts, 1);
    col->addWidget(security);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    _create = new QPushButton(S::tr(QStringLiteral("Create Vault"), QStringLiteral("创建笔记库")), this);
    _create->setStyleSheet(look.primaryButtonSheet());
    _create->setDefault(true);
    connect(_create, &QPushButton::clicked, this, &CreateVaultDialog::submit);
    actions->addWidget(_create);
    col->addLayout(actions);

    connect(_name, &QLineEdit::textEdited, this, &CreateVaultDialog::onNameEdited);
    connect(_path, &QLineEdit::textEdited, this, [this] {
        _pathEdited = true;
        _pathTouched = true;
        refresh();
    });
    connect(_browse, &QPushButton::clicked, this, [this] { browse(); });
    _name->setFocus();
    refresh();
    loadKnownVaults(settings);
}

QCoro::Task<std::optional<CreateVaultResult>> CreateVaultDialog::ask(QWidget* parent, QString defaultRoot,
                                                                    SettingsService* settings)
{
    QPointer<CreateVaultDialog> dialog = new CreateVaultDialog(std::move(defaultRoot), settings, parent);
    dialog->setWindowModality(Qt::WindowModal);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    co_await finished;
    std::optional<CreateVaultResult> answer;
    if (dialog) {
        answer = dialog->result();
        dialog->deleteLater();
    }
    co_return answer;
}

QCoro::Task<void> CreateVaultDialog::loadKnownVaults(SettingsService* settings)
{
    QPointer<CreateVaultDialog> self(this);
    QStringList known;
    try {
        VaultRegistry registry(settings);
        auto list = registry.listRecent();
        known = co_await list;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "[VaultNesting] dialog registry read failed: " << e.what();
    }
    if (!self)
        co_return;
    _knownVaults = known;
    _knownLoaded = true;
    refresh();
}

QCoro::Task<void> CreateVaultDialog::browse()
{
    QPointer<CreateVaultDialog> self(this);
    FolderBrowserDialog::Config config;
    config.initialPath = _path->text().trimmed();
    config.mode = FolderBrowserMode::browse;
    auto choose = FolderBrowserDialog::choose(this, config);
    const std::optional<QString> picked = co_await choose;
    if (!self || !picked || picked->isEmpty())
        co_return;
    _path->setText(*picked);
    _pathEdited = true;
    _pathTouched = true;
    refresh();
}

void CreateVaultDialog::onNameEdited(const QString& text)
{
    _nameTouched = true;
    const QRegularExpression& forbidden = vaultNameForbiddenChars();
    if (forbidden.match(text).hasMatch()) {
        // Drop what a name may not hold and keep the caret after the text that stays.
        const int cursor = _name->cursorPosition();
        QString kept;
        int caret = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (forbidden.match(text.mid(i, 1)).hasMatch())
                continue;
            kept.append(text.at(i));
            if (i < cursor)
                ++caret;
        }
        _name->setText(kept);
        _name->setCursorPosition(caret);
        _nameNotice = true;
    } else {
        _nameNotice = false;
    }
    if (!_pathEdited)
        _path->setText(QDir(_defaultRoot).filePath(vaultFolderNameFor(_name->text())));
    refresh();
}

std::optional<QString> CreateVaultDialog::pathError(const QString& path) const
{
    if (auto e = validateCreateVaultPath(path))
        return e;
    return vaultNestingError(path, _knownVaults);
}

void CreateVaultDialog::submit()
{
    _nameTouched = true;
    _pathTouched = true;
    refresh();
    const QString folder = _path->text().trimmed();
    if (validateVaultName(_name->text()) || folder.isEmpty() || pathError(folder))
        return;
    _result = CreateVaultResult{_name->text().trimmed(), expandTildePath(_path->text())};
    accept();
}

void CreateVaultDialog::refresh()
{
    const VaultLook look = VaultLook::of(this);
    if (_nameNotice) {
        _nameLine->setText(nameCharsMessage());
        _nameLine->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
    } else if (const auto e = _nameTouched ? validateVaultName(_name->text()) : std::nullopt) {
        _nameLine->setText(*e);
        _nameLine->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
    } else {
        _nameLine->setText(S::tr(QStringLiteral("Give your vault a memorable name"), QStringLiteral("给你的笔记库取个容易记住的名字")));
        _nameLine->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    }

    const QString folder = _path->text().trimmed();
    const std::optional<QString> error = folder.isEmpty() ? std::nullopt : pathError(folder);
    if (folder.isEmpty()) {
        _pathIcon->clear();
        _pathIcon->setToolTip(QString());
    } else if (!error) {
        _pathIcon->setText(QStringLiteral("✓"));
        _pathIcon->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.success)));
        _pathIcon->setToolTip(QString());
    } else {
        _pathIcon->setText(QStringLiteral("⚠"));
        _pathIcon->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
        _pathIcon->setToolTip(*error);
    }
    QString pathMessage;
    if (_pathTouched)
        pathMessage = folder.isEmpty() ? S::tr(QStringLiteral("Please enter storage directory"), QStringLiteral("请输入存储目录"))
                                       : error.value_or(QString());
    _pathLine->setText(pathMessage);
    _pathLine->setVisible(!pathMessage.isEmpty());
    if (!error) {
        _status->setText(QStringLiteral("✓ ") + S::tr(QStringLiteral("Directory will be created automatically"), QStringLiteral("目录将自动创建")));
        _status->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.accent)));
    } else {
        _status->setText(QStringLiteral("ⓘ"));
        _status->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.error)));
    }
}

} // namespace zn
