#include "core/diagnostic_log.h"
#include "core/diagnostic_service.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

using namespace zn;

namespace {

// Entry names in archive order and their contents.
std::vector<std::pair<QString, QByteArray>> unzip(const QByteArray& bytes)
{
    std::vector<std::pair<QString, QByteArray>> out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.emplace_back(QString::fromUtf8(st.name), data);
    }
    zip_close(za);
    return out;
}

QStringList names(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QStringList n;
    for (const auto& e : entries)
        n << e.first;
    return n;
}

} // namespace

TEST(DiagnosticPackage, HoldsSixSectionsWhenNothingIsKnown)
{
    DiagnosticLog log;
    DiagnosticService service(log, {});
    QTemporaryDir vault;
    const auto bytes = test::runTask(service.buildPackageBytes(vault.path()));
    ASSERT_TRUE(bytes.has_value());
    const auto entries = unzip(*bytes);
    EXPECT_EQ(names(entries), (QStringList{QStringLiteral("system_info.json"), QStringLiteral("vault_meta.json"),
                                           QStringLiteral("index_status.json"), QStringLiteral("migration_info.json"),
                                           QStringLiteral("sync_status.json"), QStringLiteral("recent_errors.log")}));
    EXPECT_EQ(entries[5].second, QByteArray("(no errors recorded)"));
    const auto system = nlohmann::ordered_json::parse(entries[0].second.toStdString());
    EXPECT_EQ(system.begin().key(), "appVersion");
    EXPECT_EQ(system["platform"], "linux");
    const auto vaultMeta = nlohmann::ordered_json::parse(entries[1].second.toStdString());
    EXPECT_EQ(vaultMeta["vaultPathHash"].get<std::string>().size(), 64u);
    EXPECT_TRUE(vaultMeta.contains("error"));
    EXPECT_FALSE(entries[1].second.contains(vault.path().toUtf8()));
}

TEST(DiagnosticPackage, ContentIsRedactedAndLogsAreIncluded)
{
    QTemporaryDir vault;
    QDir(vault.path()).mkpath(QStringLiteral("resources/a"));
    QFile(vault.path() + QStringLiteral("/resources/b.bin")).open(QIODevice::WriteOnly);
    QDir(vault.path()).mkpath(QStringLiteral("logs"));
    {
        // A rotated log written before lines were redacted.
        QFile old(vault.path() + QStringLiteral("/logs/storage.log.1"));
        old.open(QIODevice::WriteOnly);
        old.write("[t] [STORAGE] action=x noteId=- result=y /home/alice/vault/n.md\n");
    }
    DiagnosticLog log;
    log.initFileLog(vault.path(), true);
    DiagnosticLog::addSecretValue(QStringLiteral("Tr0ub4dor&3"));
    log.record(QStringLiteral("sync failed for https://bob:Tr0ub4dor&3@dav.example.com with token=abc123"));
    log.recordStorage(QStringLiteral("flushPJ"), QStringLiteral("failed"), QStringLiteral("n1"), {},
                      QStringLiteral("C:\\Users\\bob\\n1.md"));

    DiagnosticSources sources;
    sources.noteCount = [](QString) -> QCoro::Task<int> { co_return 0; };
    sources.indexStatus = [] { return DiagnosticSources::IndexStatus{true, false, {{"searchEntries", 3}}}; };
    sources.migrationStatus = [](QString) -> QCoro::Task<DiagnosticSources::MigrationStatus> { co_return DiagnosticSources::MigrationStatus{}; };
    sources.syncStatus = []() -> DiagnosticSources::SyncStatus {
        throw std::runtime_error("cannot read D:\\vaults\\work\\sync.json for carol@example.com");
    };
    DiagnosticService service(log, sources);
    const auto bytes = test::runTask(service.buildPackageBytes(vault.path()));
    ASSERT_TRUE(bytes.has_value());
    const auto entries = unzip(*bytes);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[6].first, QStringLiteral("storage.log"));
    EXPECT_EQ(entries[7].first, QStringLiteral("storage.log.1"));

    const auto vaultMeta = nlohmann::ordered_json::parse(entries[1].second.toStdString());
    EXPECT_EQ(vaultMeta["noteCount"], 0);
    EXPECT_EQ(vaultMeta["resourceCount"], 2);
    const auto migration = nlohmann::ordered_json::parse(entries[3].second.toStdString());
    EXPECT_EQ(migration["progressPercent"], 100.0);
    EXPECT_EQ(migration["isComplete"], true);
    const auto sync = nlohmann::ordered_json::parse(entries[4].second.toStdString());
    EXPECT_EQ(sync["error"], "cannot read <path> for <email>");

    for (const auto& [name, data] : entries) {
        for (const char* leak : {"Tr0ub4dor", "abc123", "alice", "bob", "carol", "Users"})
            EXPECT_FALSE(data.contains(leak)) << name.toStdString() << " leaks " << leak;
    }
    EXPECT_TRUE(entries[5].second.contains("sync failed"));
    EXPECT_TRUE(entries[6].second.contains("action=flushPJ noteId=n1 result=failed <path>"));
    DiagnosticLog::removeSecretValue(QStringLiteral("Tr0ub4dor&3"));
    log.disposeFileLog();

    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^diagnostic_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.zip$)"))
                    .match(DiagnosticService::defaultPackageFileName()).hasMatch());
}
