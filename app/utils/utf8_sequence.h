#pragma once
#include <cstddef>

namespace zn {

// Length of the well-formed UTF-8 sequence of a non-ASCII lead byte at p (2 to 4), or 0
// when the bytes are not well-formed: overlong forms, surrogates, anything above U+10FFFF
// or a sequence cut off by the end of the `available` bytes.
inline size_t utf8SequenceLength(const char* p, size_t available)
{
    const auto c = static_cast<unsigned char>(p[0]);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (available < len)
        return 0;
    const auto c1 = static_cast<unsigned char>(p[1]);
    if (c1 < lo || c1 > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace zn
