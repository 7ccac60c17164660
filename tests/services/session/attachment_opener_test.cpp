#include "services/session/attachment_opener.h"
#include "services/session/secure_temp_manager.h"

#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

namespace {

class AttachmentOpenerTest : public VaultFixture {};

QCoro::Task<bool> answer(bool yes)
{
    co_return yes;
}

} // namespace

TEST_F(AttachmentOpenerTest, OpensOnlyAfterConfirmationAndNeverAProgram)
{
    const QString id = noteWithText(QStringLiteral("t"));
    must(repo->saveAttachment("%PDF-1.7 plain", id, QStringLiteral("paper.pdf")));
    must(repo->saveAttachment("#!/bin/sh\nrm -rf ~", id, QStringLiteral("notes.txt")));
    must(repo->saveAttachment("[Desktop Entry]\nExec=x", id, QStringLiteral("app.desktop")));
    QTemporaryDir tmpBase;
    SecureTempManager temp(tmpBase.path());

    QStringList confirmed;
    QStringList opened;
    bool yes = false;
    AttachmentOpener opener{[&](QString path) {
                                confirmed.append(path);
                                return answer(yes);
                            },
                            [&](QString path) {
                                opened.append(path);
                                return true;
                            }};
    using Outcome = AttachmentOpener::Outcome;
    EXPECT_EQ(must(opener.openAttachment(repo.get(), &temp, id, QStringLiteral("paper.pdf"))), Outcome::cancelled);
    yes = true;
    EXPECT_EQ(must(opener.openAttachment(repo.get(), &temp, id, QStringLiteral("paper.pdf"))), Outcome::opened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], confirmed[1]);
    EXPECT_TRUE(opened[0].startsWith(tmpBase.path() + QStringLiteral("/zindle_secure_temp/")));
    EXPECT_EQ(fileBytes(opened[0]), QByteArray("%PDF-1.7 plain"));

    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("app.desktop")})
        EXPECT_EQ(must(opener.openAttachment(repo.get(), &temp, id, name)), Outcome::refused) << name.toStdString();
    EXPECT_EQ(confirmed.size(), 2);
    EXPECT_EQ(opened.size(), 1);

    temp.cleanupAll();
    EXPECT_FALSE(QFileInfo::exists(opened[0]));
}
