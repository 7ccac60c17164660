#include "core/diagnostic_log.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zn {

DiagnosticLog& DiagnosticLog::instance()
{
    static DiagnosticLog log;
    return log;
}

void DiagnosticLog::record(const QString& message)
{
    const QString line = QLatin1Char('[') + timestamp() + QStringLiteral("] ") + redact(message);
    QMutexLocker lock(&_mutex);
    _ring.append(line);
    while (_ring.size() > kRingSize)
        _ring.removeFirst();
}

QStringList DiagnosticLog::entries() const
{
    QMutexLocker lock(&_mutex);
    return _ring;
}

void DiagnosticLog::clear()
{
    QMutexLocker lock(&_mutex);
    _ring.clear();
}

QString DiagnosticLog::timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString DiagnosticLog::redact(const QString& text)
{
    struct Rule {
        QRegularExpression re;
        QString replacement;
    };
    static const Rule rules[] = {
        {QRegularExpression(QStringLiteral(R"((?i)\bbearer\s+[A-Za-z0-9._~+/=-]+)")), QStringLiteral("Bearer <redacted>")},
        {QRegularExpression(QStringLiteral(R"(([?&](?:[A-Za-z_]*(?:key|token|secret|password|pass|pwd|auth|sig|signature|code)[A-Za-z_]*)=)[^&\s"#]+)"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("\\1<redacted>")},
        {QRegularExpression(QStringLiteral(R"([A-Za-z]:[/\\][^\s"]+)")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral(R"(/(?:Users|home|tmp|var|mnt|opt|root|media|run/media|srv)(?:/[^\s"]*)?)")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral(R"((?<![\w/])~/[^\s"]*)")), QStringLiteral("<path>")},
        {QRegularExpression(QStringLiteral(R"(\b(?:sk|pk|rk|ak|key|tok)[-_][A-Za-z0-9_-]{12,})")), QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"(\b[0-9a-fA-F]{32,}\b)")), QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"(\b[A-Za-z0-9+/=]{40,}\b)")), QStringLiteral("<redacted>")},
        {QRegularExpression(QStringLiteral(R"([a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,})")), QStringLiteral("<email>")},
    };
    QString out = text;
    for (const Rule& r : rules)
        out.replace(r.re, r.replacement);
    return out;
}

} // namespace zn
