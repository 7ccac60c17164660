#include "services/session/vault_session.h"

#include <QCoroSignal>

#include "config/app_settings.h"
#include "core/unlock_throttle.h"
#include "l10n/s.h"
#include "services/notes/note_service.h"
#include "services/session/auto_lock_activity.h"
#include "services/session/secure_temp_manager.h"
#include "services/session/vault_folder_facts.h"
#include "services/session/vault_open_maintenance.h"
#include "services/vault/encrypted_repo.h"
#include "services/vault/encrypted_repo_note_store.h"
#include "services/vault/file_service.h"
#include "services/vault/note_history_service.h"
#include "services/vault/vault_keychain.h"
#include "services/vault/vault_paths.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFileInfo>

namespace zn {
namespace {

QCoro::Task<std::optional<QString>> noPassword()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> givenPassword(QString password)
{
    co_return password;
}

// The validator of an unlock prompt: checks the folder's key file and index without
// opening the vault, and counts the attempt.
QCoro::Task<std::optional<QString>> validateVaultPassword(UnlockThrottle* throttle, QString folder, QString password)
{
    auto verify = EncryptedRepo::verifyPasswordForVault(folder, password);
    if (co_await verify) {
        throttle->successNow(folder);
        co_return std::nullopt;
    }
    throttle->failNow(folder);
    co_return S::tr(QStringLiteral("Incorrect password. Please try again."), QStringLiteral("密码不正确，请重试。"));
}

bool samePath(const QString& a, const QString& b)
{
    return !a.trimmed().isEmpty() && !b.trimmed().isEmpty() && canonVaultPath(a) == canonVaultPath(b);
}

QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
}

} // namespace

// One open attempt: the password it obtained, shared by every request of its repository.
struct VaultSession::Attempt {
    QString folder;
    bool brandNew = false;
    bool atLaunch = false;
    QString fingerprint;
    std::optional<QString> password;
    qint64 passwordAt = 0;
    std::optional<QString> newHint;
    bool cancelled = false;
    bool announced = false;
};

// The services wired for the open vault, in the order they were made.
struct VaultSession::Wired {
    std::unique_ptr<EncryptedRepoNoteStore> noteStore;
    std::vector<VaultService> started;
};

VaultSession::VaultSession(Deps deps, QObject* parent) : QObject(parent), _deps(std::move(deps))
{
    if (!_deps.keychain)
        _deps.keychain = &VaultKeychain::instance();
    if (!_deps.throttle) {
        _ownThrottle = std::make_unique<UnlockThrottle>(UnlockThrottle::Options{{}, _deps.clock, &canonVaultPathForKey});
        _deps.throttle = _ownThrottle.get();
    }
    if (!_deps.files)
        _deps.files = &FileService::instance();
    if (!_deps.notes)
        _deps.notes = &NoteService::instance();
    if (!_deps.history)
        _deps.history = &NoteHistoryService::instance();
    if (!_deps.activity)
        _deps.activity = &AutoLockActivity::instance();
    if (!_deps.secureTemp)
        _deps.secureTemp = &SecureTempManager::instance();
    if (!_deps.clock)
        _deps.clock = &Clock::system();
    if (!_deps.timers)
        _deps.timers = &TimerSource::qt();
}

VaultSession::~VaultSession()
{
    *_alive = false;
    stopTimers();
    disposeWired();
}

qint64 VaultSession::now() const
{
    return _deps.clock->nowMs();
}

AppSettings VaultSession::settings() const
{
    return _deps.settings ? _deps.settings() : AppSettings{};
}

void VaultSession::setState(State state)
{
    if (_state == state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
}

void VaultSession::registerVaultService(VaultService service)
{
    _services.push_back(std::move(service));
}

// ---- opening ----

QCoro::Task<void> VaultSession::bootstrapOnLaunch()
{
    setState(State::bootstrapping);
    _deps.secureTemp->cleanupOrphans();
    const AppSettings current = settings();
    std::optional<QString> last;
    if (current.openLastVaultOnLaunch && _deps.lastUsedVault)
        last = _deps.lastUsedVault();
    if (!last || last->trimmed().isEmpty() || !QFileInfo(*last).isDir()) {
        setState(State::noVault);
        co_return;
    }
    const QString folder = absoluteClean(*last);
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("notes")));
    vault_folder::ensureLabel(folder, QStringLiteral("My Notes"));
    _reinitRunning = true;
    auto run = reinitRun(folder);
    const bool opened = co_await run;
    _reinitRunning = false;
    if (!opened && _state != State::open)
        setState(State::noVault);
    Q_EMIT reinitFinished(opened);
}

QCoro::Task<bool> VaultSession::reinitForVault(QString folder)
{
    const std::shared_ptr<bool> alive = _alive;
    // An open while another runs joins it: done already when that one opened this folder,
    // else it runs after it.
    while (_reinitRunning) {
        auto finished = qCoro(this, &VaultSession::reinitFinished);
        const bool firstOpened = co_await finished;
        if (!*alive)
            co_return false;
        if (!_reinitRunning && firstOpened && _state == State::open && _vaultPath
            && samePath(*_vaultPath, absoluteClean(folder)))
            co_return true;
    }
    _reinitRunning = true;
    const State before = _state;
    setState(State::switching);
    bool opened = false;
    try {
        auto run = reinitRun(absoluteClean(folder));
        opened = co_await run;
    } catch (...) {
        if (*alive) {
            _reinitRunning = false;
            setState(_repo ? (_repo->isLocked() ? State::autoLocked : State::open) : State::noVault);
            Q_EMIT reinitFinished(false);
        }
        throw;
    }
    if (!*alive)
        co_return false;
    _reinitRunning = false;
    if (!opened)
        setState(before == State::switching || before == State::bootstrapping
                     ? (_repo ? State::open : State::noVault)
                     : before);
    Q_EMIT reinitFinished(opened);
    co_return opened;
}

QCoro::Task<bool> VaultSession::reinitRun(QString folder)
{
    const std::shared_ptr<bool> alive = _alive;
    auto attempt = std::make_shared<Attempt>();
    attempt->folder = folder;
    attempt->brandNew = vault_folder::isBrandNew(folder);
    attempt->atLaunch = _state == State::bootstrapping;
    attempt->fingerprint = vault_folder::fingerprintOf(folder);

    EncryptedRepo::Options options;
    options.registerAsGlobalNow = false;
    options.keychain = _deps.keychain;
    FileService* files = _deps.files;
    const QPointer<VaultSession> self(this);
    auto candidate = std::make_shared<EncryptedRepo>(
        [self, attempt](const QString& sourceLabel) {
            return self ? self->askForCandidate(attempt, sourceLabel) : noPassword();
        },
        [files](QString path, QString text) { return files->writeAtomic(std::move(path), std::move(text)); },
        options);

    enum class Failure { none, refused, other };
    Failure failure = Failure::none;
    QString failureText;
    try {
        auto open = candidate->init(folder);
        co_await open;
    } catch (const VaultError& e) {
        failure = e.kind() == VaultError::Kind::state ? Failure::refused : Failure::other;
        failureText = e.message();
        qCWarning(lcApp) << "vault not opened:" << e.code();
    } catch (const std::exception& e) {
        failure = Failure::other;
        qCWarning(lcApp) << "vault not opened:" << e.what();
    }
    if (!*alive)
        co_return false;
    if (failure != Failure::none) {
        if (failure == Failure::refused) {
            // A remembered password that was refused must not be tried again.
            try {
                auto forget = _deps.keychain->deletePassword(folder);
                co_await forget;
            } catch (const std::exception& error) {
                qCWarning(lcApp) << "remembered password not removed:" << error.what();
            }
            if (!*alive)
                co_return false;
            _lastError = failureText.isEmpty() ? S::tr(QStringLiteral("Password error or cancelled, keeping current vault"),
                                                       QStringLiteral("口令错误或取消，保持当前库"))
                                               : failureText;
        } else {
            _lastError = S::tr(QStringLiteral("Failed to open vault, keeping current"),
                               QStringLiteral("打开笔记库失败，保持当前库"));
        }
        Q_EMIT notice(_lastError);
        co_return false;
    }
    if (!*alive)
        co_return false;

    const std::optional<QString> password = attempt->password;
    if (password) {
        auto remember = rememberInKeychain(folder, *password);
        co_await remember;
        if (!*alive)
            co_return false;
        _sessionPassword = password;
        _sessionPasswordPath = folder;
        _sessionPasswordSetAt = now();
        _sessionPasswordTaken = false;
    }

    auto wire = install(candidate, folder);
    co_await wire;
    if (!*alive)
        co_return false;

    if (attempt->brandNew) {
        Q_EMIT notice(S::tr(QStringLiteral("Encryption enabled ✔"), QStringLiteral("加密已启用 ✔")));
        if (attempt->newHint && !attempt->newHint->trimmed().isEmpty()) {
            try {
                auto hint = candidate->setVaultPasswordHint(attempt->newHint->trimmed());
                co_await hint;
            } catch (const std::exception& e) {
                qCWarning(lcApp) << "vault password hint not saved:" << e.what();
            }
        }
    }
    co_return true;
}

QCoro::Task<void> VaultSession::rememberInKeychain(QString folder, QString password)
{
    try {
        if (settings().wantKeychainFor(folder)) {
            const QString fingerprint = vault_folder::fingerprintOf(folder);
            if (!fingerprint.isEmpty()) {
                auto save = _deps.keychain->savePasswordWithFingerprint(folder, fingerprint, password);
                co_await save;
            }
        } else {
            auto forget = _deps.keychain->deletePassword(folder);
            co_await forget;
        }
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "credential store not updated:" << e.what();
    }
}

QCoro::Task<std::optional<QString>> VaultSession::askForCandidate(std::shared_ptr<Attempt> attempt, QString sourceLabel)
{
    if (attempt->cancelled)
        co_return std::nullopt;
    // The repository may ask more than once during one open.
    if (attempt->password && now() - attempt->passwordAt < kPasswordMemoryMs)
        co_return attempt->password;

    const QString folder = attempt->folder;
    const QString label = vault_folder::readLabel(folder);
    std::optional<QString> password;

    if (_sessionPassword && samePath(_sessionPasswordPath, folder))
        password = _sessionPassword;

    const AppSettings current = settings();
    // Only an entry saved for this vault's current key file is handed out; a biometric
    // check is not available here, so such vaults always ask.
    if (!password && !attempt->brandNew && current.wantKeychainFor(folder) && !current.forceReauthOnSwitch
        && !current.requireBiometricFor(folder) && !attempt->fingerprint.isEmpty()) {
        try {
            auto read = _deps.keychain->readPasswordIfFingerprintMatches(folder, attempt->fingerprint);
            if (auto stored = co_await read; stored && !stored->isEmpty())
                password = stored;
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "credential store unreadable:" << e.what();
        }
    }

    if (!password) {
        const std::shared_ptr<bool> alive = _alive;
        if (attempt->brandNew) {
            auto ask = _deps.prompter->askNewVaultPassword(label);
            const std::optional<NewVaultPassword> answer = co_await ask;
            if (!*alive)
                co_return std::nullopt;
            if (answer) {
                password = answer->password;
                attempt->newHint = answer->hint;
            }
        } else {
            auto ask = askThroughPrompter(attempt, sourceLabel);
            password = co_await ask;
            if (!*alive)
                co_return std::nullopt;
        }
        if (password)
            password = password->trimmed();
    }
    if (!password || password->isEmpty()) {
        attempt->cancelled = true;
        co_return std::nullopt;
    }
    attempt->password = password;
    attempt->passwordAt = now();
    if (!attempt->announced) {
        attempt->announced = true;
        Q_EMIT entering(label, _vaultPath && !samePath(*_vaultPath, folder));
    }
    co_return password;
}

QCoro::Task<std::optional<QString>> VaultSession::askThroughPrompter(std::shared_ptr<Attempt> attempt, QString sourceLabel)
{
    UnlockThrottle* throttle = _deps.throttle;
    const QString folder = attempt->folder;
    UnlockPrompt prompt;
    prompt.vaultPath = folder;
    prompt.vaultName = vault_folder::readLabel(folder);
    prompt.sourceLabel = sourceLabel;
    prompt.passwordHint = vault_folder::passwordHint(folder);
    prompt.hasRecoveryKey = vault_folder::hasRecoveryKey(folder);
    prompt.throttle = throttle->stateNow(folder);
    prompt.atLaunch = attempt->atLaunch;
    prompt.validate = [throttle, folder](QString password) { return validateVaultPassword(throttle, folder, password); };
    auto ask = _deps.prompter->askVaultPassword(prompt);
    co_return co_await ask;
}

QCoro::Task<void> VaultSession::install(std::shared_ptr<EncryptedRepo> candidate, QString folder)
{
    const std::shared_ptr<bool> alive = _alive;
    NoteService* notes = _deps.notes;
    // The old vault's pending writes go out through its own repository first.
    if (_repo && !_repo->isLocked()) {
        try {
            auto flush = notes->flushAllPrimaryJson();
            co_await flush;
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "pending note writes of the previous vault failed:" << e.what();
        }
        if (!*alive)
            co_return;
    }
    stopTimers();
    disposeWired();
    // Decrypted copies of one vault never outlive it.
    _deps.secureTemp->cleanupAll();

    _repo = std::move(candidate);
    _deps.files->injectRepo(_repo);
    EncryptedRepo::setGlobal(_repo.get());
    _wired = std::make_unique<Wired>();
    _wired->noteStore = std::make_unique<EncryptedRepoNoteStore>(*_repo);
    notes->setStore(_wired->noteStore.get());
    notes->setVaultRoot(folder);
    _vaultPath = folder;
    _lastError.clear();
    setState(State::open);

    if (_deps.recordOpened) {
        try {
            _deps.recordOpened(folder);
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "vault registry not updated:" << e.what();
        }
    }
    for (const VaultService& service : _services) {
        _wired->started.push_back(service);
        if (!service.start)
            continue;
        try {
            auto start = service.start(folder);
            co_await start;
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "vault service" << service.name << "did not start:" << e.what();
        }
        if (!*alive || !_repo || _vaultPath != folder)
            co_return;
    }
    if (_deps.runMaintenance) {
        (void)vault_maintenance::runOnOpen(_repo, _deps.history, folder);
        (void)vault_maintenance::cleanupTrashOlderThan(_repo, now());
    }
    startAutoLockWatchdog();
    Q_EMIT vaultOpened(folder);
}

void VaultSession::disposeWired()
{
    if (_wired) {
        for (auto it = _wired->started.rbegin(); it != _wired->started.rend(); ++it) {
            if (!it->stop)
                continue;
            try {
                it->stop();
            } catch (const std::exception& e) {
                qCWarning(lcApp) << "vault service" << it->name << "did not stop cleanly:" << e.what();
            }
        }
        _wired->started.clear();
        _deps.notes->clearAllDebounceMetadata();
        _deps.notes->clearAllPrimaryJsonCache();
        _deps.notes->resetSwapReconcileState();
        _deps.notes->setStore(nullptr);
        _wired.reset();
    }
    if (_repo && EncryptedRepo::hasGlobal() && &EncryptedRepo::to() == _repo.get())
        EncryptedRepo::setGlobal(nullptr);
    // The file service lets go too, so a closed vault keeps no key in memory.
    if (_repo && _deps.files->hasRepo() && &_deps.files->repo() == _repo.get())
        _deps.files->injectRepo(nullptr);
    _repo.reset();
}

QCoro::Task<void> VaultSession::closeVault()
{
    if (!_repo)
        co_return;
    const std::shared_ptr<bool> alive = _alive;
    if (!_repo->isLocked()) {
        try {
            auto flush = _deps.notes->flushAllPrimaryJson();
            co_await flush;
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "pending note writes failed at close:" << e.what();
        }
    }
    if (!*alive)
        co_return;
    stopTimers();
    disposeWired();
    _deps.secureTemp->cleanupAll();
    _vaultPath.reset();
    setState(State::noVault);
    Q_EMIT vaultClosed();
}

// ---- switching and creating ----

QCoro::Task<bool> VaultSession::switchToVault(QString folder)
{
    if (_reinitRunning || folder.trimmed().isEmpty())
        co_return false;
    QString target = absoluteClean(folder);
    if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()) {
        // A folder holding one empty folder: the vault goes into that inner folder.
        const QFileInfoList entries =
            QDir(target).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (entries.size() == 1 && entries.first().isDir() && !entries.first().isSymLink()
            && QDir(entries.first().filePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            target = entries.first().absoluteFilePath();
    } else if (!QDir().mkpath(target)) {
        Q_EMIT notice(S::tr(QStringLiteral("Failed to create directory: "), QStringLiteral("创建目录失败：")) + target);
        co_return false;
    }
    if (_state == State::open && _vaultPath && samePath(*_vaultPath, target))
        co_return true;

    const std::shared_ptr<bool> alive = _alive;
    if (QFileInfo::exists(QDir(target).filePath(QStringLiteral("mk.json")))) {
        UnlockThrottle* throttle = _deps.throttle;
        UnlockPrompt prompt;
        prompt.vaultPath = target;
        prompt.vaultName = vault_folder::readLabel(target);
        prompt.passwordHint = vault_folder::passwordHint(target);
        prompt.hasRecoveryKey = vault_folder::hasRecoveryKey(target);
        prompt.throttle = throttle->stateNow(target);
        prompt.validate = [throttle, target](QString password) { return validateVaultPassword(throttle, target, password); };
        auto ask = _deps.prompter->askVaultPassword(prompt);
        std::optional<QString> password = co_await ask;
        if (!*alive)
            co_return false;
        if (!password || password->trimmed().isEmpty())
            co_return false;
        setSessionPassword(target, password->trimmed());
    }

    auto open = reinitForVault(target);
    const bool opened = co_await open;
    if (!*alive)
        co_return false;
    if (!opened) {
        _sessionPassword.reset();
        _sessionPasswordPath.clear();
        Q_EMIT notice(S::tr(QStringLiteral("Not switched (cancelled or password incorrect)"),
                          QStringLiteral("未切换（取消或口令错误）")));
        co_return false;
    }
    vault_folder::ensureLabel(target, QFileInfo(target).fileName());
    co_return true;
}

QCoro::Task<bool> VaultSession::createVault(QString folder, QString label)
{
    const QString target = absoluteClean(folder);
    if (!vault_folder::isBrandNew(target)) {
        Q_EMIT notice(S::tr(QStringLiteral("This folder is not empty; choose an empty folder for the new vault."),
                          QStringLiteral("此文件夹不为空，请为新笔记库选择一个空文件夹。")));
        co_return false;
    }
    if (!QDir().mkpath(target)) {
        Q_EMIT notice(S::tr(QStringLiteral("Failed to create directory: "), QStringLiteral("创建目录失败：")) + target);
        co_return false;
    }
    const std::shared_ptr<bool> alive = _alive;
    auto open = reinitForVault(target);
    const bool opened = co_await open;
    if (!*alive || !opened)
        co_return false;
    vault_folder::ensureLabel(target, label.trimmed().isEmpty() ? QFileInfo(target).fileName() : label.trimmed());
    co_return true;
}

// ---- notes into another vault ----

QCoro::Task<std::optional<NoteTransferResult>> VaultSession::transferToVault(QStringList ids, QString targetFolder,
                                                                             bool move, bool preserveCreated)
{
    const QString target = absoluteClean(targetFolder);
    if (_state != State::open || !_repo || !_vaultPath || samePath(*_vaultPath, target) || ids.isEmpty())
        co_return std::nullopt;
    if (!QFileInfo::exists(QDir(target).filePath(QStringLiteral("mk.json")))) {
        Q_EMIT notice(S::tr(QStringLiteral("Transfer failed: Target vault has no MK"),
                            QStringLiteral("转移失败: Target vault has no MK")));
        co_return std::nullopt;
    }
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<EncryptedRepo> source = _repo;
    UnlockThrottle* throttle = _deps.throttle;
    UnlockPrompt prompt;
    prompt.vaultPath = target;
    prompt.vaultName = vault_folder::readLabel(target);
    prompt.passwordHint = vault_folder::passwordHint(target);
    prompt.hasRecoveryKey = vault_folder::hasRecoveryKey(target);
    prompt.throttle = throttle->stateNow(target);
    prompt.validate = [throttle, target](QString password) { return validateVaultPassword(throttle, target, password); };
    auto ask = _deps.prompter->askVaultPassword(prompt);
    const std::optional<QString> password = co_await ask;
    if (!*alive || !password || password->trimmed().isEmpty() || _repo != source)
        co_return std::nullopt;

    const QString typed = password->trimmed();
    EncryptedRepo::Options options;
    options.registerAsGlobalNow = false;
    options.keychain = _deps.keychain;
    FileService* files = _deps.files;
    auto other = std::make_shared<EncryptedRepo>(
        [typed](const QString&) { return givenPassword(typed); },
        [files](QString path, QString text) { return files->writeAtomic(std::move(path), std::move(text)); },
        options);
    std::optional<NoteTransferResult> result;
    try {
        auto open = other->init(target);
        co_await open;
        auto transfer = transferNotes(source.get(), other.get(), ids, move, preserveCreated);
        result = co_await transfer;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "transfer to another vault failed:" << e.what();
    }
    if (!*alive)
        co_return std::nullopt;
    if (!result) {
        Q_EMIT notice(S::tr(QStringLiteral("Transfer failed"), QStringLiteral("转移失败")));
        co_return std::nullopt;
    }
    const QString label = vault_folder::readLabel(target);
    const qsizetype failures = result->failedTitles.size() + result->lockedTitles.size();
    if (failures == 0) {
        Q_EMIT notice(move ? S::tr(QStringLiteral("%1 notes moved to %2"), QStringLiteral("%1 篇笔记已移动到 %2"))
                                 .arg(result->newIds.size())
                                 .arg(label)
                           : S::tr(QStringLiteral("%1 notes copied to %2"), QStringLiteral("%1 篇笔记已复制到 %2"))
                                 .arg(result->newIds.size())
                                 .arg(label));
    } else {
        QStringList lines{S::tr(QStringLiteral("%1 succeeded, %2 failed"), QStringLiteral("%1 篇成功，%2 篇失败"))
                              .arg(result->newIds.size())
                              .arg(failures)};
        if (!result->failedTitles.isEmpty())
            lines.append(S::tr(QStringLiteral("Failed: "), QStringLiteral("失败：")) + result->failedTitles.join(QStringLiteral(", ")));
        if (!result->lockedTitles.isEmpty())
            lines.append(S::tr(QStringLiteral("Unlock first: "), QStringLiteral("需先解锁："))
                         + result->lockedTitles.join(QStringLiteral(", ")));
        Q_EMIT notice(lines.join(QLatin1Char('\n')));
    }
    co_return result;
}

// ---- the session password ----

void VaultSession::setSessionPassword(const QString& vaultPath, const QString& password)
{
    _sessionPassword = password;
    _sessionPasswordPath = vaultPath;
    _sessionPasswordSetAt = now();
    _sessionPasswordTaken = false;
}

std::optional<QString> VaultSession::takeSessionPasswordFor(const QString& vaultPath)
{
    if (!_sessionPassword || _sessionPasswordTaken || !samePath(_sessionPasswordPath, vaultPath)
        || now() - _sessionPasswordSetAt > kSessionHandOverMs)
        return std::nullopt;
    _sessionPasswordTaken = true;
    return _sessionPassword;
}

// ---- auto-lock ----

void VaultSession::stopTimers()
{
    if (_watchdogTimer)
        _deps.timers->cancel(_watchdogTimer);
    if (_noteRelockTimer)
        _deps.timers->cancel(_noteRelockTimer);
    _watchdogTimer = 0;
    _noteRelockTimer = 0;
}

void VaultSession::startAutoLockWatchdog()
{
    stopTimers();
    _noteRelockReferenceMs = now();
    armNoteRelock();
    if (settings().autoLockMinutes > 0) {
        _deps.activity->feed();
        armWatchdog();
    }
}

void VaultSession::armWatchdog()
{
    const std::shared_ptr<bool> alive = _alive;
    _watchdogTimer = _deps.timers->start(kWatchdogIntervalMs, [this, alive] {
        if (!*alive)
            return;
        _watchdogTimer = 0;
        watchdogTick();
    });
}

void VaultSession::armNoteRelock()
{
    if (settings().npIdleTimeoutMinutes <= 0)
        return;
    const std::shared_ptr<bool> alive = _alive;
    _noteRelockTimer = _deps.timers->start(kWatchdogIntervalMs, [this, alive] {
        if (!*alive)
            return;
        _noteRelockTimer = 0;
        noteRelockTick();
    });
}

void VaultSession::watchdogTick()
{
    if (_state != State::open)
        return;
    const qint64 minutes = settings().autoLockMinutes;
    if (minutes <= 0)
        return;
    const bool busy = _deps.busy && _deps.busy();
    const bool held = _deps.activity->isHeld() || busy;
    const std::chrono::milliseconds idle(_deps.activity->idleMs());
    if (held && std::chrono::duration_cast<std::chrono::minutes>(idle).count() >= minutes) {
        if (!_holdLogged)
            qCInfo(lcApp) << "auto-lock held off: holds=" << _deps.activity->holdNames().join(QLatin1Char(','))
                          << "busy=" << busy << "idle=" << idle.count() / 1000 << "s";
        _holdLogged = true;
    } else {
        _holdLogged = false;
    }
    if (!autoLockShouldFire(held, bool(_repo), idle, minutes)) {
        armWatchdog();
        return;
    }
    qCInfo(lcApp) << "auto-lock fired: idle=" << idle.count() / 1000 << "s (threshold=" << minutes << "m)";
    (void)autoLockNow();
}

void VaultSession::noteRelockTick()
{
    const qint64 minutes = settings().npIdleTimeoutMinutes;
    if (minutes <= 0 || !_repo)
        return;
    const qint64 since = std::max(_deps.activity->lastActivityMs(), _noteRelockReferenceMs);
    if (!_deps.activity->isHeld() && now() - since >= minutes * 60'000) {
        if (_deps.lockAllNotes)
            _deps.lockAllNotes();
        _deps.notes->clearAllPrimaryJsonCache();
        _noteRelockReferenceMs = now();
    }
    armNoteRelock();
}

QCoro::Task<bool> VaultSession::autoLockNow()
{
    if (_state != State::open || !_repo)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    std::shared_ptr<EncryptedRepo> repo = _repo;
    try {
        auto flush = _deps.notes->flushAllPrimaryJson();
        co_await flush;
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "pending note writes failed before the auto-lock:" << e.what();
    }
    if (!*alive || _repo != repo || _state != State::open)
        co_return false;
    if (_deps.lockAllNotes) {
        try {
            _deps.lockAllNotes();
        } catch (const std::exception& e) {
            qCWarning(lcApp) << "re-locking the notes failed:" << e.what();
        }
    }
    if (!_repo->lock()) {
        qCInfo(lcApp) << "auto-lock postponed: a key change is running";
        armWatchdog();
        co_return false;
    }
    stopTimers();
    if (_wired) {
        for (auto it = _wired->started.rbegin(); it != _wired->started.rend(); ++it)
            if (it->stop)
                it->stop();
    }
    _deps.notes->clearAllDebounceMetadata();
    _deps.notes->clearAllPrimaryJsonCache();
    // A remembered session password would reopen the vault without asking.
    _sessionPassword.reset();
    _sessionPasswordPath.clear();
    setState(State::autoLocked);
    Q_EMIT autoLocked();
    co_return true;
}

QCoro::Task<bool> VaultSession::unlockAutoLocked()
{
    if (_state != State::autoLocked || !_repo || !_vaultPath)
        co_return false;
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<EncryptedRepo> repo = _repo;
    const QString folder = *_vaultPath;
    auto attempt = std::make_shared<Attempt>();
    attempt->folder = folder;
    auto ask = askThroughPrompter(attempt, S::tr(QStringLiteral("Enter vault password to unlock"),
                                                 QStringLiteral("请输入库密码（解锁笔记库）")));
    const std::optional<QString> password = co_await ask;
    if (!*alive || !password || password->trimmed().isEmpty() || _repo != repo)
        co_return false;
    auto unlock = repo->unlock(password->trimmed());
    const bool ok = co_await unlock;
    if (!*alive || _repo != repo)
        co_return false;
    if (!ok) {
        Q_EMIT notice(S::tr(QStringLiteral("Password incorrect or cancelled"), QStringLiteral("口令错误或已取消")));
        co_return false;
    }
    setState(State::open);
    if (_wired) {
        for (const VaultService& service : _wired->started) {
            if (!service.start)
                continue;
            try {
                auto start = service.start(folder);
                co_await start;
            } catch (const std::exception& e) {
                qCWarning(lcApp) << "vault service" << service.name << "did not start:" << e.what();
            }
            if (!*alive || _repo != repo)
                co_return false;
        }
    }
    startAutoLockWatchdog();
    Q_EMIT vaultOpened(folder);
    co_return true;
}

} // namespace zn
