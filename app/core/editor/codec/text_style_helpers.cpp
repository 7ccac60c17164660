#include "core/editor/codec/text_style_helpers.h"

#include "core/editor/codec/json_variant.h"
#include "core/editor/text_style_attributions.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <typeinfo>

namespace zn {

bool isStyleSentinel(QChar c)
{
    switch (c.unicode()) {
    case sentinel::bold:
    case sentinel::italics:
    case sentinel::code:
    case sentinel::strike:
    case sentinel::underline:
    case sentinel::legacyMath:
    case sentinel::superscript:
    case sentinel::subscript:
        return true;
    default:
        return false;
    }
}

bool isKxWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680
        || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
        || u == 0x3000 || u == 0xFEFF;
}

QString kxTrim(const QString& s)
{
    int a = 0;
    int b = int(s.size());
    while (a < b && isKxWhiteSpace(s[a]))
        ++a;
    while (b > a && isKxWhiteSpace(s[b - 1]))
        --b;
    return (a == 0 && b == s.size()) ? s : s.mid(a, b - a);
}

AttributionPtr namedAttr(const QString& id) { return NamedAttribution::get(id); }

bool isNamedAttr(const Attribution& a, const QString& id)
{
    return typeid(a) == typeid(NamedAttribution) && a.id() == id;
}

bool isNamedAttr(const Attribution& a, QLatin1String id)
{
    return typeid(a) == typeid(NamedAttribution) && a.id() == id;
}

const AttributionSet& hiddenAttributions()
{
    static const AttributionSet set = [] {
        AttributionSet s;
        s.insert(wikiSyntaxAttr());
        for (const char* id : {"inline_code_marker", "quote_prefix", "header_prefix", "h1_prefix", "h2_prefix",
                               "h3_prefix", "h4_prefix", "h5_prefix", "h6_prefix", "code_fence_marker",
                               "latex_block", "hr_line", "table_line"})
            s.insert(namedAttr(QString::fromLatin1(id)));
        return s;
    }();
    return set;
}

bool isHiddenAttribution(const Attribution& a)
{
    if (dynamic_cast<const WikiSyntaxAttribution*>(&a))
        return true;
    if (typeid(a) != typeid(NamedAttribution))
        return false;
    static const std::set<QString> ids = {
        QStringLiteral("inline_code_marker"), QStringLiteral("quote_prefix"), QStringLiteral("header_prefix"),
        QStringLiteral("h1_prefix"),          QStringLiteral("h2_prefix"),    QStringLiteral("h3_prefix"),
        QStringLiteral("h4_prefix"),          QStringLiteral("h5_prefix"),    QStringLiteral("h6_prefix"),
        QStringLiteral("code_fence_marker"),  QStringLiteral("latex_block"),  QStringLiteral("hr_line"),
        QStringLiteral("table_line")};
    return ids.count(a.id()) > 0;
}

bool trimmedRangeIsAllCode(const QString& text, const std::function<bool(int)>& isCode)
{
    if (text.isEmpty())
        return false;
    int first = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (!isKxWhiteSpace(text[i])) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return false;
    int last = first;
    for (int i = int(text.size()) - 1; i >= first; --i) {
        if (!isKxWhiteSpace(text[i])) {
            last = i;
            break;
        }
    }
    for (int i = first; i <= last; ++i)
        if (!isCode(i))
            return false;
    return true;
}

bool kxCodeRangesCoverWholeText(const QString& text, const std::vector<std::pair<int, int>>& ranges)
{
    std::set<int> covered;
    for (const auto& [s, e] : ranges)
        for (int i = s; i <= e; ++i)
            covered.insert(i);
    if (covered.empty())
        return false;
    return trimmedRangeIsAllCode(text, [&](int i) { return covered.count(i) > 0; });
}

bool kxTextIsWhollyInlineCode(const AttributedText& text)
{
    const auto code = namedAttr(QStringLiteral("inline_code"));
    return trimmedRangeIsAllCode(text.toPlainText(), [&](int i) { return text.hasAttributionAt(i, code); });
}

const std::vector<NamedColor>& textColorPalette()
{
    static const std::vector<NamedColor> p = {
        {"red", "#F44336"},   {"crimson", "#D32F2F"}, {"orange", "#FF9800"}, {"amber", "#FFC107"},
        {"yellow", "#FDD835"}, {"green", "#4CAF50"},  {"teal", "#009688"},   {"brown", "#795548"},
        {"blue", "#2196F3"},  {"indigo", "#3F51B5"},  {"purple", "#9C27B0"}, {"violet", "#7B1FA2"},
        {"pink", "#E91E63"},  {"cyan", "#00BCD4"},    {"gray", "#757575"},   {"black", "#000000"},
    };
    return p;
}

const std::vector<NamedColor>& highlightPalette()
{
    static const std::vector<NamedColor> p = {
        {"yellow", "#FFEB3B"}, {"gold", "#FFD54F"},     {"orange", "#FFE0B2"}, {"peach", "#FFCCBC"},
        {"red", "#FFCDD2"},    {"pink", "#F8BBD0"},     {"rose", "#F48FB1"},   {"magenta", "#CE93D8"},
        {"purple", "#E1BEE7"}, {"lavender", "#D1C4E9"}, {"blue", "#BBDEFB"},   {"cyan", "#B2EBF2"},
        {"teal", "#B2DFDB"},   {"green", "#C8E6C9"},    {"lime", "#DCEDC8"},   {"gray", "#E0E0E0"},
    };
    return p;
}

namespace {

std::optional<QString> nameIn(const std::vector<NamedColor>& palette, const QString& hex)
{
    const QString up = hex.toUpper();
    for (const auto& c : palette)
        if (c.hex.toUpper() == up)
            return c.name;
    return std::nullopt;
}

QColor fromArgb(quint64 n)
{
    QColor c;
    c.setRgbF(float(((n >> 16) & 0xFF) / 255.0), float(((n >> 8) & 0xFF) / 255.0), float((n & 0xFF) / 255.0),
              float(((n >> 24) & 0xFF) / 255.0));
    return c;
}

} // namespace

std::optional<QString> getTextColorName(const QString& hex) { return nameIn(textColorPalette(), hex); }
std::optional<QString> getHighlightColorName(const QString& hex) { return nameIn(highlightPalette(), hex); }

QColor parseColorHex(const QString& hex)
{
    QString s = hex;
    const int i = int(s.indexOf(QLatin1Char('#')));
    if (i >= 0)
        s.remove(i, 1);
    // Only the low 32 bits matter; a longer text keeps its last eight digits.
    bool ok = !s.isEmpty();
    for (QChar c : s)
        ok = ok && isxdigit(c.toLatin1()) && c.unicode() < 128;
    if (!ok)
        throw std::invalid_argument("not a hexadecimal colour");
    const QString digits = QString(QStringLiteral("FF") + s).right(8);
    return fromArgb(digits.toULongLong(nullptr, 16));
}

QColor parseHexColor(const QString& text)
{
    QString s = kxTrim(text);
    if (!s.startsWith(QLatin1Char('#')))
        s.prepend(QLatin1Char('#'));
    if (s.size() == 7)
        s.insert(1, QStringLiteral("FF"));
    bool ok = s.size() > 1;
    for (int i = 1; i < s.size(); ++i)
        ok = ok && s[i].unicode() < 128 && isxdigit(s[i].toLatin1());
    quint64 n = 0xFF000000ULL;
    if (ok)
        n = s.mid(1).right(8).toULongLong(nullptr, 16);
    return fromArgb(n);
}

AttributionPtr headingBodyAttrForLevel(int level)
{
    return namedAttr(QStringLiteral("h%1_body").arg(std::clamp(level, 1, 6)));
}

AttributionPtr headingBodyAttr(int level)
{
    if (level < 1 || level > 6)
        return nullptr;
    return headingBodyAttrForLevel(level);
}

bool variantIsInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool variantIsNumber(const QVariant& v)
{
    return variantIsInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

std::optional<qint64> variantToInteger(const QVariant& v)
{
    if (variantIsInteger(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return jsonWholeNumber(OrderedJson(v.toDouble())); // none beyond qint64, never a wild cast
    return std::nullopt;
}

std::optional<int> headingLevelOf(const ParagraphNode& paragraph)
{
    const auto& text = paragraph.text();
    if (!text.isEmpty()) {
        for (int level = 1; level <= 6; ++level) {
            const auto attr = headingBodyAttr(level);
            for (const auto& s : text.spans().spans())
                if (attributionsEqual(s.attribution, attr))
                    return level;
        }
    }
    if (auto n = variantToInteger(paragraph.metadataValue(node_keys::kxHeadingLevel)))
        return int(*n);
    return std::nullopt;
}

AttributedText cloneAttributedTextWithAllAttributions(const AttributedText& text)
{
    // The value type already copies deeply (copy on write); rebuild to keep the contract
    // explicit: a fresh text, every span added without overwriting.
    AttributedText out(text.textWithoutPlaceholders(), {}, text.placeholders());
    for (const auto& s : text.spans().spans()) {
        try {
            out.addAttribution(s.attribution, s.start, s.end);
        } catch (const IncompatibleOverlappingAttributionsException&) {
            // The source text held both spans, so this cannot happen short of a model fault.
            qCWarning(lcEditor) << "clone dropped a span of" << s.attribution->id() << "that overlaps another";
        }
    }
    return out;
}

} // namespace zn
