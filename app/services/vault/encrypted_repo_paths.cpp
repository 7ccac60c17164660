// The one place where note ids, attachment names and blob keys become paths. Every
// operation that touches a note's files builds its path here, so a bad id or name is
// refused before anything is read or written.
#include "services/vault/encrypted_repo.h"

#include <QDir>
#include <QRegularExpression>

namespace zn {
namespace {

// Outside input may carry control characters: the message shows a tame form of it.
QString printable(const QString& text)
{
    QString out;
    for (QChar c : text.left(80))
        out.append(c.category() == QChar::Other_Control || c.isNull() ? QChar(u'?') : c);
    if (text.size() > 80)
        out.append(QStringLiteral("…"));
    return out;
}

bool hasControlOrNul(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    return false;
}

VaultError invalid(const QString& what, const QString& value, const char* code)
{
    return VaultError(VaultError::Kind::argument, what + printable(value), QString::fromLatin1(code));
}

} // namespace

bool EncryptedRepo::isValidNoteId(const QString& id)
{
    // Anchored over the whole text: "$" alone would also match before a final newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,128}")));
    return pattern.match(id).hasMatch();
}

bool EncryptedRepo::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(u'/') || name.contains(u'\\'))
        return false;
    return !hasControlOrNul(name);
}

bool EncryptedRepo::_isUnsafeVaultBlobKey(const QString& key)
{
    if (key.isEmpty() || key.contains(QLatin1String("..")) || key.startsWith(u'/') || key.startsWith(u'\\')
        || key.contains(u':'))
        return true;
    // A key is a relative path with "/" between names; each name must be a safe file name.
    const QStringList parts = key.split(u'/');
    for (const QString& part : parts)
        if (!isSafeFileName(part))
            return true;
    return false;
}

void EncryptedRepo::_checkNoteId(const QString& id)
{
    if (!isValidNoteId(id))
        throw invalid(QStringLiteral("Invalid note id: "), id, "invalid_note_id");
}

void EncryptedRepo::_checkAttachmentName(const QString& name)
{
    if (!isSafeFileName(name))
        throw invalid(QStringLiteral("Invalid attachment name: "), name, "invalid_name");
}

QString EncryptedRepo::_noteFile(const QString& id, const char* suffix) const
{
    _checkNoteId(id);
    return _notesDir + QLatin1Char('/') + id + QLatin1String(suffix);
}

QString EncryptedRepo::_trashFile(const QString& id, const char* suffix) const
{
    _checkNoteId(id);
    return _trashDir + QLatin1Char('/') + id + QLatin1String(suffix);
}

QString EncryptedRepo::_historyDir(const QString& id) const
{
    _checkNoteId(id);
    return _path(QStringLiteral("history/") + id);
}

QString EncryptedRepo::_noteAttachmentDir(const QString& id) const
{
    _checkNoteId(id);
    return _attRoot + QLatin1Char('/') + id;
}

QString EncryptedRepo::_attachmentFile(const QString& id, const QString& name) const
{
    const QString dir = _noteAttachmentDir(id);
    _checkAttachmentName(name);
    return dir + QLatin1Char('/') + name + QStringLiteral(".enc");
}

QString EncryptedRepo::_attPath(const QString& id, const QString& name)
{
    const QString file = _attachmentFile(id, name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

QString EncryptedRepo::_vaultBlobFile(const QString& key, const QString& what) const
{
    if (_isUnsafeVaultBlobKey(key))
        throw invalid(what, key, "invalid_blob_key");
    return _root + QLatin1Char('/') + key + QStringLiteral(".enc.json");
}

} // namespace zn
