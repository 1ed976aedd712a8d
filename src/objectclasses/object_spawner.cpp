/*
 * Runs a timed sequence of object creations read from a type record. StartObjectSpawner makes the
 * spawner, and Start checks the record, sets the counters and enters it in the world's list. Tick
 * then compares the running count with the current stage's fire tick and passes due stages to
 * SpawnStage, which places each by StagePoint and picks what to build from the class of its type.
 * Start or Load must come before Tick, since the record, stage and next fire tick are set there.
 */
#include "objectclasses/object_spawner.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/effect.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/scatter_effect.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cmath>

REGISTER_CLASS(CObjectSpawner, CObjectSpawner::kClassId);

namespace {

// Stage k's words: 17 + 5k reference, 18 + 5k type id, 19 + 5k fire tick, 20 + 5k angle, 21 + 5k distance.
constexpr int32_t kFirstStageWord = 18;
enum StageField : int32_t { kStageType = 0, kStageTick = 1, kStageAngle = 2, kStageDistance = 3 };

int32_t ObjectSpawnerNearest(float value)
{
    return int32_t(std::lrintf(value));
}

// Type -1 means no type and is answered without asking the database.
const CRecordField* RecordOf(int32_t typeId)
{
    return typeId == -1 ? nullptr : ParDatabase().GetRecord(typeId);
}

} // namespace

// Without a record, or with an index outside 0 to 7, the type reads as -1, which callers take as
// the end of the sequence; the other fields read as 0.
int32_t CObjectSpawner::StageWord(int32_t stageIndex, int32_t field) const
{
    if (!spawnerRecord || stageIndex < 0 || stageIndex >= kStages)
        return field == kStageType ? -1 : 0;
    // The angle of stage 2 is word 18 + 10 + 2 = 30, which is byte 120 of the record.
    return spawnerRecord->Word(kFirstStageWord + 5 * stageIndex + field);
}

void CObjectSpawner::Start(int32_t typeId, CWorld* world, const CPoint3& point, const uint8_t direction[3],
                           uint16_t mask)
{
    if (!world)
        world = GetSessionTables().currentWorld;
    if (!world)
        return;
    spawnerType = typeId;
    spawnerRecord = RecordOf(typeId);
    // Only a spawner type has stages; another record's words would be read as stages.
    if (!spawnerRecord || !IsKindOf(uint32_t(spawnerRecord->Word(0)), kClassId)) {
        spawnerRecord = nullptr;
        return;
    }
    origin = point;
    originDirection[0] = direction[0];
    originDirection[1] = direction[1];
    originDirection[2] = direction[2];
    spawnMask = mask;
    ticksRun = 0;
    // With no first stage the spawner stays out of the world's list, so nothing here keeps it
    // beyond the creator's reference.
    if (StageWord(0, kStageType) == -1)
        return;
    nextStageTick = StageWord(0, kStageTick);
    stage = 0;
    // Listed last, once the counters and the first fire tick are set for Tick to use.
    world->AddSpawner(this);
}

int32_t CObjectSpawner::Tick(CWorld& world)
{
    // The count is compared before it is raised, so a stage with fire tick 0 fires on the first
    // call.
    const int32_t t = ticksRun;
    ticksRun = t + 1;
    // A loop, because stages may share a tick: with fire ticks 5, 5 and 9, two fire at count 5 and
    // the third waits for 9. With 5 then 3, the second is already past and the spawner ends.
    while (t == nextStageTick) {
        SpawnStage(world, StageWord(stage, kStageType), StageWord(stage, kStageAngle),
                   StageWord(stage, kStageDistance));
        // Looking ahead before advancing keeps the stage index within 0 to 7 and ends the spawner
        // in the same tick as its last stage.
        if (stage >= kStages - 1 || StageWord(stage + 1, kStageType) == -1)
            return 0;
        ++stage;
        nextStageTick = StageWord(stage, kStageTick);
    }
    // A stage whose fire tick the count has passed can never fire: the spawner ends rather than stay listed.
    return nextStageTick < ticksRun ? 0 : 1;
}

CPoint3 CObjectSpawner::StagePoint(const CWorld& world, int32_t angle, int32_t distance) const
{
    if (distance < 1)
        return origin;
    // The sum wraps as a byte angle: heading 200 plus offset 100 gives 44.
    const uint8_t bearing = uint8_t(originDirection[0] + angle);
    // A cell spans 256 units, so a quarter is 64: distance 6 becomes 384 units, one and a half
    // cells.
    const int32_t d = distance * 64;
    const CPoint3 point{uint16_t(origin.x + ObjectSpawnerNearest(SinTable[bearing] * float(d))),
                        uint16_t(origin.y - ObjectSpawnerNearest(CosTable[bearing] * float(d))), origin.z};
    // The coordinates have already wrapped to 16 bits: x 100 less 384 becomes 65252, cell 254,
    // which a narrower world does not contain, so the origin is used.
    return world.Contains(point.x >> 8, point.y >> 8) ? point : origin;
}

// A type with no record, or of none of the four classes tested, creates nothing, and the sequence
// carries on.
void CObjectSpawner::SpawnStage(CWorld& world, int32_t typeId, int32_t angle, int32_t distance)
{
    const CRecordField* record = RecordOf(typeId);
    if (!record)
        return;
    const uint32_t classId = uint32_t(record->Word(0));
    const CPoint3 point = StagePoint(world, angle, distance);
    if (IsKindOf(classId, 0x20401)) {
        auto* effect = new CEffect;
        if (!effect)
            return;
        if (effect->InitFromType(typeId)) {
            effect->SetVisibilityMask(spawnMask);
            effect->SetPosition(point, originDirection, 1);
            // The cell is flagged only if placing the effect really put it on the map.
            if (effect->flags & kGameObjectOnMap)
                effect->FlagCell();
        }
        // Runs whether or not the type could be initialised, so the creator's reference is given
        // back on both paths.
        effect->Release();
    } else if (IsKindOf(classId, 0x80401)) {
        auto* follower = new CObject80401;
        if (!follower)
            return;
        if (follower->InitFromType(typeId)) {
            follower->SetVisibilityMask(spawnMask);
            follower->SetPosition(point, originDirection, 1);
        }
        follower->Release();
    } else if (IsKindOf(classId, 0x40401)) {
        auto* scatter = new CScatterEffect;
        if (!scatter)
            return;
        if (scatter->InitFromType(typeId)) {
            scatter->SetVisibilityMask(spawnMask);
            // The stage angle also turns the scattered effect's heading; the other kinds keep the
            // spawner's own direction.
            const uint8_t angles[3] = {uint8_t(originDirection[0] + angle), originDirection[1], originDirection[2]};
            SpawnEffectScattered(*scatter, point, angles);
        }
        scatter->Release();
    } else if (IsKindOf(classId, kClassId)) {
        // The nested spawner counts its ticks from zero, with the stage's point as its origin.
        StartObjectSpawner(typeId, &world, point, originDirection, spawnMask);
    }
}

bool CObjectSpawner::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    WriteTypeName(stream, spawnerType);
    const uint16_t point[3] = {origin.x, origin.y, origin.z};
    if (!WriteBytes(stream, point, 6) || !WriteBytes(stream, originDirection, 3))
        FailStream(stream);
    WriteInt32(stream, ticksRun);
    WriteInt32(stream, nextStageTick);
    WriteInt32(stream, stage);
    return StreamOk(stream);
}

bool CObjectSpawner::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    ReadTypeName(stream, spawnerType);
    // The record pointer is not in the stream, so it is looked up again from the type just read.
    spawnerRecord = RecordOf(spawnerType);
    spawnMask = 0;
    uint16_t point[3] = {};
    if (!ReadBytes(stream, point, 6) || !ReadBytes(stream, originDirection, 3))
        FailStream(stream);
    origin = CPoint3{point[0], point[1], point[2]};
    ReadInt32(stream, ticksRun);
    ReadInt32(stream, nextStageTick);
    ReadInt32(stream, stage);
    // A type without a record is refused even when the stream itself read well.
    if (!StreamOk(stream) || !spawnerRecord)
        return false;
    // The stage indexes the record: a value from a file outside 0 to 7 is refused.
    if (stage < 0 || stage >= kStages) {
        FailStream(stream);
        return false;
    }
    return true;
}

void StartObjectSpawner(int32_t typeId, CWorld* world, const CPoint3& point, const uint8_t direction[3], uint16_t mask)
{
    auto* spawner = new CObjectSpawner;
    if (!spawner)
        return;
    spawner->SetInitialized();
    spawner->Start(typeId, world, point, direction, mask);
    // If Start listed the spawner, the world's reference keeps it alive; if Start refused, this
    // release lets it go.
    spawner->Release();
}
