#include "services/vault/index_record.h"

#include "core/vault_error.h"
#include "utils/utf8_sequence.h"
#include "utils/json_number.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void recordTypeError(const char* key, const char* what)
{
    throw VaultError(VaultError::Kind::type,
                     QStringLiteral("Index record member \"%1\" %2").arg(QLatin1String(key), QLatin1String(what)));
}

// Values no whole number holds read as 0 (integers past the top as the largest).
qint64 truncated(const ojson& v)
{
    if (const std::optional<qint64> whole = jsonWholeNumber(v))
        return *whole;
    return v.is_number_unsigned() ? std::numeric_limits<qint64>::max() : 0;
}

const ojson* recordMember(const ojson& j, const char* key)
{
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

QString requiredText(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    if (!v || !v->is_string())
        recordTypeError(key, "is missing or not a string");
    return QString::fromStdString(v->get<std::string>());
}

qint64 requiredNumber(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    if (!v || !v->is_number())
        recordTypeError(key, "is missing or not a number");
    return truncated(*v);
}

std::optional<QString> optionalText(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        recordTypeError(key, "is not a string");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> optionalNumber(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        recordTypeError(key, "is not a number");
    return truncated(*v);
}

bool flagAt(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    return v && v->is_boolean() && v->get<bool>();
}

QStringList textList(const ojson& j, const char* key)
{
    const ojson* v = recordMember(j, key);
    if (!v || v->is_null())
        return {};
    if (!v->is_array())
        recordTypeError(key, "is not a list");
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

// A write cursor over a byte array: room is made once per piece, then written through a
// raw pointer. finish() cuts the array to what was written.
class Out {
public:
    explicit Out(QByteArray& bytes) : _bytes(bytes), _used(bytes.size()) {}

    char* room(qsizetype n)
    {
        if (_capacity - _used < n) [[unlikely]]
            grow(n);
        return _data + _used;
    }
    void advance(char* to) { _used = to - _data; }
    void put(const char* text, size_t n) { advance(static_cast<char*>(std::memcpy(room(qsizetype(n)), text, n)) + n); }
    void put(char c) { *room(1) = c; ++_used; }
    qsizetype used() const { return _used; }
    void rewind(qsizetype to) { _used = to; }
    void finish() { _bytes.resize(_used); }

private:
    void grow(qsizetype n)
    {
        _bytes.resize(std::max({_used + n, _bytes.size() * 2, qsizetype(4096)}));
        _data = _bytes.data();
        _capacity = _bytes.size();
    }

    QByteArray& _bytes;
    char* _data = nullptr;
    qsizetype _capacity = 0; // bytes usable through _data; none until the first grow
    qsizetype _used;
};

char* escapeAscii(char* w, unsigned char c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *w++ = '\\';
    switch (c) {
    case '\b': *w++ = 'b'; break;
    case '\t': *w++ = 't'; break;
    case '\n': *w++ = 'n'; break;
    case '\f': *w++ = 'f'; break;
    case '\r': *w++ = 'r'; break;
    case '"': *w++ = '"'; break;
    case '\\': *w++ = '\\'; break;
    default:
        *w++ = 'u';
        *w++ = '0';
        *w++ = '0';
        *w++ = kHex[c >> 4];
        *w++ = kHex[c & 0xF];
    }
    return w;
}

// A JSON string literal of UTF-8 bytes as dump() writes it: the seven short escapes,
// \u00xx for other control characters, everything else as it is. False for bytes that
// are not well-formed UTF-8 (dump() refuses those; the caller lets it).
bool putQuoted(Out& out, const char* s, size_t n)
{
    char* w = out.room(qsizetype(n) * 6 + 2);
    *w++ = '"';
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (kPlainByte[c]) {
            *w++ = char(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            w = escapeAscii(w, c);
            ++i;
            continue;
        }
        const size_t len = utf8SequenceLength(s + i, n - i);
        if (len == 0)
            return false; // not well-formed UTF-8
        std::memcpy(w, s + i, len);
        w += len;
        i += len;
    }
    *w++ = '"';
    out.advance(w);
    return true;
}

// Text straight from UTF-16 to escaped UTF-8. An unpaired surrogate takes the UTF-8 that
// toStdString() gives, so such text comes out exactly as the JSON value would hold it.
void putQuoted(Out& out, const QString& text)
{
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    const qsizetype start = out.used();
    char* w = out.room(n * 6 + 2);
    *w++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            if (kPlainByte[static_cast<unsigned char>(c)])
                *w++ = char(c);
            else
                w = escapeAscii(w, static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *w++ = char(0xE0 | (c >> 12));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00);
            *w++ = char(0xF0 | (cp >> 18));
            *w++ = char(0x80 | ((cp >> 12) & 0x3F));
            *w++ = char(0x80 | ((cp >> 6) & 0x3F));
            *w++ = char(0x80 | (cp & 0x3F));
            ++i;
        } else {
            out.rewind(start);
            const QByteArray utf8 = text.toUtf8();
            putQuoted(out, utf8.constData(), size_t(utf8.size())); // always well-formed
            return;
        }
    }
    *w++ = '"';
    out.advance(w);
}

template <typename T>
void putNumber(Out& out, T value)
{
    char* w = out.room(24);
    out.advance(std::to_chars(w, w + 24, value).ptr);
}

void putFlag(Out& out, bool value)
{
    if (value)
        out.put("true", 4);
    else
        out.put("false", 5);
}

template <size_t N>
void putKey(Out& out, const char (&key)[N])
{
    out.put(key, N - 1);
}

bool putValue(Out& out, const ojson& v)
{
    switch (v.type()) {
    case ojson::value_t::null:
        out.put("null", 4);
        return true;
    case ojson::value_t::boolean:
        putFlag(out, v.get<bool>());
        return true;
    case ojson::value_t::number_integer:
        putNumber(out, v.get<std::int64_t>());
        return true;
    case ojson::value_t::number_unsigned:
        putNumber(out, v.get<std::uint64_t>());
        return true;
    case ojson::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        return putQuoted(out, s.data(), s.size());
    }
    case ojson::value_t::array: {
        out.put('[');
        bool first = true;
        for (const ojson& e : v.get_ref<const ojson::array_t&>()) {
            if (!first)
                out.put(',');
            first = false;
            if (!putValue(out, e))
                return false;
        }
        out.put(']');
        return true;
    }
    case ojson::value_t::object: {
        out.put('{');
        bool first = true;
        for (const auto& [key, value] : v.get_ref<const ojson::object_t&>()) {
            if (!first)
                out.put(',');
            first = false;
            if (!putQuoted(out, key.data(), key.size()))
                return false;
            out.put(':');
            if (!putValue(out, value))
                return false;
        }
        out.put('}');
        return true;
    }
    default: { // floats, binary: the library's own text, which does not depend on the context
        const std::string text = v.dump();
        out.put(text.data(), text.size());
        return true;
    }
    }
}

void putList(Out& out, const QStringList& list)
{
    out.put('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out.put(',');
        putQuoted(out, list[i]);
    }
    out.put(']');
}

} // namespace

void IndexRecord::appendJsonText(QByteArray& bytes) const
{
    Out out(bytes);
    const qsizetype start = out.used();
    putKey(out, "{\"id\":");
    putQuoted(out, id);
    putKey(out, ",\"kind\":");
    putQuoted(out, kind);
    putKey(out, ",\"title\":");
    putQuoted(out, title);
    if (!aliases.isEmpty()) {
        putKey(out, ",\"aliases\":");
        putList(out, aliases);
    }
    putKey(out, ",\"tags\":");
    putList(out, tags);
    putKey(out, ",\"pinned\":");
    putFlag(out, pinned);
    putKey(out, ",\"hidden\":");
    putFlag(out, hidden);
    putKey(out, ",\"has_np\":");
    putFlag(out, hasNp || hasWrap("np"));
    if (npHint && !npHint->isEmpty()) {
        putKey(out, ",\"np_hint\":");
        putQuoted(out, *npHint);
    }
    putKey(out, ",\"created\":");
    putNumber(out, createdMs);
    putKey(out, ",\"updated\":");
    putNumber(out, updatedMs);
    putKey(out, ",\"wraps\":");
    bool ok = true;
    if (wraps.is_object())
        ok = putValue(out, wraps);
    else
        out.put("{}", 2);
    putKey(out, ",\"trashed\":");
    putFlag(out, trashed);
    auto optional = [&out](const auto& key, const auto& value) {
        if (!value)
            return;
        putKey(out, key);
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            putQuoted(out, *value);
        else
            putNumber(out, *value);
    };
    optional(",\"due_date\":", dueDateMs);
    optional(",\"reminder_minutes\":", reminderMinutesBefore);
    optional(",\"remind_at\":", remindAtMs);
    optional(",\"remind_fired\":", remindFiredMs);
    optional(",\"recurring_pattern\":", recurringPattern);
    optional(",\"recurring_end\":", recurringEndMs);
    optional(",\"recurring_days\":", recurringDays);
    optional(",\"task_status\":", taskStatus);
    optional(",\"task_priority\":", taskPriority);
    optional(",\"title_updated\":", titleUpdatedMs);
    if (isDeck)
        putKey(out, ",\"is_deck\":true");
    if (origin && !origin->isEmpty()) {
        putKey(out, ",\"origin\":");
        putQuoted(out, *origin);
    }
    out.put('}');
    if (!ok) { // a wrap holds text that is not UTF-8: the library's writer reports it
        out.rewind(start);
        out.finish();
        const std::string text = toJson().dump();
        bytes.append(text.data(), qsizetype(text.size()));
        return;
    }
    out.finish();
}

void IndexRecord::appendJsonText(std::string& out) const
{
    QByteArray bytes;
    appendJsonText(bytes);
    out.append(bytes.constData(), size_t(bytes.size()));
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
    r.pinned = flagAt(j, "pinned");
    r.hidden = flagAt(j, "hidden");
    r.npHint = optionalText(j, "np_hint");
    r.createdMs = requiredNumber(j, "created");
    r.updatedMs = requiredNumber(j, "updated");
    r.trashed = flagAt(j, "trashed");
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
    r.isDeck = flagAt(j, "is_deck");
    if (const ojson* o = recordMember(j, "origin"); o && o->is_string() && !o->get_ref<const std::string&>().empty())
        r.origin = QString::fromStdString(o->get<std::string>());
    if (const ojson* w = recordMember(j, "wraps"); w && !w->is_null()) {
        if (!w->is_object())
            recordTypeError("wraps", "is not an object");
        for (auto it = w->begin(); it != w->end(); ++it)
            if (!it.value().is_object())
                recordTypeError("wraps", "holds a value that is not an object");
        r.wraps = *w;
    }
    r.hasNp = flagAt(j, "has_np") || r.hasWrap("np");
    return r;
}

} // namespace zn
