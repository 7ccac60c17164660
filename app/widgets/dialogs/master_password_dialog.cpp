#include "widgets/dialogs/master_password_dialog.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "theme/design_tokens.h"
#include "theme/theme_config.h"
#include "utils/color_utils.h"
#include "utils/on_color.h"

#include <QAction>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

constexpr quint32 kSeed = 0xFF5B7553;
constexpr quint32 kAmber700 = 0xFFFFA000;
constexpr int kInputHelpFailures = 3;
constexpr int kTooManyFailures = 10;

QString tr2(const char* en, const char* zh) { return S::tr(QString::fromUtf8(en), QString::fromUtf8(zh)); }

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Sideways offset of the password field at progress t (already eased): 0 → −10 → 10 →
// −10 → 10 → 0, the segments weighted 1, 2, 2, 2, 1.
double shakeOffset(double t)
{
    struct Seg { double from, to, weight; };
    static constexpr Seg segs[] = {{0, -10, 1}, {-10, 10, 2}, {10, -10, 2}, {-10, 10, 2}, {10, 0, 1}};
    double at = std::clamp(t, 0.0, 1.0) * 8.0;
    for (const Seg& s : segs) {
        if (at <= s.weight)
            return s.from + (s.to - s.from) * (at / s.weight);
        at -= s.weight;
    }
    return 0;
}

// Draws one of the dialog's icons by name ("lock", "unlock", "document", "eye", "bulb",
// "key", "error"), or else the text as a glyph of the interface font: emoji fonts are
// often missing on desktops.
void paintIcon(QPainter& p, const QString& name, const QColor& c, double s)
{
    QPen pen(c, std::max(1.4, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double u = s / 24.0; // drawn on a 24-unit grid
    auto r = [u](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u); };
    if (name == QLatin1String("lock") || name == QLatin1String("unlock")) {
        p.drawRoundedRect(r(5, 11, 14, 10), 2 * u, 2 * u);
        QPainterPath shackle;
        shackle.moveTo(8 * u, 11 * u);
        shackle.lineTo(8 * u, 7.5 * u);
        shackle.arcTo(r(8, 3.5, 8, 8), 180, -180);
        if (name == QLatin1String("lock"))
            shackle.lineTo(16 * u, 11 * u);
        p.drawPath(shackle);
        p.drawPoint(QPointF(12 * u, 16 * u));
    } else if (name == QLatin1String("document")) {
        QPainterPath page;
        page.moveTo(6 * u, 3 * u);
        page.lineTo(14 * u, 3 * u);
        page.lineTo(18 * u, 7 * u);
        page.lineTo(18 * u, 21 * u);
        page.lineTo(6 * u, 21 * u);
        page.closeSubpath();
        p.drawPath(page);
        p.drawLine(QPointF(9 * u, 12 * u), QPointF(15 * u, 12 * u));
        p.drawLine(QPointF(9 * u, 16 * u), QPointF(15 * u, 16 * u));
    } else if (name == QLatin1String("eye")) {
        QPainterPath eye;
        eye.moveTo(2 * u, 12 * u);
        eye.quadTo(12 * u, 2 * u, 22 * u, 12 * u);
        eye.quadTo(12 * u, 22 * u, 2 * u, 12 * u);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12 * u, 12 * u), 3 * u, 3 * u);
    } else if (name == QLatin1String("bulb")) {
        p.drawArc(r(6, 2, 12, 12), -30 * 16, 240 * 16);
        p.drawLine(QPointF(7.2 * u, 11 * u), QPointF(9 * u, 16 * u));
        p.drawLine(QPointF(16.8 * u, 11 * u), QPointF(15 * u, 16 * u));
        p.drawLine(QPointF(9 * u, 16 * u), QPointF(15 * u, 16 * u));
        p.drawLine(QPointF(9.5 * u, 19 * u), QPointF(14.5 * u, 19 * u));
        p.drawLine(QPointF(10.5 * u, 22 * u), QPointF(13.5 * u, 22 * u));
    } else if (name == QLatin1String("key")) {
        p.drawEllipse(QPointF(7.5 * u, 12 * u), 4.5 * u, 4.5 * u);
        p.drawLine(QPointF(12 * u, 12 * u), QPointF(22 * u, 12 * u));
        p.drawLine(QPointF(19 * u, 12 * u), QPointF(19 * u, 16 * u));
        p.drawLine(QPointF(16 * u, 12 * u), QPointF(16 * u, 15 * u));
    } else if (name == QLatin1String("error")) {
        p.drawEllipse(QPointF(12 * u, 12 * u), 9.5 * u, 9.5 * u);
        p.drawLine(QPointF(12 * u, 7 * u), QPointF(12 * u, 13.5 * u));
        p.drawPoint(QPointF(12 * u, 17 * u));
    } else {
        QFont f = p.font();
        f.setPixelSize(int(s * 0.8));
        p.setFont(f);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, name);
    }
}

// The small progress ring of the confirm button, turned by `angle` degrees.
QIcon ring(quint32 colour, int angle, int size = 16)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(colour), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 2, size - 4, size - 4), -angle * 16, 270 * 16);
    return QIcon(pixmap);
}

QIcon glyph(const QString& name, quint32 colour, int size = 18)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintIcon(p, name, QColor::fromRgba(colour), size);
    return QIcon(pixmap);
}

// The filled 60 × 6 bar of the strength indicator.
class StrengthBar : public QWidget {
public:
    using QWidget::QWidget;
    double fraction = 0;
    quint32 fill = 0;
    quint32 track = 0;
    QSize sizeHint() const override { return {60, 6}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(track));
        p.drawRoundedRect(QRectF(0, 0, 60, 6), 3, 3);
        p.setBrush(QColor::fromRgba(fill));
        p.drawRoundedRect(QRectF(0, 0, 60 * fraction, 6), 3, 3);
    }
};

QLabel* iconLabel(const QString& g, quint32 colour, QWidget* parent, int size = 18)
{
    auto* l = new QLabel(parent);
    l->setPixmap(glyph(g, colour, size).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

QLabel* wrapLabel(const QString& text, quint32 colour, QWidget* parent, double pointDelta = 0)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent").arg(cssHexArgb(colour)));
    if (pointDelta != 0) {
        QFont f = l->font();
        f.setPointSizeF(std::max(6.0, f.pointSizeF() + pointDelta));
        l->setFont(f);
    }
    return l;
}

// A tinted box with an icon at the start and lines of text beside it.
QFrame* box(const QString& objectName, const QString& icon, quint32 ink, quint32 fill, quint32 border, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:10px}")
                             .arg(objectName, cssHexArgb(fill), cssHexArgb(border)));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, ink, frame), 0, Qt::AlignTop);
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    row->addLayout(col, 1);
    return frame;
}

QVBoxLayout* boxText(QFrame* frame) { return static_cast<QVBoxLayout*>(frame->layout()->itemAt(1)->layout()); }

} // namespace

// The colours the dialog draws with: the theme of the surrounding palette, or a note's
// paper and ink.
struct MasterPasswordDialog::Look {
    ColorScheme scheme;
    quint32 panel = 0, text = 0, muted = 0, accent = 0, onAccent = 0, disabledAccent = 0;
    quint32 error = 0, warning = 0, success = 0, highest = 0;
    quint32 fieldFill = 0, fieldBorder = 0, fieldFocus = 0;

    static Look make(bool dark, bool amber, std::optional<quint32> paper)
    {
        Look l;
        const KXThemeData theme = dark ? KXTheme::getDarkTheme(kSeed) : KXTheme::getLightTheme(kSeed);
        l.scheme = theme.scheme;
        const ColorScheme& s = l.scheme;
        l.panel = dark ? s.surfaceContainerHigh : s.surfaceContainerLowest;
        l.text = s.onSurface;
        l.muted = s.onSurfaceVariant;
        l.accent = s.primary;
        l.onAccent = s.onPrimary;
        l.highest = s.surfaceContainerHighest;
        quint32 onSurface = s.onSurface;
        if (paper) {
            const quint32 ink = KXgetHighContrastInkColor(*paper);
            const bool lightPaper = KXisLightColor(*paper);
            l.scheme = KXTheme::getLightTheme(kSeed).scheme;
            if (!lightPaper)
                l.scheme = KXTheme::getDarkTheme(kSeed).scheme;
            l.panel = *paper;
            l.text = ink;
            l.muted = KXwithOpacity(ink, 0.7);
            l.accent = ink;
            l.onAccent = *paper;
            l.highest = KXalphaBlend(KXwithOpacity(ink, 0.1), *paper);
            onSurface = ink;
        } else if (amber) {
            l.accent = kAmber700;
            l.onAccent = 0xFFFFFFFF;
        }
        l.disabledAccent = KXwithOpacity(l.accent, 0.4);
        l.error = KXStatusColor::danger(l.scheme, l.panel);
        l.warning = KXStatusColor::warning(l.scheme, l.panel);
        l.success = KXStatusColor::success(l.scheme, l.panel);
        l.fieldFill = KXwithOpacity(onSurface, 0.06);
        l.fieldBorder = KXwithOpacity(onSurface, 0.18);
        l.fieldFocus = KXwithOpacity(onSurface, 0.5);
        return l;
    }

    QString fieldSheet() const
    {
        return QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:9px 10px}"
                              "QLineEdit:focus{border:1.5px solid %4}")
            .arg(cssHexArgb(fieldFill), cssHexArgb(text), cssHexArgb(fieldBorder), cssHexArgb(fieldFocus));
    }
    QString submitSheet(bool keepColoursWhileDisabled) const
    {
        const quint32 off = keepColoursWhileDisabled ? accent : disabledAccent;
        const quint32 offText = keepColoursWhileDisabled ? onAccent : KXwithOpacity(onAccent, 0.7);
        return QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;padding:8px 18px;font-weight:600}"
                              "QPushButton:disabled{background:%3;color:%4}")
            .arg(cssHexArgb(accent), cssHexArgb(onAccent), cssHexArgb(off), cssHexArgb(offText));
    }
    QString textButtonSheet() const
    {
        const quint32 ink = KXreadableTint(accent, panel, 4.5, true);
        return QStringLiteral("QPushButton{background:transparent;color:%1;border:none;padding:8px 12px}"
                              "QPushButton:hover{text-decoration:underline}"
                              "QPushButton:disabled{color:%2}")
            .arg(cssHexArgb(ink), cssHexArgb(KXwithOpacity(muted, 0.6)));
    }
    quint32 amberInk() const { return KXreadableTint(KXStatusColor::warningBase(scheme), panel, 4.5, true); }
    quint32 amberFill() const { return KXwithOpacity(KXStatusColor::warningBase(scheme), 0.12); }
    quint32 amberBorder() const { return KXwithOpacity(KXStatusColor::warningBase(scheme), 0.35); }
};

MasterPasswordDialog::MasterPasswordDialog(MasterPasswordMode mode, MasterPasswordDialogOptions options, QWidget* parent)
    : QDialog(parent), _mode(mode), _options(std::move(options))
{
    if (!isNoteMode())
        _options.paperColorHex.reset();
    setModal(true);
    build();

    _ticker = new QTimer(this);
    _ticker->setInterval(1000);
    connect(_ticker, &QTimer::timeout, this, &MasterPasswordDialog::tick);

    _shake = new QVariantAnimation(this);
    _shake->setDuration(400);
    _shake->setStartValue(0.0);
    _shake->setEndValue(1.0);
    _shake->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const int dx = int(std::lround(shakeOffset(v.toDouble())));
        _passwordHolder->layout()->setContentsMargins(10 + dx, 0, 10 - dx, 0);
    });

    if (_options.initialThrottleState) {
        _failCount = _options.initialThrottleState->failCount;
        _inputHelpOn = _failCount >= kInputHelpFailures;
        _tooManyAttempts = _failCount >= kTooManyFailures;
        const auto wait = std::chrono::duration_cast<std::chrono::seconds>(_options.initialThrottleState->remainingWait);
        if (wait.count() >= 1)
            startCooldown(int(wait.count()));
    }
    qApp->installEventFilter(this);
    refresh();
}

MasterPasswordDialog::~MasterPasswordDialog()
{
    qApp->removeEventFilter(this);
}

bool MasterPasswordDialog::needConfirm() const
{
    return _mode == MasterPasswordMode::create || _mode == MasterPasswordMode::setNotePassword
        || _mode == MasterPasswordMode::setNewMaster;
}

bool MasterPasswordDialog::isNoteMode() const
{
    return _mode == MasterPasswordMode::setNotePassword || _mode == MasterPasswordMode::unlockNote;
}

void MasterPasswordDialog::setTickIntervalMs(int ms) { _ticker->setInterval(ms); }

void MasterPasswordDialog::build()
{
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    std::optional<quint32> paper;
    if (_options.paperColorHex)
        paper = KXcolorFromHex(*_options.paperColorHex);
    _look = std::make_unique<Look>(Look::make(dark, _mode == MasterPasswordMode::unlockNote, paper));
    const Look& L = *_look;
    const bool confirmModes = needConfirm();

    setObjectName(QStringLiteral("masterPasswordDialog"));
    setStyleSheet(QStringLiteral("QDialog#masterPasswordDialog{background:%1}").arg(cssHexArgb(L.panel)));
    setMinimumWidth(380);
    setMaximumWidth(560);

    QString title, subtitle, label, confirmText, icon;
    switch (_mode) {
    case MasterPasswordMode::create:
        title = tr2("Set Vault Password (Required)", "设置库密码（必需）");
        subtitle = tr2("Used to encrypt this vault. Cannot be recovered if forgotten.", "用于加密此库，忘记无法恢复。");
        label = tr2("Vault Password", "库密码");
        confirmText = tr2("Create Vault", "确认并创建库");
        icon = QStringLiteral("lock");
        break;
    case MasterPasswordMode::unlock:
        title = tr2("Unlock Vault", "解锁笔记库");
        if (_options.vaultName)
            subtitle = QStringLiteral("「") + *_options.vaultName + QStringLiteral("」");
        label = tr2("Vault Password", "库密码");
        confirmText = tr2("Unlock", "解锁");
        icon = QStringLiteral("unlock");
        break;
    case MasterPasswordMode::setNotePassword:
        title = tr2("Lock Note", "锁定笔记");
        subtitle = tr2("A quick access lock that hides this note while the vault is unlocked. It adds no protection "
                       "against someone who already has your vault password.",
                       "一道快速访问锁，在库已解锁时隐藏此笔记；对已掌握库密码的人不提供额外保护。");
        label = tr2("Note Password", "笔记密码");
        confirmText = tr2("Confirm", "确认设置");
        icon = QStringLiteral("lock");
        break;
    case MasterPasswordMode::unlockNote:
        title = tr2("Unlock Note", "解锁笔记");
        subtitle = tr2("This note is locked.", "此笔记已锁定。");
        label = tr2("Note Password", "笔记密码");
        confirmText = tr2("Unlock", "解锁");
        icon = QStringLiteral("document");
        break;
    case MasterPasswordMode::enterOldMaster:
        title = tr2("Verify Current Vault Password", "验证当前库密码");
        subtitle = tr2("Please enter your current vault password.", "请输入当前的库密码。");
        label = tr2("Vault Password", "库密码");
        confirmText = tr2("Verify", "验证");
        icon = QStringLiteral("unlock");
        break;
    case MasterPasswordMode::setNewMaster:
        title = tr2("Set New Vault Password", "设置新库密码");
        subtitle = tr2("The new password will be used to encrypt this vault.", "新密码将用于加密此库。");
        label = tr2("Vault Password", "库密码");
        confirmText = tr2("Confirm Change", "确认修改");
        icon = QStringLiteral("lock");
        break;
    }
    setWindowTitle(title);
    setProperty("confirmText", confirmText);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 16);
    outer->setSpacing(14);

    // 1. Title row.
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* iconBox = new QLabel(this);
    iconBox->setFixedSize(36, 36);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setPixmap(glyph(icon, L.accent, 20).pixmap(20, 20));
    iconBox->setStyleSheet(QStringLiteral("background:%1;border-radius:10px").arg(cssHexArgb(KXwithOpacity(L.accent, 0.14))));
    titleRow->addWidget(iconBox);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    QFont tf = titleLabel->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    tf.setWeight(QFont::DemiBold);
    titleLabel->setFont(tf);
    titleLabel->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(L.text)));
    titleRow->addWidget(titleLabel, 1);
    outer->addLayout(titleRow);

    // 2. The form, scrolling when the window is short.
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
    auto* form = new QWidget(_scroll);
    form->setObjectName(QStringLiteral("form"));
    form->setStyleSheet(QStringLiteral("QWidget#form{background:transparent}"));
    _scroll->setWidget(form);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    outer->addWidget(_scroll, 1);

    const bool showSource = _mode == MasterPasswordMode::unlock && _options.sourceLabel
                         && !_options.sourceLabel->trimmed().isEmpty();
    if (!subtitle.isEmpty()) {
        auto* sub = wrapLabel(subtitle, L.muted, form);
        sub->setObjectName(QStringLiteral("subtitle"));
        col->addWidget(sub);
        col->addSpacing(showSource ? 6 - col->spacing() : 20 - col->spacing());
    }
    if (showSource) {
        auto* source = wrapLabel(_options.sourceLabel->trimmed(), L.muted, form, -1.5);
        source->setObjectName(QStringLiteral("sourceLabel"));
        col->addWidget(source);
    }

    // 3. What cannot be recovered.
    if (confirmModes) {
        QFrame* warn = box(QStringLiteral("irrecoverableWarning"), QStringLiteral("ⓘ"), L.amberInk(), L.amberFill(),
                           L.amberBorder(), form);
        auto* heading = wrapLabel(tr2("Important", "重要提示"), L.amberInk(), warn);
        QFont hf = heading->font();
        hf.setWeight(QFont::DemiBold);
        heading->setFont(hf);
        boxText(warn)->addWidget(heading);
        boxText(warn)->addWidget(wrapLabel(
            _mode == MasterPasswordMode::setNotePassword
                ? tr2("We cannot recover your note password. If forgotten, this note will be inaccessible. Please store it safely.",
                      "我们无法恢复笔记密码。如果忘记，已锁定的笔记将无法访问，请妥善保管。")
                : tr2("We cannot recover your vault password. If forgotten, notes will be permanently inaccessible. Please store it safely.",
                      "我们无法恢复库密码。如果忘记，笔记将永久无法访问，请妥善保管。"),
            L.text, warn));
        col->addWidget(warn);
    }

    // 4. The password field (and 6. the confirmation), each with its own eye toggle.
    auto makePasswordField = [&](const QString& placeholder, QWidget* holder) {
        auto* field = new QLineEdit(holder);
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(placeholder);
        field->setAccessibleName(placeholder);
        field->setMinimumHeight(42);
        field->setStyleSheet(L.fieldSheet());
        auto* eye = field->addAction(glyph(QStringLiteral("eye"), L.muted), QLineEdit::TrailingPosition);
        eye->setObjectName(QStringLiteral("toggleVisibility"));
        eye->setToolTip(tr2("Show password", "显示密码"));
        connect(eye, &QAction::triggered, field, [field, eye] {
            const bool hidden = field->echoMode() == QLineEdit::Password;
            field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
            eye->setToolTip(hidden ? tr2("Hide password", "隐藏密码") : tr2("Show password", "显示密码"));
        });
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (_error)
                _error.reset();
            refresh();
        });
        return field;
    };
    auto* fieldLabel = wrapLabel(label, L.muted, form, -0.5);
    fieldLabel->setContentsMargins(10, 0, 10, 0);
    col->addWidget(fieldLabel);
    _passwordHolder = new QWidget(form);
    auto* holderRow = new QHBoxLayout(_passwordHolder);
    holderRow->setContentsMargins(10, 0, 10, 0);
    _password = makePasswordField(label, _passwordHolder);
    _password->setObjectName(QStringLiteral("password"));
    holderRow->addWidget(_password);
    col->addWidget(_passwordHolder);
    connect(_password, &QLineEdit::returnPressed, this, [this] {
        if (needConfirm())
            _confirm->setFocus();
        else
            submit();
    });

    // 5. Caps Lock warning and strength.
    auto* capsRow = new QHBoxLayout;
    capsRow->setContentsMargins(10, 0, 10, 0);
    _caps = new QLabel(QStringLiteral("⚠ ") + tr2("Caps Lock is ON", "Caps Lock 已开启"), form);
    _caps->setObjectName(QStringLiteral("capsLock"));
    _caps->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(L.warning)));
    capsRow->addWidget(_caps);
    capsRow->addStretch();
    _strength = new QWidget(form);
    auto* strengthRow = new QHBoxLayout(_strength);
    strengthRow->setContentsMargins(0, 0, 0, 0);
    strengthRow->setSpacing(6);
    strengthRow->addWidget(wrapLabel(tr2("Strength", "强度") + QStringLiteral(": "), L.muted, _strength));
    auto* bar = new StrengthBar(_strength);
    bar->setFixedSize(60, 6);
    bar->track = KXwithOpacity(L.text, 0.12);
    _strengthBar = bar;
    strengthRow->addWidget(bar, 0, Qt::AlignVCenter);
    _strengthText = new QLabel(_strength);
    _strengthText->setObjectName(QStringLiteral("strength"));
    QFont sf = _strengthText->font();
    sf.setWeight(QFont::DemiBold);
    _strengthText->setFont(sf);
    strengthRow->addWidget(_strengthText);
    capsRow->addWidget(_strength);
    col->addLayout(capsRow);

    // 6. Confirmation, match, hint.
    if (confirmModes) {
        const QString confirmLabel = tr2("Confirm Password", "确认密码");
        auto* confirmCaption = wrapLabel(confirmLabel, L.muted, form, -0.5);
        confirmCaption->setContentsMargins(10, 0, 10, 0);
        col->addWidget(confirmCaption);
        auto* confirmHolder = new QWidget(form);
        auto* confirmRow = new QHBoxLayout(confirmHolder);
        confirmRow->setContentsMargins(10, 0, 10, 0);
        _confirm = makePasswordField(confirmLabel, confirmHolder);
        _confirm->setObjectName(QStringLiteral("confirm"));
        confirmRow->addWidget(_confirm);
        col->addWidget(confirmHolder);
        connect(_confirm, &QLineEdit::returnPressed, this, &MasterPasswordDialog::submit);

        _match = new QLabel(form);
        _match->setObjectName(QStringLiteral("match"));
        _match->setContentsMargins(10, 0, 10, 0);
        col->addWidget(_match);

        const QString hintLabel = tr2("Password hint (optional)", "密码提示（可选）");
        auto* hintCaption = wrapLabel(hintLabel, L.muted, form, -0.5);
        hintCaption->setContentsMargins(10, 0, 10, 0);
        col->addWidget(hintCaption);
        auto* hintHolder = new QWidget(form);
        auto* hintRow = new QHBoxLayout(hintHolder);
        hintRow->setContentsMargins(10, 0, 10, 0);
        _hint = new QLineEdit(hintHolder);
        _hint->setObjectName(QStringLiteral("hint"));
        _hint->setAccessibleName(hintLabel);
        _hint->setPlaceholderText(tr2("e.g.: Graduation year + pet name", "例如：大学毕业年份 + 宠物名字"));
        _hint->setMaxLength(200);
        _hint->setMinimumHeight(42);
        _hint->setStyleSheet(L.fieldSheet());
        _hint->addAction(glyph(QStringLiteral("bulb"), L.muted), QLineEdit::LeadingPosition);
        hintRow->addWidget(_hint);
        col->addWidget(hintHolder);
        connect(_hint, &QLineEdit::textEdited, this, [this] {
            _hintWarned = false;
            refresh();
        });
        connect(_hint, &QLineEdit::returnPressed, this, &MasterPasswordDialog::submit);
        auto* plain = wrapLabel(tr2("Hint is stored in plaintext. Do not include the password itself.",
                                    "提示以明文保存在库文件中，请勿包含密码本身。"),
                                L.muted, form);
        QFont pf = plain->font();
        pf.setPixelSize(11);
        plain->setFont(pf);
        plain->setContentsMargins(10, 0, 10, 0);
        col->addWidget(plain);

        QFrame* similar = box(QStringLiteral("hintWarning"), QStringLiteral("⚠"), L.amberInk(), L.amberFill(),
                              L.amberBorder(), form);
        boxText(similar)->addWidget(wrapLabel(tr2("Hint is too similar to the password, reducing security.",
                                                  "密码提示与密码过于相似，这会降低安全性。"),
                                              L.amberInk(), similar));
        _hintWarningBox = similar;
        col->addWidget(similar);
    }

    // 7. Error.
    QFrame* err = box(QStringLiteral("errorBox"), QStringLiteral("error"), L.error, KXwithOpacity(L.error, 0.08),
                      KXwithOpacity(L.error, 0.3), form);
    _errorText = wrapLabel(QString(), L.error, err);
    _errorText->setObjectName(QStringLiteral("error"));
    boxText(err)->addWidget(_errorText);
    _errorBox = err;
    col->addWidget(err);

    if (isEntryMode()) {
        // 8. Input help.
        auto* help = new QWidget(form);
        auto* helpRow = new QHBoxLayout(help);
        helpRow->setContentsMargins(10, 0, 10, 0);
        helpRow->addWidget(iconLabel(QStringLiteral("⌨"), L.muted, help), 0, Qt::AlignTop);
        helpRow->addWidget(wrapLabel(tr2("Please check your input method, Caps Lock, and keyboard layout.",
                                         "请检查输入法、大写锁定和键盘布局。"),
                                     L.muted, help),
                           1);
        _inputHelp = help;
        col->addWidget(help);

        // 9. The stored hint, on request.
        if (_options.passwordHint && !_options.passwordHint->isEmpty()) {
            _showHint = new QPushButton(glyph(QStringLiteral("bulb"), KXreadableTint(L.accent, L.panel, 4.5, true)), tr2("View password hint", "查看密码提示"), form);
            _showHint->setObjectName(QStringLiteral("viewHint"));
            _showHint->setStyleSheet(L.textButtonSheet());
            _showHint->setCursor(Qt::PointingHandCursor);
            _showHint->setAutoDefault(false);
            connect(_showHint, &QPushButton::clicked, this, [this] {
                _hintRevealed = true;
                refresh();
            });
            col->addWidget(_showHint, 0, Qt::AlignLeft);
            QFrame* revealed = box(QStringLiteral("revealedHint"), QStringLiteral("lock"), L.muted,
                                   KXwithOpacity(L.text, 0.05), KXwithOpacity(L.text, 0.12), form);
            auto* heading = wrapLabel(tr2("Password Hint", "密码提示"), L.text, revealed);
            QFont hf = heading->font();
            hf.setWeight(QFont::DemiBold);
            heading->setFont(hf);
            boxText(revealed)->addWidget(heading);
            auto* hintText = wrapLabel(*_options.passwordHint, L.text, revealed);
            hintText->setTextFormat(Qt::PlainText);
            boxText(revealed)->addWidget(hintText);
            _revealedHintBox = revealed;
            col->addWidget(revealed);
        }

        // 10. Too many attempts.
        QFrame* many = box(QStringLiteral("tooManyAttempts"), QStringLiteral("⚠"), L.error,
                           KXwithOpacity(L.error, 0.08), KXwithOpacity(L.error, 0.3), form);
        auto* heading = wrapLabel(tr2("Too many failed attempts", "尝试次数过多"), L.error, many);
        QFont hf = heading->font();
        hf.setWeight(QFont::DemiBold);
        heading->setFont(hf);
        boxText(many)->addWidget(heading);
        boxText(many)->addWidget(wrapLabel(
            isNoteMode() ? tr2("We cannot recover your note password. If forgotten, this note will be inaccessible. "
                               "Check if you saved the password elsewhere.",
                               "我们无法恢复笔记密码。如果忘记，已锁定的笔记将无法访问。请确认是否在其他地方保存了密码。")
                         : tr2("We cannot recover your password. If forgotten, encrypted data will be inaccessible. "
                               "Check if you saved the password elsewhere.",
                               "我们无法恢复您的密码。如果忘记密码，加密数据将无法访问。请确认是否在其他地方保存了密码。"),
            L.text, many));
        if (!isNoteMode() && !(_options.hasRecoveryKey && _options.onUseRecoveryKey)) {
            _noRecoveryLine = wrapLabel(tr2("You have no recovery key. Forgetting your password means permanent data loss. "
                                            "Set one up while you still remember your password.",
                                            "你没有恢复密钥，忘记密码将永久无法恢复数据。建议在记得密码时尽快设置。"),
                                        L.error, many);
            QFont nf = _noRecoveryLine->font();
            nf.setPixelSize(11);
            _noRecoveryLine->setFont(nf);
            boxText(many)->addWidget(_noRecoveryLine);
        }
        _tooManyBox = many;
        col->addWidget(many);
    }

    // 11. Tip.
    if (confirmModes) {
        QFrame* tip = box(QStringLiteral("tip"), QStringLiteral("bulb"), L.muted, KXwithOpacity(L.accent, 0.06),
                          KXwithOpacity(L.accent, 0.15), form);
        boxText(tip)->addWidget(wrapLabel(
            _mode == MasterPasswordMode::setNotePassword
                ? tr2("This password will be required to view this note", "锁定后需要此密码才能查看笔记内容")
                : tr2("Recommended: 8+ characters with letters and numbers", "建议使用 8 位以上、包含字母和数字的密码"),
            L.muted, tip));
        col->addWidget(tip);
    }

    // 12. Recovery key.
    if (_mode == MasterPasswordMode::unlock && _options.hasRecoveryKey && _options.onUseRecoveryKey) {
        _recovery = new QPushButton(glyph(QStringLiteral("key"), KXreadableTint(L.accent, L.panel, 4.5, true)), tr2("Enter Recovery Key", "输入恢复密钥"), form);
        _recovery->setObjectName(QStringLiteral("recoveryKey"));
        _recovery->setStyleSheet(L.textButtonSheet());
        _recovery->setCursor(Qt::PointingHandCursor);
        _recovery->setAutoDefault(false);
        connect(_recovery, &QPushButton::clicked, this, [this] {
            if (_verifying)
                return;
            _recoveryChosen = true;
            finish(MasterPasswordResult::cancelled());
        });
        col->addWidget(_recovery, 0, Qt::AlignLeft);
    }
    col->addStretch();

    // 3. Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const bool hasGoBack = _mode == MasterPasswordMode::create;
    _back = new QPushButton(hasGoBack ? tr2("Go Back", "返回上一步") : tr2("Cancel", "取消"), this);
    _back->setObjectName(QStringLiteral("back"));
    _back->setStyleSheet(L.textButtonSheet());
    _back->setAutoDefault(false);
    connect(_back, &QPushButton::clicked, this, [this, hasGoBack] { hasGoBack ? goBack() : cancel(); });
    buttons->addWidget(_back);
    _submit = new QPushButton(this);
    _submit->setObjectName(QStringLiteral("submit"));
    _submit->setAutoDefault(false);
    _submit->setMinimumHeight(38);
    _submit->setIcon(glyph(icon, L.onAccent));
    setProperty("iconName", icon);
    _spin = new QVariantAnimation(this);
    _spin->setDuration(900);
    _spin->setStartValue(0);
    _spin->setEndValue(360);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _submit->setIcon(ring(_look->onAccent, v.toInt())); });
    connect(_submit, &QPushButton::clicked, this, &MasterPasswordDialog::submit);
    buttons->addWidget(_submit);
    outer->addLayout(buttons);

    if (_hint && _options.existingHint && !_options.existingHint->isEmpty())
        _hint->setText(*_options.existingHint);
}

void MasterPasswordDialog::updateFormHeight()
{
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    int windowHeight = host ? host->height() : 0;
    if (windowHeight <= 0)
        windowHeight = screen() ? screen()->availableGeometry().height() : 800;
    const int cap = std::clamp(windowHeight - 200, 200, 600);
    _scroll->setMaximumHeight(cap);
    _scroll->setMinimumHeight(std::min(cap, _scroll->widget()->sizeHint().height()));
}

std::optional<QString> MasterPasswordDialog::validateInput() const
{
    const QString password = _password->text();
    if (password.isEmpty())
        return tr2("Please enter vault password", "请输入库密码");
    if (!needConfirm())
        return std::nullopt;
    if (_confirm->text().isEmpty())
        return tr2("Please confirm your password", "请再次输入密码");
    if (_confirm->text() != password)
        return tr2("Passwords do not match", "两次输入不一致");
    return std::nullopt;
}

std::optional<QString> MasterPasswordDialog::trimmedHint() const
{
    // Modes without the field still carry the hint they were given.
    QString hint = _hint ? _hint->text().trimmed() : _options.existingHint.value_or(QString()).trimmed();
    if (hint.isEmpty())
        return std::nullopt;
    return hint;
}

PasswordStrength MasterPasswordDialog::calculateStrength(const QString& password)
{
    if (password.size() < 8)
        return PasswordStrength::weak;
    const bool letter = std::any_of(password.begin(), password.end(), isAsciiLetter);
    const bool digit = std::any_of(password.begin(), password.end(), isAsciiDigit);
    if (password.size() >= 12 && letter && digit)
        return PasswordStrength::strong;
    if (letter || digit)
        return PasswordStrength::medium;
    return PasswordStrength::weak;
}

bool MasterPasswordDialog::isHintTooSimilar(const QString& password, const QString& rawHint)
{
    const QString hint = rawHint.trimmed();
    if (hint.isEmpty())
        return false;
    if (hint == password || hint.contains(password))
        return true;
    if (hint.size() >= 4 && password.contains(hint))
        return true;
    for (qsizetype i = 0; i < hint.size();) {
        if (!isAsciiDigit(hint.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < hint.size() && isAsciiDigit(hint.at(end)))
            ++end;
        if (end - i >= 4 && password.contains(hint.mid(i, end - i)))
            return true;
        i = end;
    }
    return false;
}

void MasterPasswordDialog::submit()
{
    if (_verifying || _closed || _cooldown >= 1)
        return;
    if (auto message = validateInput()) {
        setError(std::move(message));
        shake();
        return;
    }
    if (needConfirm()) {
        const bool similar = isHintTooSimilar(_password->text(), _hint->text());
        if (similar && !_hintWarned) {
            _hintWarned = true;
            refresh();
            return;
        }
        _hintWarned = similar;
    }
    const QString password = _password->text();
    if (!_options.onValidate) {
        finish({password, false, trimmedHint()});
        return;
    }
    _verifying = true;
    _error.reset();
    refresh();
    verify(password, needConfirm() ? trimmedHint() : std::nullopt); // guarded inside
}

QCoro::Task<void> MasterPasswordDialog::verify(QString password, std::optional<QString> hint)
{
    QPointer<MasterPasswordDialog> self(this);
    std::optional<QString> rejection;
    try {
        QCoro::Task<std::optional<QString>> check = _options.onValidate(password);
        rejection = co_await check;
    } catch (const std::exception& e) {
        if (!self || _closed)
            co_return;
        _verifying = false;
        setError(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || _closed)
        co_return;
    _verifying = false;
    if (!rejection) {
        finish({password, false, hint});
        co_return;
    }
    ++_failCount;
    if (_failCount >= kInputHelpFailures)
        _inputHelpOn = true;
    if (_failCount >= kTooManyFailures)
        _tooManyAttempts = true;
    _error = _failCount >= kInputHelpFailures ? tr2("Incorrect password. Check input method and Caps Lock.",
                                                    "密码不正确，请检查输入法和大写锁定。")
                                              : *rejection;
    shake();
    _password->clear();
    _password->setFocus();
    if (_failCount >= kTooManyFailures)
        startCooldown(30);
    else if (_failCount >= 5)
        startCooldown(5);
    refresh();
}

void MasterPasswordDialog::finish(MasterPasswordResult result)
{
    if (_closed)
        return;
    _closed = true;
    _result = std::move(result);
    _ticker->stop();
    _shake->stop();
    _spin->stop();
    qApp->removeEventFilter(this);
    done(_result.password ? QDialog::Accepted : QDialog::Rejected);
}

void MasterPasswordDialog::cancel()
{
    if (!_verifying)
        finish(MasterPasswordResult::cancelled());
}

void MasterPasswordDialog::goBack()
{
    if (!_verifying)
        finish(MasterPasswordResult::back());
}

void MasterPasswordDialog::reject()
{
    // The window's close button and anything else that ends the dialog without a choice.
    finish(MasterPasswordResult::cancelled());
}

void MasterPasswordDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!_verifying)
            _mode == MasterPasswordMode::create ? goBack() : cancel();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter belongs to the fields; the dialog has no default button to press.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool MasterPasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Every key the keyboard sends feeds the Caps Lock guess, wherever it goes; only its
    // first delivery counts (the focus widget, or one of ours when nothing has focus), so
    // a key passed on to parents is not seen twice. The event is never consumed.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget* focus = QApplication::focusWidget();
        auto* w = static_cast<QWidget*>(watched);
        const bool first = focus ? w == focus : (w == this || isAncestorOf(w));
        if (first && _capsTracker.handleKeyEvent(*static_cast<QKeyEvent*>(event)) && !_closed)
            refresh();
    }
    return QDialog::eventFilter(watched, event);
}

void MasterPasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    updateFormHeight();
    if (_focusedOnce)
        return;
    _focusedOnce = true;
    QPointer<MasterPasswordDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->_password->setFocus();
    });
}

void MasterPasswordDialog::startCooldown(int seconds)
{
    _cooldown = seconds;
    _ticker->stop();
    _ticker->start();
    refresh();
}

void MasterPasswordDialog::tick()
{
    if (_closed) {
        _ticker->stop();
        return;
    }
    --_cooldown;
    if (_cooldown <= 0) {
        _cooldown = 0;
        _ticker->stop();
    }
    refresh();
}

void MasterPasswordDialog::shake()
{
    _shake->stop();
    _shake->start();
}

void MasterPasswordDialog::setError(std::optional<QString> error)
{
    _error = std::move(error);
    refresh();
}

void MasterPasswordDialog::refresh()
{
    const Look& L = *_look;
    _password->setReadOnly(_verifying);
    if (_confirm)
        _confirm->setReadOnly(_verifying);
    if (_hint)
        _hint->setReadOnly(_verifying);

    _caps->setVisible(_capsTracker.warningVisible());
    const bool showStrength = needConfirm() && !_password->text().isEmpty();
    _strength->setVisible(showStrength);
    if (showStrength) {
        const PasswordStrength strength = calculateStrength(_password->text());
        double fraction = 0.33;
        quint32 colour = KXStatusColor::danger(L.scheme, L.highest, 3.0);
        QString word = tr2("Weak", "弱");
        if (strength == PasswordStrength::medium) {
            fraction = 0.66;
            colour = KXStatusColor::warning(L.scheme, L.highest, 3.0);
            word = tr2("Medium", "中等");
        } else if (strength == PasswordStrength::strong) {
            fraction = 1.0;
            colour = KXStatusColor::success(L.scheme, L.highest, 3.0);
            word = tr2("Strong", "强");
        }
        auto* bar = static_cast<StrengthBar*>(_strengthBar);
        bar->fraction = fraction;
        bar->fill = colour;
        bar->update();
        _strengthText->setText(word);
        _strengthText->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(colour)));
    }
    if (_match) {
        const bool show = !_confirm->text().isEmpty();
        _match->setVisible(show);
        if (show) {
            const bool same = _confirm->text() == _password->text();
            _match->setText(same ? QStringLiteral("✓ ") + tr2("Match", "匹配") : QStringLiteral("✗ ") + tr2("Mismatch", "不匹配"));
            _match->setStyleSheet(QStringLiteral("color:%1").arg(cssHexArgb(same ? L.success : L.error)));
        }
    }
    if (_hintWarningBox)
        _hintWarningBox->setVisible(_hintWarned);

    _errorBox->setVisible(_error.has_value());
    _errorText->setText(_error.value_or(QString()));
    if (_inputHelp)
        _inputHelp->setVisible(_inputHelpOn);
    if (_showHint) {
        _showHint->setVisible(_inputHelpOn && !_hintRevealed);
        _showHint->setEnabled(!_verifying);
        _revealedHintBox->setVisible(_inputHelpOn && _hintRevealed);
    }
    if (_tooManyBox)
        _tooManyBox->setVisible(_tooManyAttempts);
    if (_recovery)
        _recovery->setEnabled(!_verifying);

    _back->setEnabled(!_verifying);
    _submit->setEnabled(!_verifying && _cooldown < 1);
    _submit->setStyleSheet(L.submitSheet(_verifying));
    if (_verifying && _spin->state() != QAbstractAnimation::Running) {
        _spin->start();
    } else if (!_verifying && _spin->state() == QAbstractAnimation::Running) {
        _spin->stop();
        _submit->setIcon(glyph(property("iconName").toString(), L.onAccent));
    }
    if (_verifying) {
        _submit->setText(tr2("Verifying...", "验证中..."));
    } else if (_cooldown > 0) {
        _submit->setText(tr2("Please wait ", "请等待 ") + QString::number(_cooldown) + tr2(" seconds", " 秒"));
    } else {
        _submit->setText(property("confirmText").toString());
    }
    updateFormHeight();
}

QCoro::Task<MasterPasswordResult> showMasterPasswordDialog(QWidget* parent, MasterPasswordMode mode,
                                                           MasterPasswordDialogOptions options)
{
    std::function<void()> onRecovery = options.onUseRecoveryKey;
    QPointer<MasterPasswordDialog> dialog = new MasterPasswordDialog(mode, std::move(options), parent);
    QCoro::Task<int> finished = qCoro(dialog.data(), &QDialog::finished);
    dialog->open();
    co_await finished;
    MasterPasswordResult result = MasterPasswordResult::cancelled();
    bool recovery = false;
    if (dialog) {
        result = dialog->outcome();
        recovery = dialog->recoveryKeyChosen();
        dialog->deleteLater();
    }
    if (recovery && onRecovery)
        onRecovery();
    co_return result;
}

} // namespace zn
