/*
 * Draws terrain through Direct3D. The shared terrain code calls a policy object with finished
 * corners, and the policy here converts them to vertices and draws each shape immediately. It adds
 * no fields of its own and looks the device up at each draw, so a policy doesn't depend on the
 * device that was open when it was made.
 */
#include "render/d3d/direct3d.h"

#include "render/immediate_terrain.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/texture/texture.h"

namespace {

// Colours on the 0..255 scale rounded and packed; the fog rounded into the specular alpha; depth as the routine
// mapped it.
d3d::TLVertex Direct3DTerrainVertex(const TerrainCorner& c)
{
    d3d::TLVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.depth;
    // An equal value at every corner makes texture coordinates run linearly across the screen,
    // which suits the perspective correction switched off when the device is opened.
    v.rhw = 1.0f;
    v.diffuse = TerrainColourByte(c.a) << 24 | TerrainColourByte(c.r) << 16 | TerrainColourByte(c.g) << 8 |
                TerrainColourByte(c.b);
    v.specular = TerrainColourByte(c.fog) << 24;
    v.u = c.u;
    v.v = c.v;
    return v;
}

// Every quad is one indexed list of four vertices and six indices, split along the tile word's diagonal.
class Direct3DTerrainPolicy final : public ImmediateTerrainPolicy
{
public:
    // Matches the TextureCoordScale that Direct3DOpen puts in RenderState.
    float TextureCoordScale() const override { return 1.0f; }
    void Quad(TerrainQuadKind, const TerrainCorner (&q)[4], bool diagonal) override
    {
        // Counted before the device is checked, so the totals rise even when nothing can be drawn.
        RenderState.TrianglesSubmitted += 2;
        RenderState.TrianglesDrawn += 2;
        const d3d::TLVertex v[4] = {Direct3DTerrainVertex(q[0]), Direct3DTerrainVertex(q[1]),
                                    Direct3DTerrainVertex(q[2]), Direct3DTerrainVertex(q[3])};
        // Both tables list six corner numbers, three for each triangle; the flag only decides
        // which diagonal divides the quad.
        const int* split = diagonal ? kTerrainSplitDiagonal : kTerrainSplitPlain;
        const uint16_t indices[6] = {uint16_t(split[0]), uint16_t(split[1]), uint16_t(split[2]),
                                     uint16_t(split[3]), uint16_t(split[4]), uint16_t(split[5])};
        if (d3d::Device* device = Direct3DState.device.get())
            LastDirectXResult = device->DrawIndexedPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, v,
                                                             4, indices, 6, 0);
    }
    // Draws two separate triangles with a call for each. Unlike Quad, it leaves the triangle
    // counters alone, and LastDirectXResult ends up with the result of the second.
    void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) override
    {
        d3d::Device* device = Direct3DState.device.get();
        if (device == nullptr)
            return;
        for (const auto* t : {&first, &second}) {
            const d3d::TLVertex v[3] = {Direct3DTerrainVertex((*t)[0]), Direct3DTerrainVertex((*t)[1]),
                                        Direct3DTerrainVertex((*t)[2])};
            LastDirectXResult = device->DrawPrimitive(d3d::PrimitiveType::TriangleList, d3d::D3DFVF_TLVERTEX1, v, 3, 0);
        }
    }
};

} // namespace

// The caller owns the new policy.
std::unique_ptr<TerrainOutputPolicy> MakeDirect3DTerrainPolicy()
{
    return std::make_unique<Direct3DTerrainPolicy>();
}

void InstallDirect3DTerrainSlots(RendererInterface& table)
{
    ImmediateTerrainSlots<Direct3DTerrainPolicy>::Install(table);
}
