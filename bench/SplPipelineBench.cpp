// SPL map pipeline benchmark.
//
// Edit to map: the reference venue of the engine benchmark (floor and balcony,
// two arrays; acoustics/tests/ReferenceVenue.h) built of project nodes, maps
// at 0.5 m on both surfaces and none on median planes, with every part real:
// application object, engine 0 and its engine-side handler, the SPL map
// adapter with its task queue and 50 ms poll, and one plan view drawing with
// OpenGL. One iteration is one edit, timed from the edit to the end of the
// first frame whose paint began with every surface map showing a result
// computed after the edit. The engine waits for 300 ms without changes
// before it calculates, so the reported time is the whole span minus that
// quiet period; its parts are reported too:
//   wait         edit to the start of the calculation (the quiet period, and
//                for a moved surface its tessellation and hand-over),
//   calculation  start to end of the engine's calculation,
//   hand-back    end of the calculation to the last map holding its values
//                (handler, broker, poll, colouring),
//   paint        from there to the end of the frame that shows them.
// Edits: (a) an array's gain, +1 dB and -1 dB in turn; (b) the balcony moved
// 0.5 m back and forth.
//
// Tessellation: TesselateQuad of a 30 m x 20 m surface at 0.5 m and 0.1 m.
//
// Needs an X display with OpenGL (scripts/bench runs it under Xvfb) and the
// standard package from the build tree (build/Loudspeakers; QUANVEL_LOUDSPEAKERS
// names another folder).

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "bench/ReferenceScene.h"
#include "bench/StandardPackage.h"
#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/ReferenceVenue.h"
#include "src/data/Field/AudioEngineHandler.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/TesselateQuad.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "testing/TestEnvironment.h"

#include <QEventLoop>
#include <QOpenGLContext>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quanvel;
namespace reference = quanvel::acoustics::reference;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kResolution = 0.5;
constexpr std::chrono::milliseconds kQuietPeriod{300};
constexpr int kEditLimitSeconds = 60;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::int64_t nowTicks()
{
    return Clock::now().time_since_epoch().count();
}

Clock::time_point fromTicks(std::int64_t ticks)
{
    return Clock::time_point(Clock::duration(ticks));
}

// When the engine's last calculation began (after its quiet wait, as it took
// the scene) and ended; written on engine threads.
class CalculationTimes : public acoustics::CalcListener
{
public:
    void calculationStarted() override {}
    void calculationFinished(bool cancelled) override
    {
        if (!cancelled)
            finished.store(nowTicks());
    }
    void resultReady(std::uint64_t) override {}
    void sceneTaken() { started.store(nowTicks()); }

    std::atomic<std::int64_t> started{0};
    std::atomic<std::int64_t> finished{0};
};

// The plan view, telling when a frame's paint begins.
class TimedView : public view::VenueView3D
{
public:
    std::function<void()> paintBegins;

protected:
    void paintGL() override
    {
        if (paintBegins)
            paintBegins();
        VenueView3D::paintGL();
    }
};

// One edit's time line.
struct Timeline
{
    Clock::time_point edit, mapsReady, frameEnd;
    bool ready = false;   // every map shows a result computed after the edit
    bool painted = false; // a paint began with every map ready
    bool done = false;    // and its frame ended
};

struct EditFigures
{
    double total = 0, wait = 0, calculation = 0, handBack = 0, paint = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The whole pipeline over the reference venue, made once.
class Pipeline
{
public:
    Pipeline()
    {
        bench::loadStandardPackage();

        auto impl = bench::applicationEngine();
        engine_ = impl;
        // Both before any other thread uses the engine.
        impl->setPlanningProbe([this](acoustics::VelkorAcousticsImpl::PlanStep step) {
            if (step == acoustics::VelkorAcousticsImpl::PlanStep::SceneTaken)
                times_.sceneTaken();
        });
        impl->setQuietPeriod(kQuietPeriod);
        engine_->addCalcListener(&times_);

        bench::clearProject(kResolution);

        view_.setGridLabels("X", "Y", "PLAN VIEW");
        view_.viewport().camera().LookAt({15, 15, 5000}, {15, 15, 0}, {0, 1, 0});
        view_.viewport().setPixelsPerMeter(25);
        view_.resize(1000, 900);
        view_.show();
        view_.paintBegins = [this] { paintBegins(); };
        QObject::connect(&view_, &QOpenGLWidget::frameSwapped, [this] { frameEnded(); });

        adapter_ = std::make_unique<SplAdapter>(&panel_);
        QObject::connect(adapter_.get(), &SplAdapter::EntityUpdate,
                         [this](bool sideView, bool add, view::EntityPtr entity) {
                             if (sideView)
                                 return; // no median planes here
                             if (add)
                                 view_.addEntity(entity);
                             else
                                 view_.removeEntity(entity);
                         });
        handler_ = VelkorApp::instance()->engineHandler();
        handler_->Start(adapter_->engineMessenger());
        adapter_->SetAutoCalculate(true);

        bench::ReferenceScene scene = bench::addReferenceScene(*adapter_);
        arrays_ = std::move(scene.arrays);
        surfaces_ = std::move(scene.surfaces);
        for (const auto& p : adapter_->pairings())
            if (p->type == SplAdapter::Surface)
                QObject::connect(p->entity.get(), &view::Entity::dirtyChanged, [this](bool dirty) {
                    if (dirty)
                        mapChanged();
                });
        if (!settle())
            throw std::runtime_error("the first maps never showed");
    }

    ~Pipeline()
    {
        // The application's order: the handler stops reaching the broker
        // before the adapter (and its broker) goes.
        handler_->Stop();
        adapter_.reset();
        engine_->removeCalcListener(&times_);
        if (auto impl = std::dynamic_pointer_cast<acoustics::VelkorAcousticsImpl>(engine_))
            impl->setPlanningProbe({});
        engine_->resume();
        ProjectDefinition::instance().venue().removeAllNodes();
    }

    std::size_t points() const
    {
        std::size_t n = 0;
        for (const auto& p : adapter_->pairings())
            if (p->type == SplAdapter::Surface)
                n += p->chunk->points.size();
        return n;
    }

    const std::vector<std::shared_ptr<BeamSpeakerClusterNode>>& arrays() const { return arrays_; }
    const std::shared_ptr<QuadNode>& balcony() const { return surfaces_.at(1); }
    SplAdapter& adapter() { return *adapter_; }

    // Runs the edit and the event loop until the frame that shows its maps
    // has ended. False when that never happened.
    bool measure(const std::function<void()>& edit, EditFigures& figures)
    {
        if (!settle())
            return false;
        before_.clear();
        for (const auto& p : surfacePairings())
            before_.push_back(currentResult(p));
        times_.started.store(0);
        times_.finished.store(0);
        timeline_ = Timeline{};
        QEventLoop loop;
        loop_ = &loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(kEditLimitSeconds * 1000);

        timeline_.edit = Clock::now();
        measuring_ = true;
        edit();
        if (!timeline_.done)
            loop.exec();
        measuring_ = false;
        loop_ = nullptr;
        if (!timeline_.done)
            return false;

        const Clock::time_point started = fromTicks(times_.started.load());
        const Clock::time_point finished = fromTicks(times_.finished.load());
        figures.total = msBetween(timeline_.edit, timeline_.frameEnd);
        figures.wait = msBetween(timeline_.edit, started);
        figures.calculation = msBetween(started, finished);
        figures.handBack = msBetween(finished, timeline_.mapsReady);
        figures.paint = msBetween(timeline_.mapsReady, timeline_.frameEnd);
        return true;
    }

private:
    std::vector<SplAdapter::PairingPtr> surfacePairings() const
    {
        std::vector<SplAdapter::PairingPtr> maps;
        for (const auto& p : adapter_->pairings())
            if (p->type == SplAdapter::Surface)
                maps.push_back(p);
        return maps;
    }

    static std::shared_ptr<acoustics::FieldPointsData> currentResult(const SplAdapter::PairingPtr& p)
    {
        std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
        return p->chunk->currentResult;
    }

    // Every surface map shown with a result that arrived after the edit.
    bool mapsFresh() const
    {
        const auto maps = surfacePairings();
        if (maps.size() != before_.size())
            return false;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            const auto result = currentResult(maps[i]);
            if (!maps[i]->entity->isVisible() || !result || result == before_[i])
                return false;
        }
        return true;
    }

    // A map took new values: once the poll that gave them has returned, see
    // whether all maps are now fresh.
    void mapChanged()
    {
        activity_ = true;
        if (!measuring_ || timeline_.ready)
            return;
        QTimer::singleShot(0, [this] {
            if (measuring_ && !timeline_.ready && mapsFresh()) {
                timeline_.ready = true;
                timeline_.mapsReady = Clock::now();
            }
        });
    }

    void paintBegins()
    {
        if (!measuring_ || timeline_.painted)
            return;
        if (!timeline_.ready && mapsFresh()) {
            timeline_.ready = true;
            timeline_.mapsReady = Clock::now();
        }
        timeline_.painted = timeline_.ready;
    }

    void frameEnded()
    {
        if (!measuring_ || !timeline_.painted || timeline_.done)
            return;
        timeline_.frameEnd = Clock::now();
        timeline_.done = true;
        if (loop_)
            loop_->quit();
    }

    // Untimed: lets the pipeline come to rest (no calculation, every map
    // shown, nothing changed for longer than the quiet period).
    bool settle()
    {
        const auto give = Clock::now() + std::chrono::seconds(kEditLimitSeconds);
        auto quietSince = Clock::now();
        activity_ = false;
        while (Clock::now() - quietSince < kQuietPeriod + std::chrono::milliseconds(100)) {
            if (Clock::now() > give)
                return false;
            QEventLoop slice;
            QTimer::singleShot(10, &slice, &QEventLoop::quit);
            slice.exec();
            bool shown = !surfacePairings().empty();
            for (const auto& p : surfacePairings())
                shown = shown && p->entity->isVisible() && !p->entity->isDirty();
            if (activity_ || engine_->isCalculating() || !shown) {
                quietSince = Clock::now();
                activity_ = false;
            }
        }
        return true;
    }

    std::shared_ptr<acoustics::IVelkorAcoustics> engine_;
    std::shared_ptr<field::AudioEngineHandler> handler_;
    CalculationTimes times_;
    TimedView view_;
    SplPropertiesControl panel_;
    std::unique_ptr<SplAdapter> adapter_;
    std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays_;
    std::vector<std::shared_ptr<QuadNode>> surfaces_;

    std::vector<std::shared_ptr<acoustics::FieldPointsData>> before_;
    Timeline timeline_;
    bool measuring_ = false;
    bool activity_ = false;
    QEventLoop* loop_ = nullptr;
};

std::unique_ptr<Pipeline>& pipeline()
{
    static std::unique_ptr<Pipeline> p;
    return p;
}

// Every edit's figures of each case, for the closing summary.
std::map<std::string, std::vector<EditFigures>>& samples()
{
    static std::map<std::string, std::vector<EditFigures>> s;
    return s;
}

void editToMap(benchmark::State& state, const std::string& name, const std::function<void(Pipeline&, bool)>& edit)
{
    if (!pipeline()) {
        try {
            pipeline() = std::make_unique<Pipeline>();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    Pipeline& p = *pipeline();
    std::vector<EditFigures> run;
    bool forth = true;
    for (auto _ : state) {
        EditFigures f;
        if (!p.measure([&] { edit(p, forth); }, f)) {
            state.SkipWithError("an edit's maps never showed");
            return;
        }
        forth = !forth;
        // The engine's quiet period is the same for every edit: left out.
        state.SetIterationTime(std::max(0.0, f.total - kQuietPeriod.count()) / 1000.0);
        run.push_back(f);
    }
    auto medianOf = [&run](double EditFigures::*field) {
        std::vector<double> v;
        for (const EditFigures& f : run)
            v.push_back(f.*field);
        return median(v);
    };
    state.counters["total ms"] = medianOf(&EditFigures::total);
    state.counters["wait ms"] = medianOf(&EditFigures::wait);
    state.counters["calc ms"] = medianOf(&EditFigures::calculation);
    state.counters["hand-back ms"] = medianOf(&EditFigures::handBack);
    state.counters["paint ms"] = medianOf(&EditFigures::paint);
    state.counters["points"] = static_cast<double>(p.points());
    auto& all = samples()[name];
    all.insert(all.end(), run.begin(), run.end());
}

void EditToMapArrayGain(benchmark::State& state)
{
    editToMap(state, "array gain +-1 dB", [](Pipeline& p, bool up) {
        const auto& array = p.arrays().front();
        array->setGain(array->getGain() + (up ? 1.0 : -1.0));
    });
}

void EditToMapBalconyMoved(benchmark::State& state)
{
    editToMap(state, "balcony moved 0.5 m", [](Pipeline& p, bool back) {
        const auto& balcony = p.balcony();
        const math::Vec3 step{0.0, back ? 0.5 : -0.5, 0.0};
        balcony->setP1(balcony->p1() + step);
        balcony->setP2(balcony->p2() + step);
        balcony->setP3(balcony->p3() + step);
        balcony->setP4(balcony->p4() + step);
        p.adapter().NodeChanged(3, balcony);
    });
}

// TesselateQuad over 30 m x 20 m, the chunk re-tessellated as a map is after
// every change.
void Tessellation30x20(benchmark::State& state)
{
    const double resolution = static_cast<double>(state.range(0)) / 100.0;
    const auto chunk = std::make_shared<field::FieldChunk>(field::FieldChunk::Surface);
    std::size_t points = 0;
    for (auto _ : state) {
        field::TesselateQuad(chunk, resolution, {0, 0, 1.2}, {30, 0, 1.2}, {30, 20, 1.2}, {0, 20, 1.2});
        points = chunk->points.size();
    }
    if (points == 0)
        state.SkipWithError("no points");
    state.counters["points"] = static_cast<double>(points);
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(EditToMapArrayGain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(EditToMapBalconyMoved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(Tessellation30x20)->ArgName("resolution_cm")->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

void printSummary()
{
    if (samples().empty())
        return;
    std::printf("\nedit to map, medians over every edit (the 300 ms quiet period included in total and wait)\n");
    std::printf("%-22s %6s %9s %11s %8s %8s %10s %7s\n", "edit", "edits", "total ms", "beyond quiet", "wait",
                "calc", "hand-back", "paint");
    for (const auto& [name, runs] : samples()) {
        auto medianOf = [&runs](double EditFigures::*field) {
            std::vector<double> v;
            for (const EditFigures& f : runs)
                v.push_back(f.*field);
            return median(v);
        };
        const double total = medianOf(&EditFigures::total);
        std::printf("%-22s %6zu %9.1f %11.1f %8.1f %8.1f %10.1f %7.1f\n", name.c_str(), runs.size(), total,
                    total - static_cast<double>(kQuietPeriod.count()), medianOf(&EditFigures::wait),
                    medianOf(&EditFigures::calculation), medianOf(&EditFigures::handBack),
                    medianOf(&EditFigures::paint));
    }
    if (pipeline())
        std::printf("map points: %zu (floor and balcony at %.1f m)\n", pipeline()->points(), kResolution);
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and logs go to a folder of the run's own; the views need a
    // display with OpenGL.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!test::useTemporaryHome(home))
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    VelkorApp::create(appArgc, appArgv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    pipeline().reset();
    std::printf("logical processors: %u\n", std::thread::hardware_concurrency());
    VelkorApp::shutdown(VelkorApp::instance());
    benchmark::Shutdown();
    return 0;
}
