// One animated picture a kind: a quad that faces the camera (explosions, smoke, trail puffs), a quad in the
// owner's own plane (flat explosions, wakes) or a decal laid on the terrain (mapped explosions, tracks).
#include "objectclasses/object_80401.h"
#include "objects/game_object.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/terrain/liquid_surfaces.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kQuadEffectsByteAngle = 0.024543673f; // 2 pi / 256
constexpr float kQuarterTurn = 1.570795f;

// Ambient makes DrawFacingQuad replace the red, green and blue of ComputeEffectColour through
// TintByAmbient; None keeps them. The alpha is the same either way.
enum class Tint { None, Ambient };

// Blends each edge linearly from startRect at a = 0 to endRect at a = 1. With "Width" 2 and
// "Width2" 6 the left edge runs from -1 to -3 and stands at -2 when a is 0.5. A description
// without a second size has two equal rectangles, so the picture keeps its size.
EffectRect Interpolate(const CEffectObject& e, float a)
{
    const float b = 1.0f - a;
    return EffectRect{b * e.startRect.left + a * e.endRect.left, b * e.startRect.top + a * e.endRect.top,
                      b * e.startRect.right + a * e.endRect.right, b * e.startRect.bottom + a * e.endRect.bottom};
}

// ModelMatrix turned so that its rows 1 and 2 span a plane facing the camera.
void FaceTheCamera()
{
    const float theta = float(CurrentCamera.headingByte - int32_t(PlacementHeading)) * kQuadEffectsByteAngle - kQuarterTurn;
    // Row 1 of the turn has no z part, so the picture's x axis stays level in the model's space,
    // while phi tilts row 2. A tilt byte of 64 gives phi near 0 and row 2 near (0, 0, 1), an
    // upright picture; a tilt byte of 0 lays row 2 flat.
    const float phi = kQuarterTurn - float(CurrentCamera.tiltByte) * kQuadEffectsByteAngle;
    const float ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    const Matrix4 r = {{cp * st, -cp * ct, sp, 0}, {ct, st, 0, 0}, {-sp * st, sp * ct, cp, 0}, {0, 0, 0, 1}};
    MatrixPreMultiply(ModelMatrix, r);
}

void TintByAmbient(const CEffectObject& e, float rgba[4])
{
    for (int i = 0; i < 3; ++i) {
        // The light is capped at 1, so shade can lift a dark scene only as far as the effect's own
        // colour: ambient 0.6 with shade 2 gives 1.2, which counts as 1.
        const float light = std::min(RenderState.AmbientColour[i] * e.shade, 1.0f);
        rgba[i] = e.colour[i] * light * RenderState.ColourMaximum;
    }
}

// Corner P(x, y) = x row u + y row v (+ h row 2) + translation, projected; `pull` moves it towards the camera
// in depth only.
void Corner(float out[3], float x, float y, int u, int v, float h, float pull)
{
    const Matrix4& m = ModelMatrix;
    float p[3];
    for (int c = 0; c < 3; ++c)
        p[c] = x * m[u][c] + y * m[v][c] + h * m[2][c] + m[3][c];
    ProjectEffectPoint(out, p[0], p[1], p[2]);
    out[2] -= pull;
}

// The two triangles of a quad, in the state bracket every quad and beam kind uses.
void DrawQuad(const CEffectObject& e, const float lb[3], const float lt[3], const float rb[3], const float rt[3],
              const FrameCell& c, const float rgba[4], float fog)
{
    Renderer.SetDepthWrite(0);
    // The two triangles share the edge from lt to rb and run round the same way, so they face the
    // same side. Depth writing is off meanwhile so that the see-through parts of the picture do
    // not hide what is drawn behind them later.
    Renderer.DrawTriangleRGBAFog(lb, rgba, c.uLeft, c.vBottom, fog, rb, rgba, c.uRight, c.vBottom, fog, lt, rgba,
                                 c.uLeft, c.vTop, fog);
    Renderer.DrawTriangleRGBAFog(lt, rgba, c.uLeft, c.vTop, fog, rb, rgba, c.uRight, c.vBottom, fog, rt, rgba,
                                 c.uRight, c.vTop, fog);
    Renderer.SetDepthWrite(1);
    if (e.additive != 0)
        Renderer.SetBlendOff();
}

// The frames of a quad lie in a grid on image 0, so the frame number picks texture coordinates
// through ComputeFrameCell. DrawDecal differs: there each frame is an image of its own.
void SelectWholeImage(const CEffectObject& e)
{
    if (e.texture != nullptr)
        e.texture->Select(0, 4096);
}

// The camera-facing quad of explosions, smoke and trail puffs. The owner's life drives it, or the particle's.
void DrawFacingQuad(CEffectObject& e, const EffectLife& life, Tint tint, bool alphaByPhaseOnly)
{
    FaceTheCamera();
    int32_t f = 0;
    float a = 0;
    FrameCell cell{};
    if (!ComputeEffectPhase(e, life, f, a) || !ComputeFrameCell(e, f, cell))
        return;
    SelectWholeImage(e);
    float rgba[4];
    // With alphaByPhaseOnly the colour is worked out from an empty life, while the phase and the
    // frame above still come from the real one. The ambient tint has to follow, because it
    // overwrites the colours set here.
    ComputeEffectColour(e, a, alphaByPhaseOnly ? EffectLife{} : life, rgba);
    if (tint == Tint::Ambient)
        TintByAmbient(e, rgba);
    const float fog = LookUpEffectFog(e);
    const EffectRect r = Interpolate(e, a);
    // "Width" sets depthOffset to half the width, so a picture 4 wide has an offset of 2 before
    // the camera's scale is applied. Here it only shifts depth; DrawFlatExplosionEffect uses the
    // same field as a height.
    const float pull = e.depthOffset * CurrentCamera.depthScale;
    float lb[3], lt[3], rb[3], rt[3];
    Corner(lb, r.left, r.bottom, 1, 2, 0, pull);
    Corner(lt, r.left, r.top, 1, 2, 0, pull);
    Corner(rb, r.right, r.bottom, 1, 2, 0, pull);
    Corner(rt, r.right, r.top, 1, 2, 0, pull);
    DrawQuad(e, lb, lt, rb, rt, cell, rgba, fog);
}

void DrawDecal(CEffectObject& e, CGameObject* owner, bool tinted)
{
    const EffectLife life = LifeOf(owner);
    int32_t f = 0;
    float a = 0;
    // Leaving here is harmless to the renderer's state, since blending and depth writing are
    // changed only further down and put back at the end.
    if (!ComputeEffectPhase(e, life, f, a))
        return;
    if (e.texture != nullptr)
        e.texture->Select(uint32_t(f), 4096);
    if (e.additive != 0)
        Renderer.SetBlendAdditive();
    Renderer.SetDepthWrite(0);
    const Matrix4& m = ModelMatrix;
    const EffectRect r = Interpolate(e, a);
    // The picture's y runs along row 0 of the matrix and its x along row 1, the other way round
    // from the quads in the owner's plane. Element 0 of xs and ys is the left top corner, which is
    // also handed over as the decal's anchor.
    auto at = [&](float x, float y, int c) { return y * m[0][c] + x * m[1][c] + m[3][c]; };
    const float xs[4] = {at(r.left, r.top, 0), at(r.left, r.bottom, 0), at(r.right, r.top, 0), at(r.right, r.bottom, 0)};
    const float ys[4] = {at(r.left, r.top, 1), at(r.left, r.bottom, 1), at(r.right, r.top, 1), at(r.right, r.bottom, 1)};
    // Converting a float that does not fit an int32_t is undefined in C++, so a NaN or infinity
    // becomes 0 and the rest is held within a thousand million either way.
    auto trunc = [](float v) { return std::isfinite(v) ? int32_t(std::clamp(v, -1.0e9f, 1.0e9f)) : 0; };
    const int32_t x0 = trunc(*std::min_element(xs, xs + 4)), y0 = trunc(*std::min_element(ys, ys + 4));
    // The 1 added before the cut makes the box reach past the far corner: for corners from 2.3 to
    // 5.6 it runs from 2 to 6.
    const int32_t x1 = trunc(*std::max_element(xs, xs + 4) + 1), y1 = trunc(*std::max_element(ys, ys + 4) + 1);
    // Angles are bytes, 256 to the full turn, and the mask wraps negative results: orientation 0
    // gives 64, and 100 gives -36, which becomes 220. A missing owner counts as orientation 0.
    const int32_t angle = (64 - int32_t(owner ? owner->orientation[0] : 0)) & 0xFF;
    const EffectRect& s = e.startRect;
    // Additive decals go without fog, since mixing in the fog's colour would add it to the ground
    // as light.
    const int32_t fog = e.additive == 0 ? 1 : 0;
    float rgba[4];
    ComputeEffectColour(e, a, life, rgba);
    if (tinted)
        Renderer.DrawTerrainDecalTinted(x0, y0, x1, y1, xs[0], ys[0], angle, s.bottom, -s.left, s.top, -s.right, rgba,
                                        fog);
    else
        Renderer.DrawTerrainDecalColor(x0, y0, x1, y1, xs[0], ys[0], angle, s.bottom, -s.left, s.top, -s.right,
                                       rgba[3], fog);
    Renderer.SetDepthWrite(1);
    if (e.additive != 0)
        Renderer.SetBlendOff();
}

} // namespace

void DrawExplosionEffect(CEffectObject& effect, CGameObject* owner)
{
    DrawFacingQuad(effect, LifeOf(owner), Tint::None, false);
}

void DrawSmokeEffect(CEffectObject& effect, CGameObject* owner)
{
    DrawFacingQuad(effect, LifeOf(owner), Tint::Ambient, false);
}

// Lies in the plane of matrix rows 0 and 1 and is lifted along row 2 by depthOffset, a real shift
// in space, where the camera-facing quads and the wakes are only pulled nearer in depth.
void DrawFlatExplosionEffect(CEffectObject& effect, CGameObject* owner)
{
    const EffectLife life = LifeOf(owner);
    int32_t f = 0;
    float a = 0;
    FrameCell cell{};
    if (!ComputeEffectPhase(effect, life, f, a) || !ComputeFrameCell(effect, f, cell))
        return;
    SelectWholeImage(effect);
    float rgba[4];
    ComputeEffectColour(effect, a, life, rgba);
    const float fog = LookUpEffectFog(effect);
    const EffectRect r = Interpolate(effect, a);
    const float h = effect.depthOffset;
    float lb[3], lt[3], rb[3], rt[3];
    Corner(lb, r.left, r.bottom, 0, 1, h, 0);
    Corner(lt, r.left, r.top, 0, 1, h, 0);
    Corner(rb, r.right, r.bottom, 0, 1, h, 0);
    Corner(rt, r.right, r.top, 0, 1, h, 0);
    DrawQuad(effect, lb, lt, rb, rt, cell, rgba, fog);
}

void DrawMappedExplosionEffect(CEffectObject& effect, CGameObject* owner)
{
    DrawDecal(effect, owner, true);
}

void DrawTrackEffect(CEffectObject& effect, CGameObject* owner)
{
    DrawDecal(effect, owner, false);
}

void DrawWakeParticle(CEffectObject& effect, const Particle& particle)
{
    const EffectLife life{particle.life, particle.initialLife, true};
    int32_t f = 0;
    float a = 0;
    FrameCell cell{};
    if (!ComputeEffectPhase(effect, life, f, a) || !ComputeFrameCell(effect, f, cell))
        return;
    SelectWholeImage(effect);
    // A wake takes the water's colour instead of the effect's, and its alpha follows the phase
    // alone: from 0.8 to 0, a phase of 0.25 gives 0.6 times the colour maximum. Only the alpha is
    // scaled here.
    const float rgba[4] = {PublishedWaterColour[0], PublishedWaterColour[1], PublishedWaterColour[2],
                           ((1.0f - a) * effect.alphaStart + a * effect.alphaEnd) * RenderState.ColourMaximum};
    const float fog = LookUpEffectFog(effect);
    const EffectRect r = Interpolate(effect, a);
    const float pull = effect.depthOffset * CurrentCamera.depthScale;
    float lb[3], lt[3], rb[3], rt[3];
    Corner(lb, r.left, r.bottom, 0, 1, 0, pull);
    Corner(lt, r.left, r.top, 0, 1, 0, pull);
    Corner(rb, r.right, r.bottom, 0, 1, 0, pull);
    Corner(rt, r.right, r.top, 0, 1, 0, pull);
    DrawQuad(effect, lb, lt, rb, rt, cell, rgba, fog);
}

// A mesh that is null or not an effect draws nothing. Apart from the wake kind, every effect is
// drawn as a camera-facing puff whatever its kind says, driven by the particle's life rather than
// an owner's.
void DrawTrailParticle(CMesh* mesh, const Particle& particle)
{
    auto* effect = dynamic_cast<CEffectObject*>(mesh);
    if (effect == nullptr)
        return;
    if (effect->kind == kEffectKilwater) {
        DrawWakeParticle(*effect, particle);
        return;
    }
    DrawFacingQuad(*effect, EffectLife{particle.life, particle.initialLife, true}, Tint::Ambient, true);
}
