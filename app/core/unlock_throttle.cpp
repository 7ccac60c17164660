#include "core/unlock_throttle.h"

#include "utils/app_paths.h"
#include "utils/atomic_file.h"
#include "utils/clock.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"
#include "utils/sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace zn {
namespace {

constexpr qint64 kShortWaitMs = 5'000;
constexpr qint64 kLongWaitMs = 30'000;
constexpr qint64 kReadLimit = 4 * 1024 * 1024;

} // namespace

UnlockThrottle::UnlockThrottle(Options options)
    : _file(options.filePath.isEmpty()
                ? QDir(AppPaths::applicationSupportDir()).filePath(QStringLiteral("unlock_throttle.json"))
                : options.filePath),
      _clock(options.clock ? options.clock : &Clock::system()),
      _canonicalKey(std::move(options.canonicalKey))
{
}

QCoro::Task<ThrottleState> UnlockThrottle::getState(QString key)
{
    co_return stateNow(key);
}

QCoro::Task<ThrottleState> UnlockThrottle::recordFail(QString key)
{
    co_return failNow(key);
}

QCoro::Task<void> UnlockThrottle::recordSuccess(QString key)
{
    successNow(key);
    co_return;
}

ThrottleState UnlockThrottle::stateNow(const QString& key)
{
    ensureLoaded();
    const auto it = _records.constFind(hashKey(key));
    return it == _records.constEnd() ? ThrottleState{} : buildState(*it);
}

ThrottleState UnlockThrottle::failNow(const QString& key)
{
    ensureLoaded();
    Record& record = _records[hashKey(key)];
    record.failCount += 1;
    record.lastFailMs = now();
    save();
    return buildState(record);
}

void UnlockThrottle::successNow(const QString& key)
{
    ensureLoaded();
    if (_records.remove(hashKey(key)) > 0)
        save();
}

QString UnlockThrottle::hashKey(const QString& key) const
{
    return sha256HexOfText(_canonicalKey ? _canonicalKey(key) : key);
}

qint64 UnlockThrottle::now() const
{
    return _clock->nowMs();
}

ThrottleState UnlockThrottle::buildState(const Record& record) const
{
    ThrottleState state;
    state.failCount = int(std::clamp<qint64>(record.failCount, 0, std::numeric_limits<int>::max()));
    const qint64 wait = record.failCount >= 10 ? kLongWaitMs : record.failCount >= 5 ? kShortWaitMs : 0;
    if (wait > 0 && record.lastFailMs > 0) {
        // A clock set back must not stretch the wait past its full length.
        const qint64 elapsed = std::max<qint64>(0, now() - record.lastFailMs);
        state.remainingWait = std::chrono::milliseconds(std::max<qint64>(0, wait - elapsed));
    }
    return state;
}

void UnlockThrottle::ensureLoaded()
{
    if (_loaded)
        return;
    _loaded = true;
    const QFileInfo info(_file);
    if (info.isSymLink()) {
        qCWarning(lcVault) << "unlock throttle file is a symbolic link; ignored";
        return;
    }
    if (!info.isFile())
        return;
    QFile file(_file);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcVault) << "unlock throttle file unreadable; counting no failures";
        return;
    }
    const QByteArray bytes = file.read(kReadLimit);
    const auto root = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!root.is_object()) {
        qCWarning(lcVault) << "unlock throttle file damaged; counting no failures";
        return;
    }
    QHash<QString, Record> records;
    for (const auto& [name, value] : root.items()) {
        if (!value.is_object()) {
            qCWarning(lcVault) << "unlock throttle file damaged; counting no failures";
            return;
        }
        Record record;
        for (const auto& [member, target] : {std::pair{"failCount", &record.failCount},
                                             std::pair{"lastFailMs", &record.lastFailMs}}) {
            if (!value.contains(member))
                continue;
            const std::optional<qint64> number = jsonWholeNumber(value.at(member));
            if (!number) {
                qCWarning(lcVault) << "unlock throttle file damaged; counting no failures";
                return;
            }
            *target = *number;
        }
        records.insert(QString::fromStdString(name), record);
    }
    _records = std::move(records);
}

void UnlockThrottle::save() const
{
    // Sorted keys keep the file stable between saves.
    std::map<std::string, Record> sorted;
    for (auto it = _records.constBegin(); it != _records.constEnd(); ++it)
        sorted.emplace(it.key().toStdString(), it.value());
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const auto& [name, record] : sorted)
        root[name] = {{"failCount", record.failCount}, {"lastFailMs", record.lastFailMs}};
    const std::string text = root.dump();
    const QString error = writeFileAtomically(_file, QByteArrayView(text.data(), qsizetype(text.size())));
    if (!error.isEmpty())
        qCWarning(lcVault) << "unlock throttle not saved";
}

} // namespace zn
