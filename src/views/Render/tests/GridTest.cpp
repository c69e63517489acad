/*
 * Tests the background-grid arithmetic and the grid entity that uses it. GridStep picks a round
 * line spacing from the length a label needs, FirstLineAndCount and SteppedPoints place the lines,
 * and FormatGridLabel writes their numbers. GridEntity applies all of these to a Viewport:
 * UpdateLabels must run first and works out margins, steps and label items from the viewport, and
 * only after it can RebuildGeometry build lines, bands and the label piece. The setters are
 * checked for marking the entity dirty only when something really changes.
 */
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GridEntity.h"
#include "src/views/Render/GridLayout.h"
#include "src/views/Render/PixelRange.h"
#include "src/views/Render/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quanvel;
using math::Vec3;
using view::GridEntity;
using view::Viewport;
namespace grid = view::grid;

namespace {

// The family the grid entity is made with; PlanGrid::measure uses the same family and point size,
// so the expected margins come from the same measurements the entity makes.
const QString kFamily = QStringLiteral("\"Montserrat\"");

TEST(ViewGrid, StepIsTheFirstRoundLengthNotBelowTheNeed)
{
    struct Case
    {
        double length;
        bool metric;
        double step;
    };
    // A length that is already a round step keeps it (0.1, 1000, one foot), and one just above
    // moves to the next (0.10001 gives 0.2, 1000.5 gives 2000). Lengths below 0.1 m still give
    // 0.1. Imperial steps are whole feet given in metres, so 5 ft appears as 5 * 0.3048.
    const Case cases[] = {
        {60.0 / 50, true, 2},       // a 60-pixel label at 50 px/m
        {60.0 / 1000, true, 0.1},   // ... at 1000 px/m
        {0.1, true, 0.1},           {0.10001, true, 0.2}, {0.001, true, 0.1}, {7, true, 10},
        {1000, true, 1000},         {1000.5, true, 2000}, {2500, true, 4000}, {16000.1, true, 32000},
        {1.2, false, 5 * 0.3048},   // 3.94 ft: 5 ft
        {0.3048, false, 0.3048},    // exactly one foot
        {400, false, 2000 * 0.3048} // 1312 ft
    };
    for (const Case& c : cases)
        EXPECT_NEAR(grid::GridStep(c.length, c.metric), c.step, 1e-12) << c.length << (c.metric ? " m" : " ft");
}

TEST(ViewGrid, FirstLineIsOneStepInFromAMultiple)
{
    struct Case
    {
        double start, end, step, first;
        int count;
    };
    const Case cases[] = {
        {2, 10, 2, 2, 3},      // lines at 4, 6, 8, 10
        {2.5, 10, 2, 1.5, 3},  // 4, 6, 8, 10
        {-3, 3, 2, 1, 2},      // -2, 0, 2
        {-4, -1, 2, 2, 0},     // -2
        {0, 1, 2, 2, 0},       // the first line lies outside: count 0, one point
    };
    for (const Case& c : cases) {
        const grid::FirstAndCount fc = grid::FirstLineAndCount(c.start, c.end, c.step);
        EXPECT_NEAR(fc.first, c.first, 1e-12) << c.start;
        EXPECT_EQ(fc.count, c.count) << c.start;
    }
    // A reversed range gives a negative count; SteppedPoints, tested next, makes no call for a
    // negative count.
    EXPECT_LT(grid::FirstLineAndCount(5, 1, 2).count, 0); // empty range
}

TEST(ViewGrid, SteppedPointsCallCountPlusOneTimesOrNever)
{
    std::vector<Vec3> points;
    auto collect = [&](const Vec3& p) { points.push_back(p); };
    // Starting 1.5 along y and stepping 2, count 2 gives count + 1 = 3 points, at y 1.5, 3.5 and
    // 5.5.
    grid::SteppedPoints({0, 0, 0}, {0, 10, 0}, 1.5, 2, 2, collect);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[2].y, 5.5);
    points.clear();
    // A negative count and a count of 10001 both give no call at all.
    grid::SteppedPoints({0, 0, 0}, {1, 0, 0}, 1, 1, -1, collect);
    grid::SteppedPoints({0, 0, 0}, {1, 0, 0}, 1, 1, 10001, collect);
    EXPECT_TRUE(points.empty());
}

TEST(ViewGrid, LabelsCountInMetresOrFeetWithoutMinusZero)
{
    struct Case
    {
        double value, step;
        bool metric;
        const char* text;
    };
    // The decimals follow the step: step 0.1 gives one decimal, so -0.01 reads 0.0. Rounding hides
    // float noise such as 0.30000001, and a value that rounds to zero loses its minus sign.
    // Imperial values are metres shown in feet, so 1.524 m reads 5.
    const Case cases[] = {
        {2, 2, true, "2"},        {4, 2, true, "4"},      {0.1, 0.1, true, "0.1"},   {0.30000001, 0.1, true, "0.3"},
        {-0.2, 0.1, true, "-0.2"}, {-0.0001, 1, true, "0"}, {-0.01, 0.1, true, "0.0"}, {1.524, 1.524, false, "5"},
        {-3.048, 1.524, false, "-10"}, {0.03048, 0.03048, false, "0.1"}, {4000, 4000, true, "4000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid::FormatGridLabel(c.value, c.step, c.metric).toStdString(), c.text) << c.value;
}

// A plan viewport of the given size and zoom, with the camera at the origin.
struct PlanGrid
{
    PlanGrid(int width, int height, double ppm)
    {
        viewport.SetWindowSize(width, height);
        viewport.setPixelsPerMeter(ppm);
        g.setLabels("X", "Y", "PLAN VIEW");
        g.setColors(QColor(140, 140, 140), QColor(140, 140, 140), QColor(20, 20, 20));
    }
    QSize measure(const QString& text) const { return grid::MeasureText(kFamily, 9, text, false); }

    Viewport viewport;
    // Point size 9 matches the size measure uses.
    GridEntity g{"Background grid", kFamily, 9, 6};
};

TEST(ViewGrid, LayoutKeepsMarginsForTheLabelsAndStepsByTheWidestLabel)
{
    PlanGrid p(400, 300, 50);
    // With no layout yet the rebuild fails and leaves the entity with no pieces.
    EXPECT_FALSE(p.g.RebuildGeometry()); // nothing before the first layout
    EXPECT_TRUE(p.g.geometries().empty());
    p.g.UpdateLabels(p.viewport);
    ASSERT_TRUE(p.g.labelsReady());

    // The expected margins are built from the widest label the left margin is sized for, the
    // title's height, and the padded axis name.
    const QSize ls = p.measure(QStringLiteral("-10000.0")), ts = p.measure(QStringLiteral("PLAN VIEW"));
    const QSize hs = p.measure(QStringLiteral(" X "));
    const QMargins m = p.g.margins();
    EXPECT_EQ(m.left(), 3 + ls.width() + 8);
    EXPECT_EQ(m.top(), 3 + ts.height() + 5);
    EXPECT_EQ(m.right(), hs.width() + 6);
    EXPECT_EQ(m.bottom(), 3 + ls.height() + 3);
    // Vertical lines are spaced so the widest label fits between them: its pixel width is turned
    // into metres at 50 px/m. Horizontal lines need only 1.2 label heights, because their labels
    // stand one above another in the left margin.
    EXPECT_DOUBLE_EQ(p.g.verticalStep(), grid::GridStep(ls.width() / 50.0, true));
    EXPECT_DOUBLE_EQ(p.g.horizontalStep(), grid::GridStep(1.2 * ls.height() / 50.0, true));

    // The corners sit on the margins, 2500 m beyond the view plane through the origin.
    EXPECT_EQ(p.viewport.WorldToScreen(p.g.corner(0) + Vec3(1e-6, -1e-6, 0)), QPoint(m.left(), m.top()));
    // Corner 2 is the opposite corner, on the last pixel column and row inside the right and
    // bottom margins. The 1e-6 nudge toward the inside keeps a corner that falls exactly on a
    // pixel boundary from rounding into the next pixel.
    EXPECT_EQ(p.viewport.WorldToScreen(p.g.corner(2) + Vec3(1e-6, -1e-6, 0)),
              QPoint(400 - m.right() - 1, 300 - m.bottom() - 1));
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(p.g.corner(i).z, -2500);

    // The first vertical line is one step in from the left edge, at a multiple of the step.
    const double firstX = p.g.corner(0).x + p.g.verticalFirst();
    // The first line lies in (corner, corner + step] and on a whole multiple of the step, as
    // FirstLineAndCount promises.
    EXPECT_GT(firstX, p.g.corner(0).x);
    EXPECT_LE(firstX, p.g.corner(0).x + p.g.verticalStep() + 1e-9);
    EXPECT_NEAR(std::remainder(firstX, p.g.verticalStep()), 0, 1e-9);
}

TEST(ViewGrid, TickLabelsNameTheLinesAndStandCentredOnThem)
{
    PlanGrid p(400, 300, 50);
    p.g.UpdateLabels(p.viewport);
    const auto& items = p.g.labels()->items();
    // Items come in order: the two axis names and the title first, then one label per vertical
    // line, then one per horizontal line.
    const int vertical = p.g.verticalCount() + 1, horizontal = p.g.horizontalCount() + 1;
    ASSERT_EQ(int(items.size()), 3 + vertical + horizontal);
    EXPECT_TRUE(p.g.labels()->overlay);
    EXPECT_EQ(items[0].text, " X ");
    EXPECT_EQ(items[1].text, " Y ");
    EXPECT_EQ(items[2].text, "PLAN VIEW");
    EXPECT_EQ(items[2].colour, QColor(140, 140, 140));
    EXPECT_EQ(items[2].pointSize, 9);
    const QSize ls = p.measure(QStringLiteral("-10000.0"));
    for (int i = 0; i < vertical; ++i) {
        const auto& item = items[std::size_t(3 + i)];
        const double x = p.g.corner(0).x + p.g.verticalFirst() + i * p.g.verticalStep();
        EXPECT_EQ(item.text, grid::FormatGridLabel(x, p.g.verticalStep(), true));
        // Bottom labels stand at y 296, four pixels above the window's lower edge.
        EXPECT_EQ(item.y, 300 - 4);
        const int lineX = p.viewport.WorldToScreen({x, 0, 0}).x();
        // Centred on its line: the line's pixel x minus half the text width.
        EXPECT_EQ(item.x, lineX - p.measure(item.text).width() / 2);
    }
    for (int i = 0; i < horizontal; ++i) {
        const auto& item = items[std::size_t(3 + vertical + i)];
        const double y = p.g.corner(3).y + p.g.horizontalFirst() + i * p.g.horizontalStep();
        EXPECT_EQ(item.text, grid::FormatGridLabel(y, p.g.horizontalStep(), true));
        const QSize size = p.measure(item.text);
        EXPECT_EQ(item.x + size.width(), 3 + ls.width()); // right-aligned in the left margin
        // Vertically the label is placed half its height below the line's pixel row.
        EXPECT_EQ(item.y, p.viewport.WorldToScreen({0, y, 0}).y() + size.height() / 2);
    }
}

// A view framing a venue far from the origin (a surface read at 1e12 m, or
// at 1e100 m and zoomed out to fit) still lays its labels out on the screen's
// side of the pixel limit, with no arithmetic beyond an int.
TEST(ViewGrid, LabelsOfAViewFarFromTheOriginStayWithinThePixelLimit)
{
    const struct
    {
        Vec3 centre;
        double ppm;
    } cases[] = {{{1e12, 0, 0}, 50}, {{1e12, -1e12, 0}, 0.001}, {{1e100, 0, 0}, 0.001}, {{-1e100, 1e100, 0}, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre.x);
        PlanGrid p(400, 300, c.ppm);
        p.viewport.camera().LookAt(c.centre + Vec3(0, 0, 5000), c.centre, {0, 1, 0});
        // The projection is updated after the camera moves, so that UpdateLabels and WorldToScreen
        // see the new framing.
        p.viewport.UpdateProjection();
        p.g.UpdateLabels(p.viewport);
        ASSERT_TRUE(p.g.labelsReady());
        for (const auto& item : p.g.labels()->items()) {
            // Positions may run up to 1e4 pixels past the limit, but no further.
            EXPECT_LE(std::abs(item.x), view::kPixelLimit + 1e4) << item.text.toStdString();
            EXPECT_LE(std::abs(item.y), view::kPixelLimit + 1e4) << item.text.toStdString();
        }
        // The geometry can still be built after such a layout.
        EXPECT_TRUE(p.g.RebuildGeometry());
    }
}

TEST(ViewGrid, SmallWindowsDropTheTickLabelsThatDoNotFit)
{
    PlanGrid tiny(300, 20, 50); // no room for bottom labels; the area is shorter than a label
    tiny.g.UpdateLabels(tiny.viewport);
    // Only the two axis names and the title are left.
    EXPECT_EQ(tiny.g.labels()->items().size(), 3u);

    PlanGrid empty(0, 100, 50);
    empty.g.UpdateLabels(empty.viewport);
    // A window of zero width gets no layout at all.
    EXPECT_FALSE(empty.g.labelsReady());
}

TEST(ViewGrid, GeometryHoldsLinesMarkerAndMarginBands)
{
    PlanGrid p(400, 300, 50);
    p.g.UpdateLabels(p.viewport);
    ASSERT_TRUE(p.g.RebuildGeometry());
    const auto& pieces = p.g.geometries();
    // There are exactly three pieces: grid lines, filled bands, and the label piece, which is the
    // very object labels() returns.
    ASSERT_EQ(pieces.size(), 3u);
    auto* lines = dynamic_cast<opengl::GeometryGL*>(pieces[0].get());
    auto* bands = dynamic_cast<opengl::GeometryGL*>(pieces[1].get());
    ASSERT_TRUE(lines && bands);
    EXPECT_EQ(pieces[2], p.g.labels());
    EXPECT_EQ(lines->mode(), opengl::GeometryGL::ModeLines);
    // Six vertices per screen-space line: four outline lines plus count + 1 lines along each axis.
    EXPECT_EQ(lines->vertexCount(), 6 * (4 + p.g.verticalCount() + 1 + p.g.horizontalCount() + 1));
    EXPECT_DOUBLE_EQ(lines->lineWidth(), 0.75);
    EXPECT_FALSE(lines->transparent);
    EXPECT_EQ(bands->mode(), opengl::GeometryGL::ModeTriangles);
    // The first 3 * 13 * 6 vertices are the origin marker, and the last 4 * 6 are one quad per
    // margin band.
    EXPECT_EQ(bands->vertexCount(), 3 * 13 * 6 + 4 * 6);
    EXPECT_FALSE(bands->transparent);
    // The origin marker: 3 pixels across, 1 m nearer than the grid lines.
    const float* v = bands->vertices().data();
    EXPECT_NEAR(v[0], 3.0 / 50, 1e-6);
    EXPECT_NEAR(v[2], -2499, 1e-3);
    EXPECT_NEAR(v[6], 0xD9 / 255.0, 1e-6); // "#D9A400"
    EXPECT_NEAR(v[7], 0xA4 / 255.0, 1e-6);
    // The bands lie 3500 m before the view plane, the outline 20 m nearer still.
    const float* band = v + 3 * 13 * 6 * opengl::GeometryGL::kFloatsPerVertex;
    EXPECT_NEAR(band[2], 3500, 1e-3);
    // The first line vertex belongs to the outline at 3520, 20 m nearer than the bands.
    EXPECT_NEAR(lines->vertices()[2], 3520, 1e-3);
}

TEST(ViewGrid, ModeColoursAndLabelsMarkDirtyOnlyOnChange)
{
    PlanGrid p(400, 300, 50);
    p.g.UpdateLabels(p.viewport);
    // The flag is cleared so that each setter below shows only its own effect.
    p.g.setDirty(false);
    p.g.setGridMode(true);
    p.g.setColors(QColor(140, 140, 140), QColor(140, 140, 140), QColor(20, 20, 20));
    // Setting the mode and colours to the values they already have leaves the entity clean.
    EXPECT_FALSE(p.g.isDirty());
    p.g.setLabels("X", "Y", "PLAN VIEW"); // always
    EXPECT_TRUE(p.g.isDirty());
    p.g.setDirty(false);
    p.g.setGridMode(false);
    // Switching to imperial marks the entity dirty, and it must be laid out again for its steps to
    // change.
    EXPECT_TRUE(p.g.isDirty());
    p.g.UpdateLabels(p.viewport);
    // Imperial: the labels count in feet on a step of whole feet.
    const double stepFeet = p.g.verticalStep() / 0.3048;
    EXPECT_NEAR(stepFeet, std::round(stepFeet), 1e-9);
    const auto& bottom = p.g.labels()->items()[3];
    const double x = p.g.corner(0).x + p.g.verticalFirst();
    EXPECT_EQ(bottom.text, grid::FormatGridLabel(x, p.g.verticalStep(), false));
}

} // namespace
