/*
 * Runs a mounted weapon from choosing a target to returning to rest. Orders and the weapon's own
 * search end in AttackTarget or AttackAt, which set the target fields and call Engage; from there
 * Tick drives one step method a tick, aiming, then engaging, then either the next salvo or a beam
 * that lasts several ticks. AfterSalvo decides whether firing goes on, and finishing and returning
 * bring the weapon back to idle, searching or out of ammunition. stateTimer and engageTime are
 * shared by all states and change their meaning with them, so each change of state has to set them
 * anew.
 */
#include "objectclasses/weapon.h"

#include "foundation/class_registry.h"
#include "objectclasses/missile.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

REGISTER_CLASS(CWeapon, CWeapon::kClassId);

namespace {

// Weapon record words.
constexpr int kWeaponSightWord = 14;
constexpr int kPitchBelowWord = 15;
constexpr int kShowsRoundsWord = 21;
constexpr int kBarrelsWord = 23;
constexpr int kAmmunitionWord = 25;
constexpr int kWeaponKindWord = 26;
constexpr int kAntiAirWord = 27;
constexpr int kRangeWord = 28;
constexpr int kWeaponDamageWord = 29;
constexpr int kSalvoModeWord = 30;
constexpr int kReloadWord = 31;
constexpr int kSuppliedWord = 32;
constexpr int kProductionWord = 33;
constexpr int kWeaponCapacityWord = 34;
// Ammunition record words.
constexpr int kPlainRocketWord = 22;
constexpr int kShownTypeWord = 25;
constexpr int kFiringTimeWord = 28;
constexpr int kAmmoRangeWord = 29;
constexpr int kAmmoDamageWord = 33;

constexpr int kWeaponActionFrame = 2;
// Shown rounds are held objects in slots 0 to 3, so a weapon that shows its rounds never carries
// more than four.
constexpr int kShownRoundsMax = 4;

bool KindTurns(int32_t kind)
{
    return (kind >= 1 && kind <= 7) || kind == 9 || kind == 10 || kind == 12 || kind == 13;
}

// Together with KindTurns this sorts the kinds: 2, 7 and 10 only turn, 8, 11 and 14 do neither,
// and the other kinds from 1 to 13 do both.
bool KindPitches(int32_t kind)
{
    switch (kind) {
    case 2:
    case 7:
    case 8:
    case 10:
    case 11:
    case 14:
        return false;
    default:
        return true;
    }
}

// True once one axis has shifted by about a quarter of a cell (64 of 256 units). Smaller shifts do
// not make a weapon aim again.
bool Moved(const CPoint3& a, const CPoint3& b)
{
    return std::abs(int32_t(a.x) - int32_t(b.x)) >= 64 || std::abs(int32_t(a.y) - int32_t(b.y)) > 64 ||
           std::abs(int32_t(a.z) - int32_t(b.z)) >= 64;
}

} // namespace

// Steps to the next live object and removes the dead ones it meets. Start with index -1. After a
// removal the index stays, because the next object has moved into its place: from -1, a dead and a
// live entry give index 0 and the answer 1.
int32_t NextAlive(CObjectArray* array, int32_t& index)
{
    if (!array || index + 1 >= array->GetSize())
        return 0;
    ++index;
    while (index < array->GetSize()) {
        if (IsLive((*array)[index]))
            return 1;
        RemoveObjectAt(*array, index);
    }
    return 0;
}

CWeapon::CWeapon() = default;

CWeapon::~CWeapon()
{
    ReleaseRef(std::exchange(testTarget, nullptr));
    ReleaseRef(std::exchange(hitObject, nullptr));
    // The list of shots belongs to the weapon alone and is deleted; the other three are counted
    // references.
    delete std::exchange(shots, nullptr);
    ReleaseRef(std::exchange(target, nullptr));
}

// Reads as 0 without a type record, so the callers need no check of their own.
int32_t CWeapon::Word(int n) const
{
    return typeRecord ? typeRecord->Word(n) : 0;
}

// At least 1, because StepBeam takes remainders by the barrel count this sets.
int32_t CWeapon::TypeBarrelCount() const
{
    return std::max(1, Word(kBarrelsWord));
}

int32_t CWeapon::AmmunitionWord(int n) const
{
    const CRecordField* record = ParDatabase().GetRecord(ammunitionType);
    return record ? record->Word(n) : 0;
}

int32_t CWeapon::Kind() const
{
    return Word(kWeaponKindWord);
}

// A weapon can be its own carrier; that counts as having none, and the level modifiers then read
// as 0.
CActive* CWeapon::CarrierActive() const
{
    return carrier && carrier != this ? carrier->AsActive() : nullptr;
}

static int32_t Modifier(CActive* active, int32_t column)
{
    return active ? active->GetLevelModifier(column) : 0;
}

int32_t CWeapon::ReloadTime()
{
    const int32_t reload = Word(kReloadWord);
    // The modifier is a percentage taken off: 40 ticks with 25 gives 40 - 10 = 30.
    return reload - reload * Modifier(CarrierActive(), 3) / 100;
}

bool CWeapon::InitFromType(int32_t id)
{
    if (!CEquipment::InitFromType(id))
        return false;
    // A record without barrels, or a salvo mode that halves a single barrel, still fires one round a salvo:
    // a salvo of zero rounds would fire forever without using ammunition.
    barrelCount = TypeBarrelCount();
    const int32_t mode = Word(kSalvoModeWord);
    // Mode 1 fires all barrels at once and mode 2 half of them, rounded down; others fire one.
    // Five barrels give 5, 2 or 1 rounds.
    roundsPerSalvo = mode == 1 ? Word(kBarrelsWord) : mode == 2 ? Word(kBarrelsWord) / 2 : 1;
    roundsPerSalvo = std::max(1, roundsPerSalvo);
    const int32_t kind = Kind();
    weaponFlags = 0;
    if (Word(kSuppliedWord))
        weaponFlags |= kWeaponSupplied;
    if (Word(kAntiAirWord))
        weaponFlags |= kWeaponAntiAir;
    if (Word(kShowsRoundsWord) == 1)
        weaponFlags |= kWeaponShowsRounds;
    if (KindTurns(kind))
        weaponFlags |= kWeaponTurns;
    // A weapon whose record word for shown rounds is 1 or 2 stays level even if its kind could
    // pitch.
    if (KindPitches(kind) && Word(kShowsRoundsWord) != 1 && Word(kShowsRoundsWord) != 2)
        weaponFlags |= kWeaponPitches;
    if (kind == 2 || kind == 9)
        weaponFlags |= kWeaponDefensive;
    inRange = aimed = reloadTimer = productionTimer = lineClear = targetIsPoint = 0;
    fireAnimation = 0;
    hitsObject = hitsObjectNow = 0;
    barrelHeight = 0;
    autoFire = 0;
    // Makes the first engaging tick measure the distance; the stored inRange is otherwise used as
    // it stands.
    recheckRange = 1;
    return true;
}

// Fits the weapon to its carrier and side: ammunition, flags, index, shown rounds, timers and
// pitch limits. It relies on InitFromType having set the flags and salvo size, and it only adds
// flags to them.
void CWeapon::InitForPlayer(int32_t weaponNumber)
{
    CEquipment::InitForPlayer(weaponNumber);
    CWorldPlayer* part = GetCarrierPlayer();
    const CPlayerTechnology* technology = part && part->owner ? part->owner->GetTechnology() : nullptr;
    const int32_t available = technology ? technology->FindAvailableType(Word(kAmmunitionWord)) : -1;
    // No available type for this side: the record's own type is kept, but with no rounds. The
    // weapon then waits out of ammunition until AddAmmunition wakes it.
    if (available == -1) {
        ammunition = 0;
        ammunitionType = Word(kAmmunitionWord);
        state = kWeaponOutOfAmmo;
    } else {
        ammunitionType = available;
        ammunition = Word(kWeaponCapacityWord);
    }
    if (carrier && carrier != this && carrier->IsAirborne())
        weaponFlags |= kWeaponOnAirborne;
    if (carrier && carrier != this && IsKindOf(carrier->GetClassId(), kKindBuilding)) {
        weaponFlags |= kWeaponOnBuilding;
        // Weapons on buildings look for targets by themselves from the start. This takes effect
        // only in the idle state; one without ammunition stays as it is.
        SetAutoFire(1);
    }
    if (weaponNumber != -1) {
        weaponIndex = uint8_t(weaponNumber);
    } else {
        CActive* active = CarrierActive();
        weaponIndex = uint8_t(active ? active->GetEquipmentPositionCode(this) : -1);
    }
    if (weaponFlags & kWeaponShowsRounds) {
        ammunition = std::min(ammunition, kShownRoundsMax);
        CreateShownRounds(ammunition);
    }
    reloadTimer = ReloadTime();
    productionTimer = Word(kProductionWord);
    const int32_t limit = CMesh::GetPitchLimit(mesh);
    // The lowest bit of the record word decides whether the weapon pitches below or above the
    // level. With a limit of 40 the range is -40 to 0, or 0 to 40.
    if (Word(kPitchBelowWord) & 1) {
        maxPitch = 0;
        minPitch = int8_t(-limit);
    } else {
        maxPitch = int8_t(limit);
        minPitch = 0;
    }
    CPoint3 barrel;
    barrelHeight = CMesh::GetBarrelPoint(mesh, barrel, 0, 0) ? int16_t(barrel.z) : 0;
}

// Stops at the first round that cannot be made or held, as further ones would have no place
// either.
void CWeapon::CreateShownRounds(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!AddShownRound())
            break;
}

bool CWeapon::AddShownRound()
{
    int32_t type = AmmunitionWord(kShownTypeWord);
    // An ammunition record without a type for showing falls back on the ammunition's own type.
    if (type == -1 || type == 0)
        type = ammunitionType;
    CGameObject* round = CreateObjectOfType(type, GetCarrierPlayer(), true);
    if (!round)
        return false;
    const bool held = SetHeldObject(round, -1) != 0;
    // The weapon holds the round through its slot, if at all; the reference from creating it is
    // given back either way.
    round->Release();
    return held;
}

void CWeapon::RemoveShownRounds(int32_t count)
{
    // Empties slots from the last one down. Empty slots are passed over without being counted, so
    // `count` is the number of rounds really removed, as far as there are any.
    for (int32_t slot = 3; slot >= 0 && count > 0; --slot)
        if (heldObjects[slot]) {
            RemoveHeldObject(slot);
            --count;
        }
}

// Forgets the shots of a beam and stops its animation. The state is left alone, so the caller has
// to move the weapon out of the beam state itself.
void CWeapon::StopBeam()
{
    if (state != kWeaponBeam && !shots)
        return;
    if (shots)
        shots->SetSize(0);
    fireAnimation = 0;
    animation[kWeaponActionFrame] = 0;
}

// targetPoint is left as it was on purpose of use, not by state: StepFinishing still aims at it
// after the target is gone.
void CWeapon::ClearTargetFields()
{
    ReleaseRef(std::exchange(target, nullptr));
    ReleaseRef(std::exchange(hitObject, nullptr));
    targetIsPoint = inRange = aimed = lineClear = 0;
    recheckRange = 1;
}

void CWeapon::DropTarget()
{
    StopBeam();
    ClearTargetFields();
}

void CWeapon::ToFinishing()
{
    state = kWeaponFinishing;
    // Counted down in this state: StepFinishing keeps aiming at the old point for the first 19
    // ticks and goes over to returning on the 40th.
    engageTime = 40;
    stateTimer = SearchInterval();
}

void CWeapon::StopAttack()
{
    DropTarget();
    // The comparison covers engaging, aiming and beam, so these must stay together in the enum. In
    // the other states there is no attack to finish.
    if (state >= kWeaponEngaging && state <= kWeaponBeam)
        ToFinishing();
}

void CWeapon::Detach()
{
    ReleaseRef(std::exchange(target, nullptr));
    ReleaseRef(std::exchange(testTarget, nullptr));
    delete std::exchange(shots, nullptr);
    ReleaseRef(std::exchange(hitObject, nullptr));
    CEquipment::Detach();
}

void CWeapon::Uninit()
{
    ReleaseRef(std::exchange(target, nullptr));
    ReleaseRef(std::exchange(testTarget, nullptr));
    delete std::exchange(shots, nullptr);
    ReleaseRef(std::exchange(hitObject, nullptr));
    CEquipment::Uninit();
}

// Drops each stored object whose player belongs to the given world. Objects without a player are
// kept.
void CWeapon::ForgetObject(CWorld* world)
{
    CEquipment::ForgetObject(world);
    auto drop = [world](CGameObject*& slot) {
        CWorldPlayer* owner = slot ? slot->GetPlayer() : nullptr;
        if (owner && owner->GetWorld() == world)
            ReleaseRef(std::exchange(slot, nullptr));
    };
    drop(target);
    drop(testTarget);
    drop(hitObject);
}

// A counted target may have been destroyed or taken off the map and still be pointed at, so both
// flags are asked before it is used.
bool CWeapon::TargetLiveOnMap() const
{
    constexpr uint32_t live = kGameObjectInPlay | kGameObjectOnMap;
    return target && (target->flags & live) == live;
}

void CWeapon::PassToEquipment(int32_t value)
{
    CEquipment::PassToEquipment(value);
}

void CWeapon::PassToEquipment(CGameObject* object)
{
    // Handed down to a weapon mounted on this one first. This weapon itself answers only if it is
    // of kind 9 and has no live target, and then without a limit of salvos.
    if (subEquipment)
        if (auto* sub = dynamic_cast<CWeapon*>(subEquipment))
            sub->PassToEquipment(object);
    if (Kind() == 9 && object && !TargetLiveOnMap())
        AttackTarget(object, -1);
}

// Called when an object passes out of reach as a target. Other objects are ignored, and the target
// is kept if its new holder is an enemy. Otherwise the carrier is told, the target dropped and an
// attack under way finished.
void CWeapon::ReleaseTarget(CGameObject* object, CGameObject* newHolder)
{
    if (!object || object != target)
        return;
    if (newHolder && IsKindOf(newHolder->GetClassId(), kKindActive) && IsEnemyActive(newHolder))
        return;
    if (testResult == kFireGoodHit)
        ReleaseRef(std::exchange(testTarget, nullptr));
    TellFiringEnded(kEndFireNotInRange);
    DropTarget();
    if (state >= kWeaponEngaging && state <= kWeaponBeam)
        ToFinishing();
}

int16_t CWeapon::GetAmmo()
{
    return int16_t(CEquipment::GetAmmo() + ammunition);
}

int16_t CWeapon::GetMaxAmmo()
{
    return int16_t(CEquipment::GetMaxAmmo() + Word(kWeaponCapacityWord));
}

void CWeapon::OnDestroy()
{
    StopBeam();
    ClearTargetFields();
    CEquipment::OnDestroy();
}

int32_t CWeapon::GetRange()
{
    // Carrier modifier, weapon and ammunition add up in cells and are turned into map units. Six
    // cells give 1536, but only 1152 for kind 8, which counts 192 units to a cell.
    const int32_t cells = Modifier(CarrierActive(), 5) + Word(kRangeWord) + AmmunitionWord(kAmmoRangeWord);
    return cells * (Kind() == 8 ? 192 : 256);
}

// A weapon without the anti-air flag may still fire at an airborne object while that is idle. Null
// passes, so callers have to test for it themselves.
bool CWeapon::MayTargetAirborne(CGameObject* object) const
{
    if (!object || (weaponFlags & kWeaponAntiAir))
        return true;
    return !(object->IsAirborne() && !object->IsAirborneAndIdle());
}

bool CWeapon::HasSalvo() const
{
    // A weapon that makes its own ammunition always passes, since Tick refills it and waiting is
    // worthwhile. A supplied one needs a full salvo.
    return !(weaponFlags & kWeaponSupplied) || ammunition >= roundsPerSalvo;
}

bool CWeapon::IsEnemyActive(CGameObject* object) const
{
    if (!object || !IsKindOf(object->GetClassId(), kKindActive))
        return false;
    CWorldPlayer* own = carrier && carrier != this ? carrier->GetPlayer() : nullptr;
    CWorldPlayer* other = object->GetPlayer();
    // Reads hostility from the carrier's side only: its enemies mask against the other's side bit.
    // If either has no player or owner the answer is no.
    return own && other && own->owner && other->owner && (own->owner->enemies & other->owner->sideMask);
}

bool CWeapon::IsSuspendedForIon(CGameObject* object) const
{
    return Kind() == 12 && OnBuilding() && object && IsKindOf(object->GetClassId(), kKindActive) &&
           (object->flags & kGameObjectSuspended);
}

// Estimates the distance without a root. Kinds 8 and 11 ignore the height; for the rest the
// differences are sorted and the largest counts whole, the middle one half and the smallest a
// quarter: 400, 300 and 200 give 600.
int32_t CWeapon::RangeDistance(const CPoint3& a, const CPoint3& b) const
{
    int32_t d[3] = {std::abs(int32_t(a.x) - int32_t(b.x)), std::abs(int32_t(a.y) - int32_t(b.y)),
                    std::abs(int32_t(a.z) - int32_t(b.z))};
    const int32_t kind = Kind();
    if (kind == 8 || kind == 11)
        return std::max(d[0], d[1]) + std::min(d[0], d[1]) / 2;
    std::sort(d, d + 3);
    return d[2] + d[1] / 2 + d[0] / 4;
}

void CWeapon::TellFiringEnded(int32_t reason)
{
    if (CActive* active = CarrierActive())
        active->OnFireEnded(this, reason);
}

// Does not drop the target. Callers that want it gone drop it themselves, and a weapon that merely
// ran out can keep it for AddAmmunition.
void CWeapon::EndFire(int32_t reason)
{
    TellFiringEnded(reason);
    ToFinishing();
}

// Targets.

void CWeapon::SetTarget(CGameObject* object, int32_t salvos, int32_t weaponNumber)
{
    const int32_t kind = Kind();
    // Kinds 2 and 9 take no target by order, and kind 7 none when the weapon number is -2. The
    // carrier itself is refused too.
    if (!object || kind == 2 || kind == 9 || (kind == 7 && weaponNumber == -2) || object == carrier ||
        !MayTargetAirborne(object))
        return;
    // A repeated order for the present target only renews the time allowed, so it does not throw
    // away the aiming already done. The new number of salvos is not taken over then.
    if (object == target && !targetIsPoint) {
        if (state == kWeaponEngaging || state == kWeaponAiming) {
            engageTime = 0;
            return;
        }
        if (state == kWeaponBeam)
            return;
    }
    AttackTarget(object, salvos);
}

void CWeapon::AttackPoint(int32_t x, int32_t y, int32_t layer, int32_t salvos, int32_t weaponNumber)
{
    const int32_t kind = Kind();
    if (kind == 2 || kind == 9 || (kind == 7 && weaponNumber == -2))
        return;
    // The point is compared by cell and layer, so a repeated order for the same cell renews the
    // attack as in SetTarget.
    if (targetIsPoint && (targetPoint.x >> 8) == x && (targetPoint.y >> 8) == y && (targetPoint.z >> 13) == layer) {
        if (state == kWeaponEngaging || state == kWeaponAiming) {
            engageTime = 0;
            return;
        }
        if (state == kWeaponBeam)
            return;
    }
    CPoint3 point;
    // The middle of the cell: cell 10 gives 2688.
    point.x = uint16_t(x * 256 + 128);
    point.y = uint16_t(y * 256 + 128);
    // In layer 0 the aim is at the ground or the liquid's surface, whichever is higher. In other
    // layers it is 2048 units above the layer's floor, so layer 1 gives 10240. TestPoint repeats
    // this sum and has to change with it.
    int32_t height = 2048;
    if (layer == 0)
        height = std::max(int32_t(HeightGrid.Get(x, y)), int32_t(LiquidGrid.Get(x, y) & 0x1FFF));
    point.z = uint16_t(layer * 8192 + height);
    AttackAt(point, salvos);
}

void CWeapon::Engage(int32_t)
{
    // Without a full salvo an attack does not begin. A weapon still swinging back goes on doing
    // so, and StepReturning puts it out of ammunition when it is at rest.
    if ((weaponFlags & kWeaponSupplied) && ammunition < roundsPerSalvo) {
        if (state >= kWeaponEngaging && state <= kWeaponBeam)
            ToFinishing();
        else if (state != kWeaponFinishing && state != kWeaponReturning)
            state = kWeaponOutOfAmmo;
        return;
    }
    stateTimer = 0;
    engageTime = 0;
    // A weapon that can neither turn nor pitch has nothing to aim. It counts as aimed and goes
    // straight to engaging.
    if (weaponFlags & (kWeaponTurns | kWeaponPitches)) {
        state = kWeaponAiming;
    } else {
        state = kWeaponEngaging;
        aimed = 1;
        recheckRange = 1;
    }
}

// Makes an object the target; -1 salvos means no limit, and null ends the present attack. The
// weapon keeps a counted reference, and the last known positions are set so that later ticks can
// tell what has moved.
void CWeapon::AttackTarget(CGameObject* object, int32_t salvos)
{
    if (state == kWeaponBeam)
        StopBeam();
    // Counted before the old target is released: if both are the same object, the release could
    // otherwise destroy it.
    if (object)
        object->AddRef();
    ClearTargetFields();
    target = object;
    salvosLeft = salvos;
    if (!object) {
        DropTarget();
        if (state >= kWeaponEngaging && state <= kWeaponBeam)
            ToFinishing();
        return;
    }
    uint8_t heading = 0;
    CPoint3 origin;
    GetFiringOrigin(origin, heading);
    lastCarrierPos = carrier && carrier != this ? carrier->position : position;
    lastHeading = 255;
    aimPointIndex = uint8_t(object->GetPointPositionA(0, targetPoint));
    lastTargetPos = targetPoint;
    const int32_t kind = Kind();
    // For kind 6 the path is worked out from the weapon to the target, with a pitch of 0 if it
    // only pitches downwards. The other kinds have a fixed trajectory.
    if (kind == 6) {
        trajectory = uint8_t(BentTrace(origin, targetPoint, object, (Word(kPitchBelowWord) & 1) ? 0 : maxPitch, true));
    } else {
        trajectory = kind == 9 ? 2 : 1;
    }
    Engage(salvos);
}

void CWeapon::AttackAt(const CPoint3& point, int32_t salvos)
{
    if (state == kWeaponBeam)
        StopBeam();
    ClearTargetFields();
    salvosLeft = salvos;
    targetPoint = point;
    // Has to follow ClearTargetFields, which sets this flag to 0.
    targetIsPoint = 1;
    lastCarrierPos = carrier && carrier != this ? carrier->position : position;
    lastHeading = 255;
    lastTargetPos = targetPoint;
    const int32_t kind = Kind();
    if (kind == 6) {
        uint8_t heading = 0;
        CPoint3 origin;
        GetFiringOrigin(origin, heading);
        trajectory = uint8_t(BentTrace(origin, point, nullptr, (Word(kPitchBelowWord) & 1) ? 0 : maxPitch, true));
    } else {
        trajectory = kind == 9 ? 2 : 1;
    }
    Engage(salvos);
}

void CWeapon::TargetIfIdle(CGameObject* object)
{
    if (!TargetLiveOnMap())
        AttackTarget(object, -1);
}

// Switches the weapon's own search on or off. Either change gives up the present target, and kinds
// 2, 7 and 9 do not have the setting. Finishing and returning weapons only get a new timer, since
// they pass into searching or idle by themselves.
void CWeapon::SetAutoFire(int32_t on)
{
    const int32_t kind = Kind();
    on = on ? 1 : 0;
    if (kind == 2 || kind == 7 || kind == 9 || on == autoFire)
        return;
    autoFire = uint8_t(on);
    DropTarget();
    if (state >= kWeaponEngaging && state <= kWeaponBeam)
        ToFinishing();
    if (on) {
        if (state == kWeaponIdle) {
            state = kWeaponSearching;
            stateTimer = SearchInterval();
        } else if (state == kWeaponFinishing || state == kWeaponReturning) {
            stateTimer = SearchInterval();
        }
    } else if (state == kWeaponSearching) {
        state = kWeaponIdle;
    }
}

// Ammunition.

void CWeapon::AddAmmunition(int32_t type, int32_t count)
{
    ammunitionType = type;
    // Added in 64 bits so that a very large count is capped at the capacity instead of
    // overflowing.
    ammunition = int32_t(std::min<int64_t>(int64_t(ammunition) + count, Word(kWeaponCapacityWord)));
    if (weaponFlags & kWeaponShowsRounds) {
        // The shown rounds are made anew instead of topped up, because the ammunition type may
        // have changed with this delivery.
        RemoveHeldObject(-1);
        ammunition = std::min(ammunition, kShownRoundsMax);
        CreateShownRounds(ammunition);
    }
    reloadTimer = ReloadTime();
    productionTimer = Word(kProductionWord);
    // Only a weapon that had run out needs waking; in the other states the new rounds are simply
    // used from here on.
    if (state != kWeaponOutOfAmmo)
        return;
    // A target kept from before is taken up again if it can still be hit. Otherwise it is dropped
    // and the weapon searches or stands idle, as autoFire says.
    if (TargetLiveOnMap() && TestTarget(target) == kFireGoodHit && MayTargetAirborne(target)) {
        engageTime = 0;
        stateTimer = 0;
        if (weaponFlags & (kWeaponTurns | kWeaponPitches)) {
            state = kWeaponAiming;
        } else {
            state = kWeaponEngaging;
            aimed = 1;
            recheckRange = 1;
        }
        return;
    }
    DropTarget();
    if (autoFire) {
        state = kWeaponSearching;
        stateTimer = SearchInterval();
    } else {
        state = kWeaponIdle;
    }
}

void CWeapon::SetAmmunition(int32_t count)
{
    const int32_t capacity = Word(kWeaponCapacityWord);
    ammunition = count;
    CActive* active = CarrierActive();
    // The carrier hears of the weapon running out, or else of it being low. Unlike TellAmmunition,
    // this reports low ammunition on every call at or below half.
    if (ammunition < roundsPerSalvo) {
        if (active) {
            active->OnAmmunitionOut(this);
            active->RegisterWithPlayer();
        }
    } else if (ammunition <= capacity / 2 && active) {
        active->OnAmmunitionLow(this);
    }
    if (weaponFlags & kWeaponShowsRounds)
        RemoveShownRounds(capacity - count);
}

void CWeapon::TellAmmunition(bool, int32_t before)
{
    if (!(weaponFlags & kWeaponSupplied))
        return;
    CActive* active = CarrierActive();
    if (!active)
        return;
    const int32_t half = Word(kWeaponCapacityWord) / 2;
    if (ammunition < roundsPerSalvo) {
        active->OnAmmunitionOut(this);
        // Reports are made when a line is crossed, not on each shot. With a capacity of 10, going
        // from 6 to 4 reports low ammunition and going from 4 to 3 does not. Running out comes
        // first.
        active->RegisterWithPlayer();
    } else if (before > half && ammunition <= half) {
        active->OnAmmunitionLow(this);
    }
}

// Queries.

int32_t CWeapon::TestTarget(CGameObject* object)
{
    if (!object)
        return kFireNotInRange;
    // Works out origin and aim point afresh and runs the fire test without changing the current
    // target, so that candidates can be tried during a search.
    CPoint3 origin;
    uint8_t heading = 0;
    GetFiringOrigin(origin, heading);
    CPoint3 aim;
    object->GetPointPositionA(0, aim);
    return RunFireTest(object, aim, origin, heading);
}

int32_t CWeapon::TestPoint(int32_t x, int32_t y, int32_t layer)
{
    CPoint3 point;
    point.x = uint16_t(x * 256 + 128);
    point.y = uint16_t(y * 256 + 128);
    int32_t height = 2048;
    if (layer == 0)
        height = std::max(int32_t(HeightGrid.Get(x, y)), int32_t(LiquidGrid.Get(x, y) & 0x1FFF));
    point.z = uint16_t(layer * 8192 + height);
    CPoint3 origin;
    uint8_t heading = 0;
    GetFiringOrigin(origin, heading);
    return RunPointTest(point, origin, heading);
}

// Rounds to a multiple of 32, upwards from a rest of 15: 46 gives 32 and 47 gives 64. Near the end
// of the circle it wraps, so 250 gives 0.
static uint8_t RoundToSector(uint8_t angle)
{
    const int32_t rest = angle & 31;
    return uint8_t(rest > 14 ? (angle & 0xE0) + 32 : angle & 0xE0);
}

uint8_t CWeapon::GetTargetSector(CGameObject* object)
{
    if (!object || !carrier)
        return 0;
    CPoint3 aim;
    object->GetPointPositionA(0, aim);
    return GetPointSector(aim.x, aim.y);
}

// The sector is counted from centreAngle, not from the map's zero direction. The byte arithmetic
// makes differences below 0 wrap round the circle.
uint8_t CWeapon::GetPointSector(int32_t x, int32_t y)
{
    const CPoint3 from = carrier ? carrier->position : position;
    const uint8_t direction = DirectionOfDelta(x - int32_t(from.x), y - int32_t(from.y));
    return RoundToSector(uint8_t(direction - uint8_t(centreAngle)));
}

int32_t CWeapon::GetSearchRange()
{
    // Not multiplied by 256, unlike GetRange, so the two results cannot be compared directly.
    return Modifier(CarrierActive(), 4) + Word(kWeaponSightWord);
}

// Damage in relation to the time a salvo takes, or -1 where that has no meaning. The carrier's
// modifier raises only the ammunition's share: 10 and 20 with 50 per cent give 40, two rounds 80,
// and a period of 40 makes that 80 * 20 / 40 = 40. A supplied weapon that holds a single round
// shows its plain damage.
int32_t CWeapon::GetFirepower()
{
    const int32_t kind = Kind();
    if (ammunitionType == -1 || kind == 2 || kind == 9 || kind < 1 || kind > 14)
        return -1;
    const int32_t a = AmmunitionWord(kAmmoDamageWord);
    int32_t value = (Word(kWeaponDamageWord) + a + a * Modifier(CarrierActive(), 2) / 100) * roundsPerSalvo;
    const bool suppliedSingle = (weaponFlags & kWeaponSupplied) && Word(kWeaponCapacityWord) == 1;
    const int32_t period = AmmunitionWord(kFiringTimeWord) + Word(kReloadWord);
    if (!suppliedSingle && period > 0)
        value = value * 20 / period;
    return value;
}

// Numbers the kinds without a gap: 1 to 5 become 0 to 4, kind 6 splits into 5 and 6 by its
// ammunition, and 7 to 14 stay. Without an ammunition record kind 6 counts as 5, and unknown kinds
// as 3.
int32_t CWeapon::GetWeaponClass() const
{
    const int32_t kind = Kind();
    if (kind < 1 || kind > 14)
        return 3;
    if (kind == 6) {
        const CRecordField* ammo = ParDatabase().GetRecord(ammunitionType);
        return !ammo || ammo->Word(kPlainRocketWord) == 1 ? 5 : 6;
    }
    return kind <= 5 ? kind - 1 : kind;
}

void CWeapon::DescribeWeaponType(const CRecordField* weaponType, const CPlayerTechnology* technology,
                                 int32_t& firepower, int32_t& rangeInCells, int32_t& antiAir, int32_t& capacity)
{
    // Each answer starts at -1, which is also what the caller gets if there is no weapon type.
    firepower = rangeInCells = antiAir = capacity = -1;
    if (!weaponType)
        return;
    int32_t ammoType = weaponType->Word(kAmmunitionWord);
    // The type the side has available replaces the record's own; if it has none, the record's is
    // described.
    if (technology) {
        const int32_t available = technology->FindAvailableType(ammoType);
        if (available != -1)
            ammoType = available;
    }
    const CRecordField* ammo = ParDatabase().GetRecord(ammoType);
    const int32_t kind = weaponType->Word(kWeaponKindWord);
    const int32_t ammoWord28 = ammo ? ammo->Word(kFiringTimeWord) : 0;
    const int32_t ammoDamage = ammo ? ammo->Word(kAmmoDamageWord) : 0;
    if (kind == 2 || kind == 9 || kind < 1 || kind > 14 || ammoType == -1) {
        firepower = -1;
    } else {
        const int32_t mode = weaponType->Word(kSalvoModeWord);
        const int32_t barrels = weaponType->Word(kBarrelsWord);
        // The same salvo rule as in InitFromType and the same sum as in GetFirepower, only without
        // a carrier's modifiers. A change to one has to be made in the others too.
        const int32_t rounds = std::max(1, mode == 1 ? barrels : mode == 2 ? barrels / 2 : 1);
        firepower = (weaponType->Word(kWeaponDamageWord) + ammoDamage) * rounds;
        const bool suppliedSingle = weaponType->Word(kSuppliedWord) != 0 && weaponType->Word(kWeaponCapacityWord) == 1;
        const int32_t period = ammoWord28 + weaponType->Word(kReloadWord);
        if (!suppliedSingle && period > 0)
            firepower = firepower * 20 / period;
    }
    rangeInCells = (ammo ? ammo->Word(kAmmoRangeWord) : 0) + weaponType->Word(kRangeWord);
    antiAir = kind == 2 || kind == 9 ? -1 : (weaponType->Word(kAntiAirWord) != 0 ? 1 : 0);
    capacity = weaponType->Word(kWeaponCapacityWord);
}

// The state machine.

void CWeapon::SearchTarget()
{
    if (--stateTimer > 0)
        return;
    // Set before the search, so that a search without a result also waits a full interval before
    // the next one.
    stateTimer = SearchInterval();
    if (!carrier || carrier == this)
        return;
    const int32_t filter = (weaponFlags & kWeaponAntiAir) ? 79 : 77;
    const int32_t range = GetSearchRange();
    // A moving carrier offers one candidate and may refuse it. A building goes through its sorted
    // list until an object passes the fire test.
    if (!OnBuilding()) {
        CGameObject* found = carrier->FindKindAround(filter, range);
        if (!found)
            return;
        CActive* active = CarrierActive();
        if (active && active->RefuseTarget(this, found))
            return;
        if (TestTarget(found) == kFireGoodHit)
            AttackTarget(found, -1);
        return;
    }
    carrier->FindObjectsInArea(filter, 1, 15, range);
    carrier->SortFoundObjects();
    if (carrier->FirstFoundObject()) {
        while (CGameObject* found = carrier->NextFoundObject()) {
            if (IsSuspendedForIon(found))
                continue;
            if (TestTarget(found) == kFireGoodHit) {
                AttackTarget(found, -1);
                break;
            }
        }
    }
    // The list is kept in the carrier, so it is emptied here whether or not a target was taken.
    carrier->ClearFoundObjects();
}

// Decides after each salvo or beam between firing on, ending for want of ammunition and ending
// because the target is done with. salvosLeft of -1 is never counted down and so never reaches the
// 0 that ends the attack.
void CWeapon::AfterSalvo()
{
    auto continueFiring = [this] {
        stateTimer = 10;
        engageTime = 0;
        // A weapon that still points at its target skips aiming and can fire again as soon as it
        // has reloaded.
        state = aimed ? kWeaponEngaging : kWeaponAiming;
    };
    if (targetIsPoint) {
        if (salvosLeft == 0) {
            DropTarget();
            EndFire(kEndFireNoTarget);
        } else if (!HasSalvo()) {
            EndFire(kEndFireNoAmmo);
        } else {
            continueFiring();
        }
        return;
    }
    // The target is judged anew, as the salvo may have destroyed it or it may no longer belong to
    // an enemy.
    if (TargetLiveOnMap() && IsEnemyActive(target) && !IsSuspendedForIon(target) && salvosLeft != 0) {
        if (HasSalvo()) {
            continueFiring();
        } else {
            // With autoFire another target can be found later, so this one is let go. A target
            // given by order is kept and can be taken up again in AddAmmunition.
            if (autoFire)
                DropTarget();
            EndFire(kEndFireNoAmmo);
        }
        return;
    }
    DropTarget();
    EndFire(kEndFireNoTarget);
}

// Ends an attack that has gone on too long without a shot, or whose target is gone or has become
// airborne out of the weapon's reach; true means the caller must stop at once. A timeout leads
// straight to returning, a lost target to finishing.
bool CWeapon::GiveUpEngagement(int32_t timeLimit)
{
    if (engageTime > timeLimit) {
        TellFiringEnded(kEndFireNotInRange);
        DropTarget();
        state = kWeaponReturning;
        return true;
    }
    if (!targetIsPoint && (!TargetLiveOnMap() || !MayTargetAirborne(target))) {
        TellFiringEnded(kEndFireNoTarget);
        DropTarget();
        ToFinishing();
        return true;
    }
    return false;
}

void CWeapon::StepAiming()
{
    ++engageTime;
    if (--stateTimer <= 0) {
        // The target's position is refreshed every 10 ticks, while Aim runs on each one. Past
        // GiveUpEngagement an object target is known to be live, so it can be used without a
        // check.
        stateTimer = 10;
        if (GiveUpEngagement(autoFire ? 100 : 200))
            return;
        lastCarrierPos = carrier && carrier != this ? carrier->position : position;
        lastHeading = GetHoldersDirection();
        if (!targetIsPoint)
            aimPointIndex = uint8_t(target->GetPointPositionA(0, targetPoint));
    }
    if (!aimed)
        lineClear = 0;
    aimed = Aim(targetPoint);
    if (aimed) {
        // stateTimer is 0, so the first engaging tick checks the target again, and recheckRange
        // makes it measure the distance.
        state = kWeaponEngaging;
        inRange = 0;
        stateTimer = 0;
        recheckRange = 1;
    }
}

// Waits for range, aim, reload and ammunition to come together and then fires one salvo. Movement
// is measured against the positions stored at the last aiming, and larger movement sends the
// weapon back to aiming.
void CWeapon::StepEngaging()
{
    ++engageTime;
    if (stateTimer > 0)
        --stateTimer;
    if (stateTimer <= 0) {
        stateTimer = 10;
        // The limit is longer than when aiming by the time one round takes to make, so a weapon
        // waiting for its own ammunition does not give up early: 100 + 300 = 400 ticks with
        // autoFire.
        if (GiveUpEngagement((autoFire ? 100 : 200) + Word(kProductionWord)))
            return;
    }
    const CPoint3 carrierPos = carrier && carrier != this ? carrier->position : position;
    const uint8_t heading = GetHoldersDirection();
    if (!targetIsPoint && target)
        aimPointIndex = uint8_t(target->GetPointPositionA(0, targetPoint));
    const bool carrierMoved = Moved(carrierPos, lastCarrierPos);
    const bool targetMoved = Moved(targetPoint, lastTargetPos);
    if (heading == lastHeading && !carrierMoved && !targetMoved) {
        // A small shift only has the range measured again. The stored positions are not updated,
        // so a slow drift adds up: at 20 units a tick the fourth tick, at 80, counts as moved.
        if (!(carrierPos == lastCarrierPos) || !(targetPoint == lastTargetPos))
            recheckRange = 1;
    } else {
        lastHeading = heading;
        lastCarrierPos = carrierPos;
        if (!targetIsPoint)
            lastTargetPos = targetPoint;
        if (weaponFlags & (kWeaponTurns | kWeaponPitches)) {
            state = kWeaponAiming;
            aimed = 0;
            stateTimer = 10;
            return;
        }
        lineClear = 0;
        recheckRange = 1;
    }
    if (recheckRange) {
        // Both ends must be in the same layer, with half a cell (128 units) allowed on top of the
        // range. The result is kept until recheckRange asks for it again.
        inRange =
            (carrierPos.z >> 13) == (targetPoint.z >> 13) && GetRange() + 128 >= RangeDistance(carrierPos, targetPoint)
                ? 1
                : 0;
        recheckRange = 0;
    }
    if (!inRange || !aimed || reloadTimer >= 1 || ammunition < roundsPerSalvo)
        return;
    // Cleared before Fire and not after it: StepBeam reads engageTime as the time the beam has
    // left, so a value set during Fire must stand.
    engageTime = 0;
    const int32_t answer = Fire();
    // Answer 2 means that no salvo was fired. The attack ends without using ammunition, reload
    // time or a salvo.
    if (answer == 2) {
        if (testResult == kFireGoodHit)
            ReleaseRef(std::exchange(testTarget, nullptr));
        TellFiringEnded(kEndFireNotInRange);
        salvosLeft = 0;
        DropTarget();
        TellFiringEnded(kEndFireNoTarget);
        ToFinishing();
        return;
    }
    if (salvosLeft != -1)
        --salvosLeft;
    const int32_t before = ammunition;
    ammunition -= roundsPerSalvo;
    reloadTimer = ReloadTime();
    const int32_t frames = mesh ? mesh->actionFrames : 0;
    // With fewer than two frames there is nothing to play. Value 1 plays the action once; 3 has
    // the bit that makes Tick repeat it for as long as a beam lasts.
    if (frames < 2 || (weaponFlags & kWeaponShowsRounds))
        fireAnimation = 0;
    else
        fireAnimation = answer == 0 ? 3 : 1;
    SetFlagsAndStamp(1);
    TellAmmunition(true, before);
    if (answer == 1) {
        AfterSalvo();
        return;
    }
    // The state a beam starts from. StepBeam compares with these each tick to see whether carrier
    // or target has moved.
    lastCarrierPos = carrierPos;
    lastTargetPos = hitsObject ? targetPoint : hitPoint;
    lastHeading = heading;
    state = kWeaponBeam;
}

// One tick of a lasting beam. It follows the object it hits and moves its shots along with the
// barrels; if range or aim is lost it is cut short. Either way AfterSalvo decides what comes next.
void CWeapon::StepBeam()
{
    auto endBeam = [this](int32_t reload) {
        int32_t index = -1;
        while (NextAlive(shots, index))
            if (auto* missile = dynamic_cast<CMissile*>((*shots)[index]))
                missile->FinishNextTick();
        if (shots)
            shots->SetSize(0);
        fireAnimation = 0;
        animation[kWeaponActionFrame] = 0;
        // The beam time not used is taken off the reload: cut short with 15 ticks left and a
        // reload of 40, the weapon is ready after 25. It never goes below 0.
        reloadTimer = std::max(0, reload);
        AfterSalvo();
    };
    // The beam has run its full time, so its shots are only forgotten, not told to finish, and the
    // whole reload applies.
    if (engageTime <= 0) {
        if (shots)
            shots->SetSize(0);
        fireAnimation = 0;
        animation[kWeaponActionFrame] = 0;
        reloadTimer = ReloadTime();
        AfterSalvo();
        return;
    }
    --engageTime;
    bool moved = false;
    const uint8_t heading = GetHoldersDirection();
    if (heading != lastHeading) {
        aimed = 0;
        lastHeading = heading;
        moved = true;
    }
    const CPoint3 carrierPos = carrier && carrier != this ? carrier->position : position;
    if (!(carrierPos == lastCarrierPos)) {
        inRange = aimed = lineClear = 0;
        lastCarrierPos = carrierPos;
        moved = true;
    }
    if (!targetIsPoint && hitsObjectNow) {
        constexpr uint32_t live = kGameObjectInPlay | kGameObjectOnMap;
        // While the object lives, the beam follows the same aim point on it. Once it is gone the
        // beam stays on the last point, and clearing hitsObjectNow stops the following.
        if (hitObject && (hitObject->flags & live) == live) {
            CPoint3 point;
            hitObject->GetPointPosition(aimPointIndex, point);
            if (!(point == targetPoint)) {
                targetPoint = point;
                inRange = aimed = lineClear = 0;
                moved = true;
            }
        } else {
            inRange = aimed = 1;
            hitsObjectNow = 0;
        }
    }
    if (!inRange) {
        inRange = GetRange() + 128 >= RangeDistance(carrierPos, targetPoint) ? 1 : 0;
        // A beam that rests on no object does not follow the target. Once something has cleared
        // inRange, a target that is not where it was at the shot ends the beam.
        if (!targetIsPoint && !hitsObjectNow && TargetLiveOnMap()) {
            CPoint3 now;
            target->GetPointPositionA(0, now);
            if (!(now == lastTargetPos))
                inRange = 0;
        }
    }
    if (!aimed)
        aimed = Aim(targetPoint);
    if (!inRange || !aimed) {
        endBeam(ReloadTime() - engageTime);
        return;
    }
    if (!moved)
        return;
    int32_t index = -1;
    // The first barrel to redraw, counted on from barrelIndex and wrapped: 2 rounds and index 3
    // with 4 barrels give barrel 1. Each live shot after it takes the next barrel.
    int32_t barrel = int32_t((int64_t(roundsPerSalvo) + barrelIndex) % barrelCount);
    while (NextAlive(shots, index)) {
        auto* missile = dynamic_cast<CMissile*>((*shots)[index]);
        if (!missile)
            continue;
        CPoint3 muzzle;
        uint8_t angles[3] = {};
        GetMuzzle(barrel, muzzle, angles, true);
        missile->MoveStart(muzzle, angles);
        if (hitsObject && hitObject)
            missile->UpdateAim();
        barrel = (barrel + 1) % barrelCount;
    }
}

void CWeapon::StepFinishing()
{
    if (--engageTime < 1) {
        state = kWeaponReturning;
        return;
    }
    // Still points at the last target for a while, so a new order for the same place finds the
    // weapon nearly aimed.
    if (engageTime > 20)
        Aim(targetPoint);
    // A weapon on autoFire may find its next target here, and AttackTarget then leaves this state
    // before the barrel turns back.
    if (autoFire && HasSalvo())
        SearchTarget();
}

void CWeapon::StepReturning()
{
    // Only at rest is the next state chosen, by ammunition first and autoFire second. Until then
    // the search goes on, as in finishing.
    if (TurnToRest()) {
        if ((weaponFlags & kWeaponSupplied) && ammunition < roundsPerSalvo)
            state = kWeaponOutOfAmmo;
        else
            state = autoFire ? kWeaponSearching : kWeaponIdle;
        return;
    }
    if (autoFire && HasSalvo())
        SearchTarget();
}

int32_t CWeapon::Tick(int32_t argument)
{
    if (!CEquipment::Tick(argument))
        return 0;
    if (reloadTimer > 0)
        --reloadTimer;
    const int32_t capacity = Word(kWeaponCapacityWord);
    // A weapon that is not supplied makes its own rounds up to the capacity. The round comes on
    // the tick after the timer has reached 0, so a production time of 3 gives one round every 4
    // ticks.
    if (!(weaponFlags & kWeaponSupplied) && ammunition < capacity) {
        if (productionTimer < 1) {
            ++ammunition;
            if (weaponFlags & kWeaponShowsRounds)
                AddShownRound();
            productionTimer = Word(kProductionWord);
        } else {
            --productionTimer;
        }
    }
    if (fireAnimation) {
        const int32_t frames = mesh ? mesh->actionFrames : 0;
        if (animation[kWeaponActionFrame] >= frames - 1) {
            animation[kWeaponActionFrame] = 0;
            // Without the repeat bit the action ends after one run; with it the frames start over
            // until the beam's end clears fireAnimation.
            if (!(fireAnimation & 2))
                fireAnimation = 0;
        } else {
            ++animation[kWeaponActionFrame];
        }
    }
    // Idle and out of ammunition have no step of their own. A weapon leaves them only through a
    // call from outside, such as a new target, the autoFire setting or a delivery of ammunition.
    switch (state) {
    case kWeaponSearching:
        SearchTarget();
        break;
    case kWeaponEngaging:
        StepEngaging();
        break;
    case kWeaponAiming:
        StepAiming();
        break;
    case kWeaponBeam:
        StepBeam();
        break;
    case kWeaponFinishing:
        StepFinishing();
        break;
    case kWeaponReturning:
        StepReturning();
        break;
    default:
        break;
    }
    return 1;
}
