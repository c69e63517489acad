// Engine benchmark: a full recalculation of a reference venue, the same work
// on one thread split into its two halves (arrivals, summation), the arrival
// summation of the engine side by side with a plain loop written straight from
// its formula, a table of full recalculations over 1, 2 and 4 arrays at
// 0.5, 1 and 2 m point spacing, full calculations of raked grid venues of
// 30 and 600 surfaces, each with its map, for 2 and 8 arrays, with the cores
// they keep busy, and the time from an edit of one array of 8 or 20 until
// every set holds its new levels, against a full calculation.
//
// Reference venue: a floor of 30 m x 20 m and a balcony of 30 m x 8 m raised
// 4 m behind it, field points every 0.5 m at ear height (1.2 m) over both, and
// two arrays of three standard "Pyxo10" modules with two beams each, hung in
// front of the floor, which every point sees (acoustics/tests/ReferenceVenue.h,
// shared with the golden levels and the map pipeline benchmark). The package comes from the build
// tree (lpkgen writes build/Loudspeakers/Pyxo10.lpk); QUANVEL_LOUDSPEAKERS
// names another folder.
//
// Every heap allocation of this program is counted (the replaced global
// operator new below), so that a calculation's allocations can be reported.
//
// Run it through scripts/bench, which reports medians over repetitions.

#include "acoustics/beams/BeamConstraints.h"
#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/BeamSteerFactory.h"
#include "acoustics/beams/LoudspeakerClusterImpl.h"
#include "acoustics/engine/ArrivalsList.h"
#include "acoustics/engine/ArrivalsSum.h"
#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/ClusterArrivals.h"
#include "acoustics/engine/EngineThread.h"
#include "acoustics/engine/ISurface.h"
#include "acoustics/engine/QuadGeometry.h"
#include "acoustics/engine/SurfaceSnapshot.h"
#include "acoustics/engine/Surfaces.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/engine/FieldPoints.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/tests/ReferenceCrossPower.h"
#include "acoustics/tests/ReferenceVenue.h"
#include "src/math/FloatCompare.h"
#include "src/math/Ray.h"
#include "src/math/RayTriangle.h"

#include "acoustics/engine/BlockArrivals.h"
#include "acoustics/engine/DataSetImpl.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <time.h>
#include <dirent.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Counts every allocation of the program: a calculation's allocations are the
// difference of the count across it.
namespace {
std::atomic<std::uint64_t> allocationCount{0};
std::atomic<std::uint64_t> allocatedBytes{0};

void* countedAllocation(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void* operator new(std::size_t size, std::align_val_t a) { return countedAlignedAllocation(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAlignedAllocation(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace quanvel;
using namespace quanvel::acoustics;

namespace {

constexpr double kReferenceSpacing = 0.5;
constexpr int kReferenceArrays = 2;
constexpr double kEarHeight = reference::kEarHeight;
// Every how many points the side-by-side summation takes one: the plain loop
// needs several milliseconds per point.
constexpr std::size_t kSummationStride = 8;

// A surface of the reference venue: blocks the rays that cross it and carries
// field points at ear height over it.
class Floor : public reference::Quad
{
public:
    explicit Floor(const reference::Rectangle& r) : Quad(r), r_(r) {}

    // Points every spacing metres over the rectangle, kEarHeight above it.
    void addPoints(FieldPoints& points, std::uint64_t& nextId, double spacing) const
    {
        for (double x = r_.x0; x <= r_.x1 + 1e-9; x += spacing)
            for (double y = r_.y0; y <= r_.y1 + 1e-9; y += spacing)
                points.addPoint({x, y, r_.z + kEarHeight, nextId++});
    }

private:
    reference::Rectangle r_;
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
    try
    {
        return reference::makeArray(x, 1);
    }
    catch (const std::runtime_error& e)
    {
        throw std::runtime_error(std::string(e.what()) + " (looked in "
                                 + loudspeakerFolder().getFullPathName().toStdString() + ")");
    }
}

// A venue: the floor and balcony with points at the given spacing, and the arrays.
struct Venue
{
    std::shared_ptr<Floor> floor = std::make_shared<Floor>(reference::kFloor);
    std::shared_ptr<Floor> balcony = std::make_shared<Floor>(reference::kBalcony);
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    std::vector<std::shared_ptr<FieldPoints>> sets;
    Surfaces surfaces;
    std::size_t points = 0;

    Venue(int arrayCount, double spacing)
    {
        LoudspeakerRegistry::getInstance().loadFolder(loudspeakerFolder().getFullPathName().toStdString());
        for (double x : reference::arrayPositions(arrayCount))
            arrays.push_back(makeArray(x));
        std::uint64_t id = 1;
        for (const auto& surface : {floor, balcony})
        {
            auto set = std::make_shared<FieldPoints>();
            surface->addPoints(*set, id, spacing);
            points += set->size();
            sets.push_back(set);
        }
        surfaces.add(floor);
        surfaces.add(balcony);
    }
};

// The reference venue with the arrivals of every point of both sets, for the
// summation benchmarks.
struct ReferenceVenue : Venue
{
    ArrivalsList arrivals;
    std::uint64_t arrivalCount = 0;
    std::uint64_t crossTerms = 0; // points x pairs x bands
    std::uint64_t maxArrivals = 0;

    ReferenceVenue() : Venue(kReferenceArrays, kReferenceSpacing)
    {
        const auto occluders = surfaces.snapshot();
        for (const auto& set : sets)
        {
            const auto& records = set->getPoints();
            // The figures are meant for a venue where every point hears both
            // arrays: the surfaces must hide nothing.
            std::vector<std::uint8_t> seen;
            lineOfSight(takeSnapshots(arrays, set->getArrayFilter()), *occluders, records, seen);
            if (seen.size() != records.size() * arrays.size() || std::count(seen.begin(), seen.end(), 0) != 0)
                throw std::runtime_error("a surface hides an array from a field point");
            std::vector<math::Vec3> positions;
            for (const auto& p : records)
                positions.emplace_back(p.x, p.y, p.z);
            ArrivalsList list(records.size());
            for (std::size_t i = 0; i < records.size(); ++i)
                list[i].pointId = records[i].id;
            for (const auto& array : arrays)
            {
                auto computed = computeArrivals(dynamic_cast<const LoudspeakerClusterImpl&>(*array), positions);
                for (std::size_t i = 0; i < records.size(); ++i)
                    for (auto& arrival : computed[i])
                        list[i].arrivals.push_back(std::move(arrival));
            }
            for (auto& entry : list)
                arrivals.push_back(std::move(entry));
        }
        for (const auto& entry : arrivals)
        {
            const std::uint64_t n = entry.arrivals.size();
            arrivalCount += n;
            crossTerms += n * (n - 1) / 2 * BandCount;
            maxArrivals = std::max(maxArrivals, n);
        }
    }
};

ReferenceVenue& venue()
{
    static ReferenceVenue v;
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
// is the calculation itself, spread over the engine's worker pool. Adds the
// processor time of all threads and the allocations per calculation.
void recalculate(benchmark::State& state, const Venue& v)
{
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    engine->addSurface(v.floor);
    engine->addSurface(v.balcony);
    for (const auto& array : v.arrays)
        engine->addLoudspeakerCluster(array);
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        engine->setFieldPoints(s + 1, v.sets[s]);
    // One calculation first, so that the figures are those of the steady state.
    engine->recalculate(true);
    const std::uint64_t allocationsBefore = allocationCount.load();
    const std::uint64_t bytesBefore = allocatedBytes.load();
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state)
        engine->recalculate(true);
    const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cpu s/calc"] = cpu / iterations;
    state.counters["allocs/calc"] = static_cast<double>(allocationCount.load() - allocationsBefore) / iterations;
    state.counters["MB/calc"] = static_cast<double>(allocatedBytes.load() - bytesBefore) / iterations / 1.0e6;
    state.counters["points"] = static_cast<double>(v.points);
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        if (!engine->getResult(s + 1))
            state.SkipWithError("a set got no result");
    for (const auto& array : v.arrays)
        engine->removeLoudspeakerCluster(array);
}

void FullRecalculation(benchmark::State& state)
{
    auto& v = venue();
    recalculate(state, v);
    setRates(state, v.points, v.arrivalCount, v.crossTerms);
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Arrivals and summation of every point, block by block as the engine's jobs
// take them, on this thread alone: the work of a full recalculation without
// the worker pool, with the time of each half.
void CalculationOneThread(benchmark::State& state)
{
    auto& v = venue();
    const std::atomic<bool> running{false};
    ArrivalBlock block;
    const auto surfaces = v.surfaces.snapshot();
    double arrivalSeconds = 0.0, summationSeconds = 0.0;
    for (auto _ : state)
        for (const auto& set : v.sets)
        {
            const auto arrays = takeSnapshots(v.arrays, set->getArrayFilter());
            const auto& points = set->getPoints();
            DataSetImpl result;
            for (std::size_t first = 0; first < points.size(); first += blockPoints)
            {
                const double start = threadSeconds();
                const std::size_t end = std::min(points.size(), first + blockPoints);
                const auto most = computeBlockArrivals(arrays, *surfaces, points, first, end, block);
                const double made = threadSeconds();
                result.sumBlock(block, points, first, running, most);
                arrivalSeconds += made - start;
                summationSeconds += threadSeconds() - made;
            }
        }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["arrivals ms"] = 1000.0 * arrivalSeconds / iterations;
    state.counters["summation ms"] = 1000.0 * summationSeconds / iterations;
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
    state.SetLabel("one point in " + std::to_string(kSummationStride));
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

// Full recalculations over 1, 2 and 4 arrays and points every 0.5, 1 and 2 m.
void RecalculationTable(benchmark::State& state)
{
    const int arrays = static_cast<int>(state.range(0));
    const double spacing = static_cast<double>(state.range(1)) / 100.0;
    const Venue v(arrays, spacing);
    recalculate(state, v);
    state.counters["arrays"] = arrays;
    state.counters["spacing m"] = spacing;
}

// A venue surface as the application's quad surface makes one: its corners in
// its own frame, placed by a transform, and a lock of its own that every test
// takes while the user-interface thread may move it.
class PlacedQuad : public ISurface
{
public:
    PlacedQuad(const reference::Rectangle& r, const math::Vec3& at)
        : corners_{{r.x0, r.y0, r.z}, {r.x1, r.y0, r.z}, {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}}
    {
        transform_(0, 3) = at.x;
        transform_(1, 3) = at.y;
        transform_(2, 3) = at.z;
    }

    bool intersects(const math::Ray& ray, double maxDistance) const override
    {
        if (math::IsNearlyZero(maxDistance))
            return false;
        math::Matrix4T inverse;
        math::Vec3 c[4];
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!inverseValid_)
            {
                inverse_ = math::Inverse(transform_);
                inverseValid_ = true;
            }
            inverse = inverse_;
            std::copy(std::begin(corners_), std::end(corners_), std::begin(c));
        }
        const math::Ray local = ray.transformed(inverse);
        double t = 0.0;
        const auto& o = local.getOrigin();
        const auto& d = local.getDirection();
        const bool hit = math::IntersectRayTriangle(o, d, c[0], c[1], c[2], nullptr, &t)
                      || math::IntersectRayTriangle(o, d, c[2], c[3], c[0], nullptr, &t);
        return hit && maxDistance > t;
    }

    bool getQuad(QuadGeometry& quad) const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::copy(std::begin(corners_), std::end(corners_), std::begin(quad.corners));
        quad.placed = true;
        quad.toWorld = transform_;
        return true;
    }

private:
    math::Vec3 corners_[4];
    math::Matrix4T transform_;
    mutable std::mutex lock_;
    mutable math::Matrix4T inverse_;
    mutable bool inverseValid_ = false;
};

// A raked grid venue of 30 m x 20 m cut into surfaces (6 x 5 of 5 m x 4 m for
// 30, 30 x 20 of 1 m for 600), each a map with points every 1 m over it at ear
// height, rising 0.3 m per metre away from the arrays, which hang along the
// front as in the reference venue.
struct GridVenue
{
    std::vector<std::shared_ptr<PlacedQuad>> surfaces;
    std::vector<std::shared_ptr<FieldPoints>> sets;
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    std::size_t points = 0;

    GridVenue(int surfaceCount, int arrayCount)
    {
        LoudspeakerRegistry::getInstance().loadFolder(loudspeakerFolder().getFullPathName().toStdString());
        const int columns = surfaceCount == 30 ? 6 : 30;
        const int rows = surfaceCount / columns;
        const double width = 30.0 / columns, depth = 20.0 / rows;
        std::uint64_t id = 1;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const double x = column * width, y = row * depth, z = 0.3 * y;
                // Corners about the surface's own origin, placed by its transform.
                surfaces.push_back(std::make_shared<PlacedQuad>(reference::Rectangle{0.0, 0.0, width, depth, 0.0},
                                                                math::Vec3(x, y, z)));
                auto set = std::make_shared<FieldPoints>();
                for (double px = 0.0; px <= width + 1e-9; px += 1.0)
                    for (double py = 0.0; py <= depth + 1e-9; py += 1.0)
                        set->addPoint({x + px, y + py, z + kEarHeight, id++});
                points += set->size();
                sets.push_back(std::move(set));
            }
        for (int a = 0; a < arrayCount; ++a)
            arrays.push_back(makeArray(30.0 * (a + 0.5) / arrayCount));
    }
};

// The time the process's threads have run and have waited, ready, for a
// processor (seconds), from the scheduler's statistics of each thread; zeros
// where the system keeps none. On a machine shared with other work, the
// waiting shows how many more cores the calculation would have kept busy.
struct SchedulerTimes
{
    double running = 0.0;
    double ready = 0.0;
};

SchedulerTimes schedulerTimes()
{
    SchedulerTimes times;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return times;
    while (const dirent* task = readdir(tasks))
    {
        if (task->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/schedstat";
        if (FILE* file = std::fopen(path.c_str(), "r"))
        {
            unsigned long long running = 0, ready = 0;
            if (std::fscanf(file, "%llu %llu", &running, &ready) == 2)
            {
                times.running += 1e-9 * static_cast<double>(running);
                times.ready += 1e-9 * static_cast<double>(ready);
            }
            std::fclose(file);
        }
    }
    closedir(tasks);
    return times;
}

// A full calculation of every map of a grid venue of many surfaces, as
// recalculate(true) on a disabled engine runs it: the time until every set
// has its result, and the processor time of all threads over that time (the
// cores busy).
void ManySurfaces(benchmark::State& state)
{
    const GridVenue v(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    for (const auto& surface : v.surfaces)
        engine->addSurface(surface);
    for (const auto& array : v.arrays)
        engine->addLoudspeakerCluster(array);
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        engine->setFieldPoints(s + 1, v.sets[s]);
    engine->recalculate(true);
    double wall = 0.0, cpu = 0.0, ready = 0.0;
    for (auto _ : state)
    {
        const auto wallBefore = std::chrono::steady_clock::now();
        const std::clock_t cpuBefore = std::clock();
        const SchedulerTimes before = schedulerTimes();
        engine->recalculate(true);
        ready += schedulerTimes().ready - before.ready;
        cpu += static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cpu s/calc"] = cpu / iterations;
    state.counters["cores busy"] = wall > 0.0 ? cpu / wall : 0.0;
    // Running or ready to run: the cores busy on a machine of its own.
    state.counters["busy+ready"] = wall > 0.0 ? (cpu + ready) / wall : 0.0;
    state.counters["points"] = static_cast<double>(v.points);
    state.counters["maps"] = static_cast<double>(v.sets.size());
    for (std::size_t s = 0; s < v.sets.size(); ++s)
        if (!engine->getResult(s + 1))
            state.SkipWithError("a set got no result");
    for (const auto& array : v.arrays)
        engine->removeLoudspeakerCluster(array);
}

// A design of many arrays for the edit benchmark: the reference floor and
// balcony with points every metre (a map's default resolution), and `count`
// reference arrays spread evenly along the 30 m front.
struct ManyArrays
{
    std::shared_ptr<Floor> floor = std::make_shared<Floor>(reference::kFloor);
    std::shared_ptr<Floor> balcony = std::make_shared<Floor>(reference::kBalcony);
    std::vector<std::shared_ptr<LoudspeakerCluster>> arrays;
    std::vector<std::shared_ptr<FieldPoints>> sets;
    std::size_t points = 0;

    explicit ManyArrays(int count)
    {
        LoudspeakerRegistry::getInstance().loadFolder(loudspeakerFolder().getFullPathName().toStdString());
        for (int i = 0; i < count; ++i)
            arrays.push_back(makeArray(30.0 * (i + 0.5) / count));
        std::uint64_t id = 1;
        for (const auto& surface : {floor, balcony})
        {
            auto set = std::make_shared<FieldPoints>();
            surface->addPoints(*set, id, 1.0);
            points += set->size();
            sets.push_back(set);
        }
    }
};

// Tells when a calculation has finished, not cancelled.
class FinishedListener : public CalcListener
{
public:
    void calculationStarted() override {}
    void calculationFinished(bool cancelled) override
    {
        if (cancelled)
            return;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++finished_;
        }
        changed_.notify_all();
    }
    void resultReady(std::uint64_t) override {}

    std::uint64_t finished() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return finished_;
    }
    // False when no calculation finished after `seen` within ten minutes.
    bool waitPast(std::uint64_t seen) const
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::minutes(10), [&] { return finished_ > seen; });
    }

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::uint64_t finished_ = 0;
};

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An edit of one array, forth and back again; false when the array refused it.
struct ArrayEdit
{
    const char* name;
    std::function<bool(LoudspeakerCluster&, bool forth)> apply;
    // Each edit takes the next array in turn instead of the same one.
    bool rotates = false;
    // The edit is made twice, as a drag makes it: the second comes while the
    // calculation of the first runs, and is timed.
    bool cutsShort = false;
};

bool steerBeam(LoudspeakerCluster& array, bool forth, bool spread)
{
    const auto beam = array.getBeamSteerAt(0);
    const auto constraints = beam ? beam->getConstraints() : nullptr;
    if (!constraints)
        return false;
    // Angles in radians: 5 degrees of steering, 10 of spread.
    double angle = forth ? (spread ? 0.17453293 : 0.08726646) : 0.0;
    return spread ? constraints->setSpread(angle) : constraints->setSteering(angle);
}

bool moveHalfAMetre(LoudspeakerCluster& a, bool forth)
{
    auto& placed = dynamic_cast<LoudspeakerClusterImpl&>(a);
    return placed.setPosition(placed.getPosition() + math::Vec3(forth ? 0.5 : -0.5, 0.0, 0.0));
}

const std::vector<ArrayEdit>& arrayEdits()
{
    static const std::vector<ArrayEdit> edits = {
        {"move 0.5 m", moveHalfAMetre},
        {"turn 5 deg",
         [](LoudspeakerCluster& a, bool forth) {
             return dynamic_cast<LoudspeakerClusterImpl&>(a).setOrientation(
                 Orientation(0.0, 0.0, reference::kYaw + (forth ? 0.08726646 : 0.0)));
         }},
        {"steering 0/5 deg", [](LoudspeakerCluster& a, bool forth) { return steerBeam(a, forth, false); }},
        {"spread 0/10 deg", [](LoudspeakerCluster& a, bool forth) { return steerBeam(a, forth, true); }},
        {"modules 3/2",
         [](LoudspeakerCluster& a, bool forth) {
             if (forth)
             {
                 a.removeComponentAt(a.getComponentCount() - 1);
                 return true;
             }
             return a.connectComponent(LoudspeakerRegistry::getInstance().createLoudspeaker("Pyxo10"));
         }},
        {"mute on/off",
         [](LoudspeakerCluster& a, bool forth) {
             a.setMuted(forth);
             return true;
         }},
        {"delay 0/1.5 ms",
         [](LoudspeakerCluster& a, bool forth) {
             a.setDelay(forth ? 1.5 : 0.0);
             return true;
         }},
        {"move 0.5 m, another array each time", moveHalfAMetre, true},
        {"move 0.5 m twice, the second cutting the first short", moveHalfAMetre, false, true},
    };
    return edits;
}

// Time from an edit of one array (kind `edit`) of a design of `arrays` arrays
// until every set holds its new result, with automatic calculation on and a
// quiet period of 1 ms; against it the full calculation of the same design
// (recalculate, which reuses nothing). The cores busy are the process's
// processor time over the wall time of each.
void EditOneArray(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const ArrayEdit& edit = arrayEdits().at(static_cast<std::size_t>(state.range(1)));
    state.SetLabel(edit.name);
    const ManyArrays design(count);
    auto engine = std::make_shared<VelkorAcousticsImpl>();
    FinishedListener listener;
    engine->addCalcListener(&listener);
    engine->addSurface(design.floor);
    engine->addSurface(design.balcony);
    for (const auto& array : design.arrays)
        engine->addLoudspeakerCluster(array);
    for (std::size_t s = 0; s < design.sets.size(); ++s)
        engine->setFieldPoints(s + 1, design.sets[s]);

    std::vector<double> fullWall, fullCores;
    for (int i = 0; i < 3; ++i)
    {
        const double wall = wallSeconds(), cpu = processSeconds();
        engine->recalculate(true);
        fullWall.push_back(wallSeconds() - wall);
        fullCores.push_back((processSeconds() - cpu) / fullWall.back());
    }
    engine->setQuietPeriod(std::chrono::milliseconds(1));
    engine->setEnabled(true);

    // Whether the sets of a calculation are in the workers' hands.
    struct HandedIn
    {
        std::mutex lock;
        std::condition_variable changed;
        bool sets = false;
    };
    const auto handedIn = std::make_shared<HandedIn>();
    if (edit.cutsShort)
        engine->setPlanningProbe([handedIn](VelkorAcousticsImpl::PlanStep step) {
            if (step != VelkorAcousticsImpl::PlanStep::SetsHandedIn)
                return;
            {
                std::lock_guard<std::mutex> guard(handedIn->lock);
                handedIn->sets = true;
            }
            handedIn->changed.notify_all();
        });

    std::vector<double> editWall, editCores;
    std::vector<bool> forth(design.arrays.size(), true);
    std::size_t next = design.arrays.size() / 2;
    bool failed = false;
    for (auto _ : state)
    {
        const std::size_t which = next;
        if (edit.rotates)
            next = (next + 1) % design.arrays.size();
        if (edit.cutsShort)
        {
            std::unique_lock<std::mutex> guard(handedIn->lock);
            handedIn->sets = false;
            guard.unlock();
            if (!edit.apply(*design.arrays[which], forth[which]))
            {
                state.SkipWithError("the array refused the edit");
                failed = true;
                break;
            }
            guard.lock();
            if (!handedIn->changed.wait_for(guard, std::chrono::minutes(1), [&] { return handedIn->sets; }))
            {
                state.SkipWithError("the first edit was never calculated");
                failed = true;
                break;
            }
        }
        const std::uint64_t seen = listener.finished();
        const double wall = wallSeconds(), cpu = processSeconds();
        if (!edit.apply(*design.arrays[which], forth[which]))
        {
            state.SkipWithError("the array refused the edit");
            failed = true;
            break;
        }
        forth[which] = !forth[which];
        if (!listener.waitPast(seen))
        {
            state.SkipWithError("no calculation finished after the edit");
            failed = true;
            break;
        }
        const double seconds = wallSeconds() - wall;
        state.SetIterationTime(seconds);
        editWall.push_back(seconds);
        editCores.push_back((processSeconds() - cpu) / seconds);
    }
    engine->setEnabled(false);
    engine->setPlanningProbe({});
    for (std::size_t s = 0; s < design.sets.size(); ++s)
        if (!engine->getResult(s + 1))
            state.SkipWithError("a set got no result");
    for (const auto& array : design.arrays)
        engine->removeLoudspeakerCluster(array);
    engine->removeCalcListener(&listener);
    if (failed || editWall.empty())
        return;
    const auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };
    const double full = medianOf(fullWall), edited = medianOf(editWall);
    state.counters["arrays"] = count;
    state.counters["points"] = static_cast<double>(design.points);
    state.counters["full ms"] = 1000.0 * full;
    state.counters["full cores"] = medianOf(fullCores);
    state.counters["edit ms"] = 1000.0 * edited;
    state.counters["edit cores"] = medianOf(editCores);
    state.counters["full/edit"] = full / edited;
}

BENCHMARK(FullRecalculation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(CalculationOneThread)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SummationEngine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SummationPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ManySurfaces)
    ->ArgNames({"surfaces", "arrays"})
    ->ArgsProduct({{30, 600}, {2, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(RecalculationTable)
    ->ArgNames({"arrays", "spacing_cm"})
    ->ArgsProduct({{1, 2, 4}, {50, 100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(EditOneArray)
    ->ArgNames({"arrays", "edit"})
    ->ArgsProduct({{8, 20}, {0, 1, 2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

// Prints the console report and keeps each benchmark's figures (the medians
// when repeated) for the closing summary.
class Reporter : public benchmark::ConsoleReporter
{
public:
    struct Figures
    {
        double realMs = 0.0;
        double cpuMs = 0.0; // this thread's
        std::map<std::string, double> counters;
        std::string label;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
        {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.aggregate_name.empty() ? figures.count(name) != 0 : run.aggregate_name != "median")
                continue;
            Figures& f = figures[name];
            f.realMs = run.GetAdjustedRealTime();
            f.cpuMs = run.GetAdjustedCPUTime();
            f.label = run.report_label;
            for (const auto& counter : run.counters)
                f.counters[counter.first] = counter.second.value;
        }
    }

    const Figures* find(const std::string& name) const
    {
        const auto it = figures.find(name);
        return it == figures.end() ? nullptr : &it->second;
    }

    std::map<std::string, Figures> figures;
};

void printSummary(const Reporter& reporter)
{
    const auto* full = reporter.find("FullRecalculation/");
    const auto* one = reporter.find("CalculationOneThread/");
    const auto* engine = reporter.find("SummationEngine/");
    const auto* plain = reporter.find("SummationPlainLoop/");
    std::printf("\nsummary (medians when repeated)\n");
    if (full != nullptr)
        std::printf("full recalculation: %.1f ms wall, %.3f CPU s per calculation, %.0f allocations "
                    "(%.1f MB) per calculation\n",
                    full->realMs, full->counters.at("cpu s/calc"), full->counters.at("allocs/calc"),
                    full->counters.at("MB/calc"));
    if (one != nullptr)
        std::printf("one thread over all points, block by block: %.3f CPU s (arrivals %.1f ms, summation %.1f ms)\n",
                    one->cpuMs / 1000.0, one->counters.at("arrivals ms"), one->counters.at("summation ms"));
    if (full != nullptr && one != nullptr && one->cpuMs > 0.0)
        std::printf("worker pool CPU s / one thread CPU s: %.2f\n",
                    full->counters.at("cpu s/calc") / (one->cpuMs / 1000.0));
    if (engine != nullptr && plain != nullptr && engine->cpuMs > 0.0)
        std::printf("summation of one point in %zu, one thread: engine %.1f ms, plain loop %.1f ms, %.2fx faster\n",
                    kSummationStride, engine->cpuMs, plain->cpuMs, plain->cpuMs / engine->cpuMs);

    bool header = false;
    for (const auto& entry : reporter.figures)
    {
        if (entry.first.rfind("RecalculationTable/", 0) != 0)
            continue;
        const auto& f = entry.second;
        if (!header)
        {
            std::printf("\narrays  spacing m   points   wall ms   CPU s   CPU ms per 1000 points   allocations\n");
            header = true;
        }
        const double points = f.counters.at("points");
        std::printf("%6.0f  %9.1f  %7.0f  %8.1f  %6.3f  %23.2f  %12.0f\n", f.counters.at("arrays"),
                    f.counters.at("spacing m"), points, f.realMs, f.counters.at("cpu s/calc"),
                    f.counters.at("cpu s/calc") * 1.0e6 / points, f.counters.at("allocs/calc"));
    }
}


void printManySurfaces(const Reporter& reporter)
{
    bool header = false;
    for (const auto& entry : reporter.figures)
    {
        if (entry.first.rfind("ManySurfaces/", 0) != 0)
            continue;
        const auto& f = entry.second;
        if (!header)
        {
            std::printf("\nmany surfaces: %-28s  maps   points   wall ms   CPU s   cores busy   busy+ready\n", "");
            header = true;
        }
        std::printf("%-43s  %4.0f  %7.0f  %8.1f  %6.3f  %10.2f  %11.2f\n", entry.first.c_str(),
                    f.counters.at("maps"), f.counters.at("points"), f.realMs, f.counters.at("cpu s/calc"),
                    f.counters.at("cores busy"), f.counters.at("busy+ready"));
    }
}

// One line per edit of one array: the medians of its edits and of the full
// calculations of the same design.
void printEditSummary(const Reporter& reporter)
{
    bool header = false;
    for (const auto& entry : reporter.figures)
    {
        if (entry.first.rfind("EditOneArray/", 0) != 0)
            continue;
        const auto& c = entry.second.counters;
        if (c.count("full/edit") == 0)
            continue;
        if (!header)
        {
            std::printf("\narrays  points   full ms  cores   edit ms  cores  full/edit  edit\n");
            header = true;
        }
        std::printf("%6.0f  %6.0f  %8.1f  %5.1f  %8.1f  %5.1f  %9.2f  %s\n", c.at("arrays"), c.at("points"),
                    c.at("full ms"), c.at("full cores"), c.at("edit ms"), c.at("edit cores"), c.at("full/edit"),
                    entry.second.label.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    printManySurfaces(reporter);
    printEditSummary(reporter);
    if (reporter.find("FullRecalculation/") != nullptr || reporter.find("SummationEngine/") != nullptr)
    {
        const auto& v = venue();
        std::printf("reference venue: %zu field points, %.0f arrivals per point, %llu cross-band terms\n", v.points,
                    static_cast<double>(v.arrivalCount) / static_cast<double>(v.points),
                    static_cast<unsigned long long>(v.crossTerms));
    }
    std::printf("SIMD path: %s\n", summationSimdPath().c_str());
    std::printf("logical processors: %u, engine worker pool: %d threads\n", std::thread::hardware_concurrency(),
                EngineThread().getNumThreads());
    benchmark::Shutdown();
    return 0;
}
