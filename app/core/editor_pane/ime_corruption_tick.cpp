#include "core/editor_pane/ime_corruption_tick.h"

namespace zn {

ImeCorruptionTick& ImeCorruptionTick::instance()
{
    static ImeCorruptionTick tick;
    return tick;
}

void ImeCorruptionTick::bump()
{
    ++_value;
    Q_EMIT moved(_value);
}

} // namespace zn
