#include "core/diagnostic_log.h"
#include "core/log_redact.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(DiagnosticLogRedaction, MasksRealisticSecretsAndPaths)
{
    DiagnosticLog::addSecretValue(QStringLiteral("hunter2-correct-horse"));
    struct Case {
        const char* input;
        const char* leaked; // must not survive redaction
    };
    const Case cases[] = {
        {"open failed: C:\\Users\\alice\\Documents\\vault\\note.md", "alice"},
        {"open failed: /home/alice/Notes/vault/a.md.enc", "alice"},
        {"cannot stat /root/.config/zindlenotes/app_settings.json", ".config"},
        {"mounted at /media/bob/USB/vault", "bob"},
        {"mounted at /run/media/bob/USB/vault", "bob"},
        {"served from /srv/share/carol/notes", "carol"},
        {"see ~/Notes/private.md for details", "private.md"},
        {"macOS path /Users/dave/Library/notes", "dave"},
        {"key sk-proj-Abc_123-def456GHI789jkl rejected", "Abc_123"},
        {"Anthropic sk-ant-api03-aaaaBBBB_cccc-dddd", "aaaaBBBB"},
        {"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.sig", "eyJhbGci"},
        {"GET https://api.example.com/v1/x?api_key=AKIA1234567890&lang=en", "AKIA1234567890"},
        {"GET https://dav.example.com/remote.php?token=s3cr3tvalue", "s3cr3tvalue"},
        {"webdav https://alice:p4ssw0rd@dav.example.com/files", "p4ssw0rd"},
        {"config password=opensesame123 loaded", "opensesame123"},
        {"digest 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08", "9f86d081884c"},
        {"blob QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9w", "QUJDREVGR0hJ"},
        {"mail from alice.smith+notes@example.org failed", "alice.smith"},
        {"github ghp_16C7e42F292c6912E7710c838347Ae178B4a expired", "16C7e42F"},
        {"unlock with hunter2-correct-horse failed", "hunter2"},
    };
    for (const Case& c : cases) {
        const QString out = DiagnosticLog::redact(QString::fromUtf8(c.input));
        EXPECT_FALSE(out.contains(QString::fromUtf8(c.leaked))) << c.input << " -> " << out.toStdString();
        EXPECT_NE(out, QString::fromUtf8(c.input)) << c.input;
    }
    DiagnosticLog::removeSecretValue(QStringLiteral("hunter2-correct-horse"));
    EXPECT_EQ(DiagnosticLog::redact(QStringLiteral("unlock with hunter2 failed")),
              QStringLiteral("unlock with hunter2 failed"));
}

TEST(DiagnosticLogRedaction, KeepsOrdinaryTextAndAppliesRulesInOrder)
{
    EXPECT_EQ(DiagnosticLog::redact(QStringLiteral("flush of note ab12 took 40 ms")),
              QStringLiteral("flush of note ab12 took 40 ms"));
    EXPECT_EQ(DiagnosticLog::redact(QStringLiteral("D:\\x\\y.md and bob@example.com")),
              QStringLiteral("<path> and <email>"));
    EXPECT_EQ(DiagnosticLog::redact(QStringLiteral("at /home/u/a.md: rootless /rootkit")),
              QStringLiteral("at <path> rootless /rootkit"));
}

TEST(DiagnosticLog, RingKeepsTheLatestFiftyWithTimestamps)
{
    DiagnosticLog log;
    for (int i = 1; i <= 51; ++i)
        log.record(QStringLiteral("error %1").arg(i));
    const QStringList lines = log.entries();
    ASSERT_EQ(lines.size(), 50);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("] error 2")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] error 51")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?\] )"))
                    .match(lines.first()).hasMatch());
}

TEST(DiagnosticLog, StorageLinesGoOnlyToTheFileWhileSwitchedOn)
{
    QTemporaryDir vault;
    DiagnosticLog log;
    log.initFileLog(vault.path(), false);
    log.recordStorage(QStringLiteral("flushPJ"), QStringLiteral("written"));
    log.record(QStringLiteral("ring only"));
    log.waitForPendingWrites();
    EXPECT_FALSE(QFile::exists(vault.path() + QStringLiteral("/logs/storage.log")));

    log.setFileLogEnabled(true);
    ASSERT_TRUE(log.logFilePath().has_value());
    log.recordStorage(QStringLiteral("flushPJ"), QStringLiteral("written"),
                      QStringLiteral("0123456789abcdef"), QStringLiteral("debounce"), QStringLiteral("size=12"));
    log.recordStorage(QStringLiteral("skip"), QStringLiteral("unchanged"));
    log.recordStorage(QStringLiteral("repair"), QStringLiteral("ok"), QStringLiteral("abcdefgh"),
                      {}, QStringLiteral("from /home/alice/vault"));
    log.record(QStringLiteral("boom"));
    log.waitForPendingWrites();
    const QStringList lines = readAll(*log.logFilePath()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5); // four lines, each ending with a line feed
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("] [STORAGE] action=flushPJ noteId=01234567 result=written caller=debounce size=12")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] [STORAGE] action=skip noteId=- result=unchanged")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("noteId=abcdefgh result=ok from <path>")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("] boom")));
    EXPECT_EQ(log.entries().size(), 2); // storage lines never enter the ring
}

TEST(DiagnosticLog, RotatesWhenAnAppendPassesTheByteLimit)
{
    QTemporaryDir vault;
    QDir(vault.path()).mkpath(QStringLiteral("logs"));
    const QString path = vault.path() + QStringLiteral("/logs/storage.log");
    {
        QFile old(path + QStringLiteral(".1"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older generation\n");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(DiagnosticLog::maxFileBytes - 20, 'x'));
    }
    DiagnosticLog log;
    log.initFileLog(vault.path(), true);
    log.recordStorage(QStringLiteral("a"), QStringLiteral("b"));
    log.waitForPendingWrites();
    // The line is longer than 20 bytes, so the file passed the limit and was rotated.
    const QByteArray rotated = [&] { QFile f(path + QStringLiteral(".1")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_GT(rotated.size(), DiagnosticLog::maxFileBytes);
    EXPECT_TRUE(rotated.startsWith("xxxx"));
    EXPECT_TRUE(rotated.endsWith("action=a noteId=- result=b\n"));
    const QString fresh = readAll(path);
    EXPECT_TRUE(fresh.contains(QStringLiteral("[STORAGE] action=logRotate noteId=- result=ok detail=prev=storage.log.1\n")));
    EXPECT_EQ(fresh.count(QLatin1Char('\n')), 1);

    log.recordStorage(QStringLiteral("c"), QStringLiteral("d"));
    log.waitForPendingWrites();
    EXPECT_TRUE(readAll(path).endsWith(QStringLiteral("action=c noteId=- result=d\n")));
}

TEST(DiagnosticLog, StaysBelowTheLimitWithoutRotating)
{
    QTemporaryDir vault;
    DiagnosticLog log;
    log.initFileLog(vault.path(), true);
    const QString path = *log.logFilePath();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(DiagnosticLog::maxFileBytes - 200, 'x'));
    }
    log.initFileLog(vault.path(), true); // re-reads the current size
    log.recordStorage(QStringLiteral("a"), QStringLiteral("b"));
    log.waitForPendingWrites();
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".1")));
    EXPECT_GT(QFileInfo(path).size(), DiagnosticLog::maxFileBytes - 200);
}

TEST(LogRedact, GivesStableShortForms)
{
    EXPECT_EQ(redactSecret(QString()), QStringLiteral("(empty)"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\(set #[0-9a-f]{8}\)$)")).match(redactSecret(QStringLiteral(" x"))).hasMatch());
    EXPECT_EQ(redactSecret(QStringLiteral("abc")), QStringLiteral("(set #ba7816bf)")); // sha256("abc")
    EXPECT_EQ(redactId(QStringLiteral("  abc ")), QStringLiteral("#ba7816bf"));
    EXPECT_EQ(redactId(QStringLiteral("   ")), QStringLiteral("(empty)"));
    EXPECT_EQ(redactUrl(QStringLiteral(" \t ")), QStringLiteral("(empty)"));

    const QString hostFp = logFingerprint(QStringLiteral("dav.example.com"));
    EXPECT_EQ(redactUrl(QStringLiteral("https://user:pw@dav.example.com:8443/remote.php/dav?x=1#f")),
              QStringLiteral("https://#") + hostFp + QStringLiteral("/\u2026"));
    EXPECT_EQ(redactUrl(QStringLiteral("https://dav.example.com/")), QStringLiteral("https://#") + hostFp);
    EXPECT_EQ(redactUrl(QStringLiteral("no host here")), QLatin1Char('#') + logFingerprint(QStringLiteral("no host here")));
}
