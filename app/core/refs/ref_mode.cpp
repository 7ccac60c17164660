#include "core/refs/ref_mode.h"

namespace zn {

QString refModeToText(RefMode mode)
{
    return mode == RefMode::embed ? QStringLiteral("RefMode.embed") : QStringLiteral("RefMode.reference");
}

QString refPreviewToText(RefPreview preview)
{
    switch (preview) {
    case RefPreview::title:
        return QStringLiteral("RefPreview.title");
    case RefPreview::snippet:
        return QStringLiteral("RefPreview.snippet");
    case RefPreview::full:
        break;
    }
    return QStringLiteral("RefPreview.full");
}

} // namespace zn
