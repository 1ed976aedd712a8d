// The rules every effect kind shares, the kind dispatch with the placement of children, and the effect light.
#include "objectclasses/flying_object.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "platform/clock.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "render/transform/terrain_light_grid.h"
#include "scene/camera/camera_view.h"
#include "scene/effects/effect_drawing.h"
#include "scene/mesh/mesh_draw.h"
#include "scene/terrain/terrain_lights.h"

#include <algorithm>
#include <cmath>

// The state is shared by the bolts and the random lights, so the order of the draws decides which
// numbers each of them gets.
uint32_t SharedRandomState = 1;
uint64_t (*EffectTimeStamp)() = &plat::ReadTimeStamp;

int32_t SharedRandom()
{
    // The unsigned product wraps at 2^32 by definition. From state 1 the new state is 2745024, and
    // its upper half yields 41.
    SharedRandomState = SharedRandomState * 214013u + 2531011u;
    return int32_t((SharedRandomState >> 16) & 0x7FFF);
}

void SeedSharedRandom(uint32_t seed)
{
    SharedRandomState = seed;
}

EffectLife LifeOf(CGameObject* owner)
{
    EffectLife life;
    // Both bits of 0x401 must be set in the class id before the cast is tried, and the cast then
    // decides. Any other owner gets the default life with known false.
    if (owner == nullptr || (owner->GetClassId() & 0x401) != 0x401)
        return life;
    auto* flying = dynamic_cast<CFlyingObject*>(owner);
    if (flying == nullptr)
        return life;
    life.left = flying->lifetime;
    life.total = flying->lifetimeStart;
    life.known = true;
    return life;
}

namespace {

// e / total with e = total - left, or 1 when the two are equal; false for a life of no ticks.
bool LifeFraction(const EffectLife& life, float& fraction, int32_t& elapsed)
{
    if (life.total <= 0)
        return false;
    // A life that has just begun counts as one tick old, so the fraction is never 0 there. With a
    // total of 40, both 40 and 39 ticks left give 1/40, and 0 left gives 1. On a false return the
    // caller's fraction is untouched.
    elapsed = life.left == life.total ? 1 : life.total - life.left;
    fraction = float(elapsed) / float(life.total);
    return true;
}

// More ticks left than the life has in all means that the effect has not begun. Draw and Light
// then skip the effect together with its children, and LifeFraction gets no negative age from
// them.
bool Waiting(const EffectLife& life)
{
    return life.known && life.left > life.total;
}

} // namespace

bool ComputeEffectPhase(const CEffectObject& effect, const EffectLife& life, int32_t& frame, float& phase)
{
    if (effect.frameCount <= 0)
        return false;
    // A frame period makes the animation loop on the game tick, whatever the owner's life. At tick
    // 100 with period 4 and 8 frames, k is 25 % 8 = 1 and the phase 0.125; the phase stays below
    // 1.
    if (effect.framePeriod != 0) {
        const uint32_t k = (CurrentGameTick() / uint32_t(effect.framePeriod)) % uint32_t(effect.frameCount);
        frame = int32_t(int64_t(effect.firstFrame) + k);
        phase = float(k) / float(effect.frameCount);
        return true;
    }
    if (!life.known) {
        frame = effect.firstFrame;
        phase = 0.0f;
        return true;
    }
    int32_t elapsed = 0;
    if (!LifeFraction(life, phase, elapsed))
        return false;
    // The 64-bit product cannot overflow. With 8 frames and a life of 40 ticks, age 10 shows the
    // frame 2 after the first.
    frame = int32_t(effect.firstFrame + int64_t(elapsed) * effect.frameCount / life.total);
    return true;
}

bool ComputeFrameCell(const CEffectObject& effect, int32_t frame, FrameCell& cell)
{
    if (effect.frameColumns <= 0 || effect.frameRows <= 0)
        return false;
    // Frames run along the rows: frame 5 in a grid of 4 columns is column 1, row 1. The test above
    // also keeps the divisor from being zero.
    const int32_t column = frame % effect.frameColumns, row = frame / effect.frameColumns;
    const float s = RenderState.TextureCoordScale;
    cell.uLeft = float(column) * effect.columnStep * s;
    cell.uRight = cell.uLeft + effect.columnStep * s;
    cell.vTop = float(row) * effect.rowStep * s;
    cell.vBottom = cell.vTop + effect.rowStep * s;
    return true;
}

void ComputeEffectColour(const CEffectObject& effect, float phase, const EffectLife& life, float rgba[4])
{
    const float m = RenderState.ColourMaximum;
    float a = phase;
    int32_t elapsed = 0;
    // Lets alpha follow the owner's life while the frames loop on the tick. If the life has no
    // ticks, LifeFraction leaves a at the phase.
    if (effect.alphaFollowsLife != 0 && life.known)
        LifeFraction(life, a, elapsed);
    for (int i = 0; i < 3; ++i)
        rgba[i] = effect.colour[i] * m;
    // Alpha moves in a straight line from start to end: from 1 to 0 at a = 0.25 it is 0.75 of the
    // maximum.
    rgba[3] = ((1.0f - a) * effect.alphaStart + a * effect.alphaEnd) * m;
}

float LookUpEffectFog(const CEffectObject& effect)
{
    if (effect.additive != 0) {
        // The blend mode stays on after the return, and the drawer that called has to switch it
        // off once its triangles are out.
        Renderer.SetBlendAdditive();
        return 255.0f;
    }
    const TerrainLightGridState& grid = TerrainLightGrid;
    const int64_t size = grid.cells.GetSize();
    if (size <= 0 || grid.stride <= 0)
        return 255.0f;
    const int64_t rows = size / grid.stride;
    // Converting a float that is not finite or too large to an integer is undefined, so such
    // values are replaced or clamped first.
    auto cellOf = [](float v) { return std::isfinite(v) ? int64_t(std::clamp(v, -1.0e9f, 1.0e9f)) : int64_t(0); };
    const int64_t column = std::clamp<int64_t>(cellOf(ModelMatrix[3][0]) - grid.firstColumn, 0, grid.stride - 1);
    const int64_t row = std::clamp<int64_t>(cellOf(ModelMatrix[3][1]) - grid.firstRow, 0, std::max<int64_t>(rows - 1, 0));
    // A point outside the grid takes the fog of the nearest edge cell. The last minimum matters
    // when the grid holds less than one full row: with 5 cells and stride 8, column 7 falls back
    // to cell 4.
    return grid.cells[int32_t(std::min(row * grid.stride + column, size - 1))].fog;
}

float EffectLightFactor(const CEffectObject& effect, const EffectLife& life)
{
    const int32_t t = life.total, l = life.left;
    switch (effect.lightType) {
    case kEffectLightPyramid:
    case kEffectLightTrapezium: {
        if (!life.known)
            return 1.0f;
        if (t <= 0)
            return 0.0f;
        const int64_t steep = effect.lightType == kEffectLightPyramid ? 2 : 3;
        // The light rises from 0, peaks and falls back to 0 over the life. With 30 of 40 ticks
        // left the nearer end is 10 ticks away, so the pyramid gives 20/40 = 0.5 and the trapezium
        // 30/40 = 0.75. The cap at t makes the trapezium flat through the middle third.
        return float(std::min<int64_t>(t, steep * std::min<int64_t>(l, int64_t(t) - l))) / float(t);
    }
    case kEffectLightRandom:
        // Flickers between 0.8 and just under 1.2, with a new value at every call.
        return float(SharedRandom() % 4000) * 0.0001f + 0.8f;
    default:
        return 1.0f;
    }
}

void ProjectEffectPoint(float out[3], float x, float y, float z)
{
    const Matrix4& m = ViewMatrix;
    const float depth = m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2];
    // A point at depth 0 lands on the view centre instead of dividing by zero.
    const float f = depth != 0.0f ? ProjectionScale / depth : 0.0f;
    out[0] = f * (m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0]) + CurrentCameraEntry.centreX;
    out[1] = f * (m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1]) + CurrentCameraEntry.centreY;
    out[2] = depth;
}

// Draws the effect's own kind first and the children after it, since lightning replaces
// ModelMatrix and its children are placed from the new one. A kind without a case draws nothing
// itself but still draws its children.
int32_t CEffectObject::Draw(CGameObject* owner)
{
    const EffectLife life = LifeOf(owner);
    if (Waiting(life))
        return 0;
    switch (kind) {
    case kEffectExplosion:
        DrawExplosionEffect(*this, owner);
        break;
    case kEffectTrack:
        DrawTrackEffect(*this, owner);
        break;
    case kEffectScaleableObject:
        DrawScaledMeshEffect(*this, owner);
        break;
    case kEffectMappedExplosion:
        DrawMappedExplosionEffect(*this, owner);
        break;
    case kEffectFlatExplosion:
        DrawFlatExplosionEffect(*this, owner);
        break;
    case kEffectLaser:
    case kEffectLaserWall:
        DrawLaserEffect(*this, owner);
        break;
    case kEffectSphere:
        DrawSphereEffect(*this, owner);
        break;
    case kEffectElectricalCannon:
        DrawElectricalCannonEffect(*this, owner);
        break;
    case kEffectLighting:
        DrawLightningEffect(*this, owner);
        break;
    case kEffectSmoke:
        DrawSmokeEffect(*this, owner);
        break;
    default:
        break;
    }
    if (children.empty())
        return 0;
    // The progress of the children along their paths comes from this effect's period or the
    // owner's life, not from the children's own frames. It stays 0 when neither is usable.
    float p = 0.0f;
    if (framePeriod != 0) {
        if (frameCount > 0)
            p = float((CurrentGameTick() / uint32_t(framePeriod)) % uint32_t(frameCount)) / float(frameCount);
    } else if (life.known) {
        int32_t elapsed = 0;
        if (!LifeFraction(life, p, elapsed))
            p = 0.0f;
    }
    for (CEffectObject* child : children) {
        // A hierarchy deeper than the stack is not drawn past it.
        if (!PushModelMatrix())
            break;
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = (1.0f - p) * child->startPosition[i] + p * child->endPosition[i];
        // The offset is measured along the parent's axes and added to the translation row. A path
        // from 0 to 2 on the third axis at p = 0.25 moves the child half a cell along row 2, if
        // that row has unit length. Push and pop let each sibling start from the parent's
        // placement.
        for (int c = 0; c < 3; ++c)
            ModelMatrix[3][c] += d[0] * ModelMatrix[0][c] + d[1] * ModelMatrix[1][c] + d[2] * ModelMatrix[2][c];
        child->Draw(owner);
        PopModelMatrix();
    }
    return 0;
}

void CEffectObject::Light(CGameObject* owner)
{
    if (owner == nullptr)
        return;
    const EffectLife life = LifeOf(owner);
    if (Waiting(life))
        return;
    const int32_t x = owner->position.x, y = owner->position.y, z = owner->position.z & 0x1FFF;
    switch (kind) {
    case kEffectExplosion:
    case kEffectScaleableObject:
    case kEffectMappedExplosion:
    case kEffectFlatExplosion: {
        const float f = EffectLightFactor(*this, life);
        // The light hangs 256 units, one cell, above the owner.
        AddTerrainPointLight(x, y, z + 256, lightColour[0] * f, lightColour[1] * f, lightColour[2] * f);
        break;
    }
    case kEffectLaser:
    case kEffectLighting:
    case kEffectLaserWall: {
        CPoint3 end;
        if (CMapObject* map = owner->AsMapObject())
            map->GetAimPosition(end);
        // A laser wall shines steadily whatever its light type; the other two kinds follow their
        // light curve.
        const float f = kind == kEffectLaserWall ? 1.0f : EffectLightFactor(*this, life);
        AddTerrainLightLine(x, y, end.x, end.y, lightColour[0] * f, lightColour[1] * f, lightColour[2] * f);
        break;
    }
    default:
        break;
    }
    // Children light from the owner's position too, because their drawing offsets are not applied
    // here. They are visited even when this kind gives no light.
    for (CEffectObject* child : children)
        child->Light(owner);
}
