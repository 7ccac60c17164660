#include "services/vault/encrypted_repo.h"

#include "core/in_memory_credential_store.h"
#include "services/vault/vault_keychain.h"
#include "services/vault/file_service.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using ojson = nlohmann::ordered_json;
using zn::test::runTask;

namespace {


QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void setAge(const QString& path, qint64 seconds)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// Every file of a folder with its content, to show that a refused open changed nothing.
QMap<QString, QByteArray> repoTreeOf(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), readAll(path));
    }
    return out;
}

IndexRecord recordNamed(const QString& id)
{
    IndexRecord r;
    r.id = id;
    r.title = QStringLiteral("Title of ") + id;
    r.createdMs = 1000;
    r.updatedMs = 1000;
    return r;
}

QString codeOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const VaultError& e) {
        return e.code().isEmpty() ? e.message() : e.code();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class VaultTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    InMemoryCredentialStore store;
    VaultKeychain keychain{&store};
    FileService files;
    QStringList prompts;
    QList<std::optional<QString>> answers;

    QString root() const { return tmp.path() + QStringLiteral("/vault"); }
    QString at(const QString& rel) const { return root() + QLatin1Char('/') + rel; }

    // A key file at the lowest accepted iteration count keeps each derivation cheap.
    MkKdfParams writeCheapKeyFile(qint64 iter = VaultCrypto::kMinIterations)
    {
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = iter;
        writeAll(at(QStringLiteral("mk.json")), QByteArray::fromStdString(p.toJson().dump()));
        return p;
    }

    std::unique_ptr<EncryptedRepo> makeRepo()
    {
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        return std::make_unique<EncryptedRepo>(
            [this](const QString& prompt) -> QCoro::Task<std::optional<QString>> {
                prompts.append(prompt);
                co_return answers.isEmpty() ? std::nullopt : answers.takeFirst();
            },
            [this](QString path, QString text) { return files.writeAtomic(path, text); }, options);
    }

    std::unique_ptr<EncryptedRepo> open(std::optional<QString> password)
    {
        answers = {password};
        auto repo = makeRepo();
        runTask(repo->init(root()));
        return repo;
    }

    QString openError(std::optional<QString> password)
    {
        answers = {password};
        auto repo = makeRepo();
        return codeOf([&] { runTask(repo->init(root())); });
    }

    // A cheap vault holding the given records, closed again.
    void createVault(const QStringList& ids, const QString& password = QStringLiteral("right"))
    {
        writeCheapKeyFile();
        auto repo = open(password);
        for (const QString& id : ids)
            repo->insertIndexRecord(recordNamed(id));
        runTask(repo->saveIndexPublic());
    }

    static QStringList idsOf(const QList<EncryptedRepo::RecordPtr>& records)
    {
        QStringList ids;
        for (const auto& r : records)
            ids.append(r->id);
        return ids;
    }
};

TEST_F(VaultTest, NewVaultGetsItsLayoutAndDefaultKeyFile)
{
    auto repo = open(QStringLiteral("any password"));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Set vault password for new vault")});
    for (const char* dir : {"notes", "notes/attachments", ".trash", ".keyguard/index_snapshots"})
        EXPECT_TRUE(QFileInfo(at(QLatin1String(dir))).isDir()) << dir;
    const QByteArray mk = readAll(at(QStringLiteral("mk.json")));
    const ojson mkJson = ojson::parse(mk.toStdString());
    EXPECT_EQ(mkJson.size(), 3u);
    EXPECT_EQ(mkJson["iter"], 600000);
    EXPECT_EQ(mkJson["kdf"], "pbkdf2-hmac-sha256");
    EXPECT_EQ(readAll(at(QStringLiteral(".keyguard/vault_id"))), VaultCrypto::sha256Hex(mk).toLatin1());
    EXPECT_TRUE(QDir(at(QStringLiteral(".keyguard/index_snapshots"))).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral(".keyguard/vault.dek.sealed"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral(".keyguard/mk.sealed"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral(".keyguard/mk.fingerprint"))));
    const QString index = QString::fromUtf8(readAll(at(QStringLiteral("index.json.enc"))));
    EXPECT_EQ(QString::fromStdString(VaultCrypto::decryptAndParse(repo->masterKey(), index).dump()),
              QStringLiteral(R"({"version":1,"items":[]})"));
    EXPECT_EQ(&EncryptedRepo::to(), repo.get());
    repo.reset();
    EXPECT_FALSE(EncryptedRepo::hasGlobal());
}

TEST_F(VaultTest, CreateLockAndUnlockWithRightAndWrongPassword)
{
    createVault({QStringLiteral("n1"), QStringLiteral("n2")});
    const auto before = repoTreeOf(root());

    prompts.clear();
    auto repo = open(QStringLiteral("right"));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Enter vault password to unlock")});
    EXPECT_EQ(idsOf(runTask(repo->list())), (QStringList{QStringLiteral("n2"), QStringLiteral("n1")}));
    repo.reset(); // locking drops the instance

    EXPECT_EQ(openError(QStringLiteral("wrong")), QStringLiteral("password_incorrect"));
    EXPECT_EQ(openError(std::nullopt), QStringLiteral("password_incorrect"));
    EXPECT_EQ(openError(QString()), QStringLiteral("password_incorrect"));
    EXPECT_EQ(repoTreeOf(root()), before);
}

TEST_F(VaultTest, LockedRepositoryRefusesMasterKeyWork)
{
    auto repo = makeRepo();
    EXPECT_EQ(codeOf([&] { runTask(repo->encryptWithMk(QStringLiteral("x"))); }), QStringLiteral("locked"));
    EXPECT_FALSE(runTask(repo->decryptWithMk(QStringLiteral("x"))).has_value());
    EXPECT_TRUE(runTask(repo->list()).isEmpty()); // asks, gets nothing, never fails

    writeCheapKeyFile();
    repo = open(QStringLiteral("pw"));
    const QString env = runTask(repo->encryptWithMk(QStringLiteral("chat")));
    EXPECT_EQ(runTask(repo->decryptWithMk(env)), std::optional<QString>(QStringLiteral("chat")));
    EXPECT_FALSE(runTask(repo->decryptWithMk(env.left(env.size() - 3) + QStringLiteral("\"}"))).has_value());
}

TEST_F(VaultTest, IterationCountsOutsideBoundsAreRefusedBeforeThePrompt)
{
    for (qint64 iter : {qint64(1000), qint64(99999), qint64(10000001), qint64(2000000000)}) {
        writeCheapKeyFile(iter);
        prompts.clear();
        EXPECT_EQ(openError(QStringLiteral("pw")), QStringLiteral("kdf_iterations_out_of_range")) << iter;
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("index.json.enc"))));
    }
}

TEST_F(VaultTest, MissingIndexTakesNoPasswordUnlessTheVaultIsBrandNew)
{
    // Brand new: a key file and nothing else (a first prompt that was cancelled).
    writeCheapKeyFile();
    EXPECT_EQ(openError(std::nullopt), QStringLiteral("password_incorrect"));
    open(QStringLiteral("first"));

    // A vault with a note whose index went missing.
    QDir(root()).removeRecursively();
    createVault({QStringLiteral("n1")});
    writeAll(at(QStringLiteral("notes/n1.json.enc")), "{}");
    auto repo = open(QStringLiteral("right"));
    runTask(repo->saveIndexPublic()); // leaves a snapshot of the first index
    repo.reset();
    QFile::remove(at(QStringLiteral("index.json.enc")));

    prompts.clear();
    EXPECT_EQ(openError(QStringLiteral("anything")), QStringLiteral("index_missing"));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("index.json.enc"))));

    // The refused instance can restore the index from a snapshot, with proof.
    repo = makeRepo();
    EXPECT_THROW(runTask(repo->init(root())), VaultError);
    answers = {QStringLiteral("wrong")};
    EXPECT_FALSE(runTask(repo->recoverIndexFromSnapshot()));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("index.json.enc"))));
    answers = {QStringLiteral("right")};
    EXPECT_TRUE(runTask(repo->recoverIndexFromSnapshot()));
    repo.reset();
    EXPECT_EQ(idsOf(runTask(open(QStringLiteral("right"))->list())), QStringList{QStringLiteral("n1")});
}

TEST_F(VaultTest, TamperedKeyFileIsRestoredFromTheSealOnlyAfterProof)
{
    createVault({QStringLiteral("n1")});
    const QByteArray good = readAll(at(QStringLiteral("mk.json")));
    const QString vaultId = QString::fromLatin1(readAll(at(QStringLiteral(".keyguard/vault_id"))));
    writeAll(at(QStringLiteral(".keyguard/mk.sealed")), good);
    writeCheapKeyFile(); // new salt: keys derived from it open nothing
    const QByteArray tampered = readAll(at(QStringLiteral("mk.json")));

    for (bool keychainHasFingerprint : {true, false}) {
        SCOPED_TRACE(keychainHasFingerprint);
        writeAll(at(QStringLiteral("mk.json")), tampered);
        if (keychainHasFingerprint)
            runTask(store.write(VaultKeychain::mkFpKeyFor(vaultId), VaultCrypto::sha256Hex(good)));
        else
            runTask(store.remove(VaultKeychain::mkFpKeyFor(vaultId)));

        // A wrong password proves nothing: the key file is left as it is.
        EXPECT_EQ(openError(QStringLiteral("wrong")), QStringLiteral("password_incorrect"));
        EXPECT_EQ(readAll(at(QStringLiteral("mk.json"))), tampered);

        auto repo = open(QStringLiteral("right"));
        EXPECT_EQ(readAll(at(QStringLiteral("mk.json"))), good);
        EXPECT_EQ(idsOf(runTask(repo->list())), QStringList{QStringLiteral("n1")});
    }
}

TEST_F(VaultTest, SealedKeyFileThatDoesNotProveItselfIsNotCopied)
{
    createVault({QStringLiteral("n1")});
    const QByteArray good = readAll(at(QStringLiteral("mk.json")));
    // A planted seal whose key opens nothing; the current key file is the real one.
    MkKdfParams planted = MkKdfParams::newDefault();
    planted.iter = VaultCrypto::kMinIterations;
    writeAll(at(QStringLiteral(".keyguard/mk.sealed")), QByteArray::fromStdString(planted.toJson().dump()));
    auto repo = open(QStringLiteral("right"));
    EXPECT_EQ(readAll(at(QStringLiteral("mk.json"))), good);
}

TEST_F(VaultTest, OlderPlainIndexIsProvedThenEncrypted)
{
    const MkKdfParams params = writeCheapKeyFile();
    const SecretKey mk = VaultCrypto::deriveMkBlocking(QStringLiteral("right"), params);
    IndexRecord r = recordNamed(QStringLiteral("old"));
    r.wraps["mk"] = VaultCrypto::wrapDek(mk, SecretKey(VaultCrypto::randBytes(32))).toJson();
    ojson index = ojson::object();
    index["version"] = 1;
    index["items"] = ojson::array({r.toJson()});
    const QByteArray plain = QByteArray::fromStdString(index.dump()).toBase64();
    writeAll(at(QStringLiteral("index.json.enc")), plain);

    EXPECT_EQ(openError(QStringLiteral("wrong")), QStringLiteral("password_incorrect"));
    EXPECT_EQ(readAll(at(QStringLiteral("index.json.enc"))), plain);

    auto repo = open(QStringLiteral("right"));
    EXPECT_EQ(idsOf(runTask(repo->list())), QStringList{QStringLiteral("old")});
    const QString stored = QString::fromUtf8(readAll(at(QStringLiteral("index.json.enc"))));
    EXPECT_TRUE(VaultCrypto::looksLikeEnvelope(stored));
    // The plain index is not kept as a snapshot.
    EXPECT_TRUE(QDir(at(QStringLiteral(".keyguard/index_snapshots"))).isEmpty());
}

TEST_F(VaultTest, UnopenableVaultDataKeyIsNeverOverwritten)
{
    createVault({});
    const QString sealed = at(QStringLiteral(".keyguard/vault.dek.sealed"));
    const QByteArray foreign = QByteArray::fromStdString(
        VaultCrypto::wrapDek(SecretKey(QByteArray(32, 'x')), SecretKey(QByteArray(32, 'd'))).toJson().dump());

    // With a blob in the vault the file stays exactly as it is and the problem is reported.
    writeAll(sealed, foreign);
    writeAll(at(QStringLiteral("derived/cache.enc.json")), "{}");
    auto repo = open(QStringLiteral("right"));
    EXPECT_TRUE(repo->vaultDekProblem().has_value());
    EXPECT_EQ(readAll(sealed), foreign);
    repo.reset();

    // Without blobs the old file is set aside and a new key is made.
    QDir(at(QStringLiteral("derived"))).removeRecursively();
    repo = open(QStringLiteral("right"));
    EXPECT_TRUE(repo->vaultDekProblem().has_value());
    const QStringList aside = QDir(at(QStringLiteral(".keyguard"))).entryList({QStringLiteral("vault.dek.sealed.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(at(QStringLiteral(".keyguard/") + aside.first())), foreign);
    const Wrapped fresh = Wrapped::fromJson(ojson::parse(readAll(sealed).toStdString()));
    EXPECT_EQ(VaultCrypto::unwrapDek(repo->masterKey(), fresh).size(), 32);
    repo.reset();
    EXPECT_FALSE(open(QStringLiteral("right"))->vaultDekProblem().has_value());
}

TEST_F(VaultTest, DamagedIndexIsRecoveredFromNewestGoodSnapshot)
{
    writeCheapKeyFile();
    auto repo = open(QStringLiteral("right"));
    const QString snaps = at(QStringLiteral(".keyguard/index_snapshots/"));
    const QString index = at(QStringLiteral("index.json.enc"));
    // Three generations of the index as snapshots: oldest good, middle good, newest damaged.
    QStringList ids;
    int age = 3 * 3600;
    for (const char* name : {"20240101-000000.enc", "20240102-000000.enc", "20240103-000000.enc"}) {
        ids.prepend(QString::fromLatin1(name).left(8));
        repo->insertIndexRecord(recordNamed(ids.first()));
        runTask(repo->saveIndexPublic());
        writeAll(snaps + QLatin1String(name), readAll(index));
        setAge(snaps + QLatin1String(name), age);
        age -= 3600;
    }
    for (const QString& n : QDir(snaps).entryList(QDir::Files))
        if (!n.startsWith(QLatin1String("2024010")))
            QFile::remove(snaps + n); // the snapshots the saves took themselves
    QByteArray newest = readAll(snaps + QStringLiteral("20240103-000000.enc"));
    newest[newest.size() / 2] = char(newest[newest.size() / 2] ^ 0x04);
    writeAll(snaps + QStringLiteral("20240103-000000.enc"), newest);
    setAge(snaps + QStringLiteral("20240103-000000.enc"), 3600);
    // A snapshot under another key, newer than all: skipped without locking the vault.
    writeAll(snaps + QStringLiteral("20240104-000000.enc"),
             VaultCrypto::encryptTextWithDek(SecretKey(QByteArray(32, 'z')), QStringLiteral(R"({"items":[]})")).toUtf8());
    writeAll(snaps + QStringLiteral("readme.txt"), "not a snapshot");

    writeAll(index, readAll(index).left(40)); // damaged index
    repo.reset();
    EXPECT_EQ(openError(QStringLiteral("right")), QStringLiteral("index_damaged"));
    EXPECT_EQ(openError(QStringLiteral("wrong")), QStringLiteral("password_incorrect"));

    repo = makeRepo();
    answers = {QStringLiteral("right")};
    EXPECT_THROW(runTask(repo->init(root())), VaultError);
    answers = {QStringLiteral("right")};
    EXPECT_TRUE(runTask(repo->recoverIndexFromSnapshot()));
    EXPECT_TRUE(repo->isUnlocked());
    EXPECT_EQ(readAll(index), readAll(snaps + QStringLiteral("20240102-000000.enc")));
    EXPECT_EQ(idsOf(runTask(repo->list())), (QStringList{QStringLiteral("20240102"), QStringLiteral("20240101")}));
    EXPECT_TRUE(QFileInfo::exists(snaps + QStringLiteral("readme.txt")));

    // Nothing to recover from: false, and the index is left alone.
    QDir(snaps).removeRecursively();
    QDir().mkpath(snaps);
    const QByteArray current = readAll(index);
    EXPECT_FALSE(runTask(repo->recoverIndexFromSnapshot()));
    EXPECT_EQ(readAll(index), current);
}

TEST_F(VaultTest, SnapshotsKeepTheTenNewestWithinThirtyDays)
{
    writeCheapKeyFile();
    auto repo = open(QStringLiteral("pw"));
    const QString snaps = at(QStringLiteral(".keyguard/index_snapshots/"));
    EXPECT_TRUE(QDir(snaps).isEmpty()); // the first save of a new vault takes none
    runTask(repo->saveIndexPublic());
    EXPECT_EQ(QDir(snaps).entryList(QDir::Files).size(), 1);

    for (int i = 1; i <= 12; ++i) {
        const QString name = snaps + QStringLiteral("2024010%1-0000%2.enc").arg(i % 9).arg(i, 2, 10, QLatin1Char('0'));
        writeAll(name, "x");
        setAge(name, i * 3600);
    }
    writeAll(snaps + QStringLiteral("old.enc"), "x");
    setAge(snaps + QStringLiteral("old.enc"), 31LL * 24 * 3600);
    writeAll(snaps + QStringLiteral("keep.txt"), "x");
    setAge(snaps + QStringLiteral("keep.txt"), 90LL * 24 * 3600);

    runTask(repo->saveIndexPublic());
    const QStringList left = QDir(snaps).entryList(QDir::Files, QDir::Time);
    EXPECT_EQ(left.filter(QStringLiteral(".enc")).size(), 10);
    EXPECT_FALSE(left.contains(QStringLiteral("old.enc")));
    EXPECT_TRUE(left.contains(QStringLiteral("keep.txt")));
    // The nine newest older ones stay beside the fresh snapshot.
    EXPECT_TRUE(left.contains(QStringLiteral("20240100-000009.enc")));
    EXPECT_FALSE(left.contains(QStringLiteral("20240101-000010.enc")));

    // Older than 30 days goes even when fewer than ten remain.
    for (const QString& n : QDir(snaps).entryList({QStringLiteral("*.enc")}, QDir::Files))
        setAge(snaps + n, 40LL * 24 * 3600);
    runTask(repo->saveIndexPublic());
    EXPECT_EQ(QDir(snaps).entryList({QStringLiteral("*.enc")}, QDir::Files).size(), 1);
}

TEST_F(VaultTest, PendingInsertSurvivesAReloadAndIsSaved)
{
    createVault({QStringLiteral("n1")});
    auto repo = open(QStringLiteral("right"));
    repo->insertIndexRecord(recordNamed(QStringLiteral("fresh-note-id")));
    EXPECT_FALSE(runTask(repo->hasIndexRecord(QStringLiteral("unknown")))); // reloads from disk
    EXPECT_EQ(idsOf(runTask(repo->list())), (QStringList{QStringLiteral("fresh-note-id"), QStringLiteral("n1")}));

    // The load scheduled a save of its own.
    QDeadlineTimer deadline(5000);
    QStringList onDisk;
    while (!deadline.hasExpired() && onDisk.size() < 2) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const ojson j = VaultCrypto::decryptAndParse(repo->masterKey(), QString::fromUtf8(readAll(at(QStringLiteral("index.json.enc")))));
        onDisk.clear();
        for (const ojson& item : j["items"])
            onDisk.append(QString::fromStdString(item["id"].get<std::string>()));
    }
    EXPECT_EQ(onDisk, (QStringList{QStringLiteral("fresh-note-id"), QStringLiteral("n1")}));
}

TEST_F(VaultTest, RecordUpdatesStampTimesAndClampCreationDates)
{
    createVault({QStringLiteral("a"), QStringLiteral("b")});
    qint64 now = 5000;
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.nowMs = [&now] { return now; };
    answers = {QStringLiteral("right")};
    EncryptedRepo repo(
        [this](const QString&) -> QCoro::Task<std::optional<QString>> { co_return answers.isEmpty() ? std::nullopt : answers.takeFirst(); },
        [this](QString p, QString t) { return files.writeAtomic(p, t); }, options);
    runTask(repo.init(root()));

    runTask(repo.batchUpdateMeta({{QStringLiteral("a"), [](IndexRecord& r) { r.pinned = true; }},
                                        {QStringLiteral("zz"), [](IndexRecord& r) { r.pinned = true; }}},
                                       true));
    auto records = runTask(repo.list());
    EXPECT_TRUE(records[1]->pinned);
    EXPECT_EQ(records[1]->updatedMs, 1000);
    runTask(repo.updateIndexMeta(QStringLiteral("b"), [](IndexRecord& r) { r.title = QStringLiteral("B"); }));
    EXPECT_EQ(records[0]->updatedMs, 5000);

    const qint64 withTime = QDateTime(QDate(2020, 5, 1), QTime(14, 30, 5, 250), Qt::LocalTime).toMSecsSinceEpoch();
    struct Case {
        qint64 created;
        QDate date;
        QDateTime expected;
    } cases[] = {
        {withTime, QDate(2021, 3, 3), QDateTime(QDate(2021, 3, 3), QTime(14, 30, 5, 250), Qt::LocalTime)},
        {0, QDate(2021, 3, 3), QDateTime(QDate(2021, 3, 3), QTime(0, 0), Qt::LocalTime)},
        {0, QDate(1965, 6, 1), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime)},
        {0, QDate(2150, 6, 1), QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::LocalTime).addMSecs(-1)},
    };
    for (const Case& c : cases) {
        records[0]->createdMs = c.created;
        runTask(repo.updateCreatedMs(QStringLiteral("b"), c.date));
        EXPECT_EQ(records[0]->createdMs, c.expected.toMSecsSinceEpoch()) << c.date.toString().toStdString();
    }
    EXPECT_EQ(codeOf([&] { runTask(repo.updateCreatedMs(QStringLiteral("none"), QDate(2020, 1, 1))); }),
              QStringLiteral("missing_record"));
}
