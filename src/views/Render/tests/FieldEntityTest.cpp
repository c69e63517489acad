// The SPL map entity without a graphics context: packing, colour map, tiling
// and the mesh that the tiles get.
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/tests/HandLevels.h"
#include "src/views/Render/GeometryGL.h"
#include "testing/LogCapture.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

using namespace quanvel;
using view::FieldEntity;
using view::TextureTiler;

namespace {

// Test grid: point positions, the triangles that index them, and each point's column and row in a
// width by height grid.
struct Grid
{
    std::vector<math::Vec3> points;
    std::vector<std::array<int, 3>> triangles;
    // columns[k] and rows[k] are point k's grid place; makeGrid sets them equal to its x and y.
    std::vector<int> columns, rows;
    int width = 0, height = 0;
};

// Two triangles per cell, points row-major at 1 m spacing.
Grid makeGrid(int width, int height)
{
    Grid g;
    g.width = width;
    g.height = height;
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            g.points.push_back({double(j), double(i), 0});
            g.columns.push_back(j);
            g.rows.push_back(i);
        }
    // Both triangles of a cell share the diagonal from a to a + 1 + width, so a 3 x 2 grid gives 2
    // cells and 4 triangles.
    for (int i = 0; i + 1 < height; ++i)
        for (int j = 0; j + 1 < width; ++j) {
            const int a = j + i * width;
            g.triangles.push_back({a, a + 1, a + 1 + width});
            g.triangles.push_back({a, a + 1 + width, a + width});
        }
    return g;
}

// Colour function that ignores the level; enough where only the grid and texture layout matter.
QColor grey(double) { return Qt::gray; }

// Number of log lines equal to text, so a message logged twice is noticed.
int count(const std::vector<std::string>& texts, const std::string& text)
{
    return int(std::count(texts.begin(), texts.end(), text));
}

TEST(SplMapEntity, LevelsPackIntoFourBytesOnTheRange)
{
    struct Case
    {
        double level;
        std::uint32_t packed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Levels below the range and NaN are expected to pack like the minimum 80, and levels above it
    // like the maximum 110, so out-of-range input is clamped rather than rejected.
    const Case cases[] = {{80, 6291456u}, {110, 0xFF9FFFFFu}, {20, 6291456u}, {500, 0xFF9FFFFFu}, {nan, 6291456u},
                          // the middle of the range: c = 0.5
                          {95, std::uint32_t((0.5 * 0.9970703125 + 0.00146484375) * 4294967295.0 + 0.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(FieldEntity::PackLevel(c.level, 80, 110), c.packed);
    }
    // PackedColor unpacks the four packed bytes into a QColor; the two ends of the range give
    // these two colours.
    EXPECT_EQ(FieldEntity::PackedColor(6291456u), QColor(0, 96, 0, 0));
    EXPECT_EQ(FieldEntity::PackedColor(0xFF9FFFFFu), QColor(255, 159, 255, 255));
}

TEST(SplMapEntity, ColourMapSpansTheRangeAndRepeatsItsEndTexels)
{
    std::vector<double> asked;
    // The callback records each level it is asked for, and its colour encodes the level, so a
    // texel's source can be read back.
    const QImage image = FieldEntity::ColorMapImage(70, 121.1, [&](double level) {
        asked.push_back(level);
        return QColor::fromRgb(int(level), 255 - int(level), 7);
    });
    ASSERT_EQ(image.size(), QSize(1024, 1));
    // Only 1022 of the 1024 texels come from the function; the first and last copy their
    // neighbours.
    ASSERT_EQ(asked.size(), 1022u);
    // The first level asked for is one step of 51.1 / 1022 above 70, and the last is exactly
    // 121.1, so the steps start past the minimum and end on the maximum.
    EXPECT_DOUBLE_EQ(asked.front(), 70 + 1 / 1022. * 51.1);
    EXPECT_DOUBLE_EQ(asked.back(), 121.1);
    EXPECT_EQ(image.pixel(0, 0), image.pixel(1, 0));
    EXPECT_EQ(image.pixel(1023, 0), image.pixel(1022, 0));
    // Texel 1022 holds level 121.1: int(121.1) = 121 and 255 - 121 = 134 give (121, 134, 7).
    EXPECT_EQ(QColor(image.pixel(1022, 0)), QColor(121, 134, 7));
}

TEST(SplMapEntity, TilesShareOneTexelColumnAndRowWithTheirNeighbours)
{
    struct Case
    {
        int width, height;
        std::vector<std::array<int, 4>> tiles; // x0, y0, x1, y1
        int perRow, rows;
    };
    // With 50 x 50 tiles sharing one texel, tile starts step by 49: for width 120 the columns are
    // 0–50, 49–99 and 98–120, the last one shorter. A 50 x 50 image still gets a second column and
    // row of width 1, 49 x 3 fits one tile, and an empty image gives no tiles while Build still
    // succeeds.
    const Case cases[] = {
        {120, 60, {{0, 0, 50, 50}, {49, 0, 99, 50}, {98, 0, 120, 50}, {0, 49, 50, 60}, {49, 49, 99, 60}, {98, 49, 120, 60}}, 3, 2},
        {50, 50, {{0, 0, 50, 50}, {49, 0, 50, 50}, {0, 49, 50, 50}, {49, 49, 50, 50}}, 2, 2},
        {49, 3, {{0, 0, 49, 3}}, 1, 1},
        {0, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TextureTiler tiler;
        ASSERT_TRUE(tiler.Build(c.width, c.height, 50, 50));
        ASSERT_EQ(tiler.tiles().size(), c.tiles.size());
        for (std::size_t k = 0; k < c.tiles.size(); ++k) {
            const view::Tile& t = tiler.tiles()[k];
            EXPECT_EQ((std::array<int, 4>{t.x0, t.y0, t.x1, t.y1}), c.tiles[k]) << k;
            // Every tile is expected to have its geometry allocated by Build.
            EXPECT_TRUE(t.geometry);
        }
        EXPECT_EQ(tiler.tilesPerRow(), c.perRow);
        EXPECT_EQ(tiler.tileRows(), c.rows);
    }
}

TEST(SplMapEntity, TrianglesFindTheTileThatHoldsAllTheirCorners)
{
    TextureTiler tiler;
    ASSERT_TRUE(tiler.Build(120, 60, 50, 50));
    // Point index p stands for column p % w and row p / w, matching the 120 x 60 image the tiler
    // was built for.
    const int w = 120;
    struct Case
    {
        std::array<int, 3> triangle;
        int tile; // -1: none
    };
    // Tiles 0–2 span columns 0–50, 49–99 and 98–120 on rows 0–50; tiles 3–5 the same columns on
    // rows 49–60. A triangle on column 49 fits tiles 0 and 1 and is expected in the earlier one.
    const Case cases[] = {
        {{0, 1, 1 + w}, 0},
        {{48, 49, 49 + w}, 0},              // on the shared column: the tile before it
        {{49, 50, 50 + w}, 1},
        {{97, 98, 98 + w}, 1},
        {{98, 99, 99 + w}, 2},
        {{48 * w, 48 * w + 1, 49 * w}, 0},  // on the shared row
        {{49 * w + 98, 49 * w + 99, 50 * w + 99}, 5},
        {{119 + 58 * w, 119 + 59 * w, 118 + 59 * w}, 5},
        {{5, 5, 5 + w}, 0},                 // a collapsed edge
        {{47, 50, 50 + w}, -1},             // spans more than one tile
        {{0, 0 + 50 * w, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.triangle[0] << " " << c.triangle[1] << " " << c.triangle[2]);
        // Captures log lines so the failure message can be checked, and silence confirmed on
        // success.
        test::LogCapture log;
        const view::Tile* tile = tiler.FindTile(c.triangle[0], c.triangle[1], c.triangle[2]);
        if (c.tile < 0) {
            EXPECT_EQ(tile, nullptr);
            // A triangle with corners in columns 47 and 50 fits no tile and must be reported, not
            // dropped silently.
            EXPECT_EQ(log.texts(), std::vector<std::string>{"Cannot match tile overlaps"});
        } else {
            EXPECT_EQ(tile, &tiler.tiles()[std::size_t(c.tile)]);
            EXPECT_TRUE(log.texts().empty());
        }
    }
}

// The texture coordinate of a vertex is the centre of its point's texel in the
// tile image; every triangle lies in the tile of its corners.
TEST(SplMapEntity, EveryCellIsDrawnByTheTileOfItsTexels)
{
    // Everything after this relies on no OpenGL context being current, so no texture can be
    // uploaded.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    // 60 x 52 points with 50 x 50 tiles: columns 0–50 and 49–60, rows 0–50 and 49–52, hence four
    // tiles.
    const Grid g = makeGrid(60, 52);
    FieldEntity entity("FieldEntity for Floor");
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, g.width, g.height);
    test::handLevels(entity, std::vector<double>(g.points.size(), 90.0), 80, 110, grey);
    EXPECT_TRUE(entity.isDirty());
    // Without a context the textures wait: the entity stays dirty for the paint.
    EXPECT_FALSE(entity.RebuildGeometry());
    // The values stay dirty for the later paint, while the mesh itself has been built.
    EXPECT_TRUE(entity.valuesDirty());
    EXPECT_FALSE(entity.geometryDirty());
    // No colour map texture exists until a context is available.
    EXPECT_EQ(entity.ColorMapTexture(), nullptr);

    const auto& tiles = entity.tiler()->tiles();
    ASSERT_EQ(tiles.size(), 4u);
    ASSERT_EQ(entity.geometries().size(), 4u);
    std::size_t vertices = 0, corners = 0, indices = 0;
    for (const view::Tile& tile : tiles) {
        // Stored as a mesh: each corner once, each triangle three indices.
        corners += std::size_t(tile.geometry->vertexCount());
        indices += tile.geometry->indices().size();
        const std::vector<float> v = tile.geometry->ExpandedVertices();
        vertices += v.size();
        for (std::size_t k = 0; k < v.size(); k += opengl::GeometryGL::kFloatsPerVertex) {
            // Each vertex is kFloatsPerVertex floats: x and y at 0 and 1, colour red and green at
            // 6 and 7, texture s and t at 10 and 11.
            const double x = v[k], y = v[k + 1], s = v[k + 10], t = v[k + 11];
            // Positions are the grid's column and row here.
            EXPECT_GE(x, tile.x0);
            EXPECT_LT(x, tile.x1);
            EXPECT_GE(y, tile.y0);
            EXPECT_LT(y, tile.y1);
            // The half-texel offset puts s on the texel centre: point column 49 in tile 1 (x0 =
            // 49, x1 = 60) gives s = 0.5 / 11.
            EXPECT_FLOAT_EQ(s, float((x - tile.x0 + 0.5) / (tile.x1 - tile.x0)));
            EXPECT_FLOAT_EQ(t, float((y - tile.y0 + 0.5) / (tile.y1 - tile.y0)));
            EXPECT_FLOAT_EQ(v[k + 6], 1.f); // magenta: the vertex colour shows only without values
            EXPECT_FLOAT_EQ(v[k + 7], 0.f);
        }
    }
    // Drawn as each triangle twice (both windings), three vertices of twelve floats.
    EXPECT_EQ(vertices, g.triangles.size() * 6 * opengl::GeometryGL::kFloatsPerVertex);
    // The indices keep each triangle once, while the expanded vertices carry both windings.
    EXPECT_EQ(indices, g.triangles.size() * 3);
    // The 60 x 52 points, those on the shared tile column and row once more
    // (and the one on both, in all four tiles).
    EXPECT_EQ(corners, std::size_t(60 * 52 + 52 + 60 + 1));
    // The points span 59 by 51 metres, yet the box is expected to stay all zero here.
    const math::BBox box = entity.BoundingBox();
    EXPECT_EQ((std::array<double, 6>{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}),
              (std::array<double, 6>{}));
}

// Twice the area of the triangles of a mesh's index list, and whether any covers (x, y).
struct Cover
{
    // Sum of |d| over the triangles: twice their total area, whatever their winding.
    double area2 = 0;
    // Exact comparison works because coverOf pushes the probes into hits unchanged.
    bool covers(double x, double y) const { return std::find(hits.begin(), hits.end(), std::pair{x, y}) != hits.end(); }
    // Probes found strictly inside a triangle, listed once per covering triangle.
    std::vector<std::pair<double, double>> hits;
};
Cover coverOf(const opengl::GeometryGL& mesh, const std::vector<std::uint16_t>& indices,
              const std::vector<std::pair<double, double>>& probes)
{
    Cover cover;
    // Reads the mesh's stored vertices, not the expanded ones, 12 floats apart with x and y first.
    const auto& v = mesh.vertices();
    const auto xy = [&](std::uint16_t i) {
        return std::pair{double(v[std::size_t(i) * 12]), double(v[std::size_t(i) * 12 + 1])};
    };
    // Steps through whole triangles; a trailing one or two indices are ignored.
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const auto [ax, ay] = xy(indices[k]);
        const auto [bx, by] = xy(indices[k + 1]);
        const auto [cx, cy] = xy(indices[k + 2]);
        // d is the cross product of AB and AC, twice the triangle's signed area.
        const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        cover.area2 += std::abs(d);
        for (const auto& [px, py] : probes) {
            // u and w are the barycentric weights of A and B for the probe; the strict bounds
            // leave points on an edge or corner uncovered, which is why the probes sit off the
            // cells' diagonals.
            const double u = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / d;
            const double w = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / d;
            if (u > 0 && w > 0 && u + w < 1)
                cover.hits.push_back({px, py});
        }
    }
    return cover;
}

// Where the tile's points lie on one even grid of a plane, its whole cells are
// drawn as a few large triangles covering just what the cells covered; the
// triangles as given stay listed. Elsewhere the cells are drawn as they are.
TEST(SplMapEntity, WholeCellsOfAnEvenPlaneGridAreDrawnAsFewLargeTriangles)
{
    struct Case
    {
        const char* name;
        std::function<math::Vec3(int column, int row)> place;
        // cut removes both triangles of cell (5, 5) and the first triangle of cell (7, 7).
        bool cut; // cell (5, 5) missing, cell (7, 7) half there
        bool joined;
    };
    const Case cases[] = {
        {"rectangle", [](int j, int i) { return math::Vec3(j, i, 0); }, false, true},
        {"sloped parallelogram", [](int j, int i) { return math::Vec3(j + 0.5 * i, 0.7 * i, 0.1 * i); }, false, true},
        {"rectangle with a cut", [](int j, int i) { return math::Vec3(j, i, 0); }, true, true},
        {"trapezoid", [](int j, int i) { return math::Vec3(j * (1 + 0.02 * i), i, 0); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = makeGrid(30, 20);
        for (int i = 0; i < g.height; ++i)
            for (int j = 0; j < g.width; ++j)
                g.points[std::size_t(j + i * g.width)] = c.place(j, i);
        if (c.cut) {
            // With wholly set, reports whether all three corners are among the cell's four points.
            const auto inCell = [&](const std::array<int, 3>& t, int column, int row, bool wholly) {
                const int a = column + row * g.width;
                const std::array<int, 4> corners{a, a + 1, a + g.width, a + g.width + 1};
                const int inside = int(std::count_if(t.begin(), t.end(), [&](int p) {
                    return std::find(corners.begin(), corners.end(), p) != corners.end();
                }));
                return wholly ? inside == 3 : false;
            };
            g.triangles.erase(std::remove_if(g.triangles.begin(), g.triangles.end(),
                                             [&](const auto& t) { return inCell(t, 5, 5, true); }),
                              g.triangles.end());
            // The first triangle of cell (7, 7) from makeGrid is (a, a + 1, a + 1 + width), the
            // half where y < x, so the probe (7.8, 7.2) loses its cover while (7.2, 7.8) keeps it.
            const auto half = std::find_if(g.triangles.begin(), g.triangles.end(),
                                           [&](const auto& t) { return inCell(t, 7, 7, true); });
            ASSERT_NE(half, g.triangles.end());
            g.triangles.erase(half);
        }
        FieldEntity entity("map");
        entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, g.width, g.height);
        test::handLevels(entity, std::vector<double>(g.points.size(), 90.0), 80, 110, grey);
        entity.RebuildGeometry();
        ASSERT_EQ(entity.tiler()->tiles().size(), 1u);
        const opengl::GeometryGL& mesh = *entity.tiler()->tiles()[0].geometry;
        // The given triangles stay listed in indices; only drawnIndices is simplified.
        EXPECT_EQ(mesh.indices().size(), g.triangles.size() * 3);
        const std::size_t drawn = mesh.drawnIndices().size() / 3;
        if (!c.joined) {
            EXPECT_EQ(mesh.drawnIndices(), mesh.indices());
            continue;
        }
        if (c.cut)
            EXPECT_LT(drawn, g.triangles.size() / 20);
        else
            EXPECT_EQ(drawn, 2u);
        // The same surface: as much area, and the missing cell and half cell
        // uncovered (probes off the cells' diagonals, in grid units).
        const std::vector<std::pair<double, double>> probes{{5.4, 5.7}, {1.3, 1.6}, {28.3, 18.6}, {7.2, 7.8}, {7.8, 7.2}};
        const auto place = [&](double x, double y) {
            // Maps grid coordinates onto the plane through the first cell's edge vectors; this is
            // exact only because the joined cases are affine in column and row.
            const math::Vec3 p = c.place(0, 0) + (c.place(1, 0) - c.place(0, 0)) * x + (c.place(0, 1) - c.place(0, 0)) * y;
            return std::pair{p.x, p.y};
        };
        std::vector<std::pair<double, double>> placed;
        for (const auto& [x, y] : probes)
            placed.push_back(place(x, y));
        const Cover given = coverOf(mesh, mesh.indices(), placed), joined = coverOf(mesh, mesh.drawnIndices(), placed);
        // A relative tolerance, since many small cell areas and a few large ones sum with
        // different rounding.
        EXPECT_NEAR(joined.area2, given.area2, 1e-6 * given.area2);
        for (const auto& p : placed) {
            SCOPED_TRACE(testing::Message() << p.first << ", " << p.second);
            EXPECT_EQ(joined.covers(p.first, p.second), given.covers(p.first, p.second));
        }
        // Probe 0 lies in cell (5, 5) and probe 4 in the removed half of cell (7, 7).
        EXPECT_EQ(given.covers(placed[0].first, placed[0].second), !c.cut);
        EXPECT_EQ(given.covers(placed[4].first, placed[4].second), !c.cut);
        EXPECT_TRUE(given.covers(placed[3].first, placed[3].second));
    }
}

TEST(SplMapEntity, PointsWithoutGridPlacesAreDrawnInTheVertexColour)
{
    Grid g = makeGrid(3, 2);
    FieldEntity entity("map");
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, 3, 2);
    {
        test::LogCapture log;
        // Two entries for a 3 x 2 grid of six points are rejected with a log line, and the columns
        // set by SetGeometry stay.
        entity.SetTextureData({0, 1}, {0, 0}, 3, 2); // too few: nothing changes
        EXPECT_EQ(log.texts(), std::vector<std::string>{"FieldEntity called without enough texture data"});
        EXPECT_EQ(entity.pointColumns().size(), 6u);
        EXPECT_EQ(entity.gridWidth(), 3);
    }
    // One point more than the grid places: no point can be trusted to its texel.
    g.points.push_back({9, 9, 9});
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, 3, 2);
    // Six values fit the grid, not the seven points.
    test::handLevels(entity, std::vector<double>(6, 90.0), 80, 110, grey);
    entity.RebuildGeometry();
    ASSERT_EQ(entity.tiler()->tiles().size(), 1u);
    const std::vector<float> v = entity.tiler()->tiles()[0].geometry->ExpandedVertices();
    ASSERT_EQ(v.size(), g.triangles.size() * 6 * opengl::GeometryGL::kFloatsPerVertex);
    for (std::size_t k = 0; k < v.size(); k += opengl::GeometryGL::kFloatsPerVertex) {
        // Texture coordinates of -1 mark vertices drawn in the vertex colour instead of from a
        // texel.
        EXPECT_EQ(v[k + 10], -1.f);
        EXPECT_EQ(v[k + 11], -1.f);
    }
}

TEST(SplMapEntity, ValuesThatDoNotFitTheGridShowNothingUntilFittingOnesArrive)
{
    const Grid g = makeGrid(4, 3);
    FieldEntity entity("map");
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, 4, 3);
    // 11 values for a 4 x 3 grid of 12 points.
    test::handLevels(entity, std::vector<double>(11, 90.0), 80, 110, grey);
    {
        test::LogCapture log;
        entity.RebuildGeometry();
        // The mismatch is logged exactly once for the rebuild.
        EXPECT_EQ(count(log.texts(), "RebuildGeometry for FieldEntity has invalid data"), 1);
    }
    EXPECT_TRUE(entity.geometries().empty());

    // The grid is still owed: a fitting value list builds it.
    test::handLevels(entity, std::vector<double>(12, 90.0), 80, 110, grey);
    entity.RebuildGeometry();
    ASSERT_EQ(entity.geometries().size(), 1u);
    EXPECT_EQ(entity.tiler()->tiles()[0].geometry->indices().size(), g.triangles.size() * 3);
}

TEST(SplMapEntity, AnEmptyOrReversedRangeOrNoColourFunctionChangesNothing)
{
    FieldEntity entity("map");
    // No geometry is set; only the packing and the colour map are checked.
    test::handLevels(entity, {90, 100}, 80, 110, grey);
    const std::vector<QColor> before = entity.packedValues();
    const QImage map = entity.colorMapImage();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty range, a reversed one and a NaN at either end must each leave the previous packed
    // values in place.
    for (const auto& [min, max] : {std::pair{90.0, 90.0}, {100.0, 80.0}, {nan, 110.0}, {80.0, nan}}) {
        test::handLevels(entity, {70, 71}, min, max, grey);
        EXPECT_EQ(entity.packedValues(), before);
    }
    // An empty std::function as colour function is rejected too, and the colour map image stays as
    // it was.
    test::handLevels(entity, {70, 71}, 80, 110, {});
    EXPECT_EQ(entity.packedValues(), before);
    EXPECT_EQ(entity.colorMapImage(), map);
}

TEST(SplMapEntity, TrianglesOutsideThePointsFailTheRebuild)
{
    Grid g = makeGrid(3, 3);
    // Index 9 is one past the last of the 9 points.
    g.triangles.push_back({0, 1, 9});
    FieldEntity entity("map");
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, 3, 3);
    test::handLevels(entity, std::vector<double>(9, 90.0), 80, 110, grey);
    EXPECT_FALSE(entity.RebuildGeometry());
}

TEST(SplMapEntity, ClearingForgetsGridAndValues)
{
    const Grid g = makeGrid(3, 3);
    FieldEntity entity("map");
    entity.SetGeometry(g.points, g.triangles, g.columns, g.rows, 3, 3);
    test::handLevels(entity, std::vector<double>(9, 90.0), 80, 110, grey);
    entity.RebuildGeometry();
    ASSERT_FALSE(entity.geometries().empty());
    entity.Clear();
    EXPECT_TRUE(entity.isDirty());
    EXPECT_TRUE(entity.points().empty());
    EXPECT_TRUE(entity.triangles().empty());
    EXPECT_TRUE(entity.packedValues().empty());
    EXPECT_TRUE(entity.pointColumns().empty());
    EXPECT_EQ(entity.gridWidth(), 0);
    EXPECT_EQ(entity.gridHeight(), 0);
    // Rebuilding after Clear may leave pieces, but each must hold no vertices.
    entity.RebuildGeometry();
    for (const auto& piece : entity.geometries())
        EXPECT_EQ(std::dynamic_pointer_cast<opengl::GeometryGL>(piece)->vertexCount(), 0);
}

// Every result brings its grid along; the mesh is made again only when the
// grid is another one, and it is then the mesh of that grid.
TEST(SplMapEntity, ANewGridIsMeshedAnewAndTheSameGridKeepsItsMesh)
{
    const Grid base = makeGrid(60, 52);
    struct Case
    {
        const char* what;
        std::function<void(Grid&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"the same grid", [](Grid&) {}, true},
        {"one point moved", [](Grid& g) { g.points[61].z += 0.5; }, false},
        {"one triangle turned", [](Grid& g) { std::swap(g.triangles[7][1], g.triangles[7][2]); }, false},
        {"two points' columns swapped", [](Grid& g) { std::swap(g.columns[3], g.columns[4]); }, false},
        {"a row fewer", [](Grid& g) { g = makeGrid(60, 51); }, false},
    };
    FieldEntity entity("map");
    // Sets geometry and values, then rebuilds, as a result arriving with its grid would.
    auto hand = [](FieldEntity& e, const Grid& g) {
        e.SetGeometry(g.points, g.triangles, g.columns, g.rows, g.width, g.height);
        test::handLevels(e, std::vector<double>(g.points.size(), 90.0), 80, 110, grey);
        e.RebuildGeometry();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hand(entity, base);
        // Copies the shared pointers so that reuse of the same mesh objects can be checked by
        // identity.
        const std::vector<view::GeometryPtr> before = entity.geometries();
        Grid g = base;
        c.change(g);
        hand(entity, g);
        // Pointer equality: the same grid keeps its mesh objects, and any change to points,
        // triangles, columns or size makes new ones.
        EXPECT_EQ(entity.geometries() == before, c.kept);

        // A fresh entity built from the changed grid gives the reference vertices that the kept or
        // rebuilt mesh must match.
        FieldEntity fresh("fresh");
        hand(fresh, g);
        const auto& tiles = entity.tiler()->tiles();
        ASSERT_EQ(tiles.size(), fresh.tiler()->tiles().size());
        for (std::size_t k = 0; k < tiles.size(); ++k)
            EXPECT_EQ(tiles[k].geometry->vertices(), fresh.tiler()->tiles()[k].geometry->vertices()) << "tile " << k;
    }
}

} // namespace
