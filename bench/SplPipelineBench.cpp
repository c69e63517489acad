// SPL map pipeline benchmark.
//
// Edit to map: the program's own main window with the reference venue of the
// engine benchmark (floor and balcony, two arrays; acoustics/tests/
// ReferenceVenue.h) opened from a project file, maps at 0.5 m, automatic
// calculation on, the loudspeakers tab shown. Every kind of edit a designer
// makes goes the road the user's goes: array values typed into the array
// panel (or reported by the list) to the loudspeakers tab's adapter, surface
// values to the venue tab's adapter, the release of a corner drag as the
// venue adapter commits it, SPL settings through the SPL panel. One iteration
// is one edit, timed from the edit to the end of the first frame of the
// loudspeakers tab's plan view whose paint began with every surface map
// showing a result computed after the edit (for a band change, which
// calculates nothing: every surface map recoloured after it). The engine waits
// for 300 ms without changes before it calculates, so the reported time is
// the whole span minus that quiet period; its parts are reported too:
//   wait         edit to the start of the calculation (the quiet period, and
//                whatever delays the engine's seeing the change),
//   calculation  start to end of the engine's calculation,
//   hand-back    end of the calculation to the last map holding its values
//                (handler, broker, poll, colouring),
//   paint        from there to the end of the frame that shows them,
//   edit         the edit's own time on the user-interface thread.
// Per edit, from the edit until the pipeline is at rest again: calculations
// started and cancelled, plans, and quiet periods restarted by a change that
// came during one. After the edits: the program's resident memory.
//
// Many maps: grid venues of 30 or 600 surfaces (the 30 m x 20 m area of the
// engine benchmark's ManySurfaces, cut into a grid), maps at 1 m, 2 or 8
// arrays of 3 modules, automatic calculation on. One iteration opens the
// project (the user's road to a first calculation), or presses Recalculate,
// and is timed until every map holds a result of its grid; the process's CPU
// time over that wall time tells how many cores the pipeline kept busy, a
// 10 ms timer how long the window could not answer (the longest gap between
// its ticks, the gaps over 100 and 500 ms), the user-interface thread's
// processor time what it spent (both from the end of the opening's or the
// button's own event); afterwards one frame with nothing to build
// is timed, the least that a pass of the event loop that paints can take. Its
// parts: the opening itself (open ms), the start to the start of the engine's
// last calculation (to calc ms: the opening, the quiet period and whatever
// delays the engine's seeing the maps), that calculation (calc ms), and its
// end to the last map holding its result (hand-back ms).
//
// Tessellation: TesselateQuad of a 30 m x 20 m surface at 0.5 m and 0.1 m.
//
// Needs an X display with OpenGL (scripts/bench runs it under Xvfb) and the
// standard package from the build tree (build/Loudspeakers; QUANVEL_LOUDSPEAKERS
// names another folder).

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/engine/CalcListener.h"
#include "acoustics/engine/FieldPointsData.h"
#include "acoustics/engine/VelkorAcousticsImpl.h"
#include "acoustics/tests/ReferenceVenue.h"
#include "bench/ReferenceScene.h"
#include "bench/ApplicationMain.h"
#include "bench/Heartbeat.h"
#include "bench/StandardPackage.h"
#include "src/data/Field/FieldChunk.h"
#include "src/data/Field/TesselateQuad.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/CurrentAcousticsEngine.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/SplTypes.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SpeakerTabAdapter.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Shell/VelkorApp.h"
#include "src/views/Tabs/Speaker/BeamSpeakerPropertiesControl.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Speaker/SplNames.h"
#include "src/views/Tabs/Speaker/SplPropertiesControl.h"
#include "src/views/Tabs/Venue/SurfacePropertiesControl.h"
#include "src/views/Tabs/Venue/VenueTab.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quanvel;
namespace reference = quanvel::acoustics::reference;

namespace {

using Clock = std::chrono::steady_clock;
using PlanStep = acoustics::VelkorAcousticsImpl::PlanStep;

constexpr double kResolution = 0.5;
constexpr std::chrono::milliseconds kQuietPeriod{300};
constexpr int kEditLimitSeconds = 20;
constexpr int kEdits = 8;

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

// The process's resident memory in MB, from the kernel's status of it.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0.0;
}

// What the engine did since the counts were last cleared: calculations begun
// (after their quiet wait) and ended or cancelled, plans made (each one
// cancels what ran), and quiet periods that a change made start again.
// Written on engine threads.
class EngineCounts : public acoustics::CalcListener
{
public:
    void calculationStarted() override
    {
        started.store(nowTicks());
        ++starts;
    }
    void calculationFinished(bool cancelled) override
    {
        if (cancelled) {
            ++cancels;
            return;
        }
        finished.store(nowTicks());
    }
    void resultReady(std::uint64_t) override {}
    void step(PlanStep s)
    {
        if (s == PlanStep::JobsCancelled)
            ++plans;
        else if (s == PlanStep::QuietPeriodRestarted)
            ++restarts;
    }
    void clear()
    {
        started = finished = 0;
        starts = cancels = plans = restarts = 0;
    }

    std::atomic<std::int64_t> started{0};
    std::atomic<std::int64_t> finished{0};
    std::atomic<int> starts{0}, cancels{0}, plans{0}, restarts{0};
};

// One edit's time line.
struct Timeline
{
    Clock::time_point edit, mapsReady, frameEnd;
    bool ready = false;   // every map shows what the edit asked for
    bool painted = false; // a paint began with every map ready
    bool done = false;    // and its frame ended
};

struct EditFigures
{
    double total = 0, wait = 0, calculation = 0, handBack = 0, paint = 0, edit = 0;
    double starts = 0, cancels = 0, plans = 0, restarts = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The reference venue as a project file, with maps at kResolution in third
// octaves at 1 kHz and automatic calculation on.
bool writeReferenceProject(const QString& path)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    ProjectSettings& settings = project.settings();
    settings.setSplResolution(kResolution);
    settings.setSplOctaveMode(3);
    settings.setSplFreqCtr(1000.0);
    settings.setAutoCalculate(true);
    const auto& root = project.venue().root();
    for (const reference::Rectangle& r : {reference::kFloor, reference::kBalcony}) {
        const bool floor = r.y0 == reference::kFloor.y0;
        root->addChild(QuadNode::create(floor ? "Floor" : "Balcony", {r.x0, r.y0, r.z}, {r.x1, r.y0, r.z},
                                        {r.x1, r.y1, r.z}, {r.x0, r.y1, r.z}, Qt::gray, reference::kEarHeight, 0.0));
    }
    int n = 0;
    for (double x : reference::arrayPositions(2)) {
        auto array = bench::makeReferenceArray(x);
        array->setName("Array " + std::to_string(++n));
        root->addChild(array);
    }
    const bool saved = project.saveAs(path);
    project.venue().removeAllNodes();
    project.clear(false);
    return saved;
}

// The program's window over the reference venue, made once.
class Pipeline : public QObject
{
public:
    Pipeline()
    {
        bench::loadStandardPackage();
        const QString path = folder_.filePath(QStringLiteral("Reference.at"));
        if (!folder_.isValid() || !writeReferenceProject(path))
            throw std::runtime_error("cannot write the reference project");

        window_ = std::make_unique<MainWindow>();
        window_->resize(1600, 1000);
        window_->show();
        if (!window_->openProject(path))
            throw std::runtime_error("cannot open the reference project");
        window_->setCurrentPage(MainWindow::SpeakerPage);
        // Automatic calculation is the session's, not the file's: switched on
        // as the user does.
        BindableProperty* automatic =
            window_->speakerTab()->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"));
        if (!automatic || !automatic->setBoundValue(true, true))
            throw std::runtime_error("cannot switch automatic calculation on");
        engine_ = bench::applicationEngine();
        engine_->setPlanningProbe([this](PlanStep step) { counts_.step(step); });
        engine_->addCalcListener(&counts_);

        view_ = window_->speakerTab()->form().openGLPlanSpkr;
        view_->installEventFilter(this);
        QObject::connect(view_, &QOpenGLWidget::frameSwapped, this, [this] { frameEnded(); });

        for (const auto& node : ProjectDefinition::instance().venue().root()->children()) {
            if (auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node))
                arrays_.push_back(array);
            else if (auto surface = std::dynamic_pointer_cast<QuadNode>(node))
                surfaces_.push_back(surface);
        }
        if (arrays_.size() != 2 || surfaces_.size() != 2)
            throw std::runtime_error("the reference venue did not load");
        watchMaps();
        if (!settle())
            throw std::runtime_error("the first maps never showed:" + describeMaps());
    }

    // What each surface map shows, for a report of an edit whose maps never showed.
    std::string describeMaps() const
    {
        std::string state;
        for (const auto& p : surfacePairings())
            state += " " + p->entity->name() + (p->entity->isVisible() ? " shown" : " hidden")
                   + (p->entity->isDirty() ? " dirty" : "") + (currentResult(p) ? " result" : " no result") + " "
                   + std::to_string(p->chunk->points.size()) + " points;";
        return state + (engine_->isCalculating() ? " (calculating)" : "")
             + (engine_->isEnabled() ? "" : " (engine disabled)");
    }

    ~Pipeline() override
    {
        engine_->removeCalcListener(&counts_);
        engine_->setPlanningProbe({});
        view_->removeEventFilter(this);
        window_.reset();
        ProjectDefinition::instance().venue().removeAllNodes();
    }

    std::size_t points() const
    {
        std::size_t n = 0;
        for (const auto& p : surfacePairings())
            n += p->chunk->points.size();
        return n;
    }

    MainWindow& window() { return *window_; }
    const std::shared_ptr<BeamSpeakerClusterNode>& array() const { return arrays_.front(); }
    const std::shared_ptr<QuadNode>& floor() const { return surfaces_.at(0); }
    const std::shared_ptr<QuadNode>& balcony() const { return surfaces_.at(1); }

    // The array shown in the array panel, as a click on its row does.
    void selectArray()
    {
        SpeakerTabAdapter* speakers = window_->speakerTab()->adapter();
        speakers->SetSelection(true, {speakers->Links().EntityForNode(array())}, true, false);
    }
    // A value committed in a field of the array panel, as typing it does.
    bool arrayPanelEdit(const char* name, const QVariant& value)
    {
        BindableProperty* p = window_->speakerTab()->arrayPanel()->property(QString::fromLatin1(name));
        return p && p->setBoundValue(value, true);
    }
    QVariant arrayPanelValue(const char* name) const
    {
        BindableProperty* p = window_->speakerTab()->arrayPanel()->property(QString::fromLatin1(name));
        return p ? p->value() : QVariant();
    }
    // A surface value as the venue tab's list and panel report it.
    void surfaceEdit(const std::shared_ptr<QuadNode>& node, const char* name, double value)
    {
        PropertyValueKind kind = PropertyValueKind::Double;
        window_->venueTab()->adapter()->onEntityValueChanged(node->id(), QString::fromLatin1(name), kind, value);
    }
    SplPropertiesControl& splPanel() { return *window_->speakerTab()->splPanel(); }

    // Runs the edit and the event loop until the frame that shows its maps
    // has ended, then lets the pipeline come to rest. False when the frame
    // never came. Recoloured: the edit calculates nothing, its maps are new
    // once every one has been recoloured.
    bool measure(const std::function<void()>& edit, bool recoloured, EditFigures& figures)
    {
        if (!settle())
            return false;
        // The maps of the edit may be other pairings than before (a new grid).
        watchMaps();
        before_.clear();
        for (const auto& p : surfacePairings())
            before_.push_back(currentResult(p));
        recolouredMaps_.clear();
        recolour_ = recoloured;
        counts_.clear();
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
        const Clock::time_point edited = Clock::now();
        if (!timeline_.done)
            loop.exec();
        measuring_ = false;
        loop_ = nullptr;
        if (!timeline_.done)
            return false;
        if (!settle())
            return false;

        figures.total = msBetween(timeline_.edit, timeline_.frameEnd);
        figures.edit = msBetween(timeline_.edit, edited);
        figures.starts = counts_.starts;
        figures.cancels = counts_.cancels;
        figures.plans = counts_.plans;
        figures.restarts = counts_.restarts;
        if (!recoloured) {
            const Clock::time_point started = fromTicks(counts_.started.load());
            const Clock::time_point finished = fromTicks(counts_.finished.load());
            figures.wait = msBetween(timeline_.edit, started);
            figures.calculation = msBetween(started, finished);
            figures.handBack = msBetween(finished, timeline_.mapsReady);
        }
        figures.paint = msBetween(timeline_.mapsReady, timeline_.frameEnd);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && event->type() == QEvent::Paint)
            paintBegins();
        return false;
    }

private:
    std::vector<SplAdapter::PairingPtr> surfacePairings() const
    {
        std::vector<SplAdapter::PairingPtr> maps;
        for (const auto& p : window_->splAdapter()->pairings())
            if (p->type == SplAdapter::Surface)
                maps.push_back(p);
        return maps;
    }

    static std::shared_ptr<acoustics::FieldPointsData> currentResult(const SplAdapter::PairingPtr& p)
    {
        std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
        return p->chunk->currentResult;
    }

    // Tells of every map entity that takes new values.
    void watchMaps()
    {
        for (const auto& p : surfacePairings()) {
            view::Entity* entity = p->entity.get();
            if (watched_.count(entity))
                continue;
            watched_.insert(entity);
            QObject::connect(entity, &view::Entity::dirtyChanged, this, [this, entity](bool dirty) {
                if (dirty)
                    mapChanged(entity);
            });
            // A map made anew (a resolution change) may take a gone one's address.
            QObject::connect(entity, &QObject::destroyed, this, [this, entity] { watched_.erase(entity); });
        }
    }

    // Every surface map shows what the edit asked for.
    bool mapsFresh() const
    {
        const auto maps = surfacePairings();
        if (maps.size() != before_.size() || maps.empty())
            return false;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            if (!maps[i]->entity->isVisible())
                return false;
            if (recolour_) {
                if (!recolouredMaps_.count(maps[i]->entity.get()))
                    return false;
                continue;
            }
            const auto result = currentResult(maps[i]);
            if (!result || result == before_[i])
                return false;
        }
        return true;
    }

    // A map took new values: once the poll that gave them has returned, see
    // whether all maps are now fresh.
    void mapChanged(view::Entity* entity)
    {
        activity_ = true;
        if (!measuring_ || timeline_.ready)
            return;
        recolouredMaps_.insert(entity);
        QTimer::singleShot(0, this, [this] {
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
            watchMaps();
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

    QTemporaryDir folder_;
    std::unique_ptr<MainWindow> window_;
    std::shared_ptr<acoustics::VelkorAcousticsImpl> engine_;
    EngineCounts counts_;
    view::VenueView3D* view_ = nullptr;
    std::vector<std::shared_ptr<BeamSpeakerClusterNode>> arrays_;
    std::vector<std::shared_ptr<QuadNode>> surfaces_;
    std::set<view::Entity*> watched_;

    std::vector<std::shared_ptr<acoustics::FieldPointsData>> before_;
    std::set<view::Entity*> recolouredMaps_;
    bool recolour_ = false;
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
std::vector<std::pair<std::string, std::vector<EditFigures>>>& samples()
{
    static std::vector<std::pair<std::string, std::vector<EditFigures>>> s;
    return s;
}

// One kind of edit: made before the first edit (untimed), then each edit,
// alternately forth (true) and back, and whether it calculates nothing.
struct EditKind
{
    const char* name;
    std::function<void(Pipeline&)> prepare;
    std::function<void(Pipeline&, bool)> edit;
    bool recolourOnly = false;
};

// The frequency combo's label k places from the one shown.
QString frequencyLabel(Pipeline& p, int offset)
{
    auto* combo = qobject_cast<QComboBox*>(p.splPanel().property(QStringLiteral("Spl_Freq"))->widget());
    if (!combo || combo->count() == 0)
        return QString();
    return combo->itemText(std::clamp(combo->currentIndex() + offset, 0, combo->count() - 1));
}

const std::vector<EditKind>& editKinds()
{
    static const std::vector<EditKind> kinds = {
        {"array gain +-1 dB", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool up) {
             p.arrayPanelEdit("Cluster_Gain", p.arrayPanelValue("Cluster_Gain").toDouble() + (up ? 1.0 : -1.0));
         }},
        {"array moved 0.5 m", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool forth) {
             p.arrayPanelEdit("Beam_PosX", p.arrayPanelValue("Beam_PosX").toDouble() + (forth ? 0.5 : -0.5));
         }},
        // Angles in the model's unit, radians, as the panel reports them.
        {"steering 0/5 deg", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool forth) { p.arrayPanelEdit("Beam_SteeringAngle1", forth ? 0.08726646 : 0.0); }},
        {"spread 0/10 deg", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool forth) { p.arrayPanelEdit("Beam_SpreadingAngle1", forth ? 0.17453293 : 0.0); }},
        {"beam count 2/1", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool forth) { p.arrayPanelEdit("Beam_Beams", forth ? "Single" : "Dual (Dante)"); }},
        {"module count 3/2", [](Pipeline& p) { p.selectArray(); },
         [](Pipeline& p, bool forth) { p.arrayPanelEdit("Beam_Modules", forth ? 2.0 : 3.0); }},
        {"floor corner 0.5 m", {},
         [](Pipeline& p, bool forth) {
             // The far corner moved in the model and the maps told, as the
             // venue adapter does when a drag of its handle is released.
             const auto& floor = p.floor();
             floor->setP3(floor->p3() + math::Vec3(0.0, forth ? 0.5 : -0.5, 0.0));
             p.window().splAdapter()->NodeChanged(3, floor);
         }},
        {"balcony moved 0.5 m", {},
         [](Pipeline& p, bool back) {
             const math::Vec3 front = (p.balcony()->p1() + p.balcony()->p4()) * 0.5;
             const math::Vec3 world = math::TransformPoint(p.balcony()->localTransform(), front);
             p.surfaceEdit(p.balcony(), "Quad_P0Y", world.y + (back ? 0.5 : -0.5));
         }},
        {"resolution 0.5/1 m", {},
         [](Pipeline& p, bool forth) {
             p.splPanel().property(QStringLiteral("Spl_Res"))->setBoundValue(forth ? "Medium" : "High", true);
         }},
        {"band 1/3 oct +-2", {},
         [](Pipeline& p, bool forth) {
             p.splPanel().property(QStringLiteral("Spl_Freq"))->setBoundValue(frequencyLabel(p, forth ? 2 : -2), true);
         },
         true},
    };
    return kinds;
}

void EditToMap(benchmark::State& state)
{
    const EditKind& kind = editKinds().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(kind.name);
    static std::string failure;
    if (!pipeline() && failure.empty()) {
        try {
            pipeline() = std::make_unique<Pipeline>();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!pipeline()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Pipeline& p = *pipeline();
    if (kind.prepare)
        kind.prepare(p);
    std::vector<EditFigures> run;
    bool forth = true;
    for (auto _ : state) {
        EditFigures f;
        if (!p.measure([&] { kind.edit(p, forth); }, kind.recolourOnly, f)) {
            static std::string report;
            report = "an edit's maps never showed:" + p.describeMaps();
            state.SkipWithError(report.c_str());
            return;
        }
        forth = !forth;
        // The engine's quiet period is the same for every edit that
        // calculates: left out.
        const double quiet = kind.recolourOnly ? 0.0 : static_cast<double>(kQuietPeriod.count());
        state.SetIterationTime(std::max(0.0, f.total - quiet) / 1000.0);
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
    state.counters["edit ms"] = medianOf(&EditFigures::edit);
    state.counters["calcs"] = medianOf(&EditFigures::starts);
    state.counters["cancelled"] = medianOf(&EditFigures::cancels);
    state.counters["points"] = static_cast<double>(p.points());
    state.counters["RSS MB"] = residentMegabytes();
    auto& all = samples();
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == kind.name; });
    if (it == all.end())
        it = all.insert(all.end(), {kind.name, {}});
    it->second.insert(it->second.end(), run.begin(), run.end());
}

// The process's CPU time in seconds, every thread's.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How the surfaces of a grid venue are laid out: the 30 m x 20 m area cut
// into them (the engine benchmark's ManySurfaces), or each 30 m x 20 m (a
// venue of many large maps) or 8 m x 5 m (of very many small ones) on a
// square grid 2 m apart.
enum class GridLayout { Cut = 0, Large = 1, Small = 2 };

// A grid venue as a project file, the arrays spread along its front edge,
// maps at 1 m.
bool writeGridProject(const QString& path, int surfaceCount, int arrayCount, GridLayout layout)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    ProjectSettings& settings = project.settings();
    settings.setSplResolution(1.0);
    settings.setSplOctaveMode(3);
    settings.setSplFreqCtr(1000.0);
    settings.setAutoCalculate(true);
    const auto& root = project.venue().root();
    int columns = surfaceCount == 30 ? 6 : 30;
    double width = 30.0 / columns, depth = 20.0 / (surfaceCount / columns), gap = 0.0;
    if (layout != GridLayout::Cut) {
        columns = 1;
        while (columns * columns < surfaceCount)
            ++columns;
        width = layout == GridLayout::Large ? 30.0 : 8.0;
        depth = layout == GridLayout::Large ? 20.0 : 5.0;
        gap = 2.0;
    }
    for (int i = 0; i < surfaceCount; ++i) {
        const int row = i / columns, column = i % columns;
        const double x = column * (width + gap), y = row * (depth + gap), z = layout == GridLayout::Cut ? 0.3 * y : 0.0;
        root->addChild(QuadNode::create("Surface " + std::to_string(i + 1), {x, y, z}, {x + width, y, z},
                                        {x + width, y + depth, z}, {x, y + depth, z}, Qt::gray,
                                        reference::kEarHeight, 0.0));
    }
    const double front = columns * (width + gap) - gap;
    for (int a = 0; a < arrayCount; ++a) {
        auto array = bench::makeReferenceArray(front * (a + 0.5) / arrayCount);
        array->setName("Array " + std::to_string(a + 1));
        root->addChild(array);
    }
    const bool saved = project.saveAs(path);
    project.venue().removeAllNodes();
    project.clear(false);
    return saved;
}

// The program's window, opening a grid venue and waiting for its maps.
class ManyMaps
{
public:
    ManyMaps(int surfaces, int arrays, GridLayout layout) : surfaces_(surfaces)
    {
        bench::loadStandardPackage();
        path_ = folder_.filePath(QStringLiteral("Grid.at"));
        if (!folder_.isValid() || !writeGridProject(path_, surfaces, arrays, layout))
            throw std::runtime_error("cannot write the grid project");
        window_ = std::make_unique<MainWindow>();
        window_->resize(1600, 1000);
        window_->show();
    }

    ~ManyMaps()
    {
        detach();
        window_.reset();
        ProjectDefinition::instance().venue().removeAllNodes();
    }

    // Opens the project and, as the user does, switches automatic calculation on.
    bool open()
    {
        // Opening replaces the engine: our listener leaves the old one first.
        detach();
        if (!window_->openProject(path_))
            return false;
        attach();
        window_->setCurrentPage(MainWindow::SpeakerPage);
        BindableProperty* automatic =
            window_->speakerTab()->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"));
        if (!automatic)
            return false;
        if (automatic->value().toBool())
            return true;
        return automatic->setBoundValue(true, true);
    }
    void recalculate() { window_->splAdapter()->Recalculate(); }
    // One frame of the loudspeakers tab's plan and side views with nothing to
    // build, both asked for at once as a change to the venue does: from the
    // request to the end of the frame, the median of five, in ms.
    double frameMs()
    {
        const auto& form = window_->speakerTab()->form();
        std::vector<double> frames;
        for (int i = 0; i < 5; ++i) {
            int swapped = 0;
            std::vector<QMetaObject::Connection> connections;
            for (view::VenueView3D* view : {form.openGLPlanSpkr, form.openGLSideSpkr})
                connections.push_back(
                    QObject::connect(view, &QOpenGLWidget::frameSwapped, [&swapped] { ++swapped; }));
            const auto start = Clock::now();
            form.openGLPlanSpkr->update();
            form.openGLSideSpkr->update();
            const auto give = start + std::chrono::seconds(10);
            while (swapped < 2 && Clock::now() < give) {
                QEventLoop slice;
                QTimer::singleShot(1, &slice, &QEventLoop::quit);
                slice.exec();
            }
            for (const auto& c : connections)
                QObject::disconnect(c);
            frames.push_back(msBetween(start, Clock::now()));
        }
        return median(frames);
    }
    // One frame of the loudspeakers tab's plan view alone with nothing to
    // build, as a designer sees it once every map is drawn: median of five, in ms.
    double planFrameMs()
    {
        view::VenueView3D* plan = window_->speakerTab()->form().openGLPlanSpkr;
        std::vector<double> frames;
        for (int i = 0; i < 5; ++i) {
            bool swapped = false;
            const auto connection =
                QObject::connect(plan, &QOpenGLWidget::frameSwapped, [&swapped] { swapped = true; });
            const auto start = Clock::now();
            plan->update();
            const auto give = start + std::chrono::seconds(10);
            while (!swapped && Clock::now() < give) {
                QEventLoop slice;
                QTimer::singleShot(1, &slice, &QEventLoop::quit);
                slice.exec();
            }
            QObject::disconnect(connection);
            frames.push_back(msBetween(start, Clock::now()));
        }
        return median(frames);
    }

    // Whether every map the plan view shows is drawn by it with the map's
    // newest result: each surface map shown, and every shown map of the plan
    // view (the arrays' median planes are the side view's) painted from its
    // chunk's result, rebuilt and drawn since.
    bool everyShownMapDrawn() const
    {
        const view::VenueView3D* plan = window_->speakerTab()->form().openGLPlanSpkr;
        for (const auto& p : window_->splAdapter()->pairings()) {
            if (!p->entity || !p->chunk || !plan->containsEntity(p->entity))
                continue;
            if (!p->entity->isVisible()) {
                if (p->type == SplAdapter::Surface)
                    return false;
                continue;
            }
            if (p->entityStamp < p->resultStamp || p->entity->isDirty() || !p->entity->IsDrawnBy(plan->uniqueId()))
                return false;
        }
        return true;
    }

    // Runs the event loop until every shown map is drawn (true), or the limit passes.
    bool waitForDrawn(std::chrono::seconds limit)
    {
        const auto give = Clock::now() + limit;
        while (Clock::now() < give) {
            if (everyShownMapDrawn())
                return true;
            QEventLoop slice;
            QTimer::singleShot(5, &slice, &QEventLoop::quit);
            slice.exec();
        }
        return everyShownMapDrawn();
    }

    // The user-interface thread's share of a core over two quiet seconds.
    double restCpuPercent()
    {
        const double before = bench::threadCpuSeconds();
        const auto start = Clock::now();
        QEventLoop slice;
        QTimer::singleShot(2000, &slice, &QEventLoop::quit);
        slice.exec();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return 100.0 * (bench::threadCpuSeconds() - before) / seconds;
    }

    SplPropertiesControl& splPanel() { return *window_->speakerTab()->splPanel(); }
    std::vector<std::shared_ptr<view::FieldEntity>> surfaceMaps() const
    {
        std::vector<std::shared_ptr<view::FieldEntity>> maps;
        for (const auto& p : window_->splAdapter()->pairings())
            if (p->type == SplAdapter::Surface && p->entity)
                maps.push_back(p->entity);
        return maps;
    }

    // The engine's last calculation since the counts were cleared: its start
    // and end (zero when none).
    EngineCounts& counts() { return counts_; }

    // Every map's result of its grid; those that were before are not new.
    std::vector<std::shared_ptr<acoustics::FieldPointsData>> results() const
    {
        std::vector<std::shared_ptr<acoustics::FieldPointsData>> all;
        for (const auto& p : window_->splAdapter()->pairings()) {
            if (!p->chunk)
                continue;
            std::shared_ptr<acoustics::FieldPointsData> result;
            {
                std::lock_guard<std::recursive_timed_mutex> lock(p->chunk->lock);
                result = p->chunk->currentResult;
            }
            // Each result is compared with its grid once: the wait asks every
            // few milliseconds, and comparing every point each time would
            // weigh on the thread it measures.
            std::weak_ptr<acoustics::FieldPointsData>& fitted = fitted_[p->chunk.get()];
            if (result && fitted.lock() != result && p->chunk->ResultFits(*result))
                fitted = result;
            all.push_back(result && fitted.lock() == result ? result : nullptr);
        }
        return all;
    }

    // Runs the event loop until every map (at least one per surface) holds a
    // result not in before, or the limit passes; the maps complete.
    std::size_t waitForMaps(const std::vector<std::shared_ptr<acoustics::FieldPointsData>>& before,
                            std::chrono::seconds limit, std::size_t& maps)
    {
        const std::set<acoustics::FieldPointsData*> old = [&] {
            std::set<acoustics::FieldPointsData*> s;
            for (const auto& r : before)
                s.insert(r.get());
            return s;
        }();
        const auto give = Clock::now() + limit;
        std::size_t done = 0;
        while (Clock::now() < give) {
            QEventLoop slice;
            QTimer::singleShot(5, &slice, &QEventLoop::quit);
            slice.exec();
            const auto now = results();
            maps = now.size();
            done = 0;
            for (const auto& r : now)
                if (r && old.count(r.get()) == 0)
                    ++done;
            if (done == maps && maps >= static_cast<std::size_t>(surfaces_))
                break;
        }
        return done;
    }

    // Untimed: until the engine has been idle for a second.
    void settle()
    {
        const auto engine = CurrentAcousticsEngine();
        auto quietSince = Clock::now();
        const auto give = quietSince + std::chrono::seconds(kEditLimitSeconds);
        while (Clock::now() - quietSince < std::chrono::seconds(1) && Clock::now() < give) {
            QEventLoop slice;
            QTimer::singleShot(10, &slice, &QEventLoop::quit);
            slice.exec();
            if (engine && engine->isCalculating())
                quietSince = Clock::now();
        }
    }

private:
    void attach()
    {
        const auto engine = CurrentAcousticsEngine();
        if (!engine)
            return;
        engine->addCalcListener(&counts_);
        attached_ = engine;
    }
    void detach()
    {
        if (const auto engine = attached_.lock())
            engine->removeCalcListener(&counts_);
        attached_.reset();
    }

    EngineCounts counts_;
    std::weak_ptr<acoustics::IVelkorAcoustics> attached_;
    mutable std::map<const field::FieldChunk*, std::weak_ptr<acoustics::FieldPointsData>> fitted_;
    const int surfaces_;
    QTemporaryDir folder_;
    QString path_;
    std::unique_ptr<MainWindow> window_;
};

// From opening the project (start 0) or pressing Recalculate (start 1) until
// every map holds its result; the engine's quiet period included, as the user
// waits for it too. "drawn s" goes on until the plan view has drawn every
// shown map with that result ("lag s" the difference), and the heartbeat and
// "ui cpu s" span all of it. "plan frame ms" is one frame of the plan view
// alone at rest, "rest cpu %" the thread's share of a core then.
// QUANVEL_MAPS_LIMIT_S bounds one wait (default 300 s).
void ManySurfacesToMaps(benchmark::State& state)
{
    const int surfaces = static_cast<int>(state.range(0));
    const int arrays = static_cast<int>(state.range(1));
    const bool recalculate = state.range(2) == 1;
    const auto layout = static_cast<GridLayout>(state.range(3));
    state.SetLabel(std::string(recalculate ? "recalculate" : "open") +
                   (layout == GridLayout::Large ? ", 30 m x 20 m each" : ", 30 m x 20 m cut"));
    // The reference pipeline of EditToMap holds the one engine's listeners: gone first.
    pipeline().reset();
    const char* limitText = std::getenv("QUANVEL_MAPS_LIMIT_S");
    const std::chrono::seconds limit(limitText ? std::max(1, std::atoi(limitText)) : 300);
    std::unique_ptr<ManyMaps> maps;
    try {
        maps = std::make_unique<ManyMaps>(surfaces, arrays, layout);
    } catch (const std::exception& e) {
        static std::string failure;
        failure = e.what();
        state.SkipWithError(failure.c_str());
        return;
    }
    std::size_t mapCount = 0, incomplete = 0;
    std::size_t complete = 0;
    double wall = 0.0, cpu = 0.0;
    std::vector<double> times;
    // Per iteration, in ms: the opening itself, from the start to the
    // calculation's start (the quiet period and all that comes before it),
    // the calculation, and its end to the last map holding its result.
    std::vector<double> opening, toStart, calculation, handBack;
    // Per iteration: how long the window could not answer, and its thread's processor time.
    std::vector<double> longestGap, over100, over500, uiCpu;
    // Per iteration: from the start until every shown map is drawn with its
    // result, and how far that trails the last result.
    std::vector<double> drawnTimes, lags;
    std::size_t undrawn = 0;
    bench::Heartbeat heartbeat;
    if (recalculate) {
        maps->open();
        maps->waitForMaps({}, limit, mapCount);
        maps->settle();
    }
    for (auto _ : state) {
        const auto before = recalculate ? maps->results() : std::vector<std::shared_ptr<acoustics::FieldPointsData>>{};
        const double cpuBefore = processCpuSeconds();
        maps->counts().clear();
        const auto start = Clock::now();
        if (recalculate)
            maps->recalculate();
        else if (!maps->open()) {
            state.SkipWithError("cannot open the grid project");
            return;
        }
        const auto opened = Clock::now();
        // From the end of the opening's own event, which "open ms" times.
        heartbeat.start();
        complete = maps->waitForMaps(before, limit, mapCount);
        const auto end = Clock::now();
        if (!maps->waitForDrawn(limit))
            ++undrawn;
        const auto drawn = Clock::now();
        const bench::Heartbeat::Figures beat = heartbeat.stop();
        drawnTimes.push_back(std::chrono::duration<double>(drawn - start).count());
        lags.push_back(std::chrono::duration<double>(drawn - end).count());
        longestGap.push_back(beat.longestGapMs);
        over100.push_back(beat.gapsOver100);
        over500.push_back(beat.gapsOver500);
        uiCpu.push_back(beat.uiCpuSeconds);
        const double seconds = std::chrono::duration<double>(end - start).count();
        const std::int64_t started = maps->counts().started.load(), finished = maps->counts().finished.load();
        if (started != 0 && finished != 0) {
            opening.push_back(msBetween(start, opened));
            toStart.push_back(msBetween(start, fromTicks(started)));
            calculation.push_back(msBetween(fromTicks(started), fromTicks(finished)));
            handBack.push_back(msBetween(fromTicks(finished), end));
        }
        cpu += processCpuSeconds() - cpuBefore;
        wall += seconds;
        times.push_back(seconds);
        if (complete < mapCount)
            ++incomplete;
        state.SetIterationTime(seconds);
        maps->settle();
    }
    state.counters["maps"] = static_cast<double>(mapCount);
    state.counters["complete"] = static_cast<double>(complete);
    state.counters["timed out"] = static_cast<double>(incomplete);
    state.counters["median s"] = median(times);
    state.counters["cores busy"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["gap max ms"] = median(longestGap);
    state.counters["gaps>100ms"] = median(over100);
    state.counters["gaps>500ms"] = median(over500);
    state.counters["ui cpu s"] = median(uiCpu);
    state.counters["drawn s"] = median(drawnTimes);
    state.counters["lag s"] = median(lags);
    state.counters["undrawn"] = static_cast<double>(undrawn);
    state.counters["frame ms"] = maps->frameMs();
    state.counters["plan frame ms"] = maps->planFrameMs();
    state.counters["rest cpu %"] = maps->restCpuPercent();
    if (!opening.empty()) {
        if (!recalculate)
            state.counters["open ms"] = median(opening);
        state.counters["to calc ms"] = median(toStart);
        state.counters["calc ms"] = median(calculation);
        state.counters["hand-back ms"] = median(handBack);
    }
}

// A change of band (the frequency two labels on, and back) or of bandwidth
// (third octaves to octaves, and back) in the SPL panel of a venue of small
// surfaces whose maps all hold their results, timed until every surface map
// has been recoloured and drawn by the plan view. "own ms" is the change's own event; the
// heartbeat tells how long the window could not answer meanwhile.
void ManyMapsBandChange(benchmark::State& state)
{
    const int surfaces = static_cast<int>(state.range(0));
    const int arrays = static_cast<int>(state.range(1));
    const bool bandwidth = state.range(2) == 1;
    state.SetLabel(bandwidth ? "bandwidth 1/3 <-> 1 oct" : "band 1/3 oct +-2");
    pipeline().reset();
    std::unique_ptr<ManyMaps> maps;
    try {
        maps = std::make_unique<ManyMaps>(surfaces, arrays, GridLayout::Small);
    } catch (const std::exception& e) {
        static std::string failure;
        failure = e.what();
        state.SkipWithError(failure.c_str());
        return;
    }
    std::size_t mapCount = 0;
    if (!maps->open() || maps->waitForMaps({}, std::chrono::seconds(600), mapCount) < mapCount) {
        state.SkipWithError("the maps never held their results");
        return;
    }
    maps->settle();
    BindableProperty* frequency = maps->splPanel().property(QStringLiteral("Spl_Freq"));
    BindableProperty* mode = maps->splPanel().property(QStringLiteral("Spl_Mode"));
    auto* combo = frequency ? qobject_cast<QComboBox*>(frequency->widget()) : nullptr;
    if (!combo || !mode) {
        state.SkipWithError("no SPL panel");
        return;
    }
    const auto entities = maps->surfaceMaps();
    // When a map last took new values or was drawn with them.
    Clock::time_point lastChange;
    int changes = 0;
    QObject context;
    for (const auto& entity : entities)
        QObject::connect(entity.get(), &view::Entity::dirtyChanged, &context, [&](bool) {
            lastChange = Clock::now();
            ++changes;
        });
    bench::Heartbeat heartbeat;
    std::vector<double> totals, own, longestGap, over100, over500, uiCpu;
    bool forth = true;
    for (auto _ : state) {
        changes = 0;
        heartbeat.start();
        const auto start = Clock::now();
        lastChange = start;
        if (bandwidth) {
            mode->setBoundValue(SplModeName(forth ? SplTypes::Octave : SplTypes::ThirdOctave), true);
        } else {
            const int next = std::clamp(combo->currentIndex() + (forth ? 2 : -2), 0, combo->count() - 1);
            frequency->setBoundValue(combo->itemText(next), true);
        }
        own.push_back(msBetween(start, Clock::now()));
        forth = !forth;
        // Recoloured and drawn: every map clean, and none changed for half a second.
        const auto give = Clock::now() + std::chrono::seconds(kEditLimitSeconds);
        const auto settled = [&] {
            return Clock::now() - lastChange > std::chrono::milliseconds(500) &&
                   std::none_of(entities.begin(), entities.end(), [](const auto& e) { return e->isDirty(); });
        };
        while (!settled() && Clock::now() < give) {
            QEventLoop slice;
            QTimer::singleShot(5, &slice, &QEventLoop::quit);
            slice.exec();
        }
        if (!settled() || changes == 0) {
            state.SkipWithError("the maps were not recoloured");
            return;
        }
        const double total = msBetween(start, lastChange);
        const bench::Heartbeat::Figures beat = heartbeat.stop();
        totals.push_back(total);
        longestGap.push_back(beat.longestGapMs);
        over100.push_back(beat.gapsOver100);
        over500.push_back(beat.gapsOver500);
        uiCpu.push_back(beat.uiCpuSeconds);
        state.SetIterationTime(total / 1000.0);
        maps->settle();
    }
    state.counters["maps"] = static_cast<double>(entities.size());
    state.counters["own ms"] = median(own);
    state.counters["gap max ms"] = median(longestGap);
    state.counters["gaps>100ms"] = median(over100);
    state.counters["gaps>500ms"] = median(over500);
    state.counters["ui cpu s"] = median(uiCpu);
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

BENCHMARK(EditToMap)
    ->DenseRange(0, 9)
    ->ArgName("edit")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kEdits);
BENCHMARK(ManySurfacesToMaps)
    ->ArgNames({"surfaces", "arrays", "start", "large"})
    ->ArgsProduct({{30, 600}, {2, 8}, {0, 1}, {0}})
    ->ArgsProduct({{30, 600, 1200}, {2}, {0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(ManyMapsBandChange)
    ->ArgNames({"surfaces", "arrays", "bandwidth"})
    ->Args({2000, 20, 0})
    ->Args({2000, 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);
BENCHMARK(Tessellation30x20)->ArgName("resolution_cm")->Arg(50)->Arg(10)->Unit(benchmark::kMillisecond);

void printSummary()
{
    if (samples().empty())
        return;
    std::printf("\nedit to map, medians over every edit (the 300 ms quiet period included in total and wait;\n"
                "beyond quiet leaves it out, except for a band change, which waits for none)\n");
    std::printf("%-22s %5s %8s %7s %7s %7s %9s %6s %6s %6s %6s %6s %8s\n", "edit", "edits", "total", "beyond",
                "wait", "calc", "hand-back", "paint", "edit", "calcs", "cancel", "plans", "restarts");
    for (const auto& [name, runs] : samples()) {
        auto medianOf = [&runs = runs](double EditFigures::*field) {
            std::vector<double> v;
            for (const EditFigures& f : runs)
                v.push_back(f.*field);
            return median(v);
        };
        auto meanOf = [&runs = runs](double EditFigures::*field) {
            double sum = 0;
            for (const EditFigures& f : runs)
                sum += f.*field;
            return runs.empty() ? 0.0 : sum / static_cast<double>(runs.size());
        };
        const bool recolour = std::any_of(editKinds().begin(), editKinds().end(), [&name = name](const EditKind& k) {
            return k.recolourOnly && name == k.name;
        });
        const double total = medianOf(&EditFigures::total);
        std::printf("%-22s %5zu %8.1f %7.1f %7.1f %7.1f %9.1f %6.1f %6.1f %6.2f %6.2f %6.2f %8.2f\n", name.c_str(),
                    runs.size(), total, total - (recolour ? 0.0 : static_cast<double>(kQuietPeriod.count())),
                    medianOf(&EditFigures::wait), medianOf(&EditFigures::calculation),
                    medianOf(&EditFigures::handBack), medianOf(&EditFigures::paint), medianOf(&EditFigures::edit),
                    meanOf(&EditFigures::starts), meanOf(&EditFigures::cancels), meanOf(&EditFigures::plans),
                    meanOf(&EditFigures::restarts));
    }
    std::printf("(calcs, cancel, plans, restarts: means per edit, from the edit until the pipeline is at rest)\n");
    if (pipeline())
        std::printf("map points: %zu (floor and balcony); resident memory after the edits: %.1f MB\n",
                    pipeline()->points(), residentMegabytes());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, [] {
        printSummary();
        pipeline().reset();
    });
}
