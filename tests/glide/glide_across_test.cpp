// One scene of triangle calls through three back ends: the Glide board stand-in, the Direct3D stand-in and the
// recording back end in OpenGL's conventions. Up to each one's encoding (Glide depth 49152..16384 and packed
// colours, Direct3D bytes and whole pixels, OpenGL colours 0..1) they receive the same triangles.
#include "fixtures/direct3d_fixture.h"
#include "fixtures/glide_fixture.h"
#include "render/recording_back_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace glide_across_test {

// x, y, depth 0..1 (0 near), red, green, blue, alpha on 0..255.
using Corner = std::array<float, 7>;
using Triangle = std::array<Corner, 3>;

// The scene at a back end's colour scale; positions on whole pixels, so that Direct3D's truncation keeps them.
void DrawScene(float scale)
{
    // Colour is multiplied by the caller's scale because the back ends take different ranges: 1
    // gives 255, 128, 0, 64 for orange, and 1/255 gives about 1, 0.5, 0, 0.25.
    auto c = [scale](float r, float g, float b, float a) { return std::array<float, 4>{r * scale, g * scale, b * scale, a * scale}; };
    const auto orange = c(255, 128, 0, 64), teal = c(0, 200, 180, 255), grey = c(90, 90, 90, 200);
    const float p[3][3] = {{100, 100, 0.25f}, {100, 200, 0.25f}, {200, 100, 0.5f}};
    const float q[3][3] = {{300, 50, 0.0f}, {350, 300, 0.75f}, {400, 60, 1.0f}};
    Renderer.DrawTriangle(p[0], orange.data(), 0, 0, p[1], teal.data(), 0, 0, p[2], grey.data(), 0, 0);
    Renderer.DrawTriangleRGBA(q[0], orange.data(), 0, 0, q[1], teal.data(), 0, 0, q[2], grey.data(), 0, 0);
    // The trailing fog numbers stay on 0..255 in every back end and are not multiplied by scale,
    // while the 100 that ends the next call is. A Corner has no fog field, so these calls compare
    // position, depth and colour only.
    Renderer.DrawTriangleFog(p[0], teal.data(), 0, 0, 10, q[1], grey.data(), 0, 0, 20, q[2], orange.data(), 0, 0, 30);
    Renderer.DrawTriangleFogAlpha(q[0], grey.data(), 0, 0, 255, p[1], orange.data(), 0, 0, 0, p[2], teal.data(), 0, 0,
                                  128, 100 * scale);
    Renderer.DrawTriangleRGBAFog(p[0], grey.data(), 0, 0, 255, p[1], grey.data(), 0, 0, 0, q[0], teal.data(), 0, 0, 9);
    // The range squeezes depth into its middle half: p[0] at 0.25 becomes 0.25 + 0.25 * 0.5 =
    // 0.375, and q[1] at 0.75 becomes 0.625. The full range is put back afterwards so that the
    // setting does not outlast this one triangle.
    Renderer.SetDepthRange(0.25f, 0.75f);
    Renderer.DrawTriangle(p[0], grey.data(), 0, 0, q[1], teal.data(), 0, 0, p[2], orange.data(), 0, 0);
    Renderer.SetDepthRange(0.0f, 1.0f);
}

// Corners compare field by field from x on, so the three back ends may emit a triangle's corners
// in any order. Where x is equal, as for p[0] and p[1] at 100, y decides. Winding is lost by this
// and is not tested.
Triangle Sorted(Triangle t)
{
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<Triangle> GlideScene()
{
    GlideFixture fx;
    EXPECT_TRUE(fx.ListAndOpen("one_board.txt"));
    const float black[4] = {0, 0, 0, 255};
    EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
    // The recording is emptied after the frame start, so that only what DrawScene sends is read
    // back.
    plat::glide::Recording().Clear();
    DrawScene(1.0f);
    const auto v = fx.Drawn();
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            const auto& x = v[i + size_t(k)];
            // Glide depth runs backwards, so it is turned round here: 49152 gives 0, 32768 gives
            // 0.5 and 16384 gives 1. The colour word holds alpha in the top byte, then red, green
            // and blue.
            t[size_t(k)] = {x.x, x.y, (49152.0f - x.depth) / 32768.0f, float(x.colour >> 16 & 0xFF),
                            float(x.colour >> 8 & 0xFF), float(x.colour & 0xFF), float(x.colour >> 24)};
        }
        out.push_back(Sorted(t));
    }
    return out;
}

std::vector<Triangle> Direct3DScene()
{
    Direct3DFixture fx;
    fx.List(LoadFakeMachine("one_device.txt"));
    EXPECT_TRUE(fx.Open(0, 640, 480, 16, false));
    const float black[4] = {0, 0, 0, 255};
    EXPECT_EQ(Renderer.BeginFrame(black, 1), 1);
    plat::d3d::Recording().Clear();
    DrawScene(1.0f);
    std::vector<Triangle> out;
    // One recorded call may carry several triangles, so its vertices are cut into threes. Depth is
    // already on 0..1 here and needs no conversion.
    for (const auto& e : fx.Events("DrawPrimitive"))
        for (size_t i = 0; i + 2 < e.vertices.size(); i += 3) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const auto& x = e.vertices[i + size_t(k)];
                t[size_t(k)] = {x.x, x.y, x.z, float(x.diffuse >> 16 & 0xFF), float(x.diffuse >> 8 & 0xFF),
                                float(x.diffuse & 0xFF), float(x.diffuse >> 24)};
            }
            out.push_back(Sorted(t));
        }
    return out;
}

std::vector<Triangle> OpenGLScene()
{
    RecordingConfig config;
    config.imitate = kRendererOpenGL;
    RecordingBackEnd::Open(config);
    RecordingBackEnd::ClearLog();
    // This back end takes colours on 0..1, hence the scale of 1/255. The read-back below
    // multiplies by 255 to return to the common scale.
    DrawScene(1.0f / 255.0f);
    std::vector<Triangle> out;
    for (const RecordedTriangle& r : RecordingBackEnd::Triangles()) {
        Triangle t;
        for (int k = 0; k < 3; ++k)
            t[size_t(k)] = {r.pos[k][0], r.pos[k][1], r.pos[k][2], r.colour[k][0] * 255, r.colour[k][1] * 255,
                            r.colour[k][2] * 255, r.colour[k][3] * 255};
        out.push_back(Sorted(t));
    }
    // The triangles have been copied into out by now, so the result does not depend on the back
    // end staying open.
    RecordingBackEnd::Close();
    return out;
}

// Positions within 0.5 pixel, depth within 1e-4, colours within 1 on the 0..255 scale.
bool Same(const Triangle& a, const Triangle& b)
{
    // Corners are matched by index, which only works on triangles that went through Sorted. Fields
    // 0 to 2 are position and depth, 3 to 6 are the colours, whose tolerance of 1 absorbs a
    // fraction cut off when packing to bytes.
    for (int k = 0; k < 3; ++k) {
        const Corner &x = a[size_t(k)], &y = b[size_t(k)];
        if (std::abs(x[0] - y[0]) > 0.5f || std::abs(x[1] - y[1]) > 0.5f || std::abs(x[2] - y[2]) > 1e-4f)
            return false;
        for (int c = 3; c < 7; ++c)
            if (std::abs(x[size_t(c)] - y[size_t(c)]) > 1.0f)
                return false;
    }
    return true;
}

} // namespace glide_across_test

using namespace glide_across_test;

TEST(GlideAcrossBackEnds, OneSceneGivesTheSameTrianglesOnGlideDirect3DAndOpenGL)
{
    // The scenes run one after the other because all three draw through the single global
    // Renderer.
    const std::vector<Triangle> glide = GlideScene();
    const std::vector<Triangle> direct3D = Direct3DScene();
    const std::vector<Triangle> openGL = OpenGLScene();
    // DrawScene makes six triangle calls. Pinning the count stops three empty lists from passing
    // as equal, and equal sizes keep the indexing below in bounds.
    ASSERT_EQ(glide.size(), 6u);
    ASSERT_EQ(direct3D.size(), glide.size());
    ASSERT_EQ(openGL.size(), glide.size());
    for (size_t i = 0; i < glide.size(); ++i) {
        EXPECT_TRUE(Same(glide[i], direct3D[i])) << "triangle " << i << " against Direct3D";
        EXPECT_TRUE(Same(glide[i], openGL[i])) << "triangle " << i << " against OpenGL";
    }
}
