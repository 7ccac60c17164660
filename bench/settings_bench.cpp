// Loading and saving a full settings file: the record's own reader and writer against a
// bare nlohmann parse and dump of the same text, and the whole save (read, merge, write
// through a temporary sibling with fsync and rename).
#include "config/app_settings.h"
#include "config/settings_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

// A record with every collection filled, roughly the size of a well-used settings file.
zn::AppSettings fullSettings()
{
    zn::AppSettings s;
    for (int i = 0; i < 20; ++i) {
        s.vaultUnlockModes.emplace_back(QStringLiteral("/home/me/Vault%1").arg(i), QStringLiteral("trust_device"));
        s.openedNotePaths << QStringLiteral("/home/me/Vault/notes/note-%1.json").arg(i);
        s.connectionProfiles.append({QStringLiteral("p%1").arg(i), zn::ConnectionKind::webdav, QStringLiteral("Server %1").arg(i),
                                     QStringLiteral("https://dav%1.example.org/").arg(i), QStringLiteral("me"), false, {}, {}});
        s.inkCanvasRecentColors << 0xFF000000 + i;
    }
    s.backupDir = QStringLiteral("/home/me/Backups");
    s.mainWindowX = 10;
    s.mainWindowWidth = 1200;
    return s;
}

void BM_ParseOnly(benchmark::State& state)
{
    const std::string text = fullSettings().toJson().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseOnly);

void BM_ParseAndReadRecord(benchmark::State& state)
{
    const std::string text = fullSettings().toJson().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(zn::AppSettings::fromJson(Json::parse(text)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseAndReadRecord);

void BM_DumpOnly(benchmark::State& state)
{
    const Json json = fullSettings().toJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(json.dump());
}
BENCHMARK(BM_DumpOnly);

void BM_WriteRecordAndDump(benchmark::State& state)
{
    const zn::AppSettings s = fullSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.toJson().dump());
}
BENCHMARK(BM_WriteRecordAndDump);

void BM_ServiceLoadApp(benchmark::State& state)
{
    QTemporaryDir dir;
    zn::SettingsService service({[&]() -> QString { return dir.path(); }, {}});
    QCoro::waitFor(service.saveApp(fullSettings()));
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(service.loadApp()));
}
BENCHMARK(BM_ServiceLoadApp)->Unit(benchmark::kMicrosecond);

void BM_ServiceSaveApp(benchmark::State& state)
{
    QTemporaryDir dir;
    zn::SettingsService service({[&]() -> QString { return dir.path(); }, {}});
    const zn::AppSettings s = fullSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(service.saveApp(s)));
}
BENCHMARK(BM_ServiceSaveApp)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
