#include "utils/text_stats.h"

#include <QRegularExpression>

namespace zn {
namespace {

const QRegularExpression& cjkRe()
{
    static const QRegularExpression re(QStringLiteral(
        "[\\x{4E00}-\\x{9FFF}\\x{3400}-\\x{4DBF}\\x{F900}-\\x{FAFF}\\x{20000}-\\x{2A6DF}"
        "\\x{2A700}-\\x{2B73F}\\x{2B740}-\\x{2B81F}\\x{2B820}-\\x{2CEAF}"
        "\\x{3040}-\\x{309F}\\x{30A0}-\\x{30FF}\\x{AC00}-\\x{D7AF}]"));
    return re;
}

} // namespace

int countWords(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    auto it = cjkRe().globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    QString rest = text;
    rest.replace(cjkRe(), QStringLiteral(" "));
    rest = rest.trimmed();
    if (!rest.isEmpty())
        count += int(rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
    return count;
}

QString groupedNumber(qint64 value)
{
    if (value < 1)
        return QStringLiteral("0");
    const QString digits = QString::number(value);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace zn
