#include "core/unlock_throttle.h"

#include "support/test_support.h"
#include "utils/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace zn;
using namespace std::chrono_literals;

namespace {

struct ThrottleFixture {
    QTemporaryDir dir;
    ManualClock clock;
    QString file = dir.filePath(QStringLiteral("support/unlock_throttle.json"));

    UnlockThrottle make()
    {
        return UnlockThrottle({file, &clock, [](const QString& key) { return QDir::cleanPath(key.trimmed()); }});
    }

    nlohmann::json onDisk() const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
    }

    void write(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

const QString kVault = QStringLiteral("/home/u/Vaults/Work");

} // namespace

TEST(UnlockThrottle, WaitGrowsWithFailuresAndNeverBeyondThirtySeconds)
{
    ThrottleFixture fx;
    UnlockThrottle throttle = fx.make();
    const std::map<int, std::chrono::milliseconds> expected{{1, 0ms},  {4, 0ms},   {5, 5000ms},
                                                            {9, 5000ms}, {10, 30000ms}, {25, 30000ms}};
    for (int n = 1; n <= 25; ++n) {
        const ThrottleState state = test::runTask(throttle.recordFail(kVault));
        EXPECT_EQ(state.failCount, n);
        if (expected.count(n)) {
            EXPECT_EQ(state.remainingWait, expected.at(n)) << "after failure " << n;
        }
    }
}

TEST(UnlockThrottle, RemainingWaitRunsDownAndCountStays)
{
    ThrottleFixture fx;
    UnlockThrottle throttle = fx.make();
    for (int n = 0; n < 5; ++n)
        throttle.failNow(kVault);
    fx.clock.advance(3000);
    EXPECT_EQ(test::runTask(throttle.getState(kVault)), (ThrottleState{5, 2000ms}));
    fx.clock.advance(2000);
    EXPECT_EQ(throttle.stateNow(kVault), (ThrottleState{5, 0ms}));
    fx.clock.advance(600'000);
    EXPECT_EQ(throttle.stateNow(kVault), (ThrottleState{5, 0ms}));
}

TEST(UnlockThrottle, CountsSurviveARestartAndSuccessRemovesTheRecord)
{
    ThrottleFixture fx;
    {
        UnlockThrottle first = fx.make();
        for (int n = 0; n < 6; ++n)
            first.failNow(kVault);
        first.failNow(QStringLiteral("/other"));
    }
    UnlockThrottle second = fx.make();
    // Another spelling of the same folder shares the record.
    EXPECT_EQ(second.stateNow(kVault + QStringLiteral("/./")).failCount, 6);
    EXPECT_EQ(fx.onDisk().size(), 2u);

    test::runTask(second.recordSuccess(QStringLiteral(" ") + kVault));
    EXPECT_EQ(second.stateNow(kVault), ThrottleState{});
    const nlohmann::json disk = fx.onDisk();
    ASSERT_TRUE(disk.is_object());
    EXPECT_EQ(disk.size(), 1u);
    for (const auto& [name, value] : disk.items()) {
        EXPECT_EQ(name.size(), 64u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(value, (nlohmann::json{{"failCount", 1}, {"lastFailMs", fx.clock.nowMs()}}));
    }
}

TEST(UnlockThrottle, DamagedFileCountsAsEmptyAndIsReplacedAtTheNextChange)
{
    for (const QByteArray& bytes : {QByteArray("[]"), QByteArray("not json"), QByteArray("{\"ab\": 3}"),
                                    QByteArray("{\"ab\": {\"failCount\": \"7\", \"lastFailMs\": 1}}")}) {
        ThrottleFixture fx;
        fx.write(bytes);
        UnlockThrottle throttle = fx.make();
        EXPECT_EQ(throttle.stateNow(kVault), ThrottleState{}) << bytes.constData();
        EXPECT_EQ(throttle.failNow(kVault).failCount, 1);
        const nlohmann::json disk = fx.onDisk();
        ASSERT_TRUE(disk.is_object());
        EXPECT_EQ(disk.size(), 1u) << bytes.constData();
    }
}

TEST(UnlockThrottle, FileIsOwnerOnlyAndASymlinkIsNeitherReadNorWrittenThrough)
{
    ThrottleFixture fx;
    UnlockThrottle throttle = fx.make();
    throttle.failNow(kVault);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fx.file).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QFileInfo(fx.file).fileName(), QStringLiteral("unlock_throttle.json"));

    // A planted link to a file with records elsewhere: not read, and the target untouched.
    ThrottleFixture planted;
    const QString target = planted.dir.filePath(QStringLiteral("elsewhere.json"));
    QFile::copy(fx.file, target);
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QDir().mkpath(QFileInfo(planted.file).absolutePath());
    ASSERT_TRUE(QFile::link(target, planted.file));
    UnlockThrottle other = planted.make();
    EXPECT_EQ(other.stateNow(kVault), ThrottleState{});
    other.failNow(QStringLiteral("/x"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), before);
    EXPECT_FALSE(QFileInfo(planted.file).isSymLink());
}
