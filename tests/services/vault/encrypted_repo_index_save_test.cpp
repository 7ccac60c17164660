// Index saves that overlap each other, inserts and the closing of the vault.
#include "services/vault_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QCoro/QCoroFuture>

using namespace zn;
using namespace zn::test;

namespace {

IndexRecord indexRecordNamed(const QString& id)
{
    IndexRecord r;
    r.id = id;
    r.title = QStringLiteral("Title of ") + id;
    r.createdMs = 1000;
    r.updatedMs = 1000;
    return r;
}

// Runs the event loop until the condition holds or two seconds passed.
bool pumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void pumpFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// A repository whose next index write can be held at the writer until released.
class IndexSaveTest : public VaultFixture {
protected:
    bool holdNextIndexWrite = false;
    bool writeHeld = false;
    int indexWritesStarted = 0;
    QPromise<void> gate;

    void SetUp() override
    {
        VaultFixture::SetUp();
        repo.reset();
        repo = openGated();
    }

    std::unique_ptr<EncryptedRepo> openGated()
    {
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        auto r = std::make_unique<EncryptedRepo>(
            [this](const QString&) -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(password); },
            [this](QString path, QString text) { return gatedWrite(std::move(path), std::move(text)); }, options);
        must(r->init(root()));
        return r;
    }

    QCoro::Task<void> gatedWrite(QString path, QString text)
    {
        if (path.endsWith(QLatin1String("/index.json.enc"))) {
            ++indexWritesStarted;
            if (holdNextIndexWrite) {
                holdNextIndexWrite = false;
                writeHeld = true;
                gate.start();
                QFuture<void> released = gate.future();
                co_await released;
            }
        }
        auto write = files.writeAtomic(path, text);
        co_await write;
    }

    // Starts a task and runs the loop until it waits at the held index write.
    void holdAt(const std::function<void()>& start)
    {
        holdNextIndexWrite = true;
        start();
        ASSERT_TRUE(pumpUntil([this] { return writeHeld; }));
    }

    void release() { gate.finish(); }

    QStringList titlesAfterReopen()
    {
        repo.reset();
        auto reopened = openRepo();
        QStringList titles;
        for (const auto& r : must(reopened->list()))
            titles.append(r->title);
        return titles;
    }
};

TEST_F(IndexSaveTest, RecordInsertedDuringASaveSurvivesAReload)
{
    QCoro::Task<void> save;
    holdAt([&] { save = repo->saveIndexPublic(); });
    repo->insertIndexRecord(indexRecordNamed(QStringLiteral("late")));
    release();
    must(std::move(save));

    // A reload keeps inserts not yet on disk; the saved state then holds the record.
    EXPECT_FALSE(must(repo->hasIndexRecord(QStringLiteral("nowhere"))));
    EXPECT_TRUE(must(repo->hasIndexRecord(QStringLiteral("late"))));
    must(repo->saveIndexPublic());
    EXPECT_TRUE(titlesAfterReopen().contains(QStringLiteral("Title of late")));
}

TEST_F(IndexSaveTest, SavesStartedBackToBackLeaveTheNewerIndex)
{
    const auto note = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("first")));
    QCoro::Task<void> older;
    holdAt([&] { older = repo->saveIndexPublic(); });
    auto newer = repo->updateIndexMeta(note->id, [](IndexRecord& r) { r.title = QStringLiteral("second"); });
    // Time for the newer save to reach the file, were it not waiting for the older one.
    pumpFor(200);
    release();
    must(std::move(older));
    must(std::move(newer));
    EXPECT_EQ(titlesAfterReopen(), QStringList{QStringLiteral("second")});
}

TEST_F(IndexSaveTest, ClosingTheVaultDuringASaveIsSafe)
{
    must(repo->create(QStringLiteral("note"), {}, QStringLiteral("kept")));
    QCoro::Task<void> save;
    holdAt([&] { save = repo->saveIndexPublic(); });
    repo.reset();
    release();
    EXPECT_EQ(failureOf([&] { must(std::move(save)); }), QStringLiteral("closed"));
    pumpFor(100);
    EXPECT_TRUE(titlesAfterReopen().contains(QStringLiteral("kept")));
}

TEST_F(IndexSaveTest, ClosingTheVaultDuringTheDeferredSaveOfAReloadIsSafe)
{
    must(repo->create(QStringLiteral("note"), {}, QStringLiteral("kept")));
    repo->insertIndexRecord(indexRecordNamed(QStringLiteral("pending")));
    holdNextIndexWrite = true;
    // The reload keeps the pending record and saves it without waiting.
    EXPECT_FALSE(must(repo->hasIndexRecord(QStringLiteral("nowhere"))));
    ASSERT_TRUE(pumpUntil([this] { return writeHeld; }));
    repo.reset();
    release();
    pumpFor(200);
    EXPECT_TRUE(titlesAfterReopen().contains(QStringLiteral("kept")));
}

TEST_F(IndexSaveTest, ClosingTheVaultBeforeAWaitingSaveRunsIsSafe)
{
    const auto note = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("kept")));
    QCoro::Task<void> first;
    holdAt([&] { first = repo->saveIndexPublic(); });
    auto second = repo->updateIndexMeta(note->id, [](IndexRecord& r) { r.pinned = true; });
    repo.reset();
    release();
    EXPECT_EQ(failureOf([&] { must(std::move(first)); }), QStringLiteral("closed"));
    EXPECT_EQ(failureOf([&] { must(std::move(second)); }), QStringLiteral("closed"));
}
