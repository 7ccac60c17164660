#pragma once
#include <algorithm>
#include <string>

namespace zn {

// Orders UTF-8 strings as their UTF-16 forms would sort (the order JavaScript and our
// stored formats use for keys). Byte order of UTF-8 is code-point order; UTF-16 differs
// only where a supplementary character (lead byte F0..F4, surrogates in UTF-16) meets
// U+E000..U+FFFF (lead byte EE/EF): the surrogates sort first.
inline bool utf16Less(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        const bool xSupp = x >= 0xF0, ySupp = y >= 0xF0;
        const bool xHigh = x == 0xEE || x == 0xEF, yHigh = y == 0xEE || y == 0xEF;
        if (xSupp && yHigh)
            return true;
        if (xHigh && ySupp)
            return false;
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace zn
