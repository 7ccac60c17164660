#pragma once
#include <QString>
#include <utility>

namespace zn {

// Repairs a server address typed with full-width punctuation by a Chinese input method.
// Returns the repaired text and whether anything was replaced.
std::pair<QString, bool> sanitizeFullwidthUrl(const QString& text);

} // namespace zn
