/*
 * Checks MakeOrtho by mapping points of the view box into the clip cube, including the identity it
 * returns for zero-size extents. It also covers MakeTranslation composing with Translate, and
 * BBox::Expanded building a grown copy from an empty default box.
 */
#include "src/math/BBoxT.h"
#include "src/math/Ortho.h"
#include "src/math/Transforms.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

using namespace quanvel::math;
using quanvel::math::testing::MatricesNear;
using quanvel::math::testing::VectorsNear;

namespace {

TEST(Ortho, MapsTheBoxCornersToTheClipCube)
{
    // The box spans x in [-1, 3], y in [-2, 2], and depth from 0.5 to 10.5. Its far corner maps to
    // (1,1,1), and its centre (1, 0, -5.5) maps to the origin.
    const Matrix4T m = MakeOrtho(-1, 3, -2, 2, 0.5, 10.5);
    // The camera looks along -z: near lies at z = -near and maps to clip -1.
    EXPECT_TRUE(VectorsNear(TransformPoint(m, {-1, -2, -0.5}), {-1, -1, -1}));
    EXPECT_TRUE(VectorsNear(TransformPoint(m, {3, 2, -10.5}), {1, 1, 1}));
    EXPECT_TRUE(VectorsNear(TransformPoint(m, {1, 0, -5.5}), {0, 0, 0}));
}

TEST(Ortho, DegenerateExtentsGiveTheIdentity)
{
    struct Case { double l, r, b, t, n, f; };
    // The cases have zero width, a height of only 1e-16, and near equal to far. Each must give the
    // identity rather than divide by a zero or negligible extent.
    for (const Case c : {Case{1, 1, -1, 1, 0.1, 10}, Case{-1, 1, 2, 2 + 1e-16, 0.1, 10},
                         Case{-1, 1, -1, 1, 5, 5}})
        EXPECT_TRUE(MatricesNear(MakeOrtho(c.l, c.r, c.b, c.t, c.n, c.f), Matrix4T(), 0.0));
    // A small but real extent still projects.
    EXPECT_EQ(MakeOrtho(0, 1e-6, -1, 1, 0.1, 10)(0, 0), 2.0 / 1e-6);
}

TEST(Ortho, MakeTranslationPutsTheOffsetInTheLastColumn)
{
    const Matrix4T t = MakeTranslation(1, -2, 3);
    EXPECT_TRUE(VectorsNear(TransformPoint(t, {1, 1, 1}), {2, -1, 4}));
    Matrix4T m = MakeTranslation(5, 0, 0);
    // Translate left-multiplies, and two translations add: (5,0,0) plus (1,2,3) gives (6,2,3).
    Translate(m, 1, 2, 3);
    EXPECT_TRUE(MatricesNear(m, MakeTranslation(6, 2, 3), 0.0));
}

TEST(BBox, ExpandedGrowsACopyAndStartsFromAnEmptyBox)
{
    const BBox empty;
    EXPECT_TRUE(empty.isEmpty());
    // Expanding an empty box by one point gives a box whose min and max are both that point.
    const BBox one = empty.Expanded({1, -2, 3});
    EXPECT_TRUE(VectorsNear(one.min, {1, -2, 3}));
    EXPECT_TRUE(VectorsNear(one.max, {1, -2, 3}));
    // Expanded is const and returns a new box, so the source box stays empty.
    EXPECT_TRUE(empty.isEmpty());
    const BBox two = one.Expanded({-1, 4, 3});
    EXPECT_TRUE(VectorsNear(two.min, {-1, -2, 3}));
    EXPECT_TRUE(VectorsNear(two.max, {1, 4, 3}));
    EXPECT_TRUE(VectorsNear(one.max, {1, -2, 3})); // unchanged
}

} // namespace
