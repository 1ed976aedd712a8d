/*
 * Checks shadow building at three levels: filling one triangle into a bit grid, rasterising a
 * whole part into that grid, and turning the result into a cached texture. A grid is 32 words of
 * 32 bits, one word a row. Solid makes the input parts, and Picture turns rows into text so that a
 * failing fill can be read as a drawing. The texture test also follows the references that the
 * caller has to give back.
 */
#include "scene/mesh/mesh_shadow.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One top-level part holding the given (x, y, z) vertices and faces.
std::vector<CMeshPart> Solid(const std::vector<std::array<float, 3>>& points, const std::vector<MeshFace>& faces)
{
    CMeshPart part;
    part.vertexCount = uint32_t(points.size());
    // Vertices are stored four to a group, so the count is rounded up: 3 points take one group, 5
    // take two.
    part.groups.resize((points.size() + 3) / 4);
    for (uint32_t v = 0; v < part.vertexCount; ++v)
        for (int c = 0; c < 3; ++c)
            part.Component(v, c) = points[v][size_t(c)];
    for (const MeshFace& face : faces)
        part.AddFace(face);
    return {part};
}

// Bit b of a row becomes column b, so bit 0 is leftmost; both ends of the range are drawn and must
// lie within 0 to 31.
std::string Picture(const uint32_t rows[32], int from, int to)
{
    std::string out;
    for (int r = from; r <= to; ++r) {
        for (int b = from; b <= to; ++b)
            out += (rows[r] >> b) & 1 ? '#' : '.';
        out += '\n';
    }
    return out;
}

} // namespace

TEST(MeshShadow, TriangleFillMatchesGolden)
{
    uint32_t rows[32] = {};
    FillShadowTriangle(rows, 10, 2, 2, 10, 2, 2);
    EXPECT_EQ(Picture(rows, 2, 10), "#########\n"
                                    "########.\n"
                                    "#######..\n"
                                    "######...\n"
                                    "#####....\n"
                                    "####.....\n"
                                    "###......\n"
                                    "##.......\n"
                                    "#........\n");
    uint32_t clamped[32] = {};
    FillShadowTriangle(clamped, -5, -5, 40, 40, 40, -5); // off the grid: clamped, never out of bounds
    EXPECT_EQ(clamped[31] & 1u, 1u);
}

TEST(MeshShadow, SquareFillsTheInteriorAndZeroExtentIsEmpty)
{
    auto square = Solid({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 1}, {0, 2, 3, 1}});
    uint32_t rows[32];
    ShadowBounds bounds = RasteriseShadow(square, 0.0f, 0.0f, rows);
    EXPECT_EQ(bounds.maxX, 2.0f);
    EXPECT_EQ(bounds.minY, 0.0f);
    for (int r = 2; r <= 30; ++r)
        EXPECT_EQ(rows[r], 0x7ffffffcu) << r;
    EXPECT_EQ(rows[0] | rows[1] | rows[31], 0u);

    // All three points have y 0, and rows still holds the square, so this also shows that the grid
    // is cleared first.
    auto line = Solid({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {{0, 1, 2, 1}});
    RasteriseShadow(line, 0.0f, 0.0f, rows);
    for (uint32_t row : rows)
        EXPECT_EQ(row, 0u);
}

TEST(MeshShadow, SunShadowAlphaKeyAndTexture)
{
    auto square = Solid({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}}, {{0, 1, 2, 1}, {0, 2, 3, 1}});
    MeshShadows shadows;
    ShadowBounds bounds;
    CTexture* t = GetSunShadow(shadows, square, 0, 7, 0.0f, 0.0f, 1.0f, bounds);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->images.size(), 1u);
    const auto& pixels = t->images[0]->pixels;
    EXPECT_EQ(pixels[size_t(2) * 32 + 29], 153u << 24) << "trunc(1.5 x 0.4 x 255)";
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[size_t(30) * 32 + 15], 0u);

    CTexture* same = GetSunShadow(shadows, square, 0, 7, 0.0f, 0.0f, 1.0f, bounds);
    EXPECT_EQ(same, t) << "the same key builds once";
    // t is still held, so the new texture cannot reuse its address and the comparison means
    // something.
    CTexture* rebuilt = GetSunShadow(shadows, square, 0, 8, 0.0f, 0.0f, 1.0f, bounds);
    EXPECT_NE(rebuilt, t);
    CTexture::ReleaseRef(t);
    // Each call handed out a reference, so t and same are released separately although they are
    // one texture.
    CTexture::ReleaseRef(same);
    CTexture::ReleaseRef(rebuilt);

    // A sun from the side stretches the tall edge: bounds grow by z x sy / g for quarter turn 0.
    GetSunShadow(shadows, square, 0, 9, 0.0f, 1.5f, 1.0f, bounds);
    EXPECT_FLOAT_EQ(bounds.maxX, 3.0f);
    CTexture::ReleaseRef(shadows.slots[0].texture);

    BuildFlatShadow(shadows, square);
    ASSERT_NE(shadows.flatShadow, nullptr);
    EXPECT_EQ(shadows.flatShadow->images[0]->pixels[size_t(2) * 32 + 29], 0x40000000u);
}
