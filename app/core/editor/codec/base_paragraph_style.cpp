#include "core/editor/codec/base_paragraph_style.h"

#include "core/editor/codec/text_style_helpers.h"
#include "models/resolved_editor_style.h"

namespace zn {

BaseParagraphStyle baseParagraphStyle(const ResolvedEditorStyle& style, double runtimeFontSize)
{
    BaseParagraphStyle s;
    s.color = parseHexColor(style.fontColorHex);
    s.fontSize = runtimeFontSize;
    s.letterSpacing = 0;
    s.lineHeight = style.lineHeight;
    const int on = style.ligature ? 1 : 0;
    s.fontFeatures = {{QStringLiteral("liga"), on}, {QStringLiteral("calt"), on}};
    if (!kxTrim(style.fontFamily).isEmpty())
        s.fontFamily = style.fontFamily;
    s.fontFamilyFallback = {QStringLiteral("zindlenotesSans")};
    return s;
}

} // namespace zn
