// Large venues: opening a project and editing many surfaces at once, through
// the real program paths.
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
//   Edits/surfaces:<N>/auto:<A> a venue of N surfaces of 30 m x 20 m on a
//             grid and 20 arrays along its front, every surface selected in
//             the venue tab and copied. With auto:1 automatic calculation is
//             switched on first as a user switches it (the loudspeakers
//             tab's live-map switch clicked, the venue tab shown again), and
//             off again at the end; the engine then calculates in the
//             background all along, as it does for the user: between edits
//             only the maps' tessellations are waited for, not the levels.
//             One iteration times, each to the end of the frame that shows
//             it: the paste of the N copies ("paste ms"), its undo ("paste
//             undo ms") and its redo ("paste redo ms"), undone again untimed;
//             the delete of all N surfaces ("delete ms") and its undo
//             ("delete undo ms"); the nudge of all N one step to the right
//             by the Right key on the plan view ("nudge ms"), its undo
//             ("nudge undo ms") and its redo ("nudge redo ms"), undone again
//             untimed; the drop of 200 selected surfaces dragged with the
//             mouse in the plan view ("drop ms": pressed on one near the
//             middle and moved 20 pixels right and 5 down untimed, the
//             release that records the move timed), undone again untimed.
//             The paste runs as the tab's key runs it, the delete, undos and
//             redos as its tool bar does. The iteration's time is the sum;
//             beside each edit's counter are "<edit> cpu" and "<edit>
//             command". A case leaves the venue and the undo stack's index
//             as it opened them.
//   SelectAll/surfaces:<N> the grid venue of N surfaces and 20 arrays,
//             automatic calculation off; one iteration times Ctrl+A on the
//             venue tab's plan view to the frame that shows every surface
//             selected ("idle ms" until the side view has drawn it too),
//             then empties the selection untimed. The first Ctrl+A after
//             opening has figures of its own ("first command ms", "first
//             shown ms", "first idle ms").
//   SpeakerTab/<N> the same venue with two arrays; one iteration pastes the
//             copies of all N surfaces and undoes the paste, untimed, then
//             times the switch to the loudspeakers tab, which takes the
//             venue's surfaces changed while it was hidden, to the end of the
//             first frame its plan view shows; the switch back is untimed.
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
#include "src/data/Undo/IterativeUndoOperation.h"
#include "src/data/Undo/UndoManager.h"
#include "src/math/Transforms.h"
#include "src/views/Adapters/NodeEntityMap.h"
#include "src/views/Adapters/SplAdapter.h"
#include "src/views/Adapters/VenueTabAdapter.h"
#include "src/views/GridControl/BindableProperty.h"
#include "src/views/Shell/MainWindow.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/VenueView3D.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTab.h"
#include "src/views/Tabs/Speaker/SpeakerAnalysisTabForm.h"
#include "src/views/Tabs/Speaker/SplLiveMapControls.h"
#include "src/views/Tabs/Venue/VenueTab.h"
#include "src/views/Tabs/Venue/VenueTabForm.h"
#include "src/views/Shell/VelkorApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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

// The arrays of the grid venues: the edits' and those of the switch to the
// loudspeakers tab.
constexpr int kEditArrays = 20;
constexpr int kSwitchArrays = 2;
// Surfaces selected and dragged together.
constexpr int kDragged = 200;

// A surface's middle in the venue.
math::Vec3 middleOf(const QuadNode& quad)
{
    const math::Mat4& m = quad.localTransform();
    return (math::TransformPoint(m, quad.p1()) + math::TransformPoint(m, quad.p2()) +
            math::TransformPoint(m, quad.p3()) + math::TransformPoint(m, quad.p4())) *
           0.25;
}

std::vector<std::shared_ptr<QuadNode>> venueSurfaces()
{
    std::vector<std::shared_ptr<QuadNode>> surfaces;
    for (const Node::Ptr& child : ProjectDefinition::instance().venue().root()->children())
        if (auto quad = std::dynamic_pointer_cast<QuadNode>(child))
            surfaces.push_back(std::move(quad));
    return surfaces;
}

// A venue of 30 m x 20 m surfaces on a square grid, 2 m apart, around the
// origin, and its arrays 10 m up and 10 m before its front, 40 m apart and
// centred on it, written as a project file.
void writeGridProject(const QString& path, int surfaces, int arrays)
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
    for (int a = 0; a < arrays; ++a) {
        auto array = BeamSpeakerClusterNode::create(acoustics::createLoudspeakerCluster());
        array->setName("Array " + std::to_string(a + 1));
        for (int m = 0; m < 2; ++m)
            array->addChild(LoudspeakerNode::create("Pyxo10"));
        const double x = (a - (arrays - 1) / 2.0) * 40.0;
        array->setTransform(math::MakeTranslation(x, y0 - 10.0, 10.0));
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
        for (int surfaces : {600, 1200, 2000})
            for (int arrays : {kSwitchArrays, kEditArrays}) {
                const QString path = gridPathFor(surfaces, arrays);
                writeGridProject(path, surfaces, arrays);
                written_[path] = true;
            }
        window_ = std::make_unique<MainWindow>();
        window_->resize(1600, 1000);
        window_->show();
        // The tabs' keys reach their shortcuts only in the active window.
        QApplication::setActiveWindow(window_.get());
        for (view::VenueView3D* view : {planView(), sideView(), speakerPlanView()})
            QObject::connect(view, &QOpenGLWidget::frameSwapped, [this, view] {
                const int frame = ++frames_[view];
                // Looked at once a frame, not at every turn of a wait.
                if (drewEverything(view))
                    wholeFrames_[view] = frame;
            });
        if (!waitFor([this] { return frames_[planView()] > 0 || !planView()->isVisible(); }))
            throw std::runtime_error("the window never showed");
        if (!waitFor([this] { return window_->isActiveWindow(); }, 10))
            throw std::runtime_error("the window never became the active one");
    }

    ~Program()
    {
        window_->clearProject(false);
        window_.reset();
    }

    MainWindow& window() { return *window_; }
    view::VenueView3D* planView() const { return window_->venueTab()->form().openGLPlan; }
    view::VenueView3D* sideView() const { return window_->venueTab()->form().openGLSide; }
    view::VenueView3D* speakerPlanView() const { return window_->speakerTab()->form().openGLPlanSpkr; }
    VenueTabAdapter& venueAdapter() const { return *window_->venueTab()->adapter(); }

    // The project file of this size; empty when it was not written.
    QString project(int surfaces, int arrays) const
    {
        const QString path = pathFor(surfaces, arrays);
        return written_.count(path) ? path : QString();
    }

    // The grid venue of this size; empty when it was not written.
    QString gridProject(int surfaces, int arrays) const
    {
        const QString path = gridPathFor(surfaces, arrays);
        return written_.count(path) ? path : QString();
    }

private:
    QString pathFor(int surfaces, int arrays) const
    {
        return folder_.filePath(QStringLiteral("venue_%1_%2.at").arg(surfaces).arg(arrays));
    }
    QString gridPathFor(int surfaces, int arrays) const
    {
        return folder_.filePath(QStringLiteral("grid_%1_%2.at").arg(surfaces).arg(arrays));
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

    // Frames swapped so far by the view's window.
    int framesOf(const view::VenueView3D* view) { return frames_[view]; }

    // A frame swapped since the view's count stood at `before` (the views of
    // one window swap together) showed a paint of the view that drew
    // everything it held: no rebuild was put off to a later frame. A hidden
    // view draws nothing and counts as done.
    bool drawnAll(view::VenueView3D* view, int before)
    {
        return !view->isVisible() || wholeFrames_[view] > before;
    }

    // Every surface's map tessellated and handed on.
    bool mapsSettled() const
    {
        for (const auto& p : window_->splAdapter()->pairings())
            if (p->tessellationsPending > 0)
                return false;
        return true;
    }

    // A tab bar's button clicked; false when its page did not show.
    bool showPage(const char* button, int page)
    {
        auto* b = window_->findChild<QAbstractButton*>(QString::fromLatin1(button));
        if (!b)
            return false;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        return waitFor([this, page] { return window_->currentPage() == page; }, 60);
    }

    // Automatic calculation switched as a user switches it: the loudspeakers
    // tab's live-map switch clicked, then the venue tab shown again. False
    // when the switch or a tab did not follow.
    bool setAutoCalculate(bool on)
    {
        if (window_->splAdapter()->autoCalculate() == on)
            return true;
        if (!showPage("buttonSpeakerTab", MainWindow::SpeakerPage))
            return false;
        BindableProperty* control =
            window_->speakerTab()->liveMapControls()->property(QStringLiteral("Spl_AutoCalculate"));
        QWidget* widget = control ? control->widget() : nullptr;
        if (widget && widget->isVisible())
            QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
        const bool switched = window_->splAdapter()->autoCalculate() == on;
        return showPage("buttonVenueTab", MainWindow::VenuePage) && switched;
    }

    static bool waitFor(const std::function<bool()>& condition, int limitSeconds = kLimitSeconds)
    {
        const auto give = Clock::now() + std::chrono::seconds(limitSeconds);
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
    // The view's last paint drew everything it holds.
    static bool drewEverything(view::VenueView3D* view)
    {
        const std::uint64_t id = view->uniqueId();
        for (const view::EntityPtr& entity : view->entities())
            if (entity && !entity->IsDrawnBy(id))
                return false;
        return true;
    }

    std::map<const view::VenueView3D*, int> frames_;
    // The last frame at which each view had drawn everything it holds.
    std::map<const view::VenueView3D*, int> wholeFrames_;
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

// The grid venue of that many surfaces and arrays opened, its maps settled,
// every surface selected in the venue tab and copied; false, with the reason
// given to the state, when it did not open.
bool openGridCopied(benchmark::State& state, Program& p, int surfaces, int arrays)
{
    if (!p.window().openProject(p.gridProject(surfaces, arrays))) {
        state.SkipWithError("the project did not open");
        return false;
    }
    Program::waitFor([&p] { return p.mapsSettled(); });
    p.venueAdapter().SelectAll();
    p.venueAdapter().CopySelected(false, 0);
    return true;
}

// Where the mouse takes hold of a selection to drag it: a surface and its
// pixel in the plan view.
struct Grip
{
    std::shared_ptr<QuadNode> surface;
    QPoint pixel;
};

// Selects, in the venue tab, the `count` surfaces nearest a surface near the
// middle of the plan view, that surface among them, and shows the selection.
// The grip is that surface at its middle, where a press picks the surface
// itself: no handle of a selected neighbour and no tool bar lies over it.
// Empty when no surface near the middle can be taken so.
std::optional<Grip> selectAroundMiddle(Program& p, int count)
{
    VenueTabAdapter& adapter = p.venueAdapter();
    view::VenueView3D* view = p.planView();
    const QPoint middle = view->rect().center();
    std::vector<std::pair<int, std::shared_ptr<QuadNode>>> byPixel;
    for (auto& quad : venueSurfaces()) {
        const QPoint at = view->viewport().WorldToScreen(middleOf(*quad));
        byPixel.emplace_back((at - middle).manhattanLength(), std::move(quad));
    }
    std::sort(byPixel.begin(), byPixel.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t c = 0; c < std::min<std::size_t>(byPixel.size(), 10); ++c) {
        const std::shared_ptr<QuadNode>& held = byPixel[c].second;
        const math::Vec3 centre = middleOf(*held);
        std::vector<std::pair<double, view::EntityPtr>> byDistance;
        for (const auto& [pixels, quad] : byPixel)
            byDistance.emplace_back((middleOf(*quad) - centre).length(), adapter.Links().EntityForId(quad->id()));
        std::sort(byDistance.begin(), byDistance.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<view::EntityPtr> selected;
        for (std::size_t i = 0; i < byDistance.size() && int(i) < count; ++i)
            selected.push_back(byDistance[i].second);
        double commandMs = 0, shownMs = 0, cpuMs = 0;
        if (!p.untilShown([&] { adapter.SetSelection(true, selected, true, false); }, commandMs, shownMs, cpuMs) ||
            adapter.SelectedCount() != count)
            return std::nullopt;
        const QPoint pixel = view->viewport().WorldToScreen(centre);
        const std::shared_ptr<view::HitPoint> hit = adapter.HitTestAt(view, pixel.x(), pixel.y());
        if (hit && hit->entity == adapter.Links().EntityForId(held->id()) &&
            p.window().childAt(view->mapTo(&p.window(), pixel)) == view)
            return Grip{held, pixel};
    }
    return std::nullopt;
}

// Ctrl+A on the venue tab's plan view of the grid venue of that many
// surfaces and 20 arrays, automatic calculation off (no map has a result).
// One iteration times the key to the end of the plan view's frame that shows
// every surface selected, the first frame that put nothing off (the
// iteration's time), then empties the selection untimed. "command ms" the
// key's own event; "idle ms" until the side view too has drawn it all, after
// which the window has nothing left to do. The first Ctrl+A after opening,
// slower than the repeats, has figures of its own: "first command ms",
// "first shown ms" and "first idle ms". The other counters are medians over
// all iterations, the first among them.
void SelectAll(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    if (!p->window().openProject(p->gridProject(surfaces, kEditArrays))) {
        state.SkipWithError("the project did not open");
        return;
    }
    if (!Program::waitFor([p] { return p->mapsSettled(); })) {
        state.SkipWithError("the maps never settled");
        return;
    }
    VenueTabAdapter& adapter = p->venueAdapter();
    view::VenueView3D* plan = p->planView();
    view::VenueView3D* side = p->sideView();
    // What the opening left to draw is drawn before the first key.
    const int planOpened = p->framesOf(plan), sideOpened = p->framesOf(side);
    plan->update();
    side->update();
    if (!Program::waitFor([&] { return p->drawnAll(plan, planOpened) && p->drawnAll(side, sideOpened); })) {
        state.SkipWithError("the opened venue was never drawn");
        return;
    }
    Figures figures;
    bool first = true;
    for (auto _ : state) {
        const double cpu0 = threadCpuMs();
        const int planBefore = p->framesOf(plan), sideBefore = p->framesOf(side);
        const Clock::time_point start = Clock::now();
        QTest::keyClick(plan, Qt::Key_A, Qt::ControlModifier);
        const Clock::time_point returned = Clock::now();
        if (!Program::waitFor([&] { return p->drawnAll(plan, planBefore); }) ||
            adapter.SelectedCount() < surfaces) {
            state.SkipWithError("the selection did not complete and show");
            return;
        }
        const Clock::time_point shown = Clock::now();
        const double cpuMs = threadCpuMs() - cpu0;
        if (!Program::waitFor([&] { return p->drawnAll(side, sideBefore); })) {
            state.SkipWithError("the side view never drew the selection");
            return;
        }
        const Clock::time_point idle = Clock::now();
        if (!Program::waitFor([p] { return p->mapsSettled(); })) {
            state.SkipWithError("the maps never settled");
            return;
        }
        figures.add("settled ms", msBetween(start, Clock::now()));
        figures.add("command ms", msBetween(start, returned));
        figures.add("idle ms", msBetween(start, idle));
        figures.add("ui cpu ms", cpuMs);
        if (first) {
            figures.add("first command ms", msBetween(start, returned));
            figures.add("first shown ms", msBetween(start, shown));
            figures.add("first idle ms", msBetween(start, idle));
            first = false;
        }
        state.SetIterationTime(msBetween(start, shown) / 1000.0);
        const int planSelected = p->framesOf(plan), sideSelected = p->framesOf(side);
        adapter.SetSelection(true, {}, true, false);
        plan->update();
        side->update();
        if (!Program::waitFor([&] { return p->drawnAll(plan, planSelected) && p->drawnAll(side, sideSelected); })) {
            state.SkipWithError("the emptied selection was never drawn");
            return;
        }
    }
    figures.report(state);
}

void Edits(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    const bool automatic = state.range(1) != 0;
    VenueTabAdapter& adapter = p->venueAdapter();
    if (!openGridCopied(state, *p, surfaces, kEditArrays))
        return;
    if (p->window().splAdapter()->autoCalculate()) {
        state.SkipWithError("the opened project calculates automatically");
        return;
    }
    // However the case ends, automatic calculation is off again after it.
    struct SwitchedOffAfter
    {
        Program& program;
        ~SwitchedOffAfter() { program.setAutoCalculate(false); }
    } switchedOffAfter{*p};
    if (automatic && !p->setAutoCalculate(true)) {
        state.SkipWithError("automatic calculation did not switch on");
        return;
    }
    if (!Program::waitFor([p] { return p->mapsSettled(); })) {
        state.SkipWithError("the maps never settled");
        return;
    }
    const auto root = ProjectDefinition::instance().venue().root();
    const std::size_t venue = root->children().size();
    QUndoStack& stack = *UndoManager::Instance().Stack();
    const int opened = stack.index();
    view::VenueView3D* plan = p->planView();
    const auto items = [root](std::size_t count) { return [root, count] { return root->children().size() == count; }; };
    // As the tab's keys and tool bar run them.
    const auto key = [&adapter](const char* name) {
        return [&adapter, name] { adapter.onBoundPropertyChanged(ValueChanged, QString::fromLatin1(name), true); };
    };
    // The undo stack at that index, its last step a move of the selection,
    // and the surface that far from where it stood.
    const auto movedTo = [&stack](int index, const std::shared_ptr<QuadNode>& surface, const math::Vec3& from,
                                  double distance, double within) {
        return [&stack, index, surface, from, distance, within] {
            return stack.index() == index && stack.text(index > 0 ? index - 1 : 0) == QStringLiteral("Move selected") &&
                   std::abs((middleOf(*surface) - from).length() - distance) <= within;
        };
    };
    const auto undoUntimed = [&stack, p](int index) {
        stack.undo();
        return stack.index() == index && Program::waitFor([p] { return p->mapsSettled(); });
    };
    Figures figures;
    for (auto _ : state) {
        double total = 0;
        const auto timed = [&](const char* counter, const std::function<void()>& edit,
                               const std::function<bool()>& done) {
            const double ms = timeEdit(state, *p, figures, counter, edit, done);
            total += std::max(ms, 0.0);
            return ms >= 0;
        };

        if (!timed("paste ms", [&adapter] { adapter.Paste(); }, items(venue + surfaces)) ||
            !timed("paste undo ms", key("Toolbar_Undo"), items(venue)) ||
            !timed("paste redo ms", key("Toolbar_Redo"), items(venue + surfaces)))
            return;
        stack.undo();
        Program::waitFor([p] { return p->mapsSettled(); });

        adapter.SelectAll();
        if (!timed("delete ms", key("Toolbar_DeleteEntity"), items(venue - surfaces)) ||
            !timed("delete undo ms", key("Toolbar_Undo"), items(venue)))
            return;

        // Every surface one step to the right, by the arrow key on the plan
        // view as the tab's shortcut takes it.
        adapter.SelectAll();
        const std::shared_ptr<QuadNode> first = venueSurfaces().front();
        const math::Vec3 firstAt = middleOf(*first);
        const int before = stack.index();
        if (!timed("nudge ms", [plan] { QTest::keyClick(plan, Qt::Key_Right); },
                   movedTo(before + 1, first, firstAt, 1.0, 1e-6)) ||
            !timed("nudge undo ms", key("Toolbar_Undo"),
                   [&] { return stack.index() == before && (middleOf(*first) - firstAt).length() < 1e-9; }) ||
            !timed("nudge redo ms", key("Toolbar_Redo"), movedTo(before + 1, first, firstAt, 1.0, 1e-6)))
            return;
        if (!undoUntimed(before)) {
            state.SkipWithError("the nudge was not undone");
            return;
        }

        // A drag of part of the venue: pressed and moved untimed, the drop
        // (the release, which records the move) timed, then undone untimed.
        const std::optional<Grip> grip = selectAroundMiddle(*p, kDragged);
        if (!grip) {
            state.SkipWithError("no surface near the middle of the plan view to take hold of");
            return;
        }
        QWindow* window = p->window().windowHandle();
        const QPoint pressed = plan->mapTo(&p->window(), grip->pixel);
        const QPoint moved = pressed + QPoint(20, 5);
        const math::Vec3 heldAt = middleOf(*grip->surface);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, pressed);
        QTest::mouseMove(window, pressed + QPoint(10, 2));
        QTest::mouseMove(window, moved);
        const IterativeUndoOperation* drag = adapter.DragOperation();
        if (!drag || !drag->inProgress() || drag->name() != "Drag selected" || !drag->changed()) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, moved);
            state.SkipWithError("the press did not take hold of the selection");
            return;
        }
        const double ppm = plan->viewport().pixelsPerMeter();
        if (!timed("drop ms", [window, moved] { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, moved); },
                   movedTo(before + 1, grip->surface, heldAt, std::hypot(20.0, 5.0) / ppm, 1.5 / ppm)))
            return;
        if (!undoUntimed(before) || (middleOf(*grip->surface) - heldAt).length() > 1e-9) {
            state.SkipWithError("the drop was not undone");
            return;
        }
        adapter.SelectAll();
        state.SetIterationTime(total / 1000.0);
    }
    if (root->children().size() != venue || stack.index() != opened) {
        state.SkipWithError("the venue was not left as it was opened");
        return;
    }
    if (automatic && !p->setAutoCalculate(false)) {
        state.SkipWithError("automatic calculation did not switch off");
        return;
    }
    state.counters["surfaces"] = surfaces;
    state.counters["arrays"] = kEditArrays;
    state.counters["auto"] = automatic ? 1 : 0;
    figures.report(state);
}

void SpeakerTab(benchmark::State& state)
{
    Program* p = programOrSkip(state);
    if (!p)
        return;
    const int surfaces = int(state.range(0));
    VenueTabAdapter& adapter = p->venueAdapter();
    if (!openGridCopied(state, *p, surfaces, kSwitchArrays))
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
// Without automatic calculation first: their figures come from a window that
// has not shown the loudspeakers tab yet.
BENCHMARK(Edits)
    ->ArgNames({"surfaces", "auto"})
    ->Args({600, 0})
    ->Args({1200, 0})
    ->Args({600, 1})
    ->Args({1200, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// After Edits, which switch automatic calculation on and off again.
BENCHMARK(SelectAll)->ArgName("surfaces")->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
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
