#include "main/app_entry.h"

#include "config/kx_config.h"
#include "config/launch_args.h"
#include "config/startup_error_log.h"
#include "core/diagnostic_log.h"
#include "l10n/s.h"
#include "main/appearance.h"
#include "main/inbound_packages.h"
#include "main/home_update_check.h"
#include "main/main_window.h"
#include "main/notes_app.h"
#include "main/single_instance.h"
#include "main/sub_window.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace zn {
namespace {

constexpr const char* kFrameworkErrorPrefix = "FrameworkError: ";
constexpr const char* kQtMessagePrefix = "QtMessage: ";

// Exceptions thrown inside an event handler or slot end up here instead of
// unwinding through Qt's event loop.
class ZnApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            DiagnosticLog::instance().record(QLatin1String(kFrameworkErrorPrefix) + QString::fromUtf8(e.what()) + QStringLiteral("\nnull"));
        } catch (...) {
            DiagnosticLog::instance().record(QLatin1String(kFrameworkErrorPrefix) + QStringLiteral("unknown exception\nnull"));
        }
        return false;
    }
};

QtMessageHandler g_previousHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
#ifndef NDEBUG
        if (g_previousHandler)
            g_previousHandler(type, context, message);
#endif
        return;
    }
    DiagnosticLog::instance().record(QLatin1String(kQtMessagePrefix) + message);
    if (type == QtFatalMsg)
        StartupErrorLog::record(message, QString());
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void terminateHandler()
{
    QString what = QStringLiteral("terminate called");
    if (const std::exception_ptr ex = std::current_exception()) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
            what = QStringLiteral("unknown exception");
        }
    }
    DiagnosticLog::instance().record(QStringLiteral("PlatformError: ") + what + QStringLiteral("\nnull"));
    StartupErrorLog::record(what, QString());
    std::abort();
}

} // namespace

void installErrorHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    std::set_terminate(terminateHandler);
}

int appMain(int argc, char** argv)
{
    ZnApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zindle Notes"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zindle Notes"));
    QApplication::setDesktopFileName(QStringLiteral("zindlenotes"));
    installErrorHandlers();

    S::setLanguage(interfaceLanguage(QString(), QLocale::system()));

    const LaunchPlan plan = parseLaunchArgs(app.arguments().mid(1));
    if (plan.isSubWindow()) {
        auto* window = new SubWindow(plan);
        window->show();
        return app.exec();
    }
    if (!plan.problem.isEmpty()) {
        // The main window still starts; the reason goes to the terminal and the log.
        std::fprintf(stderr, "zindlenotes: %s; starting the main window instead.\n", qPrintable(plan.problem));
        DiagnosticLog::instance().record(QStringLiteral("[main] ") + plan.problem);
    }

    // A later start hands its arguments to the running program and ends here.
    SingleInstance instance;
    if (instance.start(app.arguments().mid(1)) == SingleInstance::Role::secondary)
        return 0;

    AppConfig::init();
    MainWindow window;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window, [&window](const QStringList& args) {
        handleForwardedArguments(&window, window.notesApp()->vaultFlow(), args);
    });
    window.prepareGeometry();
    wireUpdateCheck(window.notesApp());
    // Shown once the first frame's state is ready, as the home screen would after loading settings.
    QTimer::singleShot(0, &window, [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    });
    return app.exec();
}

} // namespace zn
