#include "core/windows/window_registry.h"
#include "core/windows/window_requests.h"

#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

struct WindowRequestsTest : VaultFixture {
    std::unique_ptr<WindowRequests> requests;

    void SetUp() override
    {
        VaultFixture::SetUp();
        WindowRequests::Deps deps;
        deps.repo = [this] { return repo.get(); };
        requests = std::make_unique<WindowRequests>(std::move(deps));
    }

    QVariant ask(const QString& method, QVariantMap args) { return must(requests->handle(method, std::move(args))); }
};

TEST_F(WindowRequestsTest, AttachmentsAreStoredOnlyUnderPlainNames)
{
    const QString id = noteWithText(QStringLiteral("body"));
    const QVariant stored = ask(QStringLiteral("save_attachment"),
                                {{QStringLiteral("note_id"), id}, {QStringLiteral("name"), QStringLiteral("photo 1.png")},
                                 {QStringLiteral("data"), QByteArray("png-bytes")}});
    EXPECT_EQ(stored.toString(), QStringLiteral("photo 1.png"));
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("photo 1.png"))), QByteArray("png-bytes"));

    const QStringList refused{QStringLiteral("../index.json.enc"), QStringLiteral("a/b.png"), QStringLiteral("a\\b.png"),
                              QStringLiteral(".."), QStringLiteral("x..png"), QString::fromUtf8("nul\0.png", 8),
                              QStringLiteral("tab\t.png"), QString()};
    for (const QString& name : refused) {
        EXPECT_NE(failureOf([&] {
                      ask(QStringLiteral("save_attachment"),
                          {{QStringLiteral("note_id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("data"), QByteArray("x")}});
                  }),
                  QStringLiteral("<no error>"))
            << name.toStdString();
    }
    EXPECT_NE(failureOf([&] {
                  ask(QStringLiteral("save_attachment"), {{QStringLiteral("note_id"), QStringLiteral("../x")},
                                                          {QStringLiteral("name"), QStringLiteral("a.png")}});
              }),
              QStringLiteral("<no error>"));
}

TEST_F(WindowRequestsTest, EncryptNoteFailsInsteadOfPretendingAndUnknownMethodsFail)
{
    const QString id = noteWithText(QStringLiteral("body"));
    EXPECT_NE(failureOf([&] { ask(QStringLiteral("encrypt_note"), {{QStringLiteral("note_id"), id}, {QStringLiteral("content"), QStringLiteral("x")}}); }),
              QStringLiteral("<no error>"));
    EXPECT_EQ(failureOf([&] { ask(QStringLiteral("launch_rockets"), {}); }), QStringLiteral("Unknown method: launch_rockets"));
    EXPECT_EQ(ask(QStringLiteral("ping"), {}).toString(), QStringLiteral("pong"));
    EXPECT_TRUE(ask(QStringLiteral("primary_json_exists"), {{QStringLiteral("note_id"), id}}).toBool());
}

TEST(WindowRegistryTest, NotesBelongToOneWindowAndStaleWindowsAreForgotten)
{
    WindowRegistry r;
    r.registerNote(QStringLiteral("a"), 0);
    r.registerNote(QStringLiteral("b"), 2);
    r.registerNote(QStringLiteral("c"), 3);
    r.registerNote(QStringLiteral("b"), 3); // moved
    EXPECT_EQ(r.findNoteWindow(QStringLiteral("b")), 3);
    EXPECT_EQ(r.windowNotes(3), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    r.cleanupStaleEntries({});
    EXPECT_EQ(r.findNoteWindow(QStringLiteral("a")), 0);
    EXPECT_FALSE(r.findNoteWindow(QStringLiteral("c")).has_value());
}

} // namespace
