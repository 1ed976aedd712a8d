/*
 * Decides which triangles reach a device and leaves the drawing itself to a callback. The mesh
 * walks look faces up in TransformedVertexBuffer, so a mesh's transform must have filled it before
 * they run. DrawMeshFacesByRules draws opaque faces at once and puts translucent ones into
 * DeferredTriangles, which FlushDeferredByRules draws later. The hit test applies the same index,
 * winding and clip tests to the cursor point.
 */
#include "render/primitive_rules.h"

#include "render/renderer_state.h"
#include "scene/texture/texture.h"

#include <cmath>

namespace {

bool IsClipped(const TransformedVertex& v, int clipDword)
{
    return v.d[clipDword].i != 0;
}

bool FaceRecords(const MeshFace& face, const TransformedVertex*& a, const TransformedVertex*& b,
                 const TransformedVertex*& c)
{
    // An index equal to the size is already out of range. On false the three pointers stay unset,
    // so callers must skip the face.
    const int32_t size = TransformedVertexBuffer.GetSize();
    if (face.first >= size || face.second >= size || face.third >= size)
        return false;
    const TransformedVertex* records = TransformedVertexBuffer.GetData();
    a = &records[face.first];
    b = &records[face.second];
    c = &records[face.third];
    return true;
}

float RecordWinding(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c)
{
    return WindingValue(a.X(), a.Y(), b.X(), b.Y(), c.X(), c.Y());
}

} // namespace

// Twice the signed area: (0,0), (10,0), (0,10) gives 10 * 10 - 0 * -10 = 100, a front face where y
// grows up and a back face where it grows down.
float WindingValue(float x1, float y1, float x2, float y2, float x3, float y3)
{
    return (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2);
}

bool IsFrontFacing(float c, bool yAxisDown)
{
    return yAxisDown ? c <= 0.0f : c >= 0.0f;
}

bool InsideGuardBand(const float* p0, const float* p1, const float* p2, float right)
{
    for (const float* p : {p0, p1, p2}) {
        // Negating the whole test makes a NaN coordinate fail it, so such a triangle is dropped
        // too.
        if (!(p[0] >= -2000.0f && p[0] <= right && p[1] >= -2000.0f && p[1] <= 2000.0f && p[2] >= 0.0f && p[2] <= 1.0f))
            return false;
    }
    return true;
}

float MapDepth(float z)
{
    return z * RenderState.DepthScale + RenderState.DepthBias;
}

void BuildGammaRamp(float factor, uint16_t (&ramp)[256])
{
    for (int i = 0; i < 256; ++i) {
        const double x = i * 0.003921569;
        // A factor of 0 or below has no meaning; it darkens the channel instead of dividing by zero.
        double entry = factor > 0.0f ? std::pow(x, 1.0 / factor) * 65535.0 : 0.0;
        // Step 255 makes x slightly more than 1, so a small factor can push the power past 65535,
        // which would wrap in 16 bits.
        entry = entry < 0.0 ? 0.0 : entry > 65535.0 ? 65535.0 : entry;
        // With factor 1, step 128 gives 32896 (0x8080), stored as 0x8000.
        ramp[i] = static_cast<uint16_t>(static_cast<uint32_t>(entry) & 0xFF00u);
    }
}

void DrawMeshFacesByRules(CTexture* texture, const MeshFaceArray* faces, int32_t faceMask, const MeshFaceRules& rules,
                          DrawRecordTriangle draw)
{
    if (faces == nullptr)
        return;
    RenderState.TrianglesSubmitted += faces->GetSize();
    const bool deferred = texture != nullptr && (texture->drawFlags & kTextureTranslucent) != 0;
    // A deferred texture is selected when its triangles are flushed. Without a texture the faces
    // are drawn at once under whatever is bound.
    if (!deferred && texture != nullptr)
        texture->Select(RenderState.MeshTextureCode, kFullDetail);
    for (const MeshFace& face : *faces) {
        if ((face.flags & faceMask) == 0)
            continue;
        const TransformedVertex *a, *b, *c;
        // Indices come from mesh files: a face that points past the records is not drawn.
        if (!FaceRecords(face, a, b, c))
            continue;
        if (!IsFrontFacing(RecordWinding(*a, *b, *c), rules.yAxisDown))
            continue;
        if (IsClipped(*a, rules.clipDword) || IsClipped(*b, rules.clipDword) || IsClipped(*c, rules.clipDword))
            continue;
        if (deferred) {
            // The texture code travels with the triangle, since MeshTextureCode may have changed
            // by the flush. It counts as drawn only there.
            DeferredTriangles.Append(*a, *b, *c, texture, RenderState.MeshTextureCode);
        } else {
            draw(*a, *b, *c);
            ++RenderState.TrianglesDrawn;
        }
    }
}

void FlushDeferredByRules(const MeshFaceRules& rules, DrawRecordTriangle draw)
{
    const int32_t count = DeferredTriangles.count;
    bool first = true;
    CTexture* lastTexture = nullptr;
    uint32_t lastCode = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Triangle i owns three vertices in a row: triangle 2 has 6, 7 and 8.
        const TransformedVertex* v = DeferredTriangles.vertices.GetData() + 3 * i;
        if (IsClipped(v[0], rules.clipDword) || IsClipped(v[1], rules.clipDword) || IsClipped(v[2], rules.clipDword))
            continue;
        const DeferredTriangleInfo& info = DeferredTriangles.info[i];
        // A null texture selects nothing but is remembered, so the next textured triangle selects
        // its own again.
        if (first || info.texture != lastTexture || info.code != lastCode) {
            if (info.texture)
                info.texture->Select(info.code, kFullDetail);
            first = false;
            lastTexture = info.texture;
            lastCode = info.code;
        }
        draw(v[0], v[1], v[2]);
        ++RenderState.TrianglesDrawn;
    }
}

int32_t MeshHitTestByRules(const MeshFaceArray* faces, const MeshFaceRules& rules, float cursorX, float cursorY)
{
    if (faces == nullptr)
        return 0;
    for (const MeshFace& face : *faces) {
        const TransformedVertex *a, *b, *c;
        if (!FaceRecords(face, a, b, c))
            continue;
        if (IsClipped(*a, rules.clipDword) || IsClipped(*b, rules.clipDword) || IsClipped(*c, rules.clipDword))
            continue;
        const float w = RecordWinding(*a, *b, *c);
        // IsFrontFacing accepts zero area, so that is ruled out here: such a face has no inside.
        if (w == 0.0f || !IsFrontFacing(w, rules.yAxisDown))
            continue;
        // Inside when the point lies strictly on the same side of every edge as the triangle's winding.
        const float sign = w > 0.0f ? 1.0f : -1.0f;
        const TransformedVertex* corners[3] = {a, b, c};
        bool inside = true;
        for (int e = 0; e < 3 && inside; ++e) {
            const TransformedVertex& p = *corners[e];
            const TransformedVertex& q = *corners[(e + 1) % 3];
            // For (0,0), (10,0), (0,10) and the cursor at (2,3) the crosses are 30, 50 and 20, all
            // positive like the winding of 100, so it is a hit. A point on an edge gives 0 and
            // misses.
            float cross = (q.X() - p.X()) * (cursorY - p.Y()) - (q.Y() - p.Y()) * (cursorX - p.X());
            inside = sign * cross > 0.0f;
        }
        if (inside)
            return 1;
    }
    return 0;
}
