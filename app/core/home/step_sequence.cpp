#include "core/home/step_sequence.h"

#include "utils/log_categories.h"

#include <exception>
#include <stdexcept>

namespace zn {

StepSequence::StepSequence(QStringList names)
    : _names(std::move(names))
    , _steps(static_cast<size_t>(_names.size()))
{
}

void StepSequence::fill(const QString& name, std::function<void()> step)
{
    const qsizetype at = _names.indexOf(name);
    if (at < 0)
        throw std::invalid_argument("unknown step: " + name.toStdString());
    _steps[static_cast<size_t>(at)] = std::move(step);
}

bool StepSequence::isFilled(const QString& name) const
{
    const qsizetype at = _names.indexOf(name);
    return at >= 0 && static_cast<bool>(_steps[static_cast<size_t>(at)]);
}

QStringList StepSequence::run()
{
    QStringList ran;
    for (qsizetype i = 0; i < _names.size(); ++i) {
        const auto& step = _steps[static_cast<size_t>(i)];
        if (!step)
            continue;
        ran << _names.at(i);
        try {
            step();
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "step" << _names.at(i) << "failed:" << e.what();
        }
    }
    return ran;
}

const QStringList& homeStartStepNames()
{
    static const QStringList names{
        QStringLiteral("demoAvailability"),   QStringLiteral("noteEditingQuery"),
        QStringLiteral("inboundFiles"),       QStringLiteral("adoptSettings"),
        QStringLiteral("coveringRoute"),      QStringLiteral("paneControllers"),
        QStringLiteral("navDefaults"),        QStringLiteral("loadNavPrefs"),
        QStringLiteral("noteMenuCallbacks"),  QStringLiteral("saveManager"),
        QStringLiteral("notificationHooks"),  QStringLiteral("markdownController"),
        QStringLiteral("lifecycleObserver"),  QStringLiteral("windowListener"),
        QStringLiteral("updateCheckDelay"),   QStringLiteral("titleListener"),
        QStringLiteral("tagsListener"),       QStringLiteral("autosaveAndAutoLock"),
        QStringLiteral("globalKeyHandler"),   QStringLiteral("windowMessages"),
        QStringLiteral("subWindowRequests"),
    };
    return names;
}

const QStringList& homeAfterFirstFrameStepNames()
{
    // The launch bootstrap is started, not awaited: templates and warm-up begin before it
    // has opened a vault.
    static const QStringList names{
        QStringLiteral("bootstrap"),
        QStringLiteral("templates"),
        QStringLiteral("warmUp"),
        QStringLiteral("bindCommands"),
    };
    return names;
}

const QStringList& homeStopStepNames()
{
    static const QStringList names{
        QStringLiteral("dismissTabPreview"),     QStringLiteral("clearNoteEditingQuery"),
        QStringLiteral("flushPrimaryJson"),      QStringLiteral("cleanupSecureTemp"),
        QStringLiteral("disposeAgentApi"),       QStringLiteral("disposeReminderCards"),
        QStringLiteral("cancelTimers"),          QStringLiteral("disposePaneControllers"),
        QStringLiteral("clearReminderHooks"),    QStringLiteral("disposeNotificationServices"),
        QStringLiteral("removeWindowListener"),  QStringLiteral("removeTagsListener"),
        QStringLiteral("disposeMarkdownController"), QStringLiteral("removeObservers"),
        QStringLiteral("disposeSaveManager"),    QStringLiteral("disposeControllers"),
        QStringLiteral("disposeBackupAndSync"),  QStringLiteral("clearClipboardOnExit"),
        QStringLiteral("cancelTagScroll"),       QStringLiteral("disposeEmbeddings"),
        QStringLiteral("cancelSubscriptions"),   QStringLiteral("stopWindowMessages"),
        QStringLiteral("cleanupWindowRegistry"),
    };
    return names;
}

} // namespace zn
