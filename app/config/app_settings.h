#pragma once
#include "core/sync/connection_profile.h"
#include "core/sync/sync_binding.h"
#include "models/note_kind.h"
#include "models/note_style_override.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

// Display names of one note kind in the two interface languages.
struct KindCustomization {
    std::optional<QString> displayNameZh;
    std::optional<QString> displayNameEn;

    static KindCustomization fromJson(const nlohmann::ordered_json& obj); // non-string name throws
    nlohmann::ordered_json toJson() const;
    bool operator==(const KindCustomization&) const = default;
};

enum class ImageCompressionMode { ask, always, never };

// An ordered map kept as written (insertion order survives a round trip).
template <typename K, typename V>
using OrderedPairs = std::vector<std::pair<K, V>>;

// Every application-wide preference, as one value record. It is stored as the "app"
// object of app_settings.json by SettingsService.
//
// - A default-constructed record holds the construction defaults.
// - fromJson() reads a stored "app" object: flags tolerantly, kinds strictly; a value of
//   the wrong JSON kind throws JsonTypeError and no partial record is returned. Keys that
//   name no field are ignored. A missing key takes its "absent" value, which differs from
//   the construction default only for a few editor fields.
// - toJson() writes every field in a fixed member order. The four secrets (AI keys and
//   the agent API token) are never written; they live in the credential store and are
//   carried here in memory only.
// - Copy-with-changes is plain copy and assignment of a value.
// Not thread-safe; build, read and copy on one thread.
struct AppSettings {
    // General, interface and window
    QString themeMode = QStringLiteral("system");
    bool openLastVaultOnLaunch = true;
    QString listDensity = QStringLiteral("cozy");
    QString locale = QStringLiteral("system");
    bool autosaveEnabled = true;
    qint64 autosaveMinMs = 900;
    qint64 toolboxLastTab = 0;
    bool toolboxHandleIntroShown = false;
    bool enableWelcomePanel = true;
    QStringList globalFavoritePackIds;
    bool enableDecorationSync = true; // written, never read
    bool enableMultiTab = true;
    QStringList openedNotePaths;
    qint64 lastActiveTabIndex = 0;
    bool primaryJsonEnabled = true;
    bool devModeEnabled = false; // written, never read: every start is out of developer mode
    bool storageLogEnabled = false;
    bool hasSeenMultiParentHint = false;
    bool imageCompressionEnabled = true;
    qint64 imageCompressionQuality = 80;
    qint64 imageCompressionThresholdKb = 500;
    bool imageAutoCompress = false;
    bool historyEnabled = true;
    qint64 historyMaxEntriesPerNote = 100;
    qint64 historyRetentionDays = 90;
    qint64 historyMinIntervalSeconds = 30;
    qint64 historyCheckpointIntervalMinutes = 5;
    bool systemNotificationsEnabled = true;
    QString notificationPrivacyLevel = QStringLiteral("strict");
    bool calFilterNotes = true;
    bool calFilterReminders = true;
    bool calFilterDueDates = true;
    bool rememberWindowLayout = true;
    std::optional<double> mainWindowX;
    std::optional<double> mainWindowY;
    std::optional<double> mainWindowWidth;
    std::optional<double> mainWindowHeight;
    std::optional<bool> mainWindowMaximized;
    QStringList latexFavoriteIds;
    QList<qint64> inkCanvasRecentColors;
    QString diagramTheme = QStringLiteral("modern");
    bool autoCheckUpdates = true;
    qint64 lastUpdateCheckMs = 0;
    QString dismissedUpdateVersion;
    qint64 sandboxMigrationDismissCount = 0;
    bool sandboxMigrationDontShowAgain = false;
    QString tagSortMode = QStringLiteral("custom");

    // Editor, page and note kinds
    QString previewMode = QStringLiteral("wysiwyg");
    bool previewVisible = false;
    QString markdownExportPolicy = QStringLiteral("onIdle");
    qint64 markdownExportIdleMs = 1200;
    std::optional<QString> editorFontFamily = QStringLiteral("系统默认"); // the system font
    double editorFontSize = 16.5;
    double editorLineHeight = 1.7;
    bool editorLigatures = true;
    QString editorFontColorHex = QStringLiteral("#2A3420");
    bool editorLined = false;
    QString editorLineColorHex = QStringLiteral("#CDD9B4");
    QString editorLineStyle = QStringLiteral("solid");
    QString editorPaperStyle = QStringLiteral("blank");
    QString editorPaperColorHex = QStringLiteral("#EFF3E8");
    QString editorTextAlign = QStringLiteral("left");
    bool editorFirstLineIndent = false;
    bool headerMetaPinned = true;
    QString editorLayoutMode = QStringLiteral("modern");
    bool showMiniToolbar = true;
    QString orderedListStyle = QStringLiteral("simple");
    QString listBreakBehavior = QStringLiteral("headingOnly");
    QString editorCustomPresets = QStringLiteral("[]");
    bool smartPunctuation = true;
    // Pasted HTML: download its web images into the note (off: they stay links).
    bool pasteDownloadImages = true;
    bool editorShowFooterStats = true;
    bool pageInkEnabled = true;
    bool pageInkNativePencilKit = true;
    bool pageInkStylusAutoEnter = false;
    bool pageInkGestureHintShown = false;
    bool iosTextUndoBridgeV2 = true;
    double pageInkToolbarDx = 0.0;
    double pageInkToolbarDy = 0.0;
    bool pageInkToolbarVertical = false;
    QString canvasLayoutGeneration = QStringLiteral("v1");
    bool canvasSmartGuides = true;
    QString pageSizeMode = QStringLiteral("adaptive");
    QString pagePaperPreset = QStringLiteral("A4");
    QString pageOrientation = QStringLiteral("portrait");
    double pageMarginMm = 25.4;
    double pageMarginTopMm = 25.4;
    double pageMarginRightMm = 25.4;
    double pageMarginBottomMm = 25.4;
    double pageMarginLeftMm = 25.4;
    double pageWidthMm = 210.0;
    double pageHeightMm = 297.0;
    double headerTopMarginPx = 64.0;
    QString headerDensity = QStringLiteral("comfortable");
    OrderedPairs<QString, KindCustomization> kindCustomizations;
    OrderedPairs<NoteKind, NoteStyleOverride> kindThemes; // one entry per kind, never empty overrides

    // Security, backup, export and sync
    QString vaultUnlockMode = QStringLiteral("password");
    OrderedPairs<QString, QString> vaultUnlockModes; // vault path as stored → mode
    QString nearbyDeviceName;
    bool nearbyFirewallNoticeShown = false;
    qint64 autoLockMinutes = 15;
    bool clearClipboardOnExit = false;
    qint64 clearClipboardAfterSeconds = 0;
    bool confirmOnImportExport = true;
    bool forceReauthOnSwitch = false;
    QString npCachePolicy = QStringLiteral("session");
    qint64 npIdleTimeoutMinutes = 0;
    bool autoBackupEnabled = true;
    qint64 autoBackupHour = 3;
    qint64 autoBackupMinute = 0;
    qint64 backupKeepDays = 14;
    std::optional<QString> backupDir;
    qint64 backupMaxCount = 0;
    qint64 backupZipLevel = 6;
    bool notifyOnBackup = false;
    bool backupRetryOnFail = true;
    bool materialLibraryBackupHintDismissed = false;
    bool exportInlineImages = true;
    bool exportIncludeHidden = false;
    bool exportIncludeTrash = false;
    QString pdfPaper = QStringLiteral("A4");
    bool pdfHeaderFooter = true;
    QString exportTagFilter;
    qint64 exportDateRangeDays = 0;
    bool syncEnabled = false;
    QString syncProvider = QStringLiteral("webdav");
    std::optional<QString> webdavUrl;
    std::optional<QString> webdavUser;
    bool webdavSkipCertVerification = false;
    std::optional<QString> localFolderPath;
    std::optional<QString> lanHubHost;
    std::optional<qint64> lanHubPort;
    std::optional<QString> lanHubFingerprint;
    bool lanHubServeEnabled = false;
    std::optional<QString> lanHubRepoPath;
    QList<SyncBinding> extraSyncBindings;
    QList<ConnectionProfile> connectionProfiles;
    std::optional<QString> activeWebdavProfileId;
    std::optional<QString> activeAiProfileId;
    std::optional<QString> activeAiBackupProfileId;
    std::optional<QString> activeAiEmbeddingProfileId;
    qint64 syncIntervalSeconds = 60;
    QString syncMode = QStringLiteral("manual");

    // AI, agent API and search
    double searchWeightTitle = 5.0;
    double searchWeightTag = 3.0;
    double searchWeightBody = 1.0;
    double searchWeightPin = 0.5;
    qint64 aiGhostHintShownCount = 0;
    bool chatHistoryEnabled = true;
    qint64 chatHistoryRetentionDays = 90;
    qint64 chatHistoryMaxSessions = 100;
    bool aiEnabled = false;
    QString aiProviderType = QStringLiteral("ollama");
    QString aiApiKey; // secret: memory only
    QString aiBaseUrl = QStringLiteral("http://127.0.0.1:11434");
    QString aiModel;
    bool aiFailoverEnabled = false;
    QString aiBackupProviderType = QStringLiteral("ollama");
    QString aiBackupBaseUrl;
    QString aiBackupApiKey; // secret: memory only
    QString aiBackupModel;
    bool aiVisionEnabled = false;
    double aiTemperature = 0.7;
    qint64 aiMaxTokens = 2048;
    QString aiEmbeddingModel;
    QString aiEmbeddingProviderType;
    QString aiEmbeddingBaseUrl;
    QString aiEmbeddingApiKey; // secret: memory only
    QString aiTranslateTargetLang;
    double aiChatPanelX = -1.0;
    double aiChatPanelY = -1.0;
    double aiChatPanelW = -1.0;
    double aiChatPanelH = -1.0;
    double aiChatHistoryRailW = -1.0;
    bool aiCapsuleEnabled = false;
    bool aiGhostTextEnabled = true;
    bool aiThinkingEnabled = false;
    bool aiRagWritingEnabled = false;
    bool aurenEnabled = false;
    bool aurenAutoUpdate = false;
    bool aurenUnlimitedRounds = false;
    bool aurenFeedback = true;
    bool aurenAutoCalibrate = false;
    qint64 aiRagTopK = 10;
    bool aiChatActionsExpanded = false;
    bool aiAgentApiEnabled = false;
    qint64 aiAgentApiPort = 9721;
    QString aiAgentApiToken; // secret: memory only
    bool aiAgentApiAllowRemote = false;
    bool aiAgentApiAllowRead = true;
    bool aiAgentApiAllowCreate = false; // absent in a file reads false: never granted by omission
    bool aiAgentApiAllowModify = false;
    bool aiAgentApiAllowDelete = false;
    bool aiAgentApiConsentGiven = false;
    bool aiAgentApiPaused = false;
    QStringList aiAgentApiDisabledVaults; // a set: no repeats, insertion order
    bool tagAssistantEnabled = false;
    bool aiToolCallingEnabled = false;
    qint64 aiMaxToolRounds = 10;
    qint64 aiContextCharLimit = 8000;
    QString semanticPrecision = QStringLiteral("balanced");
    qint64 semanticMaxResults = 20;
    double semanticTitleBonus = 0.15;
    double semanticBodyBonus = 0.05;

    // Reading and writing. fromJson throws JsonTypeError on a value of the wrong kind.
    static AppSettings fromJson(const nlohmann::ordered_json& app);
    nlohmann::ordered_json toJson() const;

    // Image compression as one three-way choice over two flags.
    ImageCompressionMode imageCompressionMode() const;
    AppSettings withImageCompressionMode(ImageCompressionMode mode) const;
    AppSettings rememberCompressionChoice(qint64 quality, bool compress) const;

    // Per-vault unlock modes, looked up by canonical vault path. Two stored spellings of
    // one vault that disagree fall back to "password".
    QString getUnlockModeForVault(const QString& vaultPath) const;
    bool wantKeychainFor(const QString& vaultPath) const;
    bool requireBiometricFor(const QString& vaultPath) const;
    // A copy storing the mode under the vault's canonical path, other spellings of it removed.
    AppSettings withVaultUnlockMode(const QString& vaultPath, const QString& mode) const;

    bool operator==(const AppSettings&) const = default;

    // Memo of the canonical unlock modes; ignored by equality.
    struct UnlockMemo {
        std::shared_ptr<const std::pair<OrderedPairs<QString, QString>, OrderedPairs<QString, QString>>> data;
        bool operator==(const UnlockMemo&) const { return true; }
    };
    mutable UnlockMemo _canonMemo;
};

// "zh" or "en": the language of AI prompts and answers. Follows the channel's fixed
// language, else the settings' locale (or the last loaded one), else the system.
QString effectiveAiLanguageCode(const AppSettings* settings = nullptr);

} // namespace zn
