#include "src/views/Render/GeometryGL.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace quanvel;
using math::Vec3;
using opengl::GeometryGL;

namespace {

constexpr int kStride = GeometryGL::kFloatsPerVertex;
const char* const kModeMessage = "Cannot change OpenGL geometry mode more than once per primitive!";

Vec3 position(const GeometryGL& g, int vertex)
{
    const float* v = g.vertices().data() + vertex * kStride;
    return {v[0], v[1], v[2]};
}

Vec3 normal(const GeometryGL& g, int vertex)
{
    const float* v = g.vertices().data() + vertex * kStride;
    return {v[3], v[4], v[5]};
}

float at(const GeometryGL& g, int vertex, int slot)
{
    return g.vertices()[std::size_t(vertex * kStride + slot)];
}

bool near(const Vec3& a, const Vec3& b, double tolerance = 1e-5)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

TEST(ViewGeometry, ScreenSpaceLinePacksWidthEndAndSideIntoSixVertices)
{
    GeometryGL g;
    const Vec3 p0(1, 2, 0), p1(4, 6, 0); // 5 m long
    g.AddLine(p0, p1, Qt::red, Qt::blue, 3.0, {0, 0, 0});
    ASSERT_EQ(g.vertexCount(), 6);
    EXPECT_EQ(g.mode(), GeometryGL::ModeLines);
    EXPECT_EQ(g.lineWidth(), 3.0);
    const Vec3 beyond(7, 10, 0);
    const struct
    {
        Vec3 position, farPoint;
        float s, t;
        QColor colour;
    } expected[6] = {{p0, p1, -4, -6, Qt::red},     {p1, beyond, 4, 6, Qt::blue}, {p0, p1, -4, 6, Qt::red},
                     {p1, beyond, 4, 6, Qt::blue},  {p0, p1, -4, -6, Qt::red},    {p1, beyond, 4, -6, Qt::blue}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(position(g, i), expected[i].position)) << i;
        EXPECT_TRUE(near(normal(g, i), expected[i].farPoint)) << i;
        EXPECT_FLOAT_EQ(at(g, i, 10), expected[i].s) << i;
        EXPECT_FLOAT_EQ(at(g, i, 11), expected[i].t) << i;
        EXPECT_FLOAT_EQ(at(g, i, 6), float(expected[i].colour.redF())) << i;
        EXPECT_FLOAT_EQ(at(g, i, 8), float(expected[i].colour.blueF())) << i;
        EXPECT_FLOAT_EQ(at(g, i, 9), 1.0f) << i;
    }
}

TEST(ViewGeometry, LineKindByLengthAndPlaneNormal)
{
    struct Case
    {
        Vec3 p1, normal;
        int vertices, mode;
    };
    const Case cases[] = {
        {{0.002, 0, 0}, {0, 0, 0}, 0, GeometryGL::ModeUnset}, // 2 mm: nothing at all
        {{0.002, 0, 0}, {0, 0, 1}, 0, GeometryGL::ModeUnset},
        {{1, 0, 0}, {0, 0, 0}, 6, GeometryGL::ModeLines},
        {{1, 0, 0}, {0, 0, 1}, 6, GeometryGL::ModeTriangles}, // one flat quad
        {{1, 0, 0}, {0, 0, 0.0009}, 6, GeometryGL::ModeLines}, // normal too short to count
    };
    for (const Case& c : cases) {
        GeometryGL g;
        g.AddLine({0, 0, 0}, c.p1, Qt::white, 0.2, c.normal);
        EXPECT_EQ(g.vertexCount(), c.vertices) << c.p1.x << " " << c.normal.z;
        EXPECT_EQ(g.mode(), c.mode) << c.p1.x << " " << c.normal.z;
    }
    // The ribbon lies in the plane, 0.2 m wide around the line.
    GeometryGL ribbon;
    ribbon.AddLine({0, 0, 0}, {2, 0, 0}, Qt::white, 0.2, {0, 0, 1});
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::fabs(position(ribbon, i).y), 0.1, 1e-6);
        EXPECT_EQ(position(ribbon, i).z, 0);
    }
}

// Dash start and end along x of every drawn quad (a, b, c, c, d, a: a at q0 + s, b at q1 + s).
std::vector<std::pair<double, double>> dashes(const GeometryGL& g)
{
    std::vector<std::pair<double, double>> result;
    for (int q = 0; q < g.vertexCount() / 6; ++q)
        result.emplace_back(position(g, q * 6).x, position(g, q * 6 + 1).x);
    return result;
}

TEST(ViewGeometry, DashesWalkThePatternAndAreCutAtTheEnd)
{
    using Dashes = std::vector<std::pair<double, double>>;
    struct Case
    {
        double length;
        std::vector<double> pattern;
        Dashes expected;
    };
    const Case cases[] = {
        {3, {1, 1}, {{0, 1}, {2, 3}}},
        {2, {1, 0.5}, {{0, 1}, {1.5, 2}}},       // the last dash is cut at the end
        {2.5, {1, 1}, {{0, 1}, {2, 2.5}}},
        {1.5, {1, 1}, {{0, 1}}},                 // ends inside a gap
        {2, {0.5, 0.25, 0.25, 0.5}, {{0, 0.5}, {0.75, 1}, {1.5, 2}}},
        {3, {}, {{0, 3}}},                       // no pattern: one quad
        {3, {1}, {}},                            // odd count
        {3, {-1, 1}, {}},                        // negative length
        {3, {0, 0}, {}},                         // nothing to walk
        {3e6, {0.5, 0.5}, {}},                   // more than a million periods
    };
    for (const Case& c : cases) {
        GeometryGL g;
        g.AddDashedLine({0, 0, 0}, {c.length, 0, 0}, Qt::red, Qt::blue, 0.1, {0, 0, 1}, c.pattern);
        const Dashes got = dashes(g);
        ASSERT_EQ(got.size(), c.expected.size()) << "length " << c.length << ", pattern of " << c.pattern.size();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9);
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9);
        }
        // Every dash carries the whole gradient: red at its start, blue at its end.
        for (int q = 0; q < g.vertexCount() / 6; ++q) {
            EXPECT_FLOAT_EQ(at(g, q * 6, 6), 1.0f);
            EXPECT_FLOAT_EQ(at(g, q * 6 + 1, 8), 1.0f);
        }
    }
    GeometryGL thin;
    thin.AddDashedLine({0, 0, 0}, {1, 0, 0}, Qt::red, 0, {0, 0, 1}, {});
    EXPECT_EQ(thin.vertexCount(), 0);
}

TEST(ViewGeometry, TrianglesAndQuadsShowFromBothSides)
{
    GeometryGL triangle;
    triangle.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Qt::green);
    ASSERT_EQ(triangle.vertexCount(), 6);
    const int order[6] = {0, 1, 2, 0, 2, 1};
    const Vec3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(position(triangle, i), corners[order[i]])) << i;
        EXPECT_TRUE(near(normal(triangle, i), {0, 0, 1})) << i;
        EXPECT_FLOAT_EQ(at(triangle, i, 10), -1.0f); // untextured
        EXPECT_FLOAT_EQ(at(triangle, i, 11), -1.0f);
    }
    GeometryGL degenerate;
    degenerate.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, Qt::green);
    EXPECT_TRUE(near(normal(degenerate, 0), {0, 0, 0}));

    GeometryGL single, twoSided;
    single.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Qt::red, false);
    twoSided.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Qt::red, Qt::green, Qt::blue, Qt::white, true);
    EXPECT_EQ(single.vertexCount(), 6);
    ASSERT_EQ(twoSided.vertexCount(), 12);
    // a, b, c, c, d, a then a, c, b, c, a, d, each corner with its own colour.
    const int quadOrder[12] = {0, 1, 2, 2, 3, 0, 0, 2, 1, 2, 0, 3};
    const Vec3 quadCorners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(near(position(twoSided, i), quadCorners[quadOrder[i]])) << i;
        EXPECT_FLOAT_EQ(at(twoSided, i, 7), float(colours[quadOrder[i]].greenF())) << i;
    }
}

TEST(ViewGeometry, DiscsAndRings)
{
    GeometryGL none;
    none.AddDisc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Qt::red, 2);
    none.AddRing({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1, Qt::red, 2);
    EXPECT_EQ(none.vertexCount(), 0);

    GeometryGL disc;
    disc.AddDisc({5, 0, 0}, {2, 0, 0}, {0, 1, 0}, Qt::red, 8);
    ASSERT_EQ(disc.vertexCount(), 48);
    EXPECT_EQ(disc.mode(), GeometryGL::ModeTriangles);
    // Triangle i: p(angle), p(angle + step), centre, on an ellipse of semi-axes 2 and 1.
    EXPECT_TRUE(near(position(disc, 0), {7, 0, 0}));
    EXPECT_TRUE(near(position(disc, 1), {5 + 2 * std::cos(M_PI / 4), std::sin(M_PI / 4), 0}));
    EXPECT_TRUE(near(position(disc, 2), {5, 0, 0}));
    EXPECT_TRUE(near(position(disc, 12), {5, 1, 0})); // first corner of the third triangle, at 90 degrees

    GeometryGL ring;
    ring.AddRing({0, 0, 0}, {3, 0, 0}, {0, 3, 0}, 0.5, Qt::red, 12);
    ASSERT_EQ(ring.vertexCount(), 12 * 12); // one two-sided quad per segment
    for (int i = 0; i < ring.vertexCount(); ++i) {
        const double r = position(ring, i).length();
        EXPECT_TRUE(std::fabs(r - 3) < 1e-5 || std::fabs(r - 2.5) < 1e-5) << i << ": " << r;
    }
    // An ellipse's inner edge runs along the normal: at the end of the long
    // axis the ring is width thick along that axis.
    GeometryGL ellipse;
    ellipse.AddRing({0, 0, 0}, {4, 0, 0}, {0, 1, 0}, 0.5, Qt::red, 4);
    EXPECT_TRUE(near(position(ellipse, 0), {4, 0, 0}));
    EXPECT_TRUE(near(position(ellipse, 4), {3.5, 0, 0})); // d = I(0) of the first quad (a, b, c, c, d, a)
}

TEST(ViewGeometry, ModeChangeIsReportedAndTheLaterModeWins)
{
    test::LogCapture log;
    GeometryGL g;
    g.AddLine({0, 0, 0}, {1, 0, 0}, Qt::white, 1, {0, 0, 0});
    g.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Qt::white);
    EXPECT_EQ(g.mode(), GeometryGL::ModeTriangles);
    GeometryGL same;
    same.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, Qt::red, false);
    same.AddDisc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Qt::red, 5);
    GeometryGL raw;
    raw.AddVertex({0, 0, 0}, {0, 0, 1}, Qt::red);
    EXPECT_EQ(raw.mode(), GeometryGL::ModeUnset); // single vertices leave the mode alone
    const auto texts = log.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kModeMessage), 1);
}

} // namespace
