#include "services/notes/attachment_references.h"

#include "core/vault_error.h"
#include "services/vault/attachment_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <unordered_set>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

const QStringList& referenceKeys()
{
    static const QStringList keys{QStringLiteral("resource_id"), QStringLiteral("stroke_blob_id"),
                                  QStringLiteral("embed_thumbnail_resource_id"), QStringLiteral("cover_image_id"),
                                  QStringLiteral("page_ink_blob_id")};
    return keys;
}

const QStringList& linkPrefixes()
{
    static const QStringList prefixes{QStringLiteral("att://"), QStringLiteral("attachment://"), QStringLiteral("kx://asset/")};
    return prefixes;
}

bool isHardStop(QChar c)
{
    return c.isSpace() || c == QLatin1Char(']') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
           c == QLatin1Char('|');
}

bool isSoftStop(QChar c) { return c == QLatin1Char(')') || c == QLatin1Char('\''); }

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decoding of a URI component ("+" stays "+"); none for a malformed escape or
// bytes that are not UTF-8.
std::optional<QString> decodeComponent(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        if (i + 2 >= in.size())
            return std::nullopt;
        const int hi = hexDigitValue(in[i + 1]);
        const int lo = hexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8.decode(out);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

class Collector {
public:
    QStringList result;

    void addBareId(QString id)
    {
        if (id.isEmpty())
            return;
        if (const qsizetype q = id.indexOf(QLatin1Char('?')); q >= 0) {
            id.truncate(q);
            if (id.isEmpty())
                return;
        }
        add(decodeComponent(id).value_or(id));
    }

    void add(const QString& id)
    {
        if (!id.isEmpty() && !_seen.contains(id)) {
            _seen.insert(id);
            result.append(id);
        }
    }

    void scanText(const QString& text)
    {
        if (!text.contains(QStringLiteral("://")))
            return;
        for (const QString& prefix : linkPrefixes()) {
            if (text.startsWith(prefix)) {
                addBareId(text.mid(prefix.size()));
                break;
            }
        }
        for (const QString& prefix : linkPrefixes()) {
            for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1))
                embedded(text.mid(at + prefix.size()));
        }
    }

    void walk(const ojson& value, bool strict)
    {
        if (value.is_object()) {
            if (!_visited.insert(&value).second)
                return;
            for (auto it = value.begin(); it != value.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                if (referenceKeys().contains(key)) {
                    if (it->is_string())
                        add(QString::fromStdString(it->get<std::string>()));
                    else if (strict && !it->is_null())
                        throw VaultError(VaultError::Kind::argument, key + QStringLiteral(": attachment reference must be a String"));
                }
                if (it->is_string())
                    scanText(QString::fromStdString(it->get<std::string>()));
                else
                    walk(*it, strict);
            }
        } else if (value.is_array()) {
            if (!_visited.insert(&value).second)
                return;
            for (const ojson& element : value) {
                if (element.is_string())
                    scanText(QString::fromStdString(element.get<std::string>()));
                else
                    walk(element, strict);
            }
        }
    }

    void markVisited(const ojson& value) { _visited.insert(&value); }

private:
    void embedded(const QString& candidate)
    {
        qsizetype end = 0;
        while (end < candidate.size() && !isHardStop(candidate[end]))
            ++end;
        const QString part = candidate.left(end);
        if (part.isEmpty())
            return;
        for (qsizetype i = 0; i < part.size(); ++i)
            if (isSoftStop(part[i]) && i > 0)
                addBareId(part.left(i));
        addBareId(part);
    }

    QSet<QString> _seen;
    std::unordered_set<const ojson*> _visited;
};

void checkBlockShapes(const ojson& blocks)
{
    for (const auto& [key, block] : blocks.items()) {
        if (!block.is_object())
            continue;
        if (auto attrs = block.find("attrs"); attrs != block.end() && !attrs->is_object())
            throw VaultError(VaultError::Kind::argument, QStringLiteral("attrs: block attrs must be a Map"));
        auto content = block.find("content");
        if (content == block.end())
            continue;
        if (!content->is_object())
            throw VaultError(VaultError::Kind::argument, QStringLiteral("content: block content must be a Map"));
        auto spans = content->find("spans");
        if (spans == content->end())
            continue;
        if (!spans->is_array())
            throw VaultError(VaultError::Kind::argument, QStringLiteral("spans: block spans must be a List"));
        for (const ojson& span : *spans) {
            if (!span.is_object())
                continue;
            if (auto data = span.find("data"); data != span.end() && !data->is_object())
                throw VaultError(VaultError::Kind::argument, QStringLiteral("data: span data must be a Map"));
        }
    }
}

const ojson* memberObject(const ojson& parent, const char* key)
{
    if (!parent.is_object())
        return nullptr;
    auto it = parent.find(key);
    if (it == parent.end())
        return nullptr;
    if (!it->is_object())
        throw VaultError(VaultError::Kind::type, QString::fromLatin1(key) + QStringLiteral(" is not an object"));
    return &*it;
}

} // namespace

QStringList collectReferencedAttachmentIds(const ojson& primaryJson)
{
    Collector collector;
    const ojson* doc = memberObject(primaryJson, "doc");
    const ojson* blocks = doc ? memberObject(*doc, "blocks") : nullptr;
    const ojson* meta = memberObject(primaryJson, "meta");
    if (blocks) {
        checkBlockShapes(*blocks);
        collector.walk(*blocks, true);
    }
    if (doc)
        collector.walk(*doc, true);
    if (meta) {
        for (const char* key : {"cover_image_id", "page_ink_blob_id"}) {
            auto it = meta->find(key);
            if (it == meta->end() || it->is_null())
                continue;
            if (!it->is_string())
                throw VaultError(VaultError::Kind::argument, QString::fromLatin1(key) + QStringLiteral(": must be a String"));
            collector.add(QString::fromStdString(it->get<std::string>()));
        }
        collector.walk(*meta, false);
    }
    if (primaryJson.is_object()) {
        if (auto resources = primaryJson.find("resources"); resources != primaryJson.end() && resources->is_object()) {
            for (const char* list : {"attachments", "inline_refs"})
                if (auto it = resources->find(list); it != resources->end() && it->is_array())
                    for (const ojson& e : *it)
                        if (e.is_string())
                            collector.add(QString::fromStdString(e.get<std::string>()));
            for (const char* map : {"items", "images", "files"})
                if (auto it = resources->find(map); it != resources->end() && it->is_object())
                    for (auto m = it->begin(); m != it->end(); ++m)
                        collector.add(QString::fromStdString(m.key()));
            collector.walk(*resources, false);
        }
    }
    return collector.result;
}

QCoro::Task<QStringList> expandAliasClosure(QHash<QString, qint64> sizes, AliasTargetFn aliasTarget, QStringList seeds)
{
    QStringList result;
    QSet<QString> inResult;
    for (const QString& s : std::as_const(seeds))
        if (!inResult.contains(s)) {
            inResult.insert(s);
            result.append(s);
        }
    QStringList pending = result;
    QSet<QString> visited;
    while (!pending.isEmpty()) {
        const QString id = pending.takeLast();
        if (visited.contains(id))
            continue;
        visited.insert(id);
        const auto size = sizes.constFind(id);
        if (size == sizes.constEnd() || *size > 8192)
            continue;
        auto ask = aliasTarget(id);
        const std::optional<QString> target = co_await ask;
        if (target && !target->isEmpty() && !inResult.contains(*target)) {
            inResult.insert(*target);
            result.append(*target);
            pending.append(*target);
        }
    }
    co_return result;
}

QCoro::Task<OrphanSweepOutcome> sweepNoteAttachmentDir(QString folder, DisposeFn dispose, AliasTargetFn aliasTarget,
                                                       QStringList referenced)
{
    struct Stored {
        QString path;
        QString id;
    };
    std::vector<Stored> files;
    QHash<QString, qint64> sizes;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || !entry.fileName().endsWith(QStringLiteral(".enc")))
            continue;
        const QString id = entry.fileName().chopped(4);
        files.push_back({entry.absoluteFilePath(), id});
        sizes.insert(id, entry.size());
    }
    auto expand = expandAliasClosure(sizes, std::move(aliasTarget), std::move(referenced));
    const QStringList live = co_await expand;
    const QSet<QString> keep(live.begin(), live.end());
    OrphanSweepOutcome outcome;
    for (const Stored& f : files) {
        if (keep.contains(f.id))
            continue;
        auto gone = dispose(f.path, f.id);
        co_await gone;
        ++outcome.removedFiles;
        outcome.freedBytes += sizes.value(f.id, 0);
    }
    co_return outcome;
}

} // namespace zn
