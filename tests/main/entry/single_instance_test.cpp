// One program per user: a later start of the real binary hands its arguments to the first.
#include "main/single_instance.h"

#include "support/test_support.h"
#include "widgets/vault/ui_events.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zn;
namespace ui = zn::test::ui;

namespace {

QString programPath() { return QStringLiteral(ZN_TEST_ARTIFACT_DIR) + QStringLiteral("/../zindlenotes"); }

SingleInstance::Options optionsIn(const QTemporaryDir& dir)
{
    SingleInstance::Options o;
    o.runtimeDir = dir.path();
    o.handOverTimeoutMs = 5000;
    return o;
}

TEST(SingleInstanceTest, ASecondStartOfTheProgramHandsItsArgumentsToTheFirstAndEnds)
{
    QTemporaryDir runtime;
    QTemporaryDir home;
    SingleInstance first(optionsIn(runtime));
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(first.folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u); // only the user reaches the socket
    QStringList received;
    bool got = false;
    QObject::connect(&first, &SingleInstance::argumentsReceived, [&](const QStringList& args) {
        received = args;
        got = true;
    });

    ASSERT_TRUE(QFileInfo::exists(programPath())) << programPath().toStdString();
    const QString package = home.filePath(QStringLiteral("Reise notizen 旅行.kxn"));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(programPath(), {QStringLiteral("--verbose"), package});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(ui::waitUntil([&] { return got && second.state() == QProcess::NotRunning; }, 60000))
        << second.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received, (QStringList{QStringLiteral("--verbose"), package}));
}

TEST(SingleInstanceTest, OnlyTheFirstStartHoldsTheLockAndBadMessagesAreIgnored)
{
    QTemporaryDir runtime;
    SingleInstance first(optionsIn(runtime));
    ASSERT_EQ(first.start({}), SingleInstance::Role::primary);
    int messages = 0;
    QStringList last;
    QObject::connect(&first, &SingleInstance::argumentsReceived, [&](const QStringList& args) {
        ++messages;
        last = args;
    });
    // Malformed hand-overs reach nobody.
    for (const QByteArray& junk : {QByteArray("not json"), QByteArray("{\"args\":[1,2]}"), QByteArray("[\"a\"]")}) {
        QLocalSocket s;
        s.connectToServer(first.socketPath());
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(junk);
        s.waitForBytesWritten(2000);
        s.disconnectFromServer();
    }
    ui::settle(200);
    EXPECT_EQ(messages, 0);

    // A second instance in this process finds the lock taken and hands over.
    bool secondDone = false;
    SingleInstance::Role role = SingleInstance::Role::primary;
    SingleInstance second(optionsIn(runtime));
    QThread* worker = QThread::create([&] {
        role = second.start({QStringLiteral("x.kxn")});
        secondDone = true;
    });
    worker->start();
    EXPECT_TRUE(ui::waitUntil([&] { return secondDone && messages == 1; }, 10000));
    worker->wait();
    delete worker;
    EXPECT_EQ(role, SingleInstance::Role::secondary);
    EXPECT_EQ(last, QStringList{QStringLiteral("x.kxn")});
}

TEST(SingleInstanceTest, OnlyExistingNotePackagesAmongTheArgumentsAreOffered)
{
    QTemporaryDir dir;
    const auto touch = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    };
    const QString upper = touch(QStringLiteral("Notes.KXN"));
    const QString plain = touch(QStringLiteral("plain.kxn"));
    const QString other = touch(QStringLiteral("photo.png"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.kxn"));
    const QStringList args{QStringLiteral("-x.kxn"), upper, other, dir.filePath(QStringLiteral("folder.kxn")),
                           dir.filePath(QStringLiteral("missing.kxn")), QStringLiteral(".kxn"), plain};
    EXPECT_EQ(SingleInstance::notePackagesIn(args), (QStringList{upper, plain}));
    EXPECT_EQ(SingleInstance::decodeArguments(SingleInstance::encodeArguments({QStringLiteral("ä b"), QString()})),
              (QStringList{QStringLiteral("ä b"), QString()}));
}

} // namespace
