#include "scene/matrix.h"

#include <cmath>

namespace {

// Sine and cosine at extended precision, the sine rounded to float as the rows take it.
void SinCos(float angle, float& s, long double& c)
{
    long double a = angle;
    s = static_cast<float>(std::sin(a));
    c = std::cos(a);
}

// Rows p and q become (c*p + s*q, c*q - s*p), all four columns.
void RotateRows(Matrix4 m, int p, int q, float angle)
{
    float s;
    long double c;
    SinCos(angle, s, c);
    for (int j = 0; j < 4; ++j) {
        long double oldP = m[p][j];
        long double oldQ = m[q][j];
        m[p][j] = static_cast<float>(c * oldP + s * oldQ);
        m[q][j] = static_cast<float>(c * oldQ - s * oldP);
    }
}

} // namespace

void MatrixIdentity(Matrix4 m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void MatrixRotateX(Matrix4 m, float angle)
{
    RotateRows(m, 1, 2, angle);
}

void MatrixRotateY(Matrix4 m, float angle)
{
    // Row 0 takes -s * row 2 and row 2 takes +s * row 0: the same as rotating rows 2 and 0.
    RotateRows(m, 2, 0, angle);
}

void MatrixRotateZ(Matrix4 m, float angle)
{
    RotateRows(m, 0, 1, angle);
}

void MatrixPreMultiply(Matrix4 m, const Matrix4 a)
{
    float result[4][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result[r][c] = a[r][0] * m[0][c] + a[r][1] * m[1][c] + a[r][2] * m[2][c];
    for (int c = 0; c < 3; ++c)
        result[3][c] = a[3][0] * m[0][c] + a[3][1] * m[1][c] + a[3][2] * m[2][c] + m[3][c];
    for (int r = 0; r < 3; ++r)
        result[r][3] = 0.0f;
    result[3][3] = 1.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = result[r][c];
}
