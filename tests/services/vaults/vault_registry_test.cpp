#include "config/settings_service.h"
#include "services/vaults/vault_registry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zn;
using Json = nlohmann::ordered_json;

namespace {

struct VaultRegistryTest : ::testing::Test {
    QTemporaryDir tmp;
    std::unique_ptr<SettingsService> settings;

    void SetUp() override
    {
        SettingsService::Options o;
        o.folder = [this]() -> QString { return tmp.path() + QStringLiteral("/support"); };
        settings = std::make_unique<SettingsService>(o);
    }
    VaultRegistry registry() { return VaultRegistry(settings.get()); }
    QString folder(const QString& name)
    {
        const QString p = tmp.path() + QLatin1Char('/') + name;
        QDir().mkpath(p);
        return p;
    }
    Json section() { return test::runTask(settings->loadVaultRegistry()).value_or(Json::object()); }
    void store(const Json& s) { ASSERT_TRUE(test::runTask(settings->saveVaultRegistry(s))); }
    QStringList recents() { return test::runTask(registry().listRecent()); }
};

TEST_F(VaultRegistryTest, KeepsTwentyFourMostRecentFirst)
{
    for (int i = 0; i < 25; ++i)
        test::runTask(registry().addRecent(folder(QStringLiteral("v%1").arg(i))));
    const QStringList list = recents();
    ASSERT_EQ(list.size(), 24);
    EXPECT_EQ(list.first(), folder(QStringLiteral("v24")));
    EXPECT_EQ(list.last(), folder(QStringLiteral("v1")));
    EXPECT_EQ(section()["recents"].size(), 24u);
}

TEST_F(VaultRegistryTest, OtherSpellingOfKnownVaultMovesToFrontUnderNewSpelling)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    ASSERT_TRUE(QFile::link(a, tmp.path() + QStringLiteral("/link-to-a")));
    test::runTask(registry().addRecent(a));
    test::runTask(registry().addRecent(b));
    // A trailing slash and a "./" step normalise to the same folder; the link resolves to it.
    test::runTask(registry().addRecent(tmp.path() + QStringLiteral("/./link-to-a/")));
    EXPECT_EQ(recents(), (QStringList{a, b}));
    EXPECT_EQ(section()["recents"].size(), 2u);
}

TEST_F(VaultRegistryTest, SetLastUsedAddsAndMissingFoldersChangeNothing)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    test::runTask(registry().addRecent(a));
    test::runTask(registry().setLastUsed(b));
    EXPECT_EQ(recents(), (QStringList{b, a}));
    EXPECT_EQ(test::runTask(registry().lastUsedOrNull()), b);

    const Json before = section();
    test::runTask(registry().addRecent(tmp.path() + QStringLiteral("/missing")));
    test::runTask(registry().setLastUsed(tmp.path() + QStringLiteral("/missing")));
    EXPECT_EQ(section(), before);
}

TEST_F(VaultRegistryTest, RemovingLastUsedFallsBackToFirstExistingRecent)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    const QString gone = folder(QStringLiteral("gone"));
    test::runTask(registry().addRecent(a));
    test::runTask(registry().addRecent(gone));
    test::runTask(registry().setLastUsed(b));
    test::runTask(registry().removeRecent(b));
    EXPECT_FALSE(section().contains("lastUsed"));
    ASSERT_TRUE(QDir(gone).removeRecursively());
    EXPECT_EQ(test::runTask(registry().lastUsedOrNull()), a);

    // A deleted folder is still forgotten, by its key alone; the others stay.
    test::runTask(registry().removeRecent(gone + QLatin1Char('/')));
    EXPECT_EQ(section()["recents"], Json::array({a.toStdString()}));
}

TEST_F(VaultRegistryTest, ListingSkipsGoneAndDuplicateEntriesWithoutRewriting)
{
    const QString a = folder(QStringLiteral("a"));
    const QString b = folder(QStringLiteral("b"));
    const Json stored = {{"recents", {tmp.path().toStdString() + "/gone", a.toStdString(), a.toStdString() + "/", b.toStdString()}},
                         {"lastUsed", tmp.path().toStdString() + "/gone"}};
    store(stored);
    EXPECT_EQ(recents(), (QStringList{a, b}));
    EXPECT_EQ(test::runTask(registry().getLastUsed()), a);
    EXPECT_EQ(section(), stored);
}

TEST_F(VaultRegistryTest, MalformedValuesReadAsAbsentAndBookmarksSurviveWrites)
{
    const QString a = folder(QStringLiteral("a"));
    store({{"recents", "not a list"}, {"lastUsed", 7}, {"bookmarks", {{"x", "y"}, {"n", 3}}}});
    EXPECT_TRUE(recents().isEmpty());
    EXPECT_EQ(test::runTask(registry().lastUsedOrNull()), std::nullopt);

    test::runTask(registry().setLastUsed(a));
    const Json s = section();
    EXPECT_EQ(s["recents"], Json::array({a.toStdString()}));
    EXPECT_EQ(s["lastUsed"], a.toStdString());
    EXPECT_EQ(s["bookmarks"], (Json{{"x", "y"}, {"n", 3}}));

    store({{"recents", Json::array({1, a.toStdString(), nullptr})}});
    EXPECT_EQ(recents(), QStringList{a});
}

TEST_F(VaultRegistryTest, ConcurrentWritesAllLand)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << folder(QStringLiteral("c%1").arg(i));
    std::vector<QCoro::Task<void>> tasks;
    for (const QString& p : paths)
        tasks.push_back(VaultRegistry(settings.get()).addRecent(p));
    for (auto& t : tasks)
        test::runTask(std::move(t));
    EXPECT_EQ(recents().size(), 6);
}

} // namespace
