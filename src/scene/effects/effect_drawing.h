// What every effect kind shares when it draws (phase and frame, frame cell, colour record, fog, life), the
// drawers of each kind, and the generator the bolts and random lights draw from. CEffectObject::Draw dispatches
// to the drawers; the visible-object pass calls DrawTrailParticle for each particle of a trail object.
#pragma once
#include "scene/effects/effect_object.h"

#include <cstdint>

class CGameObject;
struct Particle;

// The process-wide generator of the drawing code: state x 214013 + 2531011 (mod 2^32), a draw yields
// (state >> 16) & 0x7FFF.
extern uint32_t SharedRandomState;
int32_t SharedRandom();
void SeedSharedRandom(uint32_t seed);
// Hands the visible-object passes the effect kind of a mesh, the trail particles and the shared reseed.
void InstallEffectObjectCalls();
// Where the bolts take their seed from (the time stamp); tests freeze it.
extern uint64_t (*EffectTimeStamp)();

// An owner's life: ticks left and in all. known is false for no owner or one that is not a flying object.
struct EffectLife
{
    int32_t left = 0;
    int32_t total = 0;
    bool known = false;
};
EffectLife LifeOf(CGameObject* owner);

// Frame f and phase a (0..1). False when the data cannot animate (no frames, or a life-driven effect whose
// life is 0 ticks): nothing is drawn then. A life that is not known shows the first frame at phase 0.
bool ComputeEffectPhase(const CEffectObject& effect, const EffectLife& life, int32_t& frame, float& phase);

struct FrameCell
{
    float uLeft, uRight, vTop, vBottom;
};
// The cell of frame f in the effect's frame grid; false for a grid of no columns or rows.
bool ComputeFrameCell(const CEffectObject& effect, int32_t frame, FrameCell& cell);

// Red, green, blue and alpha on the ColourMaximum scale.
void ComputeEffectColour(const CEffectObject& effect, float phase, const EffectLife& life, float rgba[4]);

// The fog of the terrain cell under ModelMatrix's translation; additive effects get 255 and switch additive
// blending on.
float LookUpEffectFog(const CEffectObject& effect);

// The light curve's factor for the owner's life.
float EffectLightFactor(const CEffectObject& effect, const EffectLife& life);

// A point in world cells to screen x, y and depth.
void ProjectEffectPoint(float out[3], float x, float y, float z);

void DrawExplosionEffect(CEffectObject& effect, CGameObject* owner);
void DrawSmokeEffect(CEffectObject& effect, CGameObject* owner);
void DrawFlatExplosionEffect(CEffectObject& effect, CGameObject* owner);
void DrawMappedExplosionEffect(CEffectObject& effect, CGameObject* owner);
void DrawTrackEffect(CEffectObject& effect, CGameObject* owner);
void DrawLaserEffect(CEffectObject& effect, CGameObject* owner);
void DrawElectricalCannonEffect(CEffectObject& effect, CGameObject* owner);
void DrawLightningEffect(CEffectObject& effect, CGameObject* owner);
void DrawSphereEffect(CEffectObject& effect, CGameObject* owner);
void DrawScaledMeshEffect(CEffectObject& effect, CGameObject* owner);

// One particle of a trail object, with ModelMatrix turned by the particle's direction + 64 and moved to its
// position / 256, and PlacementHeading (direction + 64) mod 256. A mesh that is not an effect draws nothing.
void DrawTrailParticle(CMesh* mesh, const Particle& particle);
void DrawWakeParticle(CEffectObject& effect, const Particle& particle);
