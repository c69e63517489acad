// SPL map memory over a long session.
//
// The reference venue of the engine benchmark (floor and balcony, two arrays;
// acoustics/tests/ReferenceVenue.h) built of project nodes, with the real
// application object, engine 0 and its engine-side handler, and the SPL map
// adapter with its task queue and poll. The SPL resolution is changed 50
// times (0.5 m, 1 m, 2 m in turn), each time until both surface maps hold a
// result of their new grid. Every change rebuilds every map: the old chunks,
// with their points and results, must go.
//
// Reported: the process's resident memory after the first change and after
// the last, as the process holds it and once more after the allocator has
// given its free memory back (the engine's worker threads allocate in arenas
// of their own, which keep freed memory for a while), and the chunks the
// broker still holds. More than 10 % of growth from the first change to the
// last is reported as an error. Not a timing.
//
// Needs the standard package from the build tree (build/Loudspeakers;
// QUANVEL_LOUDSPEAKERS names another folder). No display: the maps are not drawn.

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "bench/ReferenceScene.h"
#include "bench/ApplicationMain.h"
#include "bench/StandardPackage.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/ReferenceVenue.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/GridControl/BoundPropertyEvent.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Shell/VelkorApp.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

using namespace quanvel;
namespace reference = quanvel::acoustics::reference;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChanges = 50;
constexpr double kResolutions[] = {0.5, 1.0, 2.0};
// Only memory is measured: the engine need not wait long for quiet.
constexpr std::chrono::milliseconds kQuietPeriod{50};
constexpr int kChangeLimitSeconds = 120;
constexpr double kGrowthLimitPercent = 10.0;

// Resident set size in MiB, from /proc/self/statm.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class Session
{
public:
    Session()
    {
        bench::loadStandardPackage();
        auto impl = bench::applicationEngine();
        engine_ = impl;
        impl->setQuietPeriod(kQuietPeriod);
        bench::clearProject(kResolutions[0]);

        adapter_ = std::make_unique<SplAdapter>(&panel_);
        handler_ = VelkorApp::instance()->engineHandler();
        handler_->Start(adapter_->engineMessenger());
        adapter_->SetAutoCalculate(true);

        const bench::ReferenceScene scene = bench::addReferenceScene(*adapter_);
        nodes_.assign(scene.arrays.begin(), scene.arrays.end());
        nodes_.insert(nodes_.end(), scene.surfaces.begin(), scene.surfaces.end());
        if (!mapsCurrent())
            throw std::runtime_error("the first maps never showed");
    }

    ~Session()
    {
        handler_->Stop();
        adapter_.reset();
        engine_->resume();
        ProjectDefinition::instance().venue().removeAllNodes();
    }

    // The resolution as the SPL panel sets it; true once both maps hold a
    // result of their new grid.
    bool change(double resolution)
    {
        adapter_->onBoundPropertyChanged(ValueChanged, QStringLiteral("Spl_Res"), resolution);
        return mapsCurrent();
    }

    std::size_t brokerChunks() const { return adapter_->broker().chunkCount(); }
    std::size_t pairings() const { return adapter_->pairings().size(); }

private:
    bool mapsCurrent()
    {
        const auto give = Clock::now() + std::chrono::seconds(kChangeLimitSeconds);
        while (Clock::now() < give) {
            QEventLoop slice;
            QTimer::singleShot(10, &slice, &QEventLoop::quit);
            slice.exec();
            bool current = true;
            int surfaces = 0;
            for (const auto& p : adapter_->pairings()) {
                if (p->type != SplAdapter::Surface)
                    continue;
                ++surfaces;
                std::shared_ptr<acoustics::FieldPointsData> result;
                {
                    std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
                    result = p->chunk->currentResult;
                }
                current = current && p->tessellationsPending == 0 && result && p->chunk->ResultFits(*result);
            }
            if (surfaces == 2 && current)
                return true;
        }
        return false;
    }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine_;
    std::shared_ptr<field::AudioEngineHandler> handler_;
    SplPropertiesControl panel_;
    std::unique_ptr<SplAdapter> adapter_;
    std::vector<std::shared_ptr<Node>> nodes_;
};

struct Resident
{
    double raw = 0.0;     // as the process holds it
    double trimmed = 0.0; // after the allocator gave its free memory back
};

Resident resident()
{
    Resident r;
    r.raw = residentMiB();
    malloc_trim(0);
    r.trimmed = residentMiB();
    return r;
}

void ResolutionChanges(benchmark::State& state)
{
    std::unique_ptr<Session> session;
    try {
        session = std::make_unique<Session>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Resident first, last;
    for (auto _ : state) {
        for (int i = 1; i <= kChanges; ++i) {
            if (!session->change(kResolutions[i % 3])) {
                state.SkipWithError("a change's maps never showed");
                return;
            }
            if (i == 1)
                first = resident();
        }
        last = resident();
    }
    const auto growth = [](double from, double to) { return from > 0 ? 100.0 * (to / from - 1.0) : 0.0; };
    state.counters["rss first MiB"] = first.raw;
    state.counters["rss last MiB"] = last.raw;
    state.counters["growth %"] = growth(first.raw, last.raw);
    state.counters["trimmed growth %"] = growth(first.trimmed, last.trimmed);
    state.counters["broker chunks"] = static_cast<double>(session->brokerChunks());
    state.counters["pairings"] = static_cast<double>(session->pairings());
    std::printf("resident memory after change 1: %.1f MiB, after change %d: %.1f MiB (%+.1f %%)\n", first.raw,
                kChanges, last.raw, growth(first.raw, last.raw));
    std::printf("the same after each time the allocator gave back its free memory (malloc_trim): %.1f MiB, "
                "%.1f MiB (%+.1f %%)\n",
                first.trimmed, last.trimmed, growth(first.trimmed, last.trimmed));
    std::printf("the broker holds %zu chunks for %zu maps\n", session->brokerChunks(), session->pairings());
    if (growth(first.raw, last.raw) > kGrowthLimitPercent)
        state.SkipWithError("resident memory grew by more than 10 % over the changes");
}

BENCHMARK(ResolutionChanges)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv);
}
