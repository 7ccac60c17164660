#include "services/key_change_fixture.h"

using namespace zn;
using namespace zn::test::keys;
using ojson = nlohmann::ordered_json;

namespace {

class HygieneTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    KeyVault v{tmp.path() + QStringLiteral("/vault")};

    void SetUp() override { v.open(QStringLiteral("pw")); }

    QString noteFile(const QString& id, const char* suffix = ".json.enc") const
    {
        return v.at(QStringLiteral("notes/") + id + QLatin1String(suffix));
    }
    QStringList ids()
    {
        QStringList out;
        for (const ojson& item : v.repo->exportIndexItemsForSync())
            out.append(QString::fromStdString(item["id"].get<std::string>()));
        return out;
    }
    // The records kept aside by hygiene, read back under the vault data key.
    QStringList quarantined()
    {
        QStringList out;
        const QDir dir(v.at(".keyguard/quarantine"));
        const SecretKey dek = VaultCrypto::unwrapDek(
            v.repo->masterKey(), Wrapped::fromJson(ojson::parse(bytesOf(v.at(".keyguard/vault.dek.sealed")).toStdString())));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const ojson payload = VaultCrypto::decryptAndParse(dek, QString::fromUtf8(bytesOf(dir.filePath(name))));
            for (const ojson& item : payload["items"]) {
                out.append(QString::fromStdString(item["id"].get<std::string>()));
            }
        }
        return out;
    }
};

} // namespace

TEST_F(HygieneTest, OrphanPruningRefusesWhenTooManySeemMissing)
{
    const struct {
        int live;
        int orphans;
        int removed;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {8, 4, 0}, {9, 4, 4}, {4, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orphans << "/" << c.live);
        QTemporaryDir dir;
        KeyVault w(dir.path() + QStringLiteral("/vault"));
        w.open(QStringLiteral("pw"));
        QStringList made;
        for (int i = 0; i < c.live; ++i)
            made.append(w.addNote(QStringLiteral("n%1").arg(i), false));
        run(w.repo->saveIndexPublic());
        for (int i = 0; i < c.orphans; ++i)
            QFile::remove(w.at(QStringLiteral("notes/") + made[i] + QStringLiteral(".json.enc")));
        EXPECT_EQ(run(w.repo->pruneOrphanedRecords()), c.removed);
        EXPECT_EQ(run(w.repo->list()).size(), c.live - c.removed);
    }
}

TEST_F(HygieneTest, NoRecordWithANoteFileAnywhereIsPruned)
{
    const QString kept = v.addNote(QStringLiteral("kept"));
    const QString legacy = v.addNote(QStringLiteral("legacy"));
    const QString inTrash = v.addNote(QStringLiteral("moved"));
    const QString trashed = v.addNote(QStringLiteral("trashed"));
    const QString gone = v.addNote(QStringLiteral("gone"));
    run(v.repo->updateIndexMeta(trashed, [](IndexRecord& r) { r.trashed = true; }));
    QFile::rename(noteFile(legacy), noteFile(legacy, ".md"));
    QFile::rename(noteFile(inTrash), v.at(QStringLiteral(".trash/") + inTrash + QStringLiteral(".json.enc")));
    QFile::remove(noteFile(trashed));
    QFile::remove(noteFile(gone));

    EXPECT_EQ(run(v.repo->pruneOrphanedRecords()), 1);
    EXPECT_FALSE(ids().contains(gone));
    for (const QString& id : {kept, legacy, inTrash, trashed})
        EXPECT_TRUE(ids().contains(id));
    EXPECT_EQ(quarantined(), QStringList{gone}); // with its note key wrap
    Q_UNUSED(kept);
}

TEST_F(HygieneTest, ForeignRecordsAreThoseWithoutOurKeyAndWithoutAFile)
{
    const QString own = v.addNote(QStringLiteral("own"));
    const SecretKey otherMk(VaultCrypto::randBytes(32));
    const ojson otherWrap = VaultCrypto::wrapDek(otherMk, SecretKey(VaultCrypto::randBytes(32))).toJson();
    auto record = [&](const QString& id, std::optional<ojson> wrap, bool trashed = false) {
        IndexRecord r;
        r.id = id;
        r.title = QStringLiteral("t-") + id;
        r.trashed = trashed;
        if (wrap)
            r.wraps["mk"] = *wrap;
        return r;
    };
    // Another vault's wrap, but the note file is here: never foreign.
    put(noteFile(QStringLiteral("hasfile")), "x");
    for (const IndexRecord& r : {record(QStringLiteral("foreign1"), otherWrap), record(QStringLiteral("nowrap"), std::nullopt),
                                 record(QStringLiteral("hasfile"), otherWrap), record(QString(), std::nullopt),
                                 record(QStringLiteral("brokenwrap"), ojson{{"ct", 1}}, true)})
        v.repo->insertIndexRecord(r);
    run(v.repo->saveIndexPublic());

    const auto diagnosis = run(v.repo->diagnoseForeignIndexEntries());
    EXPECT_EQ(diagnosis.scannedCount, 6);
    QStringList found;
    for (const auto& e : diagnosis.entries)
        found.append(e.id + u'=' + e.title);
    EXPECT_EQ(found, (QStringList{QStringLiteral("brokenwrap=t-brokenwrap"), QStringLiteral("nowrap=t-nowrap"),
                                  QStringLiteral("foreign1=t-foreign1")}));

    // The filter for sync works on maps and keeps the given order.
    const ojson items = v.repo->exportIndexItemsForSync();
    const ojson own_ = run(v.repo->filterOwnVaultItems(items));
    QStringList kept;
    for (const ojson& item : own_)
        kept.append(QString::fromStdString(item["id"].get<std::string>()));
    EXPECT_EQ(kept, (QStringList{QString(), QStringLiteral("hasfile"), own}));

    EXPECT_EQ(run(v.repo->purgeForeignIndexEntries()), 3);
    EXPECT_EQ(ids(), kept);
    EXPECT_EQ(quarantined().size(), 3);
    EXPECT_EQ(v.readNote(own), QStringLiteral("own"));

    // Nothing foreign left: no save, no snapshot.
    const auto snapshots = QDir(v.at(".keyguard/index_snapshots")).entryList(QDir::Files);
    const QByteArray index = bytesOf(v.at("index.json.enc"));
    EXPECT_EQ(run(v.repo->purgeForeignIndexEntries()), 0);
    EXPECT_EQ(bytesOf(v.at("index.json.enc")), index);
    EXPECT_EQ(QDir(v.at(".keyguard/index_snapshots")).entryList(QDir::Files), snapshots);
}

TEST_F(HygieneTest, FilterPassesEverythingWhileLockedOrDuringAKeyChange)
{
    v.addNote(QStringLiteral("own"));
    IndexRecord stranger;
    stranger.id = QStringLiteral("stranger");
    v.repo->insertIndexRecord(stranger);
    const ojson items = v.repo->exportIndexItemsForSync();
    EXPECT_EQ(run(v.repo->filterOwnVaultItems(items)).size(), 1u);

    std::optional<ojson> during;
    v.repo->setKeyChangeStepHook([&](const QString& step) {
        if (step == QLatin1String("memory"))
            during = run(v.repo->filterOwnVaultItems(items));
    });
    run(v.repo->saveIndexPublic());
    run(v.repo->changeMasterPassword(QStringLiteral("pw"), QStringLiteral("pw2")));
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(*during, items);

    // The foreign test itself: an empty id is never foreign; a failing file test keeps it.
    const SecretKey mk = v.repo->masterKey();
    const auto missing = [](const QString&, bool) { return false; };
    const auto throwing = [](const QString&, bool) -> bool { throw VaultError(VaultError::Kind::io, "x"); };
    EXPECT_FALSE(run(EncryptedRepo::isForeignVaultItem(mk, QString(), std::nullopt, missing, false)));
    EXPECT_TRUE(run(EncryptedRepo::isForeignVaultItem(mk, QStringLiteral("a"), std::nullopt, missing, false)));
    EXPECT_FALSE(run(EncryptedRepo::isForeignVaultItem(mk, QStringLiteral("a"), std::nullopt, throwing, false)));
}
