#pragma once
#include "services/session/vault_note_transfer.h"
#include "services/session/vault_prompter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

struct AppSettings;
class AutoLockActivity;
class Clock;
class EncryptedRepo;
class EncryptedRepoNoteStore;
class FileService;
class NoteHistoryService;
class NoteService;
class SecureTempManager;
class TimerSource;
class UnlockThrottle;
class VaultKeychain;

// The main window's handling of vaults, without any view: reopens the last vault at
// launch, opens, switches to and creates vaults, locks the open vault after inactivity
// and unlocks it again. Passwords come from the session hand-over, the credential store
// (only an entry saved for the vault's current fingerprint) or the injected prompter.
//
// Every open unlocks the folder in a candidate repository first; only an unlocked
// candidate replaces the open vault, so a refused or cancelled password keeps the old
// vault open and untouched. The per-vault services are then wired in a fixed order
// (repository, note store and note service, then the registered vault services in
// registration order) and disposed in reverse when the vault closes.
//
// Owns the repository of the open vault (shared with the file service). UI thread only.
class VaultSession : public QObject {
    Q_OBJECT
public:
    enum class State { noVault, bootstrapping, switching, open, autoLocked };
    Q_ENUM(State)

    // What another area starts for each open vault and stops before it closes.
    struct VaultService {
        QString name;
        std::function<QCoro::Task<void>(QString vaultPath)> start;
        std::function<void()> stop;
    };

    struct Deps {
        VaultPrompter* prompter = nullptr;             // required
        std::function<AppSettings()> settings;         // required: the current settings record
        VaultKeychain* keychain = nullptr;             // null: VaultKeychain::instance()
        UnlockThrottle* throttle = nullptr;            // null: the session's own over the default file
        FileService* files = nullptr;                  // null: FileService::instance()
        NoteService* notes = nullptr;                  // null: NoteService::instance()
        NoteHistoryService* history = nullptr;         // null: NoteHistoryService::instance()
        AutoLockActivity* activity = nullptr;          // null: AutoLockActivity::instance()
        SecureTempManager* secureTemp = nullptr;       // null: SecureTempManager::instance()
        const Clock* clock = nullptr;                  // null: the system clock
        TimerSource* timers = nullptr;                 // null: Qt timers
        // The vault registry: the last used vault, and recording an opened one.
        std::function<std::optional<QString>()> lastUsedVault;
        std::function<void(const QString& vaultPath)> recordOpened;
        // Holds the auto-lock off while true (a sync run, a streaming AI reply).
        std::function<bool()> busy;
        // Re-locks every note that has its own password and forgets those passwords.
        std::function<void()> lockAllNotes;
        bool runMaintenance = true;                    // the open-time jobs (tests may skip)
    };

    explicit VaultSession(Deps deps, QObject* parent = nullptr);
    ~VaultSession() override;

    State state() const { return _state; }
    std::optional<QString> vaultPath() const { return _vaultPath; }
    // The open vault's repository; null without one. It stays the same object while the
    // vault is auto-locked (then every access to it fails as locked).
    EncryptedRepo* repo() const { return _repo.get(); }
    QString lastError() const { return _lastError; }
    // The unlock throttle every prompt of this session counts failures with.
    UnlockThrottle* throttle() const { return _deps.throttle; }
    // A vault open (launch, switch, reopen) is running; reinitFinished follows.
    bool isOpening() const { return _reinitRunning; }

    // Wired in registration order at every open, stopped in reverse at every close.
    void registerVaultService(VaultService service);

    // Reopens the last used vault when the settings ask for it, else leaves no vault open.
    QCoro::Task<void> bootstrapOnLaunch();
    // The one way to open a vault later: switch, reopen, or first open of a new folder
    // (a brand-new folder asks for a new password). True when the folder is open after.
    QCoro::Task<bool> reinitForVault(QString folder);
    // Switches to a folder (or its single empty sub-folder), asking for its password.
    // False, with the old vault kept, when refused or cancelled.
    QCoro::Task<bool> switchToVault(QString folder);
    // Creates a vault in a folder that is missing or empty, with the given label.
    QCoro::Task<bool> createVault(QString folder, QString label);
    // Closes the open vault (services in reverse order) and leaves no vault open.
    QCoro::Task<void> closeVault();

    // Copies (or moves) notes of the open vault into another vault without opening it in
    // the window: its password is asked and proved, then it is unlocked on the side.
    // None when nothing was done (no vault, same vault, cancelled, refused).
    QCoro::Task<std::optional<NoteTransferResult>> transferToVault(QStringList ids, QString targetFolder, bool move,
                                                                   bool preserveCreated = true);

    // ---- auto-lock ----
    // (Re)starts the 20 s watchdog and the note re-lock check from the current settings.
    void startAutoLockWatchdog();
    // Flushes pending note writes, re-locks the notes and locks the repository in place,
    // wiping its keys. False when there is nothing to lock or a key change is running.
    QCoro::Task<bool> autoLockNow();
    // Asks for the password of the auto-locked vault and unlocks it in place.
    QCoro::Task<bool> unlockAutoLocked();

    // The password that opened a vault, handed out once within 300 s for that same vault.
    std::optional<QString> takeSessionPasswordFor(const QString& vaultPath);
    // For a caller that verified a password itself before asking for an open.
    void setSessionPassword(const QString& vaultPath, const QString& password);

    static constexpr qint64 kWatchdogIntervalMs = 20'000;
    static constexpr qint64 kPasswordMemoryMs = 20'000;
    static constexpr qint64 kSessionHandOverMs = 300'000;

Q_SIGNALS:
    void stateChanged(zn::VaultSession::State state);
    // The label of the vault being entered, while the switching splash shows.
    void entering(const QString& label, bool switching);
    void vaultOpened(const QString& vaultPath);
    void vaultClosed();
    void autoLocked();
    // A vault open (launch or later) has ended; an open asked for meanwhile waits for it.
    void reinitFinished(bool opened);
    // A sentence for the user (a transient message).
    void notice(const QString& text);

private:
    struct Attempt;
    struct Wired;

    QCoro::Task<std::optional<QString>> askForCandidate(std::shared_ptr<Attempt> attempt, QString sourceLabel);
    QCoro::Task<std::optional<QString>> askThroughPrompter(std::shared_ptr<Attempt> attempt, QString sourceLabel);
    QCoro::Task<bool> reinitRun(QString folder);
    QCoro::Task<void> install(std::shared_ptr<EncryptedRepo> candidate, QString folder);
    void disposeWired();
    QCoro::Task<void> rememberInKeychain(QString folder, QString password);
    void setState(State state);
    void stopTimers();
    void armWatchdog();
    void armNoteRelock();
    void watchdogTick();
    void noteRelockTick();
    qint64 now() const;
    AppSettings settings() const;

    Deps _deps;
    std::unique_ptr<UnlockThrottle> _ownThrottle;
    State _state = State::noVault;
    std::optional<QString> _vaultPath;
    std::shared_ptr<EncryptedRepo> _repo;
    std::unique_ptr<Wired> _wired;
    std::vector<VaultService> _services;
    QString _lastError;
    bool _reinitRunning = false;
    std::optional<QString> _sessionPassword;
    QString _sessionPasswordPath;
    qint64 _sessionPasswordSetAt = 0;
    bool _sessionPasswordTaken = false;
    int _watchdogTimer = 0;
    int _noteRelockTimer = 0;
    bool _holdLogged = false;
    // The note re-lock keeps its own reference time: feeding the shared activity clock
    // from it would keep the vault from ever auto-locking while the user is away.
    qint64 _noteRelockReferenceMs = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
