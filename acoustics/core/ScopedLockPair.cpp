#include "acoustics/core/ScopedLockPair.h"

#include <stdexcept>

namespace quanvel::acoustics {

namespace {

std::recursive_timed_mutex& Distinct(std::recursive_timed_mutex& first, const std::recursive_timed_mutex& second)
{
    if (&first == &second)
        throw std::invalid_argument("ScopedLockPair cctor");
    return first;
}

} // namespace

ScopedLockPair::ScopedLockPair(std::recursive_timed_mutex& first, std::recursive_timed_mutex& second)
    : first_(Distinct(first, second)), second_(second)
{
    // Locks one, tries the other, and backs off to retry the other way round.
    std::lock(first_, second_);
}

ScopedLockPair::~ScopedLockPair()
{
    first_.unlock();
    second_.unlock();
}

} // namespace quanvel::acoustics
