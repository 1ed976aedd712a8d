#include "render/texel_calibration.h"

#include "platform/clock.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

int32_t TexelCalibrationRequested = 1;
int32_t TexelCalibrationWaitMs = 1000;

namespace {

constexpr float kEdge[3] = {0.5f, -0.5f, 0.0f};
constexpr float kTexel[3] = {0.0156402587890625f, -0.0156097412109375f, 0.0f};
constexpr int32_t kCandidates = 81;

struct Place
{
    int32_t x, y;
};

Place PlaceOf(int32_t j)
{
    return Place{40 * (j % 16) + 2, 40 * (j / 16) + 2};
}

void FillPattern(CTexture* texture)
{
    CTextureImage& image = *texture->images[0];
    for (int32_t r = 0; r < 32; ++r)
        for (int32_t c = 0; c < 32; ++c)
            image.Texels()[r * 32 + c] = CalibrationPatternPixel(r, c);
    image.Evict();
}

// The pattern lives in 0xAARRGGBB words; the screen read in red, green, blue, alpha bytes.
uint32_t ScreenChannel(uint32_t pixel, int channel)
{
    return (pixel >> (8 * channel)) & 0xFF; // 0 red, 1 green, 2 blue
}

uint32_t PatternChannel(uint32_t pixel, int channel)
{
    return (pixel >> (16 - 8 * channel)) & 0xFF;
}

bool Dark(uint32_t pixel)
{
    return (pixel & 0xF0F0F0) == 0;
}

// How far a candidate moves a quad's edges and texels, in pixels and texels of the 32-texel pattern.
float CorrectionSize(int32_t k)
{
    return std::fabs(kEdge[k & 7]) + std::fabs(kEdge[(k >> 3) & 7]) + 32 * std::fabs(kTexel[(k >> 6) & 7]) +
           32 * std::fabs(kTexel[(k >> 9) & 7]);
}

void Apply(int32_t k, float& x1, float& x2, float& s1, float& s2)
{
    x1 = kEdge[k & 7];
    x2 = kEdge[(k >> 3) & 7];
    s1 = kTexel[(k >> 6) & 7];
    s2 = kTexel[(k >> 9) & 7];
}

} // namespace

uint32_t CalibrationPatternPixel(int32_t r, int32_t c)
{
    const bool white = c == 0 || (r < 8 && c < 8) || ((r & 3) && (c & 3) && (r & 3) + (c & 3) < 4);
    return white ? 0xFFFFFFFFu : 0xFF000000u;
}

int32_t CalibrationCandidate(int32_t index)
{
    int32_t found = 0;
    for (int32_t k = 0; k < 4095; ++k) {
        if ((k & 7) < 3 && ((k >> 3) & 7) < 3 && ((k >> 6) & 7) < 3 && ((k >> 9) & 7) < 3) {
            if (found == index)
                return k;
            ++found;
        }
    }
    return 0;
}

int32_t EvaluateCalibrationPass(const uint32_t* screen, int32_t width, int32_t height, const uint32_t* reference,
                                int32_t firstIndex)
{
    uint64_t best = (uint64_t(1) << 56) - 1;
    int32_t kept = 0;
    auto at = [&](int32_t x, int32_t y) -> uint32_t {
        // Outside the screen counts as bright: a block cut by the edge cannot be judged.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFFu;
        return screen[size_t(y) * size_t(width) + size_t(x)];
    };
    for (int32_t i = 0; i < kCandidates; ++i) {
        const int32_t k = CalibrationCandidate(i);
        const Place p = PlaceOf(firstIndex + i);
        uint64_t error = 0;
        for (int32_t r = 0; r < 32; ++r)
            for (int32_t c = 0; c < 32; ++c)
                for (int ch = 0; ch < 3; ++ch) {
                    const int64_t d = int64_t(ScreenChannel(at(p.x + c, p.y + r), ch) & 0xF8) -
                                      int64_t(PatternChannel(reference[r * 32 + c], ch) & 0xF8);
                    error += uint64_t(d * d);
                }
        for (int32_t n = 0; n < 32; ++n) {
            if (!Dark(at(p.x - 1, p.y + n)) || !Dark(at(p.x + 32, p.y + n)) || !Dark(at(p.x + n, p.y - 1)) ||
                !Dark(at(p.x + n, p.y + 32))) {
                error = std::numeric_limits<uint64_t>::max();
                break;
            }
        }
        // Among equal pictures the smaller correction wins: the pattern's last column is black, so a quad that
        // reaches half a pixel to the left and samples the texel before its source (wrapped round to that black
        // column) looks the same as the exact one, but it draws the neighbouring texel of a texture sheet into
        // the first column of every tiled piece.
        if (error < best || (error == best && CorrectionSize(k) < CorrectionSize(kept))) {
            best = error;
            kept = k;
        }
    }
    return kept;
}

void CalibrateTexelOffsets()
{
    if (!TexelCalibrationRequested || !Renderer.BeginFrame || !Renderer.DrawQuad2D || !Renderer.ReadPixels)
        return;
    CTexture* drawn = CTexture::Create(32, 32, 1, 0, nullptr);
    CTexture* reference = CTexture::Create(32, 32, 1, 0, nullptr);
    FillPattern(drawn);
    FillPattern(reference);
    const float black[4] = {0, 0, 0, 1};
    for (int frame = 0; frame < 2; ++frame) {
        ++TextureBindFrame;
        if (!Renderer.BeginFrame(black, 1)) {
            drawn->Release();
            reference->Release();
            return; // tried again next frame
        }
        Renderer.SetTexturing(0);
        Renderer.DrawQuad2D(0, RenderState.ScreenWidthF, 0, RenderState.ScreenHeightF, 0, 0, 0, 0, 0xFF000000u, 0.001f);
        int32_t j = 0;
        for (int pass = 0; pass < 2; ++pass) {
            Renderer.SetTextureFilter(pass, 0);
            for (int32_t i = 0; i < kCandidates; ++i, ++j) {
                const int32_t k = CalibrationCandidate(i);
                const Place p = PlaceOf(j);
                drawn->Select(0, kFullDetail);
                Renderer.SetTextureFilter(pass, 0);
                const float a = kEdge[k & 7], b = kEdge[(k >> 3) & 7];
                const float c = kTexel[(k >> 6) & 7], d = kTexel[(k >> 9) & 7];
                Renderer.DrawQuad2D(p.x + a, p.x + 32 + b, p.y + a, p.y + 32 + b, c, d + 1.0f, c, d + 1.0f, 0xFFFFFFFFu,
                                    0.001f);
            }
        }
        Renderer.EndFrame(0);
        if (TexelCalibrationWaitMs > 0)
            plat::SleepMs(static_cast<uint32_t>(TexelCalibrationWaitMs));
    }
    const int32_t w = RenderState.ScreenWidth, h = RenderState.ScreenHeight;
    std::vector<uint32_t> screen(size_t(w) * size_t(h));
    Renderer.ReadPixels(0, 0, w - 1, h - 1, screen.data());
    const uint32_t* pattern = reference->images[0]->Texels();
    QuadCorrectionValues& q = QuadCorrections;
    Apply(EvaluateCalibrationPass(screen.data(), w, h, pattern, 0), q.X1, q.X2, q.S1, q.S2);
    Apply(EvaluateCalibrationPass(screen.data(), w, h, pattern, kCandidates), q.X1B, q.X2B, q.S1B, q.S2B);
    Renderer.SetTextureFilter(1, 0);
    TexelCalibrationRequested = 0;
    drawn->Release();
    reference->Release();
}
