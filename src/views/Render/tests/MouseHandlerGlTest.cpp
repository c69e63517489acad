// A handler on a real, shown view: the toolkit's own mouse and wheel events
// go through the view's records to the handler's actions and cursor. The
// events enter at the view's window, as the window system's would, so that
// the toolkit keeps track of the buttons held.
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/VenueMouseHandler.h"
#include "src/views/Render/tests/GlTestSupport.h"
#include "testing/MouseBeside.h"

#include <QApplication>
#include <QWheelEvent>

#include <algorithm>

using namespace quanvel;
using view::MouseAction;

TEST(ViewMouseHandler, RealMouseAndWheelEventsOnAView)
{
    test::ShownView shown; // 240 x 180 pixels, 50 pixels per metre, centred on the origin
    ASSERT_TRUE(shown.ready());
    view::VenueView3D& v = shown.view;
    auto floor = std::make_shared<view::QuadEntity>("Floor", math::Vec3{-1, -1, 0}, math::Vec3{1, -1, 0},
                                                    math::Vec3{1, 1, 0}, math::Vec3{-1, 1, 0}, Qt::red, 1.0, 0.0);
    floor->setDirty(false);
    v.addEntity(floor);

    std::vector<view::MouseEvent> records;
    std::vector<MouseAction> actions;
    std::vector<std::pair<double, QPointF>> zooms;
    view::VenueMouseHandler handler;
    auto helper = std::make_shared<view::MouseHelper>();
    helper->hitTest = [&](int x, int y) {
        const math::Ray ray = v.viewport().ScreenToRay(x, y);
        std::shared_ptr<view::HitPoint> best;
        for (const view::EntityPtr& e : v.entities()) {
            auto hit = e->HitTest(ray, e, std::max(0.001, v.viewport().pixelsPerMeter()));
            if (hit && (!best || hit->distance < best->distance))
                best = hit;
        }
        return best;
    };
    helper->zoomLevel = [] { return 10.0; };
    helper->setZoomLevel = [&](double level, QPointF at) { zooms.push_back({level, at}); };
    handler.setMouseHelper(helper);
    handler.setViewId(v.uniqueId());
    handler.cursor().setTarget(&v);
    QObject::connect(&v, &view::VenueView3D::mouseEvent, &handler, &view::MouseHandler::HandleMouseEvent);
    QObject::connect(&v, &view::VenueView3D::mouseEvent, [&](const view::MouseEvent& me) { records.push_back(me); });
    QObject::connect(&handler, &view::MouseHandler::MouseAction, [&](const MouseAction& a) { actions.push_back(a); });

    const QPoint onFloor(120, 90);
    const QPoint empty(220, 20);
    QWindow* window = v.windowHandle();
    ASSERT_NE(window, nullptr);
    // The view is a window here: an unset cursor reads as the arrow.
    const auto shape = [&] { return int(v.cursor().shape()); };
    const int normal = Qt::ArrowCursor;

    // Hovering the surface shows the move cursor.
    test::placeMouseBeside(window, onFloor);
    QTest::mouseMove(window, onFloor);
    EXPECT_EQ(shape(), int(Qt::SizeAllCursor));
    EXPECT_TRUE(actions.empty());

    // Drag it with the left button.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, onFloor);
    QTest::mouseMove(window, onFloor + QPoint(10, 5));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onFloor + QPoint(10, 5));
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].code, MouseAction::EntityPress);
    EXPECT_EQ(actions[0].entity, floor);
    EXPECT_EQ(actions[0].position, onFloor);
    EXPECT_EQ(actions[1].code, MouseAction::EntityMove);
    EXPECT_EQ(actions[1].delta, QPoint(10, 5));
    EXPECT_EQ(actions[2].code, MouseAction::EntityRelease);
    EXPECT_EQ(actions[2].viewId, v.uniqueId());
    EXPECT_EQ(shape(), normal);

    // Ctrl on empty space pans with the closed hand.
    actions.clear();
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, empty);
    EXPECT_EQ(shape(), int(Qt::ClosedHandCursor));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, empty);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].code, MouseAction::PanPress);
    EXPECT_TRUE(actions[0].ctrl);
    EXPECT_FALSE(actions[0].entity);
    EXPECT_EQ(actions[1].code, MouseAction::PanRelease);
    EXPECT_EQ(shape(), normal);

    // A Ctrl-click on the surface selects it; the right button drags like the left.
    actions.clear();
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, onFloor);
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, onFloor);
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].code, MouseAction::PanPress);
    EXPECT_EQ(actions[1].code, MouseAction::EntityPress);
    EXPECT_TRUE(actions[1].ctrl);
    EXPECT_EQ(actions[1].entity, floor);
    EXPECT_EQ(actions[2].code, MouseAction::EntityPress);
    EXPECT_FALSE(actions[2].ctrl);
    EXPECT_EQ(actions[3].code, MouseAction::EntityRelease);

    // One wheel notch down at level 10 asks for level 6 where the cursor is.
    QWheelEvent wheel(QPointF(onFloor), v.mapToGlobal(onFloor), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&v, &wheel);
    ASSERT_EQ(zooms.size(), 1u);
    EXPECT_DOUBLE_EQ(zooms[0].first, 6.0);
    EXPECT_EQ(zooms[0].second, QPointF(onFloor));

    // Every action came from a record of the view.
    const auto types = [&](int type) {
        return std::count_if(records.begin(), records.end(), [&](const view::MouseEvent& r) { return r.type == type; });
    };
    EXPECT_EQ(types(2), 4);
    EXPECT_EQ(types(3), 4);
    EXPECT_EQ(types(31), 1);
}
