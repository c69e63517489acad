// The pair loop of the summation in vector code, compiled once per instruction
// set and dispatched at run time (the build itself targets plain x86-64).

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "acoustics/engine/PairSums.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "acoustics/core/CrossTermWeights.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

HWY_BEFORE_NAMESPACE();
namespace quanvel::acoustics {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Cross-term weights are looked up at |x| * 100 (x in cycles), rounded to the
// nearest index, halves away from zero; from index 551 on they are exactly 0,
// and anything beyond the table (NaN too) takes its last entry.
double CrossAllPairs(const double* HWY_RESTRICT t, const double* HWY_RESTRICT in,
                     const double* HWY_RESTRICT quad, std::size_t n, double f, bool sorted)
{
    const double* weights = CrossTermWeights.data();
    const double lastIndex = static_cast<double>(CrossTermWeights.size() - 1);
    const double reach = 5.52 / f;
    const hn::ScalableTag<double> d;
    const hn::RebindToSigned<decltype(d)> di;
    const std::size_t lanes = hn::Lanes(d);
    const auto vf = hn::Set(d, f);
    const auto hundred = hn::Set(d, 100.0);
    const auto last = hn::Set(d, lastIndex);
    const auto ione = hn::Set(di, 1);

    double cross = 0.0;
    std::size_t end = 0;
    for (std::size_t j = 0; j + 1 < n; ++j)
    {
        if (sorted)
        {
            end = std::max(end, j + 1);
            while (end < n && t[end] - t[j] <= reach)
                ++end;
        }
        else
            end = n;
        const double tj = t[j], ij = in[j], qj = quad[j];
        const auto vtj = hn::Set(d, tj);
        const auto vij = hn::Set(d, ij);
        const auto vqj = hn::Set(d, qj);
        const auto term = [&](std::size_t at) {
            const auto apart = hn::Mul(vf, hn::Sub(vtj, hn::LoadU(d, t + at)));
            // Min answers its second operand for NaN, as the scalar clamp does.
            const auto scaled = hn::Min(hn::Mul(hn::Abs(apart), hundred), last);
            // (trunc(2 scaled) + 1) / 2, rounded down.
            const auto index = hn::ShiftRight<1>(hn::Add(hn::ConvertTo(di, hn::Add(scaled, scaled)), ione));
            const auto w = hn::GatherIndex(d, weights, index);
            return hn::Mul(w, hn::MulAdd(vij, hn::LoadU(d, in + at), hn::Mul(vqj, hn::LoadU(d, quad + at))));
        };
        std::size_t k = j + 1;
        auto sum0 = hn::Zero(d);
        auto sum1 = hn::Zero(d);
        for (; k + 2 * lanes <= end; k += 2 * lanes)
        {
            sum0 = hn::Add(sum0, term(k));
            sum1 = hn::Add(sum1, term(k + lanes));
        }
        for (; k + lanes <= end; k += lanes)
            sum0 = hn::Add(sum0, term(k));
        double total = hn::GetLane(hn::SumOfLanes(d, hn::Add(sum0, sum1)));
        for (; k < end; ++k)
        {
            double scaled = std::fabs(f * (tj - t[k])) * 100.0;
            scaled = scaled < lastIndex ? scaled : lastIndex;
            total += weights[(static_cast<int>(scaled + scaled) + 1) >> 1] * (ij * in[k] + qj * quad[k]);
        }
        cross += total;
    }
    return cross;
}

} // namespace HWY_NAMESPACE
} // namespace quanvel::acoustics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "acoustics/engine/PairSums.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quanvel::acoustics {

HWY_EXPORT(CrossAllPairs);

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

// Chooses the instruction set before any worker dispatches; QUANVEL_SIMD
// names one to use instead of the best, for trying each on one machine.
void applyEnvironment()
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

} // namespace

double crossAllPairs(const double* t, const double* in, const double* quad, std::size_t n, double f, bool sorted)
{
    applyEnvironment();
    return HWY_DYNAMIC_DISPATCH(CrossAllPairs)(t, in, quad, n, f, sorted);
}

std::vector<std::int64_t> simdTargets()
{
    applyEnvironment();
    // Every target this processor can run, whatever is forced at the moment.
    hwy::SetSupportedTargetsForTest(0);
    std::vector<std::int64_t> all = hwy::SupportedAndGeneratedTargets();
    choose(forced);
    return all;
}

std::int64_t simdTarget()
{
    applyEnvironment();
    return lowestBit(hwy::SupportedTargets() & HWY_TARGETS);
}

std::string simdTargetName(std::int64_t target)
{
    return hwy::TargetName(target);
}

void forceSimdTarget(std::int64_t target)
{
    applyEnvironment();
    forced = target;
    choose(target);
}

} // namespace quanvel::acoustics
#endif // HWY_ONCE
