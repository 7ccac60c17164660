#include "services/derived/derived_service.h"
#include "services/derived/derived_vault_ops.h"
#include "services/library/library_actions.h"
#include "services/library/library_scan.h"
#include "services/library/wiki_link_rename.h"

#include "services/vault_fixture.h"

namespace zn {
namespace {

using namespace zn::test;
using ojson = nlohmann::ordered_json;

TEST(WikiLinkRewrite, TextFormsAndTitlesThatLookLikeSyntax)
{
    struct Case {
        QString oldTitle;
        QString newTitle;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"Plan", "Roadmap", "[[plan]] [[Plan#Goals]] [[Plan|the plan]] [[Plan#Goals|g]] [[Planning]]",
         "[[Roadmap]] [[Roadmap#Goals]] [[Roadmap|the plan]] [[Roadmap#Goals|g]] [[Planning]]"},
        {"Plan", "Cost $1 & $&", "see [[Plan|x]]", "see [[Cost $1 & $&|x]]"},
        {"Plan", "back\\slash \\1", "[[Plan]]", "[[back\\slash \\1]]"},
        {"a+b (c) [d]*?", "ok", "[[a+b (c) [d]*?]] [[aab (c) [d]]]", "[[ok]] [[aab (c) [d]]]"},
        {"计划", "路线图", "看[[计划#目标]]和[[计划]]", "看[[路线图#目标]]和[[路线图]]"},
        {"Plan", "New", "[[ Plan]] [[Plan\n]]", "[[ Plan]] [[Plan\n]]"},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        rewriteWikiLinksInText(text, c.oldTitle, c.newTitle);
        EXPECT_EQ(text, c.expected) << c.oldTitle.toStdString() << " -> " << c.newTitle.toStdString();
    }
}

TEST(NewNoteTitles, FromContent)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"intro\n## Real Title\nbody", "Real Title"},
        {"Sure, here is your note:\n---\n> **Bold start** text", "Bold start** text"},
        {"好的，以下是笔记\n1. first point", "first point"},
        {"```\n~~~\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(titleFromContent(QString::fromUtf8(content)), expected) << content;
    EXPECT_EQ(titleFromContent(QString(80, u'x'))->size(), 60);
}

QCoro::Task<std::optional<QString>> vaultPassword(QString) { co_return QStringLiteral("vault pw"); }

QCoro::Task<void> writeUnlessFailing(FileService* files, const bool* fail, QString path, QString text)
{
    if (*fail)
        throw std::runtime_error("disk full");
    auto write = files->writeAtomic(path, text);
    co_await write;
}

class LibraryActionsTest : public VaultFixture {
protected:
    DerivedService derived;
    bool failWrites = false;

    void SetUp() override
    {
        VaultFixture::SetUp();
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        auto writer = [this](QString path, QString text) { return writeUnlessFailing(&files, &failWrites, path, text); };
        repo = std::make_unique<EncryptedRepo>(vaultPassword, writer, options);
        must(repo->init(root()));
    }

    QString addNote(const QString& title, const QString& text, const ojson& spans, const QString& target = {})
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, title));
        ojson j = primaryWithText(record->id, text);
        j["meta"] = {{"title", title.toStdString()}, {"updated_at", 1}};
        j["doc"]["blocks"]["b"]["content"] = {{"text", text.toStdString()}, {"spans", spans}};
        if (!target.isEmpty())
            j["refs"] = {{"declared", {{"r1", {{"target", {{"note_id", target.toStdString()}}}}}}}};
        must(repo->writePrimaryJson(record->id, j));
        return record->id;
    }
    static ojson wikiSpan(const QString& target)
    {
        return ojson::array({{{"kind", "wiki"}, {"start", 0}, {"end", 3}, {"data", {{"target", target.toStdString()}}}}});
    }
    QString targetOf(const QString& id)
    {
        auto j = must(repo->readPrimaryJson(id));
        return QString::fromStdString((*j)["doc"]["blocks"]["b"]["content"]["spans"][0]["data"]["target"]);
    }
    QString titleOf(const QString& id)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == id)
                return r->title;
        return QStringLiteral("<missing>");
    }
};

TEST_F(LibraryActionsTest, RenameRewritesEveryLinkingNote)
{
    const QStringList titles = {"Cost $1 \\ (a+b)?", "计划 [x]"};
    for (const QString& oldTitle : titles) {
        const QString target = addNote(oldTitle, "target", ojson::array());
        const QString one = addNote("One", "see it", wikiSpan(oldTitle.toLower() + "#Part"), target);
        const QString two = addNote("Two", "and it", wikiSpan(oldTitle), target);
        const QString unrelated = addNote("Three", "not it", wikiSpan("Else"));
        const DerivedVaultOps ops = DerivedVaultOps::forRepo(repo.get());
        must(derived.init(ops.loadBlob, ops.listNoteIds, ops.noteLoader, ops.persistBlob));
        must(derived.rebuildAll());
        LibraryActions actions(repo.get(), &derived);

        const QString newTitle = QStringLiteral("New $& \\1 名");
        EXPECT_EQ(must(actions.renameNote(target, newTitle)), 2);
        EXPECT_EQ(titleOf(target), newTitle);
        EXPECT_EQ(targetOf(one), newTitle + "#Part");
        EXPECT_EQ(targetOf(two), newTitle);
        EXPECT_EQ(targetOf(unrelated), "Else");
        for (const auto& r : must(repo->list()))
            if (r->id == target) {
                EXPECT_EQ(r->aliases, QStringList{oldTitle});
            }
        derived.cancelPendingTimers();
    }
}

TEST_F(LibraryActionsTest, DuplicateCopiesContentWithFreshBlocks)
{
    const QString src = addNote("Source", "copied words", wikiSpan("X"));
    LibraryActions actions(repo.get(), nullptr);
    QStringList messages;
    QObject::connect(&actions, &LibraryActions::message, [&messages](const QString& m) { messages.append(m); });
    const auto copy = must(actions.duplicateNote(src));
    ASSERT_TRUE(copy);
    EXPECT_EQ(titleOf(*copy), "Source - Copy");
    const auto json = *must(repo->readPrimaryJson(*copy));
    EXPECT_EQ(json["meta"]["title"], "Source - Copy");
    EXPECT_FALSE(json["doc"]["blocks"].contains("b"));
    const auto& block = json["doc"]["blocks"].begin().value();
    EXPECT_EQ(block["content"]["text"], "copied words");
    EXPECT_EQ(json["doc"]["root"][0], block["id"]);
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(src))), "copied words");
    EXPECT_EQ(messages.last(), "Note duplicated");
    EXPECT_FALSE(must(actions.duplicateNote("missing-id")));
    EXPECT_EQ(messages.last(), "File not found");
}

TEST_F(LibraryActionsTest, NewNoteIsListedThenSavedOrTakenBackOnFailure)
{
    LibraryActions actions(repo.get(), nullptr);
    QStringList events;
    QObject::connect(&actions, &LibraryActions::noteListed,
                     [&events](const NoteEntry& e, const QString&) { events.append("listed " + e.title()); });
    QObject::connect(&actions, &LibraryActions::notePersisted,
                     [&events](const QString&, const NoteEntry& e) { events.append("saved " + e.id()); });
    QObject::connect(&actions, &LibraryActions::noteCreationFailed,
                     [&events](const QString&, const QString&) { events.append("failed"); });

    const auto made = must(actions.newNote({"inbox"}, QStringLiteral("# Groceries\nmilk"), "fallback"));
    ASSERT_TRUE(made);
    EXPECT_EQ(events, (QStringList{"listed Groceries", "saved " + made->id()}));
    EXPECT_EQ(made->meta.kind, NoteKind::journal);
    const auto json = must(repo->readPrimaryJson(made->id()));
    EXPECT_NE(json->dump().find("milk"), std::string::npos);
    EXPECT_EQ(must(scanVault(repo.get(), {})).size(), 1u);

    // A vault that cannot be written: the pending entry is taken back with the error.
    events.clear();
    failWrites = true;
    const auto failed = must(actions.newNote({}, std::nullopt, "Untitled"));
    failWrites = false;
    EXPECT_FALSE(failed);
    EXPECT_EQ(events, (QStringList{"listed Untitled", "failed"}));
    EXPECT_EQ(actions.pendingWrites(), 0);
    EXPECT_EQ(must(scanVault(repo.get(), {})).size(), 1u);
}

} // namespace
} // namespace zn
