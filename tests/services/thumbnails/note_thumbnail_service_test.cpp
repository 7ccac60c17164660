#include "config/app_settings.h"
#include "services/thumbnails/note_thumbnail_service.h"
#include "services/vault_fixture.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

QByteArray pngOf(const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ojson textBlock(const char* id, const char* type, const char* text, ojson attrs = ojson::object())
{
    return {{"id", id}, {"type", type}, {"content", {{"text", text}, {"spans", ojson::array()}}}, {"attrs", attrs}};
}

class ThumbnailTest : public VaultFixture {
protected:
    ManualClock clock;
    std::unique_ptr<NoteThumbnailService> thumbs;
    int settingsLoads = 0;
    int primaryReads = 0;

    void SetUp() override
    {
        VaultFixture::SetUp();
        NoteThumbnailService::Deps deps = NoteThumbnailService::repositoryDeps([this] { return repo.get(); });
        auto read = deps.readPrimaryJson;
        deps.readPrimaryJson = [this, read](QString id) {
            ++primaryReads;
            return read(std::move(id));
        };
        deps.loadSettings = [this]() -> QCoro::Task<std::optional<AppSettings>> {
            ++settingsLoads;
            co_return AppSettings{};
        };
        deps.clock = &clock;
        thumbs = std::make_unique<NoteThumbnailService>(std::move(deps));
    }

    // A note with a heading, text, a table and a red image, as the editor stores them.
    NoteEntry richNote()
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("Trip plan")));
        must(repo->saveAttachment(pngOf(QColor(220, 30, 30), QSize(400, 200)), record->id, QStringLiteral("red.png")));
        ojson blocks = ojson::object();
        blocks["h"] = textBlock("h", "heading", "Day one", {{"level", 1}});
        blocks["p"] = textBlock("p", "paragraph", "Walk along the river and visit the old town before noon.");
        blocks["t"] = {{"id", "t"},
                       {"type", "table"},
                       {"content",
                        {{"rows", 2},
                         {"cols", 2},
                         {"cells", {{{{"text", "Item"}}, {{"text", "Cost"}}}, {{{"text", "Train"}}, {{"text", "12"}}}}}}},
                       {"attrs", ojson::object()}};
        blocks["i"] = {{"id", "i"}, {"type", "image"}, {"content", {{"resource_id", "red.png"}}}, {"attrs", ojson::object()}};
        ojson primary = {{"format", "duzovu.primary"},
                         {"note_id", record->id.toStdString()},
                         {"meta", {{"title", "Trip plan"}, {"subtitle", "Spring"}}},
                         {"doc", {{"root", {"h", "p", "t", "i"}}, {"blocks", blocks}}}};
        must(repo->writePrimaryJson(record->id, primary));
        NoteMeta meta(QStringLiteral("Trip plan"));
        meta.updatedMs = 1234;
        return NoteEntry(root() + QStringLiteral("/notes/") + record->id + QStringLiteral(".md.enc"), meta, QString());
    }

    QString blobFileOf(const QString& id)
    {
        QDirIterator it(at(QStringLiteral("thumbnails")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().startsWith(id))
                return path;
        }
        return QString();
    }
};

TEST_F(ThumbnailTest, RendersTextTableAndImageAndStoresTheRecordEncrypted)
{
    const NoteEntry note = richNote();
    const std::optional<QByteArray> png = must(thumbs->getThumbnail(note));
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png);
    image.save(artifactPath(QStringLiteral("note_thumbnail.png")));
    EXPECT_EQ(image.size(), QSize(600, 800));
    // The paper colour of the default style, and somewhere the red picture.
    EXPECT_EQ(image.pixelColor(4, 790).rgb(), QColor(0xEF, 0xF3, 0xE8).rgb());
    int red = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixelColor(x, y) == QColor(220, 30, 30))
                ++red;
    EXPECT_GT(red, 500);
    // Dark ink where the text and table are drawn.
    int dark = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 300);

    const QString file = blobFileOf(note.id());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray stored = fileBytes(file);
    EXPECT_FALSE(stored.contains("png_b64"));
    // Neither the image's signature nor its base64 form ("PNG" alone turns up in ciphertext text).
    EXPECT_FALSE(stored.contains(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_FALSE(stored.contains("iVBORw0KGgo"));
    const auto record = must(repo->readVaultBlob(QStringLiteral("thumbnails/") + note.id()));
    ASSERT_TRUE(record);
    EXPECT_EQ(NoteThumbnailService::decodeRecord(*record, 1234), png);
}

TEST_F(ThumbnailTest, CachesShareAndRebuildDamagedRecordsSilently)
{
    NoteEntry note = richNote();
    // Two requests at once: one generation, the same bytes.
    auto first = thumbs->getThumbnail(note);
    auto second = thumbs->getThumbnail(note);
    const auto a = must(std::move(first));
    const auto b = must(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(thumbs->generationCount(), 1);
    EXPECT_EQ(must(thumbs->getThumbnail(note)), a);
    EXPECT_EQ(primaryReads, 1);

    // Dropped from memory: the disk record answers.
    thumbs->invalidate(note.id());
    EXPECT_EQ(must(thumbs->getThumbnail(note)), a);
    EXPECT_EQ(thumbs->generationCount(), 1);

    // Damaged records of every kind are rebuilt, never an error.
    const QByteArray damaged[] = {
        "not json",
        NoteThumbnailService::encodeRecord(1234, QByteArray()),
        QByteArray(R"({"schema":23,"updated_ms":1234,"png_b64":"AAAA"})"),
    };
    int expected = 1;
    for (const QByteArray& bytes : damaged) {
        must(repo->writeVaultBlob(QStringLiteral("thumbnails/") + note.id(), bytes));
        thumbs->invalidate(note.id());
        EXPECT_TRUE(must(thumbs->getThumbnail(note)));
        EXPECT_EQ(thumbs->generationCount(), ++expected);
    }
    // Garbage in the encrypted file itself (it no longer opens) is a miss as well.
    putFile(blobFileOf(note.id()), "garbage");
    thumbs->invalidate(note.id());
    EXPECT_TRUE(must(thumbs->getThumbnail(note)));
    EXPECT_EQ(thumbs->generationCount(), ++expected);
    // A new version of the note misses both caches.
    note.meta.updatedMs = 5678;
    EXPECT_TRUE(must(thumbs->getThumbnail(note)));
    EXPECT_EQ(thumbs->generationCount(), ++expected);
    // Settings are read at most once per 3 s.
    EXPECT_EQ(settingsLoads, 1);

    note.meta.hasNp = true;
    EXPECT_EQ(must(thumbs->getThumbnail(note)), std::nullopt);
    EXPECT_EQ(must(thumbs->loadLivePreview(note)), std::nullopt);
}

TEST_F(ThumbnailTest, PreparedInputsFollowTheDocument)
{
    const ojson bad[] = {
        ojson::parse(R"({"doc":{"root":{},"blocks":{}}})"),
        ojson::parse(R"({"doc":{"root":[],"blocks":[]}})"),
    };
    for (const ojson& doc : bad)
        EXPECT_EQ(must(ThumbnailGenerator::prepareRenderInputs({}, {}, doc, {})).has_value(), false);
    EXPECT_THROW(must(ThumbnailGenerator::prepareRenderInputs(
                     {}, {}, ojson::parse(R"({"meta":{"subtitle":3},"doc":{"root":[],"blocks":{}}})"), {})),
                 std::exception);

    // Only the first 30 counted blocks are scanned for images; missing blocks do not count.
    ojson blocks = ojson::object();
    ojson rootList = ojson::array({"missing"});
    for (int i = 0; i < 31; ++i) {
        const std::string id = "b" + std::to_string(i);
        rootList.push_back(id);
        blocks[id] = {{"type", "image"}, {"content", {{"resource_id", "r" + std::to_string(i)}}}};
    }
    QStringList asked;
    ThumbnailGenerator::ResourceReader reader = [&asked](QString rid) -> QCoro::Task<std::optional<QByteArray>> {
        asked.append(rid);
        co_return std::nullopt;
    };
    ojson doc = {{"meta",
                  {{"header_preset_id", "minimal"},
                   {"cover_image_id", "cov"},
                   {"style_override", {{"lined", "true"}, {"paper_color", "#112233"}}}}},
                 {"tags", {{"assignments", {{{"tag_id", "t1"}}, {{"tag_id", "t1"}}}}}},
                 {"doc", {{"root", rootList}, {"blocks", blocks}}}};
    ThumbnailStyle style;
    style.lined = true;
    auto inputs = must(ThumbnailGenerator::prepareRenderInputs(reader, {}, doc, style));
    ASSERT_TRUE(inputs);
    EXPECT_EQ(asked.size(), 30);
    EXPECT_FALSE(asked.contains(QStringLiteral("r30")));
    EXPECT_FALSE(asked.contains(QStringLiteral("cov"))); // "minimal" shows no cover
    EXPECT_TRUE(inputs->lined);                          // a text "true" is not a flag
    EXPECT_EQ(inputs->paperColor, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(inputs->tags, QStringList{QStringLiteral("t1")});
    doc["meta"]["header_preset_id"] = "magazine";
    asked.clear();
    must(ThumbnailGenerator::prepareRenderInputs(reader, {}, doc, style));
    EXPECT_TRUE(asked.contains(QStringLiteral("cov")));
}

} // namespace
} // namespace zn::test
