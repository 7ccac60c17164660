#include "config/settings_service.h"
#include "services/vaults/vault_dir_naming.h"
#include "services/vaults/vault_folder_rules.h"
#include "services/vaults/vault_name_rules.h"
#include "services/vaults/vault_nesting_guard.h"
#include "services/vaults/vault_registry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zn;

namespace {

struct VaultFolderRulesTest : ::testing::Test {
    QTemporaryDir tmp;
    QByteArray savedHome = qgetenv("HOME");

    void TearDown() override { qputenv("HOME", savedHome); }
    QString at(const QString& rel) const { return tmp.path() + QLatin1Char('/') + rel; }
    QString dir(const QString& rel) const
    {
        QDir().mkpath(at(rel));
        return at(rel);
    }
    void file(const QString& rel, const QByteArray& bytes = {}) const
    {
        QDir().mkpath(QFileInfo(at(rel)).absolutePath());
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A vault root marked by its key file, with a label.
    QString vault(const QString& rel, const QByteArray& label = {}) const
    {
        file(rel + QStringLiteral("/mk.json"), "{}");
        if (!label.isEmpty())
            file(rel + QStringLiteral("/.sync/vault.label"), label);
        return at(rel);
    }
};

TEST_F(VaultFolderRulesTest, TildeExpandsToHomeOnlyWhenHomeIsKnown)
{
    qputenv("HOME", "/home/ann");
    EXPECT_EQ(expandTildePath(QStringLiteral("  ~/Notes ")), QStringLiteral("/home/ann/Notes"));
    EXPECT_EQ(expandTildePath(QStringLiteral("~")), QStringLiteral("/home/ann"));
    EXPECT_EQ(expandTildePath(QStringLiteral("~bob/x")), QStringLiteral("~bob/x"));
    qunsetenv("HOME");
    EXPECT_EQ(expandTildePath(QStringLiteral(" ~/Notes")), QStringLiteral("~/Notes"));
    EXPECT_TRUE(validateCreateVaultPath(QStringLiteral("~/Notes"))->startsWith(QStringLiteral("Enter a full path")));
}

TEST_F(VaultFolderRulesTest, EachMarkerMakesAVaultRootAndLabelsSkipIds)
{
    file(QStringLiteral("k/mk.json"));
    dir(QStringLiteral("n/notes"));
    file(QStringLiteral("l/.sync/vault.label"), "  Work  ");
    dir(QStringLiteral("plain"));
    EXPECT_TRUE(isVaultRoot(at(QStringLiteral("k"))));
    EXPECT_TRUE(isVaultRoot(at(QStringLiteral("n"))));
    EXPECT_TRUE(isVaultRoot(at(QStringLiteral("l"))));
    EXPECT_FALSE(isVaultRoot(at(QStringLiteral("plain"))));
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("n"))), std::nullopt);

    EXPECT_EQ(readVaultLabel(at(QStringLiteral("l"))), QStringLiteral("Work"));
    const QByteArray id(64, 'a');
    file(QStringLiteral("id/.sync/vault.label"), id);
    file(QStringLiteral("ID/.sync/vault.label"), id.toUpper());
    EXPECT_EQ(readVaultLabel(at(QStringLiteral("id"))), QStringLiteral("id"));
    EXPECT_EQ(readVaultLabel(at(QStringLiteral("ID"))), QString::fromLatin1(id.toUpper()));
}

TEST_F(VaultFolderRulesTest, CreateRulesInOrder)
{
    vault(QStringLiteral("Vaults/A"), "Alpha");
    vault(QStringLiteral("Deep/x/B"));
    struct Case {
        QString input;
        QString expectedStart; // empty: accepted
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("Please enter storage directory")},
        {QStringLiteral("Notes"), QStringLiteral("Enter a full path (starting with /)")},
        {at(QStringLiteral("missing/Notes")), QStringLiteral("Parent folder does not exist: ") + at(QStringLiteral("missing")) + QStringLiteral(". Pick")},
        {at(QStringLiteral("Vaults/A")), QStringLiteral("This directory is already a vault")},
        {at(QStringLiteral("Vaults/A/sub")), QStringLiteral("This directory is inside vault \"Alpha\". Cannot create a vault inside another vault")},
        {at(QStringLiteral("Vaults")), QStringLiteral("This directory already contains vault \"Alpha\". Cannot create a vault here")},
        {at(QStringLiteral("Deep")), QString()}, // two levels down: only the registered check sees it
        {at(QStringLiteral("Fresh")), QString()},
    };
    for (const Case& c : cases) {
        const auto message = validateCreateVaultPath(c.input);
        if (c.expectedStart.isEmpty())
            EXPECT_EQ(message, std::nullopt) << c.input.toStdString();
        else
            EXPECT_TRUE(message && message->startsWith(c.expectedStart))
                << c.input.toStdString() << " -> " << message.value_or(QStringLiteral("<ok>")).toStdString();
    }
}

TEST_F(VaultFolderRulesTest, OpenRulesNameTheEnclosingVault)
{
    vault(QStringLiteral("A"), "Alpha");
    dir(QStringLiteral("A/notes"));
    dir(QStringLiteral("plain"));
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("A"))), std::nullopt);
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("A/notes"))),
              QStringLiteral("This is not a vault root. You may want to open \"Alpha\""));
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("A/notes/missing"))),
              QStringLiteral("This is not a vault root. You may want to open \"Alpha\""));
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("plain"))), QStringLiteral("This directory is not a vault"));
    EXPECT_EQ(validateOpenVaultPath(at(QStringLiteral("nowhere"))), QStringLiteral("This directory is not a vault"));
}

TEST_F(VaultFolderRulesTest, NestingAgainstRegisteredVaults)
{
    const QString a = vault(QStringLiteral("V/A"), "Alpha");
    const QString b = vault(QStringLiteral("V/deep/er/B"), "Beta");
    dir(QStringLiteral("V/Ab"));
    ASSERT_TRUE(QFile::link(a, at(QStringLiteral("linkA"))));
    const QStringList registered{QStringLiteral("  "), b, a};

    using I = VaultNestingIssue;
    EXPECT_EQ(checkVaultNesting(registered, at(QStringLiteral("linkA"))), (VaultNestingConflict{I::sameAsVault, a}));
    EXPECT_EQ(checkVaultNesting(registered, a + QStringLiteral("/x/y")), (VaultNestingConflict{I::insideVault, a}));
    // Inside wins over a contained vault listed earlier.
    EXPECT_EQ(checkVaultNesting({b, a}, at(QStringLiteral("V/A/sub"))), (VaultNestingConflict{I::insideVault, a}));
    EXPECT_EQ(checkVaultNesting(registered, at(QStringLiteral("V"))), (VaultNestingConflict{I::containsVault, b}));
    EXPECT_EQ(checkVaultNesting(registered, at(QStringLiteral("V/Ab"))), std::nullopt);
    EXPECT_EQ(checkVaultNesting(registered, QStringLiteral(" ")), std::nullopt);

    EXPECT_EQ(vaultNestingError(at(QStringLiteral("V/deep")), registered),
              QStringLiteral("This directory already contains vault \"Beta\". Cannot create a vault here"));

    // The deep check reads the registry and finds what the folder walk cannot.
    SettingsService::Options o;
    o.folder = [this]() -> QString { return at(QStringLiteral("support")); };
    SettingsService settings(o);
    test::runTask(VaultRegistry(&settings).addRecent(b));
    EXPECT_EQ(test::runTask(validateCreateVaultPathDeep(at(QStringLiteral("V/deep")), &settings)),
              QStringLiteral("This directory already contains vault \"Beta\". Cannot create a vault here"));
    EXPECT_EQ(test::runTask(validateCreateVaultPathDeep(at(QStringLiteral("Other")), &settings)), std::nullopt);
}

TEST_F(VaultFolderRulesTest, IdNamedFolderTakesItsLabelWithANumberWhenTaken)
{
    const QString id(64, QLatin1Char('c'));
    dir(QStringLiteral("p/") + id);
    dir(QStringLiteral("p/Work"));
    dir(QStringLiteral("p/Work (2)"));
    QStringList lines;
    auto log = [&lines](QString line) { lines << line; };
    const QString renamed = test::runTask(renameVaultDirToLabel(at(QStringLiteral("p/") + id), QStringLiteral(" Wo:rk "), log, id));
    EXPECT_EQ(renamed, at(QStringLiteral("p/Work (3)")));
    EXPECT_TRUE(QFileInfo(renamed).isDir());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("vault dir renamed: ") + id));

    // A folder not named by the id, or a blank label, stays.
    EXPECT_EQ(test::runTask(renameVaultDirToLabel(at(QStringLiteral("p/Work")), QStringLiteral("X"), log, id)), at(QStringLiteral("p/Work")));
}

TEST_F(VaultFolderRulesTest, LabelsFromOtherDevicesNeverBecomeDotFolders)
{
    const QString id(64, QLatin1Char('d'));
    const QString folder = dir(QStringLiteral("q/") + id);
    for (const QString& label : {QStringLiteral("."), QStringLiteral(".."), QStringLiteral(" ../x"), QStringLiteral(".hidden"), QStringLiteral("/..")}) {
        EXPECT_EQ(test::runTask(renameVaultDirToLabel(folder, label, {}, id)), folder) << label.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_EQ(QDir(at(QStringLiteral("q"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{id});
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("q")});
}

TEST_F(VaultFolderRulesTest, VaultNameRules)
{
    const QString dots = QStringLiteral("Vault name can't be . or ..");
    const QString chars = QStringLiteral("Vault name can't contain");
    struct Case {
        std::optional<QString> name;
        QString expectedStart;
    } cases[] = {
        {std::nullopt, QStringLiteral("Please enter vault name")},
        {QStringLiteral("   "), QStringLiteral("Please enter vault name")},
        {QStringLiteral("a/b"), chars},
        {QStringLiteral("a\uFF1Ab"), chars},
        {QStringLiteral("a\tb"), chars},
        {QStringLiteral("a\x7F"), chars},
        {QStringLiteral(".."), dots},
        {QStringLiteral(".notes"), dots},
        {QStringLiteral("notes."), dots},
        {QStringLiteral("LPT3"), dots},
        {QStringLiteral("nul"), dots},
        {QStringLiteral("COM0"), QString()},
        {QStringLiteral("con.notes"), QString()},
        {QStringLiteral("Console"), QString()},
        {QStringLiteral(" Work Journal "), QString()},
    };
    for (const Case& c : cases) {
        const auto message = validateVaultName(c.name);
        if (c.expectedStart.isEmpty())
            EXPECT_EQ(message, std::nullopt) << c.name.value_or(QStringLiteral("<none>")).toStdString();
        else
            EXPECT_TRUE(message && message->startsWith(c.expectedStart)) << c.name.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_EQ(vaultFolderNameFor(QStringLiteral(" a:b ")), QStringLiteral("a_b"));
    EXPECT_EQ(vaultFolderNameFor(QStringLiteral("  ")), QStringLiteral("New Vault"));
}

} // namespace
