#include "widgets/vault/vault_gate_screens.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "widgets/vault/vault_look.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zn {

namespace {


QWidget* centred(QWidget* child, int maxWidth, QWidget* parent)
{
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    child->setMaximumWidth(maxWidth);
    row->addWidget(child, 100);
    row->addStretch();
    return host;
}

} // namespace

ProgressRing::ProgressRing(int diameter, double stroke, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _stroke(stroke), _timer(new QTimer(this))
{
    setFixedSize(diameter, diameter);
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 8) % 360;
        update();
    });
    _timer->start();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = QColor::fromRgba(VaultLook::kAccent);
    c.setAlphaF(0.4);
    QPen pen(c, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double inset = _stroke / 2 + 0.5;
    p.drawArc(QRectF(inset, inset, _diameter - 2 * inset, _diameter - 2 * inset), -_angle * 16, 270 * 16);
}

BrandHeader::BrandHeader(int iconSize, QWidget* parent) : QWidget(parent)
{
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->setSpacing(6);
    auto* emblem = new QLabel(QStringLiteral("❦"), this);
    emblem->setAlignment(Qt::AlignCenter);
    emblem->setFixedSize(iconSize, iconSize);
    emblem->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;font-size:%3px")
                              .arg(cssHexArgb(QColor::fromRgba((look.accent.rgba() & 0x00FFFFFF) | 0x26000000)))
                              .arg(iconSize / 4)
                              .arg(iconSize / 2));
    col->addWidget(emblem, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Zindle Notes"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.6);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    auto* tagline = new QLabel(S::tr(QStringLiteral("Simple · Secure · Smart"), QStringLiteral("简单 · 安心 · Auren")), this);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(look.muted)));
    col->addWidget(tagline);
}

StartupSplash::StartupSplash(QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->addStretch();
    col->addWidget(new BrandHeader(56, this));
    col->addSpacing(40);
    col->addWidget(new ProgressRing(20, 1.8, this), 0, Qt::AlignHCenter);
    col->addStretch();
}

VaultSwitchingSplash::VaultSwitchingSplash(VaultEnteredKind kind, std::optional<QString> label, QWidget* parent)
    : QWidget(parent)
{
    const VaultLook look = VaultLook::of(parent ? parent : this);
    auto* col = new QVBoxLayout(this);
    col->addStretch();
    col->addWidget(new BrandHeader(56, this));
    col->addSpacing(40);
    col->addWidget(new ProgressRing(20, 1.8, this), 0, Qt::AlignHCenter);
    col->addSpacing(18);
    _text = new QLabel(vaultSplashLoadingText(kind), this);
    _text->setAlignment(Qt::AlignCenter);
    QColor t = look.text;
    t.setAlphaF(0.45);
    _text->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(t)));
    col->addWidget(_text);
    if (label) {
        col->addSpacing(6);
        auto* l = new QLabel(*label, this);
        l->setObjectName(QStringLiteral("vaultLabel"));
        l->setAlignment(Qt::AlignCenter);
        QColor m = look.text;
        m.setAlphaF(0.32);
        l->setStyleSheet(QStringLiteral("color:%1;font-size:11px").arg(cssHexArgb(m)));
        col->addWidget(l);
    }
    col->addStretch();
}

QString VaultSwitchingSplash::loadingText() const { return _text->text(); }

StartupUnlockScreen::StartupUnlockScreen(VaultUnlockConfig config, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* col = new QVBoxLayout(page);
    _topGap = new QWidget(page);
    _topGap->setFixedHeight(72);
    col->addWidget(_topGap);
    auto* content = new QWidget(page);
    auto* c = new QVBoxLayout(content);
    c->addWidget(new BrandHeader(72, content));
    c->addSpacing(36);
    _form = new VaultUnlockCore(std::move(config), content);
    c->addWidget(_form);
    col->addWidget(centred(content, 380, page));
    col->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

void StartupUnlockScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Tall windows start the content 72 below the top; lower ones centre it.
    const int left = event->size().height() - 48;
    if (left >= 604) {
        _topGap->setFixedHeight(72);
    } else {
        const int content = _topGap->parentWidget()->layout()->itemAt(1)->sizeHint().height();
        _topGap->setFixedHeight(std::max(24, (left - 72 - content) / 2 + 24));
    }
}

VaultGate::VaultGate(bool fullScreen, Loader loader, VaultWelcomeScreen::Config welcome, QWidget* parent)
    : QWidget(parent), _fullScreen(fullScreen), _config(std::move(welcome))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _column = outer;
    _ring = fullScreen ? static_cast<QWidget*>(new ProgressRing(24, 1.5, this)) : static_cast<QWidget*>(new ProgressRing(32, 3, this));
    outer->addStretch();
    outer->addWidget(_ring, 0, Qt::AlignHCenter);
    outer->addStretch();
    load(std::move(loader));
}

QCoro::Task<void> VaultGate::load(Loader loader)
{
    QPointer<VaultGate> self(this);
    auto task = loader();
    const std::pair<QString, QStringList> values = co_await task;
    if (!self)
        co_return;
    while (QLayoutItem* item = _column->takeAt(0))
        delete item;
    _ring->hide();
    _config.defaultRoot = values.first;
    _config.recentVaults.clear();
    for (const QString& p : values.second) {
        if (!p.trimmed().isEmpty())
            _config.recentVaults << p;
    }
    _config.embedded = _fullScreen;
    _welcome = new VaultWelcomeScreen(_config);
    if (!_fullScreen) {
        _column->addWidget(_welcome);
        co_return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 48, 24, 24);
    auto* content = new QWidget(page);
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(new BrandHeader(72, content));
    c->addSpacing(28);
    _welcome->setParent(content);
    c->addWidget(_welcome);
    col->addWidget(centred(content, 480, page), 0, Qt::AlignTop);
    col->addStretch();
    scroll->setWidget(page);
    _column->addWidget(scroll);
}

} // namespace zn
