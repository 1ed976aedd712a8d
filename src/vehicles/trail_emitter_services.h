// What a vehicle asks of the particle emitters that trail it (engine exhaust, dust, wake): make one of a type,
// set its flag bits, have it follow the vehicle, stop it. The emitter class installs its operations at start-up;
// tests put recording fakes in their place.
#pragma once
#include <cstdint>

class CGameObject;

struct TrailEmitterOps
{
    // A new emitter initialised from the type, as a counted reference; none when the pool or the type gives
    // none.
    CGameObject* (*create)(int32_t typeId) = nullptr;
    // ORs bits into the emitter's flag byte.
    void (*setFlags)(CGameObject& emitter, uint8_t bits) = nullptr;
    void (*setTarget)(CGameObject& emitter, CGameObject* target) = nullptr;
    void (*stop)(CGameObject& emitter) = nullptr;
};
void SetTrailEmitterOps(const TrailEmitterOps& ops);
const TrailEmitterOps& GetTrailEmitterOps();

CGameObject* CreateTrailEmitter(int32_t typeId);
void SetTrailEmitterFlags(CGameObject& emitter, uint8_t bits);
void SetTrailEmitterTarget(CGameObject& emitter, CGameObject* target);
void StopTrailEmitter(CGameObject& emitter);
