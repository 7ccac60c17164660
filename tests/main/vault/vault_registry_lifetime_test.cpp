// The launch reads the last vault from the settings service the window was given; when the
// window and its service go while that read waits (one test after another in one process),
// the read ends on its own without touching the service again.
#include "config/settings_service.h"
#include "services/vaults/vault_registry.h"
#include "support/test_support.h"
#include "widgets/vault/ui_events.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// The launch's read of the last vault, reported into the test's variables.
QCoro::Task<void> readLastUsedInto(SettingsService* settings, std::optional<QString>* out, bool* done)
{
    VaultRegistry registry(settings);
    auto read = registry.lastUsedOrNull();
    *out = co_await read;
    *done = true;
}

TEST(VaultRegistryLifetime, AReadWhoseSettingsServiceGoesMidwayEndsWithoutTouchingIt)
{
    QTemporaryDir tmp;
    SettingsService::Options options;
    options.folder = [path = tmp.path()]() -> QString { return path + QStringLiteral("/support"); };
    auto settings = std::make_unique<SettingsService>(options);
    const QString vault = tmp.path() + QStringLiteral("/vault");
    QDir().mkpath(vault);
    // No last-used entry: the read goes back to the service for the recents after its first wait.
    test::runTask(VaultRegistry(settings.get()).addRecent(vault));

    std::optional<QString> found = QStringLiteral("unset");
    bool done = false;
    auto reading = readLastUsedInto(settings.get(), &found, &done);
    settings.reset();
    ASSERT_TRUE(test::ui::waitUntil([&] { return done; }, 5000));
    // Either the read finished before the service went (the service may answer from what it
    // holds in memory), or it ends empty; never a read of the freed service (the sanitizer).
    EXPECT_TRUE(found == std::nullopt || found == vault) << found.value_or(QString()).toStdString();
}

} // namespace
