#include "config/startup_error_log.h"
#include "utils/app_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zn;

TEST(StartupErrorLog, RedactedPrivateAndCapped)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    AppPaths::setRootOverride(root.path());

    StartupErrorLog::record(QStringLiteral("failed to open /home/ann/vault/secret.md for ann@example.org"),
                            QStringLiteral("#0 frame"));
    const QString path = StartupErrorLog::filePath();
    EXPECT_TRUE(path.startsWith(root.path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.startsWith(QStringLiteral("=== ")));
    EXPECT_FALSE(text.contains(QStringLiteral("/home/ann")));
    EXPECT_FALSE(text.contains(QStringLiteral("ann@example.org")));
    EXPECT_TRUE(text.contains(QStringLiteral("#0 frame")));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString big = QStringLiteral("line of text ").repeated(300);
    for (int i = 0; i < 200; ++i)
        StartupErrorLog::record(big + QStringLiteral("entry-%1").arg(i), QString());
    EXPECT_LE(QFileInfo(path).size(), StartupErrorLog::kMaxBytes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("entry-199"));
    AppPaths::setRootOverride({});
}
