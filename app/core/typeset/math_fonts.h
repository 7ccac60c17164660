#pragma once
#include "core/typeset/math_face.h"

#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

namespace zn {

// The faces formulas are drawn with and their glyph metrics, in em so one lookup serves
// every size. Faces load once from the KaTeX font files; a face whose file is missing
// falls back to a system serif font, so formulas still show (less finely) without them.
//
// Not thread-safe: QRawFont belongs to the thread that uses it. Use one MathFonts per
// thread; instance() is the GUI thread's.
class MathFonts {
public:
    static QString defaultFontDir(); // /usr/share/fonts/truetype/katex
    explicit MathFonts(const QString& fontDir = defaultFontDir());
    static MathFonts& instance();

    // A glyph resolved to the face that really holds it. Metrics are in em, y downwards
    // (top is negative above the baseline). face == MathFace::Count: the system fallback.
    struct Glyph {
        quint32 index = 0;
        MathFace face = MathFace::Main;
        bool found = false;
        float advance = 0, left = 0, top = 0, right = 0, bottom = 0;
    };
    // The glyph for code in face, else in Main, else in a system font that covers its
    // script (CJK in \\text, say); found is false only when none of them has it.
    Glyph glyph(MathFace face, char32_t code);
    // Like glyph() but without fallback: found tells whether face itself holds it.
    Glyph exactGlyph(MathFace face, char32_t code);

    // The face at a pixel size, for painting. Recent sizes are kept (a zoom passes through
    // many sizes, each holding glyph caches); boxes keep their own copies.
    QRawFont rawFont(MathFace face, qreal pixelSize);
    int cachedSizes() const { return int(_sized.size()); }
    static constexpr int kMaxCachedSizes = 256;

    // Whether every KaTeX face loaded.
    bool complete() const { return _complete; }

private:
    // The KaTeX faces, then a system serif (index Count), then system fonts per writing
    // system, added as characters of other scripts turn up.
    std::vector<QRawFont> _faces;
    QHash<int, int> _scriptFaces; // QFontDatabase::WritingSystem -> index in _faces
    QHash<quint64, Glyph> _glyphs;
    QHash<quint64, QRawFont> _sized;
    bool _complete = true;

    Glyph lookup(MathFace face, char32_t code) const;
    MathFace scriptFallback(char32_t code);
};

} // namespace zn
