#include "src/views/Render/CursorOverride.h"
#include "src/views/Render/tests/OverrideCursorDepth.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using quanvel::view::CursorOverride;

TEST(ViewMouseHandler, CursorOverrideSetsOneCursorOnTheView)
{
    // A child widget, as a view is: a window keeps its cursor flag when unset.
    QWidget window;
    QWidget view(&window);
    CursorOverride cursor;
    cursor.setTarget(&view);
    EXPECT_FALSE(view.testAttribute(Qt::WA_SetCursor));

    cursor.setShape(Qt::SizeVerCursor);
    EXPECT_TRUE(cursor.isActive());
    EXPECT_EQ(view.cursor().shape(), Qt::SizeVerCursor);
    cursor.setShape(Qt::ClosedHandCursor);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);

    cursor.setRotateCursor();
    const QCursor rotate = view.cursor();
    EXPECT_EQ(rotate.shape(), Qt::BitmapCursor);
    const QPixmap picture = rotate.pixmap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), CursorOverride::kRotateCursorPixelRatio);
    // The hot spot is the picture's centre, in logical pixels.
    EXPECT_EQ(rotate.hotSpot(), QPoint(qRound(picture.width() / 1.75 / 2), qRound(picture.height() / 1.75 / 2)));

    cursor.restore();
    EXPECT_FALSE(cursor.isActive());
    EXPECT_FALSE(view.testAttribute(Qt::WA_SetCursor));
    // Restoring again is harmless; the application's cursor was never touched.
    cursor.restore();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ViewMouseHandler, CursorOverrideWithoutViewUsesOneApplicationCursor)
{
    ASSERT_EQ(quanvel::test::overrideCursorDepth(), 0);
    {
        CursorOverride cursor;
        cursor.setShape(Qt::SizeVerCursor);
        cursor.setShape(Qt::SizeHorCursor);
        cursor.setRotateCursor();
        cursor.setShape(Qt::SizeAllCursor);
        // Every new cursor replaced the last: one entry on the stack, not four.
        EXPECT_EQ(quanvel::test::overrideCursorDepth(), 1);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
        cursor.restore();
        EXPECT_EQ(quanvel::test::overrideCursorDepth(), 0);
    }

    // A view that went away before its handler: nothing to undo on it, and
    // the application's cursor is left alone.
    CursorOverride cursor;
    auto view = std::make_unique<QWidget>();
    cursor.setTarget(view.get());
    cursor.setShape(Qt::SizeVerCursor);
    view.reset();
    cursor.setShape(Qt::SizeHorCursor);
    cursor.setRotateCursor();
    cursor.restore();
    EXPECT_EQ(quanvel::test::overrideCursorDepth(), 0);
}
