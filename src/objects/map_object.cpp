/*
 * Keeps a map object's place on the map consistent, along with its hit points, mesh points and
 * saved state. SetPosition is the hub: it takes the object out of the sector list and presence
 * counts at the old position, lets the base class move it and enters it at the new one. A
 * footprint that reaches into neighbouring sectors gets a proxy in each, held in sectorProxies and
 * linked back through holder. Damage runs from Hit to TakeDamage, which shows an effect or kills.
 * Save and Load use the same field order.
 */
#include "objects/map_object.h"

#include "foundation/class_registry.h"
#include "net/net_services.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/map_object_80000000.h"
#include "objectclasses/missile_services.h"
#include "objects/object_creation.h"
#include "objects/object_id_table.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <utility>

namespace {

// Record words of the map-object record.
constexpr int kDamageEffectWord = 9;
constexpr int kMapObjectHitPointsWord = 14;
constexpr int kArmourWord = 16;
constexpr int kAltitudeClassWord = 20;

constexpr uint32_t kSectorProxyClassId = 0x80000000u;
// In game ticks; the next effect needs more than this many to have passed.
constexpr int kDamageEffectInterval = 100;

// A pass count of 0 to point at when no counter is set, so that VisitOnce can read through the
// pointers without a null test.
const uint32_t noPass = 0;
const uint32_t* passCounters[2] = {&noPass, &noPass};

// The position plus a mesh point turned by the direction; the position alone when the mesh lacks the point.
void PositionPlusMeshPoint(const CGameObject& object, int index, CPoint3& out)
{
    out = object.position;
    CPoint3 offset;
    if (CMesh::GetSlotTransformed(object.mesh, index, object.orientation[kDirection], offset)) {
        // The sum wraps at 16 bits, which lets an offset act as negative: 1000 + 65526 gives 990.
        out.x = uint16_t(out.x + offset.x);
        out.y = uint16_t(out.y + offset.y);
        out.z = uint16_t(out.z + offset.z);
    }
}

// The slot in the presence grids, 0..15, or -1 for an object that is not counted. Neutral presence
// shares slot 15; a player whose index is out of range gives -1 and does not fall back to it.
int32_t PlayerSlot(CMapObject& object)
{
    if (CWorldPlayer* player = object.GetPlayer())
        return player->index >= 0 && player->index < 16 ? player->index : -1;
    return object.IsNeutralPresence() == 1 ? 15 : -1;
}

} // namespace

// Stores the addresses, not the values: VisitOnce reads the current pass through them, so the
// counters must outlive their use here. Null puts the fixed 0 back.
void SetViewCounters(const uint32_t* scenePass, const uint32_t* soundPass)
{
    passCounters[0] = scenePass ? scenePass : &noPass;
    passCounters[1] = soundPass ? soundPass : &noPass;
}

void SetSceneViewCounter(const uint32_t* scenePass)
{
    passCounters[0] = scenePass ? scenePass : &noPass;
}

CMapObject::CMapObject() = default;

CMapObject::~CMapObject()
{
    // A proxy can only remain when the object died without Uninit (never initialised); its holder goes with us.
    for (CMapObject*& proxy : sectorProxies)
        if (CMapObject* p = std::exchange(proxy, nullptr)) {
            p->holder = nullptr;
            NoteSightChange();
            p->Release();
        }
}

// The low two bits of the word give class 0 to 3, so a word of 6 is class 2; without a record the
// class is 0.
int32_t CMapObject::GetAltitudeClass() const
{
    return typeRecord ? typeRecord->Word(kAltitudeClassWord) & 3 : 0;
}

bool CMapObject::InitFromType(int32_t id)
{
    if (!CGameObject::InitFromType(id))
        return false;
    // An object initialised a second time may still hold proxies for its former footprint.
    DropSectorProxies();
    singleCell = 1;
    lastDamageEffectTick = 0;
    hitPoints = maxHitPoints = typeRecord ? int16_t(typeRecord->Word(kMapObjectHitPointsWord)) : 0;
    // All 16 bits set: visible to every player until SetVisibilityMask narrows it.
    visibilityMask = 0xFFFF;
    return true;
}

void CMapObject::Uninit()
{
    // Before the base class takes the object down, because the proxies still point back to it
    // through holder.
    DropSectorProxies();
    CGameObject::Uninit();
}

void CMapObject::RemoveFromMap(int32_t mode)
{
    // The sector list may hold the last reference, and the object is still used after it leaves
    // the list.
    AddRef();
    DropSectorProxies();
    if ((NetSessionFlags.load() & kNetGameOpen) != 0 && IsSolid() == 1)
        RemoveObjectId(*this);
    // Move flag 2 alone takes the object off the lists and counts without entering it again; the
    // position passed is its own, so it does not move.
    if (flags & kGameObjectOnMap)
        SetPosition(position, orientation, 2);
    CGameObject::RemoveFromMap(mode);
    Release();
}

// Puts the object at the centre of a cell with pitch and roll 0. The z holds just the layer, at
// height 0 within it; the height above ground is not worked out here. Coordinates are cut to a
// byte, so cell 300 becomes cell 44.
int32_t CMapObject::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    CPoint3 point;
    point.x = uint16_t(uint8_t(x) * 256 + 128);
    point.y = uint16_t(uint8_t(y) * 256 + 128);
    point.z = uint16_t(layer << kLayerShift);
    const uint8_t angles[3] = {direction, 0, 0};
    int32_t result = SetPosition(point, angles, moveFlags);
    AssignObjectId(*this);
    return result;
}

int32_t CMapObject::Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    // Flags 3 are both halves of a move: out of the old sector and into the new one.
    MoveToCell(x, y, layer, direction, 3);
    return 1;
}

void CMapObject::RegisterOnMap()
{
    AssignObjectId(*this);
}

// Bit 1 of moveFlags enters the object at the new position, bit 2 takes it out at the old one, and
// the latter has an effect just while it is on the map. Answers 1 on success; when the base class
// refuses the move, the object ends up off the lists if it was to leave them.
int32_t CMapObject::SetPosition(const CPoint3& point, const uint8_t newOrientation[3], int32_t moveFlags)
{
    bool unregister = (flags & kGameObjectOnMap) && (moveFlags & 2);
    bool registerNew = (moveFlags & 1) != 0;
    // The lists may hold the last references: the object stays alive through its own move.
    if (unregister)
        AddRef();
    // Copied because the caller may pass the object's own orientation, as RemoveFromMap does,
    // which changes during the move.
    const uint8_t angles[3] = {newOrientation[0], newOrientation[1], newOrientation[2]};
    bool ok = true;
    if (singleCell) {
        if (unregister && registerNew && SectorOf(point.x) == SectorOf(position.x) &&
            SectorOf(point.y) == SectorOf(position.y)) {
            // Same sector: the entry and the presence stay.
            ok = CGameObject::SetPosition(point, angles, moveFlags) != 0;
            // The entry was left in place in the hope of success, so a refused move has to take it
            // out now.
            if (!ok) {
                SectorGridRemove(this, -1, -1);
                RemovePresence();
                flags &= ~kGameObjectOnMap;
            }
            if (unregister)
                Release();
            return ok ? 1 : 0;
        }
        // This has to come before the base class moves the object: ChangePresence finds the sector
        // from position, and afterwards it would count down in the new sector instead of the old.
        if (unregister) {
            SectorGridRemove(this, -1, -1);
            RemovePresence();
            flags &= ~kGameObjectOnMap;
        }
        ok = CGameObject::SetPosition(point, angles, moveFlags) != 0;
        if (ok && registerNew) {
            SectorGridAdd(this, -1, -1);
            AddPresence();
            flags |= kGameObjectOnMap;
        }
    } else {
        if (unregister) {
            // In a full move the proxies stay for now, so that those still in a wanted sector can
            // be used again below.
            if (!registerNew)
                DropSectorProxies();
            SectorGridRemove(this, -1, -1);
            RemovePresence();
            flags &= ~kGameObjectOnMap;
        }
        ok = CGameObject::SetPosition(point, angles, moveFlags) != 0;
        if (!ok)
            DropSectorProxies();
        if (ok && registerNew) {
            SectorGridAdd(this, -1, -1);
            AddPresence();
            flags |= kGameObjectOnMap;
            const int32_t cellX = position.x >> kCellShift;
            const int32_t cellY = position.y >> kCellShift;
            // One bit per neighbouring sector, numbered by direction. Proxies that already stand
            // in one clear their bit, and the bits left over get new proxies.
            uint32_t wanted = GetFootprintSectorMask(cellX, cellY, orientation[kDirection]);
            const int sx = SectorOf(position.x);
            const int sy = SectorOf(position.y);
            for (int slot = 0; slot < 3; ++slot) {
                CMapObject* proxy = sectorProxies[slot];
                if (!proxy)
                    continue;
                // Measured from the new sector. If the object moved into the sector where a proxy
                // stands, both differences are 0, no direction matches and the proxy goes.
                const int dx = SectorOf(proxy->position.x) - sx;
                const int dy = SectorOf(proxy->position.y) - sy;
                int direction = -1;
                for (int d = 0; d < 8; ++d)
                    if (DirectionDx[d] == dx && DirectionDy[d] == dy)
                        direction = d;
                if (direction >= 0 && (wanted & (1u << direction))) {
                    wanted &= ~(1u << direction);
                } else {
                    RemoveSectorProxy(slot);
                }
            }
            // Each remaining sector gets a proxy at the first footprint cell that lies in it.
            const uint32_t word = GetOccupiedMask(orientation[kDirection]);
            const int anchorRow = int(word >> 28) & 3;
            const int anchorColumn = int(word >> 30) & 3;
            for (int d = 0; d < 8 && wanted; ++d) {
                if (!(wanted & (1u << d)))
                    continue;
                wanted &= ~(1u << d);
                for (int cell = 0; cell < 16; ++cell) {
                    if (!(word & (0x8000u >> cell)))
                        continue;
                    const int x = cellX + cell % 4 - anchorColumn;
                    const int y = cellY + cell / 4 - anchorRow;
                    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize)
                        continue;
                    // Sectors are 4 cells wide, hence the shift by 2. The break limits each sector
                    // to one proxy, however many footprint cells lie in it.
                    if ((x >> 2) == sx + DirectionDx[d] && (y >> 2) == sy + DirectionDy[d]) {
                        AddSectorProxy(x, y);
                        break;
                    }
                }
            }
        }
    }
    if (unregister)
        Release();
    return ok ? 1 : 0;
}

// The low 16 bits of the footprint word are a 4 by 4 grid, row by row from 0x8000; bits 28-29 hold
// the anchor's row and 30-31 its column. Cell 5, bit 0x0400, is row 1, column 1. With the anchor
// in column 0 at x = 3, a footprint two cells wide covers x = 3 and 4, sectors 0 and 1, and sets
// the bit for the neighbour at dx = 1.
uint32_t CMapObject::GetFootprintSectorMask(int32_t x, int32_t y, uint8_t direction)
{
    const uint32_t word = GetOccupiedMask(direction);
    const int anchorRow = int(word >> 28) & 3;
    const int anchorColumn = int(word >> 30) & 3;
    const int sx = x >> 2;
    const int sy = y >> 2;
    uint32_t mask = 0;
    for (int cell = 0; cell < 16; ++cell) {
        if (!(word & (0x8000u >> cell)))
            continue;
        const int cx = x + cell % 4 - anchorColumn;
        const int cy = y + cell / 4 - anchorRow;
        if (cx < 0 || cy < 0 || cx >= kMapSize || cy >= kMapSize)
            continue; // no sector beyond the map space
        const int dx = (cx >> 2) - sx;
        const int dy = (cy >> 2) - sy;
        for (int d = 0; d < 8; ++d)
            if (DirectionDx[d] == dx && DirectionDy[d] == dy)
                mask |= 1u << d;
    }
    return mask;
}

int32_t CMapObject::AddSectorProxy(int32_t x, int32_t y)
{
    // Three slots are enough: 4 by 4 cells touch at most 2 by 2 sectors, and one of those is the
    // object's own.
    int slot = 0;
    while (slot < 3 && sectorProxies[slot])
        ++slot;
    if (slot == 3)
        return 0;
    auto* proxy = dynamic_cast<CMapObject80000000*>(CreateObjectByClassId(CMapObject80000000::kClassId));
    if (!proxy)
        return 0;
    sectorProxies[slot] = proxy; // the creation reference
    proxy->InitAsProxy(this);
    // Flag 1 alone, as a new proxy has no old place to leave. It goes on the object's layer so
    // that queries by layer agree.
    proxy->MoveToCell(x, y, position.z >> kLayerShift, 0, 1);
    return 1;
}

void CMapObject::RemoveSectorProxy(int32_t slot)
{
    if (slot < 0 || slot >= 3)
        return;
    // Out of the slot and unlinked before the release, so that the proxy's own take-down does not call back.
    CMapObject* proxy = std::exchange(sectorProxies[slot], nullptr);
    if (!proxy)
        return;
    proxy->holder = nullptr;
    NoteSightChange();
    proxy->RemoveFromSectors();
    proxy->Release();
}

// Matches by address and leaves the other slots alone; a null or unknown proxy changes nothing.
void CMapObject::RemoveSectorProxyRef(CMapObject* proxy)
{
    for (int slot = 0; slot < 3; ++slot)
        if (proxy && sectorProxies[slot] == proxy) {
            RemoveSectorProxy(slot); // may have been the proxy's last reference
            return;
        }
}

// Empty slots are passed over, so the call may be repeated freely.
void CMapObject::DropSectorProxies()
{
    for (int slot = 0; slot < 3; ++slot)
        RemoveSectorProxy(slot);
}

// Takes out the list entry alone. Presence counts and proxies stay as they are, in contrast to
// SetPosition with flag 2.
void CMapObject::RemoveFromSectors()
{
    if (!(flags & kGameObjectOnMap))
        return;
    AddRef();
    SectorGridRemove(this, -1, -1);
    flags &= ~kGameObjectOnMap;
    Release();
}

void CMapObject::AddPresence()
{
    ChangePresence(+1);
}

void CMapObject::RemovePresence()
{
    ChangePresence(-1);
}

void CMapObject::ChangePresence(int32_t change)
{
    ChangePresenceIn(SectorOf(position.x), SectorOf(position.y), change);
}

// Keeps the mask in step with the counts: a player's bit is set while its count in the sector is
// above 0. The slot is worked out on each call, so an owner change on the map needs RemovePresence
// before it and AddPresence after it.
void CMapObject::ChangePresenceIn(int32_t sx, int32_t sy, int32_t change)
{
    const int32_t slot = PlayerSlot(*this);
    if (slot < 0)
        return;
    uint8_t& count = SectorPlayerGrid.At(sx, sy).counts[slot];
    uint16_t& mask = SectorMaskGrid.At(sx, sy);
    if (change > 0) {
        // The count stops at 255, as wrapping to 0 would make a crowded sector look empty.
        if (count < 255)
            ++count;
        mask |= uint16_t(1u << slot);
        return;
    }
    // Not below 0, which would wrap to 255 and keep the player's bit set.
    if (count > 0)
        --count;
    if (count == 0)
        mask &= uint16_t(~(1u << slot));
}

int32_t CMapObject::RegisterPresence()
{
    AddPresence();
    // The sector's index row by row: column 3 in row 2 gives 2 * kSectorGridSize + 3.
    return SectorOf(position.y) * kSectorGridSize + SectorOf(position.x);
}

void CMapObject::SetVisibilityMask(uint16_t mask)
{
    visibilityMask = mask;
    NoteSightChange();
}

CGameObject* CMapObject::GetCarrier()
{
    // Null for an object that is not initialised makes FindInCell and the vehicle memo pass over
    // it.
    return IsInitialized() ? this : nullptr;
}

// Answers the object at the first meeting in a pass and null at later ones, by stamping it with
// the pass number. The two views, scene and sound, have stamps of their own, so one does not use
// up the other's turn.
CGameObject* CMapObject::VisitOnce(int32_t view)
{
    if (!IsInitialized() || view < 0 || view > 1)
        return nullptr;
    const uint32_t pass = *passCounters[view];
    if (viewStamps[view] == pass)
        return nullptr;
    viewStamps[view] = pass;
    return this;
}

// Mesh points from 24 on belong to this family and those from 28 on to GetPointPosition2; the A
// and B variants give the first point of each.
void CMapObject::GetPointPosition(int32_t index, CPoint3& out)
{
    PositionPlusMeshPoint(*this, 24 + index, out);
}

CPoint3& CMapObject::GetTopPosition(CPoint3& out)
{
    out = position;
    out.z = uint16_t(out.z + (mesh ? mesh->height : 0));
    return out;
}

int32_t CMapObject::GetPointPositionA(int32_t, CPoint3& out)
{
    PositionPlusMeshPoint(*this, 24, out);
    return 0;
}

int32_t CMapObject::GetPointPositionB(int32_t, CPoint3& out)
{
    PositionPlusMeshPoint(*this, 28, out);
    return 0;
}

void CMapObject::GetPointPosition2(int32_t index, CPoint3& out)
{
    PositionPlusMeshPoint(*this, index + 28, out);
}

int32_t CMapObject::GetBaseHeight()
{
    return position.z + 2 * (mesh ? mesh->height : 0);
}

int32_t CMapObject::Hit(CGameObject* missile, const CPoint3& point, int32_t pointIndex, int32_t amount,
                        int32_t hitFlags, int32_t* out, int32_t notify)
{
    // Cleared before the early return, so the caller gets 0 there as well.
    if (out)
        *out = 0;
    const int32_t damageType = GetMissileDamageType(missile);
    // Damage type 1 takes the snow off the object, and just on a hit with notify set. Type 12
    // below does no damage and answers 0, as for a survived hit.
    if (notify && damageType == 1)
        snow = 0;
    if (damageType == 12)
        return 0;
    return TakeDamage(point, pointIndex, amount, hitFlags);
}

// Armour is a percentage: amount 80 against armour 25 takes 80 * 75 / 100 = 60. Flag bit 0 passes
// the armour by. Fractions are cut off, so 1 against armour 50 takes nothing. Answers 1 when the
// object was killed, else 0.
int32_t CMapObject::TakeDamage(const CPoint3& point, int32_t pointIndex, int32_t amount, int32_t damageFlags)
{
    const int64_t armour = typeRecord ? typeRecord->Word(kArmourWord) : 0;
    const int64_t damage = (damageFlags & 1) ? amount : int64_t(amount) * (100 - armour) / 100;
    int64_t left = int64_t(hitPoints) - damage;
    if (left > 0) {
        // A negative amount raises the hit points; the limit keeps the sum within the 16-bit
        // field.
        hitPoints = int16_t(left > 32767 ? 32767 : left);
        const int32_t effectType = typeRecord ? typeRecord->Word(kDamageEffectWord) : -1;
        const uint32_t tick = CurrentGameTick();
        // Shown below half strength: with a maximum of 101 the half is 50, so from 49 down. The
        // unsigned tick difference stays right when the tick counter wraps.
        if (hitPoints < maxHitPoints / 2 && effectType != -1 && tick - lastDamageEffectTick > kDamageEffectInterval) {
            lastDamageEffectTick = tick;
            ShowDamageEffect(point, pointIndex);
        }
        return 0;
    }
    // Set before Kill, so that code run from there already finds the object without hit points.
    hitPoints = 0;
    Kill(0, damageFlags);
    return 1;
}

void CMapObject::ShowDamageEffect(const CPoint3&, int32_t pointIndex)
{
    AttachedEffectRequest request{};
    request.typeId = typeRecord ? typeRecord->Word(kDamageEffectWord) : -1;
    if (request.typeId == -1)
        return;
    request.visibilityMask = GetVisibilityMask();
    // Without a hit point index the effect sits at mesh point 28, the same place index 0 would
    // give.
    if (pointIndex == -1)
        GetPointPositionB(0, request.position);
    else
        GetPointPosition2(pointIndex, request.position);
    for (int i = 0; i < 3; ++i)
        request.orientation[i] = orientation[i];
    // The effect gets an object to follow when that object can move away from the spot; for others
    // the position alone is given.
    request.follow = IsKindOf(GetClassId(), kKindVehicle) || IsAirborne() == 1 ? this : nullptr;
    SpawnAttachedEffect(request);
}

// The order and width of these writes are the format: a field added here must be read at the same
// place in Load.
bool CMapObject::Save(CStream& stream)
{
    if (!CGameObject::Save(stream))
        return false;
    WriteBytes(stream, &hitPoints, 2);
    WriteBytes(stream, &maxHitPoints, 2);
    for (CMapObject* proxy : sectorProxies)
        WriteObjectRef(stream, proxy);
    WriteInt32(stream, int32_t(viewStamps[0]));
    WriteInt32(stream, int32_t(viewStamps[1]));
    WriteInt32(stream, singleCell);
    WriteBytes(stream, &visibilityMask, 2);
    WriteInt32(stream, int32_t(lastDamageEffectTick));
    WriteUInt8(stream, snow);
    return StreamOk(stream);
}

bool CMapObject::Load(CStream& stream)
{
    if (!CGameObject::Load(stream))
        return false;
    ReadBytes(stream, &hitPoints, 2);
    ReadBytes(stream, &maxHitPoints, 2);
    for (CMapObject*& proxy : sectorProxies) {
        // A proxy held from before is released first, or reading over the pointer would leak its
        // reference.
        ReleaseRef(std::exchange(proxy, nullptr));
        ReadObjectRefAs(stream, proxy, kSectorProxyClassId);
    }
    int32_t word = 0;
    ReadInt32(stream, word);
    viewStamps[0] = uint32_t(word);
    ReadInt32(stream, word);
    viewStamps[1] = uint32_t(word);
    ReadInt32(stream, singleCell);
    ReadBytes(stream, &visibilityMask, 2);
    // The visibility mask was just replaced without SetVisibilityMask, which would otherwise
    // report the change.
    NoteSightChange();
    ReadInt32(stream, word);
    lastDamageEffectTick = uint32_t(word);
    ReadUInt8(stream, snow);
    return true;
}

REGISTER_CLASS(CMapObject, 0x1);
