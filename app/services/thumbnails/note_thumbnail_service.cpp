#include "services/thumbnails/note_thumbnail_service.h"

#include "config/app_settings.h"
#include "config/settings_service.h"
#include "services/notes/note_style_settings.h"
#include "services/vault/encrypted_repo.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <QElapsedTimer>

#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString thumbBlobKey(const QString& id)
{
    return QStringLiteral("thumbnails/") + id;
}

// A picture the note shows; nothing when it cannot be read (the miniature leaves it out).
QCoro::Task<std::optional<QByteArray>> thumbReadResource(EncryptedRepo* repo, QString noteId, QString rid)
{
    try {
        auto read = repo->readAttachment(std::move(noteId), std::move(rid));
        co_return co_await read;
    } catch (const std::exception& e) {
        qCDebug(lcNotes) << "[Thumb] resource not readable:" << e.what();
    }
    co_return std::nullopt;
}

} // namespace

struct NoteThumbnailService::Inflight {
    Completion done;
    std::optional<QByteArray> result;
};

NoteThumbnailService::NoteThumbnailService(Deps deps) : _deps(std::move(deps))
{
    if (!_deps.clock)
        _deps.clock = &Clock::system();
}

NoteThumbnailService::~NoteThumbnailService()
{
    *_alive = false;
}

NoteThumbnailService::Deps NoteThumbnailService::repositoryDeps(std::function<EncryptedRepo*()> repoOf)
{
    auto repo = [repoOf]() -> EncryptedRepo& {
        EncryptedRepo* r = repoOf ? repoOf() : nullptr;
        return r ? *r : EncryptedRepo::to();
    };
    Deps d;
    d.readPrimaryJson = [repo](QString id) { return repo().readPrimaryJson(std::move(id)); };
    d.readBlob = [repo](QString key) { return repo().readVaultBlob(std::move(key)); };
    d.writeBlob = [repo](QString key, QByteArray bytes) { return repo().writeVaultBlob(std::move(key), std::move(bytes)); };
    d.readResource = [repo](QString noteId, QString rid) {
        return thumbReadResource(&repo(), std::move(noteId), std::move(rid));
    };
    d.loadSettings = [] { return SettingsService::instance().loadApp(); };
    return d;
}

NoteThumbnailService& NoteThumbnailService::instance()
{
    static NoteThumbnailService service(repositoryDeps({}));
    return service;
}

QByteArray NoteThumbnailService::encodeRecord(qint64 updatedMs, const QByteArray& png)
{
    ojson record = ojson::object();
    record["schema"] = kSchema;
    record["updated_ms"] = updatedMs;
    record["png_b64"] = png.toBase64().toStdString();
    return QByteArray::fromStdString(record.dump());
}

std::optional<QByteArray> NoteThumbnailService::decodeRecord(const QByteArray& bytes, qint64 updatedMs)
{
    const ojson record = ojson::parse(bytes.toStdString());
    if (!record.is_object())
        throw std::runtime_error("thumbnail record is not an object");
    const qint64 schema = jsonWholeNumber(record, "schema").value_or(-1);
    const qint64 made = jsonWholeNumber(record, "updated_ms").value_or(-1);
    if (schema != kSchema || made != updatedMs)
        return std::nullopt;
    auto png = record.find("png_b64");
    if (png == record.end() || !png->is_string() || png->get<std::string>().empty())
        throw std::runtime_error("thumbnail record has no image");
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(png->get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("thumbnail image is not base64");
    return *decoded;
}

void NoteThumbnailService::remember(const QString& id, qint64 updatedMs, const QByteArray& png)
{
    _memory.remove_if([&](const MemEntry& e) { return e.id == id; });
    _memory.push_back(MemEntry{id, updatedMs, png});
    while (int(_memory.size()) > kMemoryEntries)
        _memory.pop_front();
}

void NoteThumbnailService::invalidate(const QString& noteId)
{
    _memory.remove_if([&](const MemEntry& e) { return e.id == noteId; });
}

QCoro::Task<std::optional<QByteArray>> NoteThumbnailService::getThumbnail(NoteEntry entry)
{
    if (entry.meta.hasNp)
        co_return std::nullopt;
    const QString id = entry.id();
    const qint64 u = entry.meta.updatedMs.value_or(0);
    for (auto it = _memory.begin(); it != _memory.end(); ++it) {
        if (it->id == id && it->updatedMs == u) {
            MemEntry hit = *it;
            _memory.erase(it);
            _memory.push_back(hit);
            qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] hit_mem id=") + id;
            co_return hit.png;
        }
    }
    if (auto running = _inflight.value(id)) {
        qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] hit_inflight id=") + id;
        co_await running->done.wait();
        co_return running->result;
    }
    auto op = std::make_shared<Inflight>();
    _inflight.insert(id, op);
    const std::shared_ptr<bool> alive = _alive;
    std::exception_ptr error;
    try {
        auto run = loadOrGenerate(entry, u);
        op->result = co_await run;
    } catch (...) {
        error = std::current_exception();
    }
    if (*alive && _inflight.value(id) == op)
        _inflight.remove(id);
    if (error) {
        op->done.fail(error);
        std::rethrow_exception(error);
    }
    op->done.complete();
    co_return op->result;
}

QCoro::Task<std::optional<QByteArray>> NoteThumbnailService::loadOrGenerate(NoteEntry entry, qint64 u)
{
    const std::shared_ptr<bool> alive = _alive;
    const QString id = entry.id();
    QElapsedTimer watch;
    watch.start();
    try {
        auto read = _deps.readBlob(thumbBlobKey(id));
        const std::optional<QByteArray> bytes = co_await read;
        if (bytes) {
            if (std::optional<QByteArray> png = decodeRecord(*bytes, u)) {
                if (*alive)
                    remember(id, u, *png);
                qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] hit_disk id=%1 took=%2ms").arg(id).arg(watch.elapsed());
                co_return png;
            }
        }
    } catch (const std::exception& e) {
        qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] disk_read_corrupt %1: %2").arg(id, QString::fromUtf8(e.what()));
    }
    if (!*alive)
        co_return std::nullopt;

    auto slot = acquireSlot();
    co_await slot;
    std::optional<QByteArray> png;
    try {
        auto gen = generate(entry);
        png = co_await gen;
    } catch (...) {
        if (*alive)
            releaseSlot();
        throw;
    }
    if (!*alive)
        co_return png;
    releaseSlot();
    if (!png) {
        qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] generate_failed id=%1 took=%2ms").arg(id).arg(watch.elapsed());
        co_return std::nullopt;
    }
    remember(id, u, *png);
    try {
        auto write = _deps.writeBlob(thumbBlobKey(id), encodeRecord(u, *png));
        co_await write;
    } catch (const std::exception& e) {
        qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] disk_write_failed %1: %2").arg(id, QString::fromUtf8(e.what()));
    }
    qCDebug(lcNotes).noquote()
        << QStringLiteral("[Thumb] generated id=%1 bytes=%2 took=%3ms").arg(id).arg(png->size()).arg(watch.elapsed());
    co_return png;
}

QCoro::Task<void> NoteThumbnailService::acquireSlot()
{
    if (_active < kMaxGenerations) {
        ++_active;
        co_return;
    }
    auto turn = std::make_shared<Completion>();
    _waiting.push_back(turn);
    co_await turn->wait();
}

void NoteThumbnailService::releaseSlot()
{
    if (!_waiting.empty()) {
        // The slot passes straight to the first waiter; the count stays.
        auto next = _waiting.front();
        _waiting.pop_front();
        next->complete();
        return;
    }
    --_active;
}

QCoro::Task<ThumbnailStyle> NoteThumbnailService::effectiveStyle(NoteEntry entry)
{
    ThumbnailStyle style;
    try {
        const qint64 now = _deps.clock->nowMs();
        if (!_settingsMemo || now - _settingsMemoAt >= kSettingsMemoMs) {
            if (!_deps.loadSettings)
                throw std::runtime_error("no settings source");
            auto load = _deps.loadSettings();
            std::optional<AppSettings> loaded = co_await load;
            if (!loaded)
                throw std::runtime_error("settings unreadable");
            _settingsMemo = std::make_unique<AppSettings>(std::move(*loaded));
            _settingsMemoAt = now;
        }
        const ResolvedEditorStyle r =
            resolveNoteStyle(*_settingsMemo, kindThemeOf(*_settingsMemo, entry.meta.kind), entry.meta.styleOverride);
        style.paperColorHex = r.paperColorHex;
        style.fontColorHex = r.fontColorHex;
        style.fontFamily = r.fontFamily.isEmpty() ? std::nullopt : std::optional<QString>(r.fontFamily);
        style.paperStyle = r.paperStyle;
        style.lined = r.lined;
        style.lineColorHex = r.lineColorHex;
        style.lineStyle = r.lineStyle;
        style.lineHeight = r.lineHeight;
        style.showDecorations = r.showDecorations;
        style.fontSize = r.fontSize;
    } catch (const std::exception& e) {
        qCDebug(lcNotes) << "[Thumb] settings load failed, using defaults:" << e.what();
        style = ThumbnailStyle{};
    }
    co_return style;
}

QCoro::Task<std::optional<QByteArray>> NoteThumbnailService::generate(NoteEntry entry)
{
    const QString id = entry.id();
    auto read = _deps.readPrimaryJson(id);
    std::optional<ojson> primary = co_await read;
    if (!primary)
        co_return std::nullopt;
    ++_generations;
    auto styling = effectiveStyle(entry);
    const ThumbnailStyle style = co_await styling;
    auto readResource = _deps.readResource;
    ThumbnailGenerator::ResourceReader reader = [readResource, id](QString rid) {
        return readResource(id, std::move(rid));
    };
    auto render = ThumbnailGenerator::render(reader, {}, std::move(*primary), style, _deps.tagName);
    co_return co_await render;
}

QCoro::Task<std::optional<LivePreviewBundle>> NoteThumbnailService::loadLivePreview(NoteEntry entry)
{
    if (entry.meta.hasNp)
        co_return std::nullopt;
    const QString id = entry.id();
    auto read = _deps.readPrimaryJson(id);
    std::optional<ojson> primary = co_await read;
    if (!primary)
        co_return std::nullopt;
    auto styling = effectiveStyle(entry);
    const ThumbnailStyle style = co_await styling;
    auto readResource = _deps.readResource;
    ThumbnailGenerator::ResourceReader reader = [readResource, id](QString rid) {
        return readResource(id, std::move(rid));
    };
    auto prepare = ThumbnailGenerator::prepareRenderInputs(reader, {}, std::move(*primary), style, _deps.tagName, 200);
    std::optional<ThumbnailRenderInputs> inputs = co_await prepare;
    if (!inputs)
        co_return std::nullopt;
    co_return LivePreviewBundle{std::move(*inputs), style.fontSize};
}

} // namespace zn
