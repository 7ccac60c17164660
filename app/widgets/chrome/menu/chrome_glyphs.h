#pragma once
#include <QString>

namespace zn {

// The character drawn for an icon name of the chrome ("push_pin", "delete", ...), from
// symbols the interface fonts carry; empty for names without one.
QString chromeGlyph(const QString& iconName);

} // namespace zn
