// The processor on shown views that draw with OpenGL: the four views of the
// two work tabs in one window, as the test tool sees them. One window serves
// every case: a shown view costs a graphics context.
#include "src/views/Render/GridEntity.h"
#include "src/views/Squish/tests/ProcessorFixture.h"
#include "testing/GlViewShown.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace quanvel;
using namespace quanvel::test;

namespace {

::testing::AssertionResult drawn(view::VenueView3D& v)
{
    // A shown view with a context is not yet enough: the grid still has to lay out its labels and
    // build its pieces, so both are awaited for up to five seconds.
    const ::testing::AssertionResult shown = shownWithContext(v);
    if (!shown)
        return shown;
    if (!QTest::qWaitFor([&] { return v.grid()->labelsReady() && !v.grid()->geometries().empty(); }, 5000))
        return ::testing::AssertionFailure() << "the grid was never laid out and drawn";
    return ::testing::AssertionSuccess();
}

// Calls the method by name through Qt's meta-object system, the same path the test tool uses. An
// unknown name or argument list makes invokeMethod return false, which fails the case and leaves
// the result empty.
QString invoke(QObject* processor, const char* method, const QString& view, const QString& json)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(processor, method, Q_RETURN_ARG(QString, result), Q_ARG(QString, view),
                                          Q_ARG(QString, json)));
    return result;
}

// The one-argument form, for methods that take only a view name.
QString invoke(QObject* processor, const char* method, const QString& view)
{
    QString result;
    EXPECT_TRUE(QMetaObject::invokeMethod(processor, method, Q_RETURN_ARG(QString, result), Q_ARG(QString, view)));
    return result;
}

TEST(ProcessorOnShownViews, PixelsWorldPointsGridRectsAndDrawnPieces)
{
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* layout = new QGridLayout(central);
    window.setCentralWidget(central);
    // Made a child of the window, as in the fixture, so the processor can look the views up among
    // the window's descendants.
    auto* processor = new SquishCommandProcessor(&window);

    // The venue tab's and the loudspeakers tab's plan and side views.
    const struct
    {
        const char* name;
        math::Vec3 direction, up;
    } kinds[] = {{"openGLPlan", {0, 0, 1}, {0, 1, 0}},
                 {"openGLSide", {0, -1, 0}, {0, 0, 1}},
                 {"openGLPlanSpkr", {0, 0, 1}, {0, 1, 0}},
                 {"openGLSideSpkr", {0, -1, 0}, {0, 0, 1}}};
    std::vector<view::VenueView3D*> views;
    for (const auto& kind : kinds) {
        auto* v = new view::VenueView3D(central);
        v->setObjectName(QString::fromLatin1(kind.name));
        // Every camera aims at (3, 2, 1), not the origin, so the round trip below runs through
        // views whose centre is not the world origin.
        v->viewport().camera().LookAtFromDirection(kind.direction, {3, 2, 1}, kind.up, 100);
        v->viewport().setPixelsPerMeter(37);
        // Two columns: views 0 and 1 fill the first row, and views 2 and 3 the second.
        layout->addWidget(v, int(views.size()) / 2, int(views.size()) % 2);
        views.push_back(v);
    }
    auto triangle = std::make_shared<TriangleEntity>("fixture", QColor::fromRgbF(1, 0, 0.25, 0.5));
    // Only the venue side view gets the triangle; its entry is read back after the loop.
    views[1]->addEntity(triangle);
    window.resize(900, 700);
    window.show();
    for (view::VenueView3D* v : views)
        ASSERT_TRUE(drawn(*v)) << v->objectName().toStdString();
    // The triangle's pieces are built separately from the grid's, so they get their own wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !triangle->geometries().empty(); }, 5000));

    for (view::VenueView3D* v : views) {
        const QString name = v->objectName();
        SCOPED_TRACE(name.toStdString());
        // The sizes come from each viewport after layout, not from the 900 by 700 window, so they
        // differ per view.
        const int w = v->viewport().windowWidth(), h = v->viewport().windowHeight();
        ASSERT_GT(w, 100);
        ASSERT_GT(h, 100);

        // Pixel to world and back lands within one pixel.
        const QPoint pixels[] = {{0, 0}, {w / 2, h / 2}, {17, h - 5}, {w - 3, 29}, {w / 3, 2 * h / 3}};
        for (const QPoint& pixel : pixels) {
            SCOPED_TRACE(std::to_string(pixel.x()) + "," + std::to_string(pixel.y()));
            // The world answer keeps its z, and the whole object is passed back, so the reverse
            // conversion also sees that z.
            const QJsonObject world = parsed(invoke(processor, "realToWorldCordinates", name,
                                                    QStringLiteral("{\"x\":%1,\"y\":%2}").arg(pixel.x()).arg(pixel.y())));
            ASSERT_TRUE(world.contains("z"));
            const QJsonObject back = parsed(invoke(processor, "worldToRealCordinates", name,
                                                   QString::fromUtf8(QJsonDocument(world).toJson())));
            // Pixels are read as whole numbers, so rounding on the way back is allowed one pixel.
            EXPECT_LE(std::abs(back.value("x").toInt() - pixel.x()), 1);
            EXPECT_LE(std::abs(back.value("y").toInt() - pixel.y()), 1);
        }

        // The grid area as the grid last laid it out.
        const QMargins margins = v->grid()->margins();
        // The rectangle is the viewport minus the grid's margins. For example, a left margin of 40
        // in a 450-wide view gives x 40 and a width of 450 minus 40 minus the right margin.
        const QJsonObject rect = parsed(invoke(processor, "rectFor3DView", name));
        EXPECT_EQ(rect.value("x").toInt(), margins.left());
        EXPECT_EQ(rect.value("y").toInt(), margins.top());
        EXPECT_EQ(rect.value("width").toInt(), w - margins.left() - margins.right());
        EXPECT_EQ(rect.value("height").toInt(), h - margins.top() - margins.bottom());
        EXPECT_GT(margins.left(), 0);

        // Drawn pieces carry the buffers they were drawn from.
        const QJsonArray entities = parsed(invoke(processor, "getView3dObj", name)).value("entities").toArray();
        ASSERT_EQ(entities.size(), int(v->entities().size()));
        bool sawGrid = false;
        for (const QJsonValue& value : entities) {
            const QJsonObject e = value.toObject();
            if (e.value("name") != "Background grid")
                continue;
            sawGrid = true;
            const QJsonArray geos = e.value("geos").toArray();
            ASSERT_EQ(geos.size(), 2); // lines and margin bands; the labels are painted
            for (const QJsonValue& g : geos) {
                // A positive buffer id marks a piece that reached OpenGL; the unshown views in the
                // other cases report 0.
                EXPECT_GT(g.toObject().value("vertexBufferId").toInt(), 0);
                EXPECT_FALSE(g.toObject().value("vertices").toArray().isEmpty());
            }
        }
        EXPECT_TRUE(sawGrid);
    }

    // The triangle was the last entity added to the side view, so it is the last entry.
    const QJsonArray side = parsed(invoke(processor, "getView3dObj", "openGLSide")).value("entities").toArray();
    const QJsonObject fixture = side.last().toObject();
    ASSERT_EQ(fixture.value("name").toString(), "fixture");
    const QJsonObject piece = fixture.value("geos").toArray().first().toObject();
    EXPECT_GT(piece.value("vertexBufferId").toInt(), 0);
    const QJsonObject col = piece.value("vertices").toArray().first().toObject().value("col").toObject();
    // 255, 0 and 63 are written as hex digits in turn, with no leading zero for the 0; "hexa"
    // appends 127 as 7f.
    EXPECT_EQ(col.value("hex").toString(), "#ff03f");
    EXPECT_EQ(col.value("hexa").toString(), "#ff03f7f");
}

} // namespace
