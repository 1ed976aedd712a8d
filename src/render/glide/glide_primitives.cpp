/*
 * Turns triangles, flat quads and mesh faces into draw calls on the board's vertex records, and
 * reads pixels back. Loose triangles must pass TriangleTakesPart before GlideRecordOf packs their
 * corners; quads are packed in place; mesh faces arrive as finished records and go out unchanged.
 * The fog choice is a template argument settled at installation and has to agree with the layout
 * GlideOpen declared.
 */
#include "render/glide/glide.h"

#include "render/primitive_rules.h"
#include "render/render_buffers.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/triangle_slots.h"

#include <cmath>
#include <vector>

namespace {

// Nearest whole number of a component the caller keeps in 0..255 (not clamped; out of range is the caller's
// error, and only the low byte is kept).
uint32_t GlideRound(float value)
{
    return uint32_t(int32_t(std::lrint(value))) & 0xFFu;
}

// The record the open declared: x, y, packed colour, depth, w, s, t, and the fog coordinate in word 9.
TransformedVertex GlideRecordOf(const TriangleCorner& c, int channels, float alpha, bool fogCoordinate)
{
    TransformedVertex r{};
    r.d[0].f = c.pos[0];
    r.d[1].f = c.pos[1];
    // A fourth colour channel wins over the alpha argument, and a negative argument means opaque.
    // Red (255, 0, 0) with three channels and alpha 128 packs to 0x80FF0000.
    const uint32_t a = channels == 4 ? GlideRound(c.colour[3]) : alpha >= 0.0f ? GlideRound(alpha) : 255u;
    r.d[2].u = a << 24 | GlideRound(c.colour[0]) << 16 | GlideRound(c.colour[1]) << 8 | GlideRound(c.colour[2]);
    r.d[3].f = MapDepth(c.pos[2]);
    r.d[4].f = 1.0f;
    r.d[5].f = c.u;
    r.d[6].f = c.v;
    // The fog value is cut to a whole number and clamped, so 300 reads entry 255. Without the fog
    // coordinate word 9 stays 0.
    if (fogCoordinate)
        r.d[9].f = FogIndexTable()[size_t(std::clamp(int32_t(c.fog), 0, 255))];
    return r;
}

template <bool FogCoordinate>
void GlideTriangle(const TriangleCorner (&c)[3], int channels, float alpha, bool culled)
{
    if (!TriangleTakesPart(c, culled))
        return;
    const TransformedVertex r[3] = {GlideRecordOf(c[0], channels, alpha, FogCoordinate),
                                    GlideRecordOf(c[1], channels, alpha, FogCoordinate),
                                    GlideRecordOf(c[2], channels, alpha, FogCoordinate)};
    Glide.grDrawTriangle(&r[0], &r[1], &r[2]);
}

// Slots without a fog argument write entry 255 (1.0); the first routines ignore any fog argument.
constexpr float kGlideNoFog = 255.0f;

template <bool F>
void GlideDrawQuad2D(float left, float right, float top, float bottom, float uLeft, float uRight, float vTop,
                     float vBottom, uint32_t colour, float z)
{
    RenderState.TrianglesSubmitted += 2;
    RenderState.TrianglesDrawn += 2;
    const float scale = RenderState.TextureCoordScale;
    // Swaps the lowest and third bytes and keeps the other two: 0x80112233 becomes 0x80332211.
    const uint32_t packed = (colour & 0xFF00FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
    TransformedVertex corner[4]{};
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    // Texture coordinates arrive as fractions of the image; with the scale of 256 that GlideOpen
    // sets, 0.5 becomes 128.
    const float us[4] = {uLeft * scale, uRight * scale, uLeft * scale, uRight * scale};
    const float vs[4] = {vTop * scale, vTop * scale, vBottom * scale, vBottom * scale};
    for (int k = 0; k < 4; ++k) {
        TransformedVertex& r = corner[k];
        r.d[0].f = xs[k];
        r.d[1].f = ys[k];
        r.d[2].u = packed;
        r.d[3].f = MapDepth(z);
        r.d[4].f = 1.0f;
        r.d[5].f = us[k];
        r.d[6].f = vs[k];
        if (F)
            r.d[9].f = 1.0f;
    }
    // The corners are top left, top right, bottom left and bottom right. Both triangles share the
    // edge 1-2 and turn the same way.
    void* order[6] = {&corner[0], &corner[1], &corner[2], &corner[2], &corner[1], &corner[3]};
    Glide.grDrawVertexArray(plat::glide::GR_TRIANGLES, 6, order);
}

void GlideDrawRecords(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c)
{
    Glide.grDrawTriangle(&a, &b, &c);
}

constexpr MeshFaceRules kGlideFaceRules{kGlideClipDword, true};

void GlideReadPixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* pixels)
{
    // Drawing still queued must land before the buffer is read.
    Glide.grFinish();
    // Both corners are included: 0 to 639 is 640 pixels. The caller's buffer needs room for w * h
    // pixels.
    const int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w <= 0 || h <= 0 || pixels == nullptr)
        return;
    // Words the read does not fill stay 0xFFFF and come out as the near-white 248, 252, 248.
    std::vector<uint16_t> words(size_t(w) * size_t(h) + 10, 0xFFFF);
    Glide.grLfbReadRegion(1, uint32_t(x0), uint32_t(y0), uint32_t(w), uint32_t(h), uint32_t(2 * w), words.data());
    auto* out = reinterpret_cast<uint8_t*>(pixels);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        const uint32_t p = words[i];
        // Five or six bits are shifted up to a byte without filling the low bits, so full red
        // gives 248. The bytes are written in the order red, green, blue, 255.
        out[i * 4 + 0] = uint8_t((p >> 11) * 8);
        out[i * 4 + 1] = uint8_t(((p >> 5) & 63) * 4);
        out[i * 4 + 2] = uint8_t((p & 31) * 8);
        out[i * 4 + 3] = 255;
    }
}

template <bool F> void GlideInstallTriangles(RendererInterface& table)
{
    TriangleSlots<GlideTriangle<F>, kGlideNoFog>::Install(table);
    table.DrawQuad2D = GlideDrawQuad2D<F>;
}

} // namespace

void InstallGlidePrimitiveSlots(RendererInterface& table, bool fogCoordinate)
{
    if (fogCoordinate)
        GlideInstallTriangles<true>(table);
    else
        GlideInstallTriangles<false>(table);
    table.ReadPixels = GlideReadPixels;
    MeshFaceSlots<kGlideFaceRules, GlideDrawRecords>::Install(table);
}
