/*
 * Exercises the 3-vector and 3x3 matrix helpers against hand-worked numbers. The areas covered are
 * spherical and Cartesian conversion with its edge cases, vector algebra, the in-place matrix
 * product, the linear solver's pivot and singularity report, and in-place inversion.
 */
#include "astro/AstroTime.h"
#include "astro/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks each component to within tol. The 1e-15 default lets only rounding differences pass.
void ExpectVector(Vector3 v, double x, double y, double z, double tol = 1e-15)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Combines a rotation about z with one about y through MatMulInPlace. The result is orthogonal, so
// its inverse must equal its transpose, which the inversion test relies on.
Matrix33 Rotation(double angleZ, double angleY)
{
    Matrix33 rz = MatDiagonal(1);
    rz(0, 0) = std::cos(angleZ);
    rz(0, 1) = -std::sin(angleZ);
    rz(1, 0) = std::sin(angleZ);
    rz(1, 1) = std::cos(angleZ);
    Matrix33 ry = MatDiagonal(1);
    ry(0, 0) = std::cos(angleY);
    ry(0, 2) = std::sin(angleY);
    ry(2, 0) = -std::sin(angleY);
    ry(2, 2) = std::cos(angleY);
    MatMulInPlace(rz, ry);
    return rz;
}

} // namespace

TEST(VectorMath, SphericalAndBack)
{
    ExpectVector(SphericalToVector({0, 0}), 1, 0, 0);
    ExpectVector(SphericalToVector({kPi / 2, 0}), 0, 1, 0);
    // At latitude pi/2 the longitude 1.7 no longer matters: both x and y shrink to rounding size.
    ExpectVector(SphericalToVector({1.7, kPi / 2}), 0, 0, 1);

    // The zero vector gives (0, 0) rather than NaN.
    const U_ASTRO_COORD zero = VectorToSpherical({0, 0, 0});
    EXPECT_EQ(zero.a, 0.0);
    EXPECT_EQ(zero.b, 0.0);
    const U_ASTRO_COORD up = VectorToSpherical({0, 0, 5});
    EXPECT_EQ(up.a, 0.0);
    EXPECT_EQ(up.b, kPi / 2);
    // The negative zero in y puts the result on the -kPi side of the branch cut.
    const U_ASTRO_COORD back = VectorToSpherical({-3, -0.0, 0});
    EXPECT_EQ(back.a, -kPi);

    const U_ASTRO_COORD c = VectorToSpherical(SphericalToVector({-2.1, 0.4}));
    EXPECT_NEAR(c.a, -2.1, 1e-15);
    EXPECT_NEAR(c.b, 0.4, 1e-15);
}

TEST(VectorMath, VectorOperations)
{
    EXPECT_EQ(VecLength({3, 4, 12}), 13.0);
    ExpectVector(VecNormalize({0, 0, 0}), 0, 0, 0);
    ExpectVector(VecNormalize({0, 3, 4}), 0, 0.6, 0.8);
    ExpectVector(VecCross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
    // Worked out as (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3, 6, -3).
    ExpectVector(VecCross({1, 2, 3}, {4, 5, 6}), -3, 6, -3);
    // Projecting onto a zero vector yields zero instead of dividing by zero.
    ExpectVector(VecProjection({1, 2, 3}, {0, 0, 0}), 0, 0, 0);
    ExpectVector(VecProjection({1, 2, 3}, {0, 10, 0}), 0, 2, 0);
    ExpectVector(VecSub({1, 2, 3}, {3, 2, 1}), -2, 0, 2);

    Matrix33 m;
    // Setting columns makes the rows (1,2,3), (4,5,6) and (7,8,9), so m times (1,0,-1) gives 1-3,
    // 4-6 and 7-9.
    MatSetColumn(m, 0, 1, 4, 7);
    MatSetColumn(m, 1, 2, 5, 8);
    MatSetColumn(m, 2, 3, 6, 9);
    ExpectVector(MatVec(m, {1, 0, -1}), -2, -2, -2);
    // Squaring a matrix in place uses the original for both factors.
    MatMulInPlace(m, m);
    // Row 0 dot column 0 is 1+8+21 = 30; row 1 dot column 2 is 12+30+54 = 96; row 2 dot column 1
    // is 14+40+72 = 126.
    EXPECT_EQ(m(0, 0), 30.0);
    EXPECT_EQ(m(1, 2), 96.0);
    EXPECT_EQ(m(2, 1), 126.0);
}

TEST(VectorMath, SolverPivotsAndSingularity)
{
    Matrix33 b = MatDiagonal(1);
    Matrix33 a = MatDiagonal(1);
    a(0, 0) = 1e-7;
    // A leading pivot of 1e-7 is reported as 0, meaning singular, while 2e-6 is accepted and
    // returned below.
    EXPECT_EQ(SolveLinear3(a, b), 0.0);

    a(0, 0) = 2e-6;
    b = MatDiagonal(1);
    b(0, 1) = 4e-6;
    EXPECT_EQ(SolveLinear3(a, b), 2e-6);
    // b is overwritten with the solution: 1/2e-6 = 5e5 and 4e-6/2e-6 = 2.
    EXPECT_DOUBLE_EQ(b(0, 0), 5e5);
    EXPECT_DOUBLE_EQ(b(0, 1), 2.0);
    EXPECT_EQ(b(1, 1), 1.0);

    Matrix33 swap;
    swap(0, 1) = 1;
    swap(1, 0) = 1;
    swap(2, 2) = 1;
    b = MatDiagonal(1);
    // The zero at (0,0) forces a row swap, and the solution is the permutation itself.
    EXPECT_EQ(SolveLinear3(swap, b), 1.0);
    EXPECT_EQ(b(0, 1), 1.0);
    EXPECT_EQ(b(1, 0), 1.0);
    EXPECT_EQ(b(0, 0), 0.0);
}

TEST(VectorMath, InvertRotationAndRefuseSingular)
{
    Matrix33 twoEqualRows;
    MatSetColumn(twoEqualRows, 0, 1, 1, 0);
    MatSetColumn(twoEqualRows, 1, 2, 2, 1);
    MatSetColumn(twoEqualRows, 2, 3, 3, 5);
    const Matrix33 before = twoEqualRows;
    // Rows 0 and 1 both read (1,2,3). The call returns 1 and must leave the matrix untouched.
    EXPECT_EQ(MatInvertInPlace(twoEqualRows), 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(twoEqualRows(i, j), before(i, j));

    const Matrix33 r = Rotation(0.7, -1.1);
    Matrix33 inv = r;
    // A return of 0 means success, and the inverse of a rotation must match its transpose.
    EXPECT_EQ(MatInvertInPlace(inv), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(inv(i, j), r(j, i), 1e-15);
}
