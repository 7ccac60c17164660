#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace zn {

// Where a line of code begins or ends for the highlighter: the stack of open constructs
// (block comment, string, template substitution, ...) as mode numbers of one language, and
// the closing text of a raw string or heredoc. A value type: an editor keeps one per line
// and re-highlights the next line only while a line's end state changed. The default state
// is the start of a text. The stack is bounded: deeper nesting is not tracked.
struct HighlightState {
    static constexpr int MaxDepth = 12;

    std::array<std::uint8_t, MaxDepth> modes{};
    std::uint8_t depth = 0;
    QString terminator;

    // The innermost open mode; 0 (the language's top level) when none is open.
    int top() const { return depth == 0 ? 0 : modes[depth - 1]; }
    bool push(int mode)
    {
        if (depth >= MaxDepth)
            return false;
        modes[depth++] = static_cast<std::uint8_t>(mode);
        return true;
    }
    void pop()
    {
        if (depth > 0)
            modes[--depth] = 0;
    }
    bool operator==(const HighlightState&) const = default;
};

} // namespace zn
