#include "core/editor/text_style_attributions.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <charconv>
#include <cmath>
#include <typeinfo>

namespace zn {

namespace {

template <typename T>
const T* sameClass(const Attribution& self, const Attribution& other)
{
    if (typeid(other) != typeid(T) || typeid(self) != typeid(T))
        return nullptr;
    return static_cast<const T*>(&other);
}

size_t tagged(const char* tag, size_t payload) { return hashCombine(qHash(QLatin1String(tag)), payload); }

} // namespace

bool KxTextColorAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    auto o = sameClass<KxTextColorAttribution>(*this, other);
    return o && o->_color == _color;
}
size_t KxTextColorAttribution::hash() const { return tagged("text_color", qHash(_color)); }

bool KxHighlightAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    auto o = sameClass<KxHighlightAttribution>(*this, other);
    return o && o->_color == _color;
}
size_t KxHighlightAttribution::hash() const { return tagged("highlight", qHash(_color)); }

bool KxFontSizeAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return !std::isnan(_scale);
    auto o = sameClass<KxFontSizeAttribution>(*this, other);
    return o && o->_scale == _scale; // NaN compares unequal
}
size_t KxFontSizeAttribution::hash() const { return tagged("font_size", qHash(_scale)); }

QString KxFontSizeAttribution::toString() const
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, _scale);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    if (std::isfinite(_scale) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return QStringLiteral("KxFontSizeAttribution(%1)").arg(s);
}

bool KxMathInlineAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    auto o = sameClass<KxMathInlineAttribution>(*this, other);
    return o && o->_latex == _latex;
}
size_t KxMathInlineAttribution::hash() const { return tagged("kx_math_inline", qHash(_latex)); }

bool WikiLinkAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    auto o = sameClass<WikiLinkAttribution>(*this, other);
    return o && o->_target == _target;
}
size_t WikiLinkAttribution::hash() const { return tagged("WikiLink", qHash(_target)); }

WikiSyntaxAttribution::WikiSyntaxAttribution() : NamedAttribution(QStringLiteral("wiki_syntax"))
{
    // Time in microseconds plus the identity of a fresh object: unique per instance.
    // Made on workers too (drafts and Markdown are read there).
    static std::atomic<int> seq{0};
    const int mine = seq.fetch_add(1, std::memory_order_relaxed) + 1;
    auto fresh = std::make_unique<int>(mine);
    _key = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + QLatin1Char('_')
        + QString::number(quintptr(fresh.get()) ^ quintptr(this) ^ quintptr(mine));
}

bool WikiSyntaxAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    auto o = sameClass<WikiSyntaxAttribution>(*this, other);
    return o && o->_key == _key;
}
size_t WikiSyntaxAttribution::hash() const { return tagged("WikiSyntax", qHash(_key)); }

const AttributionPtr& wikiSyntaxAttr()
{
    static const AttributionPtr shared = std::make_shared<const WikiSyntaxAttribution>();
    return shared;
}

bool InlineMathPlaceholder::equals(const Placeholder& other) const
{
    if (this == &other)
        return true;
    if (typeid(other) != typeid(InlineMathPlaceholder))
        return false;
    return static_cast<const InlineMathPlaceholder&>(other)._latex == _latex;
}
size_t InlineMathPlaceholder::hash() const { return qHash(_latex); }

} // namespace zn
