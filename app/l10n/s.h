#pragma once
#include "l10n/generated/app_localizations.h"

#include <QString>

#include <memory>
#include <stdexcept>

class QObject;

namespace zn {

// The localisation accessor for code without a view context. current() is the table
// of the most recent window-root binding (init() or setLanguage()); isZh() chooses
// between inline English/Chinese pairs and tr() picks one of a pair.
// Any thread may read; binding happens on the UI thread.
class S {
public:
    // Thrown by current() while nothing is bound.
    class NotBound : public std::logic_error {
    public:
        NotBound();
    };

    static std::shared_ptr<const AppLocalizations> current();
    // Binds the localisation of `context`'s scope; without one the binding is kept and
    // the failure is written to the debug output.
    static void init(const QObject* context);
    static void bind(std::shared_ptr<const AppLocalizations> localizations);

    // Binds the table of a locale name such as "zh_CN", "zh-Hant-TW" or "en"; other
    // languages get English.
    static void setLanguage(const QString& languageCode);
    static QString language();
    // False while nothing is bound: services and their tests run without a window root.
    static bool isZh();
    static QString tr(const QString& en, const QString& zh) { return isZh() ? zh : en; }
};

} // namespace zn
