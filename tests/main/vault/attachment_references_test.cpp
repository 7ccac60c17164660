// Which attachments a note names, and which stored files of a note's folder are swept.
#include "core/vault_error.h"
#include "services/notes/attachment_references.h"
#include "services/vault/attachment_registry.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

ojson paragraph(const std::string& text)
{
    ojson note = ojson::parse(R"({"doc":{"blocks":{"b1":{"type":"p","content":{"spans":[{"text":""}]}}},"root":["b1"]}})");
    note["doc"]["blocks"]["b1"]["content"]["spans"][0]["text"] = text;
    return note;
}

QCoro::Task<std::optional<QString>> aliasOfB(QStringList* asked, QString id)
{
    asked->append(id);
    co_return id == QStringLiteral("b") ? std::optional<QString>(QStringLiteral("c")) : std::nullopt;
}

QCoro::Task<void> removeFile(QStringList* disposed, QString path, QString id)
{
    disposed->append(id);
    QFile::remove(path);
    co_return;
}

TEST(AttachmentReferencesTest, LinksInTextAreCutDecodedAndBothReadingsOfASoftStopKept)
{
    struct Case {
        std::string text;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"see att://img%201.png and more", {QStringLiteral("img 1.png")}},
        {"att://img%201.png?x=1", {QStringLiteral("img 1.png")}},
        {"![](att://a.png)", {QStringLiteral("a.png"), QStringLiteral("a.png)")}},
        {"kx://asset/abc", {QStringLiteral("abc")}},
        {"kx:/asset/abc", {}},
        {"att://50%", {QStringLiteral("50%")}},
        {"two attachment://x.pdf|att://y.pdf", {QStringLiteral("y.pdf"), QStringLiteral("x.pdf")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collectReferencedAttachmentIds(paragraph(c.text)), c.expected) << c.text;
}

TEST(AttachmentReferencesTest, ReferenceKeysMetaAndResourcesAreGathered)
{
    const ojson note = ojson::parse(R"({
        "doc":{"blocks":{"b1":{"type":"image","attrs":{"resource_id":"img.png","stroke_blob_id":""}}}},
        "meta":{"cover_image_id":"cover.jpg","page_ink_blob_id":"ink.bin","extra":{"resource_id":7}},
        "resources":{"attachments":["a1"],"inline_refs":["r1"],"items":{"i1":{}},"images":{"g1":1},"files":{"f1":1}}})");
    EXPECT_EQ(collectReferencedAttachmentIds(note),
              (QStringList{QStringLiteral("img.png"), QStringLiteral("cover.jpg"), QStringLiteral("ink.bin"), QStringLiteral("a1"),
                           QStringLiteral("r1"), QStringLiteral("i1"), QStringLiteral("g1"), QStringLiteral("f1")}));
}

TEST(AttachmentReferencesTest, MalformedNotesFailSoTheirAttachmentsAreLeftAlone)
{
    for (const char* text : {R"({"doc":[]})", R"({"doc":{"blocks":[]}})", R"({"meta":"x"})", R"({"meta":{"cover_image_id":3}})",
                             R"({"doc":{"blocks":{"b":{"attrs":[]}}}})", R"({"doc":{"blocks":{"b":{"content":{"spans":{}}}}}})",
                             R"({"doc":{"blocks":{"b":{"content":{"spans":[{"data":1}]}}}}})",
                             R"({"doc":{"blocks":{"b":{"attrs":{"resource_id":5}}}}})"})
        EXPECT_THROW(collectReferencedAttachmentIds(ojson::parse(text)), VaultError) << text;
}

TEST(AttachmentReferencesTest, SweepKeepsReferencedFilesAndTheTargetsOfTheirAliases)
{
    QTemporaryDir dir;
    const auto put = [&](const QString& name, int size) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    };
    put(QStringLiteral("a.enc"), 100);
    put(QStringLiteral("b.enc"), 80);    // an alias of c
    put(QStringLiteral("c.enc"), 9000);
    put(QStringLiteral("d.enc"), 333);   // unreferenced
    put(QStringLiteral("big.enc"), 9000); // referenced, too large to be asked
    put(QStringLiteral("notes.txt"), 5); // not an attachment file
    QDir(dir.path()).mkdir(QStringLiteral("sub.enc"));
    QStringList asked;
    QStringList disposed;
    const AliasTargetFn alias = [&asked](QString id) { return aliasOfB(&asked, std::move(id)); };
    const DisposeFn dispose = [&disposed](QString path, QString id) { return removeFile(&disposed, std::move(path), std::move(id)); };
    const OrphanSweepOutcome outcome = test::runTask(sweepNoteAttachmentDir(
        dir.path(), dispose, alias, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("big")}));
    EXPECT_EQ(disposed, QStringList{QStringLiteral("d")});
    EXPECT_EQ(outcome.removedFiles, 1);
    EXPECT_EQ(outcome.freedBytes, 333);
    EXPECT_FALSE(asked.contains(QStringLiteral("big")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.txt"))));
}

} // namespace
