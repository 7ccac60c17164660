#include "config/app_settings.h"

#include "config/settings_service.h"
#include "core/distribution_channel.h"
#include "services/vault/vault_paths.h"
#include "models/json_read.h"
#include "utils/json_number.h"

#include <QLocale>
#include <QSet>

#include <variant>

namespace zn {
namespace {

using Json = nlohmann::ordered_json;
using json::qs;
using json::u8;

// How a stored value is read (see the field table below).
enum class Rule {
    text,          // string; absent gives the absent value; other kinds fail
    textOpt,       // string; absent gives none
    trimOpt,       // string, trimmed; absent gives none
    trimLowerOpt,  // string, trimmed and lower-cased; absent gives none
    onUnlessFalse, // false only for a stored false; never fails
    onIfTrue,      // true only for a stored true; never fails
    flag,          // boolean; absent gives the absent value
    flagOpt,       // boolean; absent gives none
    whole,         // number, a fraction cut toward zero
    integer,       // integral number only
    wholeOpt,
    real,
    realOpt,
    notRead,       // written, never read: the construction default always
    margin,        // own key, else "marginMm" of the same object, else the default
    texts,         // array; each element as text (non-strings in printed form)
    wholes,        // array of numbers, each cut toward zero
    textSet,       // array; its strings once each, in order; other elements dropped
    unlockMode,    // string; when absent, decided by two keys of older files
    provider,      // string; retired provider names read as "webdav"
    custom,
};

struct Custom {
    void (*read)(AppSettings&, const Json* value); // value is null when absent
    Json (*write)(const AppSettings&);
};

using Member = std::variant<QString AppSettings::*, std::optional<QString> AppSettings::*, bool AppSettings::*,
                            std::optional<bool> AppSettings::*, qint64 AppSettings::*,
                            std::optional<qint64> AppSettings::*, double AppSettings::*,
                            std::optional<double> AppSettings::*, QStringList AppSettings::*,
                            QList<qint64> AppSettings::*, Custom>;

struct ByLocale {}; // first-line indent: from the system language when absent
using Absent = std::variant<std::monostate, QString, double, ByLocale>; // monostate: construction default

enum Flag { kSecret = 1, kOnlyWhenSet = 2, kMeanMargin = 4 };

struct Field {
    const char* group; // nested object of "app", or nullptr
    const char* key;
    Rule rule;
    Member member;
    Absent absent = {};
    int flags = 0;
};

[[noreturn]] void typeError(const char* key, const char* want)
{
    throw JsonTypeError(std::string("app settings: \"") + key + "\" is not " + want);
}

qint64 toWhole(const Json& v, const char* key)
{
    if (!v.is_number())
        typeError(key, "a number");
    const std::optional<qint64> whole = jsonWholeNumber(v);
    if (!whole)
        typeError(key, "a whole number in range");
    return *whole;
}

QString printed(const Json& v)
{
    return v.is_string() ? qs(v.get<std::string>()) : qs(v.dump());
}

bool defaultFirstLineIndentForLocale()
{
    const QString lang = QLocale::languageToCode(QLocale::system().language());
    return lang == QLatin1String("zh") || lang == QLatin1String("ja");
}

const Json* settingsMember(const Json& obj, const char* key)
{
    auto it = obj.find(key);
    return (it == obj.end() || it->is_null()) ? nullptr : &*it;
}

// --- the collections ----------------------------------------------------------------

void readUnlockModes(AppSettings& s, const Json* v)
{
    s.vaultUnlockModes.clear();
    if (!v || !v->is_object())
        return; // never fails
    for (auto it = v->begin(); it != v->end(); ++it)
        s.vaultUnlockModes.emplace_back(qs(it.key()), it->is_string() ? qs(it->get<std::string>()) : QStringLiteral("password"));
}

Json writeUnlockModes(const AppSettings& s)
{
    Json o = Json::object();
    for (const auto& [k, m] : s.vaultUnlockModes)
        o[u8(k)] = u8(m);
    return o;
}

template <typename T>
void readEntries(QList<T>& out, const Json* v, const char* key)
{
    out.clear();
    if (!v)
        return;
    if (!v->is_array())
        typeError(key, "a list");
    for (const Json& e : *v) {
        if (auto item = T::fromJson(e))
            out.append(std::move(*item));
    }
}

template <typename T>
Json writeEntries(const QList<T>& list)
{
    Json a = Json::array();
    for (const T& e : list)
        a.push_back(e.toJson());
    return a;
}

void readKindCustomizations(AppSettings& s, const Json* v)
{
    s.kindCustomizations.clear();
    if (!v)
        return;
    if (!v->is_object())
        typeError("kindCustomizations", "an object");
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (it->is_object())
            s.kindCustomizations.emplace_back(qs(it.key()), KindCustomization::fromJson(*it));
    }
}

Json writeKindCustomizations(const AppSettings& s)
{
    Json o = Json::object();
    for (const auto& [k, c] : s.kindCustomizations)
        o[u8(k)] = c.toJson();
    return o;
}

void readKindThemes(AppSettings& s, const Json* v)
{
    s.kindThemes.clear();
    if (!v)
        return;
    if (!v->is_object())
        typeError("kindThemes", "an object");
    for (auto it = v->begin(); it != v->end(); ++it) {
        const auto kind = noteKindFromName(qs(it.key()));
        if (!kind || !it->is_object())
            continue;
        const auto style = NoteStyleOverride::fromJson(*it);
        if (!style || style->isEmpty())
            continue;
        auto same = std::find_if(s.kindThemes.begin(), s.kindThemes.end(), [&](const auto& e) { return e.first == *kind; });
        if (same != s.kindThemes.end())
            same->second = *style;
        else
            s.kindThemes.emplace_back(*kind, *style);
    }
}

Json writeKindThemes(const AppSettings& s)
{
    Json o = Json::object();
    for (const auto& [k, style] : s.kindThemes)
        o[u8(noteKindName(k))] = style.toJson();
    return o;
}

#define ZN_M(f) &AppSettings::f

// Every field in the order toJson writes it. Nested objects are created where their
// first field stands, so their position and their members' order follow this table.
const std::vector<Field>& fields()
{
    static const std::vector<Field> table = {
        {nullptr, "themeMode", Rule::text, ZN_M(themeMode)},
        {nullptr, "openLastVaultOnLaunch", Rule::onUnlessFalse, ZN_M(openLastVaultOnLaunch)},
        {nullptr, "listDensity", Rule::text, ZN_M(listDensity)},
        {nullptr, "locale", Rule::text, ZN_M(locale)},
        {nullptr, "autosaveEnabled", Rule::onUnlessFalse, ZN_M(autosaveEnabled)},
        {nullptr, "autosaveMinMs", Rule::whole, ZN_M(autosaveMinMs)},
        {nullptr, "previewMode", Rule::text, ZN_M(previewMode)},
        {nullptr, "previewVisible", Rule::onIfTrue, ZN_M(previewVisible)},
        {nullptr, "markdownExportPolicy", Rule::text, ZN_M(markdownExportPolicy)},
        {nullptr, "markdownExportIdleMs", Rule::whole, ZN_M(markdownExportIdleMs)},
        {"editor", "family", Rule::textOpt, ZN_M(editorFontFamily)},
        {"editor", "size", Rule::real, ZN_M(editorFontSize), 16.0},
        {"editor", "lineHeight", Rule::real, ZN_M(editorLineHeight), 1.5},
        {"editor", "ligature", Rule::onUnlessFalse, ZN_M(editorLigatures)},
        {"editor", "fontColor", Rule::text, ZN_M(editorFontColorHex), QStringLiteral("#333333")},
        {"editor", "lined", Rule::flag, ZN_M(editorLined)},
        {"editor", "lineColor", Rule::text, ZN_M(editorLineColorHex), QStringLiteral("#E0E0E0")},
        {"editor", "lineStyle", Rule::text, ZN_M(editorLineStyle)},
        {"editor", "paperStyle", Rule::text, ZN_M(editorPaperStyle)},
        {"editor", "paperColorHex", Rule::text, ZN_M(editorPaperColorHex), QStringLiteral("#FFFFFF")},
        {"editor", "textAlign", Rule::text, ZN_M(editorTextAlign)},
        {"editor", "firstLineIndent", Rule::flag, ZN_M(editorFirstLineIndent), ByLocale{}},
        {"editor", "headerMetaPinned", Rule::flag, ZN_M(headerMetaPinned)},
        {"editor", "layoutMode", Rule::text, ZN_M(editorLayoutMode)},
        {"editor", "showMiniToolbar", Rule::onUnlessFalse, ZN_M(showMiniToolbar)},
        {"editor", "orderedListStyle", Rule::text, ZN_M(orderedListStyle)},
        {"editor", "listBreakBehavior", Rule::text, ZN_M(listBreakBehavior)},
        {"editor", "customPresets", Rule::text, ZN_M(editorCustomPresets)},
        {"weights", "title", Rule::real, ZN_M(searchWeightTitle)},
        {"weights", "tag", Rule::real, ZN_M(searchWeightTag)},
        {"weights", "body", Rule::real, ZN_M(searchWeightBody)},
        {"weights", "pin", Rule::real, ZN_M(searchWeightPin)},
        {nullptr, "vaultUnlockMode", Rule::unlockMode, ZN_M(vaultUnlockMode)},
        {nullptr, "vaultUnlockModes", Rule::custom, Custom{readUnlockModes, writeUnlockModes}},
        {nullptr, "nearbyDeviceName", Rule::text, ZN_M(nearbyDeviceName)},
        {nullptr, "nearbyFirewallNoticeShown", Rule::onIfTrue, ZN_M(nearbyFirewallNoticeShown)},
        {nullptr, "autoLockMinutes", Rule::whole, ZN_M(autoLockMinutes)},
        {nullptr, "clearClipboardOnExit", Rule::onIfTrue, ZN_M(clearClipboardOnExit)},
        {nullptr, "clearClipboardAfterSeconds", Rule::whole, ZN_M(clearClipboardAfterSeconds)},
        {nullptr, "confirmOnImportExport", Rule::onUnlessFalse, ZN_M(confirmOnImportExport)},
        {nullptr, "forceReauthOnSwitch", Rule::onIfTrue, ZN_M(forceReauthOnSwitch)},
        {nullptr, "npCachePolicy", Rule::text, ZN_M(npCachePolicy)},
        {nullptr, "npIdleTimeoutMinutes", Rule::whole, ZN_M(npIdleTimeoutMinutes)},
        {nullptr, "autoBackupEnabled", Rule::onUnlessFalse, ZN_M(autoBackupEnabled)},
        {nullptr, "autoBackupHour", Rule::whole, ZN_M(autoBackupHour)},
        {nullptr, "autoBackupMinute", Rule::whole, ZN_M(autoBackupMinute)},
        {nullptr, "backupKeepDays", Rule::whole, ZN_M(backupKeepDays)},
        {nullptr, "backupDir", Rule::trimOpt, ZN_M(backupDir)},
        {nullptr, "backupMaxCount", Rule::whole, ZN_M(backupMaxCount)},
        {nullptr, "backupZipLevel", Rule::whole, ZN_M(backupZipLevel)},
        {nullptr, "notifyOnBackup", Rule::onIfTrue, ZN_M(notifyOnBackup)},
        {nullptr, "backupRetryOnFail", Rule::onUnlessFalse, ZN_M(backupRetryOnFail)},
        {nullptr, "materialLibraryBackupHintDismissed", Rule::onIfTrue, ZN_M(materialLibraryBackupHintDismissed)},
        {nullptr, "exportInlineImages", Rule::onUnlessFalse, ZN_M(exportInlineImages)},
        {nullptr, "exportIncludeHidden", Rule::onIfTrue, ZN_M(exportIncludeHidden)},
        {nullptr, "exportIncludeTrash", Rule::onIfTrue, ZN_M(exportIncludeTrash)},
        {nullptr, "pdfPaper", Rule::text, ZN_M(pdfPaper)},
        {nullptr, "pdfHeaderFooter", Rule::onUnlessFalse, ZN_M(pdfHeaderFooter)},
        {nullptr, "exportTagFilter", Rule::text, ZN_M(exportTagFilter)},
        {nullptr, "exportDateRangeDays", Rule::whole, ZN_M(exportDateRangeDays)},
        {nullptr, "syncEnabled", Rule::onIfTrue, ZN_M(syncEnabled)},
        {nullptr, "syncProvider", Rule::provider, ZN_M(syncProvider)},
        {nullptr, "webdavUrl", Rule::trimOpt, ZN_M(webdavUrl)},
        {nullptr, "webdavUser", Rule::trimOpt, ZN_M(webdavUser)},
        {nullptr, "webdavSkipCertVerification", Rule::onIfTrue, ZN_M(webdavSkipCertVerification)},
        {nullptr, "localFolderPath", Rule::trimOpt, ZN_M(localFolderPath)},
        {nullptr, "lanHubHost", Rule::trimOpt, ZN_M(lanHubHost)},
        {nullptr, "lanHubPort", Rule::wholeOpt, ZN_M(lanHubPort)},
        {nullptr, "lanHubFingerprint", Rule::trimLowerOpt, ZN_M(lanHubFingerprint)},
        {nullptr, "lanHubServeEnabled", Rule::onIfTrue, ZN_M(lanHubServeEnabled)},
        {nullptr, "lanHubRepoPath", Rule::trimOpt, ZN_M(lanHubRepoPath)},
        {nullptr, "extraSyncBindings", Rule::custom,
         Custom{[](AppSettings& s, const Json* v) { readEntries(s.extraSyncBindings, v, "extraSyncBindings"); },
                [](const AppSettings& s) { return writeEntries(s.extraSyncBindings); }}},
        {nullptr, "connectionProfiles", Rule::custom,
         Custom{[](AppSettings& s, const Json* v) { readEntries(s.connectionProfiles, v, "connectionProfiles"); },
                [](const AppSettings& s) { return writeEntries(s.connectionProfiles); }}},
        {nullptr, "activeWebdavProfileId", Rule::trimOpt, ZN_M(activeWebdavProfileId)},
        {nullptr, "activeAiProfileId", Rule::trimOpt, ZN_M(activeAiProfileId)},
        {nullptr, "activeAiBackupProfileId", Rule::trimOpt, ZN_M(activeAiBackupProfileId)},
        {nullptr, "activeAiEmbeddingProfileId", Rule::trimOpt, ZN_M(activeAiEmbeddingProfileId)},
        {nullptr, "syncIntervalSeconds", Rule::whole, ZN_M(syncIntervalSeconds)},
        {nullptr, "syncMode", Rule::text, ZN_M(syncMode)},
        {nullptr, "toolboxLastTab", Rule::whole, ZN_M(toolboxLastTab)},
        {nullptr, "toolboxHandleIntroShown", Rule::onIfTrue, ZN_M(toolboxHandleIntroShown)},
        {nullptr, "enableWelcomePanel", Rule::onUnlessFalse, ZN_M(enableWelcomePanel)},
        {nullptr, "smartPunctuation", Rule::onUnlessFalse, ZN_M(smartPunctuation)},
        {nullptr, "pasteDownloadImages", Rule::onUnlessFalse, ZN_M(pasteDownloadImages)},
        {nullptr, "editorShowFooterStats", Rule::onUnlessFalse, ZN_M(editorShowFooterStats)},
        {nullptr, "globalFavoritePackIds", Rule::texts, ZN_M(globalFavoritePackIds)},
        {nullptr, "enableDecorationSync", Rule::notRead, ZN_M(enableDecorationSync)},
        {nullptr, "pageInkEnabled", Rule::onUnlessFalse, ZN_M(pageInkEnabled)},
        {nullptr, "pageInkNativePencilKit", Rule::onUnlessFalse, ZN_M(pageInkNativePencilKit)},
        {nullptr, "pageInkStylusAutoEnter", Rule::onIfTrue, ZN_M(pageInkStylusAutoEnter)},
        {nullptr, "pageInkGestureHintShown", Rule::onIfTrue, ZN_M(pageInkGestureHintShown)},
        {nullptr, "iosTextUndoBridgeV2", Rule::onUnlessFalse, ZN_M(iosTextUndoBridgeV2)},
        {nullptr, "pageInkToolbarDx", Rule::real, ZN_M(pageInkToolbarDx)},
        {nullptr, "pageInkToolbarDy", Rule::real, ZN_M(pageInkToolbarDy)},
        {nullptr, "pageInkToolbarVertical", Rule::flag, ZN_M(pageInkToolbarVertical)},
        {nullptr, "canvasLayoutGeneration", Rule::text, ZN_M(canvasLayoutGeneration)},
        {nullptr, "canvasSmartGuides", Rule::onUnlessFalse, ZN_M(canvasSmartGuides)},
        {nullptr, "enableMultiTab", Rule::onUnlessFalse, ZN_M(enableMultiTab)},
        {nullptr, "openedNotePaths", Rule::texts, ZN_M(openedNotePaths)},
        {nullptr, "lastActiveTabIndex", Rule::whole, ZN_M(lastActiveTabIndex)},
        {nullptr, "primaryJsonEnabled", Rule::onUnlessFalse, ZN_M(primaryJsonEnabled)},
        {nullptr, "devModeEnabled", Rule::notRead, ZN_M(devModeEnabled)},
        {nullptr, "storageLogEnabled", Rule::onIfTrue, ZN_M(storageLogEnabled)},
        {nullptr, "hasSeenMultiParentHint", Rule::onIfTrue, ZN_M(hasSeenMultiParentHint)},
        {nullptr, "aiGhostHintShownCount", Rule::whole, ZN_M(aiGhostHintShownCount)},
        {"pageLayout", "sizeMode", Rule::text, ZN_M(pageSizeMode)},
        {"pageLayout", "paperPreset", Rule::text, ZN_M(pagePaperPreset)},
        {"pageLayout", "orientation", Rule::text, ZN_M(pageOrientation)},
        {"pageLayout", "marginMm", Rule::real, ZN_M(pageMarginMm), {}, kMeanMargin},
        {"pageLayout", "marginTopMm", Rule::margin, ZN_M(pageMarginTopMm)},
        {"pageLayout", "marginRightMm", Rule::margin, ZN_M(pageMarginRightMm)},
        {"pageLayout", "marginBottomMm", Rule::margin, ZN_M(pageMarginBottomMm)},
        {"pageLayout", "marginLeftMm", Rule::margin, ZN_M(pageMarginLeftMm)},
        {"pageLayout", "widthMm", Rule::real, ZN_M(pageWidthMm)},
        {"pageLayout", "heightMm", Rule::real, ZN_M(pageHeightMm)},
        {"pageLayout", "headerTopMarginPx", Rule::real, ZN_M(headerTopMarginPx)},
        {"pageLayout", "headerDensity", Rule::text, ZN_M(headerDensity)},
        {"imageCompression", "enabled", Rule::flag, ZN_M(imageCompressionEnabled)},
        {"imageCompression", "quality", Rule::whole, ZN_M(imageCompressionQuality)},
        {"imageCompression", "thresholdKb", Rule::whole, ZN_M(imageCompressionThresholdKb)},
        {"imageCompression", "autoCompress", Rule::flag, ZN_M(imageAutoCompress)},
        {"noteHistory", "enabled", Rule::flag, ZN_M(historyEnabled)},
        {"noteHistory", "maxEntriesPerNote", Rule::whole, ZN_M(historyMaxEntriesPerNote)},
        {"noteHistory", "retentionDays", Rule::whole, ZN_M(historyRetentionDays)},
        {"noteHistory", "minIntervalSeconds", Rule::whole, ZN_M(historyMinIntervalSeconds)},
        {"noteHistory", "checkpointIntervalMinutes", Rule::whole, ZN_M(historyCheckpointIntervalMinutes)},
        {"chatHistory", "enabled", Rule::flag, ZN_M(chatHistoryEnabled)},
        {"chatHistory", "retentionDays", Rule::whole, ZN_M(chatHistoryRetentionDays)},
        {"chatHistory", "maxSessions", Rule::whole, ZN_M(chatHistoryMaxSessions)},
        {nullptr, "kindCustomizations", Rule::custom, Custom{readKindCustomizations, writeKindCustomizations}},
        {nullptr, "kindThemes", Rule::custom, Custom{readKindThemes, writeKindThemes}},
        {"notifications", "enabled", Rule::flag, ZN_M(systemNotificationsEnabled)},
        {"notifications", "privacyLevel", Rule::text, ZN_M(notificationPrivacyLevel)},
        {"calendarFilters", "notes", Rule::flag, ZN_M(calFilterNotes)},
        {"calendarFilters", "reminders", Rule::flag, ZN_M(calFilterReminders)},
        {"calendarFilters", "dueDates", Rule::flag, ZN_M(calFilterDueDates)},
        {"windowLayout", "remember", Rule::flag, ZN_M(rememberWindowLayout)},
        {"windowLayout", "x", Rule::realOpt, ZN_M(mainWindowX), {}, kOnlyWhenSet},
        {"windowLayout", "y", Rule::realOpt, ZN_M(mainWindowY), {}, kOnlyWhenSet},
        {"windowLayout", "width", Rule::realOpt, ZN_M(mainWindowWidth), {}, kOnlyWhenSet},
        {"windowLayout", "height", Rule::realOpt, ZN_M(mainWindowHeight), {}, kOnlyWhenSet},
        {"windowLayout", "maximized", Rule::flagOpt, ZN_M(mainWindowMaximized), {}, kOnlyWhenSet},
        {nullptr, "latexFavoriteIds", Rule::texts, ZN_M(latexFavoriteIds)},
        {nullptr, "inkCanvasRecentColors", Rule::wholes, ZN_M(inkCanvasRecentColors)},
        {nullptr, "diagramTheme", Rule::text, ZN_M(diagramTheme)},
        {"updateCheck", "autoCheck", Rule::flag, ZN_M(autoCheckUpdates)},
        {"updateCheck", "lastCheckMs", Rule::whole, ZN_M(lastUpdateCheckMs)},
        {"updateCheck", "dismissedVersion", Rule::text, ZN_M(dismissedUpdateVersion)},
        {"sandboxMigration", "dismissCount", Rule::whole, ZN_M(sandboxMigrationDismissCount)},
        {"sandboxMigration", "dontShowAgain", Rule::flag, ZN_M(sandboxMigrationDontShowAgain)},
        {"ai", "enabled", Rule::flag, ZN_M(aiEnabled)},
        {"ai", "providerType", Rule::text, ZN_M(aiProviderType)},
        {"ai", "apiKey", Rule::text, ZN_M(aiApiKey), {}, kSecret},
        {"ai", "baseUrl", Rule::text, ZN_M(aiBaseUrl)},
        {"ai", "model", Rule::text, ZN_M(aiModel)},
        {"ai", "failoverEnabled", Rule::flag, ZN_M(aiFailoverEnabled)},
        {"ai", "backupProviderType", Rule::text, ZN_M(aiBackupProviderType)},
        {"ai", "backupBaseUrl", Rule::text, ZN_M(aiBackupBaseUrl)},
        {"ai", "backupApiKey", Rule::text, ZN_M(aiBackupApiKey), {}, kSecret},
        {"ai", "backupModel", Rule::text, ZN_M(aiBackupModel)},
        {"ai", "visionEnabled", Rule::flag, ZN_M(aiVisionEnabled)},
        {"ai", "temperature", Rule::real, ZN_M(aiTemperature)},
        {"ai", "maxTokens", Rule::whole, ZN_M(aiMaxTokens)},
        {"ai", "embeddingModel", Rule::text, ZN_M(aiEmbeddingModel)},
        {"ai", "embeddingProviderType", Rule::text, ZN_M(aiEmbeddingProviderType)},
        {"ai", "embeddingBaseUrl", Rule::text, ZN_M(aiEmbeddingBaseUrl)},
        {"ai", "embeddingApiKey", Rule::text, ZN_M(aiEmbeddingApiKey), {}, kSecret},
        {"ai", "translateTargetLang", Rule::text, ZN_M(aiTranslateTargetLang)},
        {"ai", "chatPanelX", Rule::real, ZN_M(aiChatPanelX)},
        {"ai", "chatPanelY", Rule::real, ZN_M(aiChatPanelY)},
        {"ai", "chatPanelW", Rule::real, ZN_M(aiChatPanelW)},
        {"ai", "chatPanelH", Rule::real, ZN_M(aiChatPanelH)},
        {"ai", "chatHistoryRailW", Rule::real, ZN_M(aiChatHistoryRailW)},
        {"ai", "capsuleEnabled", Rule::flag, ZN_M(aiCapsuleEnabled)},
        {"ai", "ghostTextEnabled", Rule::flag, ZN_M(aiGhostTextEnabled)},
        {"ai", "thinkingEnabled", Rule::flag, ZN_M(aiThinkingEnabled)},
        {"ai", "ragWritingEnabled", Rule::flag, ZN_M(aiRagWritingEnabled)},
        {"ai", "aurenEnabled", Rule::flag, ZN_M(aurenEnabled)},
        {"ai", "aurenAutoUpdate", Rule::flag, ZN_M(aurenAutoUpdate)},
        {"ai", "aurenUnlimitedRounds", Rule::flag, ZN_M(aurenUnlimitedRounds)},
        {"ai", "aurenFeedback", Rule::flag, ZN_M(aurenFeedback)},
        {"ai", "aurenAutoCalibrate", Rule::flag, ZN_M(aurenAutoCalibrate)},
        {"ai", "ragTopK", Rule::whole, ZN_M(aiRagTopK)},
        {"ai", "chatActionsExpanded", Rule::flag, ZN_M(aiChatActionsExpanded)},
        {"ai", "agentApiEnabled", Rule::flag, ZN_M(aiAgentApiEnabled)},
        {"ai", "agentApiPort", Rule::whole, ZN_M(aiAgentApiPort)},
        {"ai", "agentApiToken", Rule::text, ZN_M(aiAgentApiToken), {}, kSecret},
        {"ai", "agentApiAllowRemote", Rule::flag, ZN_M(aiAgentApiAllowRemote)},
        {"ai", "agentApiAllowRead", Rule::flag, ZN_M(aiAgentApiAllowRead)},
        {"ai", "agentApiAllowCreate", Rule::flag, ZN_M(aiAgentApiAllowCreate)},
        {"ai", "agentApiAllowModify", Rule::flag, ZN_M(aiAgentApiAllowModify)},
        {"ai", "agentApiAllowDelete", Rule::flag, ZN_M(aiAgentApiAllowDelete)},
        {"ai", "agentApiConsentGiven", Rule::flag, ZN_M(aiAgentApiConsentGiven)},
        {"ai", "agentApiPaused", Rule::flag, ZN_M(aiAgentApiPaused)},
        {"ai", "agentApiDisabledVaults", Rule::textSet, ZN_M(aiAgentApiDisabledVaults)},
        {nullptr, "tagAssistantEnabled", Rule::onIfTrue, ZN_M(tagAssistantEnabled)},
        {nullptr, "aiToolCallingEnabled", Rule::onIfTrue, ZN_M(aiToolCallingEnabled)},
        {nullptr, "aiMaxToolRounds", Rule::integer, ZN_M(aiMaxToolRounds)},
        {nullptr, "aiContextCharLimit", Rule::integer, ZN_M(aiContextCharLimit)},
        {nullptr, "tagSortMode", Rule::text, ZN_M(tagSortMode)},
        {"semanticSearch", "precision", Rule::text, ZN_M(semanticPrecision)},
        {"semanticSearch", "maxResults", Rule::whole, ZN_M(semanticMaxResults)},
        {"semanticSearch", "titleBonus", Rule::real, ZN_M(semanticTitleBonus)},
        {"semanticSearch", "bodyBonus", Rule::real, ZN_M(semanticBodyBonus)},
    };
    return table;
}

#undef ZN_M

template <typename T>
T& at(AppSettings& s, const Member& m)
{
    return s.*std::get<T AppSettings::*>(m);
}

void applyAbsent(AppSettings& s, const Field& f)
{
    if (const auto* text = std::get_if<QString>(&f.absent))
        at<QString>(s, f.member) = *text;
    else if (const auto* real = std::get_if<double>(&f.absent))
        at<double>(s, f.member) = *real;
    else if (std::holds_alternative<ByLocale>(f.absent))
        at<bool>(s, f.member) = defaultFirstLineIndentForLocale();
}

void readField(AppSettings& s, const Field& f, const Json& app, const Json& container)
{
    const Json* v = settingsMember(container, f.key);
    const char* key = f.key;
    switch (f.rule) {
    case Rule::text:
        if (!v)
            applyAbsent(s, f);
        else if (v->is_string())
            at<QString>(s, f.member) = qs(v->get<std::string>());
        else
            typeError(key, "a text");
        return;
    case Rule::textOpt:
    case Rule::trimOpt:
    case Rule::trimLowerOpt: {
        auto& out = at<std::optional<QString>>(s, f.member);
        if (!v) {
            out.reset();
            return;
        }
        if (!v->is_string())
            typeError(key, "a text");
        QString t = qs(v->get<std::string>());
        if (f.rule != Rule::textOpt)
            t = t.trimmed();
        if (f.rule == Rule::trimLowerOpt)
            t = t.toLower();
        out = t;
        return;
    }
    case Rule::onUnlessFalse:
        at<bool>(s, f.member) = !(v && v->is_boolean() && !v->get<bool>());
        return;
    case Rule::onIfTrue:
        at<bool>(s, f.member) = v && v->is_boolean() && v->get<bool>();
        return;
    case Rule::flag:
        if (!v)
            applyAbsent(s, f);
        else if (v->is_boolean())
            at<bool>(s, f.member) = v->get<bool>();
        else
            typeError(key, "a flag");
        return;
    case Rule::flagOpt:
        if (v && !v->is_boolean())
            typeError(key, "a flag");
        at<std::optional<bool>>(s, f.member) = v ? std::optional<bool>(v->get<bool>()) : std::nullopt;
        return;
    case Rule::whole:
        if (v)
            at<qint64>(s, f.member) = toWhole(*v, key);
        return;
    case Rule::integer:
        if (v && !v->is_number_integer())
            typeError(key, "an integer");
        if (v)
            at<qint64>(s, f.member) = toWhole(*v, key);
        return;
    case Rule::wholeOpt:
        at<std::optional<qint64>>(s, f.member) = v ? std::optional<qint64>(toWhole(*v, key)) : std::nullopt;
        return;
    case Rule::real:
    case Rule::margin: {
        if (!v && f.rule == Rule::margin)
            v = settingsMember(container, "marginMm");
        if (!v) {
            applyAbsent(s, f);
            return;
        }
        if (!v->is_number())
            typeError(key, "a number");
        at<double>(s, f.member) = v->get<double>();
        return;
    }
    case Rule::realOpt:
        if (v && !v->is_number())
            typeError(key, "a number");
        at<std::optional<double>>(s, f.member) = v ? std::optional<double>(v->get<double>()) : std::nullopt;
        return;
    case Rule::notRead:
        return;
    case Rule::texts:
    case Rule::textSet: {
        auto& out = at<QStringList>(s, f.member);
        out.clear();
        if (!v)
            return;
        if (!v->is_array())
            typeError(key, "a list");
        for (const Json& e : *v) {
            if (f.rule == Rule::texts)
                out.append(printed(e));
            else if (e.is_string() && !out.contains(qs(e.get<std::string>())))
                out.append(qs(e.get<std::string>()));
        }
        return;
    }
    case Rule::wholes: {
        auto& out = at<QList<qint64>>(s, f.member);
        out.clear();
        if (!v)
            return;
        if (!v->is_array())
            typeError(key, "a list");
        for (const Json& e : *v)
            out.append(toWhole(e, key));
        return;
    }
    case Rule::unlockMode: {
        auto& out = at<QString>(s, f.member);
        if (v) {
            if (!v->is_string())
                typeError(key, "a text");
            out = qs(v->get<std::string>());
            return;
        }
        auto isTrue = [&](const char* k) { const Json* old = settingsMember(app, k); return old && old->is_boolean() && old->get<bool>(); };
        out = isTrue("biometricsEnabled") ? QStringLiteral("biometric")
            : isTrue("rememberOnThisDevice") ? QStringLiteral("trust_device")
                                             : QStringLiteral("password");
        return;
    }
    case Rule::provider: {
        auto& out = at<QString>(s, f.member);
        if (!v) {
            out = QStringLiteral("webdav");
            return;
        }
        if (!v->is_string())
            typeError(key, "a text");
        out = qs(v->get<std::string>());
        if (out == QLatin1String("jianguoyun") || out == QLatin1String("dropbox"))
            out = QStringLiteral("webdav");
        return;
    }
    case Rule::custom:
        std::get<Custom>(f.member).read(s, v);
        return;
    }
}

Json valueOf(const AppSettings& s, const Member& m)
{
    return std::visit(
        [&](const auto& ptr) -> Json {
            using P = std::decay_t<decltype(ptr)>;
            if constexpr (std::is_same_v<P, Custom>) {
                return ptr.write(s);
            } else {
                const auto& v = s.*ptr;
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QString>) {
                    return u8(v);
                } else if constexpr (std::is_same_v<V, std::optional<QString>>) {
                    return v ? Json(u8(*v)) : Json(nullptr);
                } else if constexpr (std::is_same_v<V, QStringList>) {
                    Json a = Json::array();
                    for (const QString& t : v)
                        a.push_back(u8(t));
                    return a;
                } else if constexpr (std::is_same_v<V, QList<qint64>>) {
                    Json a = Json::array();
                    for (qint64 n : v)
                        a.push_back(n);
                    return a;
                } else if constexpr (std::is_same_v<V, std::optional<bool>> || std::is_same_v<V, std::optional<qint64>>
                                     || std::is_same_v<V, std::optional<double>>) {
                    return v ? Json(*v) : Json(nullptr);
                } else {
                    return Json(v);
                }
            }
        },
        m);
}

bool holdsValue(const AppSettings& s, const Member& m)
{
    return std::visit(
        [&](const auto& ptr) -> bool {
            using P = std::decay_t<decltype(ptr)>;
            if constexpr (std::is_same_v<P, Custom>) {
                return true;
            } else {
                using V = std::decay_t<decltype(s.*ptr)>;
                if constexpr (std::is_same_v<V, std::optional<bool>> || std::is_same_v<V, std::optional<qint64>>
                              || std::is_same_v<V, std::optional<double>> || std::is_same_v<V, std::optional<QString>>)
                    return (s.*ptr).has_value();
                else
                    return true;
            }
        },
        m);
}

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

} // namespace

KindCustomization KindCustomization::fromJson(const nlohmann::ordered_json& obj)
{
    return {json::strictString(obj, "displayNameZh"), json::strictString(obj, "displayNameEn")};
}

nlohmann::ordered_json KindCustomization::toJson() const
{
    Json o = Json::object();
    if (displayNameZh)
        o["displayNameZh"] = u8(*displayNameZh);
    if (displayNameEn)
        o["displayNameEn"] = u8(*displayNameEn);
    return o;
}

AppSettings AppSettings::fromJson(const nlohmann::ordered_json& app)
{
    if (!app.is_null() && !app.is_object())
        throw JsonTypeError("app settings: the \"app\" section is not an object");
    const Json& root = app.is_object() ? app : emptyObject();
    AppSettings s;
    const char* lastGroup = nullptr;
    const Json* container = &root;
    for (const Field& f : fields()) {
        if (f.group != lastGroup) {
            lastGroup = f.group;
            if (!f.group) {
                container = &root;
            } else {
                const Json* g = settingsMember(root, f.group);
                if (g && !g->is_object())
                    typeError(f.group, "an object");
                container = g ? g : &emptyObject();
            }
        }
        readField(s, f, root, *container);
    }
    return s;
}

nlohmann::ordered_json AppSettings::toJson() const
{
    Json out = Json::object();
    for (const Field& f : fields()) {
        if (f.flags & kSecret)
            continue;
        if ((f.flags & kOnlyWhenSet) && !holdsValue(*this, f.member))
            continue;
        Json value = (f.flags & kMeanMargin)
            ? Json((pageMarginTopMm + pageMarginRightMm + pageMarginBottomMm + pageMarginLeftMm) / 4.0)
            : valueOf(*this, f.member);
        if (f.group)
            out[f.group][f.key] = std::move(value);
        else
            out[f.key] = std::move(value);
    }
    return out;
}

ImageCompressionMode AppSettings::imageCompressionMode() const
{
    if (!imageCompressionEnabled)
        return ImageCompressionMode::never;
    return imageAutoCompress ? ImageCompressionMode::always : ImageCompressionMode::ask;
}

AppSettings AppSettings::withImageCompressionMode(ImageCompressionMode mode) const
{
    AppSettings s = *this;
    switch (mode) {
    case ImageCompressionMode::never:
        s.imageCompressionEnabled = false;
        break;
    case ImageCompressionMode::always:
        s.imageCompressionEnabled = true;
        s.imageAutoCompress = true;
        break;
    case ImageCompressionMode::ask:
        s.imageCompressionEnabled = true;
        s.imageAutoCompress = false;
        break;
    }
    return s;
}

AppSettings AppSettings::rememberCompressionChoice(qint64 quality, bool compress) const
{
    AppSettings s = *this;
    if (!compress) {
        s.imageCompressionEnabled = false;
    } else {
        s.imageAutoCompress = true;
        s.imageCompressionQuality = quality;
    }
    return s;
}

namespace {
const OrderedPairs<QString, QString>& canonModes(const AppSettings& s)
{
    auto& memo = s._canonMemo.data;
    if (memo && memo->first == s.vaultUnlockModes)
        return memo->second;
    OrderedPairs<QString, QString> canon;
    for (const auto& [key, mode] : s.vaultUnlockModes) {
        if (key.trimmed().isEmpty())
            continue;
        const QString c = canonVaultPath(key);
        auto it = std::find_if(canon.begin(), canon.end(), [&](const auto& e) { return e.first == c; });
        if (it == canon.end())
            canon.emplace_back(c, mode);
        else if (it->second != mode)
            it->second = QStringLiteral("password"); // spellings disagree: ask for the password
    }
    memo = std::make_shared<const std::pair<OrderedPairs<QString, QString>, OrderedPairs<QString, QString>>>(
        s.vaultUnlockModes, std::move(canon));
    return memo->second;
}
} // namespace

QString AppSettings::getUnlockModeForVault(const QString& vaultPath) const
{
    if (vaultPath.trimmed().isEmpty())
        return QStringLiteral("password");
    const QString key = canonVaultPathForKey(vaultPath);
    for (const auto& [k, mode] : canonModes(*this)) {
        if (k == key)
            return mode;
    }
    return QStringLiteral("password");
}

bool AppSettings::wantKeychainFor(const QString& vaultPath) const
{
    return getUnlockModeForVault(vaultPath) != QLatin1String("password");
}

bool AppSettings::requireBiometricFor(const QString& vaultPath) const
{
    return getUnlockModeForVault(vaultPath) == QLatin1String("biometric");
}

AppSettings AppSettings::withVaultUnlockMode(const QString& vaultPath, const QString& mode) const
{
    const QString key = canonVaultPathForKey(vaultPath);
    OrderedPairs<QString, QString> next;
    for (const auto& [k, m] : vaultUnlockModes) {
        if (k.trimmed().isEmpty() || canonVaultPath(k) == key)
            continue;
        next.emplace_back(k, m);
    }
    next.emplace_back(key, mode);
    AppSettings s = *this;
    s.vaultUnlockModes = std::move(next);
    s._canonMemo = {};
    return s;
}

QString effectiveAiLanguageCode(const AppSettings* settings)
{
    QString code;
    if (kLanguageLocked()) {
        code = *kChannelConfig().forcedLocale;
    } else {
        code = settings ? settings->locale : SettingsService::cachedLocale().value_or(QStringLiteral("system"));
        if (code == QLatin1String("system") || code.isEmpty())
            code = QLocale::languageToCode(QLocale::system().language());
    }
    code = code.section(QLatin1Char('_'), 0, 0);
    return code == QLatin1String("zh") ? QStringLiteral("zh") : QStringLiteral("en");
}

} // namespace zn
