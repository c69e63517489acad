#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GLObjectKeeper.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/SelectionBoxEntity.h"
#include "src/views/Render/Renderer.h"
#include "src/views/Render/tests/GlTestSupport.h"
#include "testing/GlViewShown.h"
#include "testing/LogCapture.h"
#include "testing/MouseBeside.h"

#include <QOpenGLFunctions>
#include <QPainter>
#include <QOpenGLTexture>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <map>

using namespace quanvel;
using test::PieceEntity;
using test::ShownView;

namespace {

int countPixels(const QImage& image, const std::function<bool(QColor)>& match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(QColor(image.pixel(x, y))) ? 1 : 0;
    return n;
}

bool reddish(QColor c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool greenish(QColor c)
{
    return c.green() > 200 && c.red() < 60 && c.blue() < 60;
}

bool bluish(QColor c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

std::shared_ptr<PieceEntity> redQuadEntity()
{
    auto e = std::make_shared<PieceEntity>("Red quad");
    e->add(test::quad(0.3, 0.3, 1.3, 1.1, 0, Qt::red));
    return e;
}

TEST(ViewRender, DrawListStartsWithSelectionBoxAndGrid)
{
    view::VenueView3D view;
    const auto list = view.entities();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], view.selectionBox());
    EXPECT_EQ(list[1], view.grid());
    EXPECT_EQ(view.grid()->name(), "Background grid");
    EXPECT_EQ(view.selectionBox()->name(), "Selection box");
    EXPECT_EQ(view.backgroundColor(), QColor(20, 20, 20));

    view.addEntity(nullptr);
    EXPECT_EQ(view.entities().size(), 2u);
    auto a = std::make_shared<PieceEntity>("A");
    auto b = std::make_shared<PieceEntity>("B");
    view.addEntity(a);
    view.addEntity(a);
    view.insertEntityBefore(b, a);
    view.insertEntityBefore(b, std::make_shared<PieceEntity>("not listed"));
    EXPECT_EQ(view.entities(), (std::vector<view::EntityPtr>{view.selectionBox(), view.grid(), b, a, a}));
    view.removeEntity(a); // both entries
    EXPECT_FALSE(view.containsEntity(a));
    EXPECT_TRUE(view.containsEntity(b));
    EXPECT_EQ(view.entities().size(), 3u);

    // Removals in a row, with additions between them, keep the order of the
    // others; an entity added again goes last, and one inserted before
    // another is found again.
    auto c = std::make_shared<PieceEntity>("C");
    auto d = std::make_shared<PieceEntity>("D");
    auto e = std::make_shared<PieceEntity>("E");
    view.addEntity(c);
    view.addEntity(d);
    view.removeEntity(b);
    view.addEntity(e);
    view.removeEntity(d);
    view.addEntity(b);
    view.removeEntity(d);
    EXPECT_FALSE(view.containsEntity(d));
    EXPECT_EQ(view.entities(), (std::vector<view::EntityPtr>{view.selectionBox(), view.grid(), c, e, b}));
    view.insertEntityBefore(d, e);
    view.removeEntity(c);
    view.removeEntity(b);
    EXPECT_EQ(view.entities(), (std::vector<view::EntityPtr>{view.selectionBox(), view.grid(), d, e}));
    EXPECT_TRUE(view.containsEntity(d));
    EXPECT_FALSE(view.containsEntity(b));

    // Ordered by rank in the places the ranked entities hold, after a removal
    // left a hole; the unranked keep their places, equal ranks their order.
    auto f = std::make_shared<PieceEntity>("F");
    auto g = std::make_shared<PieceEntity>("G");
    view.addEntity(f);
    view.addEntity(c);
    view.addEntity(g);
    view.removeEntity(d);
    const std::map<const view::Entity*, std::int64_t> ranks = {{e.get(), 2}, {c.get(), 1}, {g.get(), 1}};
    const auto rank = [&ranks](const view::Entity& entity) -> std::int64_t {
        const auto found = ranks.find(&entity);
        return found == ranks.end() ? -1 : found->second;
    };
    view.orderEntities(rank);
    EXPECT_EQ(view.entities(), (std::vector<view::EntityPtr>{view.selectionBox(), view.grid(), c, f, g, e}));
    EXPECT_TRUE(view.containsEntity(e));
    view.removeEntity(g);
    EXPECT_EQ(view.entities(), (std::vector<view::EntityPtr>{view.selectionBox(), view.grid(), c, f, e}));
}

TEST(ViewRender, IdleViewDrawsNothingAndOneChangeGivesOneFrameAtOnce)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = redQuadEntity();
    shown.view.addEntity(e);
    shown.settle();
    // Counted as the view's own requests: under load the window system may
    // still expose the window once more, which is not the view drawing.
    const auto before = shown.view.repaintsRequested();
    QTest::qWait(view::VenueView3D::kRepaintIntervalMs * 8);
    EXPECT_EQ(shown.view.repaintsRequested(), before);

    const int framesBefore = shown.frames->count();
    e->setLocked(true);
    // Asked for on the next turn of the event loop, not at the timer's next tick.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown.view.repaintsRequested(), before + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.view.repaintsRequested() == before + 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > framesBefore; }));
    QTest::qWait(view::VenueView3D::kRepaintIntervalMs * 8);
    EXPECT_EQ(shown.view.repaintsRequested(), before + 1);
    EXPECT_TRUE(e->IsDrawnBy(shown.view.uniqueId()));
    EXPECT_FALSE(e->isDirty());
}

// A piece drawn once keeps its vertex buffer; vertices added later reach it.
TEST(ViewRender, APieceThatGrowsAfterItWasDrawnShowsItsNewVertices)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = std::make_shared<PieceEntity>("Growing");
    auto piece = test::quad(0.3, 0.3, 1.3, 1.1, 0, Qt::red);
    e->add(piece);
    shown.view.addEntity(e);
    shown.settle();
    EXPECT_GT(countPixels(shown.frame(), reddish), 1000);
    EXPECT_EQ(countPixels(shown.frame(), greenish), 0);

    piece->AddQuad({-1.3, -1.1, 0}, {-0.3, -1.1, 0}, {-0.3, -0.3, 0}, {-1.3, -0.3, 0}, Qt::green, true);
    const int before = shown.frames->count();
    e->markDirty();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > before; }));
    shown.settle();
    EXPECT_GT(countPixels(shown.frame(), reddish), 1000);
    EXPECT_GT(countPixels(shown.frame(), greenish), 1000);
}

TEST(ViewRender, InvisibleEntityIsRebuiltAndMarkedDrawnButNotDrawn)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = redQuadEntity();
    e->setVisible(false);
    shown.view.addEntity(e);
    shown.settle();
    EXPECT_GE(e->rebuilds, 1);
    EXPECT_FALSE(e->isDirty());
    EXPECT_TRUE(e->IsDrawnBy(shown.view.uniqueId()));
    EXPECT_EQ(countPixels(shown.frame(), reddish), 0);
    e->setVisible(true);
    EXPECT_GT(countPixels(shown.frame(), reddish), 1000);
}

TEST(ViewRender, FailedRebuildKeepsTheGLPiecesAndSkipsThePainterPieces)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = redQuadEntity();
    auto painted = std::make_shared<qpainter::GeometryQP>();
    painted->drawFunction = [](QPainter& p) { p.fillRect(150, 100, 30, 20, Qt::green); };
    e->add(painted);
    shown.view.addEntity(e);
    shown.settle();
    const QImage good = shown.frame();
    EXPECT_GT(countPixels(good, reddish), 1000);
    EXPECT_GE(countPixels(good, greenish), 500);

    e->rebuildSucceeds = false;
    const int before = e->rebuilds;
    e->markDirty();
    const QImage failed = shown.frame();
    EXPECT_TRUE(e->isDirty());
    EXPECT_GT(countPixels(failed, reddish), 1000);
    EXPECT_EQ(countPixels(failed, greenish), 0);
    // Tried again in the frames the view asks for by itself; one that keeps
    // failing stops asking, and the view comes to rest with it dirty.
    shown.settle();
    EXPECT_EQ(e->rebuilds, before + view::Renderer::kRebuildTries);
    EXPECT_TRUE(e->isDirty());
    EXPECT_TRUE(e->IsDrawnBy(shown.view.uniqueId()));
    // Any later frame tries it again.
    e->rebuildSucceeds = true;
    shown.frame();
    EXPECT_EQ(e->rebuilds, before + view::Renderer::kRebuildTries + 1);
    EXPECT_FALSE(e->isDirty());
    EXPECT_GE(countPixels(shown.frame(), greenish), 500);

    // A rebuild that fails once is made up for without any other change.
    e->failuresLeft = 1;
    e->markDirty();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e->isDirty(); }, 5000));
    EXPECT_EQ(e->failuresLeft, 0);
}

// The brightest red along a pixel column, over a few rows.
int brightestRed(const QImage& image, int x, int y0, int y1)
{
    int best = 0;
    for (int y = y0; y <= y1; ++y)
        best = std::max(best, QColor(image.pixel(x, y)).red());
    return best;
}

TEST(ViewRender, ScreenLinesKeepTheirPixelWidthAndThinOnesFade)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = std::make_shared<PieceEntity>("Lines");
    auto wide = std::make_shared<opengl::GeometryGL>();
    wide->AddLine({-0.8, 0.23, 0}, {0.8, 0.23, 0}, Qt::red, 3.0, {0, 0, 0});
    auto thin = std::make_shared<opengl::GeometryGL>();
    thin->AddLine({-0.8, -0.27, 0}, {0.8, -0.27, 0}, Qt::red, 0.5, {0, 0, 0});
    auto dot = std::make_shared<opengl::GeometryGL>();
    dot->AddLine({0.5, 0.8, 0}, {0.5, 0.8, 1}, Qt::red, 5.0, {0, 0, 0}); // along the view: no length on screen
    e->add(wide);
    e->add(thin);
    e->add(dot);
    shown.view.addEntity(e);
    shown.settle();
    const QImage image = shown.frame();
    // World y 0.23 is pixel row 78.5, y -0.27 row 103.5; column 95 is x -0.5.
    EXPECT_GE(brightestRed(image, 95, 70, 87), 250);
    const int faded = brightestRed(image, 95, 95, 112);
    EXPECT_GT(faded, 60);
    EXPECT_LT(faded, 200);
    // Wide lines are about their width across: full colour up to half a pixel
    // of antialiasing beyond each side.
    int fullRows = 0;
    for (int y = 70; y <= 87; ++y)
        fullRows += QColor(image.pixel(95, y)).red() >= 250 ? 1 : 0;
    EXPECT_GE(fullRows, 3);
    EXPECT_LE(fullRows, 5);
    EXPECT_LT(brightestRed(image, 145, 45, 55), 100); // the dot line left nothing around pixel (145, 50)
}

TEST(ViewRender, TransparentPiecesBlendOverOpaqueOnes)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = std::make_shared<PieceEntity>("Layers");
    e->add(test::quad(-0.2, -0.6, 0.8, 0.2, 1, QColor(0, 0, 255, 128), true)); // listed first, drawn later
    e->add(test::quad(-1, -1, 1, 1, 0, QColor(255, 0, 0)));
    shown.view.addEntity(e);
    shown.settle();
    const QColor mixed(shown.frame().pixel(140, 110)); // world (0.4, -0.4)
    EXPECT_NEAR(mixed.red(), 127, 3);
    EXPECT_NEAR(mixed.blue(), 128, 3);
}

TEST(ViewRender, DroppedEntityLeavesNoBufferOrTextureBehind)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = std::make_shared<PieceEntity>("Textured");
    auto piece = test::quad(0.3, 0.3, 1.3, 1.1, 0, Qt::red);
    shown.view.makeCurrent();
    QImage image(8, 8, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    piece->SetTexture(image);
    shown.view.doneCurrent();
    e->add(piece);
    shown.view.addEntity(e);
    shown.settle();
    const GLuint buffer = piece->vertexBufferId();
    ASSERT_TRUE(piece->texture());
    const GLuint texture = piece->texture()->textureId();
    ASSERT_NE(buffer, 0u);
    ASSERT_NE(texture, 0u);

    shown.view.makeCurrent();
    QOpenGLFunctions* gl = shown.view.context()->functions();
    ASSERT_TRUE(gl->glIsBuffer(buffer));
    ASSERT_TRUE(gl->glIsTexture(texture));
    shown.view.doneCurrent();

    // Dropped outside any paint, with no context current.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    shown.view.removeEntity(e);
    piece.reset();
    e.reset();
    EXPECT_EQ(opengl::GLObjectKeeper::KeptCount(), 2);

    const int before = shown.frames->count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > before; })); // the removal repaints
    EXPECT_EQ(opengl::GLObjectKeeper::KeptCount(), 0);
    shown.view.makeCurrent();
    EXPECT_FALSE(gl->glIsBuffer(buffer));
    EXPECT_FALSE(gl->glIsTexture(texture));
    shown.view.doneCurrent();
}

// A piece dropped while its context is current gives its buffer, emptied,
// to the next piece, which draws its own vertices with it; the buffers wait
// for reuse only as long as their context lives.
TEST(ViewRender, ADroppedPiecesBufferServesTheNextPiece)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    const int pooledBefore = opengl::GLObjectKeeper::RecycledCount();
    auto red = redQuadEntity();
    shown.view.addEntity(red);
    shown.settle();
    auto redPiece = std::dynamic_pointer_cast<opengl::GeometryGL>(red->geometries()[0]);
    const GLuint buffer = redPiece->vertexBufferId();
    ASSERT_NE(buffer, 0u);

    shown.view.makeCurrent();
    shown.view.removeEntity(red);
    redPiece.reset();
    red.reset();
    EXPECT_EQ(opengl::GLObjectKeeper::RecycledCount(), pooledBefore + 1);
    EXPECT_EQ(opengl::GLObjectKeeper::KeptCount(), 0);
    QOpenGLFunctions* gl = shown.view.context()->functions();
    ASSERT_TRUE(gl->glIsBuffer(buffer));
    GLint size = -1;
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 0) << "a waiting buffer keeps no vertices";
    shown.view.doneCurrent();

    auto green = std::make_shared<PieceEntity>("Green quad");
    auto greenPiece = test::quad(0.3, 0.3, 1.3, 1.1, 0, Qt::green);
    green->add(greenPiece);
    shown.view.addEntity(green);
    shown.settle();
    EXPECT_EQ(greenPiece->vertexBufferId(), buffer);
    EXPECT_EQ(opengl::GLObjectKeeper::RecycledCount(), pooledBefore);
    const QImage image = shown.view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countPixels(image, greenish), 1000);
    EXPECT_EQ(countPixels(image, reddish), 0);

    shown.view.makeCurrent();
    shown.view.removeEntity(green);
    greenPiece.reset();
    green.reset();
    shown.view.doneCurrent();
    EXPECT_EQ(opengl::GLObjectKeeper::RecycledCount(), pooledBefore + 1);
}

TEST(ViewRender, AViewGoingAwayFreesWhatWasMadeInItsContext)
{
    auto e = redQuadEntity();
    auto piece = std::dynamic_pointer_cast<opengl::GeometryGL>(e->geometries()[0]);
    {
        ShownView shown;
        ASSERT_TRUE(shown.ready());
        shown.view.makeCurrent();
        piece->SetTexture(QImage(4, 4, QImage::Format_RGBA8888));
        shown.view.doneCurrent();
        shown.view.addEntity(e);
        shown.settle();
        ASSERT_NE(piece->vertexBufferId(), 0u);
    }
    // The entity lives on; its objects went with the context instead of pointing into it.
    EXPECT_EQ(opengl::GLObjectKeeper::RecycledCount(), 0);
    EXPECT_EQ(piece->vertexBufferId(), 0u);
    EXPECT_EQ(piece->texture(), nullptr);
    EXPECT_EQ(piece->glContext(), nullptr);
    EXPECT_EQ(opengl::GLObjectKeeper::KeptCount(), 0);
}

TEST(ViewRender, PiecesThatCannotBeDrawnAreSkipped)
{
    test::LogCapture log;
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    auto e = std::make_shared<PieceEntity>("Odd pieces");
    auto raw = std::make_shared<opengl::GeometryGL>();
    raw->AddVertex({0, 0, 0}, {0, 0, 1}, Qt::red);
    raw->AddVertex({1, 0, 0}, {0, 0, 1}, Qt::red);
    raw->AddVertex({0, 1, 0}, {0, 0, 1}, Qt::red);
    e->add(raw);
    e->add(std::make_shared<opengl::GeometryGL>()); // empty: skipped without a word
    e->add(nullptr);
    shown.view.addEntity(e);
    shown.settle();
    EXPECT_EQ(countPixels(shown.frame(), reddish), 0);
    const auto texts = log.texts();
    EXPECT_GE(std::count(texts.begin(), texts.end(), "Unsupported GL render mode in DoOpenGLPass"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Shader was null"), 0);
}

TEST(ViewRender, GLErrorsAreReportedOncePerProcess)
{
    test::LogCapture log;
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    shown.view.makeCurrent();
    QOpenGLFunctions* gl = shown.view.context()->functions();
    gl->glEnable(0xFFFF); // GL_INVALID_ENUM
    opengl::CheckGLError();
    gl->glEnable(0xFFFF);
    opengl::CheckGLError();
    EXPECT_EQ(gl->glGetError(), GLenum(GL_INVALID_ENUM)); // the second was left alone
    shown.view.doneCurrent();
    const auto texts = log.texts();
    // Once per process: a repeat of this test in the same process (a program
    // run with --gtest_repeat) sees no report at all.
    static long reportsInThisProcess = 0;
    reportsInThisProcess += std::count(texts.begin(), texts.end(), "OpenGL error 1280");
    EXPECT_EQ(reportsInThisProcess, 1);
}

TEST(ViewRender, MouseAndWheelEventsAreCopiedIntoRecords)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    test::placeMouseBeside(shown.view.windowHandle(), QPoint(30, 40));
    std::vector<view::MouseEvent> events;
    QObject::connect(&shown.view, &view::VenueView3D::mouseEvent,
                     [&](const view::MouseEvent& me) { events.push_back(me); });
    // To the window, not the widget: the widget's move goes through the shared
    // display's pointer, which other tests on the same display move too.
    QTest::mouseMove(shown.view.windowHandle(), QPoint(30, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events.back().type, 5);
    EXPECT_EQ(events.back().buttons, 0);
    EXPECT_EQ(events.back().pos, QPointF(30, 40));

    events.clear();
    QTest::mousePress(&shown.view, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(50, 60));
    QTest::mouseRelease(&shown.view, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 60));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].modifiers, 9);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[0].buttons, 1);
    EXPECT_EQ(events[0].delta, 0);
    EXPECT_EQ(events[1].type, 3);
    EXPECT_EQ(events[1].modifiers, 4);
    EXPECT_EQ(events[1].buttons, 0);

    struct Wheel
    {
        Qt::KeyboardModifiers modifiers;
        int bits;
        int delta;
    };
    for (const Wheel w : {Wheel{Qt::ControlModifier | Qt::ShiftModifier, 5, 120}, Wheel{Qt::MetaModifier, 0, -240}}) {
        events.clear();
        QWheelEvent wheel(QPointF(10, 20), shown.view.mapToGlobal(QPoint(10, 20)), QPoint(), QPoint(0, w.delta),
                          Qt::NoButton, w.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&shown.view, &wheel);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, 31);
        EXPECT_EQ(events[0].modifiers, w.bits);
        EXPECT_EQ(events[0].delta, w.delta);
        EXPECT_EQ(events[0].pos, QPointF(10, 20));
        EXPECT_EQ(events[0].windowPos, QPointF());
        EXPECT_EQ(events[0].button, 0);
    }
}

TEST(ViewRender, GridModeChangeRepaintsWithImperialLabels)
{
    ShownView shown;
    ASSERT_TRUE(shown.ready());
    shown.settle();
    const int before = shown.frames->count();
    shown.view.setGridMode(false);
    EXPECT_TRUE(shown.view.grid()->isDirty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > before; }));
    EXPECT_FALSE(shown.view.grid()->metricGrid());
    const double stepFeet = shown.view.grid()->verticalStep() / 0.3048;
    EXPECT_NEAR(stepFeet, std::round(stepFeet), 1e-9);
}

// A view that is not shown paints nothing, so its timer must not lay out its
// grid or ask for frames that never come; shown again, it draws what changed
// meanwhile, laid out for the size it has then.
TEST(ViewRender, HiddenViewDoesNoWorkAndDrawsWhatChangedOnceShownAgain)
{
    QTabWidget tabs;
    auto* v = new view::VenueView3D;
    v->setGridLabels("X", "Y", "PLAN VIEW");
    v->viewport().camera().LookAt({0, 0, 5000}, {0, 0, 0}, {0, 1, 0});
    v->viewport().setPixelsPerMeter(50);
    tabs.addTab(v, "Plan");
    tabs.addTab(new QWidget, "Other");
    tabs.resize(300, 260);
    tabs.show();
    ASSERT_TRUE(test::shownWithContext(*v));
    QSignalSpy frames(v, &QOpenGLWidget::frameSwapped);
    auto e = std::make_shared<PieceEntity>("Changed while hidden");
    v->addEntity(e);
    const view::GridEntity& grid = *v->grid();
    // The grid's corners sit at its margins for the view's size, zoom and camera.
    auto laidOutForTheView = [&] {
        if (grid.isDirty() || v->viewport().isDirty() || v->viewport().camera().isDirty())
            return false;
        const QMargins m = grid.margins();
        const QPoint topLeft = v->viewport().WorldToScreen(grid.corner(0));
        const QPoint bottomRight = v->viewport().WorldToScreen(grid.corner(2));
        const QPoint bottomRightAtMargins(v->width() - m.right() - 1, v->height() - m.bottom() - 1);
        return (topLeft - QPoint(m.left(), m.top())).manhattanLength() <= 2
            && (bottomRight - bottomRightAtMargins).manhattanLength() <= 2;
    };

    struct Case
    {
        const char* what;
        std::function<void()> hide, show;
        double zoom;
        math::Vec3 corner;
        QColor colour;
        std::function<bool(QColor)> match;
    };
    const std::vector<Case> cases = {
        {"its tab switched away", [&] { tabs.setCurrentIndex(1); }, [&] { tabs.setCurrentIndex(0); },
         60, {-1.3, -1.1, 0}, Qt::green, greenish},
        {"hidden itself", [&] { v->hide(); }, [&] { v->show(); }, 50, {0.3, 0.3, 0}, Qt::blue, bluish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QTest::qWaitFor([&] { return e->IsDrawnBy(v->uniqueId()) && laidOutForTheView(); }));
        const QSize viewBefore = v->size();
        c.hide();
        ASSERT_FALSE(v->isVisible());
        // The window grows while the view is hidden: the view learns its
        // new size only when it is shown.
        QWidget* page = tabs.currentWidget();
        const QSize pageBefore = page->size();
        tabs.resize(tabs.size() + QSize(40, 30));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->size() == pageBefore + QSize(40, 30); }));

        const std::uint64_t layouts = grid.layoutCount(), requested = v->repaintsRequested();
        e->add(test::quad(c.corner.x, c.corner.y, c.corner.x + 1, c.corner.y + 0.8, 0, c.colour));
        e->markDirty();
        v->viewport().setPixelsPerMeter(c.zoom);
        QTest::qWait(view::VenueView3D::kRepaintIntervalMs * 8);
        EXPECT_EQ(grid.layoutCount(), layouts);
        EXPECT_EQ(v->repaintsRequested(), requested);
        EXPECT_FALSE(e->IsDrawnBy(v->uniqueId()));

        const int framesBefore = frames.count();
        c.show();
        ASSERT_TRUE(v->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return v->size() == viewBefore + QSize(40, 30); }));
        // Drawn by the view itself, before any grab below draws it.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return frames.count() > framesBefore && e->IsDrawnBy(v->uniqueId()); }));
        EXPECT_TRUE(QTest::qWaitFor(laidOutForTheView))
            << "grid " << grid.screenRect().width() << "x" << grid.screenRect().height() << " in a view "
            << v->width() << "x" << v->height();
        EXPECT_GT(countPixels(v->grabFramebuffer().convertToFormat(QImage::Format_RGB32), c.match), 1000);
    }
}

} // namespace
