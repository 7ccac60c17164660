// The shared state of an open vault, and the one place where note ids, attachment names
// and blob keys become paths. Every operation that touches a note's files builds its path
// here, so a bad id or name is refused before anything is read or written.
#include "services/vault/vault_context.h"

#include "services/vault/vault_keychain.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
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

VaultError invalidValue(const QString& what, const QString& value, const char* code)
{
    return VaultError(VaultError::Kind::argument, what + printable(value), QString::fromLatin1(code));
}

} // namespace

VaultContext::VaultContext(PasswordPrompt askPassword, AtomicWriter writeAtomic)
    : askPassword(std::move(askPassword)), writeAtomic(std::move(writeAtomic))
{
}

QString VaultContext::path(const QString& relative) const
{
    return QDir(root).filePath(relative);
}

qint64 VaultContext::now() const
{
    return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
}

VaultKeychain& VaultContext::keychain() const
{
    return keychainOverride ? *keychainOverride : VaultKeychain::instance();
}

VaultContext::RecordPtr VaultContext::findRecord(const QString& id) const
{
    // Callers that look up many ids in a row (batch updates, hygiene, trash) would scan the
    // index once per id. After a few scans of an unchanged list its positions are kept.
    const qsizetype n = records.size();
    if (_recordPositionsData != records.constData() || _recordPositionsSize != n) {
        _recordPositions.clear();
        _recordPositionsData = records.constData();
        _recordPositionsSize = n;
        _recordScans = 0;
    }
    if (!_recordPositions.isEmpty()) {
        const auto it = _recordPositions.constFind(id);
        if (it != _recordPositions.constEnd() && *it < n && records[*it]->id == id)
            return records[*it];
    }
    RecordPtr found;
    for (const RecordPtr& r : records) {
        if (r->id == id) {
            found = r;
            break;
        }
    }
    constexpr int kScansBeforePositions = 4;
    if (_recordPositions.isEmpty() && n >= 64 && ++_recordScans >= kScansBeforePositions) {
        _recordPositions.reserve(n);
        for (qsizetype i = n - 1; i >= 0; --i) // the first of repeated ids wins, as in the scan
            _recordPositions.insert(records[i]->id, i);
    }
    return found;
}

bool VaultContext::isValidNoteId(const QString& id)
{
    // Anchored over the whole text: "$" alone would also match before a final newline.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,128}")));
    return pattern.match(id).hasMatch();
}

bool VaultContext::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(u'/') || name.contains(u'\\'))
        return false;
    return !hasControlOrNul(name);
}

bool VaultContext::isUnsafeVaultBlobKey(const QString& key)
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

void VaultContext::checkNoteId(const QString& id)
{
    if (!isValidNoteId(id))
        throw invalidValue(QStringLiteral("Invalid note id: "), id, "invalid_note_id");
}

void VaultContext::checkAttachmentName(const QString& name)
{
    if (!isSafeFileName(name))
        throw invalidValue(QStringLiteral("Invalid attachment name: "), name, "invalid_name");
}

QString VaultContext::noteFile(const QString& id, const char* suffix) const
{
    checkNoteId(id);
    return notesDir + QLatin1Char('/') + id + QLatin1String(suffix);
}

QString VaultContext::trashFile(const QString& id, const char* suffix) const
{
    checkNoteId(id);
    return trashDir + QLatin1Char('/') + id + QLatin1String(suffix);
}

QString VaultContext::historyDir(const QString& id) const
{
    checkNoteId(id);
    return path(QStringLiteral("history/") + id);
}

QString VaultContext::noteAttachmentDir(const QString& id) const
{
    checkNoteId(id);
    return attRoot + QLatin1Char('/') + id;
}

QString VaultContext::attachmentFile(const QString& id, const QString& name) const
{
    const QString dir = noteAttachmentDir(id);
    checkAttachmentName(name);
    return dir + QLatin1Char('/') + name + QStringLiteral(".enc");
}

QString VaultContext::attPath(const QString& id, const QString& name) const
{
    const QString file = attachmentFile(id, name);
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file;
}

QString VaultContext::vaultBlobFile(const QString& key, const QString& what) const
{
    if (isUnsafeVaultBlobKey(key))
        throw invalidValue(what, key, "invalid_blob_key");
    return root + QLatin1Char('/') + key + QStringLiteral(".enc.json");
}

} // namespace zn
