// The wiki-link index of the open vault in the main window: built once the notes are
// listed, answering which notes link to a title, and emptied when the vault closes.
#include "chrome_flow_fixture.h"
#include "main/derived_backlink_source.h"
#include "services/links/knowledge_service.h"
#include "services/vault/encrypted_repo.h"

using namespace zn;
using namespace zn::test;

namespace {

using KnowledgeIndexFlowTest = ChromeFlowTest;

TEST_F(KnowledgeIndexFlowTest, TheIndexFollowsTheOpenVault)
{
    makeGardenVault([this](EncryptedRepo& repo) {
        auto note = *runTask(repo.readPrimaryJson(plainId));
        auto para = block("s1", "paragraph", "Buy for Harvest plan.");
        para["content"]["spans"] = {{{"kind", "wiki"}, {"start", 8}, {"end", 20}, {"data", {{"target", "Harvest plan"}}}}};
        note["doc"]["root"] = {"s1"};
        note["doc"]["blocks"] = {{"s1", para}};
        runTask(repo.writePrimaryJson(plainId, note));
    });
    KnowledgeService& index = KnowledgeService::instance();
    openWindowOnVault();
    ASSERT_TRUE(cui::waitUntil([&] { return index.isIndexReady(); }, kSlowChrome));
    EXPECT_EQ(index.getBacklinksFor(QStringLiteral("  HARVEST plan ")), QSet<QString>{plainId});
    EXPECT_EQ(index.titleOf(plainId), QStringLiteral("Shopping"));
    DerivedBacklinkSource links;
    EXPECT_EQ(links.backlinksForTitle(QStringLiteral("Harvest plan")), QStringList{plainId});

    // Closing the vault leaves nothing of it in the index.
    runTask(flow->session()->closeVault());
    ASSERT_TRUE(cui::waitUntil([&] { return !index.titleOf(plainId); }, kSlowChrome));
    EXPECT_TRUE(index.getBacklinksFor(QStringLiteral("harvest plan")).isEmpty());
    EXPECT_FALSE(index.isIndexReady());
}

} // namespace
