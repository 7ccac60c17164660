#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

IndexRecord recordWithKey(const QString& id)
{
    IndexRecord r;
    r.id = id;
    r.title = id;
    r.npHint = id; // tells which record a lookup found
    r.wraps["mk"] = {{"ct", "x"}};
    return r;
}

} // namespace

class RecordLookupTest : public VaultFixture {};

// Lookups by id stay right through every kind of change of the in-memory index, also
// once repeated lookups have made them fast.
TEST_F(RecordLookupTest, LookupsFollowEveryChangeOfTheIndex)
{
    QStringList ids;
    for (int i = 0; i < 100; ++i) {
        ids.append(QStringLiteral("n%1").arg(i));
        repo->insertIndexRecord(recordWithKey(ids.last()));
    }
    must(repo->saveIndexPublic());
    auto expectExactly = [&](const QStringList& present, const char* step) {
        for (int round = 0; round < 6; ++round) {
            for (const QString& id : present)
                ASSERT_EQ(repo->getNpHint(id), std::optional<QString>(id)) << step;
            EXPECT_EQ(repo->getNpHint(QStringLiteral("absent")), std::nullopt) << step;
        }
    };
    expectExactly(ids, "inserted");

    repo->insertIndexRecord(recordWithKey(QStringLiteral("fresh"))); // at the head: every position moves
    ids.prepend(QStringLiteral("fresh"));
    expectExactly(ids, "prepended");

    must(repo->deleteForever(QStringLiteral("n5")));
    EXPECT_EQ(repo->getNpHint(QStringLiteral("n5")), std::nullopt);
    ids.removeAll(QStringLiteral("n5"));
    expectExactly(ids, "deleted");

    must(repo->updateIndexMeta(QStringLiteral("n7"), [](IndexRecord& r) { r.wraps.erase("mk"); }));
    EXPECT_FALSE(repo->noteHasMkWrap(QStringLiteral("n7")));
    EXPECT_TRUE(repo->noteHasMkWrap(QStringLiteral("n8")));
    expectExactly(ids, "changed in place");

    // An unknown id reloads the whole index from disk: new record objects everywhere.
    EXPECT_FALSE(must(repo->hasIndexRecord(QStringLiteral("unknown"))));
    expectExactly(ids, "reloaded");
    EXPECT_FALSE(repo->noteHasMkWrap(QStringLiteral("n7")));
}
