#include "services/vault/notes_package_import_engine.h"

#include "services/vault_fixture.h"

#include <zip.h>

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

// Writes the entries with libzip exactly as named (libzip does not clean names).
QByteArray buildZip(const QList<ZipEntry>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/p.zip"));
    int error = 0;
    zip_t* za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(za, nullptr);
    for (const ZipEntry& e : entries) {
        zip_source_t* source = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t index = zip_file_add(za, e.name.constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << e.name.constData();
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    EXPECT_EQ(zip_close(za), 0);
    return fileBytes(QFile::decodeName(path));
}

QByteArray indexJson(const std::vector<ojson>& items, std::optional<int> version = 3)
{
    ojson j = ojson::object();
    if (version)
        j["format_version"] = *version;
    j["items"] = ojson::array();
    for (const ojson& i : items)
        j["items"].push_back(i);
    return QByteArray::fromStdString(j.dump());
}

ojson item(const std::string& id, const std::string& title = "T")
{
    return ojson{{"id", id}, {"title", title}, {"created", 1000}, {"updated", 2000}, {"tags", {"t1"}}, {"hidden", true}};
}

QByteArray primaryJson(const std::string& id)
{
    ojson j = ojson::object();
    j["format"] = "duzovu.primary";
    j["schema_version"] = 2;
    j["note_id"] = id;
    j["meta"] = {{"title", "x"}, {"updated_at", 1}, {"decorations", {{{"anchor", {{"block_id", "b1"}}}}}}};
    j["doc"] = {{"root", {"b1"}}, {"blocks", {{"b1", {{"id", "b1"}, {"text", "package note"}}}}}};
    j["derived"] = {{"x", 1}};
    return QByteArray::fromStdString(j.dump());
}

QByteArray png(const char* seed) { return QByteArray("\x89PNG decoration ") + seed; }
QString hexOf(const QByteArray& b) { return VaultCrypto::sha256Hex(b); }

// A small valid package around which the hostile cases are built.
QList<ZipEntry> goodEntries()
{
    return {
        {"index.partial.json", indexJson({item("n1"), item("n2")})},
        {"notes/n1.json", primaryJson("n1")},
        {"notes/n2.md", "# markdown note"},
        {"notes/attachments/n1/a/x.png", "first x"},
        {"notes/attachments/n1/b/x.png", "second x"},
        {"decorations/" + hexOf(png("d")).toLatin1() + ".png", png("d")},
    };
}

QList<ZipEntry> withEntry(ZipEntry extra)
{
    QList<ZipEntry> e = goodEntries();
    e.append(extra);
    return e;
}

// Replaces every occurrence of a name in the archive bytes (both headers).
QByteArray renamed(QByteArray zip, const QByteArray& from, const QByteArray& to)
{
    return zip.replace(from, to);
}

// Makes the headers of the first entry claim a smaller uncompressed size than it has.
QByteArray lyingSizes(QByteArray zip, quint32 claimed)
{
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((v >> (8 * i)) & 0xff);
    };
    const qsizetype local = zip.indexOf(QByteArray("PK\x03\x04", 4));
    put32(local + 22, claimed);
    for (qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4)); central >= 0;
         central = zip.indexOf(QByteArray("PK\x01\x02", 4), central + 4)) {
        put32(central + 24, claimed);
        break;
    }
    return zip;
}

} // namespace

class PackageImportTest : public VaultFixture {
protected:
    qint64 nowMs = 1'750'000'000'000LL;
    NotesPackageImportEngine::Options options;

    void SetUp() override
    {
        VaultFixture::SetUp();
        QDir().mkpath(at(QStringLiteral("temp")));
        options.nowMs = [this] { return nowMs; };
    }

    NotesPackageImportEngine engine(EncryptedRepo* r = nullptr)
    {
        return NotesPackageImportEngine(EncryptedRepoImportOps(r ? r : repo.get()), {}, options);
    }
    NotesPackageImportResult import(const QByteArray& zip, EncryptedRepo* r = nullptr)
    {
        auto e = engine(r);
        return must(e.importPackage(zip));
    }
    EncryptedRepo::RecordPtr record(const QString& id)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == id)
                return r;
        return nullptr;
    }
    QStringList stagingFolders() const
    {
        return QDir(at(QStringLiteral("temp"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

TEST_F(PackageImportTest, GoodPackageImportsCompletely)
{
    QList<ZipEntry> entries = goodEntries();
    entries[0].data = indexJson({item("n1"), item("n2"), ojson{{"id", "n3"}, {"created", 1}, {"updated", 1}}, item("n4")});
    const auto result = import(buildZip(entries));
    EXPECT_EQ(result.importedCount, 2);
    EXPECT_EQ(result.skippedCount, 2); // n3 has no title, n4 no note entry
    ASSERT_EQ(result.importedIds.size(), 2);
    const QString jsonId = result.importedIds[0];
    const QString mdId = result.importedIds[1];
    EXPECT_NE(jsonId, QStringLiteral("n1"));

    const auto pj = must(repo->readPrimaryJson(jsonId));
    ASSERT_TRUE(pj);
    EXPECT_EQ((*pj)["note_id"], jsonId.toStdString());
    EXPECT_TRUE((*pj)["derived"].is_null());
    EXPECT_EQ((*pj)["meta"]["updated_at"], nowMs);
    const std::string newBlock = (*pj)["doc"]["root"][0].get<std::string>();
    EXPECT_NE(newBlock, "b1");
    EXPECT_EQ((*pj)["doc"]["blocks"][newBlock]["text"], "package note");
    EXPECT_EQ((*pj)["meta"]["decorations"][0]["anchor"]["block_id"], newBlock);
    EXPECT_EQ(must(repo->readPlain(mdId)), QStringLiteral("# markdown note"));

    // Attachments: the first of two equal names wins.
    EXPECT_EQ(must(repo->listAttachmentNames(jsonId)), QStringList{QStringLiteral("x.png")});
    EXPECT_EQ(must(repo->readAttachment(jsonId, QStringLiteral("x.png"))), QByteArray("first x"));
    EXPECT_EQ(must(repo->readDecorationBlob(hexOf(png("d")))), png("d"));

    const auto r = record(jsonId);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, QStringLiteral("T"));
    EXPECT_EQ(r->tags, QStringList{QStringLiteral("t1")});
    EXPECT_EQ(r->createdMs, 1000);
    EXPECT_EQ(r->updatedMs, nowMs);
    EXPECT_FALSE(r->hidden);
    EXPECT_FALSE(r->hasWrap("np"));
    EXPECT_TRUE(stagingFolders().isEmpty());

    // The index was saved: a fresh open sees both notes. A second import makes new copies.
    repo = openRepo();
    EXPECT_TRUE(record(jsonId) && record(mdId));
    const auto again = import(buildZip(entries));
    EXPECT_EQ(again.importedCount, 2);
    EXPECT_NE(again.importedIds[0], jsonId);

    // Nothing readable about the notes lies in the vault's files.
    for (const auto& [path, bytes] : treeOf(root()).toStdMap())
        EXPECT_FALSE(bytes.contains("package note") || bytes.contains("first x")) << qPrintable(path);
}

TEST_F(PackageImportTest, VersionsAndItemLevelChoices)
{
    // Without format_version the package is version 1: only Markdown entries count.
    QList<ZipEntry> v1 = goodEntries();
    v1[0].data = indexJson({item("n1"), item("n2")}, std::nullopt);
    auto result = import(buildZip(v1));
    EXPECT_EQ(result.importedCount, 1);
    EXPECT_EQ(result.skippedCount, 1);

    // A rejected JSON is not replaced by the Markdown next to it.
    QList<ZipEntry> rejected = {{"index.partial.json", indexJson({item("n1")})},
                                {"notes/n1.json", R"({"schema_version":2,"doc":{}})"},
                                {"notes/n1.md", "fallback"}};
    result = import(buildZip(rejected));
    EXPECT_EQ(result.importedCount, 0);
    EXPECT_EQ(result.skippedCount, 1);

    // Nothing importable: the decoration images are not stored either.
    QList<ZipEntry> none = goodEntries();
    none[0].data = indexJson({item("zz")});
    const QString decoration = hexOf(png("other"));
    none.append({"decorations/" + decoration.toLatin1() + ".png", png("other")});
    EXPECT_EQ(import(buildZip(none)).importedCount, 0);
    EXPECT_FALSE(must(repo->readDecorationBlob(decoration)));
}

TEST_F(PackageImportTest, VersionNumbersNoWholeNumberHoldsAreRefused)
{
    for (const char* version : {"1e300", "-1e300", "1.8e19", "9.3e18", "18446744073709551615"}) {
        QList<ZipEntry> entries = goodEntries();
        entries[0].data = QByteArray(R"({"format_version":)") + version + R"(,"items":[)"
                          + QByteArray::fromStdString(item("n1").dump()) + "]}";
        auto e = engine();
        EXPECT_EQ(messageOf([&] { must(e.importPackage(buildZip(entries))); }),
                  QStringLiteral("format_version is out of range"))
            << version;
    }
    // A note's schema version of that kind is not version 2: the note is taken as it is.
    QList<ZipEntry> entries = goodEntries();
    entries[1].data.replace(R"("schema_version":2)", R"("schema_version":1e300)");
    EXPECT_EQ(import(buildZip(entries)).importedCount, 2);
}

TEST_F(PackageImportTest, HostileArchivesAreRefusedAndChangeNothing)
{
    options.limits.maxEntries = 8;
    options.limits.maxEntryBytes = 64 * 1024;
    options.limits.maxTotalBytes = 256 * 1024;

    const QByteArray zeros(8 * 1024 * 1024, '\0'); // compresses to a few KiB
    const QByteArray otherPng = png("forged");
    const QByteArray big(200 * 1024, 'x'); // over the entry limit, while its headers claim 100 bytes
    QList<ZipEntry> tooMany = goodEntries();
    for (int i = 0; i < 3; ++i)
        tooMany.append({"notes/attachments/n1/f" + QByteArray::number(i), "x"});
    QList<ZipEntry> tooMuchInAll = goodEntries();
    for (int i = 0; i < 2; ++i)
        tooMuchInAll.append({"notes/attachments/n2/big" + QByteArray::number(i), VaultCrypto::randBytes(60 * 1024)});
    tooMuchInAll[2].data = VaultCrypto::randBytes(60 * 1024).toHex().left(60 * 1024);
    tooMuchInAll[3].data = VaultCrypto::randBytes(60 * 1024);
    tooMuchInAll[4].data = VaultCrypto::randBytes(60 * 1024);

    const QByteArray dupBase = buildZip(withEntry({"notes/n9.md", "second copy"}));

    struct Case {
        const char* what;
        QByteArray zip;
        QString expected; // start of the exception's text
    };
    const QString invalidPrefix = QStringLiteral("PackageImportException(PackageImportError.invalidStructure): ");
    const std::vector<Case> cases = {
        {"not a zip", "PK but not really", invalidPrefix + "zip decode failed: "},
        {"dot-dot", buildZip(withEntry({"notes/../../evil.md", "x"})), invalidPrefix + "entry outside whitelist: notes/../../evil.md"},
        {"absolute", buildZip(withEntry({"/etc/evil", "x"})), invalidPrefix + "entry outside whitelist: /etc/evil"},
        {"backslash", buildZip(withEntry({"notes\\..\\..\\evil", "x"})), invalidPrefix + "entry outside whitelist: "},
        {"drive letter", buildZip(withEntry({"C:/Windows/evil", "x"})), invalidPrefix + "entry outside whitelist: C:"},
        {"attachment slip", buildZip(withEntry({"notes/attachments/n1/..\\..\\x", "x"})), invalidPrefix + "entry outside whitelist: "},
        {"empty segment", buildZip(withEntry({"notes//x", "x"})), invalidPrefix + "entry outside whitelist: notes//x"},
        {"persona store", buildZip(withEntry({"notes/pmrk/x", "x"})), invalidPrefix + "entry outside whitelist: notes/pmrk/x"},
        {"unknown folder", buildZip(withEntry({"other.txt", "x"})), invalidPrefix + "entry outside whitelist: other.txt"},
        {"symlink", buildZip(withEntry({"notes/attachments/n1/link", "/etc/passwd", true})), invalidPrefix + "symlink entry refused: "},
        {"duplicate name", renamed(dupBase, "notes/n9.md", "notes/n2.md"), invalidPrefix + "duplicate entry: notes/n2.md"},
        {"zip bomb", buildZip(withEntry({"notes/attachments/n1/bomb", zeros})), invalidPrefix + "entry too large: notes/attachments/n1/bomb"},
        {"lying size", lyingSizes(buildZip({{"notes/attachments/n1/lie", big}, {"index.partial.json", indexJson({item("n1")})}}), 100), invalidPrefix},
        {"too many entries", buildZip(tooMany), invalidPrefix + "too many entries: 9"},
        {"too much in all", buildZip(tooMuchInAll), invalidPrefix + "package too large (> 262144 bytes uncompressed)"},
        {"forged decoration", buildZip(withEntry({"decorations/" + hexOf(png("d")).toUpper().toLatin1() + ".png", png("d")})),
         invalidPrefix + "invalid decoration sha name: "},
        {"forged hash", buildZip(withEntry({"decorations/" + hexOf(png("real")).toLatin1() + ".png", otherPng})),
         "PackageImportException(PackageImportError.blobIntegrity): decoration blob sha mismatch: "},
        {"missing index", buildZip({{"notes/n1.md", "x"}}), "PackageImportException(PackageImportError.missingIndex): index.partial.json missing"},
        {"no items", buildZip({{"index.partial.json", indexJson({})}}), "PackageImportException(PackageImportError.noEntries): no note entries"},
        {"bad index", buildZip({{"index.partial.json", "[1,2"}}), invalidPrefix + "index.partial.json unparsable: "},
        {"too new", buildZip({{"index.partial.json", indexJson({item("n1")}, 4)}}), "PackageVersionTooNewException(version=4, supported<=3)"},
    };

    const auto before = treeOf(tmp.path());
    const int recordsBefore = int(must(repo->list()).size());
    for (const Case& c : cases) {
        auto e = engine();
        const QString error = messageOf([&] { must(e.importPackage(c.zip)); });
        EXPECT_TRUE(error.startsWith(c.expected)) << c.what << ": " << qPrintable(error);
        EXPECT_EQ(treeOf(tmp.path()), before) << c.what;
        EXPECT_EQ(int(must(repo->list()).size()), recordsBefore) << c.what;
    }
}

TEST_F(PackageImportTest, LockedVaultAndPackageFiles)
{
    // From a file on disk, as the main window hands it over.
    const QString file = tmp.path() + QStringLiteral("/in.kxn");
    putFile(file, buildZip(goodEntries()));
    auto e = engine();
    EXPECT_EQ(must(e.importPackageFile(file)).importedCount, 2);

    EncryptedRepo locked([](const QString&) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                         [](QString, QString) -> QCoro::Task<void> { co_return; },
                         EncryptedRepo::Options{false, &keychain, {}, 0});
    auto lockedEngine = engine(&locked);
    EXPECT_EQ(failureOf([&] { must(lockedEngine.importPackage(buildZip(goodEntries()))); }), QStringLiteral("locked"));
}

TEST_F(PackageImportTest, FailedCommitTakesEverythingBack)
{
    bool failIndex = false;
    EncryptedRepo::Options o;
    o.keychain = &keychain;
    o.registerAsGlobalNow = false;
    EncryptedRepo failing(
        [this](const QString&) -> QCoro::Task<std::optional<QString>> { co_return password; },
        [this, &failIndex](QString path, QString text) -> QCoro::Task<void> {
            if (failIndex && path.endsWith(QStringLiteral("index.json.enc")))
                throw VaultError(VaultError::Kind::io, QStringLiteral("disk full"));
            auto write = files.writeAtomic(path, text);
            co_await write;
        },
        o);
    must(failing.init(root()));
    const int recordsBefore = int(must(failing.list()).size());
    const QStringList notesBefore = QDir(at(QStringLiteral("notes"))).entryList(QDir::Files);

    failIndex = true;
    auto e = engine(&failing);
    EXPECT_EQ(messageOf([&] { must(e.importPackage(buildZip(goodEntries()))); }), QStringLiteral("disk full"));
    EXPECT_EQ(QDir(at(QStringLiteral("notes"))).entryList(QDir::Files), notesBefore);
    EXPECT_TRUE(QDir(at(QStringLiteral("notes/attachments"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(stagingFolders().isEmpty());
    failIndex = false;
    must(failing.saveIndexPublic()); // a later save does not bring the records back
    EXPECT_EQ(int(must(failing.list()).size()), recordsBefore);
}

TEST_F(PackageImportTest, StaleStagingFoldersAreSwept)
{
    putFile(at(QStringLiteral("temp/import-1234/notes/x.json.enc")), "x");
    putFile(at(QStringLiteral("temp/keep/y")), "y");
    must(sweepStaleImportStaging(root()));
    EXPECT_EQ(stagingFolders(), QStringList{QStringLiteral("keep")});
}
