#include "services/session/vault_folder_facts.h"

#include "utils/atomic_file.h"
#include "utils/sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace zn::vault_folder {
namespace {

constexpr qint64 kSmallFileLimit = 1024 * 1024;

// A regular file's bytes; none for a link, a folder or anything over the limit.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kSmallFileLimit)
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

QString trimmedText(const QString& path)
{
    const auto bytes = readSmallFile(path);
    return bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
}

std::optional<nlohmann::json> keyFile(const QString& vaultPath)
{
    const auto bytes = readSmallFile(QDir(vaultPath).filePath(QStringLiteral("mk.json")));
    if (!bytes)
        return std::nullopt;
    auto json = nlohmann::json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    return json;
}

} // namespace

QString labelPath(const QString& vaultPath)
{
    return QDir(vaultPath).filePath(QStringLiteral(".sync/vault.label"));
}

QString readLabel(const QString& vaultPath)
{
    const QString label = trimmedText(labelPath(vaultPath));
    return label.isEmpty() ? QFileInfo(QDir::cleanPath(vaultPath)).fileName() : label;
}

void ensureLabel(const QString& vaultPath, const QString& text)
{
    if (!trimmedText(labelPath(vaultPath)).isEmpty() || QFileInfo(labelPath(vaultPath)).isSymLink())
        return;
    const QByteArray bytes = text.toUtf8();
    (void)writeFileAtomically(labelPath(vaultPath), bytes, {.tmpPath = {}, .createFolder = true, .mode = 0644});
}

QString fingerprintOf(const QString& vaultPath)
{
    const QDir dir(vaultPath);
    for (const char* rel : {".sync/active_vault_id", ".keyguard/vault_id"}) {
        const QString id = trimmedText(dir.filePath(QLatin1String(rel)));
        if (!id.isEmpty())
            return id;
    }
    const auto keyFileBytes = readSmallFile(dir.filePath(QStringLiteral("mk.json")));
    return keyFileBytes ? sha256Hex(*keyFileBytes).toLower() : QString();
}

bool isBrandNew(const QString& vaultPath)
{
    const QFileInfo info(vaultPath);
    if (!info.exists())
        return true;
    if (!fingerprintOf(vaultPath).isEmpty() || QFileInfo::exists(QDir(vaultPath).filePath(QStringLiteral("mk.json"))))
        return false;
    static const QRegularExpression kHashFolder(QStringLiteral("^[0-9a-f]{64}$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QDir dir(vaultPath);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || entry.isFile())
            return false;
        if (entry.isDir() && kHashFolder.match(entry.fileName()).hasMatch()
            && QFileInfo::exists(QDir(entry.filePath()).filePath(QStringLiteral("mk.json"))))
            return false;
    }
    if (entries.isEmpty())
        return true;
    return entries.size() == 1 && entries.first().isDir()
           && QDir(entries.first().filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

std::optional<QString> passwordHint(const QString& vaultPath)
{
    const auto json = keyFile(vaultPath);
    if (!json || !json->contains("hint") || !(*json)["hint"].is_string())
        return std::nullopt;
    const QString hint = QString::fromStdString((*json)["hint"].get<std::string>()).trimmed();
    return hint.isEmpty() ? std::nullopt : std::optional<QString>(hint);
}

bool hasRecoveryKey(const QString& vaultPath)
{
    const auto json = keyFile(vaultPath);
    return json && json->contains("recovery") && !(*json)["recovery"].is_null();
}

} // namespace zn::vault_folder
