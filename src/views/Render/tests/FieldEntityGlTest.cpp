// An SPL map drawn for real: the colours on screen are the colour scale's at
// the levels given, at the field points and between them, across tile
// borders, also when the levels were handed over with no context current,
// and after every new result, whichever tiles its levels changed.
#include "src/views/Adapters/SplColorScale.h"
#include "src/views/Render/FieldEntity.h"
#include "src/views/Render/tests/HandLevels.h"
#include "src/views/Render/tests/GlTestSupport.h"

#include <QOpenGLContext>
#include <QOpenGLTexture>

#include <cmath>

using namespace quanvel;
using test::ShownView;

namespace {

constexpr int kColumns = 60; // two tiles across, sharing column 49
constexpr int kRows = 4;
constexpr double kStep = 0.2; // 10 pixels at 50 pixels per metre
constexpr double kRowStep = 0.5;

math::Vec3 gridPoint(double column, double row)
{
    // Half a pixel off the origin, so that grid points fall on pixel centres.
    return {-5.9 + 0.01 + column * kStep, -0.75 - 0.01 + row * kRowStep, 0};
}

// The largest channel difference between the pixel under a world point and a colour.
int offBy(ShownView& shown, const QImage& frame, const math::Vec3& world, const QColor& expected)
{
    const QPoint p = shown.view.viewport().WorldToScreen(world);
    const QColor c(frame.pixel(p));
    return std::max({std::abs(c.red() - expected.red()), std::abs(c.green() - expected.green()),
                     std::abs(c.blue() - expected.blue())});
}

// A map of kColumns x kRows points on a shown view, its levels the same in
// every row.
struct MapOnScreen
{
    MapOnScreen() : map(std::make_shared<view::FieldEntity>("FieldEntity for Floor"))
    {
        scale.setRange(80, 110);
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j) {
                points.push_back(gridPoint(j, i));
                columns.push_back(j);
                rows.push_back(i);
            }
        for (int i = 0; i + 1 < kRows; ++i)
            for (int j = 0; j + 1 < kColumns; ++j) {
                const int a = j + i * kColumns;
                triangles.push_back({a, a + 1, a + 1 + kColumns});
                triangles.push_back({a, a + 1 + kColumns, a + kColumns});
            }
        handGrid();
    }

    // The grid, as the adapter hands it with every result.
    void handGrid()
    {
        shown.view.doneCurrent();
        map->SetGeometry(points, triangles, columns, rows, kColumns, kRows);
    }

    // Levels handed over as the adapter does, with no context current; the
    // map's own range is the scale's widened by 6 dB unless given.
    void hand(const std::function<double(int)>& levelOfColumn, double min = 74, double max = 116,
              const SplColorScale* colours = nullptr)
    {
        std::vector<double> levels;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j)
                levels.push_back(levelOfColumn(j));
        shown.view.doneCurrent();
        ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
        test::handLevels(*map, levels, min, max, ColorFunctionOf(colours ? *colours : scale));
    }

    // The next frame, once the view has settled after it.
    QImage nextFrame()
    {
        const int before = shown.frames->count();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > before; }));
        shown.settle();
        return shown.frame();
    }

    ShownView shown{640, 200, 50};
    SplColorScale scale;
    std::shared_ptr<view::FieldEntity> map;
    std::vector<math::Vec3> points;
    std::vector<int> columns, rows;
    std::vector<std::array<int, 3>> triangles;
};

// A ramp: 80 dB at the left edge to 110 dB at the right.
double ramp(double column)
{
    return 80 + 30 * column / (kColumns - 1);
}

TEST(ViewRender, SplMapShowsTheScaleColoursAtAndBetweenFieldPoints)
{
    MapOnScreen m;
    ShownView& shown = m.shown;
    ASSERT_TRUE(shown.ready());
    auto& map = m.map;
    const auto colourOf = ColorFunctionOf(m.scale);
    auto hand = [&](const std::function<double(int)>& levelOfColumn) { m.hand(levelOfColumn); };

    hand([&](int j) { return ramp(j); });
    shown.view.addEntity(map);
    shown.settle();
    QImage frame = shown.frame();
    // The grid's margin covers the first columns.
    for (double column : {6.0, 10.0, 25.5, 47.0, 48.5, 49.0, 49.5, 50.5, 58.0}) {
        SCOPED_TRACE(column);
        EXPECT_LE(offBy(shown, frame, gridPoint(column, 1.5), colourOf(ramp(column))), 12);
    }

    // Alternating ends of the range: blue and red at the points, and the level
    // halfway, green, between them; the nearest texel would give blue or red.
    hand([](int j) { return j % 2 == 0 ? 80.0 : 110.0; });
    EXPECT_TRUE(map->isDirty());
    const int before = shown.frames->count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.frames->count() > before; }));
    shown.settle();
    frame = shown.frame();
    for (int column : {6, 7, 48, 49, 50, 51}) {
        SCOPED_TRACE(column);
        EXPECT_LE(offBy(shown, frame, gridPoint(column, 1), colourOf(column % 2 == 0 ? 80 : 110)), 12);
        EXPECT_LE(offBy(shown, frame, gridPoint(column + 0.5, 1), colourOf(95)), 12);
    }
    EXPECT_FALSE(map->isDirty());
    // Filtered linearly both ways, also when a zoomed-out map shrinks its tiles.
    std::vector<QOpenGLTexture*> textures{map->ColorMapTexture()};
    for (const view::Tile& tile : map->tiler()->tiles())
        textures.push_back(tile.geometry->texture());
    ASSERT_EQ(textures.size(), 3u);
    for (QOpenGLTexture* texture : textures) {
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isCreated());
        EXPECT_EQ(texture->minMagFilters(), qMakePair(QOpenGLTexture::Linear, QOpenGLTexture::Linear));
    }
}

// Each case is a new result after the one before; a tile whose texels did not
// change may keep its texture, and every tile must show the new values, as the
// colour map must show a new range or scale. Tile 0 holds columns 0 to 49,
// tile 1 columns 49 to 59.
TEST(ViewRender, SplMapShowsEveryNewResultInEveryTile)
{
    MapOnScreen m;
    ASSERT_TRUE(m.shown.ready());
    SplColorScale narrower;
    narrower.setRange(90, 100);
    m.hand(ramp);
    m.shown.view.addEntity(m.map);
    m.shown.settle();

    struct Case
    {
        const char* what;
        std::function<double(int)> level;
        double min, max;
        const SplColorScale* colours; // null: the map's own scale
    };
    const auto rightChanged = [](int j) { return j >= 55 ? 105.0 : ramp(j); };
    const auto leftChanged = [=](int j) { return j < 30 ? 85.0 : rightChanged(j); };
    const auto sharedChanged = [=](int j) { return j == 49 ? 82.0 : leftChanged(j); };
    const Case cases[] = {
        {"levels changed in the right tile only", rightChanged, 74, 116, nullptr},
        {"in the left tile only", leftChanged, 74, 116, nullptr},
        {"in the column both tiles hold", sharedChanged, 74, 116, nullptr},
        {"the same levels on a wider range", sharedChanged, 60, 140, nullptr},
        {"the same levels and range on another scale", sharedChanged, 60, 140, &narrower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.hand(c.level, c.min, c.max, c.colours);
        const QImage frame = m.nextFrame();
        const auto colourOf = ColorFunctionOf(c.colours ? *c.colours : m.scale);
        // Between two points the level runs linearly from one to the other;
        // a tenth of a column is one pixel.
        for (double column : {6.0, 20.0, 29.5, 40.0, 48.0, 48.7, 49.0, 49.3, 50.0, 54.5, 57.0}) {
            SCOPED_TRACE(column);
            const int j = int(column);
            const double f = column - j;
            const double level = (1 - f) * c.level(j) + (f > 0 ? f * c.level(j + 1) : 0.0);
            EXPECT_LE(offBy(m.shown, frame, gridPoint(column, 1.5), colourOf(level)), 12);
        }
    }

    // The same result handed back again asks for no frame: the one on screen
    // shows it already. Counted as the view's own requests, since other
    // windows on the display may bring frames of their own.
    const QImage shownBefore = m.shown.frame();
    const auto requested = m.shown.view.repaintsRequested();
    m.hand(sharedChanged, 60, 140, &narrower);
    EXPECT_FALSE(m.map->isDirty());
    m.shown.settle();
    EXPECT_EQ(m.shown.view.repaintsRequested(), requested);
    EXPECT_EQ(m.shown.frame(), shownBefore);
}

// A new result of the same grid comes with the grid, as the adapter hands
// it: the mesh stays as it was built, vertex buffers included, and only the
// textures take the new values, in place.
TEST(ViewRender, ANewResultOfTheSameGridChangesOnlyTheTextures)
{
    MapOnScreen m;
    ASSERT_TRUE(m.shown.ready());
    m.hand(ramp);
    m.shown.view.addEntity(m.map);
    m.shown.settle();

    struct Piece
    {
        view::GeometryPtr geometry;
        unsigned vertexBuffer;
        const float* vertices;
        std::size_t vertexCount;
        GLuint texture;
    };
    const auto pieces = [&] {
        std::vector<Piece> all;
        for (const view::Tile& tile : m.map->tiler()->tiles())
            all.push_back({tile.geometry, tile.geometry->vertexBufferId(), tile.geometry->vertices().data(),
                           tile.geometry->vertices().size(),
                           tile.geometry->texture() ? tile.geometry->texture()->textureId() : 0u});
        return all;
    };
    const std::vector<Piece> before = pieces();
    ASSERT_EQ(before.size(), 2u);
    const auto geometries = m.map->geometries();
    const GLuint colourMap = m.map->ColorMapTexture()->textureId();

    const auto flat = [](int) { return 100.0; };
    m.handGrid();
    m.hand(flat, 60, 140);
    EXPECT_FALSE(m.map->geometryDirty());
    const QImage frame = m.nextFrame();
    EXPECT_LE(offBy(m.shown, frame, gridPoint(20, 1.5), ColorFunctionOf(m.scale)(100.0)), 12);

    EXPECT_EQ(m.map->geometries(), geometries);
    EXPECT_EQ(m.map->ColorMapTexture()->textureId(), colourMap);
    const std::vector<Piece> after = pieces();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(after[k].geometry, before[k].geometry);
        EXPECT_EQ(after[k].vertexBuffer, before[k].vertexBuffer);
        EXPECT_EQ(after[k].vertices, before[k].vertices);
        EXPECT_EQ(after[k].vertexCount, before[k].vertexCount);
        // Tiles whose texels did not change keep their texture untouched;
        // the others take the new texels into the same texture.
        EXPECT_EQ(after[k].texture, before[k].texture);
    }
}

} // namespace

namespace {

// A map whose whole cells are drawn as a few large triangles shows, pixel for
// pixel, what the same map drawn cell by cell shows.
TEST(ViewRender, AMapDrawnAsLargeTrianglesShowsWhatItsCellsShow)
{
    MapOnScreen joined, cells;
    ASSERT_TRUE(joined.shown.ready());
    ASSERT_TRUE(cells.shown.ready());
    // A point of each tile a tenth of a millimetre off the plane: the grid is
    // no longer even, and its cells are drawn one by one.
    cells.points[std::size_t(kColumns + 3)].z += 1e-4;
    cells.points[std::size_t(kColumns + 55)].z += 1e-4;
    cells.handGrid();
    const auto jagged = [](int j) { return 80 + 30 * std::fmod(j * 0.37, 1.0); };
    for (MapOnScreen* m : {&joined, &cells}) {
        m->hand(jagged);
        m->shown.view.addEntity(m->map);
        m->shown.settle();
    }
    std::size_t joinedCount = 0, cellCount = 0, given = 0;
    for (const view::Tile& tile : joined.map->tiler()->tiles()) {
        joinedCount += tile.geometry->drawnIndices().size() / 3;
        given += tile.geometry->indices().size() / 3;
    }
    for (const view::Tile& tile : cells.map->tiler()->tiles())
        cellCount += tile.geometry->drawnIndices().size() / 3;
    EXPECT_EQ(cellCount, given);
    EXPECT_LE(joinedCount, 4u);

    const QImage a = joined.shown.frame(), b = cells.shown.frame();
    ASSERT_EQ(a.size(), b.size());
    int worst = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            worst = std::max(worst, d);
            differing += d > 0 ? 1 : 0;
        }
    EXPECT_LE(worst, 2) << differing << " pixels differ";
}

} // namespace

namespace {

// Maps of one range share one colour-map texture, also after the range
// changed, and each shows the colours of the range it was given.
TEST(ViewRender, MapsOfOneRangeShareOneColourMapTexture)
{
    MapOnScreen m;
    ASSERT_TRUE(m.shown.ready());
    // In the same place: the one drawn first shows.
    auto other = std::make_shared<view::FieldEntity>("FieldEntity for Balcony");
    other->SetGeometry(m.points, m.triangles, m.columns, m.rows, kColumns, kRows);
    const auto handBoth = [&](double min, double max, const SplColorScale& colours) {
        m.hand(ramp, min, max, &colours);
        std::vector<double> levels;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j)
                levels.push_back(ramp(j));
        test::handLevels(*other, levels, min, max, ColorFunctionOf(colours));
    };
    handBoth(74, 116, m.scale);
    m.shown.view.addEntity(m.map);
    m.shown.view.addEntity(other);
    m.shown.settle();
    ASSERT_NE(m.map->ColorMapTexture(), nullptr);
    EXPECT_EQ(m.map->ColorMapTexture(), other->ColorMapTexture());

    SplColorScale wider;
    wider.setRange(60, 130);
    handBoth(54, 136, wider);
    const QImage frame = m.nextFrame();
    ASSERT_NE(m.map->ColorMapTexture(), nullptr);
    EXPECT_EQ(m.map->ColorMapTexture(), other->ColorMapTexture());
    EXPECT_LE(offBy(m.shown, frame, gridPoint(20, 1.5), ColorFunctionOf(wider)(ramp(20))), 12);
}

} // namespace
