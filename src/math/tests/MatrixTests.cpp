/*
 * Pins down Matrix4T's contract: it defaults to the identity, it is stored row-major, and it
 * multiplies row by column. Inverse and InvertInPlace are checked on known and general matrices,
 * including the domain_error on singular input and the handling of a NaN pivot. The file also
 * checks that the elementary transforms apply on the left and that TransformPoint divides by w.
 */
#include "src/math/Matrix4T.h"
#include "src/math/Transforms.h"
#include "src/math/tests/Angles.h"
#include "src/math/tests/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace quanvel::math;
using quanvel::test::kPi;
using quanvel::math::testing::MatricesNear;
using quanvel::math::testing::Translation;
using quanvel::math::testing::VectorsNear;

namespace {


TEST(Matrix, DefaultIsIdentityAndLayoutIsRowMajor)
{
    const Matrix4T m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
    const Matrix4T t = Translation(1, 2, 3);
    // Row-major storage puts the translation at indices 3, 7 and 11, which are (0,3), (1,3) and
    // (2,3).
    EXPECT_EQ(t[3], 1.0);
    EXPECT_EQ(t[7], 2.0);
    EXPECT_EQ(t[11], 3.0);
    EXPECT_EQ(t(1, 3), 2.0);
}

TEST(Matrix, MultiplyIsRowByColumn)
{
    const Matrix4T a({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Matrix4T b({2, 0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1});
    // Column 0 of a*b is 2*a(.,0) + a(.,3); column 3 is a(.,0) + a(.,3).
    const Matrix4T expected({6, 6, 12, 5, 18, 18, 28, 13, 30, 30, 44, 21, 42, 42, 60, 29});
    // Element (0,0) is 1*2 + 4*1 = 6, and (0,3) is 1*1 + 4*1 = 5. Zero tolerance is used because
    // every product here is exact.
    EXPECT_TRUE(MatricesNear(Multiply(a, b), expected, 0.0));
    // Translations compose by adding, whatever the order.
    EXPECT_TRUE(MatricesNear(Multiply(Translation(1, 2, 3), Translation(-4, 5, 0.5)), Translation(-3, 7, 3.5), 0.0));
}

TEST(Matrix, InverseOfKnownMatrices)
{
    struct Case
    {
        const char* name;
        Matrix4T m;
        Matrix4T inverse;
    };
    const Case cases[] = {
        {"identity", Matrix4T(), Matrix4T()},
        {"translation", Translation(1, 2, 3), Translation(-1, -2, -3)},
        // m(0, 0) is zero, so the first pivot must come from row 1.
        {"needs row swap", Matrix4T({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         Matrix4T({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"scale", Matrix4T({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1}),
         Matrix4T({0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(MatricesNear(Inverse(c.m), c.inverse, 0.0));
        Matrix4T inPlace = c.m;
        // InvertInPlace returns a reference to the matrix it was given and leaves the inverse in
        // it.
        Matrix4T& returned = InvertInPlace(inPlace);
        EXPECT_EQ(&returned, &inPlace);
        EXPECT_TRUE(MatricesNear(inPlace, c.inverse, 0.0));
    }
}

TEST(Matrix, InverseOfGeneralMatrixRoundTrips)
{
    // Zero in (0, 0) with a non-zero below: exercises pivoting with a full matrix.
    const Matrix4T m({0, 2, -1, 3, 4, 1, 0.5, -2, -3, 0.25, 2, 1, 0.5, -1, 1, 2});
    const Matrix4T inv = Inverse(m);
    // Both product orders must give the identity, to within 1e-12.
    EXPECT_TRUE(MatricesNear(Multiply(m, inv), Matrix4T(), 1e-12));
    EXPECT_TRUE(MatricesNear(Multiply(inv, m), Matrix4T(), 1e-12));

    Matrix4T placement;
    RotateZ(placement, 0.7);
    RotateX(placement, -0.3);
    Translate(placement, 4, -2, 1.5);
    // A rotation-and-translation chain built by the left-applying helpers must also invert
    // cleanly.
    EXPECT_TRUE(MatricesNear(Multiply(Inverse(placement), placement), Matrix4T(), 1e-12));
}

TEST(Matrix, SingularMatrixThrowsDomainError)
{
    const Matrix4T singular[] = {
        Matrix4T({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 1}),  // first column zero
        Matrix4T({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1}),  // row 1 = 2 * row 0
        Matrix4T({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    for (const auto& m : singular) {
        try {
            Inverse(m);
            // This line is reached only if Inverse did not throw.
            ADD_FAILURE() << "no exception";
        } catch (const std::domain_error& e) {
            // The message text is checked exactly, so changing it breaks this test.
            EXPECT_EQ(std::string(e.what()), "Inverting a singular matrix");
        }
    }
}

TEST(Matrix, NaNPivotDoesNotCountAsSingular)
{
    Matrix4T m;
    // A NaN pivot fails every comparison, so it is not judged singular; the inverse simply carries
    // the NaN.
    m(0, 0) = std::nan("");
    Matrix4T inverse;
    EXPECT_NO_THROW(inverse = Inverse(m));
    EXPECT_TRUE(std::isnan(inverse(0, 0)));
}

TEST(Matrix, InverseLeavesItsArgumentUntouchedEvenWhenSingular)
{
    const Matrix4T singular({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 1});
    const Matrix4T keep = singular;
    EXPECT_THROW(Inverse(singular), std::domain_error);
    // Inverse takes a const matrix and must leave it as it was, even when it throws.
    EXPECT_TRUE(MatricesNear(singular, keep, 0.0));
}

TEST(Matrix, ElementaryTransformsApplyOnTheLeft)
{
    // Start from a translation so that left and right application differ.
    Matrix4T m = Translation(1, 0, 0);
    // The Rotate functions return their argument, which allows calls to be chained.
    Matrix4T& same = RotateZ(m, kPi / 2);
    EXPECT_EQ(&same, &m);
    // Rz(90) * T(1, 0, 0): the translation itself is turned onto +y.
    EXPECT_TRUE(MatricesNear(m, Matrix4T({0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}), 1e-15));

    Matrix4T r;
    RotateZ(r, kPi / 2);
    Translate(r, 1, 2, 3);
    // T * Rz: the rotation stays, the translation is added last.
    EXPECT_TRUE(MatricesNear(r, Matrix4T({0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}), 1e-15));

    struct Case
    {
        const char* name;
        // This pointer type matches all three Rotate functions, so the table can hold each of
        // them.
        Matrix4T& (*rotate)(Matrix4T&, const double&);
        Vec3 in;
        Vec3 out;
    };
    const Case quarterTurns[] = {
        {"RotateX", RotateX, {0, 1, 0}, {0, 0, 1}},
        {"RotateY", RotateY, {0, 0, 1}, {1, 0, 0}},
        {"RotateZ", RotateZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : quarterTurns) {
        SCOPED_TRACE(c.name);
        Matrix4T rot;
        c.rotate(rot, kPi / 2);
        // A quarter turn about each axis takes the next axis onward in the right-handed cycle y→z,
        // z→x, x→y.
        EXPECT_TRUE(VectorsNear(TransformPoint(rot, c.in), c.out, 1e-15));
    }
}

TEST(Matrix, TransformPointDividesByW)
{
    Matrix4T m = Translation(1, 2, 3);
    m(3, 3) = 2.0;
    // (1,1,1) translates to (2,3,4), and with w = 2 the division gives (1, 1.5, 2).
    EXPECT_TRUE(VectorsNear(TransformPoint(m, {1, 1, 1}), {1, 1.5, 2}, 0.0));
}

} // namespace
