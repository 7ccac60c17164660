#pragma once
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

class EncryptedRepo;
class SecureTempManager;

// Opens a vault attachment in another program: the decrypted bytes go to a private
// temporary file (removed when the vault closes), the user confirms after seeing its
// full path, and only then the desktop opens it. Programs and launchers (ELF or script
// content, .desktop and other executable types) are never opened.
struct AttachmentOpener {
    enum class Outcome { opened, refused, cancelled, failed };
    // Shows the full path and answers whether to open it.
    std::function<QCoro::Task<bool>(QString fullPath)> confirm;
    // Hands the file to the desktop; null: the program's link opener.
    std::function<bool(QString fullPath)> open;

    QCoro::Task<Outcome> openAttachment(EncryptedRepo* repo, SecureTempManager* temp, QString noteId, QString name) const;

    // Whether a file of this name and content would run as a program.
    static bool looksExecutable(const QString& name, const QByteArray& head);
};

} // namespace zn
