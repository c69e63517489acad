// Large venues: opening a project and pasting many surfaces, through the
// real program paths.
//
// One main window with its tabs, adapters, SPL map adapter and engine, shown
// under X with OpenGL, as the program builds it. Projects are generated once
// per size (surfaces in rows, beam-steered arrays of two modules above them,
// about 3 arrays per 100 surfaces) and written with the project writer.
//   Load<N>   one iteration opens the file with the window's Open command;
//             its time runs from the command to the end of the first frame
//             the venue tab's plan view shows afterwards. The project before
//             it is closed untimed (its closing time is a counter).
//   Paste150  the 150 surfaces of the smallest project copied in the venue
//             tab; one iteration pastes them through the tab's adapter, timed
//             to the end of the frame that shows them, then undoes the paste
//             untimed.
//   Edits/<N> a venue of N surfaces of 30 m x 20 m on a grid and two arrays,
//             every surface selected in the venue tab and copied. One
//             iteration times, each to the end of the frame that shows it:
//             the paste of the N copies, its undo and its redo (undone again
//             untimed), then the delete of all N surfaces and its undo, as
//             the venue tab's keys run them. The iteration's time is the sum;
//             each edit has its own counter, with "<edit> cpu" and
//             "<edit> command" beside it.
//   SpeakerTab/<N> the same venue; one iteration pastes the copies of all
//             N surfaces and undoes the paste, untimed, then times the
//             switch to the loudspeakers tab, which takes the venue's
//             surfaces changed while it was hidden, to the end of the first
//             frame its plan view shows; the switch back is untimed.
// Counters: "command ms" the command itself; "ui cpu ms" the user-interface
// thread's processor time from the command to the frame; "settled ms" until
// every surface's map has been tessellated and handed to the engine side;
// "close ms" (loads) closing the project opened before; "undo ms" (paste).
//
// Needs an X display with OpenGL (scripts/bench runs it under Xvfb) and the
// standard package from the build tree (build/Loudspeakers; QUANVEL_LOUDSPEAKERS
// names another folder).

#include "acoustics/beams/LoudspeakerCluster.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "bench/ApplicationMain.h"
#include "bench/StandardPackage.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/Venue.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"
#include "src/data/Scene/QuadNode.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "src/views/Shell/VelkorApp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace quanvel;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLimitSeconds = 600;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int arraysFor(int surfaces)
{
    return std::max(2, surfaces * 3 / 100);
}

// A venue of 30 m x 20 m surfaces on a square grid, 2 m apart, around the
// origin, and two arrays 10 m up behind them, written as a project file.
void writeGridProject(const QString& path, int surfaces)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    const auto& root = project.venue().root();
    int columns = 1;
    while (columns * columns < surfaces)
        ++columns;
    const int rows = (surfaces + columns - 1) / columns;
    const double x0 = -columns * 32.0 / 2;
    const double y0 = -rows * 22.0 / 2;
    for (int i = 0; i < surfaces; ++i) {
        const double x = x0 + (i % columns) * 32.0;
        const double y = y0 + (i / columns) * 22.0;
        auto quad = QuadNode::create("Surface " + std::to_string(i + 1), {x, y, 0}, {x + 30, y, 0},
                                     {x + 30, y + 20, 0}, {x, y + 20, 0}, Qt::gray, 1.2, 0.0);
        root->addChild(quad);
    }
    for (int a = 0; a < 2; ++a) {
        auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
        array->setName("Array " + std::to_string(a + 1));
        for (int m = 0; m < 2; ++m)
            array->addChild(LoudspeakerNode::create("Pyxo10"));
        array->setTransform(math::MakeTranslation(a == 0 ? -20.0 : 20.0, y0 - 10.0, 10.0));
        root->addChild(array);
    }
    if (!project.saveAs(path))
        throw std::runtime_error("could not write " + path.toStdString());
    project.venue().removeAllNodes();
    project.clear(false);
}

// A venue of surfaces in rows of 20 (8 m x 5 m, 2 m apart, every other row
// raked) and arrays hung 7 m up above them, written as a project file.
void writeProject(const QString& path, int surfaces, int arrays)
{
    ProjectDefinition& project = ProjectDefinition::instance();
    project.clear(false);
    project.venue().removeAllNodes();
    const auto& root = project.venue().root();
    constexpr int kRow = 20;
    for (int i = 0; i < surfaces; ++i) {
        const double x = (i % kRow) * 10.0;
        const double y = (i / kRow) * 7.0;
        const double rise = (i / kRow) % 2 == 0 ? 0.0 : 1.0;
        auto quad = QuadNode::create("Surface " + std::to_string(i + 1), {x, y, 0}, {x + 8, y, 0},
                                     {x + 8, y + 5, rise}, {x, y + 5, rise}, Qt::gray, 1.2, 0.0);
        root->addChild(quad);
    }
    const double width = kRow * 10.0;
    const double depth = ((surfaces + kRow - 1) / kRow) * 7.0;
    for (int a = 0; a < arrays; ++a) {
        auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
        array->setName("Array " + std::to_string(a + 1));
        for (int m = 0; m < 2; ++m)
            array->addChild(LoudspeakerNode::create("Pyxo10"));
        const double x = width * (a + 0.5) / arrays;
        array->setTransform(math::MakeTranslation(x, depth + 2.0, 7.0));
        root->addChild(array);
    }
    if (!project.saveAs(path))
        throw std::runtime_error("could not write " + path.toStdString());
    project.venue().removeAllNodes();
    project.clear(false);
}

// The program's window with its parts, made once.
class Program
{
public:
    Program()
    {
        bench::loadStandardPackage();
        if (!folder_.isValid())
            throw std::runtime_error("no temporary folder");
        // Written before the window holds any project of its own.
        for (int surfaces : {150, 600, 2000}) {
            const QString path = pathFor(surfaces, arraysFor(surfaces));
            writeProject(path, surfaces, arraysFor(surfaces));
            written_[path] = true;
        }
        for (int surfaces : {600, 1200}) {
            const QString path = gridPathFor(surfaces);
            writeGridProject(path, surfaces);
            written_[path] = true;
        }
        window_ = std::make_unique<MainWindow>();
        window_->resize(1600, 1000);
        window_->show();
        for (view::VenueView3D* view : {planView(), speakerPlanView()})
            QObject::connect(view, &QOpenGLWidget::frameSwapped, [this, view] { ++frames_[view]; });
        if (!waitFor([this] { return frames_[planView()] > 0 || !planView()->isVisible(); }))
            throw std::runtime_error("the window never showed");
    }

    ~Program()
    {
        window_->clearProject(false);
        window_.reset();
    }

    MainWindow& window() { return *window_; }
    view::VenueView3D* planView() const { return window_->venueTab()->form().openGLPlan; }
    view::VenueView3D* speakerPlanView() const { return window_->speakerTab()->form().openGLPlanSpkr; }
    VenueTabAdapter& venueAdapter() const { return *window_->venueTab()->adapter(); }

    // The project file of this size; empty when it was not written.
    QString project(int surfaces, int arrays) const
    {
        const QString path = pathFor(surfaces, arrays);
        return written_.count(path) ? path : QString();
    }

    // The grid venue of this size; empty when it was not written.
    QString gridProject(int surfaces) const
    {
        const QString path = gridPathFor(surfaces);
        return written_.count(path) ? path : QString();
    }

private:
    QString pathFor(int surfaces, int arrays) const
    {
        return folder_.filePath(QStringLiteral("venue_%1_%2.at").arg(surfaces).arg(arrays));
    }
    QString gridPathFor(int surfaces) const
    {
        return folder_.filePath(QStringLiteral("grid_%1.at").arg(surfaces));
    }

public:

    // Runs the command, then the event loop until the plan view (of the
    // venue tab unless another is named) has ended a frame begun after it;
    // false when that never happened.
    bool untilShown(const std::function<void()>& command, double& commandMs, double& shownMs, double& cpuMs,
                    view::VenueView3D* view = nullptr)
    {
        if (!view)
            view = planView();
        const double cpu0 = threadCpuMs();
        const Clock::time_point start = Clock::now();
        command();
        const Clock::time_point returned = Clock::now();
        const int before = frames_[view];
        view->update();
        if (!waitFor([&] { return frames_[view] > before; }))
            return false;
        const Clock::time_point shown = Clock::now();
        cpuMs = threadCpuMs() - cpu0;
        commandMs = msBetween(start, returned);
        shownMs = msBetween(start, shown);
        return true;
    }

    // Every surface's map tessellated and handed on.
    bool mapsSettled() const
    {
        for (const auto& p : window_->splAdapter()->pairings())
            if (p->tessellationsPending > 0)
                return false;
        return true;
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        const auto give = Clock::now() + std::chrono::seconds(kLimitSeconds);
        while (!condition()) {
            if (Clock::now() > give)
                return false;
            QEventLoop slice;
            QTimer::singleShot(1, &slice, &QEventLoop::quit);
            slice.exec();
        }
        return true;
    }

private:
    QTemporaryDir folder_;
    std::map<QString, bool> written_;
    std::unique_ptr<MainWindow> window_;
    std::map<const view::VenueView3D*, int> frames_;
};

std::unique_ptr<Program>& program()
{
    static std::unique_ptr<Program> p;
    return p;
}

Program* programOrSkip(benchmark::State& state)
{
    if (!program()) {
        try {
            program() = std::make_unique<Program>();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    return program().get();
}

// Medians of the counters over the iterations.
class Figures
{
public:
    void add(const char* name, double value) { values_[name].push_back(value); }
    void report(benchmark::State& state)
    {
        for (auto& [name, v] : values_) {
            std::sort(v.begin(), v.end());
            const std::size_t n = v.size();
            state.counters[name] = n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
        }
    }

private:
    std::map<std::string, std::vector<double>> values_;
};

// One timed command: to the frame that shows it (the iteration's time), then
// until the maps have settled. False, with the reason given to the state,
// when it did not show, did not do what it should or its maps never settled.
bool timeCommand(benchmark::State& state, Program& p, Figures& figures, const std::function<void()>& command,
                 const std::function<bool()>& done)
{
    double commandMs = 0, shownMs = 0, cpuMs = 0;
    const Clock::time_point start = Clock::now();
    if (!p.untilShown(command, commandMs, shownMs, cpuMs) || !done()) {
        state.SkipWithError("the command did not complete and show");
        return false;
    }
    if (!Program::waitFor([&p] { return p.mapsSettled(); })) {
        state.SkipWithError("the maps never settled");
        return false;
    }
    figures.add("settled ms", msBetween(start, Clock::now()));
    figures.add("command ms", commandMs);
    figures.add("ui cpu ms", cpuMs);
    state.SetIterationTime(shownMs / 1000.0);
    return true;
}

void Load(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    const int arrays = int(state.range(1));
    const QString path = p->project(surfaces, arrays);
    Figures figures;
    for (auto _ : state) {
        const Clock::time_point closing = Clock::now();
        p->window().clearProject(false);
        figures.add("close ms", msBetween(closing, Clock::now()));
        Program::waitFor([p] { return p->mapsSettled(); });

        bool opened = false;
        if (!timeCommand(state, *p, figures, [&] { opened = p->window().openProject(path); }, [&] { return opened; }))
            return;
    }
    const std::size_t nodes = ProjectDefinition::instance().venue().root()->children().size();
    if (nodes != std::size_t(surfaces + arrays))
        state.SkipWithError("the opened project has the wrong number of items");
    state.counters["surfaces"] = surfaces;
    state.counters["arrays"] = arrays;
    figures.report(state);
}

void Paste150(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    constexpr int kSurfaces = 150;
    const int arrays = arraysFor(kSurfaces);
    VenueTabAdapter& adapter = p->venueAdapter();
    if (!p->window().openProject(p->project(kSurfaces, arrays))) {
        state.SkipWithError("the project did not open");
        return;
    }
    Program::waitFor([p] { return p->mapsSettled(); });
    adapter.SelectAll();
    adapter.CopySelected(false, 0);
    QUndoStack& stack = *UndoManager::Instance().Stack();
    const auto root = ProjectDefinition::instance().venue().root();
    Figures figures;
    for (auto _ : state) {
        const std::size_t before = root->children().size();
        if (!timeCommand(state, *p, figures, [&] { adapter.Paste(); },
                         [&] { return root->children().size() == before + kSurfaces; }))
            return;

        const Clock::time_point undoing = Clock::now();
        stack.undo();
        figures.add("undo ms", msBetween(undoing, Clock::now()));
        Program::waitFor([p] { return p->mapsSettled(); });
    }
    state.counters["surfaces"] = kSurfaces;
    figures.report(state);
}

// One edit timed to the frame that shows it, once the maps of the edit
// before have settled; its time goes to the counter and is returned (-1 when
// it did not show or did not do what it should).
double timeEdit(benchmark::State& state, Program& p, Figures& figures, const char* counter,
                const std::function<void()>& edit, const std::function<bool()>& done,
                view::VenueView3D* view = nullptr)
{
    Program::waitFor([&p] { return p.mapsSettled(); });
    double commandMs = 0, shownMs = 0, cpuMs = 0;
    if (!p.untilShown(edit, commandMs, shownMs, cpuMs, view) || !done()) {
        state.SkipWithError((std::string(counter) + ": the edit did not complete and show").c_str());
        return -1;
    }
    figures.add(counter, shownMs);
    figures.add((std::string(counter) + " cpu").c_str(), cpuMs);
    figures.add((std::string(counter) + " command").c_str(), commandMs);
    return shownMs;
}

// The grid venue of that many surfaces opened, its maps settled, every
// surface selected in the venue tab and copied; false, with the reason given
// to the state, when it did not open.
bool openGridCopied(benchmark::State& state, Program& p, int surfaces)
{
    if (!p.window().openProject(p.gridProject(surfaces))) {
        state.SkipWithError("the project did not open");
        return false;
    }
    Program::waitFor([&p] { return p.mapsSettled(); });
    p.venueAdapter().SelectAll();
    p.venueAdapter().CopySelected(false, 0);
    return true;
}

void Edits(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    VenueTabAdapter& adapter = p->venueAdapter();
    if (!openGridCopied(state, *p, surfaces))
        return;
    const auto root = ProjectDefinition::instance().venue().root();
    const std::size_t venue = root->children().size();
    const auto items = [root](std::size_t count) { return [root, count] { return root->children().size() == count; }; };
    // As the tab's keys and tool bar run them.
    const auto key = [&adapter](const char* name) {
        return [&adapter, name] { adapter.onBoundPropertyChanged(ValueChanged, QString::fromLatin1(name), true); };
    };
    Figures figures;
    for (auto _ : state) {
        double total = 0;
        for (const auto& [counter, edit, count] :
             std::vector<std::tuple<const char*, std::function<void()>, std::size_t>>{
                 {"paste ms", [&adapter] { adapter.Paste(); }, venue + surfaces},
                 {"paste undo ms", key("Toolbar_Undo"), venue},
                 {"paste redo ms", key("Toolbar_Redo"), venue + surfaces}}) {
            const double ms = timeEdit(state, *p, figures, counter, edit, items(count));
            if (ms < 0)
                return;
            total += ms;
        }
        UndoManager::Instance().Stack()->undo();
        Program::waitFor([p] { return p->mapsSettled(); });
        adapter.SelectAll();
        for (const auto& [counter, edit, count] :
             std::vector<std::tuple<const char*, std::function<void()>, std::size_t>>{
                 {"delete ms", key("Toolbar_DeleteEntity"), venue - surfaces},
                 {"delete undo ms", key("Toolbar_Undo"), venue}}) {
            const double ms = timeEdit(state, *p, figures, counter, edit, items(count));
            if (ms < 0)
                return;
            total += ms;
        }
        adapter.SelectAll();
        state.SetIterationTime(total / 1000.0);
    }
    state.counters["surfaces"] = surfaces;
    figures.report(state);
}

void SpeakerTab(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    VenueTabAdapter& adapter = p->venueAdapter();
    if (!openGridCopied(state, *p, surfaces))
        return;
    const auto root = ProjectDefinition::instance().venue().root();
    const std::size_t venue = root->children().size();
    // The tab bar's buttons.
    const auto show = [p](const char* button) {
        return [p, button] { p->window().onBoundPropertyChanged(ValueChanged, QString::fromLatin1(button), true); };
    };
    Figures figures;
    for (auto _ : state) {
        adapter.Paste();
        UndoManager::Instance().Stack()->undo();
        if (root->children().size() != venue) {
            state.SkipWithError("the paste was not undone");
            return;
        }
        const double ms =
            timeEdit(state, *p, figures, "switch ms", show("buttonSpeakerTab"),
                     [p] { return p->window().currentPage() == MainWindow::SpeakerPage; }, p->speakerPlanView());
        if (ms < 0)
            return;
        state.SetIterationTime(ms / 1000.0);
        double commandMs = 0, shownMs = 0, cpuMs = 0;
        if (!p->untilShown(show("buttonVenueTab"), commandMs, shownMs, cpuMs) ||
            p->window().currentPage() != MainWindow::VenuePage) {
            state.SkipWithError("the venue tab did not show again");
            return;
        }
    }
    state.counters["surfaces"] = surfaces;
    figures.report(state);
}

BENCHMARK(Load)
    ->ArgNames({"surfaces", "arrays"})
    ->Args({150, arraysFor(150)})
    ->Args({600, arraysFor(600)})
    ->Args({2000, arraysFor(2000)})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(Paste150)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Edits)
    ->ArgName("surfaces")
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// After Edits, whose figures come from a window that has not shown the
// loudspeakers tab yet.
BENCHMARK(SpeakerTab)
    ->ArgName("surfaces")
    ->Arg(600)
    ->Arg(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithApplication(argc, argv, [] { ::program().reset(); });
}
