// Engine benchmark: a full recalculation of a reference venue, and the arrival
// summation of the engine side by side with a plain loop written straight from
// its formula.
//
// Reference venue: a floor of 30 m x 20 m and a balcony of 30 m x 8 m raised
// 4 m behind it, field points every 0.5 m at ear height (1.2 m) over both, and
// two arrays of three standard "Pyxo10" modules with two beams each, hung in
// front of the floor, which every point sees. The package comes from the build
// tree (lpkgen writes build/Loudspeakers/Pyxo10.lpk); QUANVEL_LOUDSPEAKERS
// names another folder.
//
// Run it through scripts/bench, which reports medians over repetitions.

#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/ISurface.h"
#include "acoustics/engine/SetArrivals.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/ReferenceCrossPower.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quanvel;
using namespace quanvel::acoustics;

namespace {

constexpr double kSpacing = 0.5;
constexpr double kEarHeight = 1.2;
// Every how many points the side-by-side summation takes one: the plain loop
// needs several milliseconds per point.
constexpr std::size_t kSummationStride = 8;

// A flat rectangle at height z, blocking rays that cross it.
class Floor : public ISurface
{
public:
    Floor(double x0, double y0, double x1, double y1, double z)
        : a_(x0, y0, z), b_(x1, y0, z), c_(x1, y1, z), d_(x0, y1, z)
    {
    }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        if (math::IsNearlyZero(maxDistance))
            return false;
        double t = 0.0;
        const auto& o = ray.getOrigin();
        const auto& dir = ray.getDirection();
        const bool hit = math::IntersectRayTriangle(o, dir, a_, b_, c_, nullptr, &t)
                      || math::IntersectRayTriangle(o, dir, c_, d_, a_, nullptr, &t);
        return hit && maxDistance > t;
    }

    // Points every kSpacing over the rectangle, kEarHeight above it.
    void addPoints(FieldPoints& points, std::uint64_t& nextId) const
    {
        for (double x = a_.x; x <= c_.x + 1e-9; x += kSpacing)
            for (double y = a_.y; y <= c_.y + 1e-9; y += kSpacing)
                points.addPoint({x, y, a_.z + kEarHeight, nextId++});
    }

private:
    math::Vec3 a_, b_, c_, d_;
};

juce::File loudspeakerFolder()
{
    if (const char* folder = std::getenv("QUANVEL_LOUDSPEAKERS"))
        return juce::File(folder);
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile("Loudspeakers");
}

std::shared_ptr<LoudspeakerCluster> makeArray(double x)
{
    auto& registry = LoudspeakerRegistry::getInstance();
    auto cluster = createLoudspeakerCluster();
    for (int m = 0; m < 3; ++m)
        if (!cluster->connectComponent(registry.createLoudspeaker("Pyxo10")))
            throw std::runtime_error("cannot assemble a Pyxo10 array: is the package in "
                                     + loudspeakerFolder().getFullPathName().toStdString() + "?");
    for (int b = 0; b < 2; ++b)
        if (!cluster->addBeamSteer(BeamSteerFactory::instance().createBeamSteer(1)))
            throw std::runtime_error("the array refused a beam");
    // Hung 6 m high, 2 m in front of the floor, facing the audience (+y).
    cluster->setOrientation(Orientation(0.0, 0.0, 1.5707963267948966));
    cluster->setPosition(math::Vec3(x, -2.0, 6.0));
    return cluster;
}

// The reference venue, built once.
struct Venue
{
    std::shared_ptr<Floor> floor = std::make_shared<Floor>(0.0, 0.0, 30.0, 20.0, 0.0);
    std::shared_ptr<Floor> balcony = std::make_shared<Floor>(0.0, 22.0, 30.0, 30.0, 4.0);
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    std::vector<std::shared_ptr<FieldPoints>> sets;
    // The arrivals of every point of both sets, for the summation benchmarks.
    ArrivalsList arrivals;
    std::size_t points = 0;
    std::uint64_t arrivalCount = 0;
    std::uint64_t crossTerms = 0; // points x pairs x bands

    Venue()
    {
        LoudspeakerRegistry::getInstance().loadFolder(loudspeakerFolder().getFullPathName().toStdString());
        arrays = {makeArray(8.0), makeArray(22.0)};
        std::uint64_t id = 1;
        for (const auto& surface : {floor, balcony})
        {
            auto set = std::make_shared<FieldPoints>();
            surface->addPoints(*set, id);
            points += set->size();
            sets.push_back(set);
        }

        Surfaces surfaces;
        surfaces.add(floor);
        surfaces.add(balcony);
        const Surfaces open;
        const std::atomic<bool> running{false};
        for (const auto& set : sets)
        {
            ArrivalsList list(set->size());
            computeSetArrivals(arrays, surfaces, *set, list, 0, list.size(), running);
            // The figures are meant for a venue where every point hears both
            // arrays: the surfaces must hide nothing.
            ArrivalsList unblocked(set->size());
            computeSetArrivals(arrays, open, *set, unblocked, 0, unblocked.size(), running);
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].arrivals.size() != unblocked[i].arrivals.size())
                    throw std::runtime_error("a surface hides an array from a field point");
            for (auto& entry : list)
                arrivals.push_back(std::move(entry));
        }
        for (const auto& entry : arrivals)
        {
            const std::uint64_t n = entry.arrivals.size();
            arrivalCount += n;
            crossTerms += n * (n - 1) / 2 * BandCount;
        }
    }
};

Venue& venue()
{
    static Venue v;
    return v;
}

void setRates(benchmark::State& state, std::uint64_t points, std::uint64_t arrivals, std::uint64_t terms)
{
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["points/s"] = benchmark::Counter(points * iterations, benchmark::Counter::kIsRate);
    state.counters["arrivals/s"] = benchmark::Counter(arrivals * iterations, benchmark::Counter::kIsRate);
    state.counters["cross terms/s"] = benchmark::Counter(terms * iterations, benchmark::Counter::kIsRate);
}

// recalculate(true) on a disabled engine: no waiting for quiet, so the figure
// is the calculation itself, spread over the engine's worker pool.
void FullRecalculation(benchmark::State& state)
{
    auto& v = venue();
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    engine->addSurface(v.floor);
    engine->addSurface(v.balcony);
    for (const auto& array : v.arrays)
        engine->addLoudspeakerCluster(array);
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        engine->setFieldPoints(s + 1, v.sets[s]);
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state)
        engine->recalculate(true);
    // Processor time of all threads: divided by the pool's thread count, what
    // a calculation would take on a machine with nothing else to do.
    const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    state.counters["cpu s/calc"] = cpu / static_cast<double>(state.iterations());
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        if (!engine->getResult(s + 1))
            state.SkipWithError("a set got no result");
    for (const auto& array : v.arrays)
        engine->removeLoudspeakerCluster(array);
    setRates(state, v.points, v.arrivalCount, v.crossTerms);
}

template <typename Sum>
void summation(benchmark::State& state, Sum sum)
{
    auto& v = venue();
    std::uint64_t points = 0, arrivals = 0, terms = 0;
    for (std::size_t i = 0; i < v.arrivals.size(); i += kSummationStride)
    {
        const std::uint64_t n = v.arrivals[i].arrivals.size();
        ++points;
        arrivals += n;
        terms += n * (n - 1) / 2 * BandCount;
    }
    for (auto _ : state)
        for (std::size_t i = 0; i < v.arrivals.size(); i += kSummationStride)
            benchmark::DoNotOptimize(sum(v.arrivals[i].arrivals));
    setRates(state, points, arrivals, terms);
}

void SummationEngine(benchmark::State& state)
{
    const ArrivalsSumCrossPower summer;
    summation(state, [&summer](const std::vector<Arrival>& a) { return summer.sum(a); });
}

void SummationPlainLoop(benchmark::State& state)
{
    summation(state, [](const std::vector<Arrival>& a) { return reference::crossPowerSum(a); });
}

BENCHMARK(FullRecalculation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(SummationEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SummationPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints the console report and keeps each benchmark's time (the median when
// repeated) for the closing comparison.
class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
        {
            const std::string name = run.run_name.function_name;
            if (run.aggregate_name.empty() ? !times.count(name) : run.aggregate_name == "median")
                times[name] = run.GetAdjustedCPUTime();
        }
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto engine = reporter.times.find("SummationEngine");
    const auto plain = reporter.times.find("SummationPlainLoop");
    if (engine != reporter.times.end() && plain != reporter.times.end() && engine->second > 0.0)
        std::printf("summation, one thread: engine %.1f ms, plain loop %.1f ms, %.2fx faster\n",
                    engine->second, plain->second, plain->second / engine->second);
    if (!reporter.times.empty())
    {
        const auto& v = venue();
        std::printf("venue: %zu field points, %.0f arrivals per point, %llu cross-band terms\n", v.points,
                    static_cast<double>(v.arrivalCount) / static_cast<double>(v.points),
                    static_cast<unsigned long long>(v.crossTerms));
    }
    std::printf("logical processors: %u, engine worker pool: %d threads\n", std::thread::hardware_concurrency(),
                EngineThread().getNumThreads());
    benchmark::Shutdown();
    return 0;
}
