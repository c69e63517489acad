#pragma once

#include <mutex>

namespace quanvel::acoustics {

// Holds the locks of two different engine objects at once, taken without
// deadlock whatever order other threads use. Pairing a lock with itself is a
// programming error and throws std::invalid_argument("ScopedLockPair cctor").
class ScopedLockPair
{
public:
    ScopedLockPair(std::recursive_timed_mutex& first, std::recursive_timed_mutex& second);
    ~ScopedLockPair();
    ScopedLockPair(const ScopedLockPair&) = delete;
    ScopedLockPair& operator=(const ScopedLockPair&) = delete;

private:
    std::recursive_timed_mutex& first_;
    std::recursive_timed_mutex& second_;
};

} // namespace quanvel::acoustics
