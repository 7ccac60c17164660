#include "core/markdown/md_find.h"

#include <QRegularExpression>
#include <QStringList>

namespace zn {

QList<int> mdFindMatches(const QString& text, const QString& query)
{
    QList<int> out;
    if (query.isEmpty())
        return out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype found = text.indexOf(query, at, Qt::CaseSensitive);
        if (found < 0)
            break;
        out << int(found);
        at = found + query.size();
    }
    return out;
}

QString mdReplaceAll(const QString& text, const QString& query, const QString& replacement)
{
    if (query.isEmpty())
        return text;
    QString out = text;
    return out.replace(query, replacement, Qt::CaseSensitive);
}

QString mdWrapMarkOutsideCode(const QString& text, const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return text;
    const QRegularExpression re(QStringLiteral("(") + QRegularExpression::escape(q) + QStringLiteral(")"), QRegularExpression::CaseInsensitiveOption);
    QStringList lines = text.split(QLatin1Char('\n'));
    bool inFence = false;
    for (QString& line : lines) {
        if (line.trimmed().startsWith(QStringLiteral("```"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        QStringList parts = line.split(QLatin1Char('`'));
        for (int i = 0; i < parts.size(); i += 2)
            parts[i].replace(re, QStringLiteral("==\\1=="));
        line = parts.join(QLatin1Char('`'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace zn
