#include "fuzz_support.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace zn::fuzz {

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    // Never the user's own settings or caches; the folder lives as long as the process.
    static QTemporaryDir xdg;
    for (const char* var : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(var, (xdg.path() + QLatin1Char('/') + QLatin1String(var)).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Readers log every refused input; millions of runs would only print that.
    QLoggingCategory::setFilterRules(QStringLiteral("zn.*=false"));
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace zn::fuzz
