#include "widgets/vault/folder_browser_dialog.h"
#include "utils/css_color.h"

#include "core/platform_utils.h"
#include "l10n/s.h"
#include "services/vault/vault_paths.h"
#include "services/vaults/vault_folder_rules.h"
#include "widgets/vault/vault_look.h"

#include <QDialogButtonBox>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace zn {

namespace {

QString parentOf(const QString& path) { return QFileInfo(QDir::cleanPath(path)).dir().path(); }

// The quick locations of this platform: the home folder and the file-system root.
QStringList quickLocations()
{
    QStringList out;
    if (const auto home = userHomeDirOrNull(); home && QFileInfo(*home).isDir())
        out << QDir::cleanPath(*home);
    out << QDir::rootPath();
    return out;
}


void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

} // namespace

FolderBrowserDialog::FolderBrowserDialog(Config config, QWidget* parent)
    : QDialog(parent), _config(std::move(config))
{
    const VaultLook look = VaultLook::of(parent ? parent : this);
    const bool openMode = _config.mode == FolderBrowserMode::openVault;
    setWindowTitle(S::tr(QStringLiteral("Select Directory"), QStringLiteral("选择目录")));
    resize(560, 520);
    setMaximumWidth(560);

    auto* col = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(S::tr(QStringLiteral("Select Directory"), QStringLiteral("选择目录")), this);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title, 1);
    if (!openMode) {
        _newFolder = new QPushButton(QStringLiteral("＋"), this);
        _newFolder->setToolTip(S::tr(QStringLiteral("New Folder"), QStringLiteral("新建文件夹")));
        _newFolder->setFlat(true);
        connect(_newFolder, &QPushButton::clicked, this, &FolderBrowserDialog::askNewFolder);
        header->addWidget(_newFolder);
    }
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setToolTip(S::tr(QStringLiteral("Close"), QStringLiteral("关闭")));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    col->addLayout(header);

    auto* pathBar = new QHBoxLayout;
    _up = new QPushButton(QStringLiteral("↑"), this);
    _up->setToolTip(S::tr(QStringLiteral("Parent directory"), QStringLiteral("上一级")));
    _up->setFlat(true);
    connect(_up, &QPushButton::clicked, this, &FolderBrowserDialog::goUp);
    pathBar->addWidget(_up);
    auto* crumbScroll = new QScrollArea(this);
    crumbScroll->setWidgetResizable(true);
    crumbScroll->setFrameShape(QFrame::NoFrame);
    crumbScroll->setFixedHeight(40);
    crumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* crumbHost = new QWidget(crumbScroll);
    _crumbs = new QHBoxLayout(crumbHost);
    _crumbs->setContentsMargins(0, 0, 0, 0);
    crumbScroll->setWidget(crumbHost);
    pathBar->addWidget(crumbScroll, 1);
    col->addLayout(pathBar);

    auto* quickRow = new QHBoxLayout;
    quickRow->addWidget(new QLabel(S::tr(QStringLiteral("Quick Locations"), QStringLiteral("快捷位置")), this));
    _quick = new QHBoxLayout;
    quickRow->addLayout(_quick);
    quickRow->addStretch();
    col->addLayout(quickRow);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("folderList"));
    // Clicks and Enter both activate; the list is rebuilt afterwards, never inside its signal.
    auto activate = [this](QListWidgetItem* item) {
        const QString path = item->data(Qt::UserRole).toString();
        QTimer::singleShot(0, this, [this, path] {
            if (!isVaultRoot(path))
                navigateTo(path);
            else if (_config.mode == FolderBrowserMode::openVault && !isCurrentVault(path))
                finishWith(path);
        });
    };
    connect(_list, &QListWidget::itemActivated, this, activate);
    connect(_list, &QListWidget::itemClicked, this, activate);
    col->addWidget(_list, 1);
    _empty = new QLabel(S::tr(QStringLiteral("This directory is empty"), QStringLiteral("此目录为空")), this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    col->addWidget(_empty, 1);

    _status = new QLabel(this);
    _status->setWordWrap(true);
    _status->setMaximumHeight(_status->fontMetrics().lineSpacing() * 2 + 4);
    col->addWidget(_status);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    cancel->setStyleSheet(look.secondaryButtonSheet());
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _confirm = new QPushButton(openMode ? S::tr(QStringLiteral("Open Vault"), QStringLiteral("打开库"))
                                        : S::tr(QStringLiteral("Select Here"), QStringLiteral("选择此目录")),
                               this);
    _confirm->setStyleSheet(look.primaryButtonSheet());
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (confirmAllowed())
            finishWith(_current);
    });
    buttons->addWidget(_confirm);
    col->addLayout(buttons);

    const QString start = _config.initialPath.trimmed();
    if (!start.isEmpty() && QFileInfo(start).isDir())
        _current = QDir::cleanPath(QFileInfo(start).absoluteFilePath());
    else
        _current = quickLocations().first();
    loadSubDirs();
}

QCoro::Task<std::optional<QString>> FolderBrowserDialog::choose(QWidget* parent, Config config)
{
    QPointer<FolderBrowserDialog> dialog = new FolderBrowserDialog(std::move(config), parent);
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

std::optional<QString> FolderBrowserDialog::validationMessage() const
{
    return _config.mode == FolderBrowserMode::openVault ? validateOpenVaultPath(_current) : validateCreateVaultPath(_current);
}

bool FolderBrowserDialog::confirmAllowed() const
{
    return _config.mode == FolderBrowserMode::openVault ? isVaultRoot(_current) : !validationMessage().has_value();
}

bool FolderBrowserDialog::isCurrentVault(const QString& path) const
{
    if (!_config.currentVaultPath || _config.currentVaultPath->trimmed().isEmpty() || path.trimmed().isEmpty())
        return false;
    return canonVaultPath(*_config.currentVaultPath) == canonVaultPath(path);
}

void FolderBrowserDialog::navigateTo(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return;
    _current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    loadSubDirs();
}

void FolderBrowserDialog::goUp()
{
    const QString parent = parentOf(_current);
    if (parent != _current)
        navigateTo(parent);
}

void FolderBrowserDialog::loadSubDirs()
{
    _subDirs.clear();
    if (QFileInfo(_current).isDir()) {
        QDirIterator it(_current, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!QFileInfo(p).isSymLink())
                _subDirs << p;
        }
        std::sort(_subDirs.begin(), _subDirs.end(),
                  [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    }
    rebuild();
}

bool FolderBrowserDialog::createFolder(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!QDir(_current).mkdir(trimmed)) {
        const QString why = QFileInfo::exists(QDir(_current).filePath(trimmed))
            ? S::tr(QStringLiteral("it already exists"), QStringLiteral("已存在"))
            : S::tr(QStringLiteral("permission denied or invalid name"), QStringLiteral("无权限或名称无效"));
        const QString text = S::tr(QStringLiteral("Failed to create directory: "), QStringLiteral("创建目录失败：")) + why;
        _status->setText(text);
        QToolTip::showText(mapToGlobal(_status->geometry().topLeft()), text, this);
        return false;
    }
    loadSubDirs();
    return true;
}

void FolderBrowserDialog::askNewFolder()
{
    auto* ask = new QDialog(this);
    ask->setObjectName(QStringLiteral("newFolderDialog"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(S::tr(QStringLiteral("New Folder"), QStringLiteral("新建文件夹")));
    ask->setMaximumWidth(360);
    auto* col = new QVBoxLayout(ask);
    col->addWidget(new QLabel(S::tr(QStringLiteral("Vault Name"), QStringLiteral("库名称")), ask));
    auto* field = new QLineEdit(ask);
    field->setPlaceholderText(QStringLiteral("NewFolder"));
    col->addWidget(field);
    auto* box = new QDialogButtonBox(ask);
    box->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    box->addButton(S::tr(QStringLiteral("Create"), QStringLiteral("创建")), QDialogButtonBox::AcceptRole);
    connect(box, &QDialogButtonBox::accepted, ask, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, ask, &QDialog::reject);
    col->addWidget(box);
    QPointer<FolderBrowserDialog> self(this);
    connect(ask, &QDialog::accepted, this, [self, field] {
        if (self)
            self->createFolder(field->text());
    });
    ask->open();
    field->setFocus();
}

int FolderBrowserDialog::breadcrumbCount() const
{
    int n = 0;
    for (int i = 0; i < _crumbs->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(_crumbs->itemAt(i)->widget()); b && !b->property("separator").toBool())
            ++n;
    }
    return n;
}

QPushButton* FolderBrowserDialog::rowButton(const QString& folderName) const
{
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem* item = _list->item(i);
        if (QFileInfo(item->data(Qt::UserRole).toString()).fileName() == folderName) {
            if (QWidget* w = _list->itemWidget(item))
                return w->findChild<QPushButton*>();
        }
    }
    return nullptr;
}

void FolderBrowserDialog::finishWith(const QString& path)
{
    _selected = path;
    accept();
}

void FolderBrowserDialog::rebuild()
{
    const VaultLook look = VaultLook::of(this);
    const bool openMode = _config.mode == FolderBrowserMode::openVault;

    clearLayout(_crumbs);
    QStringList chain;
    for (QString p = _current;; p = parentOf(p)) {
        chain.prepend(p);
        if (parentOf(p) == p)
            break;
    }
    for (int i = 0; i < chain.size(); ++i) {
        if (i > 0) {
            auto* sep = new QPushButton(QStringLiteral("›"));
            sep->setFlat(true);
            sep->setEnabled(false);
            sep->setProperty("separator", true);
            _crumbs->addWidget(sep);
        }
        const QString path = chain[i];
        auto* crumb = new QPushButton(i == 0 ? path : QFileInfo(path).fileName());
        crumb->setFlat(true);
        const bool last = i == chain.size() - 1;
        crumb->setStyleSheet(last ? QStringLiteral("color:%1;font-weight:600").arg(cssHexArgb(look.accent))
                                  : QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
        connect(crumb, &QPushButton::clicked, this, [this, path] { navigateTo(path); });
        _crumbs->addWidget(crumb);
    }
    _crumbs->addStretch();

    clearLayout(_quick);
    for (const QString& place : quickLocations()) {
        auto* b = new QPushButton(place);
        b->setObjectName(QStringLiteral("quickLocation"));
        const bool here = place == QDir::rootPath() ? _current == place
                                                    : (_current == place || _current.startsWith(place + QLatin1Char('/')));
        b->setStyleSheet(here ? look.primaryButtonSheet() : look.secondaryButtonSheet());
        connect(b, &QPushButton::clicked, this, [this, place] { navigateTo(place); });
        _quick->addWidget(b);
    }

    _list->clear();
    for (const QString& path : _subDirs) {
        const bool vault = isVaultRoot(path);
        const bool current = vault && openMode && isCurrentVault(path);
        auto* item = new QListWidgetItem(_list);
        item->setData(Qt::UserRole, path);
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 4, 8, 4);
        auto* icon = new QLabel(row);
        if (vault) {
            icon->setText(QStringLiteral("❦"));
            icon->setStyleSheet(QStringLiteral("color:%1;font-size:16px").arg(cssHexArgb(look.accent)));
        } else {
            icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(18, 18));
        }
        h->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new QLabel(QFileInfo(path).fileName(), row));
        if (vault) {
            auto* sub = new QLabel(S::tr(QStringLiteral("Vault"), QStringLiteral("笔记库")), row);
            sub->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(cssHexArgb(look.accent)));
            texts->addWidget(sub);
        }
        h->addLayout(texts, 1);
        if (current) {
            auto* tag = new QLabel(S::tr(QStringLiteral("Current Vault"), QStringLiteral("当前库")), row);
            tag->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(cssHexArgb(look.muted)));
            h->addWidget(tag);
            item->setFlags(Qt::NoItemFlags);
            row->setEnabled(false);
        } else if (!vault) {
            auto* enter = new QPushButton(S::tr(QStringLiteral("Enter"), QStringLiteral("进入")), row);
            enter->setStyleSheet(look.linkButtonSheet());
            connect(enter, &QPushButton::clicked, this, [this, path] { QTimer::singleShot(0, this, [this, path] { navigateTo(path); }); });
            h->addWidget(enter);
        } else if (openMode) {
            auto* open = new QPushButton(S::tr(QStringLiteral("Open Vault"), QStringLiteral("打开库")), row);
            open->setStyleSheet(look.primaryButtonSheet());
            connect(open, &QPushButton::clicked, this, [this, path] { QTimer::singleShot(0, this, [this, path] { finishWith(path); }); });
            h->addWidget(open);
        }
        item->setSizeHint(row->sizeHint());
        _list->setItemWidget(item, row);
    }
    _list->setVisible(!_subDirs.isEmpty());
    _empty->setVisible(_subDirs.isEmpty());

    const std::optional<QString> message = validationMessage();
    if (!message) {
        _status->setText(QStringLiteral("✓ ") + (openMode ? S::tr(QStringLiteral("Directory exists, will open as vault"), QStringLiteral("目录已存在，将作为笔记库打开"))
                                                          : S::tr(QStringLiteral("Can create a new vault here"), QStringLiteral("可以在此创建新库"))));
        _status->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.success)));
    } else {
        _status->setText(QStringLiteral("ⓘ ") + *message);
        _status->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    }
    _confirm->setEnabled(confirmAllowed());
}

} // namespace zn
