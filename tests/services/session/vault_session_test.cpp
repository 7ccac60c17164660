#include "services/session/session_fixture.h"


using namespace zn;
using namespace zn::test;

namespace {

class VaultSessionTest : public SessionFixture {};

const QString kPwA = QStringLiteral("alpha pw");
const QString kPwB = QStringLiteral("bravo pw");

} // namespace

TEST_F(VaultSessionTest, LaunchWithARememberedKeyOpensWithoutAPromptAndStoresOnlyFingerprintedEntries)
{
    const QString a = path(QStringLiteral("A"));
    const QString id = makeVault(QStringLiteral("A"), kPwA, QStringLiteral("alpha text"));
    rememberFor(a, kPwA);
    lastUsed = a;

    runTask(session->bootstrapOnLaunch());

    EXPECT_EQ(session->state(), VaultSession::State::open);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(textIn(id), QStringLiteral("alpha text"));
    EXPECT_EQ(&EncryptedRepo::to(), session->repo());
    EXPECT_EQ(opened, QStringList{a});
    EXPECT_EQ(vault_folder::readLabel(a), QStringLiteral("My Notes"));

    // The entry as the credential store holds it: the password with the vault's fingerprint.
    const auto entry = runTask(store->read(VaultKeychain::keyFor(a)));
    const auto json = nlohmann::json::parse(entry.value.toStdString(), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.value("pwd", ""), kPwA.toStdString());
    EXPECT_EQ(QString::fromStdString(json.value("fp", "")), vault_folder::fingerprintOf(a));
    EXPECT_FALSE(QString::fromStdString(json.value("fp", "")).isEmpty());
    runTask(keychain.deletePassword(a));
}

TEST_F(VaultSessionTest, LaunchPromptsWhenTheStoredPasswordIsNotTiedToThisKeyFile)
{
    const QString a = path(QStringLiteral("A"));
    const QString id = makeVault(QStringLiteral("A"), kPwA, QStringLiteral("alpha text"));
    settings = settings.withVaultUnlockMode(a, QStringLiteral("trust_device"));
    runTask(keychain.savePassword(a, kPwA)); // no fingerprint: never handed out
    lastUsed = a;
    prompter.answers.push_back({kPwA, true});

    runTask(session->bootstrapOnLaunch());

    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked[0].atLaunch);
    EXPECT_EQ(prompter.asked[0].vaultPath, a);
    EXPECT_EQ(prompter.validations, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(session->state(), VaultSession::State::open);
    EXPECT_EQ(textIn(id), QStringLiteral("alpha text"));
    runTask(keychain.deletePassword(a));
}

TEST_F(VaultSessionTest, LaunchWithoutAUsableLastVaultLeavesNoVaultAndCreatesNothing)
{
    const QString gone = path(QStringLiteral("gone"));
    for (const std::optional<QString>& last : {std::optional<QString>(), std::optional<QString>(gone)}) {
        lastUsed = last;
        runTask(session->bootstrapOnLaunch());
        EXPECT_EQ(session->state(), VaultSession::State::noVault);
        EXPECT_EQ(session->repo(), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(prompter.asked.isEmpty());

    // The setting off: even a good last vault stays closed.
    makeVault(QStringLiteral("A"), kPwA, QStringLiteral("x"));
    lastUsed = path(QStringLiteral("A"));
    settings.openLastVaultOnLaunch = false;
    runTask(session->bootstrapOnLaunch());
    EXPECT_EQ(session->state(), VaultSession::State::noVault);
}

TEST_F(VaultSessionTest, SwitchesToASecondVaultAndBackWithServicesWiredInOrder)
{
    const QString a = path(QStringLiteral("A"));
    const QString b = path(QStringLiteral("B"));
    const QString idA = makeVault(QStringLiteral("A"), kPwA, QStringLiteral("alpha"));
    const QString idB = makeVault(QStringLiteral("B"), kPwB, QStringLiteral("bravo"));
    QStringList events;
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
        session->registerVaultService({name,
                                       [&events, name](QString vault) -> QCoro::Task<void> {
                                           events.append(QStringLiteral("start ") + name + QLatin1Char(' ')
                                                         + QFileInfo(vault).fileName());
                                           co_return;
                                       },
                                       [&events, name] { events.append(QStringLiteral("stop ") + name); }});
    }
    int openedSignals = 0;
    QObject::connect(session.get(), &VaultSession::vaultOpened, [&openedSignals] { ++openedSignals; });

    prompter.answers.push_back({kPwA, true});
    ASSERT_TRUE(runTask(session->switchToVault(a)));
    EXPECT_EQ(textIn(idA), QStringLiteral("alpha"));
    EncryptedRepo* repoA = session->repo();

    prompter.answers.push_back({kPwB, true});
    ASSERT_TRUE(runTask(session->switchToVault(b)));
    EXPECT_NE(session->repo(), repoA);
    EXPECT_EQ(&EncryptedRepo::to(), session->repo());
    EXPECT_EQ(session->vaultPath(), b);
    EXPECT_EQ(textIn(idB), QStringLiteral("bravo"));
    EXPECT_EQ(notes.store() != nullptr, true);

    prompter.answers.push_back({kPwA, true});
    ASSERT_TRUE(runTask(session->switchToVault(a)));
    EXPECT_EQ(textIn(idA), QStringLiteral("alpha"));
    EXPECT_EQ(prompter.asked.size(), 3); // one prompt per switch, none from the repository itself
    EXPECT_EQ(openedSignals, 3);
    EXPECT_EQ(opened, (QStringList{a, b, a}));
    EXPECT_EQ(events, (QStringList{QStringLiteral("start first A"), QStringLiteral("start second A"),
                                   QStringLiteral("stop second"), QStringLiteral("stop first"),
                                   QStringLiteral("start first B"), QStringLiteral("start second B"),
                                   QStringLiteral("stop second"), QStringLiteral("stop first"),
                                   QStringLiteral("start first A"), QStringLiteral("start second A")}));
    // Switching to the vault that is open asks nothing.
    EXPECT_TRUE(runTask(session->switchToVault(a + QStringLiteral("/."))));
    EXPECT_EQ(prompter.asked.size(), 3);

    // Closing lets every holder of the repository go.
    runTask(session->closeVault());
    EXPECT_EQ(session->state(), VaultSession::State::noVault);
    EXPECT_EQ(session->repo(), nullptr);
    EXPECT_FALSE(files.hasRepo());
    EXPECT_FALSE(EncryptedRepo::hasGlobal());
    EXPECT_EQ(notes.store(), nullptr);
    EXPECT_EQ(events.last(), QStringLiteral("stop first"));
}

TEST_F(VaultSessionTest, ARefusedOrCancelledPasswordOnSwitchKeepsTheFirstVaultOpen)
{
    const QString a = path(QStringLiteral("A"));
    const QString b = path(QStringLiteral("B"));
    const QString idA = makeVault(QStringLiteral("A"), kPwA, QStringLiteral("alpha"));
    makeVault(QStringLiteral("B"), kPwB, QStringLiteral("bravo"));
    prompter.answers.push_back({kPwA, false});
    ASSERT_TRUE(runTask(session->switchToVault(a)));
    EncryptedRepo* repoA = session->repo();

    // The form refuses a wrong password and counts it; a wrong one that gets past the
    // form is refused by the vault; a cancel changes nothing either.
    prompter.answers.push_back({QStringLiteral("wrong"), true});
    prompter.answers.push_back({QStringLiteral("wrong"), false});
    prompter.answers.push_back({std::nullopt, false});
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(runTask(session->switchToVault(b))) << round;
        EXPECT_EQ(session->state(), VaultSession::State::open);
        EXPECT_EQ(session->repo(), repoA);
        EXPECT_EQ(&EncryptedRepo::to(), repoA);
        EXPECT_EQ(session->vaultPath(), a);
        EXPECT_EQ(textIn(idA), QStringLiteral("alpha"));
    }
    EXPECT_EQ(throttle.stateNow(b).failCount, 1);
    EXPECT_EQ(prompter.validations.size(), 1);
    EXPECT_TRUE(prompter.validations[0].has_value());
    EXPECT_EQ(notices.count(QStringLiteral("Not switched (cancelled or password incorrect)")), 1);
    EXPECT_EQ(opened, QStringList{a});
}

TEST_F(VaultSessionTest, CreatesANewVaultWithItsLabelAndHint)
{
    const QString fresh = path(QStringLiteral("Fresh"));
    QDir().mkpath(fresh);
    prompter.newPasswords.push_back(NewVaultPassword{QStringLiteral("new pw"), QStringLiteral("the usual")});

    ASSERT_TRUE(runTask(session->createVault(fresh, QStringLiteral("Work notes"))));

    EXPECT_EQ(prompter.newAsked.size(), 1);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(vault_folder::readLabel(fresh), QStringLiteral("Work notes"));
    EXPECT_EQ(vault_folder::passwordHint(fresh), QStringLiteral("the usual"));
    EXPECT_TRUE(notices.contains(QStringLiteral("Encryption enabled ✔")));
    auto record = must(session->repo()->create(QStringLiteral("note"), {}, QStringLiteral("first")));
    EXPECT_TRUE(runTask(EncryptedRepo::verifyPasswordForVault(fresh, QStringLiteral("new pw"))));

    // A folder that holds something is not made into a vault.
    const QString busyFolder = path(QStringLiteral("Busy"));
    putFile(busyFolder + QStringLiteral("/keep.txt"), "mine");
    EXPECT_FALSE(runTask(session->createVault(busyFolder, QStringLiteral("x"))));
    EXPECT_EQ(fileBytes(busyFolder + QStringLiteral("/keep.txt")), QByteArray("mine"));
    EXPECT_EQ(session->vaultPath(), fresh);
}

TEST_F(VaultSessionTest, TheOpeningPasswordIsHandedOutOnceForTheSameVaultWithinFiveMinutes)
{
    const QString a = path(QStringLiteral("A"));
    makeVault(QStringLiteral("A"), kPwA, QStringLiteral("alpha"));
    prompter.answers.push_back({kPwA, true});
    ASSERT_TRUE(runTask(session->switchToVault(a)));

    EXPECT_FALSE(session->takeSessionPasswordFor(path(QStringLiteral("B"))).has_value());
    EXPECT_EQ(session->takeSessionPasswordFor(a + QStringLiteral("/")), kPwA);
    EXPECT_FALSE(session->takeSessionPasswordFor(a).has_value());

    session->setSessionPassword(a, kPwA);
    clock.advance(VaultSession::kSessionHandOverMs + 1);
    EXPECT_FALSE(session->takeSessionPasswordFor(a).has_value());
}

TEST_F(VaultSessionTest, CopiesAndMovesNotesIntoAnotherVaultWithTheirAttachments)
{
    const QString a = path(QStringLiteral("A"));
    const QString b = path(QStringLiteral("B"));
    const QString first = makeVault(QStringLiteral("A"), kPwA, QStringLiteral("first"));
    makeVault(QStringLiteral("B"), kPwB, QStringLiteral("bravo"));
    prompter.answers.push_back({kPwA, false});
    ASSERT_TRUE(runTask(session->switchToVault(a)));
    EncryptedRepo* repoA = session->repo();
    must(repoA->saveAttachment("picture bytes", first, QStringLiteral("pic.png")));
    auto second = must(repoA->create(QStringLiteral("note"), {QStringLiteral("tag")}, QStringLiteral("Second")));
    must(repoA->writePrimaryJson(second->id, primaryWithText(second->id, QStringLiteral("second"))));

    // A refused password transfers nothing.
    prompter.answers.push_back({QStringLiteral("wrong"), true});
    EXPECT_FALSE(runTask(session->transferToVault({first}, b, false)).has_value());

    prompter.answers.push_back({kPwB, true});
    const auto copied = runTask(session->transferToVault({first}, b, false));
    ASSERT_TRUE(copied.has_value());
    ASSERT_EQ(copied->newIds.size(), 1);
    prompter.answers.push_back({kPwB, true});
    const auto moved = runTask(session->transferToVault({second->id}, b, true));
    ASSERT_TRUE(moved.has_value());
    ASSERT_EQ(moved->newIds.size(), 1);
    EXPECT_TRUE(notices.contains(QStringLiteral("1 notes moved to B")));

    // The source keeps the copied note and has the moved one in its trash.
    EXPECT_EQ(textIn(first), QStringLiteral("first"));
    EXPECT_EQ(must(repoA->listTrash()).size(), 1);
    EXPECT_EQ(must(repoA->list()).size(), 1);

    // The target holds both under new ids, readable with its own key.
    prompter.answers.push_back({kPwB, false});
    ASSERT_TRUE(runTask(session->switchToVault(b)));
    EXPECT_EQ(textIn(copied->newIds[0]), QStringLiteral("first"));
    EXPECT_EQ(must(session->repo()->readAttachment(copied->newIds[0], QStringLiteral("pic.png"))), QByteArray("picture bytes"));
    EXPECT_EQ(textIn(moved->newIds[0]), QStringLiteral("second"));
    EXPECT_NE(copied->newIds[0], first);
    EXPECT_EQ(must(session->repo()->list()).size(), 3);
}
