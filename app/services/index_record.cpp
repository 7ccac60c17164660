#include "services/index_record.h"

#include "services/vault_error.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void typeError(const char* key, const char* what)
{
    throw VaultError(VaultError::Kind::type,
                     QStringLiteral("Index record member \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

qint64 truncated(const ojson& v)
{
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return 0;
        return qint64(d);
    }
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    return v.get<qint64>();
}

const ojson* member(const ojson& j, const char* key)
{
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

QString requiredText(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || !v->is_string())
        typeError(key, "is missing or not a string");
    return QString::fromStdString(v->get<std::string>());
}

qint64 requiredNumber(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || !v->is_number())
        typeError(key, "is missing or not a number");
    return truncated(*v);
}

std::optional<QString> optionalText(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        typeError(key, "is not a string");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> optionalNumber(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        typeError(key, "is not a number");
    return truncated(*v);
}

bool flag(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    return v && v->is_boolean() && v->get<bool>();
}

QStringList textList(const ojson& j, const char* key)
{
    const ojson* v = member(j, key);
    if (!v || v->is_null())
        return {};
    if (!v->is_array())
        typeError(key, "is not a list");
    QStringList out;
    out.reserve(qsizetype(v->size()));
    for (const ojson& e : *v)
        out.append(e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump()));
    return out;
}

ojson toJsonList(const QStringList& list)
{
    ojson a = ojson::array();
    for (const QString& s : list)
        a.push_back(s.toStdString());
    return a;
}

// ---- direct writer: the same bytes as nlohmann's dump() (compact, UTF-8 kept) ----

// Bytes written as they are: printable ASCII but the quote and the backslash.
struct PlainByteTable {
    bool v[256];
    constexpr PlainByteTable() : v()
    {
        for (int c = 0x20; c < 0x80; ++c)
            v[c] = c != '"' && c != '\\';
    }
    constexpr bool operator[](unsigned char c) const { return v[c]; }
};
constexpr PlainByteTable kPlainByte;

// Appends a JSON string literal of UTF-8 bytes as dump() writes it: the seven short
// escapes, \u00xx for other control characters, everything else as it is. False for
// bytes that are not well-formed UTF-8 (dump() refuses those; the caller lets it).
bool appendQuoted(std::string& out, const char* s, size_t n)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (kPlainByte[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // Well-formed sequences only: no overlong forms, no surrogates, nothing above U+10FFFF.
            size_t len = 0;
            unsigned char lo = 0x80, hi = 0xBF;
            if (c >= 0xC2 && c <= 0xDF)
                len = 2;
            else if (c >= 0xE0 && c <= 0xEF) {
                len = 3;
                if (c == 0xE0)
                    lo = 0xA0;
                else if (c == 0xED)
                    hi = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                len = 4;
                if (c == 0xF0)
                    lo = 0x90;
                else if (c == 0xF4)
                    hi = 0x8F;
            } else
                return false;
            if (i + len > n)
                return false;
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            if (c1 < lo || c1 > hi)
                return false;
            for (size_t k = 2; k < len; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    return false;
            i += len;
            continue;
        }
        out.append(s + run, i - run);
        out.push_back('\\');
        switch (c) {
        case '\b': out.push_back('b'); break;
        case '\t': out.push_back('t'); break;
        case '\n': out.push_back('n'); break;
        case '\f': out.push_back('f'); break;
        case '\r': out.push_back('r'); break;
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        default:
            out.append("u00", 3);
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        run = ++i;
    }
    out.append(s + run, n - run);
    out.push_back('"');
    return true;
}

void appendQuoted(std::string& out, const QString& text)
{
    // The common all-ASCII text goes straight across; anything else takes the UTF-8 that
    // toStdString() gives, so unpaired surrogates come out the same way.
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && u[i] >= 0x20 && u[i] < 0x80 && u[i] != u'"' && u[i] != u'\\')
        ++i;
    if (i == n) {
        const size_t pos = out.size();
        out.resize(pos + size_t(n) + 2);
        char* o = out.data() + pos;
        *o++ = '"';
        for (qsizetype k = 0; k < n; ++k)
            *o++ = char(u[k]);
        *o = '"';
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    appendQuoted(out, utf8.constData(), size_t(utf8.size())); // always well-formed
}

template <typename T>
void appendNumber(std::string& out, T value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, size_t(r.ptr - buf));
}

bool appendValue(std::string& out, const ojson& v)
{
    switch (v.type()) {
    case ojson::value_t::null:
        out.append("null", 4);
        return true;
    case ojson::value_t::boolean:
        if (v.get<bool>())
            out.append("true", 4);
        else
            out.append("false", 5);
        return true;
    case ojson::value_t::number_integer:
        appendNumber(out, v.get<std::int64_t>());
        return true;
    case ojson::value_t::number_unsigned:
        appendNumber(out, v.get<std::uint64_t>());
        return true;
    case ojson::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        return appendQuoted(out, s.data(), s.size());
    }
    case ojson::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const ojson& e : v.get_ref<const ojson::array_t&>()) {
            if (!first)
                out.push_back(',');
            first = false;
            if (!appendValue(out, e))
                return false;
        }
        out.push_back(']');
        return true;
    }
    case ojson::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, value] : v.get_ref<const ojson::object_t&>()) {
            if (!first)
                out.push_back(',');
            first = false;
            if (!appendQuoted(out, key.data(), key.size()))
                return false;
            out.push_back(':');
            if (!appendValue(out, value))
                return false;
        }
        out.push_back('}');
        return true;
    }
    default: // floats, binary: the library's own text, which does not depend on the context
        out += v.dump();
        return true;
    }
}

void appendList(std::string& out, const QStringList& list)
{
    out.push_back('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out.push_back(',');
        appendQuoted(out, list[i]);
    }
    out.push_back(']');
}

void appendFlag(std::string& out, bool value)
{
    if (value)
        out.append("true", 4);
    else
        out.append("false", 5);
}

template <size_t N>
void appendKey(std::string& out, const char (&key)[N])
{
    out.append(key, N - 1);
}

} // namespace

void IndexRecord::appendJsonText(std::string& out) const
{
    const size_t start = out.size();
    appendKey(out, "{\"id\":");
    appendQuoted(out, id);
    appendKey(out, ",\"kind\":");
    appendQuoted(out, kind);
    appendKey(out, ",\"title\":");
    appendQuoted(out, title);
    if (!aliases.isEmpty()) {
        appendKey(out, ",\"aliases\":");
        appendList(out, aliases);
    }
    appendKey(out, ",\"tags\":");
    appendList(out, tags);
    appendKey(out, ",\"pinned\":");
    appendFlag(out, pinned);
    appendKey(out, ",\"hidden\":");
    appendFlag(out, hidden);
    appendKey(out, ",\"has_np\":");
    appendFlag(out, hasNp || hasWrap("np"));
    if (npHint && !npHint->isEmpty()) {
        appendKey(out, ",\"np_hint\":");
        appendQuoted(out, *npHint);
    }
    appendKey(out, ",\"created\":");
    appendNumber(out, createdMs);
    appendKey(out, ",\"updated\":");
    appendNumber(out, updatedMs);
    appendKey(out, ",\"wraps\":");
    bool ok = true;
    if (wraps.is_object())
        ok = appendValue(out, wraps);
    else
        out.append("{}", 2);
    appendKey(out, ",\"trashed\":");
    appendFlag(out, trashed);
    auto put = [&out](const auto& key, const auto& value) {
        if (!value)
            return;
        appendKey(out, key);
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            appendQuoted(out, *value);
        else
            appendNumber(out, *value);
    };
    put(",\"due_date\":", dueDateMs);
    put(",\"reminder_minutes\":", reminderMinutesBefore);
    put(",\"remind_at\":", remindAtMs);
    put(",\"remind_fired\":", remindFiredMs);
    put(",\"recurring_pattern\":", recurringPattern);
    put(",\"recurring_end\":", recurringEndMs);
    put(",\"recurring_days\":", recurringDays);
    put(",\"task_status\":", taskStatus);
    put(",\"task_priority\":", taskPriority);
    put(",\"title_updated\":", titleUpdatedMs);
    if (isDeck)
        appendKey(out, ",\"is_deck\":true");
    if (origin && !origin->isEmpty()) {
        appendKey(out, ",\"origin\":");
        appendQuoted(out, *origin);
    }
    out.push_back('}');
    if (!ok) { // a wrap holds text that is not UTF-8: the library's writer reports it
        out.resize(start);
        out += toJson().dump();
    }
}

ojson IndexRecord::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id.toStdString();
    j["kind"] = kind.toStdString();
    j["title"] = title.toStdString();
    if (!aliases.isEmpty())
        j["aliases"] = toJsonList(aliases);
    j["tags"] = toJsonList(tags);
    j["pinned"] = pinned;
    j["hidden"] = hidden;
    j["has_np"] = hasNp || hasWrap("np");
    if (npHint && !npHint->isEmpty())
        j["np_hint"] = npHint->toStdString();
    j["created"] = createdMs;
    j["updated"] = updatedMs;
    j["wraps"] = wraps.is_object() ? wraps : ojson::object();
    j["trashed"] = trashed;
    auto put = [&j](const char* key, const auto& value) {
        if (!value)
            return;
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            j[key] = value->toStdString();
        else
            j[key] = *value;
    };
    put("due_date", dueDateMs);
    put("reminder_minutes", reminderMinutesBefore);
    put("remind_at", remindAtMs);
    put("remind_fired", remindFiredMs);
    put("recurring_pattern", recurringPattern);
    put("recurring_end", recurringEndMs);
    put("recurring_days", recurringDays);
    put("task_status", taskStatus);
    put("task_priority", taskPriority);
    put("title_updated", titleUpdatedMs);
    if (isDeck)
        j["is_deck"] = true;
    if (origin && !origin->isEmpty())
        j["origin"] = origin->toStdString();
    return j;
}

IndexRecord IndexRecord::fromJson(const ojson& j)
{
    if (!j.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("Index record is not a JSON object"));
    IndexRecord r;
    r.id = requiredText(j, "id");
    r.kind = optionalText(j, "kind").value_or(QStringLiteral("note"));
    r.title = requiredText(j, "title");
    r.aliases = textList(j, "aliases");
    r.tags = textList(j, "tags");
    r.pinned = flag(j, "pinned");
    r.hidden = flag(j, "hidden");
    r.npHint = optionalText(j, "np_hint");
    r.createdMs = requiredNumber(j, "created");
    r.updatedMs = requiredNumber(j, "updated");
    r.trashed = flag(j, "trashed");
    r.dueDateMs = optionalNumber(j, "due_date");
    r.reminderMinutesBefore = optionalNumber(j, "reminder_minutes");
    r.remindAtMs = optionalNumber(j, "remind_at");
    r.remindFiredMs = optionalNumber(j, "remind_fired");
    r.recurringPattern = optionalText(j, "recurring_pattern");
    r.recurringEndMs = optionalNumber(j, "recurring_end");
    r.recurringDays = optionalText(j, "recurring_days");
    r.taskStatus = optionalText(j, "task_status");
    r.taskPriority = optionalText(j, "task_priority");
    r.titleUpdatedMs = optionalNumber(j, "title_updated");
    r.isDeck = flag(j, "is_deck");
    if (const ojson* o = member(j, "origin"); o && o->is_string() && !o->get_ref<const std::string&>().empty())
        r.origin = QString::fromStdString(o->get<std::string>());
    if (const ojson* w = member(j, "wraps"); w && !w->is_null()) {
        if (!w->is_object())
            typeError("wraps", "is not an object");
        for (auto it = w->begin(); it != w->end(); ++it)
            if (!it.value().is_object())
                typeError("wraps", "holds a value that is not an object");
        r.wraps = *w;
    }
    r.hasNp = flag(j, "has_np") || r.hasWrap("np");
    return r;
}

} // namespace zn
