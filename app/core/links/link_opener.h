#pragma once
#include "core/links/link_target_rules.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

// The one door through which the program opens addresses outside itself: links in notes,
// attachments, folders. http, https and mailto go to the desktop directly; a local file
// only after the user saw its full path and agreed, and never a program (exec bit,
// .desktop, launcher content); every other scheme is refused with a message. Addresses go
// to the desktop's URL handler as one URL, never through a shell.
//
// The platform layer (the system opener and the consent prompt) is replaceable, so tests
// record what would be opened. instance() serves the running program; its prompt is
// installed by the window layer. UI thread only.
class LinkOpener {
public:
    enum class Outcome { opened, refused, cancelled, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString message; // for the user when not opened (empty for a plain cancel)
        bool operator==(const Result&) const = default;
    };
    struct Platform {
        // Hands a URL to the desktop; false when the desktop could not open it.
        std::function<bool(const QUrl& url)> openUrl;
        // Shows the full path of a local file and answers whether to open it. Unset: never.
        std::function<QCoro::Task<bool>(QString fullPath)> confirmLocalFile;
    };

    LinkOpener();
    explicit LinkOpener(Platform platform);
    static LinkOpener& instance();

    void setPlatform(Platform platform) { _platform = std::move(platform); }
    Platform& platform() { return _platform; }

    // Opens an address written in a note (or a typed one). Attachment addresses are not
    // opened here: they belong to the vault's attachment opener (refused with a message).
    QCoro::Task<Result> open(QString address);
    // A file the program itself produced and the user already agreed to open (a decrypted
    // attachment): no second prompt, but programs are still refused.
    Result openConfirmedFile(const QString& path);
    // An existing folder in the file manager; anything else is refused.
    Result openFolder(const QString& path);

    // What the user is told for a target that is not opened.
    static QString refusalMessage(const LinkTarget& target);

private:
    Result handOver(const QUrl& url);

    Platform _platform;
};

// The desktop's URL handler (QDesktopServices): the default system opener.
bool openUrlWithDesktop(const QUrl& url);

} // namespace zn
