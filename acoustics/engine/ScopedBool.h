#pragma once

#include <atomic>

namespace quanvel {
namespace acoustics {

// Holds a flag true for its own lifetime. One is shared between the planner
// and the plan's master job, so the flag stays set until both let go.
class ScopedBool
{
public:
    explicit ScopedBool(std::atomic<bool>& flag) : flag_(flag) { flag_.exchange(true); }
    ~ScopedBool() { flag_.exchange(false); }

    ScopedBool(const ScopedBool&) = delete;
    ScopedBool& operator=(const ScopedBool&) = delete;

private:
    std::atomic<bool>& flag_;
};

} // namespace acoustics
} // namespace quanvel
