#include "utils/text_stats.h"

namespace zn {
namespace {

bool isCjk(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x2CEAF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

} // namespace

// One pass over the code points: the footer recounts a whole note while the user types.
int countWords(const QString& text)
{
    int count = 0;
    bool inRun = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (isCjk(c)) {
            ++count;
            inRun = false;
        } else if (QChar::isSpace(c)) {
            inRun = false;
        } else if (!inRun) {
            ++count;
            inRun = true;
        }
    }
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
