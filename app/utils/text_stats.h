#pragma once
#include <QString>

namespace zn {

// Word count as the editor footer shows it: each Chinese, Japanese or Korean character
// is one word, every other run of non-blank characters is one word.
int countWords(const QString& text);
// "1,234,567"; "0" for anything below 1.
QString groupedNumber(qint64 value);

} // namespace zn
