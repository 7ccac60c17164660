#pragma once
#include <QList>
#include <QString>

namespace zn {

// Start offsets of the exact, case-sensitive, non-overlapping occurrences of query.
QList<int> mdFindMatches(const QString& text, const QString& query);

// Every occurrence of query replaced, left to right, case-sensitive.
QString mdReplaceAll(const QString& text, const QString& query, const QString& replacement);

// The text with every case-insensitive occurrence of the trimmed query wrapped in "=="
// outside inline code and fenced blocks, so the preview marks the matches.
QString mdWrapMarkOutsideCode(const QString& text, const QString& query);

} // namespace zn
