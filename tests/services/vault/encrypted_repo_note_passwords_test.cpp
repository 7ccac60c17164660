#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

class NotePasswordTest : public VaultFixture {};

TEST_F(NotePasswordTest, LockedNoteOpensOnlyWithItsPasswordWhileWritesGoOn)
{
    const QString id = noteWithText(QStringLiteral("secret"));
    must(repo->saveAttachment("att", id, QStringLiteral("a.bin")));
    auto record = must(repo->list()).first();
    const ojson mkBefore = record->wraps["mk"];
    const ojson wrapsBefore = record->wraps;

    must(repo->setNotePassword(id, QStringLiteral("np1"), QStringLiteral("  the hint  ")));
    EXPECT_EQ(record->wraps["mk"], mkBefore);
    EXPECT_TRUE(record->hasNp);
    EXPECT_EQ(record->wraps["np"]["iter"], 200000);
    EXPECT_EQ(repo->getNpHint(id), std::optional<QString>(QStringLiteral("the hint")));
    EXPECT_TRUE(repo->noteHasNp(id));
    EXPECT_TRUE(must(repo->hasNotePassword(id)));

    EXPECT_EQ(failureOf([&] { must(repo->readPrimaryJson(id)); }), QStringLiteral("np_required"));
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id, QStringLiteral("wrong"))); }), QStringLiteral("NP_BAD_PASSWORD"));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id, QStringLiteral("np1")))), QStringLiteral("secret"));
    EXPECT_EQ(failureOf([&] { must(repo->readAttachment(id, QStringLiteral("a.bin"))); }), QStringLiteral("np_required"));
    EXPECT_EQ(must(repo->readAttachment(id, QStringLiteral("a.bin"), QStringLiteral("np1"))), QByteArray("att"));

    // A key derived beforehand opens it too; a wrong one does not.
    MkKdfParams params{QString::fromStdString(record->wraps["np"]["salt"].get<std::string>()), 200000};
    const SecretKey kek = VaultCrypto::deriveMkBlocking(QStringLiteral("np1"), params);
    const QString kekB64 = VaultCrypto::b64e(QByteArrayView(reinterpret_cast<const char*>(kek.data()), kek.size()));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id, std::nullopt, kekB64))), QStringLiteral("secret"));
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id, std::nullopt, VaultCrypto::b64e(QByteArray(32, 'k')))); }),
              QStringLiteral("NP_BAD_PASSWORD"));

    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("changed"))));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id, QStringLiteral("np1")))), QStringLiteral("changed"));

    // A second password replaces the first, with a new salt.
    const ojson firstSalt = record->wraps["np"]["salt"];
    must(repo->setNotePassword(id, QStringLiteral("np2"), QStringLiteral("   ")));
    EXPECT_NE(record->wraps["np"]["salt"], firstSalt);
    EXPECT_EQ(repo->getNpHint(id), std::nullopt);
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id, QStringLiteral("np1"))); }), QStringLiteral("NP_BAD_PASSWORD"));

    must(repo->clearNotePassword(id));
    EXPECT_EQ(record->wraps, wrapsBefore);
    EXPECT_FALSE(record->hasNp);
    EXPECT_EQ(failureOf([&] { must(repo->readPrimaryJson(id, QStringLiteral("np2"))); }), QStringLiteral("np_not_locked"));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("changed"));
}

TEST_F(NotePasswordTest, VerifiedEntryPointsChangeNothingWithoutTheCurrentPassword)
{
    const QString id = noteWithText(QStringLiteral("x"));
    // A note without password takes a first one without proof.
    must(repo->setNotePasswordVerified(id, std::nullopt, QStringLiteral("one")));
    auto record = must(repo->list()).first();
    const ojson locked = record->wraps;

    EXPECT_EQ(failureOf([&] { must(repo->setNotePasswordVerified(id, std::nullopt, QStringLiteral("two"))); }),
              QStringLiteral("np_required"));
    EXPECT_EQ(failureOf([&] { must(repo->setNotePasswordVerified(id, QStringLiteral("bad"), QStringLiteral("two"))); }),
              QStringLiteral("np_bad_password"));
    EXPECT_EQ(failureOf([&] { must(repo->clearNotePasswordVerified(id, QStringLiteral("bad"))); }),
              QStringLiteral("np_bad_password"));
    EXPECT_EQ(record->wraps, locked);

    must(repo->setNotePasswordVerified(id, QStringLiteral("one"), QStringLiteral("two")));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id, QStringLiteral("two")))), QStringLiteral("x"));
    must(repo->clearNotePasswordVerified(id, QStringLiteral("two")));
    EXPECT_FALSE(record->hasWrap("np"));
}

TEST_F(NotePasswordTest, IterationCountsOutsideTheKeyFileBoundsAreRefusedBeforeDeriving)
{
    const QString id = noteWithText(QStringLiteral("secret"));
    must(repo->setNotePassword(id, QStringLiteral("np1")));
    auto record = must(repo->list()).first();
    std::vector<ojson> counts = {ojson(1'000'000'000'000LL), ojson(99'999), ojson(0), ojson(-5), ojson(10'000'001)};
    for (const char* text : {"1e300", "-1e300", "1.8e19", "9.3e18"})
        counts.push_back(ojson::parse(text));
    for (double d : {double(NAN), double(INFINITY), -double(INFINITY)})
        counts.push_back(d);
    for (const ojson& count : counts) {
        record->wraps["np"]["iter"] = count;
        EXPECT_EQ(failureOf([&] { must(repo->readPrimaryJson(id, QStringLiteral("np1"))); }),
                  QStringLiteral("kdf_iterations_out_of_range"))
            << count.dump();
    }
    record->wraps["np"]["iter"] = 200000.0; // a whole number written as a double still opens
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id, QStringLiteral("np1")))), QStringLiteral("secret"));
}

TEST_F(NotePasswordTest, QueriesForUnknownNotes)
{
    EXPECT_FALSE(repo->noteHasNp(QStringLiteral("ghost")));
    EXPECT_EQ(repo->getNpHint(QStringLiteral("ghost")), std::nullopt);
    EXPECT_FALSE(must(repo->hasMkWrap(QStringLiteral("ghost"))));
    EXPECT_EQ(failureOf([&] { must(repo->hasNotePassword(QStringLiteral("ghost"))); }), QStringLiteral("missing_record"));

    // Only the wrap counts for the readers; the draft reader also honours the flag.
    const QString id = noteWithText(QStringLiteral("x"));
    const QString draft = must(repo->encryptDraftPayloadWithNoteDek(QStringLiteral("d"), id));
    auto record = must(repo->list()).first();
    record->hasNp = true;
    EXPECT_FALSE(must(repo->hasNotePassword(id)));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("x"));
    EXPECT_EQ(failureOf([&] { must(repo->decryptDraftPayloadWithNoteDek(id, draft)); }), QStringLiteral("np_required"));
    EXPECT_TRUE(must(repo->hasMkWrap(id)));
}
