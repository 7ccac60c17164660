#include "core/typeset/math_typesetter.h"

#include "core/typeset/math_fonts.h"
#include "core/typeset/math_layout.h"

namespace zn {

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
    options.pixelSize = pixelSize > 0 ? pixelSize : 1;
    options.color = color;
    return layoutMath(std::get<MathList>(parsed), options, _fonts);
}

} // namespace zn
