// Effects that draw the root part of a real model with the effect's texture and one colour for every vertex: the
// sphere, whose texture runs through 16 frames over the owner's life, and the scalable mesh, which grows or
// shrinks over the effect's phase.
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/mesh/mesh_object.h"
#include "scene/texture/texture.h"

namespace {

void DrawRootPart(CEffectObject& e, CMeshObject& mesh, uint32_t frame, const float rgba[4])
{
    RenderState.MeshTextureCode = frame;
    if (e.texture != nullptr)
        e.texture->Select(frame, 4096);
    Renderer.SetTextureClamp(0);
    Renderer.SetDepthWrite(0);
    float fogOverride = -1.0f;
    if (e.additive != 0) {
        Renderer.SetBlendAdditive();
        fogOverride = 255.0f;
    }
    // The faces keep the effect's texture bound rather than selecting their own.
    TextureSelectionLock = 1;
    CMeshPart& root = mesh.RootPart();
    Renderer.TransformMeshScrolledUV(&root, rgba, fogOverride);
    Renderer.DrawMeshFaces(e.texture, &root.faces, 1);
    if (e.additive != 0)
        Renderer.SetBlendOff();
    Renderer.SetDepthWrite(1);
    Renderer.SetTextureClamp(1);
    TextureSelectionLock = 0;
}

} // namespace

void DrawSphereEffect(CEffectObject& effect, CGameObject* owner)
{
    auto* mesh = static_cast<CMeshObject*>(effect.EffectMesh("NEXSPHERE"));
    if (mesh == nullptr)
        return;
    const EffectLife life = LifeOf(owner);
    uint32_t frame = 0;
    if (life.known) {
        if (life.total <= 0)
            return;
        const int64_t f = (int64_t(life.total) - life.left) * 16 / life.total;
        frame = uint32_t(f < 0 ? 0 : f > 15 ? 15 : f);
    }
    const float m = RenderState.ColourMaximum;
    const float rgba[4] = {effect.colour[0] * m, effect.colour[1] * m, effect.colour[2] * m, m};
    DrawRootPart(effect, *mesh, frame, rgba);
}

void DrawScaledMeshEffect(CEffectObject& effect, CGameObject* owner)
{
    auto* mesh = static_cast<CMeshObject*>(effect.EffectMesh(effect.meshName.c_str()));
    if (mesh == nullptr)
        return;
    const EffectLife life = LifeOf(owner);
    int32_t f = 0;
    float a = 0;
    if (!ComputeEffectPhase(effect, life, f, a))
        return;
    float rgba[4];
    ComputeEffectColour(effect, a, life, rgba);
    const float s = (1.0f - a) * effect.scaleStart + a * effect.scaleEnd;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ModelMatrix[r][c] *= s;
    DrawRootPart(effect, *mesh, uint32_t(f), rgba);
}
