#include "core/log_redact.h"

#include "utils/sha256.h"

#include <QUrl>

namespace zn {

QString logFingerprint(const QString& text)
{
    return sha256HexOfText(text).left(8);
}

QString redactSecret(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("(empty)");
    return QStringLiteral("(set #") + logFingerprint(value) + QLatin1Char(')');
}

QString redactId(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return QStringLiteral("(empty)");
    return QLatin1Char('#') + logFingerprint(t);
}

QString redactUrl(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return QStringLiteral("(empty)");
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QLatin1Char('#') + logFingerprint(t);
    QString out = url.scheme() + QStringLiteral("://#") + logFingerprint(url.host());
    const QString path = url.path();
    if (!path.isEmpty() && path != QLatin1String("/"))
        out += QStringLiteral("/\u2026");
    return out;
}

} // namespace zn
