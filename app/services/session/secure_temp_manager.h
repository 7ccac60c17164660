#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zn {

// Places for decrypted copies of vault content that must exist as plain files for a
// moment (an attachment opened in another program), and their removal: all of them when
// the vault closes or changes, and those of earlier runs at start-up.
//
// Layout: <private temp folder>/zindle_secure_temp/<run id>/<8 chars>/<file name>, the
// private temp folder being under $XDG_RUNTIME_DIR when usable. Every folder is 0700 and
// checked with lstat to be a real folder of ours; files are 0600 without exec bits and
// never written through a link. Clean-up deletes only folders this program made (named
// as it names them) and never follows a link. UI thread only.
class SecureTempManager {
public:
    // base: the folder that holds "zindle_secure_temp"; empty: the private temp folder.
    explicit SecureTempManager(QString base = {});
    static SecureTempManager& instance();

    // A fresh path for the named file in a folder of its own; the file is not created.
    // Empty when the name is not a single safe file name or no safe folder can be had.
    QString createTrackedFile(const QString& fileName);
    // Creates the tracked file with the bytes (0600, refusing an existing file or link).
    // The path, or empty on failure.
    QString writeTrackedFile(const QString& fileName, QByteArrayView bytes);
    // Deletes the tracked folders and the session folder; answers how many tracked went.
    int cleanupAll();
    // Deletes the run folders of earlier runs; answers how many went.
    int cleanupOrphans();

    QString rootPath() const;
    QString sessionId() const { return _sessionId; }

private:
    QString sessionDir();

    QString _base;
    QString _sessionId;
    QString _sessionDir;
    QStringList _tracked;
};

} // namespace zn
