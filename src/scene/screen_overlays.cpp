/*
 * Draws screen-space pictures: a fading logo strip, a set of texture test patterns and a turned
 * minimap. The logo runs on the shared LogoCounter, which it counts down itself, so each call
 * moves the fade one step. The patterns and the minimap's upright picture add QuadCorrections to
 * their edges and coordinates. Textured upright pictures go through one helper that applies the
 * back end's texture coordinate scale; the turned map sends its own triangles and applies that
 * scale itself.
 */
#include "scene/screen_overlays.h"

#include "render/interface_depth_mode.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kLogoNames[3] = {"Textures\\logo1.tex", "Textures\\logo2.tex", "Textures\\logo3.tex"};
// Three tiles of 192 make the 576 written out in DrawLogo; change them together.
constexpr float kLogoSide = 192.0f;

// Callers pass unscaled texture coordinates, with 1 for the full image. The edges come as left,
// right, top, bottom, unlike DrawPattern's left, top, right, bottom.
void Quad(float left, float right, float top, float bottom, float u0, float u1, float v0, float v1, uint32_t colour,
          float z)
{
    const float s = RenderState.TextureCoordScale;
    Renderer.DrawQuad2D(left, right, top, bottom, u0 * s, u1 * s, v0 * s, v1 * s, colour, z);
}

// Odd texels white, the rest opaque black: every second pixel lit when a texel lands on a pixel.
CTexture* TestPattern(int32_t side)
{
    CTexture* texture = CTexture::Create(side, side, 1, 0x8888, nullptr);
    if (texture == nullptr || texture->images.empty() || !texture->images[0])
        return texture;
    auto& pixels = texture->images[0]->pixels;
    if (pixels.size() < size_t(side) * size_t(side))
        return texture;
    // White needs x and y both odd, so one texel in each 2 x 2 block is white: (1, 1) is, (1, 0)
    // is not.
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            pixels[size_t(y) * size_t(side) + size_t(x)] = (x & 1) && (y & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    return texture;
}

void DrawPattern(int32_t side, float left, float top, float right, float bottom, float repeat)
{
    CTexture* texture = TestPattern(side);
    if (texture == nullptr)
        return;
    const QuadCorrectionValues& q = QuadCorrections;
    // The coordinate corrections apply in full to 32 texels and shrink for larger images: by 0.5
    // for 64 and 0.25 for 128.
    const float scale = 32.0f / float(side);
    texture->Select(0, kFullDetail);
    Quad(left + q.X1, right + q.X2, top + q.X1, bottom + q.X2, q.S1 * scale, repeat + q.S2 * scale, q.S1 * scale,
         repeat + q.S2 * scale, 0xFFFFFFFFu, 0.001f);
    texture->Release();
}

} // namespace

void DrawLogo()
{
    // Steps of 4 can carry the counter past zero, so a value below 1 is put back to 0 and nothing
    // is drawn.
    if (LogoCounter < 1) {
        LogoCounter = 0;
        return;
    }
    SceneTextures& t = GlobalTextures;
    for (int i = 0; i < 3; ++i)
        if (t.logos[i] == nullptr)
            t.logos[i] = CTexture::Get(kLogoNames[i]);
    // One cycle is 256 counts: 256 gives d = 128 and alpha 0, 224 gives d = 96 and alpha 127, and
    // 192 down to 64 holds d at 64 and alpha at 255. Below 64 it fades out again.
    const int32_t d = std::max(std::abs(LogoCounter % 256 - 128), 64);
    const float alpha = (1.0f - float(d - 64) / 64.0f) * 255.0f;
    const uint32_t colour = 0x00FFFFFFu | uint32_t(std::clamp(alpha, 0.0f, 255.0f)) << 24;
    const float w = RenderState.ScreenWidthF, h = RenderState.ScreenHeightF;
    const float L = std::floor((w - 576.0f) / 2.0f), T = std::floor((h - kLogoSide) / 2.0f);
    const float R = L + 576.0f, B = T + kLogoSide;
    Renderer.SetBlendAlpha();
    if (t.logos[0] != nullptr) {
        // The picture's corner colour fills the screen around it.
        t.logos[0]->Select(0, kFullDetail);
        const float c = 0.5f / kLogoSide;
        Quad(0, L, 0, h, c, c, c, c, colour, 0.001f);
        Quad(R, w, 0, h, c, c, c, c, colour, 0.001f);
        Quad(L, R, 0, T, c, c, c, c, colour, 0.001f);
        Quad(L, R, B, h, c, c, c, c, colour, 0.001f);
    }
    for (int i = 0; i < 3; ++i) {
        if (t.logos[i] == nullptr)
            continue;
        t.logos[i]->Select(0, kFullDetail);
        Quad(L + kLogoSide * float(i), L + kLogoSide * float(i + 1), T, B, 0, 1, 0, 1, colour, 0.001f);
    }
    Renderer.SetBlendOff();
    LogoCounter -= 4;
}

void DrawPlacementTest()
{
    Renderer.SetTexturing(0);
    Renderer.DrawQuad2D(0, 100.0f + QuadCorrections.X2, 0, 100.0f, 0, 0, 0, 0, 0xFFFFFF00u, 0.001f);
    Renderer.SetTextureFilter(0, 0);
    DrawPattern(32, 0, 0, 32, 32, 1);
    DrawPattern(32, 100, 100, 132, 132, 1);
    DrawPattern(64, 200, 200, 264, 264, 1);
    // Here 64 texels repeated twice fill 128 pixels, still one texel per pixel as in the other
    // patterns.
    DrawPattern(64, 400, 200, 528, 328, 2);
    DrawPattern(128, 300, 300, 428, 428, 1);
    Renderer.SetTextureFilter(1, 0);
}

void DrawMinimapView(float x0, float y0, float x1, float y1, int32_t heading, CTexture* texture)
{
    if (texture == nullptr || Renderer.DrawTriangleFog == nullptr)
        return;
    const QuadCorrectionValues& q = QuadCorrections;
    const float z = InterfaceDepthMode ? 0.001f : 0.5f;
    // The tilt is in radians: a tilt equal to 60 degrees halves the map's height, and zero leaves
    // it full.
    const float squeeze = std::cos(CurrentCamera.tilt);
    const float cx = (x0 + x1) / 2.0f, cy = (y0 + y1) / 2.0f;
    const float hw = (x1 - x0) / 2.0f, hh = (y1 - y0) / 2.0f;
    const float uv0 = q.S1B / 64.0f, uv1 = 1.0f + q.S2B / 64.0f;
    texture->Select(0, kFullDetail);
    Quad(x0 + q.X1B, x1 + q.X2B, cy - hh * squeeze + q.X1B, cy + hh * squeeze + q.X2B, uv0, uv1, uv0, uv1, 0xFFFFFFFFu,
         z);

    // Turned as the one-frame compass turns: the camera's screen right is the map's direction of the heading.
    // The corners are worked out with y growing downward; a back end whose y grows upward gets them mirrored,
    // which turns the picture the other way in its own axes.
    const float angle = float(heading & 0xFF) * 6.2831855f / 256.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float flip = 2.0f * RenderState.DisplayCentreY - 1.0f;
    float p[4][3];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0], dy = corners[i][1];
        // The turn comes before the squeeze, so the turned map is flattened like the upright
        // picture drawn before it. At heading 64, c is 0 and s is 1, and the corner (-hw, -hh)
        // goes to (cx - hh, cy + hw * squeeze).
        const float y = cy + (dy * c - dx * s) * squeeze;
        p[i][0] = cx + dx * c + dy * s;
        p[i][1] = RenderState.YAxisDown ? y : flip - y;
        p[i][2] = z;
    }
    const float m = RenderState.ColourMaximum, white[3] = {m, m, m}, ts = RenderState.TextureCoordScale;
    const float u0 = uv0 * ts, u1 = uv1 * ts;
    texture->Select(1, kFullDetail);
    Renderer.DrawTriangleFog(p[0], white, u0, u0, 255.0f, p[1], white, u1, u0, 255.0f, p[2], white, u1, u1, 255.0f);
    Renderer.DrawTriangleFog(p[0], white, u0, u0, 255.0f, p[2], white, u1, u1, 255.0f, p[3], white, u0, u1, 255.0f);
}
