#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace zn {

// Version, build number, release stage and build date of this build.
// Values are fixed when the program is built; init() derives the stage.
class AppConfig {
public:
    static QString version;
    static QString buildNumber;
    static QString stage; // "Release" until init() finds a pre-release suffix

    // Reads the package information (the build's stamped values) and derives the stage.
    static void init();
    // Same derivation from a given version text; exposed for tests.
    static void initFrom(const QString& versionText, const QString& buildNumberText);

    static QString displayVersion();
    static QString buildDate();          // "YYYY-MM-DD"
    static QString buildDatePrefix();    // "Build Date:" / "编译日期:"
    static QString legalese(int currentYear);
};

struct PaperColorOption {
    QString color; // "#RRGGBB", upper-case
    QString name;
    QString group; // "warm_white", "cool_gray", "eye_care", "dark_mode"
};

// Editor and paper defaults shared by the page settings.
class KXConfig {
public:
    static QString defaultFont();
    static const std::vector<PaperColorOption>& paperColors();
    static std::optional<QString> paperColorName(const QString& color);
};

} // namespace zn
