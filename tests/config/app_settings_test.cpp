#include "config/app_settings.h"
#include "models/json_read.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>

using namespace zn;
using Json = nlohmann::ordered_json;

namespace {

Json fixture()
{
    QFile f(test::dataPath(QStringLiteral("settings/full_app.json")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return Json::parse(f.readAll().toStdString());
}

AppSettings read(const char* text)
{
    return AppSettings::fromJson(Json::parse(text));
}

} // namespace

TEST(AppSettings, EveryFieldRoundTripsInMemberOrder)
{
    // The fixture sets every stored key to a value other than its default, in the order
    // the writer uses; a key the table misses, misplaces or cross-wires changes the text.
    const Json stored = fixture();
    const AppSettings s = AppSettings::fromJson(stored);
    EXPECT_EQ(s.toJson().dump(), stored.dump());
    EXPECT_EQ(AppSettings::fromJson(s.toJson()), s);
    EXPECT_NE(s, AppSettings());
}

TEST(AppSettings, EmptyObjectGivesAbsentValues)
{
    AppSettings want;
    want.editorFontFamily.reset();
    want.editorFontSize = 16.0;
    want.editorLineHeight = 1.5;
    want.editorFontColorHex = QStringLiteral("#333333");
    want.editorLineColorHex = QStringLiteral("#E0E0E0");
    want.editorPaperColorHex = QStringLiteral("#FFFFFF");
    const QString lang = QLocale::languageToCode(QLocale::system().language());
    want.editorFirstLineIndent = lang == QLatin1String("zh") || lang == QLatin1String("ja");
    for (const char* text : {"{}", "null", R"({"editor": null, "ai": null, "pageLayout": null})"})
        EXPECT_EQ(read(text), want) << text;
}

TEST(AppSettings, AbsentAgentPermissionsAreNotGranted)
{
    const AppSettings s = read(R"({"ai": {"agentApiEnabled": true}})");
    EXPECT_FALSE(s.aiAgentApiAllowCreate);
    EXPECT_FALSE(s.aiAgentApiAllowModify);
    EXPECT_FALSE(s.aiAgentApiAllowDelete);
    EXPECT_TRUE(s.aiAgentApiAllowRead);
}

TEST(AppSettings, ReadingRules)
{
    const struct {
        const char* json;
        std::function<bool(const AppSettings&)> check;
    } cases[] = {
        {R"({"autoLockMinutes": 15.9})", [](auto& s) { return s.autoLockMinutes == 15; }},
        {R"({"autoLockMinutes": -2.7})", [](auto& s) { return s.autoLockMinutes == -2; }},
        {R"({"aiMaxToolRounds": 10})", [](auto& s) { return s.aiMaxToolRounds == 10; }},
        {R"({"openLastVaultOnLaunch": "no"})", [](auto& s) { return s.openLastVaultOnLaunch; }},
        {R"({"openLastVaultOnLaunch": false})", [](auto& s) { return !s.openLastVaultOnLaunch; }},
        {R"({"syncEnabled": 1})", [](auto& s) { return !s.syncEnabled; }},
        {R"({"devModeEnabled": true, "enableDecorationSync": false})", [](auto& s) { return !s.devModeEnabled && s.enableDecorationSync; }},
        {R"({"editor": {"size": 16}})", [](auto& s) { return s.editorFontSize == 16.0; }},
        {R"({"editor": {"family": null}})", [](auto& s) { return !s.editorFontFamily; }},
        {R"({"editor": {"firstLineIndent": false}})", [](auto& s) { return !s.editorFirstLineIndent; }},
        {R"({"backupDir": "  /b  ", "lanHubFingerprint": " AB:CD "})",
         [](auto& s) { return s.backupDir == QStringLiteral("/b") && s.lanHubFingerprint == QStringLiteral("ab:cd"); }},
        {R"({"backupDir": "   "})", [](auto& s) { return s.backupDir == QString(); }},
        {R"({"ai": {"maxTokens": 1024.9}})", [](auto& s) { return s.aiMaxTokens == 1024; }},
        {R"({"openedNotePaths": ["/a", 7, true]})",
         [](auto& s) { return s.openedNotePaths == QStringList{"/a", "7", "true"}; }},
        {R"({"latexFavoriteIds": [1, 2]})", [](auto& s) { return s.latexFavoriteIds.size() == 2; }},
        {R"({"inkCanvasRecentColors": [4278190080, 16.9]})",
         [](auto& s) { return s.inkCanvasRecentColors == QList<qint64>{4278190080LL, 16}; }},
        {R"({"ai": {"agentApiDisabledVaults": ["/a", "/b", "/a", 3]}})",
         [](auto& s) { return s.aiAgentApiDisabledVaults == QStringList{"/a", "/b"}; }},
        {R"({"windowLayout": {"x": 10}})",
         [](auto& s) { return s.mainWindowX == 10.0 && !s.mainWindowY && !s.mainWindowWidth && !s.mainWindowMaximized && s.rememberWindowLayout; }},
        {R"({"pageLayout": {"marginMm": 20, "marginTopMm": 10}})",
         [](auto& s) { return s.pageMarginTopMm == 10.0 && s.pageMarginRightMm == 20.0 && s.pageMarginLeftMm == 20.0 && s.pageMarginMm == 20.0; }},
        {R"({"biometricsEnabled": true, "rememberOnThisDevice": true})", [](auto& s) { return s.vaultUnlockMode == "biometric"; }},
        {R"({"rememberOnThisDevice": true})", [](auto& s) { return s.vaultUnlockMode == "trust_device"; }},
        {R"({"biometricsEnabled": "true"})", [](auto& s) { return s.vaultUnlockMode == "password"; }},
        {R"({"vaultUnlockModes": {"/v": 3, "/w": "biometric"}})",
         [](auto& s) { return s.vaultUnlockModes == OrderedPairs<QString, QString>{{"/v", "password"}, {"/w", "biometric"}}; }},
        {R"({"vaultUnlockModes": ["/v"]})", [](auto& s) { return s.vaultUnlockModes.empty(); }},
        {R"({"syncProvider": "dropbox"})", [](auto& s) { return s.syncProvider == "webdav"; }},
        {R"({"syncProvider": "jianguoyun"})", [](auto& s) { return s.syncProvider == "webdav"; }},
        {R"({"syncProvider": "Dropbox"})", [](auto& s) { return s.syncProvider == "Dropbox"; }},
        {R"({"extraSyncBindings": [{"connectionProfileId": "x"}, {"provider": " webdav ", "lanHubFingerprint": "AA"}, 5]})",
         [](auto& s) { return s.extraSyncBindings.size() == 1 && s.extraSyncBindings[0].provider == "webdav" && s.extraSyncBindings[0].lanHubFingerprint == QStringLiteral("aa"); }},
        {R"({"connectionProfiles": [{"id": "a", "kind": "ftp"}, {"id": " ", "kind": "ai"}, {"id": "b", "kind": "ai"}]})",
         [](auto& s) { return s.connectionProfiles.size() == 1 && s.connectionProfiles[0].id == "b"; }},
        {R"({"kindThemes": {"task": {}, "nope": {"font_size": 12}, "note": 5, "journal": {"font_size": 4}}})",
         [](auto& s) { return s.kindThemes.size() == 1 && s.kindThemes[0].first == NoteKind::journal && s.kindThemes[0].second.fontSize == 8.0; }},
        {R"({"kindCustomizations": {"task": {"displayNameEn": "Todo"}, "note": 3}})",
         [](auto& s) { return s.kindCustomizations.size() == 1 && !s.kindCustomizations[0].second.displayNameZh && s.kindCustomizations[0].second.displayNameEn == QStringLiteral("Todo"); }},
        {R"({"unknownKey": 1, "editor": {"unknown": []}})", [](auto& s) { return s == AppSettings::fromJson(Json::object()); }},
    };
    for (const auto& c : cases) {
        AppSettings s;
        ASSERT_NO_THROW(s = read(c.json)) << c.json;
        EXPECT_TRUE(c.check(s)) << c.json;
    }
}

TEST(AppSettings, ValuesOfTheWrongKindFailTheWholeRead)
{
    for (const char* text : {
             R"({"autoLockMinutes": "15"})", R"({"aiMaxToolRounds": 10.0})", R"({"aiContextCharLimit": "8000"})",
             R"({"editor": []})", R"({"editor": {"size": "big"}})", R"({"themeMode": 1})", R"({"backupDir": 5})",
             R"({"openedNotePaths": "/a"})", R"({"inkCanvasRecentColors": ["red"]})", R"({"windowLayout": {"maximized": 1}})",
             R"({"pageLayout": {"marginMm": "1"}})", R"({"vaultUnlockMode": true})", R"({"syncProvider": 1})",
             R"({"extraSyncBindings": {}})", R"({"extraSyncBindings": [{"provider": 1}]})",
             R"({"connectionProfiles": [{"id": "a", "kind": "ai", "name": 3}]})",
             R"({"kindCustomizations": {"task": {"displayNameEn": 3}}})", R"({"kindThemes": {"task": {"font_family": 3}}})",
             R"({"ai": {"agentApiDisabledVaults": "x"}})", R"({"imageCompression": {"enabled": "yes"}})", R"([])",
             // Whole numbers past qint64 (a cast would be undefined behaviour).
             R"({"autoLockMinutes": 1e300})", R"({"autoLockMinutes": 9223372036854775808.0})",
             R"({"autoLockMinutes": 18446744073709551615})", R"({"inkCanvasRecentColors": [-1e19]})"}) {
        EXPECT_THROW(read(text), JsonTypeError) << text;
    }
}

TEST(AppSettings, WriterLeavesOutSecretsAndUnsetWindowKeys)
{
    AppSettings s = read(R"({"ai": {"apiKey": "sk-1", "backupApiKey": "b", "embeddingApiKey": "e", "agentApiToken": "t"}})");
    EXPECT_EQ(s.aiApiKey, QStringLiteral("sk-1"));
    EXPECT_EQ(s.aiAgentApiToken, QStringLiteral("t"));
    const Json out = s.toJson();
    for (const char* key : {"apiKey", "backupApiKey", "embeddingApiKey", "agentApiToken"})
        EXPECT_FALSE(out["ai"].contains(key)) << key;
    EXPECT_EQ(out["windowLayout"].dump(), R"({"remember":true})");
    EXPECT_TRUE(out["backupDir"].is_null());
    EXPECT_EQ(out["editor"]["size"].dump(), "16.0"); // a real stays a real

    s.pageMarginTopMm = 10;
    s.pageMarginRightMm = 20;
    s.pageMarginBottomMm = 30;
    s.pageMarginLeftMm = 40;
    const Json margins = s.toJson();
    EXPECT_EQ(margins["pageLayout"]["marginMm"].get<double>(), 25.0);
    const AppSettings back = AppSettings::fromJson(margins);
    EXPECT_EQ(back.pageMarginMm, 25.0);
    EXPECT_EQ(back.pageMarginLeftMm, 40.0);
}

TEST(AppSettings, ImageCompressionMode)
{
    AppSettings s;
    s.imageCompressionEnabled = false;
    s.imageAutoCompress = true;
    EXPECT_EQ(s.imageCompressionMode(), ImageCompressionMode::never);
    const AppSettings ask = s.withImageCompressionMode(ImageCompressionMode::ask);
    EXPECT_TRUE(ask.imageCompressionEnabled);
    EXPECT_FALSE(ask.imageAutoCompress);
    EXPECT_EQ(ask.withImageCompressionMode(ImageCompressionMode::always).imageCompressionMode(), ImageCompressionMode::always);

    const AppSettings remembered = s.rememberCompressionChoice(65, true);
    EXPECT_TRUE(remembered.imageAutoCompress);
    EXPECT_EQ(remembered.imageCompressionQuality, 65);
    EXPECT_EQ(remembered.imageCompressionMode(), ImageCompressionMode::never);
    EXPECT_FALSE(ask.rememberCompressionChoice(50, false).imageCompressionEnabled);
}

TEST(AppSettings, UnlockModesFollowCanonicalVaultPaths)
{
    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Vault")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Other")));
    const QString vault = root + QStringLiteral("/Vault");
    const QString other = root + QStringLiteral("/Other");

    AppSettings s;
    s.vaultUnlockMode = QStringLiteral("trust_device");
    EXPECT_EQ(s.getUnlockModeForVault(vault), QStringLiteral("password")); // the global mode is not consulted
    EXPECT_FALSE(s.wantKeychainFor(vault));

    s.vaultUnlockModes = {{vault + QStringLiteral("/"), QStringLiteral("trust_device")}, {other, QStringLiteral("biometric")}};
    EXPECT_EQ(s.getUnlockModeForVault(root + QStringLiteral("/x/../Vault")), QStringLiteral("trust_device"));
    EXPECT_TRUE(s.wantKeychainFor(vault));
    EXPECT_FALSE(s.requireBiometricFor(vault));
    EXPECT_TRUE(s.requireBiometricFor(other));
    EXPECT_EQ(s.getUnlockModeForVault(QStringLiteral("  ")), QStringLiteral("password"));

    // Two spellings that disagree fall back to the password; agreeing ones keep their mode.
    s.vaultUnlockModes.emplace_back(vault + QStringLiteral("/."), QStringLiteral("biometric"));
    EXPECT_EQ(s.getUnlockModeForVault(vault), QStringLiteral("password"));

    const AppSettings updated = s.withVaultUnlockMode(vault, QStringLiteral("biometric"));
    EXPECT_EQ(updated.vaultUnlockModes,
              (OrderedPairs<QString, QString>{{other, QStringLiteral("biometric")}, {vault, QStringLiteral("biometric")}}));
    EXPECT_EQ(updated.getUnlockModeForVault(vault), QStringLiteral("biometric"));

    const AppSettings blank = s.withVaultUnlockMode(QStringLiteral(" "), QStringLiteral("trust_device"));
    EXPECT_EQ(blank.vaultUnlockModes.back(), (std::pair<QString, QString>{QString(), QStringLiteral("trust_device")}));
    EXPECT_EQ(blank.getUnlockModeForVault(QStringLiteral(" ")), QStringLiteral("password"));
}

TEST(AppSettings, AiLanguageFollowsTheSettingsLocale)
{
    AppSettings s;
    s.locale = QStringLiteral("zh_TW");
    EXPECT_EQ(effectiveAiLanguageCode(&s), QStringLiteral("zh"));
    s.locale = QStringLiteral("ja");
    EXPECT_EQ(effectiveAiLanguageCode(&s), QStringLiteral("en"));
    s.locale = QStringLiteral("system");
    const QString system = QLocale::languageToCode(QLocale::system().language()) == QLatin1String("zh") ? "zh" : "en";
    EXPECT_EQ(effectiveAiLanguageCode(&s), system);
}
