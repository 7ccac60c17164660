#pragma once
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace zn {

class VaultKeychain;

// The description of the example library that ships with the program.
struct DemoVaultMeta {
    QString lang;
    QString bundleVersion = QStringLiteral("unknown");
    qint64 noteCount = 0;

    // Nothing for anything but an object with a non-empty text "lang" (and, when present,
    // a text "bundle_version" and a number "note_count", cut to an integer).
    static std::optional<DemoVaultMeta> tryParse(const QString& text);
    bool operator==(const DemoVaultMeta&) const = default;
};

struct DemoVaultInstallOptions {
    VaultKeychain* keychain = nullptr; // null: the shared keychain
    qint64 kdfIterations = 0;          // 0: the repository's default
    QString metaResource = QStringLiteral(":/demo_vault/demo_meta.json");
    QString notesResource = QStringLiteral(":/demo_vault/demo_notes.json");
};

// Installs the example library as a new encrypted vault under a password the user
// chooses (never a built-in one), and marks the folder with ".builtin_demo" once every
// note is in place. A folder is only ever deleted when this installer made it (its
// marker, or the marker of an unfinished install) and the caller confirmed overwriting.
class DemoVaultInstaller {
public:
    static constexpr const char* kMarker = ".builtin_demo";
    static constexpr const char* kPartialMarker = ".builtin_demo.partial";

    using Options = DemoVaultInstallOptions;


    // The first answer is kept for the life of the process.
    static std::optional<DemoVaultMeta> loadMeta(const Options& options = {});
    static bool isAvailable(const Options& options = {});
    static bool isInstalledDemo(const QString& folder);

    // The vault folder; nothing when the example is not available. An existing vault
    // without `overwrite` is answered unchanged. VaultError when the folder exists and is
    // not the installer's (never deleted), or when writing fails (the unfinished folder
    // keeps its partial marker, so a retry may replace it).
    static QCoro::Task<std::optional<QString>> install(QString folderName, bool overwrite, QString root,
                                                       QString password, Options options = {});
};

} // namespace zn
