#include "core/typeset/math_fonts.h"

#include "utils/log_categories.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace zn {

namespace {

// Metrics are read at this size and divided by it; large enough that rounding vanishes.
constexpr qreal kDesignPx = 1000;

const char* const kFiles[] = {
    "KaTeX_Main-Regular", "KaTeX_Main-Bold", "KaTeX_Main-Italic", "KaTeX_Main-BoldItalic",
    "KaTeX_Math-Italic", "KaTeX_Math-BoldItalic", "KaTeX_AMS-Regular",
    "KaTeX_Caligraphic-Regular", "KaTeX_Fraktur-Regular", "KaTeX_Script-Regular",
    "KaTeX_SansSerif-Regular", "KaTeX_SansSerif-Bold", "KaTeX_SansSerif-Italic",
    "KaTeX_Typewriter-Regular", "KaTeX_Size1-Regular", "KaTeX_Size2-Regular",
    "KaTeX_Size3-Regular", "KaTeX_Size4-Regular",
};
static_assert(std::size(kFiles) == std::size_t(MathFace::Count));

QRawFont systemSerif(bool bold, bool italic,
                     QFontDatabase::WritingSystem script = QFontDatabase::Any)
{
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(int(kDesignPx));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QRawFont::fromFont(font, script);
}

QFontDatabase::WritingSystem writingSystemOf(char32_t code)
{
    switch (QChar::script(code)) {
    case QChar::Script_Han: return QFontDatabase::SimplifiedChinese;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana: return QFontDatabase::Japanese;
    case QChar::Script_Hangul: return QFontDatabase::Korean;
    case QChar::Script_Cyrillic: return QFontDatabase::Cyrillic;
    case QChar::Script_Greek: return QFontDatabase::Greek;
    case QChar::Script_Arabic: return QFontDatabase::Arabic;
    case QChar::Script_Hebrew: return QFontDatabase::Hebrew;
    case QChar::Script_Thai: return QFontDatabase::Thai;
    case QChar::Script_Devanagari: return QFontDatabase::Devanagari;
    default: return QFontDatabase::Any;
    }
}

} // namespace

QString MathFonts::defaultFontDir() { return QStringLiteral("/usr/share/fonts/truetype/katex"); }

MathFonts& MathFonts::instance()
{
    static MathFonts fonts;
    return fonts;
}

MathFonts::MathFonts(const QString& fontDir)
{
    _faces.resize(std::size_t(MathFace::Count) + 1);
    for (int i = 0; i < int(MathFace::Count); ++i) {
        const QString path = fontDir + QLatin1Char('/') + QLatin1String(kFiles[i]) + QLatin1String(".ttf");
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            _faces[i] = QRawFont(file.readAll(), kDesignPx, QFont::PreferNoHinting);
        if (!_faces[i].isValid()) {
            _complete = false;
            const auto face = MathFace(i);
            const bool bold = face == MathFace::MainBold || face == MathFace::MainBoldItalic
                || face == MathFace::MathBoldItalic || face == MathFace::SansSerifBold;
            const bool italic = face == MathFace::MainItalic || face == MathFace::MainBoldItalic
                || face == MathFace::MathItalic || face == MathFace::MathBoldItalic
                || face == MathFace::SansSerifItalic;
            _faces[i] = systemSerif(bold, italic);
        }
    }
    _faces[int(MathFace::Count)] = systemSerif(false, false);
    if (!_complete)
        qCWarning(lcEditor) << "Formula fonts missing in" << fontDir << "- using a system serif font";
}

MathFonts::Glyph MathFonts::lookup(MathFace face, char32_t code) const
{
    Glyph g;
    g.face = face;
    if (std::size_t(face) >= _faces.size() || !_faces[std::size_t(face)].isValid())
        return g;
    const QRawFont& font = _faces[std::size_t(face)];
    QChar chars[2];
    int n = 0;
    if (QChar::requiresSurrogates(code)) {
        chars[0] = QChar(QChar::highSurrogate(code));
        chars[1] = QChar(QChar::lowSurrogate(code));
        n = 2;
    } else {
        chars[0] = QChar(char16_t(code));
        n = 1;
    }
    quint32 indexes[2] = {0, 0};
    int count = 2;
    if (!font.glyphIndexesForChars(chars, n, indexes, &count) || count < 1 || indexes[0] == 0)
        return g;
    g.index = indexes[0];
    g.found = true;
    QPointF advance;
    font.advancesForGlyphIndexes(&g.index, &advance, 1);
    const QRectF box = font.boundingRect(g.index);
    g.advance = float(advance.x() / kDesignPx);
    g.left = float(box.left() / kDesignPx);
    g.right = float(box.right() / kDesignPx);
    g.top = float(box.top() / kDesignPx);
    g.bottom = float(box.bottom() / kDesignPx);
    return g;
}

MathFonts::Glyph MathFonts::exactGlyph(MathFace face, char32_t code)
{
    const quint64 key = (quint64(face) << 32) | code;
    auto it = _glyphs.find(key);
    if (it == _glyphs.end())
        it = _glyphs.insert(key, lookup(face, code));
    return it.value();
}

MathFonts::Glyph MathFonts::glyph(MathFace face, char32_t code)
{
    const Glyph own = exactGlyph(face, code);
    if (own.found)
        return own;
    const Glyph main = exactGlyph(MathFace::Main, code);
    if (main.found)
        return main;
    const Glyph italic = exactGlyph(MathFace::MathItalic, code);
    if (italic.found)
        return italic;
    const Glyph serif = exactGlyph(MathFace::Count, code);
    if (serif.found)
        return serif;
    const MathFace script = scriptFallback(code);
    return script == MathFace::Count ? serif : exactGlyph(script, code);
}

MathFace MathFonts::scriptFallback(char32_t code)
{
    const QFontDatabase::WritingSystem ws = writingSystemOf(code);
    if (ws == QFontDatabase::Any)
        return MathFace::Count;
    auto it = _scriptFaces.constFind(int(ws));
    if (it == _scriptFaces.constEnd()) {
        QRawFont font = systemSerif(false, false, ws);
        if (!font.isValid())
            return MathFace::Count;
        _faces.push_back(std::move(font));
        it = _scriptFaces.insert(int(ws), int(_faces.size()) - 1);
    }
    return MathFace(it.value());
}

QRawFont MathFonts::rawFont(MathFace face, qreal pixelSize)
{
    const quint64 key = (quint64(face) << 32) | quint32(qRound(pixelSize * 64));
    auto it = _sized.find(key);
    if (it == _sized.end()) {
        if (_sized.size() >= kMaxCachedSizes)
            _sized.clear();
        QRawFont font = _faces[std::size_t(face)];
        font.setPixelSize(pixelSize);
        it = _sized.insert(key, font);
    }
    return it.value();
}

} // namespace zn
