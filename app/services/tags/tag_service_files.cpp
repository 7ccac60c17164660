// TagServiceV2: loading and saving the vault's tag files, usage statistics and the runs of
// the hierarchy inference.
#include "services/tags/tag_log.h"
#include "services/tags/tag_service_v2.h"
#include "utils/json_number.h"
#include "utils/worker.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <exception>

namespace zn {

using ordered_json = nlohmann::ordered_json;

namespace {

const QString kTagGraphFile = QStringLiteral("tag_graph_v2");
const QString kTagStylesFile = QStringLiteral("tag_styles_v2");
const QString kTagInferenceFile = QStringLiteral("tag_inference_cache");
const QString kTagUsageFile = QStringLiteral("tag_usage");

QString tagSaveFailureName(TagSaveFailureKind kind)
{
    switch (kind) {
        case TagSaveFailureKind::locked:
            return QStringLiteral("locked");
        case TagSaveFailureKind::undecryptable:
            return QStringLiteral("undecryptable");
        case TagSaveFailureKind::io:
            break;
    }
    return QStringLiteral("io");
}

ordered_json parseTagDocument(const QString& text)
{
    ordered_json doc = ordered_json::parse(text.toStdString());
    if (!doc.is_object())
        throw TagFormatError("tag file is not a JSON object");
    return doc;
}

} // namespace

QCoro::Task<void> TagServiceV2::loadForVault(QString vaultDir, TagKeyProvider keyProvider)
{
    ++_runningLoads;
    std::exception_ptr failure;
    try {
        auto steps = loadForVaultSteps(std::move(vaultDir), std::move(keyProvider));
        co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    if (--_runningLoads == 0)
        Q_EMIT loadIdle();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TagServiceV2::loadForVaultSteps(QString vaultDir, TagKeyProvider keyProvider)
{
    _vaultDir = vaultDir;
    _diskUnreadable = false;
    _reportedSaveFailures.clear();
    _loaded = false;
    if (TagResolver::active() == this)
        TagResolver::setActive(nullptr);
    _graph = TagGraph::empty();
    _styles = TagStyleRegistry();
    _usageCounts.clear();
    _recentTags.clear();
    _store = std::make_shared<TagFileStore>(vaultDir, std::move(keyProvider));

    auto graphAndStyles = load();
    co_await graphAndStyles;
    auto cache = loadInferenceCache();
    co_await cache;
    auto usage = loadUsageStats();
    co_await usage;
    if (_styles.isEmpty()) {
        auto legacy = tryMigrateLegacyStyles();
        co_await legacy;
    }
    if (_diskUnreadable) {
        qCWarning(lcTags) << "hard load failure: tag writes disabled for this vault";
        co_return;
    }
    // Suggestions and domains: this build keeps none, so an older vault's plain copies
    // (tag names in the clear) are only removed.
    for (const QString& name : {QStringLiteral("tag_suggestions"), QStringLiteral("tag_domains")}) {
        if (QFile::exists(QDir(vaultDir).filePath(plaintextTagFileName(name)))) {
            auto drop = TagFileStore::remove(_store, plaintextTagFileName(name));
            co_await drop;
        }
    }
    const QStringList migrated = _store->migratedNames();
    if (!migrated.isEmpty()) {
        // Plain files of an older vault: every one is written again encrypted, which
        // deletes its plain form.
        if (migrated.contains(kTagGraphFile) || migrated.contains(kTagStylesFile)) {
            auto saving = saveImpl();
            co_await saving;
        }
        for (const QString& name : migrated) {
            if (name == kTagGraphFile || name == kTagStylesFile)
                continue;
            if (name == kTagInferenceFile) {
                auto s = saveInferenceCache();
                co_await s;
            } else if (name == kTagUsageFile) {
                auto s = saveUsageStats();
                co_await s;
            } else {
                // Suggestions and domains: this build keeps none, so nothing is carried over;
                // the plain copy must not stay in the vault folder.
                auto drop = TagFileStore::remove(_store, plaintextTagFileName(name));
                co_await drop;
            }
        }
        qCInfo(lcTags) << "migrated" << migrated.size() << "tag file(s) to encrypted form";
    }
    if (!_styles.isEmpty() && QFile::exists(QDir(vaultDir).filePath(QStringLiteral("tag_styles.json")))) {
        auto drop = TagFileStore::remove(_store, QStringLiteral("tag_styles.json"));
        co_await drop;
        qCInfo(lcTags) << "removed legacy plaintext tag_styles.json";
    }
    for (const QString& name : {QStringLiteral("tag_graph_v2.json"), QStringLiteral("tag_styles_v2.json")}) {
        auto drop = TagFileStore::remove(_store, QStringLiteral(".sync/base_tags/") + name);
        co_await drop;
    }
    _loaded = true;
    TagResolver::setActive(this);
    qCInfo(lcTags) << "loaded for vault with" << _graph.tagIds().size() << "tags";
}

QCoro::Task<void> TagServiceV2::load()
{
    if (!_store)
        co_return;
    try {
        auto readGraph = TagFileStore::read(_store, kTagGraphFile);
        if (const std::optional<QString> text = co_await readGraph)
            _graph = TagGraph::fromJson(parseTagDocument(*text));
        auto readStyles = TagFileStore::read(_store, kTagStylesFile);
        if (const std::optional<QString> text = co_await readStyles)
            _styles = TagStyleRegistry::fromJson(parseTagDocument(*text));
        qCInfo(lcTags) << "loaded" << _graph.tagIds().size() << "tags," << _styles.size() << "registered styles";
    } catch (const TagFileUndecryptable& e) {
        _diskUnreadable = true;
        reportSaveFailure(TagSaveFailureKind::undecryptable);
        qCWarning(lcTags) << "load aborted:" << e.what();
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "load error:" << e.what();
    }
}

QCoro::Task<void> TagServiceV2::tryMigrateLegacyStyles()
{
    const QString path = QDir(_vaultDir).filePath(QStringLiteral("tag_styles.json"));
    try {
        auto read = runOnWorker([path]() -> QString {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {};
            return QString::fromUtf8(file.readAll());
        });
        const QString text = co_await read;
        if (text.trimmed().isEmpty())
            co_return;
        const ordered_json doc = parseTagDocument(text);
        _styles = TagStyleRegistry::fromLegacyTagStyles(doc);
        for (const auto& [key, value] : doc.items()) {
            const QString id = QString::fromStdString(key);
            if (!_graph.getNode(id)) {
                TagNode node;
                node.tagId = id;
                node.name = id;
                node.createdAt = now();
                _graph.addTag(node);
            }
        }
        auto saving = save();
        co_await saving;
        qCInfo(lcTags) << "migrated" << doc.size() << "legacy styles";
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "legacy migration error:" << e.what();
    }
}

QCoro::Task<void> TagServiceV2::save()
{
    if (_inBatch) {
        _saveDeferred = true;
        co_return;
    }
    auto saving = saveImpl();
    co_await saving;
}

QCoro::Task<void> TagServiceV2::saveStyles()
{
    auto saving = save();
    co_await saving;
}

void TagServiceV2::startSave() { track(save()); }

QCoro::Task<void> TagServiceV2::saveImpl()
{
    if (!_store) {
        qCWarning(lcTags) << "save: no vault loaded";
        co_return;
    }
    if (_diskUnreadable) {
        qCWarning(lcTags) << "save refused: tag data on disk is unreadable";
        reportSaveFailure(TagSaveFailureKind::undecryptable);
        co_return;
    }
    ++_pendingSaves; // a retiring service waits for this write
    const std::shared_ptr<TagFileStore> store = _store;
    const QString graphText = QString::fromStdString(_graph.toJson().dump());
    const QString stylesText = QString::fromStdString(_styles.toJson().dump());
    const std::shared_ptr<bool> alive = _alive;
    try {
        auto writeGraph = TagFileStore::write(store, kTagGraphFile, graphText);
        co_await writeGraph;
        auto writeStyles = TagFileStore::write(store, kTagStylesFile, stylesText);
        co_await writeStyles;
        if (*alive && store == _store)
            _reportedSaveFailures.clear();
    } catch (const TagFileUndecryptable&) {
        qCWarning(lcTags) << "save failed: vault locked";
        if (*alive && store == _store)
            reportSaveFailure(TagSaveFailureKind::locked);
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "save error:" << e.what();
        if (*alive && store == _store)
            reportSaveFailure(TagSaveFailureKind::io);
    }
    if (*alive)
        finishPending();
}

void TagServiceV2::reportSaveFailure(TagSaveFailureKind kind)
{
    const QString key = tagSaveFailureName(kind) + QLatin1Char('@') + _vaultDir;
    if (_reportedSaveFailures.contains(key))
        return;
    _reportedSaveFailures.insert(key);
    if (_onSaveFailure)
        _onSaveFailure(kind);
    Q_EMIT saveFailed(kind);
}

QCoro::Task<void> TagServiceV2::writeLogged(QString name, QString text)
{
    if (!_store)
        co_return;
    try {
        auto write = TagFileStore::write(_store, name, text);
        co_await write;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "saving" << name << "failed:" << e.what();
    }
}

// ---- inference ----

QCoro::Task<void> TagServiceV2::loadInferenceCache()
{
    if (!_store)
        co_return;
    try {
        auto read = TagFileStore::read(_store, kTagInferenceFile);
        const std::optional<QString> text = co_await read;
        if (!text || text->isEmpty())
            co_return;
        _graph.importInferenceCache(parseTagDocument(*text));
        qCInfo(lcTags) << "loaded inference cache, notes" << _graph.inference().totalNotes;
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "load inference cache error:" << e.what();
    }
}

QCoro::Task<void> TagServiceV2::saveInferenceCache()
{
    const QString text = QString::fromStdString(_graph.exportInferenceCache().dump());
    auto write = writeLogged(kTagInferenceFile, text);
    co_await write;
}

QCoro::Task<void> TagServiceV2::inferHierarchyFromNotes(QList<QPair<QString, QStringList>> noteTags)
{
    // Counted like a save, so a retiring service waits for the run.
    ++_pendingSaves;
    try {
        // The run works on a copy on a worker; the result replaces the inference state only
        // when no structural change came in between (the next listing runs it again).
        const QByteArray before = QByteArray::fromStdString(_graph.toJson().dump());
        const qint64 stamp = now();
        auto run = runOnWorker([snapshot = _graph, noteTags, stamp] {
            TagGraph graph = snapshot;
            graph.rebuildCounts(noteTags);
            graph.recomputeInference(stamp);
            return graph.inference();
        });
        TagInferenceState result = co_await run;
        if (QByteArray::fromStdString(_graph.toJson().dump()) == before) {
            _graph.adoptInference(std::move(result));
            track(save());
            track(saveInferenceCache());
        } else {
            qCInfo(lcTags) << "tags changed during inference; result dropped";
        }
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "tag inference failed:" << e.what();
    }
    finishPending();
}

QCoro::Task<void> TagServiceV2::confirmInferredEdge(QString childId, QString parentId)
{
    _graph.confirmInferredEdge(childId, parentId);
    auto saving = save();
    co_await saving;
    auto cache = saveInferenceCache();
    co_await cache;
    post(TagUpdateType::tagUpdated, childId);
}

QCoro::Task<void> TagServiceV2::blockInferredEdge(QString childId, QString parentId)
{
    _graph.blockEdge(childId, parentId);
    auto saving = save();
    co_await saving;
    auto cache = saveInferenceCache();
    co_await cache;
    post(TagUpdateType::tagUpdated, childId);
}

// ---- usage ----

void TagServiceV2::recordTagUsage(const QString& tag)
{
    if (tag.isEmpty())
        return;
    ++_usageCounts[tag];
    _recentTags.removeAll(tag);
    _recentTags.prepend(tag);
    if (_recentTags.size() > kRecentTagLimit)
        _recentTags.resize(kRecentTagLimit);
    track(saveUsageStats());
}

QCoro::Task<void> TagServiceV2::saveUsageStats()
{
    ordered_json counts = ordered_json::object();
    for (const QString& k : _usageCounts.keys())
        counts[k.toStdString()] = _usageCounts.value(k);
    ordered_json recent = ordered_json::array();
    for (const QString& k : std::as_const(_recentTags))
        recent.push_back(k.toStdString());
    const ordered_json doc{{"counts", counts}, {"recent", recent}};
    auto write = writeLogged(kTagUsageFile, QString::fromStdString(doc.dump()));
    co_await write;
}

QCoro::Task<void> TagServiceV2::loadUsageStats()
{
    if (!_store)
        co_return;
    try {
        auto read = TagFileStore::read(_store, kTagUsageFile);
        const std::optional<QString> text = co_await read;
        if (!text)
            co_return;
        const ordered_json doc = parseTagDocument(*text);
        _usageCounts.clear();
        if (auto it = doc.find("counts"); it != doc.end() && it->is_object()) {
            for (const auto& [k, v] : it->items()) {
                const auto n = jsonWholeNumber(v);
                if (!n)
                    throw TagFormatError("usage count is not a number");
                _usageCounts.insert(QString::fromStdString(k), int(std::clamp<qint64>(*n, 0, INT_MAX)));
            }
        }
        _recentTags.clear();
        if (auto it = doc.find("recent"); it != doc.end() && it->is_array()) {
            for (const auto& v : *it) {
                if (!v.is_string())
                    throw TagFormatError("recent tag is not text");
                _recentTags.append(QString::fromStdString(v.get<std::string>()));
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcTags) << "load usage stats error:" << e.what();
    }
}

QStringList TagServiceV2::getHotTags(int n) const
{
    QStringList keys = _usageCounts.keys();
    std::stable_sort(keys.begin(), keys.end(),
                     [this](const QString& a, const QString& b) { return _usageCounts.value(a) > _usageCounts.value(b); });
    return keys.mid(0, n);
}

QStringList TagServiceV2::getRecentTags(int n) const { return _recentTags.mid(0, n); }

QCoro::Task<void> TagServiceV2::markTagUsed(QString tagId)
{
    const TagNode* n = _graph.getNode(tagId);
    if (!n)
        co_return;
    TagNode::Changes changes;
    changes.lastUsedAt = now();
    _graph.updateNode(tagId, n->copyWith(changes));
    auto saving = save();
    co_await saving;
}

QList<TagNode> TagServiceV2::getRecentlyUsedTags() const
{
    QList<TagNode> used;
    for (const TagNode& n : _graph.nodes()) {
        if (n.lastUsedAt)
            used.append(n);
    }
    std::stable_sort(used.begin(), used.end(),
                     [](const TagNode& a, const TagNode& b) { return *a.lastUsedAt > *b.lastUsedAt; });
    return used.mid(0, 10);
}

} // namespace zn
