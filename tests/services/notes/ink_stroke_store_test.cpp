#include "services/notes/ink_stroke_store.h"
#include "support/test_support.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

QList<ojson> strokesOf(int n)
{
    QList<ojson> out;
    for (int i = 0; i < n; ++i)
        out.append(ojson{{"id", "s" + std::to_string(i)}});
    return out;
}

// Blobs kept in a table, written as JSON: the store's timing and locking are what is tested.
class InkStoreTest : public ::testing::Test {
protected:
    ManualClock clock;
    QHash<QString, QByteArray> blobs;
    QSet<QString> lockedNotes;
    int writes = 0;
    int reads = 0;
    std::unique_ptr<InkStrokeStore> store;

    void SetUp() override
    {
        InkStrokeStore::Hooks h;
        h.read = [this](QString note, QString blob, std::optional<QString>) -> QCoro::Task<QByteArray> {
            ++reads;
            co_return blobs.value(note + QLatin1Char('/') + blob);
        };
        h.write = [this](QByteArray data, QString note, QString blob) -> QCoro::Task<void> {
            ++writes;
            blobs.insert(note + QLatin1Char('/') + blob, data);
            co_return;
        };
        h.hasNotePassword = [this](QString note) -> QCoro::Task<bool> { co_return lockedNotes.contains(note); };
        h.encode = [](const InkBlobContent& c) {
            ojson j = {{"strokes", ojson::array()}, {"extra", ojson::array()}};
            for (const ojson& s : c.strokes)
                j["strokes"].push_back(s);
            for (const ojson& e : c.extraEntities)
                j["extra"].push_back(e);
            return QByteArray::fromStdString(j.dump());
        };
        h.decode = [](const QByteArray& bytes) {
            const ojson j = ojson::parse(bytes.toStdString());
            InkBlobContent c;
            for (const ojson& s : j.at("strokes"))
                c.strokes.append(s);
            for (const ojson& e : j.at("extra"))
                c.extraEntities.append(e);
            return c;
        };
        h.clock = &clock;
        h.timers = &clock;
        store = std::make_unique<InkStrokeStore>(std::move(h));
    }
    void step(qint64 ms)
    {
        clock.advance(ms);
        QCoreApplication::processEvents();
    }
};

TEST_F(InkStoreTest, DebouncesAndForcesWritesByAgeAndSize)
{
    for (int i = 0; i < 10; ++i) {
        store->schedule(QStringLiteral("n"), QStringLiteral("b"), strokesOf(i + 1));
        step(100);
    }
    EXPECT_EQ(writes, 0);
    step(700);
    EXPECT_EQ(writes, 1);

    // Every 500 ms for 6 s: one write once a schedule comes 5 s after the first.
    for (int i = 0; i <= 12; ++i) {
        store->schedule(QStringLiteral("n"), QStringLiteral("c"), strokesOf(1));
        step(500);
    }
    EXPECT_EQ(writes, 2);

    store->schedule(QStringLiteral("n"), QStringLiteral("d"), strokesOf(200));
    EXPECT_EQ(writes, 2);
    store->schedule(QStringLiteral("n"), QStringLiteral("d"), strokesOf(50));
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 3);
}

TEST_F(InkStoreTest, LoadsServeUnwrittenContentLockedNotesAndDamagedBlobs)
{
    const QString id = store->schedule(QStringLiteral("n"), std::nullopt, strokesOf(3), {ojson{{"kind", "fill"}}});
    EXPECT_TRUE(id.startsWith(QStringLiteral("res_ink_")));
    InkLoadResult pending = runTask(store->load(QStringLiteral("n"), id));
    ASSERT_TRUE(std::holds_alternative<InkLoadLoaded>(pending));
    EXPECT_EQ(std::get<InkLoadLoaded>(pending).content.strokes.size(), 3);
    EXPECT_EQ(reads, 0);

    runTask(store->flushAll());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store->pendingCount(), 0);
    InkLoadResult stored = runTask(store->load(QStringLiteral("n"), id));
    ASSERT_TRUE(std::holds_alternative<InkLoadLoaded>(stored));
    EXPECT_EQ(std::get<InkLoadLoaded>(stored).content.extraEntities.size(), 1);
    EXPECT_EQ(reads, 1);

    lockedNotes.insert(QStringLiteral("n"));
    EXPECT_TRUE(std::holds_alternative<InkLoadLocked>(runTask(store->load(QStringLiteral("n"), id))));
    EXPECT_EQ(reads, 1);

    blobs.insert(QStringLiteral("m/bad"), "not a blob");
    EXPECT_TRUE(std::holds_alternative<InkLoadError>(runTask(store->load(QStringLiteral("m"), QStringLiteral("bad")))));
}

} // namespace
} // namespace zn::test
