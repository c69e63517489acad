// The engine's cross-power summation against the same sum written straight
// from its formula, at field points reached by one to four arrays of Pyxo10
// modules (12 drivers each). Run: build/bench/SummationBench
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/tests/ReferenceCrossPower.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace quanvel::acoustics;

namespace
{

constexpr double speedOfSound = 343.0;

// The arrivals of `arrays` arrays of `drivers` drivers each at one point a few
// tens of metres away: drivers 82 mm apart, arrays metres apart, levels that
// vary with the band as a directivity does.
std::vector<Arrival> pointArrivals(int arrays, int drivers, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> distance(8.0, 30.0), ripple(0.6, 1.4), aim(-0.5, 0.5);
    std::vector<Arrival> arrivals;
    for (int a = 0; a < arrays; ++a)
    {
        const double d = distance(rng), tilt = aim(rng);
        for (int k = 0; k < drivers; ++k)
        {
            const double height = 0.082 * (k - drivers / 2.0);
            const double r = std::sqrt(d * d + height * height) + tilt * height;
            BandSpectrum s(LevelUnit::Amplitude, 1.0 / r);
            for (double& v : s.getLevel())
                v *= ripple(rng);
            s.getPhase() += r / speedOfSound;
            arrivals.emplace_back(quanvel::math::Vec3(), quanvel::math::Vec3(), std::move(s));
        }
    }
    return arrivals;
}

template <typename Sum>
void run(benchmark::State& state, Sum sum)
{
    const auto arrivals = pointArrivals(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(sum(arrivals));
    state.SetItemsProcessed(state.iterations());
}

void Plain(benchmark::State& state)
{
    run(state, [](const std::vector<Arrival>& a) { return reference::crossPowerSum(a); });
}

void Engine(benchmark::State& state)
{
    const ArrivalsSumCrossPower summer;
    run(state, [&summer](const std::vector<Arrival>& a) { return summer.sum(a); });
}

void pointShapes(benchmark::internal::Benchmark* b)
{
    // arrays x drivers per array: one module, one full array, two and four full arrays
    b->Args({ 1, 12 })->Args({ 1, 36 })->Args({ 2, 36 })->Args({ 4, 36 });
}

} // namespace

BENCHMARK(Plain)->Apply(pointShapes);
BENCHMARK(Engine)->Apply(pointShapes);

BENCHMARK_MAIN();
