/*
 * Supplies vector and 3×3 matrix helpers for the pointing models. SphericalToVector and
 * VectorToSpherical convert between angle pairs and direction vectors. SolveLinear3 runs Gaussian
 * elimination with partial pivoting on a working copy of a, applying each row step to b as well.
 * MatInvertInPlace builds on it by solving against the identity.
 */
#include "VectorMath.h"

#include <cmath>
#include <utility>

namespace {

// The threshold is absolute, so it does not scale with the magnitude of the matrix entries.
constexpr double kSingularPivot = 1e-6;

void SwapRows(Matrix33& a, int r1, int r2)
{
    for (int c = 0; c < 3; ++c)
        std::swap(a(r1, c), a(r2, c));
}

// row(target) −= factor · row(source), in a and b alike.
void SubtractRow(Matrix33& a, Matrix33& b, int target, int source, double factor)
{
    for (int c = 0; c < 3; ++c) {
        a(target, c) -= factor * a(source, c);
        b(target, c) -= factor * b(source, c);
    }
}

} // namespace

Vector3 SphericalToVector(U_ASTRO_COORD c)
{
    return {std::cos(c.b) * std::cos(c.a), std::cos(c.b) * std::sin(c.a), std::sin(c.b)};
}

U_ASTRO_COORD VectorToSpherical(Vector3 v)
{
    // Normalising first keeps the asin argument in range for vectors that are not unit length; the
    // zero vector gives (0, 0).
    const Vector3 n = VecNormalize(v);
    return {std::atan2(n.y, n.x), std::asin(n.z)};
}

double VecLength(Vector3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 VecNormalize(Vector3 v)
{
    const double len = VecLength(v);
    if (len == 0.0)
        return v;
    return {v.x / len, v.y / len, v.z / len};
}

Vector3 VecCross(Vector3 u, Vector3 v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

Vector3 VecProjection(Vector3 u, Vector3 v)
{
    // Normalising v makes the result independent of v's length.
    const Vector3 n = VecNormalize(v);
    const double dot = u.x * n.x + u.y * n.y + u.z * n.z;
    return {dot * n.x, dot * n.y, dot * n.z};
}

Vector3 VecSub(Vector3 u, Vector3 v)
{
    return {u.x - v.x, u.y - v.y, u.z - v.z};
}

Vector3 MatVec(const Matrix33& m, Vector3 v)
{
    return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
            m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
            m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}

void MatMulInPlace(Matrix33& a, const Matrix33& b)
{
    // Building into a temporary is what lets a and b be the same matrix.
    Matrix33 product;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            product(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
    a = product;
}

Matrix33 MatDiagonal(double d)
{
    // Off-diagonal entries stay zero from Matrix33's default initialisation.
    Matrix33 m;
    m(0, 0) = d;
    m(1, 1) = d;
    m(2, 2) = d;
    return m;
}

void MatSetColumn(Matrix33& m, int column, double x, double y, double z)
{
    m(0, column) = x;
    m(1, column) = y;
    m(2, column) = z;
}

double SolveLinear3(Matrix33 a, Matrix33& b)
{
    // Picks the row with the largest magnitude in column 0; on a tie the lower-numbered row is
    // kept.
    int pivot = 0;
    if (std::fabs(a(1, 0)) > std::fabs(a(0, 0)))
        pivot = 1;
    if (std::fabs(a(2, 0)) > std::fabs(a(pivot, 0)))
        pivot = 2;
    if (pivot != 0) {
        SwapRows(a, 0, pivot);
        SwapRows(b, 0, pivot);
    }
    if (std::fabs(a(0, 0)) <= kSingularPivot)
        return 0;
    SubtractRow(a, b, 1, 0, a(1, 0) / a(0, 0));
    SubtractRow(a, b, 2, 0, a(2, 0) / a(0, 0));

    // The second pivot is chosen between rows 1 and 2 only, since row 0 is already fixed.
    if (std::fabs(a(2, 1)) > std::fabs(a(1, 1))) {
        SwapRows(a, 1, 2);
        SwapRows(b, 1, 2);
    }
    if (std::fabs(a(1, 1)) <= kSingularPivot)
        return 0;
    SubtractRow(a, b, 2, 1, a(2, 1) / a(1, 1));
    if (std::fabs(a(2, 2)) <= kSingularPivot)
        return 0;

    // Back substitution clears column 2 from rows 0 and 1, then column 1 from row 0, leaving a
    // diagonal a.
    SubtractRow(a, b, 0, 2, a(0, 2) / a(2, 2));
    SubtractRow(a, b, 1, 2, a(1, 2) / a(2, 2));
    SubtractRow(a, b, 0, 1, a(0, 1) / a(1, 1));
    for (int r = 0; r < 3; ++r) {
        const double scale = 1 / a(r, r);
        for (int c = 0; c < 3; ++c)
            b(r, c) *= scale;
    }
    // The product of the pivots equals the determinant up to the sign flips from row swaps:
    // diag(2, 3, 4) returns 24 with b scaled to diag(0.5, 1/3, 0.25).
    return a(2, 2) * a(1, 1) * a(0, 0);
}

int MatInvertInPlace(Matrix33& m)
{
    Matrix33 b = MatDiagonal(1.0);
    // SolveLinear3 takes a by value, so m is untouched when the solve fails; b starts as the
    // identity and becomes the inverse.
    if (SolveLinear3(m, b) == 0.0)
        return 1;
    m = b;
    return 0;
}
