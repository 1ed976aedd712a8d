// The object spawner (class 0x10004): plays a timed sequence of up to eight stages from one database type, each
// creating one object at a point around the spawner: an effect, a particle emitter, a scattered effect or a
// further spawner. Impacts and remains whose type is not an effect start one. It is no map object: its world's
// spawner list holds it and ticks it until its last stage has fired.
//
// Spawner type record: eight stages of 20 bytes from byte 68; stage k: 72 + 20k type id (-1 no such stage: the
// sequence ends before it), 76 + 20k fire tick, 80 + 20k angle offset (byte angle added to the heading),
// 84 + 20k distance in quarter cells (below 1: at the spawner's point).
#pragma once
#include "foundation/block_pool.h"
#include "foundation/object_base.h"
#include "world/point3.h"

#include <cstdint>

class CRecordField;
class CWorld;

class CObjectSpawner : public CRefPersistentObject
{
    DECLARE_BLOCK_POOL(CObjectSpawner, true)

public:
    static constexpr uint32_t kClassId = 0x10004;
    static constexpr int32_t kStages = 8;

    uint32_t GetClassId() const override { return kClassId; }
    // Stream form after the base's flags word and count: the type as a type name, origin (three 16-bit values),
    // direction (three bytes), ticksRun, nextStageTick, stage (i32 each). A type without a record fails.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    // Starts the sequence: with no world the current one; nothing without a world or a record. When stage 0
    // exists the spawner enters the world's spawner list (which holds it counted).
    void Start(int32_t typeId, CWorld* world, const CPoint3& point, const uint8_t direction[3], uint16_t mask);
    // One world tick: fires the due stages; 0 once the last stage has fired (or the next can never fire).
    int32_t Tick(CWorld& world);
    // Creates one stage's object by the class of its type.
    void SpawnStage(CWorld& world, int32_t typeId, int32_t angle, int32_t distance);
    // The stage's point: `distance` quarter cells from the origin toward heading + angle; the origin when the
    // distance is below 1 or the point's cell lies outside the world's rectangle.
    CPoint3 StagePoint(const CWorld& world, int32_t angle, int32_t distance) const;

    int32_t StageWord(int32_t stageIndex, int32_t field) const;

    int32_t spawnerType = -1;
    const CRecordField* spawnerRecord = nullptr; // not saved
    uint16_t spawnMask = 0;                      // not saved
    CPoint3 origin;
    uint8_t originDirection[3] = {};
    int32_t ticksRun = 0;
    int32_t nextStageTick = 0;
    int32_t stage = 0;
};

// Makes a spawner, starts it and lets go of the creator's reference (the world's list keeps it while it runs).
void StartObjectSpawner(int32_t typeId, CWorld* world, const CPoint3& point, const uint8_t direction[3], uint16_t mask);
