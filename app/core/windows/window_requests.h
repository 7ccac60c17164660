#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>

namespace zn {

class EncryptedRepo;

// A request between windows that failed; what() is the message the sender sees.
class IpcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The main window's answers to its editor windows, by method name and argument map. The
// vault is reached only through here. Unknown methods, missing arguments and bad names fail
// with IpcError; a request never succeeds without having done what it names.
class WindowRequests {
public:
    struct Deps {
        std::function<EncryptedRepo*()> repo;                 // the open vault, or null
        std::function<std::optional<QString>(QString)> noteTitle; // a listed note's title
        std::function<void(QString)> navigateToNote;
        std::function<void()> focusMainWindow;
    };

    explicit WindowRequests(Deps deps) : _deps(std::move(deps)) {}

    QCoro::Task<QVariant> handle(QString method, QVariantMap args);

    // An attachment name as a caller may give it: a plain file name, nothing that walks out
    // of the note's folder. Empty when it is not acceptable.
    static QString acceptableAttachmentName(const QString& name);

private:
    EncryptedRepo* requireRepo() const;

    Deps _deps;
};

} // namespace zn
