#include "widgets/vault/vault_welcome_screen.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "services/vaults/vault_folder_rules.h"
#include "widgets/vault/vault_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace zn {

namespace {


QPushButton* button(const QString& text, const QString& sheet, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setStyleSheet(sheet);
    b->setMinimumHeight(40);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(text);
    return b;
}

QLabel* bold(const QString& text, double scale, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    return l;
}

} // namespace

VaultWelcomeScreen::VaultWelcomeScreen(Config config, QWidget* parent)
    : QWidget(parent), _config(std::move(config))
{
    for (const QString& p : _config.recentVaults) {
        if (!p.trimmed().isEmpty())
            _listed << p;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (_config.embedded) {
        outer->addWidget(buildBody());
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* header = new QFrame(page);
    header->setObjectName(QStringLiteral("welcomeHeader"));
    header->setStyleSheet(look.cardSheet(QStringLiteral("welcomeHeader")));
    auto* h = new QHBoxLayout(header);
    auto* emblem = new QLabel(QStringLiteral("❦"), header);
    emblem->setAlignment(Qt::AlignCenter);
    emblem->setFixedSize(48, 48);
    emblem->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;font-size:24px")
                              .arg(cssHexArgb(QColor::fromRgba((look.accent.rgba() & 0x00FFFFFF) | 0x26000000))));
    h->addWidget(emblem);
    auto* names = new QVBoxLayout;
    names->addWidget(bold(QStringLiteral("Zindle Notes"), 1.3, header));
    auto* tagline = new QLabel(S::tr(QStringLiteral("Simple · Secure · Smart"), QStringLiteral("简单 · 安心 · Auren")), header);
    tagline->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    names->addWidget(tagline);
    h->addLayout(names, 1);
    col->addWidget(header);
    _hasHeader = true;
    col->addWidget(buildBody());
    col->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

QWidget* VaultWelcomeScreen::buildBody()
{
    const VaultLook look = VaultLook::of(parentWidget() ? parentWidget() : this);
    auto* body = new QWidget(this);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(10);
    const QString primary = look.primaryButtonSheet();
    const QString secondary = look.secondaryButtonSheet();

    auto addExample = [&] {
        if (!_config.onOpenExample)
            return;
        _example = button(S::tr(QStringLiteral("Open Example Library"), QStringLiteral("打开示例库")), secondary, body);
        connect(_example, &QPushButton::clicked, this, [this] { _config.onOpenExample(); });
        col->addWidget(_example);
    };
    auto makeSync = [&] {
        _sync = button(S::tr(QStringLiteral("Sync from Cloud"), QStringLiteral("从云端同步")), secondary, body);
        connect(_sync, &QPushButton::clicked, this, [this] {
            if (_config.onSyncFromCloud)
                _config.onSyncFromCloud();
        });
        return _sync;
    };
    auto addHub = [&] {
        if (!_config.onOpenFromHub)
            return;
        _hub = button(S::tr(QStringLiteral("Open a vault from a local sync hub…"), QStringLiteral("从本地同步枢纽打开库…")),
                      look.linkButtonSheet(), body);
        connect(_hub, &QPushButton::clicked, this, [this] { _config.onOpenFromHub(); });
        col->addWidget(_hub);
    };
    auto connectOpenOther = [this] {
        connect(_openOther, &QPushButton::clicked, this, [this] {
            if (_config.onOpenOther)
                _config.onOpenOther();
        });
    };

    if (!_listed.isEmpty()) {
        auto* card = new QFrame(body);
        card->setObjectName(QStringLiteral("recentCard"));
        card->setStyleSheet(look.cardSheet(QStringLiteral("recentCard")));
        auto* c = new QVBoxLayout(card);
        auto* head = new QHBoxLayout;
        head->addWidget(bold(S::tr(QStringLiteral("Open Recent Vault"), QStringLiteral("打开最近笔记库")), 1.0, card), 1);
        auto* badge = new QLabel(QString::number(_listed.size()), card);
        badge->setObjectName(QStringLiteral("recentCount"));
        badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:1px 8px")
                                 .arg(cssHexArgb(look.accent), cssHexArgb(look.onAccent)));
        head->addWidget(badge);
        c->addLayout(head);
        _recentList = new QListWidget(card);
        _recentList->setObjectName(QStringLiteral("recentVaults"));
        _recentList->setMaximumHeight(260);
        _recentList->setFrameShape(QFrame::NoFrame);
        _recentList->setStyleSheet(QStringLiteral("QListWidget{background:transparent}"
                                                  "QListWidget::item{border-top:1px solid %1;padding:6px}"
                                                  "QListWidget::item:hover{background:%2}")
                                       .arg(cssHexArgb(look.border), cssHexArgb(QColor::fromRgba((look.accent.rgba() & 0x00FFFFFF) | 0x1A000000))));
        for (const QString& p : _listed) {
            auto* item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirIcon), readVaultLabel(p) + QLatin1Char('\n') + p, _recentList);
            item->setData(Qt::UserRole, p);
            item->setToolTip(p);
        }
        // As tall as its rows, scrolling beyond 260.
        int rows = 4;
        for (int i = 0; i < _recentList->count(); ++i)
            rows += _recentList->sizeHintForRow(i);
        _recentList->setFixedHeight(std::min(260, rows));
        connect(_recentList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            if (_config.onOpenRecent)
                _config.onOpenRecent(item->data(Qt::UserRole).toString());
        });
        c->addWidget(_recentList);
        col->addWidget(card);

        auto* orRow = new QHBoxLayout;
        auto line = [body] {
            auto* f = new QFrame(body);
            f->setFrameShape(QFrame::HLine);
            return f;
        };
        orRow->addWidget(line(), 1);
        auto* orLabel = new QLabel(S::tr(QStringLiteral("or"), QStringLiteral("或者")), body);
        orLabel->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
        orRow->addWidget(orLabel);
        orRow->addWidget(line(), 1);
        col->addLayout(orRow);

        auto* pair = new QHBoxLayout;
        _openOther = button(S::tr(QStringLiteral("Open Other"), QStringLiteral("打开其他")), secondary, body);
        _openOther->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        connectOpenOther();
        pair->addWidget(_openOther, 1);
        _create = button(S::tr(QStringLiteral("Create New Vault"), QStringLiteral("新建笔记库")), primary, body);
        pair->addWidget(_create, 1);
        col->addLayout(pair);
        addExample();
        col->addWidget(makeSync());
        addHub();
    } else {
        auto* pillars = new QHBoxLayout;
        struct Pillar { const char* icon; QString title, description; };
        const Pillar list[] = {
            {"✎", S::tr(QStringLiteral("Simple"), QStringLiteral("简单")),
             S::tr(QStringLiteral("Rich Text · Bidirectional Links · Knowledge Graph"), QStringLiteral("富文本编辑 · 双向链接 · 知识图谱"))},
            {"✱", S::tr(QStringLiteral("Secure"), QStringLiteral("安心")),
             S::tr(QStringLiteral("End-to-End Encryption · Offline First · Local Storage"), QStringLiteral("端到端加密 · 离线优先 · 本地存储"))},
            {"✦", S::tr(QStringLiteral("Smart"), QStringLiteral("Auren")),
             S::tr(QStringLiteral("AI Assistant · Agent API · Tool Calling"), QStringLiteral("AI 助手 · Agent API · 工具调用"))},
        };
        const int tint = look.dark ? 0x33 : 0x1F;
        for (const Pillar& p : list) {
            auto* card = new QFrame(body);
            card->setObjectName(QStringLiteral("pillar"));
            card->setStyleSheet(look.cardSheet(QStringLiteral("pillar")));
            auto* v = new QVBoxLayout(card);
            auto* icon = new QLabel(QString::fromUtf8(p.icon), card);
            icon->setAlignment(Qt::AlignCenter);
            icon->setFixedSize(40, 40);
            icon->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:10px;font-size:18px")
                                    .arg(cssHexArgb(QColor::fromRgba((look.accent.rgba() & 0x00FFFFFF) | (quint32(tint) << 24))), cssHexArgb(look.accent)));
            v->addWidget(icon, 0, Qt::AlignHCenter);
            auto* t = bold(p.title, 1.0, card);
            t->setAlignment(Qt::AlignCenter);
            v->addWidget(t);
            auto* d = new QLabel(p.description, card);
            d->setAlignment(Qt::AlignCenter);
            d->setWordWrap(true);
            d->setMaximumHeight(d->fontMetrics().lineSpacing() * 3 + 4);
            d->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
            v->addWidget(d);
            pillars->addWidget(card, 1);
        }
        col->addLayout(pillars);
        _create = button(S::tr(QStringLiteral("Create a vault to get started"), QStringLiteral("创建笔记库，开始旅程")), primary, body);
        _create->setMinimumHeight(48);
        col->addWidget(_create);
        addExample();
        auto* pair = new QHBoxLayout;
        _openOther = button(S::tr(QStringLiteral("Open Existing Vault"), QStringLiteral("打开已有笔记库")), secondary, body);
        connectOpenOther();
        pair->addWidget(_openOther, 1);
        pair->addWidget(makeSync(), 1);
        col->addLayout(pair);
        addHub();
    }
    connect(_create, &QPushButton::clicked, this, [this] { create(); });
    return body;
}

QCoro::Task<void> VaultWelcomeScreen::create()
{
    QPointer<VaultWelcomeScreen> self(this);
    auto ask = CreateVaultDialog::ask(this, _config.defaultRoot, _config.settings);
    const std::optional<CreateVaultResult> answer = co_await ask;
    if (!self || !answer)
        co_return;
    if (_config.onCreate)
        _config.onCreate(*answer);
}

} // namespace zn
