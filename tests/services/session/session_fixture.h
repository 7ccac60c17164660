#pragma once
// Real vaults in a temporary folder, a vault session over them with a scripted prompter,
// a manual clock for its timers, and the credential store: the real keyring when the
// test runs under scripts/with-keyring, else one in memory.
#include "config/app_settings.h"
#include "core/in_memory_credential_store.h"
#include "core/secret_service_credential_store.h"
#include "core/unlock_throttle.h"
#include "services/notes/note_service.h"
#include "services/session/auto_lock_activity.h"
#include "services/session/secure_temp_manager.h"
#include "services/session/vault_folder_facts.h"
#include "services/session/vault_session.h"
#include "services/vault/vault_paths.h"
#include "services/vault_fixture.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <deque>

namespace zn::test {

// Answers password requests from a script; every request is recorded.
class ScriptedPrompter : public VaultPrompter {
public:
    struct Answer {
        std::optional<QString> password;
        bool validateFirst = false; // run the prompt's validator on the password, as the form does
    };
    std::deque<Answer> answers;
    std::deque<std::optional<NewVaultPassword>> newPasswords;
    QList<UnlockPrompt> asked;
    QStringList newAsked;
    QList<std::optional<QString>> validations;

    QCoro::Task<std::optional<QString>> askVaultPassword(UnlockPrompt prompt) override
    {
        asked.append(prompt);
        if (answers.empty())
            co_return std::nullopt;
        Answer answer = answers.front();
        answers.pop_front();
        if (answer.validateFirst && answer.password) {
            auto check = prompt.validate(*answer.password);
            const std::optional<QString> error = co_await check;
            validations.append(error);
            if (error)
                co_return std::nullopt;
        }
        co_return answer.password;
    }

    QCoro::Task<std::optional<NewVaultPassword>> askNewVaultPassword(QString vaultName) override
    {
        newAsked.append(vaultName);
        if (newPasswords.empty())
            co_return std::nullopt;
        auto answer = newPasswords.front();
        newPasswords.pop_front();
        co_return answer;
    }
};

inline nlohmann::ordered_json primaryWithText(const QString& id, const QString& text)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["format"] = "duzovu.primary";
    j["note_id"] = id.toStdString();
    j["doc"] = {{"root", {"b"}}, {"blocks", {{"b", {{"text", text.toStdString()}}}}}};
    return j;
}

// The text of the first block, whatever its id (a transfer gives blocks new ids).
inline QString textOf(const std::optional<nlohmann::ordered_json>& j)
{
    if (!j || !j->contains("doc") || !(*j)["doc"].contains("blocks") || (*j)["doc"]["blocks"].empty())
        return QStringLiteral("<none>");
    const auto& block = (*j)["doc"]["blocks"].begin().value();
    return block.contains("text") ? QString::fromStdString(block["text"].get<std::string>()) : QStringLiteral("<none>");
}

inline std::unique_ptr<CredentialStore> testCredentialStore()
{
    if (!qEnvironmentVariableIsEmpty("ZN_SECRET_SERVICE"))
        return std::make_unique<SecretServiceCredentialStore>();
    return std::make_unique<InMemoryCredentialStore>();
}

class SessionFixture : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::unique_ptr<CredentialStore> store = testCredentialStore();
    VaultKeychain keychain{store.get()};
    ManualClock clock;
    UnlockThrottle throttle{{tmp.filePath(QStringLiteral("support/unlock_throttle.json")), &clock, &canonVaultPathForKey}};
    AutoLockActivity activity{&clock};
    SecureTempManager secureTemp{tmp.filePath(QStringLiteral("private"))};
    FileService files;
    NoteService notes{NoteService::Deps{.store = nullptr,
                                        .clock = &clock,
                                        .timers = &clock,
                                        .primaryJsonEnabled = {},
                                        .storageLog = {},
                                        .draftRoot = tmp.filePath(QStringLiteral("drafts")),
                                        .vaultRoot = {},
                                        .awaitInflightCreations = {}}};
    ScriptedPrompter prompter;
    AppSettings settings;
    std::optional<QString> lastUsed;
    QStringList opened;
    int lockAllNotesCalls = 0;
    bool busy = false;
    std::unique_ptr<VaultSession> session;
    QStringList notices;

    void SetUp() override
    {
        settings.autoLockMinutes = 0;
        VaultSession::Deps deps;
        deps.prompter = &prompter;
        deps.settings = [this] { return settings; };
        deps.keychain = &keychain;
        deps.throttle = &throttle;
        deps.files = &files;
        deps.notes = &notes;
        deps.activity = &activity;
        deps.secureTemp = &secureTemp;
        deps.clock = &clock;
        deps.timers = &clock;
        deps.lastUsedVault = [this] { return lastUsed; };
        deps.recordOpened = [this](const QString& path) { opened.append(path); };
        deps.busy = [this] { return busy; };
        deps.lockAllNotes = [this] { ++lockAllNotesCalls; };
        deps.runMaintenance = false;
        session = std::make_unique<VaultSession>(std::move(deps));
        QObject::connect(session.get(), &VaultSession::notice, [this](const QString& text) { notices.append(text); });
    }

    void TearDown() override
    {
        session.reset();
        EncryptedRepo::setGlobal(nullptr);
    }

    QString path(const QString& name) const { return tmp.filePath(name); }

    // A vault with one note holding `text`; answers the note id.
    QString makeVault(const QString& name, const QString& password, const QString& text)
    {
        const QString root = path(name);
        putCheapKeyFile(root);
        EncryptedRepo::Options options;
        options.registerAsGlobalNow = false;
        options.keychain = &keychain;
        FileService writer;
        EncryptedRepo repo([password](const QString&) -> QCoro::Task<std::optional<QString>> { co_return password; },
                           [&writer](QString p, QString t) { return writer.writeAtomic(std::move(p), std::move(t)); },
                           options);
        must(repo.init(root));
        auto record = must(repo.create(QStringLiteral("note"), {}, QStringLiteral("T")));
        must(repo.writePrimaryJson(record->id, primaryWithText(record->id, text)));
        return record->id;
    }

    QString textIn(const QString& id) { return textOf(must(session->repo()->readPrimaryJson(id))); }

    void rememberFor(const QString& root, const QString& password)
    {
        settings = settings.withVaultUnlockMode(root, QStringLiteral("trust_device"));
        must(keychain.savePasswordWithFingerprint(root, vault_folder::fingerprintOf(root), password));
    }
};

} // namespace zn::test
