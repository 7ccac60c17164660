#include "services/vault_fixture.h"

#include <gtest/gtest.h>

namespace zn::test {
namespace {

// A note-password wrap asking for a round count outside the key file's bounds is refused
// before any derivation runs (a hostile note must not stall the program), and nothing opens.
TEST_F(VaultFixture, NotePasswordWrapsOutsideTheIterationBoundsAreRefused)
{
    const QString id = noteWithText(QStringLiteral("secret"));
    must(repo->setNotePassword(id, QStringLiteral("np1")));
    struct Row {
        qint64 iter;
        const char* code;
    };
    const Row rows[] = {{99999, "kdf_iterations_out_of_range"},
                        {10000001, "kdf_iterations_out_of_range"},
                        {100000, "np_bad_password"},
                        {200000, "<ok>"}};
    for (const Row& row : rows) {
        must(repo->updateIndexMeta(id, [&](IndexRecord& r) { r.wraps["np"]["iter"] = row.iter; }));
        const QString code = failureOf([&] { must(repo->readPrimaryJson(id, QStringLiteral("np1"))); });
        EXPECT_EQ(code, row.iter == 200000 ? QStringLiteral("<no error>") : QString::fromLatin1(row.code)) << row.iter;
    }
}

} // namespace
} // namespace zn::test
