#include "services/session/attachment_opener.h"

#include "core/links/link_opener.h"

#include "services/session/secure_temp_manager.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <QFileInfo>
#include <QUrl>

namespace zn {

bool AttachmentOpener::looksExecutable(const QString& name, const QByteArray& head)
{
    static const QStringList kSuffixes{QStringLiteral("desktop"), QStringLiteral("sh"),      QStringLiteral("bash"),
                                       QStringLiteral("run"),     QStringLiteral("bin"),     QStringLiteral("appimage"),
                                       QStringLiteral("exe"),     QStringLiteral("msi"),     QStringLiteral("bat"),
                                       QStringLiteral("cmd"),     QStringLiteral("com"),     QStringLiteral("jar"),
                                       QStringLiteral("py"),      QStringLiteral("pl"),      QStringLiteral("deb"),
                                       QStringLiteral("rpm"),     QStringLiteral("flatpakref")};
    if (kSuffixes.contains(QFileInfo(name).suffix().toLower()))
        return true;
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!") || head.startsWith("MZ")
           || head.startsWith("[Desktop Entry]");
}

QCoro::Task<AttachmentOpener::Outcome> AttachmentOpener::openAttachment(EncryptedRepo* repo, SecureTempManager* temp,
                                                                       QString noteId, QString name) const
{
    QByteArray bytes;
    try {
        auto read = repo->readAttachment(noteId, name);
        bytes = co_await read;
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "attachment not opened:" << e.what();
        co_return Outcome::failed;
    }
    if (looksExecutable(name, bytes.left(64)))
        co_return Outcome::refused;
    const QString path = temp->writeTrackedFile(name, bytes);
    if (path.isEmpty())
        co_return Outcome::failed;
    if (!confirm)
        co_return Outcome::cancelled;
    auto ask = confirm(path);
    if (!co_await ask)
        co_return Outcome::cancelled;
    const bool opened = open ? open(path)
                             : LinkOpener::instance().openConfirmedFile(path).outcome == LinkOpener::Outcome::opened;
    co_return opened ? Outcome::opened : Outcome::failed;
}

} // namespace zn
