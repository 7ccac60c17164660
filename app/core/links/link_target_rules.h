#pragma once
#include <QString>
#include <QUrl>

namespace zn {

// What an address in a note points to, and whether the program may hand it to the desktop.
// Pure rules over the address and, for local files, the file's metadata and first bytes.
// Web and mail addresses open directly; a local file only after the user saw its path,
// and never when it would run as a program; every other scheme is refused.
struct LinkTarget {
    enum class Kind {
        web,             // http, https
        mail,            // mailto
        localFile,       // file: URL or absolute path; needs the user's consent
        attachment,      // att:, attachment:, kx://asset: the host opens vault attachments
        refusedProgram,  // a local file that would run: exec bit, .desktop, launcher content
        refusedScheme,   // javascript:, data:, custom handlers and everything else
        missingFile,     // a local file that does not exist
        invalid,         // empty or unparsable
    };
    Kind kind = Kind::invalid;
    QUrl url;          // what goes to the desktop (web, mail, local file)
    QString localPath; // the absolute path of a local file
    QString scheme;    // lower case, as written
};

LinkTarget classifyLinkTarget(const QString& address);

// Whether a local file would run as a program when opened: the exec bit on a file, a
// .desktop suffix, or launcher or binary content at its start.
bool isLaunchableProgramFile(const QString& path);

} // namespace zn
