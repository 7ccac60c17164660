#include "main/editor_attachment_wiring.h"

#include "core/editor/paste/internal_rich_clipboard.h"
#include "core/editor/paste/paste_text_rules.h"
#include "core/windows/window_requests.h"
#include "services/session/vault_session.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"
#include "widgets/editor_pane/editor_pane.h"

#include <QPointer>
#include <QUrl>

namespace zn {

namespace {

// "name.png" taken: "name-2.png", "name-3.png", ...
QString uniqueAttachmentName(const QString& name, const QStringList& taken)
{
    if (!taken.contains(name))
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int i = 2;; ++i) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(i) + ext;
        if (!taken.contains(candidate))
            return candidate;
    }
}

QCoro::Task<std::optional<QString>> storeAttachment(QPointer<VaultSession> session, QString noteId, QByteArray bytes,
                                                    QString name)
{
    EncryptedRepo* repo = session ? session->repo() : nullptr;
    const QString checked = WindowRequests::acceptableAttachmentName(name);
    if (!repo || checked.isEmpty() || bytes.isEmpty()) {
        qCWarning(lcVault) << "pasted attachment refused: no vault or an unusable name";
        co_return std::nullopt;
    }
    try {
        auto listing = repo->listAttachmentNames(noteId);
        const QStringList taken = co_await listing;
        if (!session || session->repo() != repo)
            co_return std::nullopt;
        const QString stored = uniqueAttachmentName(checked, taken);
        auto saving = repo->saveAttachment(std::move(bytes), noteId, stored);
        co_await saving;
        co_return QStringLiteral("att://") + QString::fromUtf8(QUrl::toPercentEncoding(stored));
    } catch (const std::exception& e) {
        qCWarning(lcVault) << "storing a pasted attachment failed:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QByteArray> readAttachmentBytes(QPointer<VaultSession> session,
                                            std::function<std::optional<QString>(const QString&)> cachedPassword,
                                            QString noteId, QString url)
{
    EncryptedRepo* repo = session ? session->repo() : nullptr;
    if (!repo)
        co_return QByteArray();
    std::optional<QString> name = attachmentResourceId(url);
    if (!name && url.startsWith(QLatin1String("kx://asset/")))
        name = url.mid(11);
    if (!name || WindowRequests::acceptableAttachmentName(*name).isEmpty())
        co_return QByteArray();
    try {
        std::optional<QString> np;
        if (repo->noteHasNp(noteId) && cachedPassword)
            np = cachedPassword(noteId);
        auto reading = repo->readAttachment(noteId, *name, np);
        co_return co_await reading;
    } catch (const std::exception& e) {
        qCInfo(lcVault) << "attachment not readable:" << e.what();
    }
    co_return QByteArray();
}

} // namespace

void addEditorAttachmentServices(EditorPaneServices& services, VaultSession* session)
{
    QPointer<VaultSession> guard(session);
    services.importAttachment = [guard](QString noteId, QByteArray bytes, QString name) {
        return storeAttachment(guard, std::move(noteId), std::move(bytes), std::move(name));
    };
    services.readAttachment = [guard, cached = services.cachedNotePassword](QString noteId, QString url) {
        return readAttachmentBytes(guard, cached, std::move(noteId), std::move(url));
    };
}

void clearRichCopyOnVaultChanges(VaultSession* session)
{
    QObject::connect(session, &VaultSession::stateChanged, session, [](VaultSession::State state) {
        if (state != VaultSession::State::open)
            InternalRichClipboard::instance().clear();
    });
    QObject::connect(session, &VaultSession::vaultOpened, session, [] { InternalRichClipboard::instance().clear(); });
    QObject::connect(session, &VaultSession::vaultClosed, session, [] { InternalRichClipboard::instance().clear(); });
    QObject::connect(session, &VaultSession::autoLocked, session, [] { InternalRichClipboard::instance().clear(); });
}

} // namespace zn
