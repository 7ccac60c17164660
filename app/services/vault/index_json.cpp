#include "services/vault/index_json.h"
#include "utils/utf8_sequence.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

// Thrown when the text leaves the direct route; the library route then decides.
struct Bail {};

[[noreturn]] void bail()
{
    throw Bail{};
}

// Bytes that stand for themselves inside a JSON string: printable ASCII but the quote
// and the backslash.
struct IndexPlainByteTable {
    bool v[256];
    constexpr IndexPlainByteTable() : v()
    {
        for (int c = 0x20; c < 0x80; ++c)
            v[c] = c != '"' && c != '\\';
    }
    constexpr bool operator[](unsigned char c) const { return v[c]; }
};
constexpr IndexPlainByteTable kIndexPlainByte;

// Nesting this deep inside a record is left to the library.
constexpr int kMaxDepth = 64;

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// The members of a record this reader takes directly; anything else is skipped, as
// IndexRecord::fromJson ignores it.
enum IndexField : int {
    fId, fKind, fTitle, fAliases, fTags, fPinned, fHidden, fHasNp, fNpHint, fCreated, fUpdated, fWraps, fTrashed,
    fDueDate, fReminderMinutes, fRemindAt, fRemindFired, fRecurringPattern, fRecurringEnd, fRecurringDays,
    fTaskStatus, fTaskPriority, fTitleUpdated, fIsDeck, fOrigin, fUnknown
};

constexpr std::string_view kFieldNames[] = {
    "id", "kind", "title", "aliases", "tags", "pinned", "hidden", "has_np", "np_hint", "created", "updated", "wraps",
    "trashed", "due_date", "reminder_minutes", "remind_at", "remind_fired", "recurring_pattern", "recurring_end",
    "recurring_days", "task_status", "task_priority", "title_updated", "is_deck", "origin"};

// Members come in the order the writer puts them, so the one after the previous member is
// tried first.
IndexField fieldOf(const char* s, size_t n, int expected)
{
    const std::string_view name(s, n);
    if (expected < fUnknown && kFieldNames[expected] == name)
        return IndexField(expected);
    for (int f = 0; f < fUnknown; ++f)
        if (kFieldNames[f] == name)
            return IndexField(f);
    return fUnknown;
}

class Reader {
public:
    Reader(const char* begin, const char* end) : _p(begin), _end(end) {}

    QList<std::shared_ptr<IndexRecord>> document()
    {
        QList<std::shared_ptr<IndexRecord>> out;
        ws();
        expect('{');
        ws();
        if (peek() == '}') {
            ++_p;
        } else {
            bool seenItems = false;
            for (;;) {
                const bool isItems = keyIs("items");
                if (isItems) {
                    if (seenItems) // the last one would count: left to the library
                        bail();
                    seenItems = true;
                    if (peek() == '[')
                        records(out);
                    else if (!literal("null"))
                        bail();
                } else {
                    skipValue(0);
                }
                if (!nextMember('}'))
                    break;
            }
        }
        ws();
        if (_p != _end)
            bail();
        return out;
    }

private:
    struct Str {
        const char* begin;
        const char* end;
        bool escaped;
    };

    struct Number {
        bool plainInteger; // no fraction, no exponent, within 64-bit signed range
        qint64 value;
    };

    const char* _p;
    const char* _end;

    void ws()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    char peek() const
    {
        if (_p >= _end)
            bail();
        return *_p;
    }

    void expect(char c)
    {
        if (_p >= _end || *_p != c)
            bail();
        ++_p;
    }

    // After a member or element: true after a comma, false at the closing bracket.
    bool nextMember(char close)
    {
        ws();
        if (peek() == ',') {
            ++_p;
            ws();
            return true;
        }
        expect(close);
        return false;
    }

    bool literal(const char* word)
    {
        const size_t n = std::strlen(word);
        if (size_t(_end - _p) < n || std::memcmp(_p, word, n) != 0)
            return false;
        _p += n;
        return true;
    }

    unsigned hex4(const char* at) const
    {
        if (_end - at < 4)
            bail();
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(at[i]);
            if (h < 0)
                bail();
            v = v << 4 | unsigned(h);
        }
        return v;
    }

    // At the opening quote: checks the string as the JSON library does (control
    // characters, escapes, surrogate pairs, well-formed UTF-8) and gives its raw span.
    Str string()
    {
        expect('"');
        Str s{_p, nullptr, false};
        for (;;) {
            if (_p >= _end)
                bail();
            const auto c = static_cast<unsigned char>(*_p);
            if (kIndexPlainByte[c]) {
                ++_p;
                continue;
            }
            if (c == '"') {
                s.end = _p++;
                return s;
            }
            if (c < 0x20)
                bail();
            if (c == '\\') {
                s.escaped = true;
                if (++_p >= _end)
                    bail();
                switch (*_p) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    ++_p;
                    break;
                case 'u': {
                    const unsigned cp = hex4(_p + 1);
                    _p += 5;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u')
                            bail();
                        const unsigned low = hex4(_p + 2);
                        if (low < 0xDC00 || low > 0xDFFF)
                            bail();
                        _p += 6;
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        bail();
                    }
                    break;
                }
                default:
                    bail();
                }
                continue;
            }
            const size_t len = utf8SequenceLength(_p, size_t(_end - _p));
            if (len == 0)
                bail();
            _p += len;
        }
    }

    // The UTF-8 bytes of a checked string.
    static std::string text(const Str& s)
    {
        if (!s.escaped)
            return std::string(s.begin, size_t(s.end - s.begin));
        std::string out;
        out.reserve(size_t(s.end - s.begin));
        for (const char* p = s.begin; p < s.end;) {
            if (*p != '\\') {
                out.push_back(*p++);
                continue;
            }
            const char e = p[1];
            p += 2;
            switch (e) {
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                unsigned cp = 0;
                for (int i = 0; i < 4; ++i)
                    cp = cp << 4 | unsigned(hexValue(p[i]));
                p += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    for (int i = 2; i < 6; ++i)
                        low = low << 4 | unsigned(hexValue(p[i]));
                    p += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: out.push_back(e); // '"', '\\', '/'
            }
        }
        return out;
    }

    static QString qtext(const Str& s)
    {
        if (!s.escaped)
            return QString::fromUtf8(s.begin, qsizetype(s.end - s.begin));
        const std::string t = text(s);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }

    // A member name, then the colon.
    Str key()
    {
        if (peek() != '"')
            bail();
        const Str k = string();
        ws();
        expect(':');
        ws();
        return k;
    }

    bool keyIs(const char* name)
    {
        const Str k = key();
        const std::string t = k.escaped ? text(k) : std::string();
        const char* b = k.escaped ? t.data() : k.begin;
        const size_t n = k.escaped ? t.size() : size_t(k.end - k.begin);
        return std::strlen(name) == n && std::memcmp(name, b, n) == 0;
    }

    Number number()
    {
        const char* start = _p;
        Number n{true, 0};
        if (peek() == '-')
            ++_p;
        if (peek() == '0') {
            ++_p;
        } else if (*_p >= '1' && *_p <= '9') {
            while (_p < _end && isAsciiDigit(*_p))
                ++_p;
        } else {
            bail();
        }
        const char* intEnd = _p;
        if (_p < _end && *_p == '.') {
            n.plainInteger = false;
            ++_p;
            if (_p >= _end || !isAsciiDigit(*_p))
                bail();
            while (_p < _end && isAsciiDigit(*_p))
                ++_p;
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            n.plainInteger = false;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (_p >= _end || !isAsciiDigit(*_p))
                bail();
            while (_p < _end && isAsciiDigit(*_p))
                ++_p;
        }
        if (n.plainInteger) {
            long long v = 0;
            const auto r = std::from_chars(start, intEnd, v);
            n.plainInteger = r.ec == std::errc() && r.ptr == intEnd;
            n.value = v;
        }
        return n;
    }

    qint64 integer()
    {
        const Number n = number();
        if (!n.plainInteger)
            bail(); // floats and huge numbers: the library rounds them its own way
        return n.value;
    }

    void skipValue(int depth)
    {
        if (depth > kMaxDepth)
            bail();
        switch (peek()) {
        case '{':
            ++_p;
            ws();
            if (peek() == '}') {
                ++_p;
                return;
            }
            do {
                key();
                skipValue(depth + 1);
            } while (nextMember('}'));
            return;
        case '[':
            ++_p;
            ws();
            if (peek() == ']') {
                ++_p;
                return;
            }
            do
                skipValue(depth + 1);
            while (nextMember(']'));
            return;
        case '"':
            string();
            return;
        case 't':
            if (!literal("true"))
                bail();
            return;
        case 'f':
            if (!literal("false"))
                bail();
            return;
        case 'n':
            if (!literal("null"))
                bail();
            return;
        default: {
            const char* start = _p;
            // The library refuses a float beyond the range of a double ("1e309"), even in a
            // member nobody reads: ask it about such a number, so both routes agree.
            if (!number().plainInteger && ojson::parse(start, _p, nullptr, false).is_discarded())
                bail();
        }
        }
    }

    // The value as the library's parser builds it: a repeated member keeps its first
    // place and takes the last value.
    ojson value(int depth)
    {
        if (depth > kMaxDepth)
            bail();
        switch (peek()) {
        case '{': {
            ++_p;
            ojson obj = ojson::object();
            ws();
            if (peek() == '}') {
                ++_p;
                return obj;
            }
            do {
                const std::string k = text(key());
                obj[k] = value(depth + 1);
            } while (nextMember('}'));
            return obj;
        }
        case '[': {
            ++_p;
            ojson arr = ojson::array();
            ws();
            if (peek() == ']') {
                ++_p;
                return arr;
            }
            do
                arr.push_back(value(depth + 1));
            while (nextMember(']'));
            return arr;
        }
        case '"':
            return ojson(text(string()));
        case 't':
            if (!literal("true"))
                bail();
            return ojson(true);
        case 'f':
            if (!literal("false"))
                bail();
            return ojson(false);
        case 'n':
            if (!literal("null"))
                bail();
            return ojson(nullptr);
        default: {
            const char* start = _p;
            const Number n = number();
            if (!n.plainInteger)
                bail();
            // The library keeps a number without a minus sign as unsigned.
            if (n.value < 0 || *start == '-')
                return ojson(std::int64_t(n.value));
            return ojson(std::uint64_t(n.value));
        }
        }
    }

    QString requiredString()
    {
        if (peek() != '"')
            bail();
        return qtext(string());
    }

    bool flag()
    {
        if (literal("true"))
            return true;
        if (literal("false"))
            return false;
        bail(); // other values read as false, but only the library decides on those
    }

    QStringList list()
    {
        expect('[');
        QStringList out;
        ws();
        if (peek() == ']') {
            ++_p;
            return out;
        }
        do
            out.append(requiredString());
        while (nextMember(']'));
        return out;
    }

    void records(QList<std::shared_ptr<IndexRecord>>& out)
    {
        expect('[');
        ws();
        if (peek() == ']') {
            ++_p;
            return;
        }
        do {
            auto r = std::make_shared<IndexRecord>();
            record(*r);
            out.append(std::move(r));
        } while (nextMember(']'));
    }

    void record(IndexRecord& r)
    {
        static const QString kNote = QStringLiteral("note");
        expect('{');
        ws();
        std::uint32_t seen = 0;
        int expected = fId;
        bool hasNpFlag = false;
        if (peek() != '}') {
            do {
                const Str k = key();
                const std::string escapedKey = k.escaped ? text(k) : std::string();
                const IndexField f = k.escaped ? fieldOf(escapedKey.data(), escapedKey.size(), expected)
                                          : fieldOf(k.begin, size_t(k.end - k.begin), expected);
                if (f != fUnknown)
                    expected = f + 1;
                if (f != fUnknown) {
                    if (seen & (1u << f)) // a repeated member: left to the library
                        bail();
                    seen |= 1u << f;
                }
                switch (f) {
                case fId: r.id = requiredString(); break;
                case fKind: {
                    if (peek() != '"')
                        bail();
                    const Str s = string();
                    r.kind = !s.escaped && s.end - s.begin == 4 && std::memcmp(s.begin, "note", 4) == 0 ? kNote : qtext(s);
                    break;
                }
                case fTitle: r.title = requiredString(); break;
                case fAliases: r.aliases = list(); break;
                case fTags: r.tags = list(); break;
                case fPinned: r.pinned = flag(); break;
                case fHidden: r.hidden = flag(); break;
                case fHasNp: hasNpFlag = flag(); break;
                case fNpHint: r.npHint = requiredString(); break;
                case fCreated: r.createdMs = integer(); break;
                case fUpdated: r.updatedMs = integer(); break;
                case fWraps: {
                    if (peek() != '{')
                        bail();
                    ojson w = value(0);
                    for (auto it = w.begin(); it != w.end(); ++it)
                        if (!it.value().is_object())
                            bail();
                    r.wraps = std::move(w);
                    break;
                }
                case fTrashed: r.trashed = flag(); break;
                case fDueDate: r.dueDateMs = integer(); break;
                case fReminderMinutes: r.reminderMinutesBefore = integer(); break;
                case fRemindAt: r.remindAtMs = integer(); break;
                case fRemindFired: r.remindFiredMs = integer(); break;
                case fRecurringPattern: r.recurringPattern = requiredString(); break;
                case fRecurringEnd: r.recurringEndMs = integer(); break;
                case fRecurringDays: r.recurringDays = requiredString(); break;
                case fTaskStatus: r.taskStatus = requiredString(); break;
                case fTaskPriority: r.taskPriority = requiredString(); break;
                case fTitleUpdated: r.titleUpdatedMs = integer(); break;
                case fIsDeck: r.isDeck = flag(); break;
                case fOrigin: {
                    QString origin = requiredString();
                    if (!origin.isEmpty())
                        r.origin = std::move(origin);
                    break;
                }
                case fUnknown: skipValue(0); break;
                }
            } while (nextMember('}'));
        } else {
            ++_p;
        }
        constexpr std::uint32_t required = 1u << fId | 1u << fTitle | 1u << fCreated | 1u << fUpdated;
        if ((seen & required) != required)
            bail(); // the library words the error
        r.hasNp = hasNpFlag || r.hasWrap("np");
    }
};

} // namespace

QByteArray IndexJson::write(const QList<std::shared_ptr<IndexRecord>>& records)
{
    QByteArray out;
    out.reserve(records.size() * 400 + 32);
    out.append("{\"version\":1,\"items\":[");
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i)
            out.append(',');
        records[i]->appendJsonText(out);
    }
    out.append("]}");
    return out;
}

std::optional<QList<std::shared_ptr<IndexRecord>>> IndexJson::tryRead(QByteArrayView utf8)
{
    try {
        Reader reader(utf8.data(), utf8.data() + utf8.size());
        return reader.document();
    } catch (const Bail&) {
        return std::nullopt;
    }
}

} // namespace zn
