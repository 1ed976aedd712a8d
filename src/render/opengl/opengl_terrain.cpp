#include "render/opengl/opengl_terrain.h"

#include "render/opengl/opengl_draw.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/terrain_overlay.h"
#include "scene/texture/texture.h"

#include <unordered_map>
#include <vector>

namespace {

// Position, colour and coordinates of a vertex; no alpha and no fog reach OpenGL from the ground.
void PutVertex(const TerrainCorner& c, float* o)
{
    o[0] = c.x;
    o[1] = c.y;
    o[2] = c.depth;
    o[3] = c.r;
    o[4] = c.g;
    o[5] = c.b;
    o[6] = 1.0f;
    o[7] = c.u;
    o[8] = c.v;
}

void QuadVertices(const TerrainCorner (&q)[4], bool diagonal, float* v)
{
    const int* order = diagonal ? kTerrainSplitDiagonal : kTerrainSplitPlain;
    for (int k = 0; k < 6; ++k)
        PutVertex(q[order[k]], v + k * 9);
}

// The surface's cells are gathered by the texture image and detail they select and drawn one batch per
// selection: a bind and a draw call per cell is more than a software renderer affords 60 times a second. The
// ground is opaque and depth-tested, so its order does not show; the overlays follow all of it in cell order.
// Decals go straight to the queue under the texture their caller selected.
class OpenGLTerrainPolicy final : public TerrainOutputPolicy
{
public:
    explicit OpenGLTerrainPolicy(bool batched) : m_batched(batched) {}

    float ColourMaximum() const override { return 1.0f; }
    float TextureCoordScale() const override { return 1.0f; }
    // The clamp is a state of the bound image: batches set it where they bind, decals where the caller bound.
    void SetTextureClamp(int32_t repeat) override
    {
        if (!m_batched && Renderer.SetTextureClamp)
            Renderer.SetTextureClamp(repeat);
    }
    void SelectTexture(CTexture* texture, uint32_t frame, int32_t detail) override
    {
        m_texture = texture;
        m_frame = frame;
        m_detail = detail;
    }
    void Quad(TerrainQuadKind kind, const TerrainCorner (&q)[4], bool diagonal) override
    {
        RenderState.TrianglesSubmitted += 2;
        RenderState.TrianglesDrawn += 2;
        float v[54];
        QuadVertices(q, diagonal, v);
        if (!m_batched) {
            QueueOpenGLTriangles(v, 2);
            return;
        }
        if (kind == TerrainQuadKind::Ground) {
            std::vector<float>& batch = GroundBatch();
            batch.insert(batch.end(), v, v + 54);
            return;
        }
        Overlay overlay{m_texture, m_frame, m_detail, kind == TerrainQuadKind::Resource, {}};
        std::copy(v, v + 54, overlay.vertices);
        Overlays().push_back(overlay);
    }
    void DebugTriangles(const TerrainCorner (&first)[3], const TerrainCorner (&second)[3]) override
    {
        float v[54];
        for (int k = 0; k < 3; ++k) {
            PutVertex(first[k], v + k * 9);
            PutVertex(second[k], v + (k + 3) * 9);
        }
        if (Renderer.SetTexturing)
            Renderer.SetTexturing(0);
        QueueOpenGLTriangles(v, 2);
    }
    void Finish() override
    {
        if (!m_batched) {
            FlushOpenGLTriangles();
            return;
        }
        for (Selection& selection : Batches()) {
            if (selection.texture)
                selection.texture->Select(selection.code, selection.detail);
            QueueOpenGLTriangles(selection.vertices.data(), int32_t(selection.vertices.size() / 27));
            selection.vertices.clear();
        }
        for (const Overlay& overlay : Overlays()) {
            if (overlay.texture)
                overlay.texture->Select(overlay.code, overlay.detail);
            if (overlay.clamped && Renderer.SetTextureClamp)
                Renderer.SetTextureClamp(0); // the marker's coordinates reach past its edges
            QueueOpenGLTriangles(overlay.vertices, 2);
            if (overlay.clamped && Renderer.SetTextureClamp)
                Renderer.SetTextureClamp(1);
        }
        Batches().clear();
        Index().clear();
        Overlays().clear();
    }

private:
    struct Selection
    {
        CTexture* texture;
        uint32_t code;
        int32_t detail;
        std::vector<float> vertices;
    };
    struct Overlay
    {
        CTexture* texture;
        uint32_t code;
        int32_t detail;
        bool clamped;
        float vertices[54];
    };
    // Kept between calls so their storage is reused frame after frame.
    static std::vector<Selection>& Batches()
    {
        static std::vector<Selection> batches;
        return batches;
    }
    static std::unordered_map<uint64_t, size_t>& Index()
    {
        static std::unordered_map<uint64_t, size_t> index;
        return index;
    }
    static std::vector<Overlay>& Overlays()
    {
        static std::vector<Overlay> overlays;
        return overlays;
    }
    std::vector<float>& GroundBatch()
    {
        const uint64_t key =
            uint64_t(reinterpret_cast<uintptr_t>(m_texture)) * 31 + (uint64_t(m_frame) << 16) + uint32_t(m_detail);
        auto [it, added] = Index().try_emplace(key, Batches().size());
        if (added)
            Batches().push_back(Selection{m_texture, m_frame, m_detail, {}});
        return Batches()[it->second].vertices;
    }

    bool m_batched;
    CTexture* m_texture = nullptr;
    uint32_t m_frame = 0;
    int32_t m_detail = 0;
};

TerrainDecalArea Area(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle, float l,
                      float t, float r, float b)
{
    return TerrainDecalArea{x0, y0, x1, y1, cx, cy, angle, l, t, r, b};
}

} // namespace

void OpenGLDrawTerrainOverlay(int32_t shaded, int32_t arrows, int32_t kinds, int32_t resources)
{
    if (kinds)
        GetOverlayTexture(kKindsTexture, "Textures\\Terrains.tex");
    const SceneFrameContext context = CurrentSceneFrameContext();
    if (!context.hasPlayer || !context.Valid())
        return;
    // No clamp around the pass: here the wrap mode belongs to the bound texture object, and the batches set it on
    // the images they bind. Set now, it would clamp the texture bound last (the interface's, from the frame
    // before), whose frame pieces then blend with the border colour wherever they lie on a texture edge.
    OpenGLTerrainPolicy policy(true);
    DrawTerrainOverlay(context, policy, shaded, arrows, kinds, resources, 0);
}

void OpenGLDrawTerrainShadow(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                             float l, float t, float r, float b)
{
    OpenGLTerrainPolicy policy(false);
    DrawTerrainShadow(CurrentSceneFrameContext(), policy, Area(x0, y0, x1, y1, cx, cy, angle, l, t, r, b));
}

void OpenGLDrawTerrainDecalColor(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                 float l, float t, float r, float b, float alpha, int32_t fog)
{
    OpenGLTerrainPolicy policy(false);
    DrawTerrainDecalColor(CurrentSceneFrameContext(), policy, Area(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), alpha,
                          fog);
}

void OpenGLDrawTerrainDecalTinted(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cx, float cy, int32_t angle,
                                  float l, float t, float r, float b, const float* tint, int32_t fog)
{
    OpenGLTerrainPolicy policy(false);
    DrawTerrainDecalTinted(CurrentSceneFrameContext(), policy, Area(x0, y0, x1, y1, cx, cy, angle, l, t, r, b), tint,
                           fog);
}
