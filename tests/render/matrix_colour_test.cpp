/*
 * Checks the in-place matrix rotations and pre-multiplication against results worked by hand, then
 * the helpers that parse colours from text and build a four-part colour. Points are row vectors
 * multiplied from the left and row 3 holds the translation, so a new rotation or product acts
 * before what the matrix already holds. The last test opens a recording back end that imitates
 * OpenGL and then Direct3D, because the alpha it expects depends on which one is open.
 */
#include "render/colour.h"
#include "render/recording_back_end.h"
#include "scene/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The tolerance is needed because the cosine of a float quarter turn is not exactly zero.
void ExpectMatrix(const Matrix4 m, const float (&expected)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m[r][c], expected[r][c], 1e-6f) << "m[" << r << "][" << c << "]";
}

// Treats p as the row vector (x, y, z, 1), so row 3 is added in full. The fourth column is not
// used.
void Transform(const Matrix4 m, const float (&p)[3], float (&out)[3])
{
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

} // namespace

TEST(Matrix, RotationsOfTheIdentityByAQuarterTurn)
{
    const float quarter = static_cast<float>(std::numbers::pi / 2);
    struct Case
    {
        void (*rotate)(Matrix4, float);
        float expected[4][4];
    };
    // Row r shows where axis r ends up: Z takes x to y, X takes y to z, and Y takes z to x.
    const Case cases[] = {
        {MatrixRotateZ, {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {MatrixRotateX, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}},
        {MatrixRotateY, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        Matrix4 m;
        MatrixIdentity(m);
        c.rotate(m, quarter);
        ExpectMatrix(m, c.expected);
    }
    Matrix4 m;
    MatrixIdentity(m);
    MatrixRotateZ(m, quarter);
    float out[3];
    Transform(m, {1, 0, 0}, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
}

TEST(Matrix, RotationsTurnTheFourthColumnAndKeepTheTranslationRow)
{
    // With sixteen different entries, a wrong row, column or sign shows up. Row 0 becomes the old
    // row 1, and row 1 becomes the old row 0 negated, fourth column included.
    Matrix4 m = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    MatrixRotateZ(m, static_cast<float>(std::numbers::pi / 2));
    const float expected[4][4] = {{5, 6, 7, 8}, {-1, -2, -3, -4}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ExpectMatrix(m, expected);
}

TEST(Matrix, RotationsActBeforeWhatTheMatrixAlreadyHolds)
{
    // M translates by (10, 0, 0); rotating afterwards turns the point first, then translates.
    Matrix4 m;
    MatrixIdentity(m);
    m[3][0] = 10;
    MatrixRotateZ(m, static_cast<float>(std::numbers::pi / 2));
    float out[3];
    Transform(m, {1, 0, 0}, out);
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). The opposite order would turn
    // (11, 0, 0) into (0, 11, 0).
    EXPECT_NEAR(out[0], 10.0f, 1e-5f);
    EXPECT_NEAR(out[1], 1.0f, 1e-5f);
}

TEST(Matrix, PreMultiplyByATranslationMovesAlongTheRotatedAxes)
{
    Matrix4 m;
    MatrixIdentity(m);
    MatrixRotateZ(m, static_cast<float>(std::numbers::pi / 2));
    m[3][0] = 5;
    m[3][1] = 6;
    m[3][3] = 7; // whatever it held, the product ends with 1
    // The fourth column is also reset in the upper rows: the expected product has 0 here.
    m[0][3] = 3;
    Matrix4 a;
    MatrixIdentity(a);
    a[3][0] = 2;
    a[0][3] = 9; // A's fourth column is not read
    MatrixPreMultiply(m, a);
    // t * rotation: (2, 0, 0) turned a quarter is (0, 2, 0).
    const float expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 8, 0, 1}};
    ExpectMatrix(m, expected);
}

TEST(Matrix, PreMultiplyComposesAffineMatrices)
{
    Matrix4 m = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 1, 1, 1}};
    const Matrix4 a = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    MatrixPreMultiply(m, a);
    // Row 0 of A is the y axis, so it picks row 1 of M. The translation (1, 2, 3) is scaled to (2,
    // 6, 12), and adding M's own (1, 1, 1) gives (3, 7, 13).
    const float expected[4][4] = {{0, 3, 0, 0}, {2, 0, 0, 0}, {0, 0, 4, 0}, {3, 7, 13, 1}};
    ExpectMatrix(m, expected);
}

TEST(Colour, ParsersTable)
{
    struct Case
    {
        const char* text;
        int result3;
        float colour3[3];
        int result4;
        float colour4[4];
    };
    // Values no case parses, so a failed parse that wrote part of its output would show.
    const float kept[4] = {-1, -1, -1, -1};
    // Three numbers are enough for both parsers, and a missing alpha becomes 1. Extra numbers are
    // ignored, values above 1 are not clamped, and two numbers fail without storing either.
    const Case cases[] = {
        {"0.5,0.25,1", 1, {0.5f, 0.25f, 1.0f}, 1, {0.5f, 0.25f, 1.0f, 1.0f}},
        {"0.5,0.25", 0, {-1, -1, -1}, 0, {-1, -1, -1, -1}},
        {"1,2,3", 1, {1, 2, 3}, 1, {1, 2, 3, 1.0f}},
        {"1,2,3,4,5", 1, {1, 2, 3}, 1, {1, 2, 3, 4}},
        {"red", 0, {-1, -1, -1}, 0, {-1, -1, -1, -1}},
        {"", 0, {-1, -1, -1}, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        float three[3] = {kept[0], kept[1], kept[2]};
        float four[4] = {kept[0], kept[1], kept[2], kept[3]};
        EXPECT_EQ(ParseColour3(three, c.text), c.result3) << c.text;
        EXPECT_EQ(ParseColour4(four, c.text), c.result4) << c.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(three[i], c.colour3[i]) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(four[i], c.colour4[i]) << c.text;
    }
}

TEST(Colour, MakeColor4TakesTheOpenBackEndsFullIntensity)
{
    const float rgb[3] = {0.1f, 0.2f, 0.3f};
    float out[4] = {};
    for (int32_t kind : {kRendererOpenGL, kRendererDirect3D}) {
        RecordingConfig config;
        config.imitate = kind;
        RecordingBackEnd::Open(config);
        EXPECT_EQ(MakeColor4(out, rgb), out);
        EXPECT_EQ(out[0], 0.1f);
        EXPECT_EQ(out[2], 0.3f);
        // Only alpha depends on the back end; red, green and blue are copied unscaled for both.
        EXPECT_EQ(out[3], kind == kRendererOpenGL ? 1.0f : 255.0f);
        RecordingBackEnd::Close();
    }
}
