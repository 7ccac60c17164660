#include "config/settings_service.h"
#include "core/in_memory_credential_store.h"
#include "models/json_read.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace zn;
using Json = nlohmann::ordered_json;

namespace {

struct SettingsServiceTest : ::testing::Test {
    QTemporaryDir tmp;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    std::unique_ptr<SettingsService> service;

    void SetUp() override { service = makeService(); }
    std::unique_ptr<SettingsService> makeService()
    {
        SettingsService::Options o;
        o.folder = [this]() -> QString { return tmp.path() + QStringLiteral("/support"); };
        o.now = [this] { return now; };
        return std::make_unique<SettingsService>(o);
    }
    QString file() const { return tmp.path() + QStringLiteral("/support/app_settings.json"); }
    QByteArray bytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    Json root() const { return Json::parse(bytes().toStdString()); }
    void writeFile(const QByteArray& data) const
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QStringList filesInFolder() const { return QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files | QDir::Hidden); }
};

// Counts emissions of one signal.
struct Counter {
    int n = 0;
    QObject context; // disconnects when the counter goes
    template <typename Sig>
    Counter(SettingsService* s, Sig sig) { QObject::connect(s, sig, &context, [this] { ++n; }); }
    int count() const { return n; }
};

} // namespace

TEST_F(SettingsServiceTest, MissingFileLoadsDefaultsAndFirstSaveCreatesItOwnerOnly)
{
    EXPECT_EQ(test::runTask(service->loadApp()), AppSettings::fromJson(Json::object()));
    EXPECT_TRUE(test::runTask(service->loadUiAndEditor())->empty());
    EXPECT_FALSE(QFile::exists(file()));

    AppSettings s;
    s.themeMode = QStringLiteral("dark");
    ASSERT_TRUE(test::runTask(service->saveApp(s)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(test::runTask(service->loadApp()), AppSettings::fromJson(s.toJson()));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("app_settings.json")}); // no temporary left behind
}

TEST_F(SettingsServiceTest, SectionsMergeReplaceAndKeepUnknownRootKeys)
{
    writeFile(R"({"future": {"x": 1}, "ui_editor": {"nav": "tags", "mode": "light"}, "vault_registry": {"recent": ["/a"]}})");
    EXPECT_FALSE(test::runTask(service->saveUiAndEditor(Json::object())));
    EXPECT_FALSE(test::runTask(service->saveVaultRegistry(Json::object())));
    EXPECT_FALSE(test::runTask(service->saveTemplates(Json::object())));
    ASSERT_TRUE(test::runTask(service->saveUiAndEditor(Json{{"mode", "dark"}, {"seed", "#5B7553"}})));
    ASSERT_TRUE(test::runTask(service->saveTemplates(Json{{"default", "t1"}})));
    ASSERT_TRUE(test::runTask(service->saveApp(AppSettings())));

    const Json r = root();
    EXPECT_EQ(r["future"].dump(), R"({"x":1})");
    EXPECT_EQ(r["ui_editor"].dump(), R"({"nav":"tags","mode":"dark","seed":"#5B7553"})");
    EXPECT_EQ(r["vault_registry"].dump(), R"({"recent":["/a"]})");
    EXPECT_EQ(test::runTask(service->loadTemplates())->dump(), R"({"default":"t1"})");

    ASSERT_TRUE(test::runTask(service->saveVaultRegistry(Json{{"last", "/b"}})));
    EXPECT_EQ(root()["vault_registry"].dump(), R"({"last":"/b"})");
}

TEST_F(SettingsServiceTest, UnknownAppKeysAreDroppedBySaveApp)
{
    writeFile(R"({"app": {"themeMode": "dark", "oldKey": 1}})");
    const AppSettings s = *test::runTask(service->loadApp());
    EXPECT_EQ(s.themeMode, QStringLiteral("dark"));
    ASSERT_TRUE(test::runTask(service->saveApp(s)));
    EXPECT_FALSE(root()["app"].contains("oldKey"));
}

TEST_F(SettingsServiceTest, SavesIssuedTogetherAreSerialisedAndNoneIsLost)
{
    // Start many read-modify-writes before any finishes; each must see the one before it.
    std::vector<QCoro::Task<bool>> tasks;
    for (int i = 0; i < 40; ++i)
        tasks.push_back(service->saveUiAndEditor(Json{{"k" + std::to_string(i), i}}));
    AppSettings s;
    s.locale = QStringLiteral("zh");
    tasks.push_back(service->saveApp(s));
    for (auto& t : tasks)
        EXPECT_TRUE(test::runTask(std::move(t)));
    const Json r = root();
    EXPECT_EQ(r["ui_editor"].size(), 40u);
    EXPECT_EQ(r["ui_editor"]["k39"].get<int>(), 39);
    EXPECT_EQ(r["app"]["locale"].get<std::string>(), "zh");
}

TEST_F(SettingsServiceTest, DamagedFileLoadsDefaultsAndIsKeptAsideOnSave)
{
    for (const QByteArray& damaged : {QByteArray("[]"), QByteArray("{\"app\": {\"themeMode\": \"da")}) {
        for (const QString& f : filesInFolder())
            QFile::remove(QFileInfo(file()).absolutePath() + QLatin1Char('/') + f);
        writeFile(damaged);
        EXPECT_EQ(test::runTask(service->loadApp()), AppSettings::fromJson(Json::object()));
        EXPECT_EQ(bytes(), damaged); // loading never writes

        Counter failed(service.get(), &SettingsService::persistFailed);
        ASSERT_TRUE(test::runTask(service->saveUiAndEditor(Json{{"mode", "dark"}})));
        EXPECT_EQ(failed.count(), 1); // the user hears where the old file went
        const QString aside = QStringLiteral("app_settings.json.damaged-20240501-120000");
        EXPECT_TRUE(filesInFolder().contains(aside)) << filesInFolder().join(',').toStdString();
        QFile kept(QFileInfo(file()).absolutePath() + QLatin1Char('/') + aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        EXPECT_EQ(root()["ui_editor"]["mode"].get<std::string>(), "dark");
    }
}

TEST_F(SettingsServiceTest, SectionOfTheWrongKind)
{
    writeFile(R"({"app": [], "ui_editor": 5, "templates": {"a": 1}})");
    EXPECT_FALSE(test::runTask(service->loadApp()));
    EXPECT_FALSE(test::runTask(service->loadUiAndEditor()));
    EXPECT_TRUE(test::runTask(service->loadTemplates()));
    const QByteArray before = bytes();
    Counter failed(service.get(), &SettingsService::persistFailed);
    EXPECT_FALSE(test::runTask(service->bumpAiGhostHintShownCount()));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(bytes(), before); // nothing written
    ASSERT_TRUE(test::runTask(service->saveUiAndEditor(Json{{"mode", "light"}})));
    EXPECT_EQ(root()["ui_editor"].dump(), R"({"mode":"light"})");
}

TEST_F(SettingsServiceTest, UnwritableFolderReportsFailureAndKeepsTheOldFile)
{
    ASSERT_TRUE(test::runTask(service->saveApp(AppSettings())));
    const QByteArray before = bytes();
    const QString dir = QFileInfo(file()).absolutePath();
    ::chmod(QFile::encodeName(dir).constData(), 0500);
    if (::access(QFile::encodeName(dir + QStringLiteral("/probe")).constData(), F_OK) != 0
        && QFile(dir + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
        ::chmod(QFile::encodeName(dir).constData(), 0700);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    Counter failed(service.get(), &SettingsService::persistFailed);
    AppSettings s;
    s.themeMode = QStringLiteral("dark");
    EXPECT_FALSE(test::runTask(service->saveApp(s)));
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(test::runTask(service->saveApp(s))); // the chain goes on after a failure
}

TEST_F(SettingsServiceTest, GhostHintCountNeverGoesDown)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(test::runTask(service->bumpAiGhostHintShownCount()));
    EXPECT_EQ(service->aiGhostHintShownCount(), 3);
    AppSettings stale;
    stale.aiGhostHintShownCount = 1;
    ASSERT_TRUE(test::runTask(service->saveApp(stale)));
    EXPECT_EQ(root()["app"]["aiGhostHintShownCount"].get<int>(), 3);
    EXPECT_EQ(service->aiGhostHintShownCount(), 3);

    AppSettings s;
    s.canvasSmartGuides = false;
    s.locale = QStringLiteral("zh_CN");
    auto pending = service->saveApp(s);
    EXPECT_FALSE(service->canvasSmartGuides()); // synchronous readers see the change at once
    EXPECT_EQ(service->locale(), QStringLiteral("zh_CN"));
    test::runTask(std::move(pending));
}

TEST_F(SettingsServiceTest, StaleTemporaryFilesAreSweptOnTheFirstWrite)
{
    const QString dir = tmp.path() + QStringLiteral("/support");
    QDir().mkpath(dir);
    auto make = [&](const QString& name, qint64 ageSecs) {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.close();
        const time_t t = time_t(now.addSecs(-ageSecs).toSecsSinceEpoch());
        utimbuf times{t, t};
        ::utime(QFile::encodeName(f.fileName()).constData(), &times);
    };
    make(QStringLiteral("app_settings.json.tmp.old1"), 2 * 86400);
    make(QStringLiteral("app_settings.json.tmp.fresh"), 3600);
    make(QStringLiteral("other.tmp.old"), 2 * 86400);
    ASSERT_TRUE(test::runTask(service->saveApp(AppSettings())));
    const QStringList files = filesInFolder();
    EXPECT_FALSE(files.contains(QStringLiteral("app_settings.json.tmp.old1")));
    EXPECT_TRUE(files.contains(QStringLiteral("app_settings.json.tmp.fresh")));
    EXPECT_TRUE(files.contains(QStringLiteral("other.tmp.old")));
}

TEST_F(SettingsServiceTest, ClearTextKeysMoveToTheStoreOnlyAfterReadBack)
{
    writeFile(R"({"app": {"ai": {"enabled": true, "apiKey": "sk-plain", "agentApiToken": "tok"}}})");
    InMemoryCredentialStore store;

    // Store unavailable: the keys stay in the file, through later saves too.
    store.setUnavailable(true);
    AppSettings s = *test::runTask(service->loadApp());
    Counter notices(service.get(), &SettingsService::notice);
    auto kept = test::runTask(service->migrateLegacySecrets(s, &store));
    s = kept.settings;
    EXPECT_EQ(kept.moved, 0);
    EXPECT_EQ(kept.keptInFile, (QStringList{"apiKey", "agentApiToken"}));
    EXPECT_FALSE(kept.message.isEmpty());
    EXPECT_EQ(notices.count(), 1);
    ASSERT_TRUE(test::runTask(service->saveApp(s)));
    EXPECT_EQ(root()["app"]["ai"]["apiKey"].get<std::string>(), "sk-plain");
    EXPECT_EQ(root()["app"]["ai"]["agentApiToken"].get<std::string>(), "tok");

    // Store available: moved, read back, then removed from the file.
    store.setUnavailable(false);
    auto fresh = makeService();
    s = *test::runTask(fresh->loadApp());
    auto moved = test::runTask(fresh->migrateLegacySecrets(s, &store));
    s = moved.settings;
    EXPECT_EQ(moved.moved, 2);
    EXPECT_TRUE(moved.keptInFile.isEmpty());
    EXPECT_EQ(store.snapshot().value(QStringLiteral("ai-api-key")), QStringLiteral("sk-plain"));
    EXPECT_EQ(store.snapshot().value(QStringLiteral("agent-api-token")), QStringLiteral("tok"));
    EXPECT_FALSE(root()["app"]["ai"].contains("apiKey"));
    EXPECT_FALSE(root()["app"]["ai"].contains("agentApiToken"));
    EXPECT_TRUE(root()["app"]["ai"]["enabled"].get<bool>());
    EXPECT_EQ(s.aiApiKey, QStringLiteral("sk-plain"));
    EXPECT_FALSE(bytes().contains("sk-plain"));

    // Next start: the secrets come from the store; the stored key wins over a stale file value.
    ASSERT_EQ(test::runTask(store.write(QStringLiteral("ai-backup-api-key"), QStringLiteral("from-store"))), CredentialStore::Status::ok);
    writeFile(R"({"app": {"ai": {"backupApiKey": "stale"}}})");
    auto third = makeService();
    AppSettings t = *test::runTask(third->loadApp());
    auto r = test::runTask(third->migrateLegacySecrets(t, &store));
    t = r.settings;
    EXPECT_EQ(r.moved, 0);
    EXPECT_EQ(t.aiApiKey, QStringLiteral("sk-plain"));
    EXPECT_EQ(t.aiBackupApiKey, QStringLiteral("from-store"));
    EXPECT_FALSE(root()["app"]["ai"].contains("backupApiKey"));
}

TEST_F(SettingsServiceTest, UnreadableFileIsLeftAloneAndTheSaveReportsFailure)
{
    QDir().mkpath(file()); // a folder where the file should be: cannot be read as a file
    Counter failed(service.get(), &SettingsService::persistFailed);
    EXPECT_FALSE(test::runTask(service->saveUiAndEditor(Json{{"mode", "dark"}})));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(QFileInfo(file()).isDir());
    QDir().rmdir(file());
    EXPECT_TRUE(test::runTask(service->saveUiAndEditor(Json{{"mode", "dark"}}))); // the chain goes on
}
