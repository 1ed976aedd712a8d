// Effects joining the owner and its end point, drawn in world space: a straight strip (lasers, laser walls) and
// a jagged strip whose shape is drawn anew at random every frame (electrical discharges, lightning).
#include "foundation/math_tables.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Vec3
{
    float x, y, z;
};

// Positions hold 256 units to a cell. Only the low 13 bits of z count, so the height always comes
// out between 0 and just under 32 cells.
Vec3 WorldPoint(const CPoint3& p)
{
    return Vec3{float(p.x) / 256.0f, float(p.y) / 256.0f, float(p.z & 0x1FFF) / 256.0f};
}

// The owner reports its end point through its aim position; one that reports none leaves the map origin.
CPoint3 EndPointOf(CGameObject* owner)
{
    CPoint3 end;
    if (CMapObject* map = owner->AsMapObject())
        map->GetAimPosition(end);
    return end;
}

// The vector is horizontal and its direction is a byte in 256ths of a turn. Callers add it for one
// edge of the strip and subtract it for the other, so the full width is twice halfWidth.
Vec3 WidthVector(uint8_t direction, float halfWidth)
{
    return Vec3{CosTable[direction] * halfWidth, SinTable[direction] * halfWidth, 0.0f};
}

// The shared start of every beam: phase, frame cell, texture, colour record and fog; false draws nothing.
bool Prepare(CEffectObject& e, CGameObject* owner, FrameCell& cell, float rgba[4], float& fog)
{
    // The checks that can fail come first, because LookUpEffectFog switches additive blending on.
    // A false return therefore leaves the blend state alone, while after true the caller must
    // switch blending off again for an additive effect. The fog is read at ModelMatrix's
    // translation, which has to be in place before the call.
    const EffectLife life = LifeOf(owner);
    int32_t f = 0;
    float a = 0;
    if (!ComputeEffectPhase(e, life, f, a) || !ComputeFrameCell(e, f, cell))
        return false;
    if (e.texture != nullptr)
        e.texture->Select(0, 4096);
    ComputeEffectColour(e, a, life, rgba);
    fog = LookUpEffectFog(e);
    return true;
}

void Project(float out[3], const Vec3& p)
{
    ProjectEffectPoint(out, p.x, p.y, p.z);
}

// Sizes the arrays of DrawBolt, so n must not exceed it. The cannon asks for at most 2 * 15 + 1 =
// 31 pairs and lightning passes this value itself.
constexpr int32_t kMostPairs = 31;

// A strip of n pairs from A to B, bowed by random steps along J and mirrored so that it returns to B.
void DrawBolt(const CEffectObject& e, const Vec3& a, const Vec3& b, int32_t n, const Vec3& jitter, const Vec3& w,
              const FrameCell& cell, const float rgba[4], float fog)
{
    // A new time stamp gives the bolt a new shape at each draw. The seed goes into the shared
    // generator, so random effect lights drawn afterwards continue from it too.
    SeedSharedRandom(uint32_t(EffectTimeStamp()));
    float ox[kMostPairs] = {}, oy[kMostPairs] = {};
    const int32_t half = (n - 1) / 2;
    for (int32_t k = 1; k <= half; ++k) {
        // The step lies between -1 and 47/16 = 2.94 and averages about 0.97, so the walk drifts to
        // one side and the bolt bows instead of wavering about the straight line.
        const float j = float((SharedRandom() & 63) - 16) / 16.0f;
        ox[k] = ox[k - 1] + j * jitter.x;
        oy[k] = oy[k - 1] + j * jitter.y;
    }
    // The second half repeats the offsets of the first in reverse. With n = 11 the walk fills 1 to
    // 5, then 6 to 9 take the offsets of 4 to 1, which brings the bolt back towards its end.
    for (int32_t k = half + 1; k <= n - 2; ++k) {
        ox[k] = ox[n - 1 - k];
        oy[k] = oy[n - 1 - k];
    }
    ox[n - 1] = oy[n - 1] = 0.0f;
    float left[kMostPairs][3], right[kMostPairs][3];
    for (int32_t k = 0; k < n; ++k) {
        // The first and last pairs sit exactly on the two end points; only the pairs between them
        // are interpolated and displaced.
        Vec3 c = k == 0 ? a : k == n - 1 ? b : Vec3{};
        if (k > 0 && k < n - 1) {
            const float t = float(k) / float(n);
            c = Vec3{a.x + (b.x - a.x) * t + ox[k], a.y + (b.y - a.y) * t + oy[k], a.z + (b.z - a.z) * t};
        }
        Project(left[k], Vec3{c.x + w.x, c.y + w.y, c.z + w.z});
        Project(right[k], Vec3{c.x - w.x, c.y - w.y, c.z - w.z});
    }
    // The strip leaves the depth buffer untouched, so it cannot hide what is drawn later. Depth
    // writing has to be restored below for the objects that follow.
    Renderer.SetDepthWrite(0);
    // Each gap between two pairs is a quad of two triangles sharing the edge from right[k] to
    // left[k + 1]. The frame cell repeats on every quad; 31 pairs make 60 triangles.
    for (int32_t k = 0; k + 1 < n; ++k) {
        Renderer.DrawTriangleRGBAFog(left[k], rgba, cell.uLeft, cell.vBottom, fog, left[k + 1], rgba, cell.uLeft,
                                     cell.vTop, fog, right[k], rgba, cell.uRight, cell.vBottom, fog);
        Renderer.DrawTriangleRGBAFog(right[k], rgba, cell.uRight, cell.vBottom, fog, left[k + 1], rgba, cell.uLeft,
                                     cell.vTop, fog, right[k + 1], rgba, cell.uRight, cell.vTop, fog);
    }
    // Undoes the additive blending that LookUpEffectFog switched on during Prepare; later drawing
    // would otherwise be added to the picture too.
    if (e.additive != 0)
        Renderer.SetBlendOff();
    Renderer.SetDepthWrite(1);
}

} // namespace

// Draws a single quad from the owner to its aim position, widened along the owner's heading. The
// frame cell is stretched once over the whole length, its bottom edge at the owner and its top
// edge at the far end.
void DrawLaserEffect(CEffectObject& effect, CGameObject* owner)
{
    if (owner == nullptr)
        return;
    FrameCell cell{};
    float rgba[4], fog = 255.0f;
    if (!Prepare(effect, owner, cell, rgba, fog))
        return;
    const Vec3 s = WorldPoint(owner->position), e = WorldPoint(EndPointOf(owner));
    const Vec3 w = WidthVector(owner->orientation[0], effect.halfWidth);
    float sl[3], el[3], sr[3], er[3];
    Project(sl, Vec3{s.x + w.x, s.y + w.y, s.z});
    Project(el, Vec3{e.x + w.x, e.y + w.y, e.z});
    Project(sr, Vec3{s.x - w.x, s.y - w.y, s.z});
    Project(er, Vec3{e.x - w.x, e.y - w.y, e.z});
    Renderer.SetDepthWrite(0);
    Renderer.DrawTriangleRGBAFog(sl, rgba, cell.uLeft, cell.vBottom, fog, el, rgba, cell.uLeft, cell.vTop, fog, sr,
                                 rgba, cell.uRight, cell.vBottom, fog);
    Renderer.DrawTriangleRGBAFog(sr, rgba, cell.uRight, cell.vBottom, fog, el, rgba, cell.uLeft, cell.vTop, fog, er,
                                 rgba, cell.uRight, cell.vTop, fog);
    if (effect.additive != 0)
        Renderer.SetBlendOff();
    Renderer.SetDepthWrite(1);
}

void DrawElectricalCannonEffect(CEffectObject& effect, CGameObject* owner)
{
    if (owner == nullptr)
        return;
    FrameCell cell{};
    float rgba[4], fog = 255.0f;
    if (!Prepare(effect, owner, cell, rgba, fog))
        return;
    const CPoint3 end = EndPointOf(owner);
    // The number of steps grows with the distance, summed over both axes in quarter cells. Offsets
    // of 512 and 128 units give 8 + 2 = 10, hence 21 pairs. The clamp bounds n to 11 to 31.
    const int32_t m = std::clamp(std::abs(int32_t(owner->position.x) - int32_t(end.x)) / 64 +
                                     std::abs(int32_t(owner->position.y) - int32_t(end.y)) / 64,
                                 5, 15);
    const int32_t n = 2 * m + 1;
    const Vec3 a = WorldPoint(owner->position), b = WorldPoint(end);
    // The horizontal distance turned by a quarter turn, so the bolt bows sideways to its own line.
    // Dividing by 2n scales the steps with the beam: 2 cells along x with 21 pairs give a y step
    // of -2/42.
    const Vec3 jitter{(b.y - a.y) / float(2 * n), -(b.x - a.x) / float(2 * n), 0.0f};
    DrawBolt(effect, a, b, n, jitter, WidthVector(owner->orientation[0], effect.halfWidth), cell, rgba, fog);
}

void DrawLightningEffect(CEffectObject& effect, CGameObject* owner)
{
    if (owner == nullptr)
        return;
    // The owner's placement turned to the camera's heading, so that the bolt and its children face the viewer.
    const uint8_t h = uint8_t(CurrentCamera.headingByte);
    const uint8_t t1 = uint8_t(-owner->orientation[1]), t2 = owner->orientation[2];
    const float ch = CosTable[h], sh = SinTable[h], ca = CosTable[t1], sa = SinTable[t1];
    const float cb = CosTable[t2], sb = SinTable[t2];
    const Vec3 s = WorldPoint(owner->position);
    // Row 3 carries the owner's position and the rows above it the turned axes. The matrix must be
    // set before Prepare, which looks up the fog under it, and it stays set afterwards because
    // CEffectObject::Draw places the children from it, even when Prepare draws nothing.
    const Matrix4 m = {{ca * sh, -ca * ch, -sa, 0},
                       {cb * ch - sa * sb * sh, cb * sh + sa * sb * ch, -sb * ca, 0},
                       {sa * sh * cb + sb * ch, sb * sh - sa * ch * cb, cb * ca, 0},
                       {s.x, s.y, s.z, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ModelMatrix[r][c] = m[r][c];
    PlacementHeading = h;
    BarrelPitch = 0;
    FrameCell cell{};
    float rgba[4], fog = 255.0f;
    if (!Prepare(effect, owner, cell, rgba, fog))
        return;
    const Vec3 e = WorldPoint(EndPointOf(owner));
    const Vec3 w = WidthVector(h, effect.halfWidth);
    // The bolt falls from 12 cells above the aim position straight down to it; the owner's own
    // position only feeds the matrix. The width vector doubles as the jitter, so each random step
    // shifts the bolt by -1 to 2.94 half widths.
    DrawBolt(effect, Vec3{e.x, e.y, e.z + 12.0f}, e, kMostPairs, w, w, cell, rgba, fog);
}
