#pragma once
#include <QString>

namespace zn {

// The localisation accessor: which of the two interface languages is current.
// Inline English/Chinese pairs are chosen with isZh(); tr() picks one of a pair.
class S {
public:
    // Binds the current language from a locale name such as "zh_CN" or "en".
    static void setLanguage(const QString& languageCode);
    static QString language();
    static bool isZh();
    static QString tr(const QString& en, const QString& zh) { return isZh() ? zh : en; }
};

} // namespace zn
