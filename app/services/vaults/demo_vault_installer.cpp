#include "services/vaults/demo_vault_installer.h"

#include "core/vault_error.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/file_service.h"
#include "services/vault/vault_crypto.h"
#include "utils/atomic_file.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace zn {

namespace {

using ojson = nlohmann::ordered_json;

std::optional<QString> readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

QCoro::Task<std::optional<QString>> answerWith(QString password)
{
    co_return password;
}

bool folderIsEmpty(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

std::optional<DemoVaultMeta> DemoVaultMeta::tryParse(const QString& text)
{
    try {
        const ojson j = ojson::parse(text.toStdString());
        if (!j.is_object())
            return std::nullopt;
        DemoVaultMeta meta;
        auto lang = j.find("lang");
        if (lang == j.end() || !lang->is_string() || lang->get<std::string>().empty())
            return std::nullopt;
        meta.lang = QString::fromStdString(lang->get<std::string>());
        if (auto v = j.find("bundle_version"); v != j.end()) {
            if (!v->is_string())
                return std::nullopt;
            meta.bundleVersion = QString::fromStdString(v->get<std::string>());
        }
        if (auto n = j.find("note_count"); n != j.end()) {
            if (!n->is_number())
                return std::nullopt;
            const double d = n->get<double>();
            if (!std::isfinite(d) || std::fabs(d) > 1e15)
                return std::nullopt;
            meta.noteCount = qint64(std::trunc(d));
        }
        return meta;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DemoVaultMeta> DemoVaultInstaller::loadMeta(const Options& options)
{
    static const std::optional<DemoVaultMeta> cached = [&options]() -> std::optional<DemoVaultMeta> {
        const std::optional<QString> text = readResource(options.metaResource);
        return text ? DemoVaultMeta::tryParse(*text) : std::nullopt;
    }();
    return cached;
}

bool DemoVaultInstaller::isAvailable(const Options& options) { return loadMeta(options).has_value(); }

bool DemoVaultInstaller::isInstalledDemo(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(kMarker))).isFile();
}

QCoro::Task<std::optional<QString>> DemoVaultInstaller::install(QString folderName, bool overwrite, QString root,
                                                                QString password, Options options)
{
    const std::optional<DemoVaultMeta> meta = loadMeta(options);
    if (!meta)
        co_return std::nullopt;
    if (!EncryptedRepo::isSafeFileName(folderName))
        throw VaultError(VaultError::Kind::argument, QStringLiteral("Invalid example folder name"));
    if (password.isEmpty())
        throw VaultError(VaultError::Kind::argument, QStringLiteral("The example library needs a password"));
    const QString target = QDir(root).filePath(folderName);
    const QFileInfo info(target);
    if (info.exists() || info.isSymLink()) {
        const bool isVault = QFileInfo(QDir(target).filePath(QStringLiteral("mk.json"))).isFile();
        const bool partial = QFileInfo(QDir(target).filePath(QString::fromLatin1(kPartialMarker))).isFile();
        if (isVault && !overwrite && !partial)
            co_return target;
        // Only what this installer made may go: its finished or unfinished example, or an
        // empty folder. Anything else is the user's.
        const bool ours = info.isDir() && !info.isSymLink() && (isInstalledDemo(target) || partial || folderIsEmpty(target));
        if (!ours)
            throw VaultError(VaultError::Kind::state,
                             QStringLiteral("The folder exists and is not an example library; it was left untouched"),
                             QStringLiteral("not_demo_folder"));
        if (!QDir(target).removeRecursively())
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot remove the old example library"));
    }
    if (!QDir().mkpath(target))
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot create the example library folder"));
    const QString partialMarker = QDir(target).filePath(QString::fromLatin1(kPartialMarker));
    if (const QString e = writeFileAtomically(partialMarker, QByteArray("{}")); !e.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot write to the example library folder: ") + e);

    const std::optional<QString> notesText = readResource(options.notesResource);
    const ojson notes = notesText ? ojson::parse(notesText->toStdString(), nullptr, false) : ojson();
    if (!notes.is_array())
        throw VaultError(VaultError::Kind::format, QStringLiteral("The example notes are damaged"));

    if (options.kdfIterations > 0) {
        MkKdfParams params = MkKdfParams::newDefault();
        params.iter = options.kdfIterations;
        const QString e = writeFileAtomically(QDir(target).filePath(QStringLiteral("mk.json")),
                                              QByteArray::fromStdString(params.toJson().dump()));
        if (!e.isEmpty())
            throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot write the example library's key file: ") + e);
    }
    {
        FileService files;
        EncryptedRepo::Options repoOptions;
        repoOptions.keychain = options.keychain;
        repoOptions.registerAsGlobalNow = false;
        EncryptedRepo repo(
            [password](const QString&) { return answerWith(password); },
            [&files](QString path, QString text) { return files.writeAtomic(path, text); }, repoOptions);
        auto init = repo.init(target);
        co_await init;
        for (const ojson& n : notes) {
            if (!n.is_object())
                continue;
            const QString kind = QString::fromStdString(n.value("kind", std::string("note")));
            const QString title = QString::fromStdString(n.value("title", std::string()));
            QStringList tags;
            if (auto t = n.find("tags"); t != n.end() && t->is_array()) {
                for (const ojson& tag : *t) {
                    if (tag.is_string())
                        tags << QString::fromStdString(tag.get<std::string>());
                }
            }
            const QString text = QString::fromStdString(n.value("text", std::string()));
            auto create = repo.create(kind, tags, title, text);
            co_await create;
        }
    }

    ojson marker = ojson::object();
    marker["lang"] = meta->lang.toStdString();
    marker["bundle_version"] = meta->bundleVersion.toStdString();
    marker["note_count"] = meta->noteCount;
    if (const QString e = writeFileAtomically(QDir(target).filePath(QString::fromLatin1(kMarker)), QByteArray::fromStdString(marker.dump()));
        !e.isEmpty())
        throw VaultError(VaultError::Kind::io, QStringLiteral("Cannot mark the example library: ") + e);
    QFile::remove(partialMarker);
    qCInfo(lcVault) << "[DemoVault] installed" << meta->noteCount << "notes";
    co_return target;
}

} // namespace zn
