#pragma once
#include <chrono>

namespace zn {

// Failed unlock attempts of one vault since its last success, and how long the
// prompt must wait before it takes the next attempt.
struct ThrottleState {
    int failCount = 0;
    std::chrono::milliseconds remainingWait{0};
    bool operator==(const ThrottleState&) const = default;
};

} // namespace zn
