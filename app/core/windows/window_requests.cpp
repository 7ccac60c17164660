#include "core/windows/window_requests.h"

#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

#include <QRegularExpression>

namespace zn {

namespace {

QString requiredArg(const QVariantMap& args, const QString& key)
{
    const QVariant v = args.value(key);
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
        throw IpcError(QStringLiteral("missing argument \"%1\"").arg(key).toStdString());
    return v.toString();
}

QString requiredNoteId(const QVariantMap& args)
{
    const QString id = requiredArg(args, QStringLiteral("note_id"));
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    if (!valid.match(id).hasMatch())
        throw IpcError("invalid note id");
    return id;
}

} // namespace

QString WindowRequests::acceptableAttachmentName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return {};
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {}; // NUL and other control characters
    return name;
}

EncryptedRepo* WindowRequests::requireRepo() const
{
    EncryptedRepo* repo = _deps.repo ? _deps.repo() : nullptr;
    if (!repo)
        throw IpcError("no vault is open");
    return repo;
}

QCoro::Task<QVariant> WindowRequests::handle(QString method, QVariantMap args)
{
    if (method == QLatin1String("ping"))
        co_return QStringLiteral("pong");
    if (method == QLatin1String("encrypt_note")) {
        // Nothing here encrypts a note body: answering as if it had would let a caller
        // believe its text is stored encrypted when it is not.
        throw IpcError("encrypt_note is not supported; notes are stored through write_primary_json");
    }
    if (method == QLatin1String("primary_json_exists")) {
        const QString id = requiredNoteId(args);
        co_return requireRepo()->primaryJsonExists(id);
    }
    if (method == QLatin1String("save_attachment")) {
        const QString id = requiredNoteId(args);
        const QString given = requiredArg(args, QStringLiteral("name"));
        const QString name = acceptableAttachmentName(given);
        if (name.isEmpty()) {
            qCWarning(lcVault) << "refused an attachment name from another window";
            throw IpcError("invalid attachment name");
        }
        const QByteArray data = args.value(QStringLiteral("data")).toByteArray();
        auto save = requireRepo()->saveAttachment(data, id, name);
        co_await save;
        co_return name;
    }
    if (method == QLatin1String("resolve_note_title")) {
        const QString id = args.value(QStringLiteral("note_id")).toString();
        const std::optional<QString> title = _deps.noteTitle ? _deps.noteTitle(id) : std::nullopt;
        co_return title ? QVariant(*title) : QVariant();
    }
    if (method == QLatin1String("navigate_to_note")) {
        const QString id = args.value(QStringLiteral("note_id")).toString();
        if (!id.isEmpty() && _deps.navigateToNote)
            _deps.navigateToNote(id);
        co_return QVariant();
    }
    if (method == QLatin1String("focus_main_window")) {
        if (_deps.focusMainWindow)
            _deps.focusMainWindow();
        co_return QVariant();
    }
    throw IpcError(QStringLiteral("Unknown method: %1").arg(method).toStdString());
}

} // namespace zn
