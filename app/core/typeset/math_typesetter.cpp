#include "core/typeset/math_typesetter.h"

#include "core/typeset/math_fonts.h"
#include "core/typeset/math_layout.h"

#include <algorithm>

namespace zn {

namespace {
constexpr qreal kMaxPixelSize = 1024;
}

MathTypesetter::MathTypesetter(MathFonts& fonts) : _fonts(fonts) {}

MathTypesetter::MathTypesetter() : _fonts(MathFonts::instance()) {}

MathResult MathTypesetter::typeset(const QString& latex, MathMode mode, qreal pixelSize,
                                   const QColor& color) const
{
    auto parsed = parseMath(latex);
    if (auto* error = std::get_if<MathParseError>(&parsed))
        return *error;
    MathLayoutOptions options;
    options.style = mode == MathMode::Display ? MathStyleLevel::Display : MathStyleLevel::Text;
    // A size that is not a number or is absurdly large must not reach the font engine.
    options.pixelSize = pixelSize >= 1 ? std::min(pixelSize, kMaxPixelSize) : 1;
    options.color = color;
    return layoutMath(std::get<MathList>(parsed), options, _fonts);
}

} // namespace zn
