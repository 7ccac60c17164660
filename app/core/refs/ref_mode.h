#pragma once
#include <QString>

namespace zn {

// How a note reference block shows its target, and how much of it.
enum class RefMode { reference, embed };
enum class RefPreview { title, snippet, full };

// "RefMode.reference", "RefPreview.snippet", ...
QString refModeToText(RefMode mode);
QString refPreviewToText(RefPreview preview);

} // namespace zn
