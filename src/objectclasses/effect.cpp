/*
 * Runs a timed effect from creation to removal. MakeEffect builds and places it, the first Tick
 * starts its companions, later ticks count the lifetime down and step the animation, and the last
 * one clears the cell bit and takes the effect off the map. Effects influence each other through
 * the shared EffectGrid: a type that holds its cell sets a layer bit there, and PickEffectType
 * turns down another such type while that bit is set. Lifetime, companions and cell bits come from
 * words of the type record.
 */
#include "objectclasses/effect.h"

#include "foundation/class_registry.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/effect_random.h"
#include "objectclasses/scatter_effect.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

namespace {

constexpr int kFollowerWord = 9;
constexpr int kSuccessorWord = 11;
constexpr int kObjectWord = 13;
constexpr int kLifetimeWord = 21;
constexpr int kCellBitsWord = 22;
constexpr int32_t kHoldsCell = 0x10;
constexpr int32_t kMarksCell = 0x20;
constexpr uint8_t kLayerFreeMark = 4;

// The bit of a layer in an EffectGrid byte; only the surface and the tunnel level have one.
uint8_t LayerBit(int32_t layer)
{
    // Layer 0 gives 1 and layer 1 gives 2, which keeps clear of the mark 4. Another layer gives 0,
    // so setting or clearing it changes nothing and a test never finds it set.
    return layer == 0 || layer == 1 ? uint8_t(1u << layer) : 0;
}

// The number of types in the section of a type id; 0 when the section does not exist.
int32_t SectionSize(int32_t typeId)
{
    const auto& classes = ParDatabase().RecordClasses();
    const uint32_t section = uint32_t(typeId) >> 16;
    return section < classes.size() ? int32_t(classes[section].records.size()) : 0;
}

} // namespace

bool CEffect::InitFromType(int32_t typeId)
{
    // The low 16 bits are the entry, the rest the section: with 5 entries in section 2, 0x20007
    // becomes 0x20000. A missing section counts as size 0, so its entry also falls to 0.
    if (typeId != -1 && (typeId & 0xFFFF) >= SectionSize(typeId))
        typeId &= int32_t(0xFFFF0000u);
    if (!CFlyingObject::InitFromType(typeId))
        return false;
    SetLifetime(typeRecord ? typeRecord->Word(kLifetimeWord) : 0);
    // A mesh with a single action frame has nothing to step through, so Tick then leaves the
    // animation byte alone.
    animFrame = mesh && mesh->actionFrames > 1 ? 0 : -1;
    return true;
}

int32_t CEffect::GetEffectGrade()
{
    return typeRecord ? typeRecord->Word(kCellBitsWord) & 0xF : 0;
}

void CEffect::RegisterOnMap()
{
    CFlyingObject::RegisterOnMap();
    FlagCell();
}

void CEffect::FlagCell()
{
    const int32_t bits = typeRecord ? typeRecord->Word(kCellBitsWord) : 0;
    uint8_t& cell = EffectGrid.At(position.x >> kCellShift, position.y >> kCellShift);
    // The layer bit takes precedence: a type with both 0x10 and 0x20 never touches the mark.
    // ClearCell must make the same choice.
    if (bits & kHoldsCell)
        cell = uint8_t(cell | LayerBit(position.z >> kLayerShift));
    else if (bits & kMarksCell)
        cell = uint8_t(cell | kLayerFreeMark);
}

void CEffect::ClearCell()
{
    const int32_t bits = typeRecord ? typeRecord->Word(kCellBitsWord) : 0;
    uint8_t& cell = EffectGrid.At(position.x >> kCellShift, position.y >> kCellShift);
    if (bits & kHoldsCell)
        cell = uint8_t(cell & ~LayerBit(position.z >> kLayerShift));
    else if (bits & kMarksCell)
        cell = uint8_t(cell & ~kLayerFreeMark);
}

void CEffect::MakeSuccessor()
{
    const int32_t successor = typeRecord ? typeRecord->Word(kSuccessorWord) : -1;
    if (successor == -1)
        return;
    int32_t type = successor;
    // The drawn type may differ from the one in the record, and a refusal means that no successor
    // is made.
    if (PickEffectType(successor, position, type))
        MakeEffect(type, position, orientation, GetVisibilityMask());
}

void CEffect::StartFirstTick()
{
    SetFlagsAndStamp(1);
    // Reads typeRecord unchecked; Tick has already returned when it is null.
    const int32_t follower = typeRecord->Word(kFollowerWord);
    if (follower != -1) {
        AttachedEffectRequest request{};
        request.typeId = follower;
        request.visibilityMask = GetVisibilityMask();
        request.position = position;
        for (int i = 0; i < 3; ++i)
            request.orientation[i] = orientation[i];
        SpawnAttachedEffect(request);
    }
    const int32_t extra = typeRecord->Word(kObjectWord);
    if (extra != -1) {
        if (CGameObject* object = CreateObjectOfType(extra, GetPlayer(), true)) {
            if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                mapObject->SetVisibilityMask(GetVisibilityMask());
            const uint32_t classId = object->GetClassId();
            // The class decides the placing: scatter effects are spread around the point, passive
            // objects go by cell and layer, and the rest take the exact point.
            if (IsKindOf(classId, kKindScatterEffect))
                SpawnEffectScattered(*object, position, orientation);
            else if (IsKindOf(classId, kKindPassive))
                object->MoveToCell(position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift,
                                   orientation[kDirection], 1);
            else
                object->SetPosition(position, orientation, 1);
            object->Release();
        }
    }
    // A type that holds its cell leaves its successor to the end of its life, so the successor is
    // tried either here or there, not twice.
    if (!(typeRecord->Word(kCellBitsWord) & kHoldsCell))
        MakeSuccessor();
}

int32_t CEffect::Tick(int32_t)
{
    if (!typeRecord) {
        RemoveFromMap(0);
        return 0;
    }
    const bool holdsCell = (typeRecord->Word(kCellBitsWord) & kHoldsCell) != 0;
    // Reached with a lifetime of 0 or less on entry; such an effect ends without starting its
    // companions.
    if (lifetime < 1) {
        // The cell is cleared before the successor is picked, since a successor that holds the
        // same layer would otherwise be turned down by this effect's own bit.
        ClearCell();
        if (holdsCell)
            MakeSuccessor();
        RemoveFromMap(0);
        return 0;
    }
    // The two are equal until the countdown below first runs, so the companions start once. A
    // lifetime of 3 gives two ticks that answer 1 and a third that ends the effect.
    if (lifetime == lifetimeStart)
        StartFirstTick();
    if (--lifetime != 0) {
        if (animFrame >= 0) {
            animation[2] = uint8_t(animFrame);
            const int32_t frames = mesh ? mesh->actionFrames : 0;
            // With 3 frames the ticks show 0, 1 and 2; then animFrame is -1 and the animation byte
            // stays at 2.
            animFrame = animFrame < frames - 1 ? animFrame + 1 : -1;
        }
        return 1;
    }
    ClearCell();
    if (holdsCell)
        MakeSuccessor();
    RemoveFromMap(0);
    return 0;
}

bool CEffect::Save(CStream& stream)
{
    if (!CFlyingObject::Save(stream))
        return false;
    WriteInt32(stream, animFrame);
    return StreamOk(stream);
}

bool CEffect::Load(CStream& stream)
{
    if (!CFlyingObject::Load(stream))
        return false;
    ReadInt32(stream, animFrame);
    return StreamOk(stream);
}

CEffect* MakeEffect(int32_t typeId, const CPoint3& point, const uint8_t angles[3], uint16_t mask)
{
    if (typeId == -1)
        return nullptr;
    auto* effect = new CEffect;
    if (!effect->InitFromType(typeId)) {
        effect->Release();
        return nullptr;
    }
    effect->SetVisibilityMask(mask);
    effect->SetPosition(point, angles, 1);
    // An effect that found no place dies at once and would never clear its cell again.
    const bool placed = (effect->flags & kGameObjectOnMap) != 0;
    if (placed)
        effect->FlagCell();
    // Gives up the creator's reference, so placed has to be worked out before this.
    effect->Release();
    return placed ? effect : nullptr;
}

int32_t PickEffectType(int32_t typeId, const CPoint3& point, int32_t& out)
{
    out = typeId;
    if (!(ParDatabase().GetRecordWord(typeId, kCellBitsWord) & kHoldsCell))
        return 1;
    const int32_t entries = SectionSize(typeId);
    // Drawn before the cell is looked at, so a refusal uses up a draw as well and the generator's
    // sequence does not depend on the grid.
    const int32_t draw = EffectRandom();
    if (entries > 0)
        out = int32_t(uint32_t(typeId) & 0xFFFF0000u) | (draw % entries);
    return IsCellFlagged(point) ? 0 : 1;
}

int32_t IsCellFlagged(const CPoint3& point)
{
    // The answer is the bit itself, 1 or 2, rather than a plain 1.
    return EffectGrid.Get(point.x >> kCellShift, point.y >> kCellShift) & LayerBit(point.z >> kLayerShift);
}

REGISTER_CLASS(CEffect, CEffect::kClassId);
