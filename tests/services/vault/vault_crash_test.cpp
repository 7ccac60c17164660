// Durability of the vault under a writer that dies at random moments: a child process
// (this test program again, started with ZN_VAULT_CRASH_CHILD) creates, writes, renames,
// attaches, trashes and restores notes in a loop and journals each step before and after
// it; the parent kills it with SIGKILL, opens the vault and checks every note against
// the journal.
#include "services/vault_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <map>
#include <set>

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

const char* kChildEnv = "ZN_VAULT_CRASH_CHILD";
const QString kPassword = QStringLiteral("crash test");

QString noteText(const QString& id, qint64 version)
{
    const QString unit = QStringLiteral("v%1:%2;").arg(version).arg(id);
    const int length = int((version * 7919) % 12000) + 40; // both sides of the worker threshold
    QString text;
    while (text.size() < length)
        text += unit;
    return text;
}

QByteArray attachmentBytes(const QString& id, const QString& name, qint64 version)
{
    const QByteArray unit = QStringLiteral("%1/%2/%3|").arg(id, name).arg(version).toUtf8();
    const int length = int((version * 104729) % 200000) + 10;
    QByteArray bytes;
    bytes.reserve(length + unit.size());
    while (bytes.size() < length)
        bytes += unit;
    return bytes;
}

ojson noteDocument(const QString& id, qint64 version)
{
    ojson j = ojson::object();
    j["format"] = "duzovu.primary";
    j["note_id"] = id.toStdString();
    j["version"] = version;
    j["doc"] = {{"root", {"b"}}, {"blocks", {{"b", {{"text", noteText(id, version).toStdString()}}}}}};
    return j;
}

std::unique_ptr<EncryptedRepo> openVault(const QString& dir, FileService& files, VaultKeychain& keychain)
{
    EncryptedRepo::Options options;
    options.keychain = &keychain;
    options.registerAsGlobalNow = false;
    auto repo = std::make_unique<EncryptedRepo>(
        [](const QString&) -> QCoro::Task<std::optional<QString>> { co_return kPassword; },
        [&files](QString path, QString text) { return files.writeAtomic(path, text); }, options);
    must(repo->init(dir));
    return repo;
}

// ---- the child ----

class Journal {
public:
    explicit Journal(const QString& path)
        : _fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~Journal() { ::close(_fd); }
    // One write call per line: a kill never leaves half a line behind a whole one.
    void line(const QString& text)
    {
        const QByteArray bytes = text.toUtf8() + '\n';
        if (::write(_fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            std::abort();
    }

private:
    int _fd;
};

QCoro::Task<void> childLoop(EncryptedRepo* repo, Journal* journal, qint64 versionBase, quint32 seed)
{
    QRandomGenerator rng(seed);
    qint64 version = versionBase;
    for (;;) {
        auto liveTask = repo->list();
        const QList<EncryptedRepo::RecordPtr> live = co_await liveTask;
        auto trashTask = repo->listTrash();
        const QList<EncryptedRepo::RecordPtr> trashed = co_await trashTask;
        const int pick = int(rng.bounded(100));
        ++version;
        if (live.isEmpty() || (pick < 8 && live.size() + trashed.size() < 10)) {
            journal->line(QStringLiteral("B C"));
            auto create = repo->create(QStringLiteral("note"), {}, QStringLiteral("created"));
            const auto record = co_await create;
            journal->line(QStringLiteral("E C ") + record->id);
            continue;
        }
        const QString id = live.at(int(rng.bounded(int(live.size()))))->id;
        if (pick < 50) {
            journal->line(QStringLiteral("B W %1 %2").arg(id).arg(version));
            auto write = repo->writePrimaryJson(id, noteDocument(id, version));
            co_await write;
        } else if (pick < 65) {
            journal->line(QStringLiteral("B T %1 title-%2").arg(id).arg(version));
            auto rename = repo->updateIndexMeta(
                id, [version](IndexRecord& r) { r.title = QStringLiteral("title-%1").arg(version); });
            co_await rename;
        } else if (pick < 80) {
            const QString name = QStringLiteral("att%1.bin").arg(rng.bounded(3));
            journal->line(QStringLiteral("B A %1 %2 %3").arg(id, name).arg(version));
            auto attach = repo->saveAttachment(attachmentBytes(id, name, version), id, name);
            co_await attach;
        } else if (pick < 90 || trashed.isEmpty()) {
            journal->line(QStringLiteral("B X %1").arg(id));
            auto trash = repo->moveToTrash(id);
            co_await trash;
        } else {
            const QString back = trashed.at(int(rng.bounded(int(trashed.size()))))->id;
            journal->line(QStringLiteral("B R %1").arg(back));
            auto restore = repo->restoreFromTrash(back);
            co_await restore;
        }
        journal->line(QStringLiteral("E"));
    }
}

// ---- the parent's reading of the journal ----

// What a note may hold after a kill: any value of a set (a step cut short by a kill may
// or may not have landed).
struct Expected {
    std::set<qint64> versions = {0}; // 0: the document create wrote
    std::set<QString> titles = {QStringLiteral("created")};
    std::set<bool> trashed = {false};
    std::map<QString, std::set<qint64>> attachments;
};

struct JournalModel {
    std::map<QString, Expected> notes;
    int interruptedCreates = 0;

    static JournalModel read(const QString& path)
    {
        JournalModel m;
        QStringList pending;
        auto settle = [&m](const QStringList& op, bool certain) {
            if (op.isEmpty())
                return;
            const QString kind = op.value(1);
            if (kind == QLatin1String("C")) {
                if (!certain)
                    ++m.interruptedCreates;
                return;
            }
            Expected& e = m.notes[op.value(2)];
            auto apply = [certain](auto& set, auto value) {
                if (certain)
                    set.clear();
                set.insert(value);
            };
            if (kind == QLatin1String("W"))
                apply(e.versions, op.value(3).toLongLong());
            else if (kind == QLatin1String("T"))
                apply(e.titles, op.value(3));
            else if (kind == QLatin1String("A"))
                apply(e.attachments[op.value(3)], op.value(4).toLongLong());
            else if (kind == QLatin1String("X"))
                apply(e.trashed, true);
            else if (kind == QLatin1String("R"))
                apply(e.trashed, false);
        };
        const QList<QByteArray> lines = fileBytes(path).split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i) { // the last piece has no newline
            const QStringList parts = QString::fromUtf8(lines[i]).split(u' ');
            if (parts.first() == QLatin1String("S")) {
                settle(pending, false);
                pending.clear();
            } else if (parts.first() == QLatin1String("B")) {
                pending = parts;
            } else if (parts.first() == QLatin1String("E")) {
                if (parts.value(1) == QLatin1String("C"))
                    m.notes[parts.value(2)];
                else
                    settle(pending, true);
                pending.clear();
            }
        }
        settle(pending, false);
        return m;
    }
};

} // namespace

TEST(VaultCrashChild, WriterLoop)
{
    const QString dir = qEnvironmentVariable(kChildEnv);
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the child of VaultCrash.KilledWriterNeverLeavesAHalfWrittenVault";
    InMemoryCredentialStore store;
    VaultKeychain keychain(&store);
    FileService files;
    auto repo = openVault(dir, files, keychain);
    Journal journal(dir + QStringLiteral(".journal"));
    journal.line(QStringLiteral("S"));
    std::printf("READY\n");
    std::fflush(stdout);
    const qint64 base = qEnvironmentVariable("ZN_VAULT_CRASH_BASE").toLongLong();
    const quint32 seed = quint32(qEnvironmentVariable("ZN_VAULT_CRASH_SEED").toUInt());
    must(childLoop(repo.get(), &journal, base, seed));
}

TEST(VaultCrash, KilledWriterNeverLeavesAHalfWrittenVault)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("vault"));
    const QString journalPath = dir + QStringLiteral(".journal");
    {
        MkKdfParams p = MkKdfParams::newDefault();
        p.iter = VaultCrypto::kMinIterations;
        putFile(dir + QStringLiteral("/mk.json"), QByteArray::fromStdString(p.toJson().dump()));
    }
    InMemoryCredentialStore store;
    VaultKeychain keychain(&store);
    FileService files;
    openVault(dir, files, keychain); // the vault exists before the first child

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    constexpr int kKills = 60;
    int checkedNotes = 0;
    for (int run = 0; run < kKills; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildEnv), dir);
        env.insert(QStringLiteral("ZN_VAULT_CRASH_BASE"), QString::number(qint64(run + 1) * 1000000));
        env.insert(QStringLiteral("ZN_VAULT_CRASH_SEED"), QString::number(rng.generate()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VaultCrashChild.WriterLoop")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("READY") && child.state() == QProcess::Running && child.waitForReadyRead(10000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("READY")) << out.toStdString();
        QThread::usleep(rng.bounded(1000, 120000)); // let it work, then kill it mid-step
        ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        // The vault opens and agrees with the journal.
        SCOPED_TRACE(run);
        auto repo = openVault(dir, files, keychain);
        const JournalModel model = JournalModel::read(journalPath);
        auto records = must(repo->list()) + must(repo->listTrash());
        QSet<QString> recorded;
        int unjournaled = 0; // a create that landed just before the kill, unknown to the journal
        for (const auto& record : std::as_const(records)) {
            const QString id = record->id;
            recorded.insert(id);
            const auto it = model.notes.find(id);
            if (it == model.notes.end())
                ++unjournaled;
            const Expected e = it != model.notes.end() ? it->second : Expected{};
            EXPECT_TRUE(e.trashed.count(record->trashed)) << id.toStdString();
            EXPECT_TRUE(e.titles.count(record->title)) << record->title.toStdString();
            const QString where = record->trashed ? QStringLiteral("/.trash/") : QStringLiteral("/notes/");
            EXPECT_TRUE(QFileInfo::exists(dir + where + id + QStringLiteral(".json.enc"))) << id.toStdString();

            const auto pj = must(repo->readPrimaryJson(id));
            ASSERT_TRUE(pj);
            const qint64 version = pj->value("version", qint64(0));
            EXPECT_TRUE(e.versions.count(version)) << id.toStdString() << " holds version " << version;
            if (version > 0) {
                EXPECT_EQ(QString::fromStdString((*pj)["doc"]["blocks"]["b"]["text"].get<std::string>()),
                          noteText(id, version));
            }
            for (const QString& name : must(repo->listAttachmentNames(id))) {
                const QByteArray bytes = must(repo->readAttachment(id, name));
                const auto expected = e.attachments.find(name);
                ASSERT_NE(expected, e.attachments.end()) << name.toStdString();
                bool matches = false;
                for (qint64 v : expected->second)
                    matches = matches || bytes == attachmentBytes(id, name, v);
                EXPECT_TRUE(matches) << id.toStdString() << "/" << name.toStdString();
            }
            ++checkedNotes;
        }
        // A note file without a record can only be a create cut short before its index save.
        int orphans = 0;
        for (const QString& folder : {QStringLiteral("/notes"), QStringLiteral("/.trash")})
            for (const QString& f : QDir(dir + folder).entryList({QStringLiteral("*.json.enc")}, QDir::Files))
                orphans += recorded.contains(f.chopped(9)) ? 0 : 1;
        EXPECT_LE(orphans + unjournaled, model.interruptedCreates);
        if (HasFailure())
            break;
    }
    EXPECT_GT(checkedNotes, kKills);
    std::printf("[VaultCrash] %d kills, %d note checks, %lld ms\n", kKills, checkedNotes, qint64(clock.elapsed()));
}
