#include "services/key_change_fixture.h"

#include "services/vault/recovery_key_codec.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

using namespace zn;
using namespace zn::test::keys;
using ojson = nlohmann::ordered_json;

namespace {

const QString kOld = QStringLiteral("old password");
const QString kNew = QStringLiteral("new password");

QString readText(const QString& path)
{
    return QString::fromUtf8(bytesOf(path));
}

// Every file under root with its content (folders marked).
QMap<QString, QByteArray> fileTreeOf(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), QFileInfo(path).isDir() ? QByteArray("<dir>") : bytesOf(path));
    }
    return out;
}

// The files of the vault that open under the key: envelopes and sealed key wraps.
QStringList filesOpeningUnder(const SecretKey& key, const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readText(path);
        if (!VaultCrypto::looksLikeEnvelope(text))
            continue;
        try {
            VaultCrypto::decryptBytesWithDek(key, text);
            out.append(QDir(root).relativeFilePath(path));
        } catch (...) {
        }
    }
    return out;
}

// A decoration blob as the vault writes one: under the master key, nonce from its hash.
QString putDecorationBlob(KeyVault& v, const QByteArray& bytes)
{
    const QString hash = VaultCrypto::sha256Hex(bytes);
    const QByteArray nonce = QByteArray::fromHex(hash.left(24).toLatin1());
    put(v.at(QStringLiteral("decoration_blobs/") + hash + QStringLiteral(".png.enc.json")),
        VaultCrypto::encryptBytesWithDekDeterministic(v.repo->masterKey(), bytes, nonce).toUtf8());
    return hash;
}

class KeyChangeTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    KeyVault v{tmp.path() + QStringLiteral("/vault")};

    void SetUp() override { v.open(kOld); }
};

} // namespace

TEST_F(KeyChangeTest, PasswordChangeLeavesEveryNoteReadableAndNothingOpensWithTheOldPassword)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    const QString b = v.addNote(QStringLiteral("beta"));
    const QString blob = putDecorationBlob(v, QByteArray("png bytes"));
    run(v.repo->setVaultPasswordHint(QStringLiteral("  the usual  ")));
    const QString recovery = run(v.repo->setupRecoveryKey());
    run(v.repo->saveIndexPublic()); // one more snapshot under the old key
    const SecretKey oldMk = v.repo->masterKey();
    const SecretKey dek = VaultCrypto::unwrapDek(oldMk, Wrapped::fromJson(ojson::parse(bytesOf(v.at(".keyguard/vault.dek.sealed")).toStdString())));
    ASSERT_FALSE(v.keyguardFiles(QStringLiteral("mk.json.bak.*")).isEmpty());
    ASSERT_FALSE(QDir(v.at(".keyguard/index_snapshots")).isEmpty());

    run(v.repo->changeMasterPassword(kOld, kNew));

    const SecretKey newMk = v.repo->masterKey();
    EXPECT_FALSE(newMk == oldMk);
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
    EXPECT_EQ(v.readNote(b), QStringLiteral("beta"));
    const ojson keyFile = ojson::parse(bytesOf(v.at("mk.json")).toStdString());
    EXPECT_FALSE(keyFile.contains("recovery"));
    EXPECT_FALSE(keyFile.contains("wrapsVersion"));
    EXPECT_EQ(keyFile["hint"], "the usual");
    EXPECT_FALSE(run(v.repo->unwrapMkWithRecoveryKey(recovery)).has_value());

    // Nothing on disk opens under the old key; the sealed data key, the blob and every
    // snapshot (with the note key wraps inside it) open under the new one.
    EXPECT_EQ(filesOpeningUnder(oldMk, v.root), QStringList());
    EXPECT_TRUE(v.keyguardFiles(QStringLiteral("mk.json.bak.*")).isEmpty());
    EXPECT_TRUE(v.keyguardFiles(QStringLiteral("rotation*")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(v.at(".keyguard/rotation.old")));
    EXPECT_TRUE(VaultCrypto::unwrapDek(newMk, Wrapped::fromJson(ojson::parse(bytesOf(v.at(".keyguard/vault.dek.sealed")).toStdString()))) == dek);
    EXPECT_EQ(VaultCrypto::decryptBytesWithDek(newMk, readText(v.at("decoration_blobs/" + blob + ".png.enc.json"))),
              QByteArray("png bytes"));
    const auto snapshots = QDir(v.at(".keyguard/index_snapshots")).entryInfoList(QDir::Files);
    ASSERT_FALSE(snapshots.isEmpty());
    for (const QFileInfo& s : snapshots) {
        const ojson index = VaultCrypto::decryptAndParse(newMk, readText(s.absoluteFilePath()));
        for (const ojson& item : index["items"])
            EXPECT_NO_THROW(VaultCrypto::unwrapDek(newMk, Wrapped::fromJson(item["wraps"]["mk"]))) << s.fileName().toStdString();
    }

    EXPECT_TRUE(run(v.repo->verifyVaultPassword(kNew)));
    EXPECT_FALSE(run(v.repo->verifyVaultPassword(kOld)));
    EXPECT_TRUE(run(EncryptedRepo::verifyPasswordForVault(v.root, kNew)));
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(v.root, kOld)));
    EXPECT_FALSE(v.opensWith(kOld));
    ASSERT_TRUE(v.opensWith(kNew));
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
}

TEST_F(KeyChangeTest, RefusedChangesTouchNothing)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    const auto before = fileTreeOf(v.root);
    EXPECT_EQ(failureOf([&] { run(v.repo->changeMasterPassword(QStringLiteral("wrong"), kNew)); }),
              QStringLiteral("password_incorrect"));
    EXPECT_EQ(failureOf([&] { run(v.repo->changeMasterPassword(kOld, QString())); }), QStringLiteral("empty_password"));
    EXPECT_EQ(fileTreeOf(v.root), before);

    // A record whose key wrap does not open under the master key stops the change first.
    IndexRecord foreign;
    foreign.id = QStringLiteral("foreign");
    foreign.wraps["mk"] = VaultCrypto::wrapDek(SecretKey(VaultCrypto::randBytes(32)), SecretKey(VaultCrypto::randBytes(32))).toJson();
    v.repo->insertIndexRecord(foreign);
    run(v.repo->saveIndexPublic());
    const auto withForeign = fileTreeOf(v.root);
    const SecretKey mk = v.repo->masterKey();
    EXPECT_NE(failureOf([&] { run(v.repo->changeMasterPassword(kOld, kNew)); }), QStringLiteral("<no error>"));
    EXPECT_TRUE(v.repo->masterKey() == mk);
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
    auto after = fileTreeOf(v.root);
    // Only snapshots may differ in name; the vault's own files are the same.
    for (const QString& f : {QStringLiteral("mk.json"), QStringLiteral("index.json.enc"), QStringLiteral(".keyguard/vault.dek.sealed")})
        EXPECT_EQ(after.value(f), withForeign.value(f)) << f.toStdString();
}

// A failure after any step rolls the whole change back at once: the repository keeps
// working with the old password, and the files are those of before.
TEST_F(KeyChangeTest, FailureAtEveryStepRollsBackInPlace)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    putDecorationBlob(v, QByteArray("img"));
    run(v.repo->saveIndexPublic());
    QString password = kOld;
    for (const char* step : {"journal", "vault_dek", "decoration_blobs", "memory", "key_file", "index", "snapshots", "backups"}) {
        SCOPED_TRACE(step);
        const QString stepName = QString::fromLatin1(step);
        const auto keyFile = bytesOf(v.at("mk.json"));
        const auto index = bytesOf(v.at("index.json.enc"));
        const auto sealedDek = bytesOf(v.at(".keyguard/vault.dek.sealed"));
        v.repo->setKeyChangeStepHook([stepName](const QString& s) {
            if (s == stepName)
                throw VaultError(VaultError::Kind::io, QStringLiteral("injected"));
        });
        EXPECT_EQ(failureOf([&] { run(v.repo->changeMasterPassword(password, kNew)); }), QStringLiteral("injected"));
        EXPECT_FALSE(v.repo->isRotationInProgress());
        EXPECT_EQ(bytesOf(v.at("mk.json")), keyFile);
        EXPECT_EQ(bytesOf(v.at("index.json.enc")), index);
        EXPECT_EQ(bytesOf(v.at(".keyguard/vault.dek.sealed")), sealedDek);
        EXPECT_TRUE(v.keyguardFiles(QStringLiteral("rotation*")).isEmpty());
        EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
        // The open repository still saves under the old key.
        v.addNote(QStringLiteral("after ") + stepName);
        EXPECT_TRUE(run(v.repo->verifyVaultPassword(password)));
    }
    v.repo->setKeyChangeStepHook({});
    ASSERT_TRUE(v.opensWith(kOld));
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
    EXPECT_EQ(run(v.repo->list()).size(), 9);
}

TEST_F(KeyChangeTest, PasswordChecksAnswerFalseWithoutProof)
{
    EXPECT_TRUE(run(v.repo->verifyVaultPassword(kOld)));
    EXPECT_FALSE(run(v.repo->verifyVaultPassword(QStringLiteral("nope"))));
    EXPECT_TRUE(run(EncryptedRepo::verifyPasswordForVault(v.root, kOld)));

    QTemporaryDir other;
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(other.path(), kOld))); // no key file
    KeyVault::makeKeyFile(other.path());
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(other.path(), kOld))); // no index
    put(other.path() + "/index.json.enc", QByteArray());
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(other.path(), kOld))); // empty index
    // The oldest plain index without any key wrap proves nothing.
    put(other.path() + "/index.json.enc", R"({"version":1,"items":[{"id":"x","kind":"note","title":"t","tags":[],"createdMs":0,"updatedMs":0}]})");
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(other.path(), kOld)));
    // Iteration counts outside the bounds are refused before any derivation.
    put(other.path() + "/mk.json", R"({"salt":"AAAAAAAAAAAAAAAAAAAAAA==","iter":50,"kdf":"pbkdf2-hmac-sha256"})");
    EXPECT_FALSE(run(EncryptedRepo::verifyPasswordForVault(other.path(), kOld)));

    const QByteArray index = bytesOf(v.at("index.json.enc"));
    put(v.at("index.json.enc"), QByteArray());
    EXPECT_FALSE(run(v.repo->verifyVaultPassword(kOld)));
    QFile::remove(v.at("index.json.enc"));
    EXPECT_FALSE(run(v.repo->verifyVaultPassword(kOld)));
    put(v.at("index.json.enc"), index);
}

TEST_F(KeyChangeTest, HintIsTrimmedAndBlankRemovesIt)
{
    run(v.repo->setVaultPasswordHint(QStringLiteral("   ")));
    EXPECT_FALSE(ojson::parse(bytesOf(v.at("mk.json")).toStdString()).contains("hint"));
    run(v.repo->setVaultPasswordHint(QStringLiteral(" cat ")));
    EXPECT_EQ(ojson::parse(bytesOf(v.at("mk.json")).toStdString())["hint"], "cat");
    ASSERT_TRUE(v.opensWith(kOld)); // the key file stayed sealed
    EXPECT_EQ(v.repo->passwordHint(), QStringLiteral("cat"));
}

TEST_F(KeyChangeTest, RecoveryKeySetUnlockRotateAndWrongKey)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    const QString first = run(v.repo->setupRecoveryKey());
    const QString second = run(v.repo->setupRecoveryKey());
    const SecretKey mk = v.repo->masterKey();
    EXPECT_FALSE(run(v.repo->unwrapMkWithRecoveryKey(first)).has_value());
    const auto opened = run(v.repo->unwrapMkWithRecoveryKey(second));
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(*opened == mk);
    // Backups holding the first recovery block are gone with it.
    for (const QString& name : v.keyguardFiles(QStringLiteral("mk.json.bak.*")))
        EXPECT_FALSE(bytesOf(v.at(".keyguard/" + name)).contains("recovery"));

    // Dashes and spaces do not matter; one changed character does.
    QString loose = second;
    loose.remove(u'-');
    loose.insert(3, QStringLiteral(" - "));
    EXPECT_TRUE(run(v.repo->unwrapMkWithRecoveryKey(loose)).has_value());
    QString changed = second;
    changed[0] = changed[0] == u'2' ? u'3' : u'2';
    EXPECT_FALSE(run(v.repo->unwrapMkWithRecoveryKey(changed)).has_value());
    EXPECT_FALSE(run(v.repo->unwrapMkWithRecoveryKey(RecoveryKey::encode(RecoveryKey::generate()))).has_value());

    // The forgotten-password road: the vault does not open, the recovery key does.
    ASSERT_FALSE(v.opensWith(QStringLiteral("forgotten")));
    EncryptedRepo::Options options;
    options.keychain = &v.keychain;
    options.registerAsGlobalNow = false;
    options.newKeyIterations = kCheapIterations;
    EncryptedRepo locked([](const QString&) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                         [&](QString path, QString text) { return v.files.writeAtomic(path, text); }, options);
    EXPECT_EQ(failureOf([&] { run(locked.init(v.root)); }), QStringLiteral("password_incorrect"));
    const auto recovered = run(locked.unwrapMkWithRecoveryKey(second));
    ASSERT_TRUE(recovered.has_value());
    run(locked.changeMasterPasswordWithMk(*recovered, kNew));
    EXPECT_FALSE(locked.recoveryBlock().has_value());
    EXPECT_FALSE(run(locked.unwrapMkWithRecoveryKey(second)).has_value());
    ASSERT_TRUE(v.opensWith(kNew));
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
    EXPECT_FALSE(v.opensWith(kOld));
}

TEST_F(KeyChangeTest, MalformedRecoveryBlocks)
{
    auto withBlock = [&](const ojson& block) {
        ojson file = ojson::parse(bytesOf(v.at("mk.json")).toStdString());
        file["wrapsVersion"] = 2;
        file["recovery"] = block;
        put(v.at("mk.json"), QByteArray::fromStdString(file.dump()));
        put(v.at(".keyguard/mk.sealed"), QByteArray::fromStdString(file.dump())); // keep the seal agreeing
        v.open(kOld);
    };
    const QString key = RecoveryKey::encode(RecoveryKey::generate());
    const std::string salt = VaultCrypto::b64e(VaultCrypto::randBytes(16)).toStdString();
    withBlock({{"salt", salt}, {"iter", 300000}, {"kdf", "pbkdf2-hmac-sha256"},
               {"wrapped_mk", VaultCrypto::b64e(VaultCrypto::randBytes(27)).toStdString()}});
    EXPECT_FALSE(run(v.repo->unwrapMkWithRecoveryKey(key)).has_value()); // too short to hold a tag
    withBlock({{"salt", salt}, {"iter", 50}, {"kdf", "pbkdf2-hmac-sha256"},
               {"wrapped_mk", VaultCrypto::b64e(VaultCrypto::randBytes(60)).toStdString()}});
    EXPECT_EQ(failureOf([&] { run(v.repo->unwrapMkWithRecoveryKey(key)); }), QStringLiteral("kdf_iterations_out_of_range"));
    withBlock({{"salt", salt}, {"kdf", "pbkdf2-hmac-sha256"}});
    EXPECT_NE(failureOf([&] { run(v.repo->unwrapMkWithRecoveryKey(key)); }), QStringLiteral("<no error>"));
}

TEST_F(KeyChangeTest, RemoteRotationIsAdoptedOnlyWhenTheNewKeyProvesItself)
{
    MkKdfParams params = MkKdfParams::newDefault();
    params.iter = kCheapIterations;
    const SecretKey newMk = run(VaultCrypto::deriveMk(kNew, params));
    ojson remoteFile = params.toJson();
    remoteFile["wrapsVersion"] = 2.0;
    // A key file this program could not open again is refused, not written.
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(QString::fromStdString(remoteFile.dump()), std::nullopt, newMk, params)));
    remoteFile["wrapsVersion"] = 3;
    const QString remoteText = QString::fromStdString(remoteFile.dump());

    // No records with a key wrap and no probe: nothing to check against, adopted.
    EXPECT_TRUE(run(v.repo->acceptRemoteRotation(remoteText, std::nullopt, newMk, params)));
    EXPECT_EQ(v.repo->mkWrapsVersion(), 3);
    EXPECT_EQ(readText(v.at("mk.json")), remoteText); // written as received
    ASSERT_TRUE(v.opensWith(kNew));

    const QString a = v.addNote(QStringLiteral("alpha"));
    MkKdfParams next = MkKdfParams::newDefault();
    next.iter = kCheapIterations;
    const SecretKey nextMk = run(VaultCrypto::deriveMk(QStringLiteral("third"), next));
    const QString nextText = QString::fromStdString(next.toJson().dump());
    const auto before = fileTreeOf(v.root);
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(nextText, std::nullopt, nextMk, next)));
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(nextText, VaultCrypto::encryptTextWithDek(newMk, "meta"), nextMk, next)));
    MkKdfParams tooFew = next;
    tooFew.iter = 1000;
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(QString::fromStdString(tooFew.toJson().dump()),
                                                  VaultCrypto::encryptTextWithDek(nextMk, "meta"), nextMk, tooFew)));
    // A key file that names other parameters than the key came from would lock the vault.
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(remoteText, VaultCrypto::encryptTextWithDek(nextMk, "meta"), nextMk, next)));
    EXPECT_FALSE(run(v.repo->acceptRemoteRotation(QStringLiteral("not json"), VaultCrypto::encryptTextWithDek(nextMk, "meta"), nextMk, next)));
    EXPECT_EQ(fileTreeOf(v.root), before);

    EXPECT_TRUE(run(v.repo->acceptRemoteRotation(nextText, VaultCrypto::encryptTextWithDek(nextMk, "meta"), nextMk, next)));
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
    EXPECT_EQ(filesOpeningUnder(newMk, v.root), QStringList());
    ASSERT_TRUE(v.opensWith(QStringLiteral("third")));
    EXPECT_EQ(v.readNote(a), QStringLiteral("alpha"));
}

TEST_F(KeyChangeTest, JournalLeftoversAtOpen)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    const QByteArray keyFile = bytesOf(v.at("mk.json"));
    const QByteArray index = bytesOf(v.at("index.json.enc"));

    // Copies without the journal: an interrupted begin or end; deleted, nothing restored.
    put(v.at(".keyguard/rotation.mk.old"), "stale");
    put(v.at(".keyguard/rotation.old/vault.dek.sealed"), "stale");
    ASSERT_TRUE(v.opensWith(kOld));
    EXPECT_TRUE(v.keyguardFiles(QStringLiteral("rotation*")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(v.at(".keyguard/rotation.old")));
    EXPECT_EQ(bytesOf(v.at("mk.json")), keyFile);

    // The journal with only the key file copy: only mk.json comes back.
    run(v.repo->changeMasterPassword(kOld, kNew));
    const QByteArray newIndex = bytesOf(v.at("index.json.enc"));
    put(v.at(".keyguard/rotation.mk.old"), keyFile);
    put(v.at(".keyguard/rotation.journal"), R"({"v":1})");
    v.repo.reset();
    EXPECT_FALSE(v.opensWith(kNew)); // the old key file is back, the index is the new one
    EXPECT_EQ(bytesOf(v.at("mk.json")), keyFile);
    EXPECT_EQ(bytesOf(v.at("index.json.enc")), newIndex);
    EXPECT_TRUE(v.keyguardFiles(QStringLiteral("rotation*")).isEmpty());
    Q_UNUSED(index);
    Q_UNUSED(a);
}

// ---- crashes ----

// Runs in a child process started by the crash test: changes the password and, when
// asked, kills itself with SIGKILL right after a given step.
TEST(KeyChangeCrashChild, Run)
{
    const QString root = qEnvironmentVariable("ZN_KEYCHANGE_VAULT");
    if (root.isEmpty())
        GTEST_SKIP() << "only run by the crash test";
    KeyVault v(root);
    v.open(qEnvironmentVariable("ZN_KEYCHANGE_OLD"));
    const QString killAt = qEnvironmentVariable("ZN_KEYCHANGE_KILL_AT");
    v.repo->setKeyChangeStepHook([killAt](const QString& step) {
        if (step == killAt)
            ::raise(SIGKILL);
    });
    fputs("ready\n", stdout);
    fflush(stdout);
    run(v.repo->changeMasterPassword(qEnvironmentVariable("ZN_KEYCHANGE_OLD"), qEnvironmentVariable("ZN_KEYCHANGE_NEW")));
    ::raise(SIGKILL); // the parent expects a killed child either way
}

// The password change is killed at every step and at random moments; afterwards the
// vault opens with exactly one of the two passwords and every note decrypts.
TEST(KeyChangeCrash, KilledChangeLeavesExactlyOnePasswordAndEveryNote)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/vault");
    QStringList notes;
    QString current = QStringLiteral("pw-0");
    {
        KeyVault v(root);
        v.open(current);
        for (int i = 0; i < 3; ++i)
            notes.append(v.addNote(QStringLiteral("note %1").arg(i)));
        putDecorationBlob(v, QByteArray("img"));
    }
    const QStringList steps = {QStringLiteral("journal"), QStringLiteral("vault_dek"), QStringLiteral("decoration_blobs"),
                               QStringLiteral("memory"), QStringLiteral("key_file"), QStringLiteral("index"),
                               QStringLiteral("snapshots"), QStringLiteral("backups"), QStringLiteral("done")};
    QRandomGenerator rng(20240607);
    int changed = 0;
    int rolledBack = 0;
    const int rounds = 36;
    for (int round = 0; round < rounds; ++round) {
        const QString next = QStringLiteral("pw-%1").arg(round + 1);
        const bool byStep = round < steps.size() * 2;
        const QString killAt = byStep ? steps[round % steps.size()] : QStringLiteral("never");
        SCOPED_TRACE(QStringLiteral("round %1, kill at %2").arg(round).arg(killAt).toStdString());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZN_KEYCHANGE_VAULT"), root);
        env.insert(QStringLiteral("ZN_KEYCHANGE_OLD"), current);
        env.insert(QStringLiteral("ZN_KEYCHANGE_NEW"), next);
        env.insert(QStringLiteral("ZN_KEYCHANGE_KILL_AT"), killAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeyChangeCrashChild.Run")});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (!byStep) {
            ASSERT_TRUE(child.waitForReadyRead(20000));
            QThread::usleep(rng.bounded(0, 60000));
            child.kill(); // SIGKILL
        }
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        KeyVault v(root);
        const bool oldOpens = v.opensWith(current);
        for (int i = 0; oldOpens && i < notes.size(); ++i)
            EXPECT_EQ(v.readNote(notes[i]), QStringLiteral("note %1").arg(i));
        v.repo.reset();
        const bool newOpens = v.opensWith(next);
        for (int i = 0; newOpens && i < notes.size(); ++i)
            EXPECT_EQ(v.readNote(notes[i]), QStringLiteral("note %1").arg(i));
        ASSERT_NE(oldOpens, newOpens) << "exactly one password must open the vault";
        EXPECT_TRUE(v.keyguardFiles(QStringLiteral("rotation*")).isEmpty());
        if (newOpens) {
            current = next;
            ++changed;
        } else {
            ++rolledBack;
        }
    }
    // Both outcomes were reached: kills before the end roll back, kills after it stand.
    EXPECT_GT(changed, 0);
    EXPECT_GT(rolledBack, 0);
}
