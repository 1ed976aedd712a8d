// CPlatoon: a group of one side's vehicles that moves and fights as one unit under one script. The first
// member leads; the others keep an offset from it (the formation). A ground or water platoon searches one
// path from the leader and lets members that stand in formation reuse it; members call back into the platoon
// while they move (terrain times, the shared path, arrival, waiting for a mate).
//
// Membership, orders, the tick and the saved form live in platoon.cpp; movement and formation in
// platoon_movement.cpp; what scripts ask of a platoon and its members in platoon_script_interface.cpp.
#pragma once
#include "foundation/array.h"
#include "objects/active.h"
#include "platform/copy_arena.h"

#include <cstdint>
#include <vector>

class CModeTable;
class COrder;
class CRegionArray;
class CString;
class CUnitScript;

// One member: the vehicle (counted), its offset in cells from the leader's cell, the occupancy values saved
// while the platoon plans, and its flags.
struct PlatoonMember
{
    CActive* unit = nullptr;
    int16_t offset[3] = {};
    uint32_t savedOccupancy = 0;
    uint32_t savedOccupancy2 = 0;
    uint32_t memberFlags = 0;
};

// Member flags.
enum : uint32_t {
    kMemberRetaken = 0x01,
    kMemberArrived = 0x04,
    kMemberFollowsPath = 0x08,
    kMemberBlocked = 0x10,
    kMemberPlatoonMoved = 0x20,
    kMemberLeaveWhenStopped = 0x40,
};

// Platoon flags: bits 0-2 the kind (what scripts see as the platoon type), then the script-visible modes.
enum : uint32_t {
    kPlatoonAir = 0x1,
    kPlatoonGround = 0x2,
    kPlatoonWater = 0x4,
    kPlatoonKindBits = 0x7,
    kPlatoonInitialised = 0x8,
    kPlatoonOrdered = 0x10, // the computer player gave it an order
    platoonFreeUnits = 0x10000000,
    platoonKeepFormation = 0x20000000,
    platoonHQDefense = 0x40000000,
};

// Script events a platoon sends.
constexpr uint32_t kPlatoonEventStart = 3;
constexpr uint32_t kPlatoonEventStop = 4;

// What the natives that take any object ask of a platoon: none, or an object that is not a platoon, answers 0
// and is left alone (an empty platoon answers its target cell).
int32_t GetPlatoonCellX(CGameObject* object);
int32_t GetPlatoonCellY(CGameObject* object);
int32_t GetPlatoonLayer(CGameObject* object);
int32_t IsAnyMemberWaiting(CGameObject* object);
void MovePlatoon(CGameObject* object, int32_t x, int32_t y, int32_t layer);

// The built-in platoon scripts: human (computer false) and computer platoons.
void GetBuiltInPlatoonScriptGuid(bool computer, uint8_t out[16]);
// A vehicle type's movement kind (bits 3-5 of its movement word), 0 without a record.
int32_t MovementKindOf(const CGameObject& object);

class CPlatoon : public CActive
{
public:
    static constexpr uint32_t kClassId = 0x20101;

    CPlatoon();
    ~CPlatoon() override;

    // Operations of the bases that a platoon replaces.
    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    int32_t Tick(int32_t tickFlags) override;
    // The mean of the members' positions; an empty platoon answers the centre of its target cell.
    int32_t GetX() override;
    int32_t GetY() override;
    void EndCurrentOrder(int32_t keep) override;
    int32_t IsEnemy(CGameObject* object) override;
    int32_t IsNeutral(CGameObject* object) override;
    int32_t IsFriendly(CGameObject* object) override;
    int32_t IsVisible(CGameObject* object) override;
    int32_t GetLevelLeft() override;
    int32_t GetLevelTop() override;
    int32_t GetLevelRight() override;
    int32_t GetLevelBottom() override;
    int32_t GetDistanceTo(int32_t x, int32_t y) override;
    int32_t IsMoving() override;
    int32_t HasEquipmentMode0() override { return AnyMember(&CGameObject::HasEquipmentMode0); }
    int32_t HasEquipmentMode1() override { return AnyMember(&CGameObject::HasEquipmentMode1); }
    int32_t HasEquipmentMode2() override { return AnyMember(&CGameObject::HasEquipmentMode2); }
    int32_t HasEquipmentMode3() override { return AnyMember(&CGameObject::HasEquipmentMode3); }
    void RegisterObjectId() override {}
    // Merges this platoon into the other one.
    int32_t SetPlatoon(CPlatoon* other, int32_t leave) override;
    int32_t ExecuteOrder(COrder* order) override;
    int32_t IsBusy() override { return currentOrder ? 1 : 0; }
    void PlayVoice(int32_t kind) override;
    void PlayVoiceAt(int32_t kind, const CPoint3& where) override;
    void SetSelected(int32_t on, int32_t speak) override;
    using CActive::ChangePlayer;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    void SetScriptByGuid(const uint8_t guid[16]) override { ChangeScript(guid); }
    bool RefusesPlatoon() override { return false; }

    // Operations a platoon adds.
    virtual void FillModeTable(CModeTable& table);
    virtual void BuildCommandList(class CCommandList& list);
    virtual int32_t GetCommandText(int32_t code, CString& out);
    // The database type (0 when it has no record or mesh), the kind flags reset to 8, the number.
    virtual int32_t Init(int32_t typeId, int32_t platoonNumber);
    virtual int32_t IsSeenBySide(uint16_t sideMask);
    virtual void StopAndRegroup();

    // Identity.
    void AttachScript(int32_t computer);
    void SetTypeAndNumber(int32_t typeId, int32_t platoonNumber);
    // The world player's own forms of the two above, kept for its callers.
    void SetLook(int32_t lookTypeId, int32_t lookNumber)
    {
        typeId = lookTypeId;
        number = lookNumber;
    }
    void SetLookIfType(int32_t lookTypeId, int32_t lookNumber) { SetTypeAndNumber(lookTypeId, lookNumber); }
    void GetDisplayName(CString& out) const;
    int32_t ChangeScript(const uint8_t guid[16]);
    void GetScriptGuid(uint8_t out[16]) const;
    int32_t GetNumber() const { return number; }

    // Members.
    int32_t AddUnit(CActive* unit);
    int32_t RemoveUnit(CActive* unit, int32_t force, int32_t notify, int32_t defer);
    void RemoveMember(CActive* unit) { RemoveUnit(unit, 1, 1, 0); }
    void MakeLeader(int32_t index);
    CActive* GetCurrentUnit() const;
    int32_t GetUnitCount() const { return int32_t(members.size()); }
    int32_t GetLeaderCellX() const;
    int32_t GetLeaderCellY() const;
    int32_t GetLeaderLayer() const;
    void GetStatusTotals(int32_t& hitPoints, int32_t& maxHitPoints, int32_t& memberCount, int32_t& ammunition);
    void IssueOrderToMembers(COrder* order);
    // The member entry of a vehicle, -1 when it is not a member.
    int32_t FindMember(const CGameObject* unit) const;
    const PlatoonMember& GetMemberEntry(int32_t index) const { return members[size_t(index)]; }

    // Movement and formation (platoon_movement.cpp).
    void MoveTo(int32_t x, int32_t y, int32_t layer) override;
    void TurnFormation(int32_t turn);
    void ArrangeInGrid();
    void RetakeFormation(int32_t flag);
    void SwapMembers(int32_t a, int32_t b);
    void LiftOccupancy(int32_t lift);
    void RestoreOccupancy();
    int32_t IsInFormationPlace(int32_t index);
    int32_t CanFollowPath(int32_t index, uint64_t steps, int32_t x, int32_t y, int32_t layer);
    int32_t BuildRouteRegions(CRegionArray& list, uint64_t steps, CActive* unit);
    // The search's tables: 16 speeds by cell kind, 8 costs by occupancy; the movement kind of the search.
    void BuildSpeedTable(uint16_t out[16]) const;
    int32_t GetSearchKind() const;
    // A member's adjusted movement kind (kind 1 counts as 0 while terrain class 4 is closed to someone).
    int32_t GetAdjustedKind(int32_t index) const;
    // The formation step after a move (members off their places go back to them).
    void KeepFormation();

    // The member protocol, called by members while they move.
    const uint32_t* GetTerrainTimesFor(CActive* unit);
    uint64_t GetPathForUnit(CActive* unit, CRegionArray& list);
    void RestoreOccupancy(CActive*) { RestoreOccupancy(); }
    void ReportArrived(CActive* unit);
    int32_t MayWaitFor(CActive* unit, CGameObject* other);

    // The script interface (platoon_script_interface.cpp): member indices are valid from 0 to the count - 1;
    // -1 means every member where an operation accepts it.
    int32_t GetPlatoonType() const { return int32_t(platoonFlags & kPlatoonKindBits); }
    void SetPlatoonFlags(uint32_t mask, int32_t on);
    int32_t GetMemberCount() const { return GetUnitCount(); }
    CActive* GetMember(int32_t index) const;
    int32_t HasMember(CGameObject* unit) const { return FindMember(unit) >= 0 ? 1 : 0; }
    int32_t GetMemberOffsetX(int32_t index) const;
    int32_t GetMemberOffsetY(int32_t index) const;
    void SetMemberOffset(int32_t index, int32_t dx, int32_t dy);
    void MakeLeaderByScript(int32_t index);
    void SwapMembersByScript(int32_t a, int32_t b);
    void TurnFormationByScript(int32_t turn) { TurnFormation(turn & 0xE0); }
    int32_t GetPlatoonCellX() const;
    int32_t GetPlatoonCellY() const;
    int32_t GetPlatoonLayer() const;
    int32_t IsAnyMemberWaiting();
    int32_t GetLeaderColor();
    void AddVehicle(CGameObject* object);
    void RemoveVehicle(CGameObject* object);
    void DissolvePlatoon();
    void FireAllAt(CGameObject* object);
    int32_t GetLeaderRange();
    void MemberSetLightMode(int32_t index, int32_t mode);
    void MemberRequestSupply(int32_t index);
    int32_t MemberGetWeaponCount(int32_t index);
    int32_t MemberGetWeaponState(int32_t index, int32_t weapon);
    int32_t MemberGetWeaponTurn(int32_t index, int32_t weapon);
    int32_t MemberGetWeaponRange(int32_t index, int32_t weapon);
    void MemberFireAt(int32_t index, int32_t weapon, CGameObject* object, int32_t value);
    void MemberFireAtPoint(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z, int32_t value);
    int32_t MemberTestRange(int32_t index, int32_t weapon, CGameObject* object);
    int32_t MemberTestRangeAtPoint(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z);
    void MemberSetWeaponMode(int32_t index, int32_t weapon, int32_t mode);
    void MemberStopFiring(int32_t index, int32_t weapon);
    CGameObject* MemberGetLastAttacker(int32_t index);
    void MemberForgetLastAttacker(int32_t index);
    int32_t MemberGetWeaponTurnTo(int32_t index, int32_t weapon, CGameObject* object);
    int32_t MemberGetWeaponTurnToCell(int32_t index, int32_t weapon, int32_t x, int32_t y, int32_t z);
    CGameObject* MemberFindTarget(int32_t index, int32_t kinds, int32_t sides, int32_t choice, int32_t destinations);
    void MemberFindTargets(int32_t index, int32_t a, int32_t b, int32_t c);
    void MemberSortTargets(int32_t index);
    int32_t MemberGetTargetCount(int32_t index);
    int32_t MemberFirstTarget(int32_t index);
    CGameObject* MemberNextTarget(int32_t index);
    void MemberClearTargets(int32_t index);
    CGameObject* MemberFindNearestEnemy(int32_t index);
    CGameObject* MemberFindNearestEnemyOfKinds(int32_t index, int32_t kinds);

    // Fields, in order after those of the active object.
    CUnitScript* script = nullptr; // owned
    uint32_t terrainTimes[7] = {};
    std::vector<PlatoonMember, plat::ArenaAllocator<PlatoonMember>> members;
    int32_t currentIndex = -1;
    uint64_t path = 0;
    int32_t target[3] = {};
    int32_t waypoint[3] = {};
    COrder* currentOrder = nullptr; // counted
    uint32_t platoonFlags = kPlatoonInitialised;
    int32_t number = -1;

private:
    int32_t AnyMember(int32_t (CGameObject::*query)());
    void RecomputeTerrainTimes();
    void SendToPlace(PlatoonMember& member, int32_t x, int32_t y, int32_t layer);
    void ClampPlace(const PlatoonMember& member, int32_t& x, int32_t& y);
    void DropCurrentOrder();
    void DestroyScript();
    int32_t CallEvent(uint32_t event, const uint32_t* args, uint32_t count);
    // The member at a valid index, else none.
    CActive* MemberAt(int32_t index) const;
    // Tick steps 2 and 5.
    void TickMembers();
    int32_t Dissolve();
};
