#pragma once
#include <QStringList>
#include <QStringView>

namespace zn {

class HighlightLanguage;

// The languages the highlighter knows, found by the name or alias a user writes after a
// code fence ("cpp", "C++", "py", "tsx", "golang", "sh", "yml", "svg", ...), ignoring case
// and anything after the first blank. Null for an unknown language. The languages are built
// on first use and live until the program ends; safe on any thread.
const HighlightLanguage* findHighlightLanguage(QStringView nameOrAlias);

// The canonical names ("c", "cpp", "python", ...), sorted.
QStringList highlightLanguageNames();

} // namespace zn
