#pragma once

#include "AstroCoord.h"

// 3-vectors, 3×3 matrices (row-major, applied to column vectors from the left) and the
// conversion between spherical angle pairs and unit vectors, for the pointing models.

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct Matrix33 {
    double m[3][3] = {};
    double& operator()(int row, int col) { return m[row][col]; }
    double operator()(int row, int col) const { return m[row][col]; }
};

// (a, b) → (cos b · cos a, cos b · sin a, sin b).
Vector3 SphericalToVector(U_ASTRO_COORD c);
// Normalises v, then a = atan2(y, x), b = asin(z).
U_ASTRO_COORD VectorToSpherical(Vector3 v);
double VecLength(Vector3 v);
// v / |v|; a vector of length exactly 0 is returned unchanged.
Vector3 VecNormalize(Vector3 v);
Vector3 VecCross(Vector3 u, Vector3 v);
// The component of u along v; the zero vector for a zero v.
Vector3 VecProjection(Vector3 u, Vector3 v);
Vector3 VecSub(Vector3 u, Vector3 v);
Vector3 MatVec(const Matrix33& m, Vector3 v);
// a := a · b; a and b may be the same matrix.
void MatMulInPlace(Matrix33& a, const Matrix33& b);
Matrix33 MatDiagonal(double d);
// Writes (x, y, z) into column 0, 1 or 2 of m.
void MatSetColumn(Matrix33& m, int column, double x, double y, double z);
// Solves a · x = b by Gaussian elimination with partial pivoting; b becomes a⁻¹ · b.
// Returns 0 when a pivot is 1e-6 or less in magnitude, else the product of the pivots.
double SolveLinear3(Matrix33 a, Matrix33& b);
// Inverts m in place and returns 0; returns 1 and leaves m unchanged when it is singular.
int MatInvertInPlace(Matrix33& m);
