// Many SPL maps taking their first results together are built over several
// frames, each within the frame's budget, shown maps first; hidden ones wait
// until they are shown; in the end every map shows its levels. So are the
// handle adorners of a large selection after a zoom.
#include "src/views/Adapters/SplColorScale.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/FramePacer.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/tests/HandLevels.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/tests/GlTestSupport.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace quanvel;
using test::ShownView;

namespace {

constexpr int kMapColumns = 30;
constexpr int kMapRows = 4;
constexpr double kMapStep = 0.2;

// A map of columns x rows points step apart with its lower left corner at (x, y), every point at one level.
std::shared_ptr<view::FieldEntity> makeMap(int k, double x, double y, double level, const SplColorScale& scale,
                                           int columnCount = kMapColumns, int rowCount = kMapRows,
                                           double step = kMapStep)
{
    auto map = std::make_shared<view::FieldEntity>("FieldEntity for Surface " + std::to_string(k));
    std::vector<math::Vec3> points;
    std::vector<int> columns, rows;
    std::vector<std::array<int, 3>> triangles;
    for (int i = 0; i < rowCount; ++i)
        for (int j = 0; j < columnCount; ++j) {
            points.push_back({x + j * step, y + i * step, 0});
            columns.push_back(j);
            rows.push_back(i);
        }
    for (int i = 0; i + 1 < rowCount; ++i)
        for (int j = 0; j + 1 < columnCount; ++j) {
            const int a = j + i * columnCount;
            triangles.push_back({a, a + 1, a + 1 + columnCount});
            triangles.push_back({a, a + 1 + columnCount, a + columnCount});
        }
    map->SetGeometry(points, triangles, columns, rows, columnCount, rowCount);
    test::handLevels(*map, std::vector<double>(points.size(), level), 74, 116, ColorFunctionOf(scale));
    return map;
}

struct BudgetFrame
{
    std::size_t work;
    int shownBuilt, hiddenBuilt;
};

TEST(ViewRebuildBudget, ManyMapsTakingTheirFirstResultsTogetherAreBuiltOverFramesShownOnesFirst)
{
    ShownView shown(640, 400, 20);
    ASSERT_TRUE(shown.ready());
    SplColorScale scale;
    scale.setRange(80, 110);

    // Twelve maps, 6 m x 0.6 m, in three columns and four rows; the last two hidden.
    constexpr int kMaps = 12, kHidden = 2;
    std::vector<std::shared_ptr<view::FieldEntity>> maps;
    std::vector<math::Vec3> centres;
    std::vector<double> levels;
    shown.view.doneCurrent();
    for (int k = 0; k < kMaps; ++k) {
        const double x = -14 + (k % 3) * 10, y = -8 + (k / 3) * 4;
        levels.push_back(80 + 2.5 * k);
        maps.push_back(makeMap(k, x, y, levels.back(), scale));
        centres.push_back({x + kMapColumns * kMapStep / 2, y + kMapRows * kMapStep / 2, 0});
        if (k >= kMaps - kHidden)
            maps.back()->setVisible(false);
    }
    const std::size_t oneMap = maps.front()->RebuildWork();
    ASSERT_GT(oneMap, 0u);
    view::Renderer& renderer = shown.view.renderer();
    renderer.SetRebuildBudget({3 * oneMap, std::chrono::milliseconds(60000)});

    const auto built = [&](bool visible) {
        return int(std::count_if(maps.begin(), maps.end(), [&](const auto& map) {
            return map->isVisible() == visible && !map->isDirty();
        }));
    };
    std::vector<BudgetFrame> frames;
    QObject::connect(&shown.view, &QOpenGLWidget::frameSwapped, [&] {
        frames.push_back({renderer.lastFrameWork(), built(true), built(false)});
    });
    for (const auto& map : maps)
        shown.view.addEntity(map);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built(true) == kMaps - kHidden; }, 10000));
    shown.settle();

    // No frame built more than three maps, so the ten shown took four frames
    // at least; the hidden ones were never built.
    ASSERT_FALSE(frames.empty());
    int before = 0, building = 0;
    for (const BudgetFrame& f : frames) {
        EXPECT_LE(f.work, 3 * oneMap);
        EXPECT_LE(f.shownBuilt - before, 3);
        EXPECT_EQ(f.hiddenBuilt, 0);
        building += f.shownBuilt > before ? 1 : 0;
        before = f.shownBuilt;
    }
    EXPECT_GE(building, 4);
    EXPECT_EQ(built(false), 0);

    const auto colourOf = ColorFunctionOf(scale);
    const auto shows = [&](const QImage& frame, int k) {
        const QPoint p = shown.view.viewport().WorldToScreen(centres[std::size_t(k)]);
        const QColor c(frame.pixel(p)), e = colourOf(levels[std::size_t(k)]);
        return std::max({std::abs(c.red() - e.red()), std::abs(c.green() - e.green()),
                         std::abs(c.blue() - e.blue())}) <= 12;
    };
    QImage frame = shown.frame();
    for (int k = 0; k < kMaps; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shows(frame, k), k < kMaps - kHidden);
    }

    // Shown, the hidden maps are built and drawn.
    for (int k = kMaps - kHidden; k < kMaps; ++k)
        maps[std::size_t(k)]->setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built(true) == kMaps; }, 10000));
    shown.settle();
    frame = shown.frame();
    for (int k = 0; k < kMaps; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(shows(frame, k));
    }
}

// The handle adorners of a large selection count their vertices against the
// frame's budget: after a zoom, which sizes every handle anew, they are
// rebuilt over frames, none of which takes more than the budget, until every
// one has its handles at the new size.
TEST(ViewRebuildBudget, SelectionAdornersAreRebuiltAfterAZoomOverFramesWithinTheBudget)
{
    ShownView shown(640, 400, 20);
    ASSERT_TRUE(shown.ready());
    constexpr int kSurfaces = 12;
    std::vector<std::shared_ptr<view::QuadAdornerEntity>> adorners;
    for (int k = 0; k < kSurfaces; ++k) {
        const double x = -14 + (k % 4) * 7, y = -8 + (k / 4) * 6;
        auto surface = std::make_shared<view::QuadEntity>("Surface " + std::to_string(k), math::Vec3{x, y, 0},
                                                          math::Vec3{x + 5, y, 0}, math::Vec3{x + 5, y + 4, 0},
                                                          math::Vec3{x, y + 4, 0}, QColor(60, 170, 240), 1.2, 0.0);
        surface->setSelected(true);
        shown.view.addEntity(surface);
        adorners.push_back(std::make_shared<view::QuadAdornerEntity>(&shown.view.viewport(), surface, 1000.0, false));
    }
    for (const auto& adorner : adorners)
        shown.view.addEntity(adorner);
    shown.settle();
    const auto built = [&] {
        return int(std::count_if(adorners.begin(), adorners.end(), [](const auto& a) { return !a->isDirty(); }));
    };
    ASSERT_EQ(built(), kSurfaces);
    const double radius = adorners.front()->handles().front().radius;

    const std::size_t oneAdorner = adorners.front()->RebuildWork();
    ASSERT_GT(oneAdorner, 0u);
    view::Renderer& renderer = shown.view.renderer();
    renderer.SetRebuildBudget({3 * oneAdorner, std::chrono::milliseconds(60000)});
    std::vector<BudgetFrame> frames;
    QObject::connect(&shown.view, &QOpenGLWidget::frameSwapped,
                     [&] { frames.push_back({renderer.lastFrameWork(), built(), 0}); });
    shown.view.viewport().setPixelsPerMeter(40);
    EXPECT_EQ(built(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built() == kSurfaces; }, 10000));
    shown.settle();

    ASSERT_FALSE(frames.empty());
    int before = 0, building = 0;
    for (const BudgetFrame& f : frames) {
        EXPECT_LE(f.work, 3 * oneAdorner);
        EXPECT_LE(f.shownBuilt - before, 3);
        building += f.shownBuilt > before ? 1 : 0;
        before = f.shownBuilt;
    }
    EXPECT_GE(building, 4);
    // Twice the zoom: handles of the same pixels, half the metres.
    for (const auto& adorner : adorners)
        EXPECT_DOUBLE_EQ(adorner->handles().front().radius, radius / 2);
}

// A map of 30 m x 20 m at 1 m, 31 x 21 points, as a venue surface's (drawn smaller).
std::shared_ptr<view::FieldEntity> makeSurfaceMap(int k, const SplColorScale& scale)
{
    return makeMap(k, -15 + (k % 20) * 1.5, -10 + (k / 20) * 1.0, 80.0 + k % 30, scale, 31, 21, 0.05);
}

// Hundreds of maps of venue surfaces taking their results together are all
// drawn within a few frames: the display does not trail the results by the
// dozens of frames a map's storage of six vertices per triangle cost.
TEST(ViewRebuildBudget, HundredsOfSurfaceMapsTakingTheirResultsTogetherAreDrawnWithinAFewFrames)
{
    ShownView shown(640, 400, 20);
    ASSERT_TRUE(shown.ready());
    SplColorScale scale;
    scale.setRange(80, 110);
    shown.view.doneCurrent();
    constexpr int kMaps = 300;
    std::vector<std::shared_ptr<view::FieldEntity>> maps;
    for (int k = 0; k < kMaps; ++k)
        maps.push_back(makeSurfaceMap(k, scale));
    // The budget's work alone counts here; its time limit has a test of its own.
    view::Renderer& renderer = shown.view.renderer();
    renderer.SetRebuildBudget({view::Renderer::kDefaultRebuildBudget.work, std::chrono::milliseconds(60000)});
    const auto allDrawn = [&] {
        return std::all_of(maps.begin(), maps.end(), [&](const auto& map) {
            return !map->isDirty() && map->IsDrawnBy(shown.view.uniqueId());
        });
    };
    int frames = 0;
    bool drawnAtSwap = false;
    QObject::connect(&shown.view, &QOpenGLWidget::frameSwapped, [&] {
        ++frames;
        drawnAtSwap = allDrawn();
    });
    for (const auto& map : maps)
        shown.view.addEntity(map);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnAtSwap; }, 30000));
    EXPECT_LE(frames, 10);

    // New results for all of them, as a recalculation brings: values only.
    for (int k = 0; k < kMaps; ++k)
        test::handLevels(*maps[std::size_t(k)], std::vector<double>(31 * 21, 100.0 - k % 30), 74, 116,
                         ColorFunctionOf(scale));
    frames = 0;
    drawnAtSwap = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnAtSwap; }, 30000));
    EXPECT_LE(frames, 4);
}

// Under a stream of results that keeps some maps changing, the others are
// rebuilt in their turn: the one out of date longest comes first.
TEST(ViewRebuildBudget, UnderAStreamOfResultsEveryEntityIsRebuiltInTurn)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    constexpr int kEntities = 10, kStreamed = 3;
    std::vector<std::shared_ptr<test::PieceEntity>> entities;
    for (int k = 0; k < kEntities; ++k) {
        entities.push_back(std::make_shared<test::PieceEntity>("Map " + std::to_string(k)));
        entities.back()->work = 1;
        entities.back()->add(test::quad(-1 + 0.2 * k, -1, -0.9 + 0.2 * k, 1, 0, Qt::red));
    }
    // One rebuild a frame.
    shown.view.renderer().SetRebuildBudget({1, std::chrono::milliseconds(60000)});
    // After every frame the first three have new results again.
    int frames = 0;
    std::vector<int> firstBuiltAt(kEntities, -1);
    QObject::connect(&shown.view, &QOpenGLWidget::frameSwapped, [&] {
        ++frames;
        for (int k = 0; k < kEntities; ++k)
            if (firstBuiltAt[std::size_t(k)] < 0 && entities[std::size_t(k)]->rebuilds > 0)
                firstBuiltAt[std::size_t(k)] = frames;
        for (int k = 0; k < kStreamed; ++k)
            entities[std::size_t(k)]->markDirty();
    });
    for (const auto& e : entities)
        shown.view.addEntity(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames >= 2 * kEntities; }, 20000));
    for (int k = 0; k < kEntities; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(firstBuiltAt[std::size_t(k)], 1);
        EXPECT_LE(firstBuiltAt[std::size_t(k)], kEntities + 1);
    }
    // The streamed ones go on being rebuilt, one after another with the rest.
    for (int k = 0; k < kStreamed; ++k)
        EXPECT_GE(entities[std::size_t(k)]->rebuilds, 2);
    entities.clear();
    shown.view.renderer().SetRebuildBudget(view::Renderer::kDefaultRebuildBudget);
}

// An entity whose rebuild keeps the thread busy for a while.
template <int RebuildMs>
class BusyEntity : public test::PieceEntity
{
public:
    using test::PieceEntity::PieceEntity;
    bool RebuildGeometry() override
    {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < kRebuildMs) {
        }
        return test::PieceEntity::RebuildGeometry();
    }
    static constexpr int kRebuildMs = RebuildMs;
};

// The budget's time limit as it stands: entities whose rebuilds take 3 ms
// each are built at most three to a frame (the third starts at 6 ms).
TEST(ViewRebuildBudget, AFramesRebuildsStopOnceTheyTook8Milliseconds)
{
    ASSERT_EQ(view::Renderer::kDefaultRebuildBudget.time, std::chrono::milliseconds(8));
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    using Busy = BusyEntity<3>;
    constexpr int kEntities = 10;
    std::vector<std::shared_ptr<Busy>> entities;
    for (int k = 0; k < kEntities; ++k) {
        entities.push_back(std::make_shared<Busy>("Busy " + std::to_string(k)));
        entities.back()->work = 1;
        entities.back()->add(test::quad(-1 + 0.2 * k, -1, -0.9 + 0.2 * k, 1, 0, Qt::red));
    }
    const auto built = [&] {
        return int(std::count_if(entities.begin(), entities.end(), [](const auto& e) { return e->rebuilds > 0; }));
    };
    std::vector<int> perFrame;
    int before = 0;
    QObject::connect(&shown.view, &QOpenGLWidget::frameSwapped, [&] {
        perFrame.push_back(built() - before);
        before = built();
    });
    for (const auto& e : entities)
        shown.view.addEntity(e);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built() == kEntities; }, 10000));
    for (std::size_t i = 0; i < perFrame.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(perFrame[i], 3);
    }
}

// An entity whose rebuild takes 40 ms, changed again and again as a stream
// of results changes maps: after each frame the view pauses as long as the
// frame took, so frames take at most about half of the thread's time.
using SlowEntity = BusyEntity<40>;

TEST(ViewRebuildBudget, AFrameSlowerThanTheTimerIsFollowedByAPauseAsLongAsItTook)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto slow = std::make_shared<SlowEntity>("Slow");
    slow->add(test::quad(-1, -1, 1, 1, 0, Qt::red));
    shown.view.addEntity(slow);
    shown.settle();

    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] { slow->markDirty(); });
    changes.start(5);
    // From the end of one rebuild on, twelve frames more.
    const int first = slow->rebuilds;
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->rebuilds > first; }, 5000));
    QElapsedTimer elapsed;
    elapsed.start();
    const int start = slow->rebuilds;
    constexpr int kFrames = 12;
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow->rebuilds >= start + kFrames; }, 20000));
    const qint64 ms = elapsed.elapsed();
    changes.stop();
    EXPECT_LE(double(kFrames * SlowEntity::kRebuildMs), 0.65 * double(ms)) << kFrames << " frames in " << ms << " ms";
}

// Two views whose frames are slow, both changed again and again: their
// frames take turns, never two in one pass of the event loop, each followed
// by a pause, and neither view is left behind.
TEST(ViewRebuildBudget, TwoViewsWithSlowFramesTakeTurnsWithAPauseAfterEach)
{
    view::FramePacer::instance().reset();
    ShownView plan, side;
    ASSERT_TRUE(plan.ready());
    ASSERT_TRUE(side.ready());
    struct Frame
    {
        int view;
        qint64 start, end;
    };
    QElapsedTimer clock;
    clock.start();
    std::vector<Frame> frames;
    class TimedEntity : public SlowEntity
    {
    public:
        TimedEntity(int view, QElapsedTimer& clock, std::vector<Frame>& frames)
            : SlowEntity("Slow " + std::to_string(view)), m_view(view), m_clock(clock), m_frames(frames)
        {
        }
        bool RebuildGeometry() override
        {
            const qint64 start = m_clock.nsecsElapsed();
            const bool built = SlowEntity::RebuildGeometry();
            m_frames.push_back({m_view, start, m_clock.nsecsElapsed()});
            return built;
        }

    private:
        int m_view;
        QElapsedTimer& m_clock;
        std::vector<Frame>& m_frames;
    };
    std::shared_ptr<TimedEntity> slow[2] = {std::make_shared<TimedEntity>(0, clock, frames),
                                            std::make_shared<TimedEntity>(1, clock, frames)};
    ShownView* views[2] = {&plan, &side};
    for (int v = 0; v < 2; ++v) {
        slow[v]->add(test::quad(-1, -1, 1, 1, 0, Qt::red));
        views[v]->view.addEntity(slow[v]);
    }
    plan.settle();
    side.settle();

    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] {
        slow[0]->markDirty();
        slow[1]->markDirty();
    });
    changes.start(5);
    // Once both views have been slow twice, the pacing knows their frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 4; }, 5000));
    const std::size_t first = frames.size();
    constexpr std::size_t kFrames = 12;
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= first + kFrames; }, 20000));
    changes.stop();

    int perView[2] = {0, 0};
    for (std::size_t i = first; i < first + kFrames; ++i) {
        SCOPED_TRACE(i);
        ++perView[frames[i].view];
        // The pause after the frame before: at least most of its 40 ms, so
        // the two were not drawn in one pass.
        const double pauseMs = double(frames[i].start - frames[i - 1].end) / 1e6;
        EXPECT_GE(pauseMs, 0.65 * SlowEntity::kRebuildMs) << "view " << frames[i].view << " after view "
                                                         << frames[i - 1].view;
    }
    EXPECT_GE(perView[0], int(kFrames) / 3);
    EXPECT_GE(perView[1], int(kFrames) / 3);
}

} // namespace
