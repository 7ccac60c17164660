#include "core/links/link_opener.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zn;

namespace {

QCoro::Task<bool> linkOpenerAnswer(bool agree) { co_return agree; }

// A system opener that records instead of launching, and a prompt that answers as told.
struct LinkOpenerRecorder {
    std::vector<QUrl> opened;
    std::vector<QString> asked;
    bool agree = true;

    LinkOpener make()
    {
        LinkOpener::Platform p;
        p.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        p.confirmLocalFile = [this](QString path) {
            asked.push_back(path);
            return linkOpenerAnswer(agree);
        };
        return LinkOpener(std::move(p));
    }
};

QString writeLinkFixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, bool exec)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (exec)
        perms |= QFile::ExeOwner;
    f.setPermissions(perms);
    return path;
}

} // namespace

TEST(LinkOpener, OpensOnlySafeTargetsAndAsksBeforeLocalFiles)
{
    QTemporaryDir dir;
    const QString image = writeLinkFixture(dir, QStringLiteral("photo.png"), "\x89PNG\r\n", false);
    const QString script = writeLinkFixture(dir, QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", true);
    const QString launcher = writeLinkFixture(dir, QStringLiteral("app.desktop"), "[Desktop Entry]\nExec=x\n", false);
    const QString disguised = writeLinkFixture(dir, QStringLiteral("notes.txt"), "[Desktop Entry]\nExec=x\n", false);
    const QString binary = writeLinkFixture(dir, QStringLiteral("tool"), "\x7f" "ELF\x02\x01", false);

    using O = LinkOpener::Outcome;
    struct Case {
        QString address;
        O outcome;
        bool asks;      // the user saw the path first
        QString opened; // what reached the desktop; empty: nothing
    };
    const std::vector<Case> cases{
        {QStringLiteral("https://example.org/a?b=1"), O::opened, false, QStringLiteral("https://example.org/a?b=1")},
        {QStringLiteral("http://example.org"), O::opened, false, QStringLiteral("http://example.org")},
        {QStringLiteral("mailto:someone@example.org"), O::opened, false, QStringLiteral("mailto:someone@example.org")},
        {QUrl::fromLocalFile(image).toString(), O::opened, true, QUrl::fromLocalFile(image).toString()},
        {image, O::opened, true, QUrl::fromLocalFile(image).toString()},
        {QUrl::fromLocalFile(script).toString(), O::refused, false, {}},
        {script, O::refused, false, {}},
        {QUrl::fromLocalFile(launcher).toString(), O::refused, false, {}},
        {disguised, O::refused, false, {}},
        {binary, O::refused, false, {}},
        {dir.filePath(QStringLiteral("missing.pdf")), O::refused, false, {}},
        {QStringLiteral("file://server/share/doc.pdf"), O::refused, false, {}},
        {QStringLiteral("javascript:alert(1)"), O::refused, false, {}},
        {QStringLiteral("vscode://file/etc/passwd"), O::refused, false, {}},
        {QStringLiteral("data:text/html,<script>x</script>"), O::refused, false, {}},
        {QStringLiteral("att://note/report.pdf"), O::refused, false, {}},
        {QStringLiteral("   "), O::refused, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        LinkOpenerRecorder rec;
        LinkOpener opener = rec.make();
        const LinkOpener::Result r = test::runTask(opener.open(c.address));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(!rec.asked.empty(), c.asks);
        if (c.asks)
            EXPECT_EQ(rec.asked.front(), QFileInfo(image).absoluteFilePath());
        if (c.opened.isEmpty())
            EXPECT_TRUE(rec.opened.empty());
        else
            EXPECT_EQ(rec.opened, std::vector<QUrl>{QUrl(c.opened)});
        if (c.outcome == O::refused)
            EXPECT_FALSE(r.message.isEmpty()) << "a refusal tells the user why";
    }
}

TEST(LinkOpener, LocalFileStaysClosedWhenTheUserDeclinesOrNoPromptExists)
{
    QTemporaryDir dir;
    const QString image = writeLinkFixture(dir, QStringLiteral("photo.png"), "\x89PNG\r\n", false);
    LinkOpenerRecorder rec;
    rec.agree = false;
    LinkOpener declining = rec.make();
    EXPECT_EQ(test::runTask(declining.open(image)).outcome, LinkOpener::Outcome::cancelled);
    EXPECT_TRUE(rec.opened.empty());

    LinkOpener::Platform noPrompt;
    noPrompt.openUrl = [&rec](const QUrl& url) {
        rec.opened.push_back(url);
        return true;
    };
    LinkOpener silent(std::move(noPrompt));
    EXPECT_EQ(test::runTask(silent.open(image)).outcome, LinkOpener::Outcome::cancelled);
    EXPECT_TRUE(rec.opened.empty());
}

TEST(LinkOpener, ConfirmedFilesAndFoldersStillRefusePrograms)
{
    QTemporaryDir dir;
    const QString image = writeLinkFixture(dir, QStringLiteral("photo.png"), "\x89PNG\r\n", false);
    const QString script = writeLinkFixture(dir, QStringLiteral("run"), "echo hi\n", true);
    LinkOpenerRecorder rec;
    LinkOpener opener = rec.make();
    EXPECT_EQ(opener.openConfirmedFile(image).outcome, LinkOpener::Outcome::opened);
    EXPECT_EQ(opener.openConfirmedFile(script).outcome, LinkOpener::Outcome::refused);
    EXPECT_EQ(opener.openFolder(dir.path()).outcome, LinkOpener::Outcome::opened);
    EXPECT_EQ(opener.openFolder(image).outcome, LinkOpener::Outcome::refused);
    EXPECT_TRUE(rec.asked.empty());
    EXPECT_EQ(rec.opened.size(), 2u);
}

TEST(LinkOpener, FailureOfTheDesktopIsReportedNotSwallowed)
{
    LinkOpener::Platform p;
    p.openUrl = [](const QUrl&) { return false; };
    LinkOpener opener(std::move(p));
    const auto r = test::runTask(opener.open(QStringLiteral("https://example.org")));
    EXPECT_EQ(r.outcome, LinkOpener::Outcome::failed);
    EXPECT_FALSE(r.message.isEmpty());
}
