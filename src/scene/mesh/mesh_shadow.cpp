/*
 * Turns a mesh's faces into small alpha textures that serve as its ground shadows. RasteriseShadow
 * first measures the projected vertices, then scales every face into a bit mask of 32 rows with
 * FillShadowTriangle, and MakeShadowTexture turns the mask into texels. Sun shadows are kept in
 * four slots, one a quarter turn, and rebuilt by GetSunShadow when the key changes; the flat
 * shadow is built only on request.
 */
#include "scene/mesh/mesh_shadow.h"

#include "foundation/console_entry.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

float ShadowIntensity = 0.4f;

namespace {

const bool s_meshShadowRegistered =
    CConsoleEntry::InitFloatVar("Graph.ShadowIntensity", &ShadowIntensity).SetRange(0.0, 1.0).Register();

int Clamp(int v)
{
    return std::clamp(v, 0, 31);
}

void SetSpan(uint32_t rows[32], int row, int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int bit = Clamp(from); bit <= Clamp(to); ++bit)
        rows[Clamp(row)] |= 1u << bit;
}

// The bit of an edge from (r0, b0) to (r1, b1) at row r, stepped in whole rows as a line drawer would.
int EdgeAt(int r0, int b0, int r1, int b1, int r)
{
    if (r1 == r0)
        return b1;
    return b0 + (b1 - b0) * (r - r0) / (r1 - r0);
}

template <typename Visit> void ForTopLevelParts(const std::vector<CMeshPart>& parts, Visit visit)
{
    // Depth 0 takes in the root part and later parts that return to its level. A child that opens
    // a level stands at 1 and casts nothing; a following part that pops that level is at 0 again.
    ForEachPartDepth(parts, [&](const CMeshPart& part, int depth) {
        if (depth == 0)
            visit(part);
    });
}

float Lane(const CMeshPart& part, uint32_t vertex, int component)
{
    return part.Component(vertex, component);
}

} // namespace

// The points are (a, s), (c, b) and (e, d). Sorted by row, they give one long edge from top to low
// and two short ones meeting at mid, and each row is filled between the long edge and the short
// one beside it. For (2, 2), (2, 10), (10, 2), row 2 gets bits 2 to 10 and row 6 gets bits 2 to 6.
void FillShadowTriangle(uint32_t rows[32], int a, int s, int c, int b, int e, int d)
{
    struct P
    {
        int row, bit;
    } p[3] = {{Clamp(a), Clamp(s)}, {Clamp(c), Clamp(b)}, {Clamp(e), Clamp(d)}};
    std::sort(p, p + 3, [](P x, P y) { return x.row != y.row ? x.row < y.row : x.bit < y.bit; });
    const P top = p[0], mid = p[1], low = p[2];
    if (mid.row == top.row)
        SetSpan(rows, top.row, top.bit, mid.bit);
    else
        SetSpan(rows, top.row, top.bit, top.bit);
    for (int r = top.row + 1; r <= mid.row; ++r)
        SetSpan(rows, r, EdgeAt(top.row, top.bit, low.row, low.bit, r), EdgeAt(top.row, top.bit, mid.row, mid.bit, r));
    for (int r = mid.row + 1; r <= low.row; ++r)
        SetSpan(rows, r, EdgeAt(top.row, top.bit, low.row, low.bit, r), EdgeAt(mid.row, mid.bit, low.row, low.bit, r));
}

ShadowBounds RasteriseShadow(const std::vector<CMeshPart>& parts, float kx, float ky, uint32_t rows[32])
{
    std::fill(rows, rows + 32, 0u);
    ShadowBounds bounds;
    ForTopLevelParts(parts, [&](const CMeshPart& part) {
        for (uint32_t v = 0; v < part.vertexCount && v / 4 < part.groups.size(); ++v) {
            const float z = Lane(part, v, 2);
            const float x = Lane(part, v, 0) + kx * z;
            const float y = Lane(part, v, 1) + ky * z;
            bounds.minX = std::min(bounds.minX, x);
            bounds.maxX = std::max(bounds.maxX, x);
            bounds.minY = std::min(bounds.minY, y);
            bounds.maxY = std::max(bounds.maxY, y);
        }
    });
    const float spanX = bounds.maxX - bounds.minX;
    const float spanY = bounds.maxY - bounds.minY;
    // Without vertices the starting bounds give a span of -20000, and the negated tests also catch
    // a NaN, so the division in grid has a positive span.
    if (!(spanX > 0.0f) || !(spanY > 0.0f))
        return bounds;
    // Maps the bounds onto 2 to 30: halfway gives 14 + 2 = 16. The far edge lands on 30, just
    // outside the rows and bits 2 to 29 that MakeShadowTexture copies.
    auto grid = [](float value, float low, float span) {
        const float g = (value - low) * 28.0f / span;
        return (std::isfinite(g) ? int(std::clamp(g, 0.0f, 28.0f)) : 0) + 2;
    };
    ForTopLevelParts(parts, [&](const CMeshPart& part) {
        for (const MeshFace& face : part.faces) {
            const uint16_t ids[3] = {face.first, face.second, face.third};
            int gx[3], gy[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                if (ids[i] >= part.vertexCount || ids[i] / 4u >= part.groups.size()) {
                    inside = false;
                    break;
                }
                const float z = Lane(part, ids[i], 2);
                gx[i] = grid(Lane(part, ids[i], 0) + kx * z, bounds.minX, spanX);
                gy[i] = grid(Lane(part, ids[i], 1) + ky * z, bounds.minY, spanY);
            }
            if (inside)
                FillShadowTriangle(rows, gx[0], gy[0], gx[1], gy[1], gx[2], gy[2]);
        }
    });
    return bounds;
}

// Each step of k turns the pair (kx, ky) into (ky, -kx). For the direction (1, 0, 0.5) the divisor
// is 1 and k = 0 to 3 gives (0, -1), (-1, 0), (0, 1) and (1, 0). The added 0.5 keeps the divisor
// positive for sz above -0.5.
void SunShadowProjection(int k, float sx, float sy, float sz, float& kx, float& ky)
{
    const float g = sz + 0.5f;
    switch (k & 3) {
    case 0:
        kx = sy / g, ky = -sx / g;
        break;
    case 1:
        kx = -sx / g, ky = -sy / g;
        break;
    case 2:
        kx = -sy / g, ky = sx / g;
        break;
    default:
        kx = sx / g, ky = sy / g;
        break;
    }
}

CTexture* MakeShadowTexture(const uint32_t rows[32], uint32_t value)
{
    CTexture* texture = CTexture::Create(32, 32, 1, 0x80, nullptr);
    if (texture->images.empty())
        return texture;
    CTextureImage& image = *texture->images[0];
    image.pixels.assign(32 * 32, 0);
    // The two outer texels on each side stay 0, so the shadow never touches the texture's border.
    // Bits run against the columns: bit 2 becomes column 29.
    for (int r = 2; r <= 29; ++r)
        for (int b = 2; b <= 29; ++b)
            if (rows[r] & (1u << b))
                image.pixels[size_t(r) * 32 + size_t(31 - b)] = value;
    image.Evict();
    return texture;
}

void BuildSunShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts, int k, int32_t key, float sx, float sy,
                    float sz)
{
    MeshShadowSlot& slot = shadows.slots[k & 3];
    slot.key = key;
    float kx = 0.0f, ky = 0.0f;
    SunShadowProjection(k, sx, sy, sz, kx, ky);
    slot.bounds = RasteriseShadow(parts, kx, ky, slot.rows);
    // The shadow darkens with sz: at 0.5 and an intensity of 0.4 the alpha is 1.0 * 0.4 * 255 =
    // 102.
    const uint32_t alpha = uint32_t(int64_t((sz + 0.5f) * ShadowIntensity * 255.0f)) & 0xff;
    CTexture* texture = MakeShadowTexture(slot.rows, alpha << 24);
    CTexture::ReleaseRef(std::exchange(slot.texture, texture));
}

void BuildFlatShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts)
{
    uint32_t rows[32];
    RasteriseShadow(parts, 0.0f, 0.0f, rows);
    CTexture::ReleaseRef(std::exchange(shadows.flatShadow, MakeShadowTexture(rows, 0x40000000u)));
}

CTexture* GetSunShadow(MeshShadows& shadows, const std::vector<CMeshPart>& parts, int k, int32_t key, float sx,
                       float sy, float sz, ShadowBounds& bounds)
{
    MeshShadowSlot& slot = shadows.slots[k & 3];
    if (!slot.texture || slot.key != key)
        BuildSunShadow(shadows, parts, k, key, sx, sy, sz);
    // The bounds belong to the cached image, so they come from the slot even when nothing was
    // rebuilt.
    bounds = slot.bounds;
    if (slot.texture)
        slot.texture->AddRef();
    return slot.texture;
}

MeshShadows::~MeshShadows()
{
    for (MeshShadowSlot& slot : slots)
        CTexture::ReleaseRef(std::exchange(slot.texture, nullptr));
    CTexture::ReleaseRef(std::exchange(flatShadow, nullptr));
}
