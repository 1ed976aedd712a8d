/*
 * Gives game objects their shared base: binding to a type record, a place in the world directly or
 * through a holder, and the steps from creation to destruction. InitFromType and Load both go
 * through BindType, which takes the counted mesh and sound set that Uninit and the destructor give
 * back. Kill runs OnDestroy and then Destroy, which takes the object off the map before asking for
 * its remains and its wreck.
 */
#include "objects/game_object.h"

#include "foundation/class_registry.h"
#include "objectclasses/spawn_services.h"
#include "objectclasses/scatter_effect.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "sound/sound_handle.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int32_t instanceCount = 0;

// Record words the root reads.
constexpr int kMeshNameWord = 1;
constexpr int kDrawKindWord = 2;
constexpr int kSoundSetWord = 7;
constexpr int kRemainsWord = 11;
constexpr int kWreckWord = 13;
constexpr int kRemainsMeshPoint = 45;

} // namespace

uint32_t CurrentGameTick()
{
    return GetSessionTables().tickCounter;
}

CGameObject::CGameObject()
{
    ++instanceCount;
}

CGameObject::~CGameObject()
{
    --instanceCount;
    if (CSoundHandle* sound = std::exchange(soundSet, nullptr))
        sound->Release();
    if (CMesh* oldMesh = std::exchange(mesh, nullptr))
        oldMesh->Release();
}

int32_t CGameObject::InstanceCount()
{
    return instanceCount;
}

// A held object's own position is not used: the holder's world position is found first, through as
// many holders as there are, and the equipment offset is added. Sums wrap at 16 bits, so 65530 +
// 10 gives 4.
void CGameObject::GetWorldPosition(CPoint3& out)
{
    if (!holder) {
        out = position;
        return;
    }
    holder->GetWorldPosition(out);
    CPoint3 offset;
    holder->GetEquipmentPosition(this, offset);
    out.x = uint16_t(out.x + offset.x);
    out.y = uint16_t(out.y + offset.y);
    out.z = uint16_t(out.z + offset.z);
}

// Adds up the directions along the holder chain modulo a full turn of 256: 200 on a holder at 100
// gives 44.
uint8_t CGameObject::GetWorldDirection()
{
    uint8_t direction = orientation[kDirection];
    for (CGameObject* h = holder; h; h = h->holder)
        direction = uint8_t(direction + h->orientation[kDirection]);
    return direction;
}

void CGameObject::SetFlagsAndStamp(uint8_t bits)
{
    stateFlags |= bits;
    stamp1 = CurrentGameTick();
}

void CGameObject::SetFlagsAndStamp2(uint8_t bits)
{
    stateFlags |= bits;
    stamp2 = CurrentGameTick();
}

// The low four bits are handed out once and expire more than 20 ticks after stamp1; the high four
// stay. Flags 0x35 return 0x35 at age 20 and 0x30 at age 21, and 0x30 remains stored either way.
// The unsigned difference also holds when the tick counter wraps.
uint8_t CGameObject::TakeStateFlags()
{
    uint8_t result = stateFlags;
    if ((result & 0x0F) && CurrentGameTick() - stamp1 > 20)
        result &= 0xF0;
    stateFlags &= 0xF0;
    return result;
}

// OnDestroy comes first, while the object is still on the map.
void CGameObject::Kill(int32_t cause, int32_t killFlags)
{
    OnDestroy();
    Destroy(cause, killFlags);
}

namespace {

std::vector<CSoundHandle*>& KeptSoundSets()
{
    static std::vector<CSoundHandle*> kept;
    return kept;
}

// One reference of its own on each sound set an object took, so that the set outlives the objects of its type.
void KeepSoundSet(CSoundHandle* soundSet)
{
    std::vector<CSoundHandle*>& kept = KeptSoundSets();
    if (std::find(kept.begin(), kept.end(), soundSet) == kept.end())
        kept.push_back(CSoundHandle::Acquire(soundSet->Id()));
}

} // namespace

void ReleaseKeptSoundSets()
{
    std::vector<CSoundHandle*> kept;
    // The shared list is emptied before the releases, so a second call finds nothing to release.
    kept.swap(KeptSoundSets());
    for (CSoundHandle* soundSet : kept)
        soundSet->Release();
}

bool CGameObject::BindType(int32_t id)
{
    const CRecordField* record = ParDatabase().GetRecord(id);
    if (!record)
        return false;
    typeRecord = record;
    // The new mesh is taken before the old one is released, so binding the same type again cannot
    // drop the model's last reference in between.
    CMesh* newMesh = CMesh::Get(record->GetText(kMeshNameWord));
    if (!newMesh)
        return false;
    if (mesh)
        mesh->Release();
    mesh = newMesh;
    int32_t soundId = record->Word(kSoundSetWord);
    // A record with sound id -1 leaves the present sound set in place.
    if (soundId != -1) {
        CSoundHandle* sound = CSoundHandle::Acquire(soundId);
        if (!sound)
            return false;
        KeepSoundSet(sound);
        if (soundSet)
            soundSet->Release();
        soundSet = sound;
    }
    return true;
}

void LoadTypeModels(const int32_t* typeIds, size_t count)
{
    // A cache that keeps nothing would drop each model again at once.
    if (MeshCacheKeep != 1)
        return;
    // Getting and releasing a model at once leaves it to the cache. Types without a record or
    // model are skipped.
    for (size_t i = 0; i < count; ++i)
        if (const CRecordField* record = ParDatabase().GetRecord(typeIds[i]))
            if (CMesh* model = CMesh::Get(record->GetText(kMeshNameWord)))
                model->Release();
}

bool CGameObject::InitFromType(int32_t id)
{
    SetInitialized();
    typeId = id;
    position.Clear();
    std::memset(orientation, 0, sizeof orientation);
    holder = nullptr;
    NoteSightChange();
    std::memset(animation, 0, sizeof animation);
    // A negative id makes an object without a type, which still counts as initialized. When
    // binding fails, the flags below stay unset.
    if (id >= 0 && !BindType(id))
        return false;
    flags |= kGameObjectInitialized | kGameObjectInPlay;
    return true;
}

void CGameObject::Uninit()
{
    // The holder has to drop the object while the link still stands. The mesh pointer is cleared
    // as it is released, so the destructor does not release it twice; the sound set stays until
    // then.
    if (holder)
        holder->RemoveEquipmentObject(this, -1);
    if (CMesh* oldMesh = std::exchange(mesh, nullptr))
        oldMesh->Release();
    CRefPersistentObject::Uninit();
    flags &= ~(kGameObjectInitialized | kGameObjectInPlay);
    NoteSightChange();
}

void CGameObject::RemoveFromMap(int32_t mode)
{
    // Mode 0 detaches and ends play, mode 1 does neither, and other modes only detach.
    if (mode != 1)
        Detach();
    if (mode == 0)
        flags &= ~kGameObjectInPlay;
}

bool CGameObject::SetPlayer(CWorldPlayer* player)
{
    if (holder)
        holder->SetPlayer(player);
    return true;
}

int32_t CGameObject::Tick(int32_t)
{
    // Frames run from 0 to the count less one and start over; without a mesh the frame stays 0.
    int frames = mesh ? mesh->IdleFrameCount() : 1;
    animation[0] = uint8_t(animation[0] + 1);
    if (animation[0] >= frames)
        animation[0] = 0;
    return 1;
}

int32_t CGameObject::MoveBy(int32_t dx, int32_t dy, int32_t dDirection)
{
    position.x = uint16_t(position.x + dx);
    position.y = uint16_t(position.y + dy);
    orientation[kDirection] = uint8_t(orientation[kDirection] + dDirection);
    return 1;
}

int32_t CGameObject::SetPosition(const CPoint3& point, const uint8_t newOrientation[3], int32_t)
{
    position = point;
    std::memcpy(orientation, newOrientation, sizeof orientation);
    return 1;
}

int32_t CGameObject::GetDrawKind()
{
    return typeRecord ? typeRecord->Word(kDrawKindWord) : 0;
}

void CGameObject::Destroy(int32_t cause, int32_t destroyFlags)
{
    // Leaving the map can drop the last counted reference, and the two spawn steps still read this
    // object.
    AddRef();
    RemoveFromMap(0);
    SpawnRemains();
    SpawnWreck(cause, destroyFlags);
    Release();
}

void CGameObject::SpawnRemains()
{
    int32_t remains = typeRecord ? typeRecord->Word(kRemainsWord) : -1;
    const CRecordField* record = ParDatabase().GetRecord(remains);
    if (remains == -1 || !record)
        return;
    SpawnRequest request{};
    GetWorldPosition(request.position);
    uint8_t direction = GetWorldDirection();
    CPoint3 point;
    // When the mesh has the remains point, it shifts x and y only; the height stays the object's.
    if (CMesh::GetSlotTransformed(mesh, kRemainsMeshPoint, orientation[kDirection], point)) {
        request.position.x = uint16_t(request.position.x + point.x);
        request.position.y = uint16_t(request.position.y + point.y);
    }
    request.effect = IsKindOf(uint32_t(record->Word(0)), 0x20401);
    request.typeId = remains;
    CWorldPlayer* player = GetPlayer();
    request.world = player ? player->GetWorld() : nullptr;
    request.orientation[kDirection] = direction;
    request.orientation[kPitch] = orientation[kPitch];
    request.orientation[kRoll] = orientation[kRoll];
    request.visibilityMask = GetVisibilityMask();
    RequestSpawn(request);
}

CGameObject* CGameObject::SpawnWreck(int32_t damage, int32_t wreckFlags)
{
    int32_t wreck = typeRecord ? typeRecord->Word(kWreckWord) : -1;
    if (wreck == -1)
        return nullptr;
    CPoint3 place;
    GetWorldPosition(place);
    const uint8_t worldOrientation[3] = {GetWorldDirection(), orientation[kPitch], orientation[kRoll]};
    CGameObject* object = CreateObjectByType(wreck);
    if (!object)
        return nullptr;
    CWorldPlayer* player = GetPlayer();
    // Without a player the wreck is created all the same, just with no owner.
    if (player && !object->SetPlayer(player)) {
        object->Release();
        return nullptr;
    }
    object->InitForPlayer(-1);
    object->OnCreate();
    // The wreck is seen by whoever saw this object. Passive scenery takes the cell under the place and the
    // damage; a scatter piece is thrown from the place; everything else is set down as it is.
    CMapObject* mapObject = dynamic_cast<CMapObject*>(object);
    if (mapObject)
        mapObject->SetVisibilityMask(GetVisibilityMask());
    const uint32_t classId = object->GetClassId();
    if (IsKindOf(classId, kKindPassive)) {
        // The shifts turn the position into a cell and a layer: x = 4736 is 18 * 256 + 128 and
        // gives cell 18.
        object->MoveToCell(place.x >> 8, place.y >> 8, place.z >> 13, orientation[kDirection], 1);
        if (damage > 0 && mapObject)
            mapObject->TakeDamage(place, 0, damage, wreckFlags);
    } else if (IsKindOf(classId, kKindScatterEffect)) {
        SpawnEffectScattered(*object, place, worldOrientation);
    } else {
        object->SetPosition(place, worldOrientation, 1);
    }
    // The map keeps the wreck alive once it is placed; this reference was the creator's.
    object->Release();
    // The caller gets no reference of its own with this pointer.
    return object;
}

bool CGameObject::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    // Load reads these fields in the same order and widths, so both must change together. The mesh
    // and sound set are not written; the type name is enough to bind them again.
    WriteTypeName(stream, typeId);
    WriteUInt8(stream, stateFlags);
    WriteInt32(stream, int32_t(stamp1));
    WriteInt32(stream, int32_t(stamp2));
    WriteMissionPosition(stream, position);
    WriteBytes(stream, orientation, 3);
    uint32_t scaleBits = 0;
    std::memcpy(&scaleBits, &scale, 4);
    WriteInt32(stream, int32_t(scaleBits));
    WriteObjectRef(stream, holder);
    WriteBytes(stream, animation, 4);
    WriteUInt8(stream, alpha);
    return true;
}

bool CGameObject::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    int32_t id = -1;
    ReadTypeName(stream, id);
    // A missing type is accepted only for an object marked as untyped; otherwise the type must
    // bind.
    if (id == -1 ? !m_untyped : !BindType(id))
        return false;
    typeId = id;
    int32_t word = 0;
    ReadUInt8(stream, stateFlags);
    ReadInt32(stream, word);
    stamp1 = uint32_t(word);
    ReadInt32(stream, word);
    stamp2 = uint32_t(word);
    // A mission without its world still gives the position as stored; only bytes that cannot be read fail.
    ReadMissionPosition(stream, position);
    if (!ReadBytes(stream, orientation, 3))
        FailStream(stream);
    ReadInt32(stream, word);
    std::memcpy(&scale, &word, 4);
    CStreamable* loadedHolder = nullptr;
    ReadObjectRefUncounted(stream, loadedHolder); // the holder counts this object, not the other way
    holder = dynamic_cast<CGameObject*>(loadedHolder);
    NoteSightChange();
    // A holder that is no game object fails the stream, not the return value.
    if (loadedHolder && !holder)
        FailStream(stream);
    ReadBytes(stream, animation, 4);
    ReadUInt8(stream, alpha);
    return true;
}

REGISTER_CLASS(CGameObject, 0x0);
