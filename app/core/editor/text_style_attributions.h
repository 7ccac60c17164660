#pragma once
#include "core/editor/attribution.h"

namespace zn {

// The program's own inline attributions and the inline-formula placeholder. All are
// immutable values: equality is identity, then the exact class, then the payload (colour
// texts compared exactly, no case folding); hash codes follow equality; a span of one of
// these merges with a neighbour or overlap only when that is equal.
//
// Colours are carried as the text the formatting command gave (hex digits, with or
// without "#"); the model never parses them, so it needs no GUI type.

class KxTextColorAttribution : public Attribution {
public:
    explicit KxTextColorAttribution(QString color) : _color(std::move(color)) {}
    const QString& color() const { return _color; }
    QString id() const override { return QStringLiteral("text_color"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("KxTextColorAttribution(%1)").arg(_color); }

private:
    QString _color;
};

class KxHighlightAttribution : public Attribution {
public:
    explicit KxHighlightAttribution(QString color) : _color(std::move(color)) {}
    const QString& color() const { return _color; }
    QString id() const override { return QStringLiteral("highlight"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("KxHighlightAttribution(%1)").arg(_color); }

private:
    QString _color;
};

// Scale relative to the paragraph's font size, held exactly as given. NaN equals nothing.
class KxFontSizeAttribution : public Attribution {
public:
    explicit KxFontSizeAttribution(double scale) : _scale(scale) {}
    double scale() const { return _scale; }
    QString id() const override { return QStringLiteral("font_size"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    // "KxFontSizeAttribution(1.0)": shortest round-trip decimal, ".0" after whole numbers.
    QString toString() const override;

private:
    double _scale;
};

class KxMathInlineAttribution : public Attribution {
public:
    explicit KxMathInlineAttribution(QString latex) : _latex(std::move(latex)) {}
    const QString& latex() const { return _latex; }
    QString id() const override { return QStringLiteral("kx_math_inline"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("KxMathInlineAttribution(%1)").arg(_latex); }

private:
    QString _latex;
};

// A wiki link to another note. A named attribution whose id is fixed to "WikiLink"; two
// links are equal only with the same target, so links to different targets conflict.
// Code that must recognise a wiki link tests the class, not the id.
class WikiLinkAttribution : public NamedAttribution {
public:
    explicit WikiLinkAttribution(QString target)
        : NamedAttribution(QStringLiteral("wiki_link")), _target(std::move(target)) {}
    const QString& target() const { return _target; }
    QString id() const override { return QStringLiteral("WikiLink"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("[NamedAttribution]: WikiLink"); }

private:
    QString _target;
};

// Marks the syntax characters of a wiki link. Every instance gets a unique key when it is
// made, so two instances are never equal; the editor shares one (wikiSyntaxAttr()).
class WikiSyntaxAttribution : public NamedAttribution {
public:
    WikiSyntaxAttribution();
    const QString& key() const { return _key; }
    QString id() const override { return QStringLiteral("WikiSyntax"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("[NamedAttribution]: WikiSyntax"); }

private:
    QString _key;
};

// The one shared WikiSyntaxAttribution of the editor, made on first use.
const AttributionPtr& wikiSyntaxAttr();

// An inline formula: stands in a text's placeholder map and shows as U+FFFC.
class InlineMathPlaceholder : public Placeholder {
public:
    explicit InlineMathPlaceholder(QString latex) : _latex(std::move(latex)) {}
    const QString& latex() const { return _latex; }
    bool equals(const Placeholder& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("InlineMathPlaceholder(%1)").arg(_latex); }

private:
    QString _latex;
};

} // namespace zn
