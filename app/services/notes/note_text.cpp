#include "services/notes/note_text.h"

#include "models/json_read.h"
#include "utils/log_categories.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace zn {

using nlohmann::ordered_json;

FrontMatterSplit splitFrontMatter(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QStringView rest = QStringView(text).mid(start);
    qsizetype searchFrom = -1;
    if (rest.startsWith(u"---\n"))
        searchFrom = 4;
    else if (rest.startsWith(u"---\r\n"))
        searchFrom = 5;
    if (searchFrom < 0)
        return {std::nullopt, text};
    // The closing fence is searched from the fifth character on, right behind "---\n".
    const qsizetype close = rest.indexOf(u"\n---", 4);
    if (close < 0)
        return {std::nullopt, text};
    const qsizetype headerStart = std::min(searchFrom, close);
    QString header = rest.mid(headerStart, close - headerStart).toString().trimmed();
    return {header, rest.mid(close + 4).toString()};
}

namespace {

bool boolValue(const QString& v) { return v.toLower() == QLatin1String("true"); }

std::optional<qint64> intValue(const QString& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

QStringList plainTagList(const QString& value)
{
    QStringList out;
    if (value.startsWith(u'[') && value.endsWith(u']')) {
        try {
            const auto arr = ordered_json::parse(json::u8(value));
            if (arr.is_array()) {
                for (const auto& el : arr) {
                    const QString t = (el.is_string() ? json::qs(el.get<std::string>()) : json::qs(el.dump())).trimmed();
                    if (!t.isEmpty())
                        out.append(t);
                }
                return out;
            }
        } catch (const std::exception&) {
            qCDebug(lcNotes) << "front matter list is not JSON, read as a comma list";
        }
    }
    QString v = value;
    v.remove(u'[').remove(u']');
    static const QRegularExpression sep(QStringLiteral("[,\u3001]"));
    for (const auto& piece : v.split(sep)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

} // namespace

NoteTags migrateFromV1Tags(const QStringList& names, qint64 createdMs)
{
    NoteTags tags = NoteTags::empty();
    TagResolver* resolver = TagResolver::active();
    for (const auto& name : names) {
        const QString id = resolver ? resolver->resolveOrCreateTagId(name) : name;
        const bool dup = std::any_of(tags.assignments.begin(), tags.assignments.end(),
                                     [&](const TagAssignment& a) { return a.tagId == id; });
        if (dup) {
            qCDebug(lcNotes) << "tag migration: skipped a duplicate tag";
            continue;
        }
        TagAssignment a;
        a.tagId = id;
        a.source = TagSource::imported;
        a.confidence = 1.0;
        a.createdAt = createdMs;
        a.evidence = QStringLiteral("Migrated from v1 tags");
        tags.assignments.append(a);
    }
    return tags;
}

NoteEntry parseNote(const QString& filePath, const QString& text, qint64 nowMs)
{
    const FrontMatterSplit split = splitFrontMatter(text);
    NoteMeta meta(QStringLiteral("Untitled"));
    QStringList plainTags;
    if (split.header && !split.header->isEmpty()) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        for (const auto& line : split.header->split(lineBreak)) {
            const qsizetype colon = line.indexOf(u':');
            if (colon <= 0)
                continue;
            const QString key = line.left(colon).trimmed().toLower();
            const QString value = line.mid(colon + 1).trimmed();
            if (key == QLatin1String("title")) {
                meta.title = value;
            } else if (key == QLatin1String("pinned")) {
                meta.pinned = boolValue(value);
            } else if (key == QLatin1String("tags_v2")) {
                if (!value.startsWith(u'{'))
                    continue;
                try {
                    meta.tagsV2 = NoteTags::fromJson(ordered_json::parse(json::u8(value)));
                } catch (const std::exception&) {
                    meta.tagsV2.reset();
                    // Not the parse error's text: it quotes note content.
                    qCWarning(lcNotes) << "tags_v2 does not parse, the tags stay as listed";
                }
            } else if (key == QLatin1String("tags") || key == QLatin1String("~tags")) {
                plainTags = plainTagList(value);
            } else if (key == QLatin1String("aliases")) {
                if (!(value.startsWith(u'[') && value.endsWith(u']')))
                    continue;
                meta.aliases.clear();
                try {
                    const auto arr = ordered_json::parse(json::u8(value));
                    if (arr.is_array())
                        for (const auto& el : arr) {
                            const QString a = (el.is_string() ? json::qs(el.get<std::string>()) : json::qs(el.dump())).trimmed();
                            if (!a.isEmpty())
                                meta.aliases.append(a);
                        }
                } catch (const std::exception&) {
                    qCDebug(lcNotes) << "front matter aliases are not JSON, none kept";
                }
            } else if (key == QLatin1String("kind")) {
                meta.kind = migrateKind(value.toLower());
            } else if (key == QLatin1String("is_deck")) {
                meta.isDeck = boolValue(value);
            } else if (key == QLatin1String("origin")) {
                meta.origin = value.isEmpty() ? std::nullopt : std::optional(value);
            } else if (key == QLatin1String("enc")) {
                meta.enc = boolValue(value);
            } else if (key == QLatin1String("hasnp") || key == QLatin1String("has_np")) {
                meta.hasNp = boolValue(value);
            } else if (key == QLatin1String("alg")) {
                meta.alg = value;
            } else if (key == QLatin1String("salt")) {
                meta.salt = value;
            } else if (key == QLatin1String("nonce")) {
                meta.nonce = value;
            } else if (key == QLatin1String("mac")) {
                meta.mac = value;
            } else if (key == QLatin1String("hidden")) {
                meta.hidden = boolValue(value);
            } else if (key == QLatin1String("updatedms") || key == QLatin1String("updated")) {
                if (auto n = intValue(value))
                    meta.updatedMs = n;
            } else if (key == QLatin1String("createdms") || key == QLatin1String("created")) {
                if (auto n = intValue(value))
                    meta.createdMs = n;
            } else if (key == QLatin1String("header_preset_id")) {
                meta.headerPresetId = value;
            } else if (key == QLatin1String("title_align")) {
                meta.titleAlign = value;
            } else if (key == QLatin1String("subtitle")) {
                meta.subtitle = value;
            } else if (key == QLatin1String("author_line")) {
                meta.authorLine = value;
            } else if (key == QLatin1String("abstract_text")) {
                meta.abstractText = value;
            } else if (key == QLatin1String("cover_image_id")) {
                meta.coverImageId = value;
            } else if (key == QLatin1String("custom_preset_id")) {
                meta.customPresetId = value;
            } else if (key == QLatin1String("drop_cap_enabled")) {
                meta.dropCapEnabled = boolValue(value);
            } else if (key == QLatin1String("page_zoom")) {
                bool ok = false;
                const double z = value.toDouble(&ok);
                if (ok && std::isfinite(z))
                    meta.pageZoom = std::clamp(z, 0.25, 4.0);
            } else if (key == QLatin1String("style_override")) {
                try {
                    const auto obj = ordered_json::parse(json::u8(value));
                    if (obj.is_object())
                        meta.styleOverride = NoteStyleOverride::fromJson(obj);
                } catch (const std::exception&) {
                    qCDebug(lcNotes) << "front matter style_override is not JSON, ignored";
                }
            }
        }
    }
    meta.tags = plainTags;
    if (!meta.tagsV2 && !plainTags.isEmpty()) {
        meta.tagsV2 = migrateFromV1Tags(plainTags, meta.updatedMs.value_or(nowMs));
        qCDebug(lcNotes) << "tag migration: moved" << plainTags.size() << "tags to tags_v2";
    }
    return NoteEntry(filePath, meta, split.body);
}

QString serializeNote(const NoteMeta& meta, const QString& body)
{
    auto jsonList = [](const QStringList& list) {
        ordered_json arr = ordered_json::array();
        for (const auto& s : list)
            arr.push_back(json::u8(s));
        return json::qs(arr.dump());
    };
    QString out;
    auto line = [&](const QString& l) { out += l + u'\n'; };
    line(QStringLiteral("---"));
    line(QStringLiteral("title: ") + meta.title);
    if (!meta.aliases.isEmpty())
        line(QStringLiteral("aliases: ") + jsonList(meta.aliases));
    if (meta.tagsV2 && !meta.tagsV2->assignments.isEmpty())
        line(QStringLiteral("tags_v2: ") + json::qs(meta.tagsV2->toJson().dump()));
    const QStringList names = meta.deriveTagsFromV2();
    if (!names.isEmpty())
        line(QStringLiteral("tags: ") + jsonList(names));
    if (meta.pinned) line(QStringLiteral("pinned: true"));
    if (meta.hidden) line(QStringLiteral("hidden: true"));
    if (meta.hasNp) line(QStringLiteral("has_np: true"));
    line(QStringLiteral("kind: ") + noteKindName(meta.kind));
    if (meta.createdMs) line(QStringLiteral("created: ") + QString::number(*meta.createdMs));
    if (meta.updatedMs) line(QStringLiteral("updated: ") + QString::number(*meta.updatedMs));
    if (meta.enc) {
        line(QStringLiteral("enc: true"));
        if (!meta.alg.isEmpty()) line(QStringLiteral("alg: ") + meta.alg);
        if (!meta.salt.isEmpty()) line(QStringLiteral("salt: ") + meta.salt);
        if (!meta.nonce.isEmpty()) line(QStringLiteral("nonce: ") + meta.nonce);
        if (!meta.mac.isEmpty()) line(QStringLiteral("mac: ") + meta.mac);
    }
    if (meta.headerPresetId)
        line(QStringLiteral("header_preset_id: ") + *meta.headerPresetId);
    auto opt = [&](const char* key, const std::optional<QString>& v) {
        if (v && !v->isEmpty())
            line(QLatin1String(key) + QStringLiteral(": ") + *v);
    };
    opt("subtitle", meta.subtitle);
    opt("author_line", meta.authorLine);
    opt("abstract_text", meta.abstractText);
    opt("cover_image_id", meta.coverImageId);
    opt("custom_preset_id", meta.customPresetId);
    opt("title_align", meta.titleAlign);
    if (meta.dropCapEnabled) line(QStringLiteral("drop_cap_enabled: true"));
    if (meta.pageZoom != 1.0) line(QStringLiteral("page_zoom: ") + json::shortestDouble(meta.pageZoom));
    if (meta.styleOverride && !meta.styleOverride->isEmpty())
        line(QStringLiteral("style_override: ") + json::qs(meta.styleOverride->toJson().dump()));
    line(QStringLiteral("---"));
    out += u'\n';
    return out + body;
}

} // namespace zn
