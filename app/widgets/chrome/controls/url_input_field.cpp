#include "widgets/chrome/controls/url_input_field.h"

#include "core/platform_utils.h"
#include "l10n/s.h"
#include "widgets/chrome/menu/frosted_menu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zn {
namespace {
const QStringList kLocalNames = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                                 QStringLiteral("[::1]")};
} // namespace

std::pair<QString, QString> UrlInputField::splitUrl(const QString& url)
{
    const QString t = url.trimmed();
    const QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("https://")))
        return {QStringLiteral("https"), t.mid(8)};
    if (lower.startsWith(QLatin1String("http://")))
        return {QStringLiteral("http"), t.mid(7)};
    return {QStringLiteral("https"), t};
}

bool UrlInputField::isValidFullUrl(const QString& url)
{
    if (url.isEmpty())
        return true;
    const QUrl u(url, QUrl::StrictMode);
    // Only the schemes the program's link opener hands on count as server addresses.
    return u.isValid() && !u.scheme().isEmpty() && !u.authority().isEmpty() && !u.host().isEmpty() &&
           isLaunchableUrl(u) && u.scheme() != QLatin1String("mailto");
}

QString UrlInputField::stripTrailingSlashes(const QString& text)
{
    QString out = text;
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

bool UrlInputField::isLocalhostHost(const QString& hostAndPath)
{
    if (hostAndPath.isEmpty())
        return false;
    const QString t = hostAndPath.toLower();
    if (t == QLatin1String("::1") || t.startsWith(QLatin1String("::1/")) || t.startsWith(QLatin1String("::1:")))
        return true;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = int(t.indexOf(QLatin1Char(']')));
        if (close >= 2)
            return kLocalNames.contains(t.mid(1, close - 1));
    }
    QString host = t.section(QLatin1Char('/'), 0, 0);
    host = host.section(QLatin1Char(':'), 0, 0);
    return kLocalNames.contains(host);
}

UrlInputField::UrlInputField(Config config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    if (!_config.labelText.isEmpty())
        col->addWidget(new QLabel(_config.labelText, this));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    _prefix = new QLabel(this);
    _prefix->setObjectName(QStringLiteral("schemePrefix"));
    _prefix->setStyleSheet(QStringLiteral("font-size: 13px; color: palette(mid);"));
    row->addWidget(_prefix);
    _edit = new QLineEdit(this);
    _edit->setPlaceholderText(_config.hintText);
    _edit->setAccessibleName(_config.labelText);
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    _schemeButton = new QToolButton(this);
    _schemeButton->setText(QStringLiteral("⇄"));
    _schemeButton->setMinimumSize(32, 32);
    _schemeButton->setAutoRaise(true);
    _schemeButton->setToolTip(S::tr(QStringLiteral("Switch protocol"), QStringLiteral("切换协议")));
    _schemeButton->setAccessibleName(_schemeButton->toolTip());
    connect(_schemeButton, &QToolButton::clicked, this, [this] {
        QList<FrostedMenuEntry> entries = {
            FrostedMenuEntry::item(QStringLiteral("https"), S::tr(QStringLiteral("HTTPS (Secure)"), QStringLiteral("HTTPS（加密）")),
                                   QStringLiteral("lock")),
            FrostedMenuEntry::item(QStringLiteral("http"), S::tr(QStringLiteral("HTTP (Insecure)"), QStringLiteral("HTTP（未加密）")),
                                   QStringLiteral("lock_open")),
        };
        entries[1].iconColor = palette().color(QPalette::BrightText).rgba();
        FrostedMenuOptions options;
        options.width = 200;
        QPointer<UrlInputField> self(this);
        showFrostedMenu(_schemeButton, entries, options, [self](std::optional<QVariant> v) {
            if (self && v)
                self->setScheme(v->toString());
        });
    });
    row->addWidget(_schemeButton);
    col->addLayout(row);
    _support = new QLabel(this);
    _support->setObjectName(QStringLiteral("urlSupport"));
    _support->setWordWrap(true);
    _support->setStyleSheet(QStringLiteral("color: palette(bright-text); font-size: 11px;"));
    col->addWidget(_support);

    _syncing = true;
    initFromFullUrl(_config.initialValue);
    _syncing = false;
    connect(_edit, &QLineEdit::textChanged, this, [this] {
        if (!_syncing)
            onTextChanged();
    });
    refresh();
}

QString UrlInputField::fullUrl() const
{
    return _edit->text().isEmpty() ? QString() : _scheme + QStringLiteral("://") + _edit->text();
}

void UrlInputField::initFromFullUrl(const QString& url)
{
    const auto [scheme, rest] = splitUrl(url);
    _scheme = scheme;
    if (_edit->text() != rest)
        _edit->setText(rest);
    _warnInsecure = false;
    _error.reset();
    refresh();
}

void UrlInputField::setFullUrl(const QString& url)
{
    if (url == fullUrl())
        return;
    _syncing = true;
    initFromFullUrl(url);
    _syncing = false;
}

void UrlInputField::setScheme(const QString& scheme)
{
    if (scheme == _scheme || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    _scheme = scheme;
    _warnInsecure = scheme == QLatin1String("http") && !isLocalhostHost(_edit->text());
    emitChange();
    refresh();
}

void UrlInputField::onTextChanged()
{
    const QString text = _edit->text();
    const QString lower = text.toLower();
    auto strip = [&](int n) {
        _syncing = true;
        _edit->setText(text.mid(n));
        _edit->setCursorPosition(int(_edit->text().size()));
        _syncing = false;
    };
    if (lower.startsWith(QLatin1String("https://"))) {
        strip(8);
        _scheme = QStringLiteral("https");
        _warnInsecure = false;
    } else if (lower.startsWith(QLatin1String("http://"))) {
        strip(7);
        _scheme = QStringLiteral("http");
        _warnInsecure = !isLocalhostHost(_edit->text());
    } else if (_error) {
        _error.reset(); // the user is correcting
    }
    emitChange();
    refresh();
}

bool UrlInputField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _edit && event->type() == QEvent::FocusOut) {
        const QString stripped = stripTrailingSlashes(_edit->text());
        if (stripped != _edit->text()) {
            _syncing = true;
            _edit->setText(stripped);
            _edit->setCursorPosition(int(stripped.size()));
            _syncing = false;
        }
        validate();
        emitChange();
        refresh();
    }
    return QWidget::eventFilter(watched, event);
}

void UrlInputField::validate()
{
    if (_edit->text().trimmed().isEmpty())
        _error.reset();
    else if (!isValidFullUrl(fullUrl()))
        _error = S::tr(QStringLiteral("Invalid URL format"), QStringLiteral("URL 格式无效"));
    else
        _error.reset();
}

void UrlInputField::emitChange()
{
    if (_config.onChanged)
        _config.onChanged(fullUrl());
}

QString UrlInputField::supportingText() const
{
    if (_error)
        return *_error;
    if (_scheme == QLatin1String("http") && _warnInsecure && !isLocalhostHost(_edit->text()))
        return S::tr(QStringLiteral("Unencrypted protocol; use only on local or trusted networks"),
                     QStringLiteral("非加密协议，仅建议在本地或受信网络使用"));
    return {};
}

void UrlInputField::refresh()
{
    _prefix->setText(_scheme + QStringLiteral("://"));
    const QString s = supportingText();
    _support->setText(s);
    _support->setVisible(!s.isEmpty());
}

} // namespace zn
