// 4 x 4 float matrices in row-vector form: a point (x, y, z, 1) goes to p * M, rows 0-2 hold rotation and scale,
// row 3 the translation, and the fourth column stays (0, 0, 0, 1). Every operation multiplies from the left, so
// what is applied last acts first, in the model's own frame.
#pragma once

using Matrix4 = float[4][4];

void MatrixIdentity(Matrix4 m);
// M = Rx(a) * M, and so on; angles in radians. The rotations turn the fourth column of the rows they change too.
void MatrixRotateX(Matrix4 m, float angle);
void MatrixRotateY(Matrix4 m, float angle);
void MatrixRotateZ(Matrix4 m, float angle);
// M = A * M for affine matrices; A's fourth column is not read, M's becomes (0, 0, 0, 1).
void MatrixPreMultiply(Matrix4 m, const Matrix4 a);
