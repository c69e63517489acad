// Which instruction set the dispatched vector code of the engine runs on.

#include "acoustics/core/SimdTarget.h"

#include <hwy/targets.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quanvel::acoustics {

namespace {

// The target forced by forceSimdTarget or the environment, 0 for none.
std::int64_t forced = 0;

std::int64_t lowestBit(std::int64_t bits)
{
    return bits & -bits;
}

// Limits the targets (0: every target) and chooses the best of them at once:
// left to the first calls after a change, several workers choosing at the
// same moment were seen to run a wrong entry of the dispatch table.
void choose(std::int64_t targets)
{
    hwy::SetSupportedTargetsForTest(targets);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

} // namespace

void chooseSimdTarget()
{
    static std::once_flag applied;
    std::call_once(applied, [] {
        choose(0);
        const char* wanted = std::getenv("QUANVEL_SIMD");
        if (wanted == nullptr || *wanted == '\0')
            return;
        for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
            if (std::strcmp(hwy::TargetName(target), wanted) == 0)
            {
                forced = target;
                choose(target);
            }
    });
}

std::vector<std::int64_t> simdTargets()
{
    chooseSimdTarget();
    // Every target this processor can run, whatever is forced at the moment.
    hwy::SetSupportedTargetsForTest(0);
    std::vector<std::int64_t> all = hwy::SupportedAndGeneratedTargets();
    choose(forced);
    return all;
}

std::int64_t simdTarget()
{
    chooseSimdTarget();
    return lowestBit(hwy::SupportedTargets() & HWY_TARGETS);
}

std::string simdTargetName(std::int64_t target)
{
    return hwy::TargetName(target);
}

void forceSimdTarget(std::int64_t target)
{
    chooseSimdTarget();
    forced = target;
    choose(target);
}

} // namespace quanvel::acoustics
