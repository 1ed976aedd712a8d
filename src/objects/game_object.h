// The root of every object made from a type of the parameter database: units, buildings, equipment,
// missiles, effects, scenery. It binds the object to its type, the type's shared mesh and sound set, keeps a
// position with three orientation bytes, the holder that carries it, the sound event flags and a small
// animation state, and saves all of this first in every game object's saved form.
//
// It also declares every operation any game object can be asked for, each with a neutral answer, so that
// game code, scripts and the interface ask any object anything without testing its class first. The order
// of the operations is part of the design: subclasses keep it and append their own after the last one.
#pragma once
#include "foundation/object_base.h"
#include "world/point3.h"

#include <cstddef>
#include <cstdint>

class CActive;
class CMapObject;
class CMesh;
class CScriptModule;
class CSoundHandle;
class CStream;
class CVehicle;
class CWorld;
class CWorldPlayer;
class CRecordField;

// Bits of the flags word used by the root and its direct subclasses.
enum : uint32_t {
    kGameObjectInitialized = 0x1, // the last release runs Uninit
    kGameObjectInPlay = 0x2,
    kGameObjectOnMap = 0x4,
    kGameObjectSuspended = 0x8,
    kGameObjectChanged = 0x100, // changed since the interface last looked
};

// Orientation bytes: direction, pitch, roll (256 steps a full turn).
enum { kDirection = 0, kPitch = 1, kRoll = 2 };

class CGameObject : public CRefPersistentObject
{
public:
    CGameObject();
    ~CGameObject() override;

    // The number of game objects alive.
    static int32_t InstanceCount();

    // Non-virtual operations.
    void GetWorldPosition(CPoint3& out);
    uint8_t GetWorldDirection();
    void SetFlagsAndStamp(uint8_t bits);
    void SetFlagsAndStamp2(uint8_t bits);
    void ClearStateFlags(uint8_t bits) { stateFlags = uint8_t(stateFlags & ~bits); }
    // The sound update's read of the event flags: the one-shot low four bits count only within 20 ticks of
    // their stamp, and are cleared by the read.
    uint8_t TakeStateFlags();
    void Kill(int32_t cause, int32_t flags);

    const CRecordField* GetTypeRecord() const { return typeRecord; }
    int32_t GetTypeId() const { return typeId; }
    CMesh* GetMesh() const { return mesh; }
    CSoundHandle* GetSoundSet() const { return soundSet; }

    // Virtual operations, in their fixed order (the four of the streamable base, then SetInitialized and
    // Uninit of the persistent base, come first).
    uint32_t GetClassId() const override { return 0x0; }
    CGameObject* AsGameObject() override { return this; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    virtual bool InitFromType(int32_t typeId);
    // Owner-dependent start values (hit points scaled for the owner, default equipment).
    virtual void InitForPlayer(int32_t) {}
    // The last step of creation; scripted objects start their script here.
    virtual void OnCreate() {}
    virtual void SetScript(CScriptModule*) {}
    virtual void SetShieldGenerator(int32_t) {}
    // The entry index of the fitted shield generator, -1 without one.
    virtual int32_t GetShieldGenerator() { return -1; }
    virtual void SetDesignNumber(int32_t) {}
    virtual int32_t GetDesignNumber() { return -1; }
    virtual int32_t MoveToCell(int32_t, int32_t, int32_t, uint8_t, int32_t) { return 0; }
    virtual void Detach() {}
    // Active objects drop their references into a world that goes away.
    virtual void ForgetObject(CWorld*) {}
    virtual void RemoveFromMap(int32_t mode);
    virtual void PassToEquipment(int32_t) {}
    virtual void ReleaseTarget(CGameObject*, CGameObject*) {}
    virtual void UpdateEquipment() {}
    // For active objects the light level: 0 off, 255 on.
    virtual void SetAlpha(uint8_t value) { alpha = value; }
    virtual void GetPointPosition(int32_t, CPoint3& out) { out = position; }
    virtual CPoint3& GetTopPosition(CPoint3& out)
    {
        out = position;
        return out;
    }
    virtual int32_t GetPointPositionA(int32_t, CPoint3& out)
    {
        out = position;
        return 0;
    }
    virtual int32_t GetPointPositionB(int32_t, CPoint3& out)
    {
        out = position;
        return 0;
    }
    virtual CGameObject* GetCarrier() { return holder ? holder->GetCarrier() : nullptr; }
    virtual CGameObject* VisitOnce(int32_t view) { return holder ? holder->VisitOnce(view) : nullptr; }
    virtual CGameObject* GetEquipment(int32_t) { return nullptr; }
    virtual int32_t SetEquipment(CGameObject*, int32_t, int32_t) { return 0; }
    virtual int32_t RemoveEquipment(int32_t) { return 0; }
    virtual int32_t RemoveEquipmentObject(CGameObject*, int32_t) { return 0; }
    virtual void GetEquipmentPosition(CGameObject*, CPoint3&) {}
    virtual void GetEquipmentAngles(CGameObject*, uint8_t&, uint8_t&) {}
    virtual CGameObject* GetHeldObject(int32_t) { return nullptr; }
    virtual int32_t SetHeldObject(CGameObject*, int32_t) { return 0; }
    virtual int32_t RemoveHeldObject(int32_t) { return 0; }
    virtual int32_t RemoveHeldObjectRef(CGameObject*, int32_t) { return 0; }
    virtual CWorldPlayer* GetPlayer() { return holder ? holder->GetPlayer() : nullptr; }
    virtual bool SetPlayer(CWorldPlayer* player);
    virtual int32_t GetSightRange() { return 0; }
    virtual int32_t Tick(int32_t);
    virtual int32_t MoveBy(int32_t dx, int32_t dy, int32_t dDirection);
    virtual int32_t SetPosition(const CPoint3& point, const uint8_t newOrientation[3], int32_t flags);
    virtual void UnusedHook(int32_t, int32_t, int32_t, int32_t) {}
    // Seen by every player.
    virtual uint16_t GetVisibilityMask() { return 0xFFFF; }
    virtual int32_t IsAirborne() { return 0; }
    virtual int32_t IsAirborneAndIdle() { return 0; }
    // How the frame renderer draws objects of the type (word 2 of the type record).
    virtual int32_t GetDrawKind();
    virtual int16_t GetHP() { return 0; }
    virtual int16_t GetMaxHP() { return 0; }
    virtual int16_t GetShield() { return 0; }
    virtual int16_t GetMaxShield() { return 0; }
    virtual int16_t GetExperienceLevel() { return 0; }
    virtual int16_t GetMaxExperienceLevel() { return 0; }
    virtual int16_t GetTemperature() { return 0; }
    virtual int16_t GetMaxTemperature() { return 0; }
    virtual int16_t GetElectronics() { return 0; }
    virtual int16_t GetMaxElectronics() { return 0; }
    virtual int16_t GetAmmo() { return 0; }
    virtual int16_t GetMaxAmmo() { return 0; }
    // No damage taken at the root.
    virtual int32_t Hit(CGameObject*, const CPoint3&, int32_t, int32_t, int32_t, int32_t*, int32_t) { return 0; }
    virtual void OnDestroy() {}
    virtual void Destroy(int32_t cause, int32_t flags);
    virtual void SpawnRemains();
    virtual CGameObject* SpawnWreck(int32_t damage, int32_t flags);
    virtual int32_t GetX() { return position.x; }
    virtual int32_t GetY() { return position.y; }
    // The searches answer an object (no reference added) or none.
    virtual CGameObject* FindObjectsAround(int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
    virtual void FindObjectsInArea(int32_t, int32_t, int32_t, int32_t) {}
    virtual void SortFoundObjects() {}
    virtual int32_t GetFoundCount() { return 0; }
    virtual int32_t FirstFoundObject() { return 0; }
    virtual CGameObject* NextFoundObject() { return nullptr; }
    virtual void ClearFoundObjects() {}
    virtual CGameObject* FindAllAround(int32_t) { return nullptr; }
    virtual CGameObject* FindKindAround(int32_t, int32_t) { return nullptr; }
    virtual CGameObject* FindAroundExtra(int32_t, int32_t) { return nullptr; }

    // The blocks through which scripts and the game drive one family of units. Each family implements its
    // block; here every operation does nothing or answers a neutral value. Places keep their numbers.
    // The script interface of scripted objects (units and platoons answer; the rest do nothing).
    virtual void Wait(int32_t) {}
    virtual int32_t IsWaiting() { return 0; }
    virtual void EndCurrentOrder(int32_t) {}
    virtual int32_t IsCommandFree() { return 0; }
    virtual int32_t GetActiveValue() { return 0; }
    virtual int32_t GetPlayerColor() { return 0; }
    virtual int32_t IsPointHidden(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t HasResourceAt(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t GetResourceAt(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t IsFlaggedPassiveAt(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t IsEnemy(CGameObject*) { return 0; }
    virtual int32_t IsNeutral(CGameObject*) { return 0; }
    virtual int32_t IsFriendly(CGameObject*) { return 0; }
    virtual int32_t IsVisible(CGameObject*) { return 0; }
    virtual int32_t GetLevelLeft() { return 0; }
    virtual int32_t GetLevelTop() { return 0; }
    virtual int32_t GetLevelRight() { return 0; }
    virtual int32_t GetLevelBottom() { return 0; }
    virtual int32_t GetDistanceTo(int32_t, int32_t) { return 0; }
    // Active objects set the changed bit here.
    virtual void MarkChanged() {}
    // The vehicle script interface (vehicles answer; here nothing happens and 0 comes back). Places keep the
    // block's order; places 16 to 19 are the cell queries above, which vehicles do not change.
    virtual void MoveTo(int32_t, int32_t, int32_t) {}
    virtual void MoveToAndHold(int32_t, int32_t, int32_t) {}
    virtual void MoveLowTo(int32_t, int32_t, int32_t) {}
    virtual void MoveLowToAndHold(int32_t, int32_t, int32_t) {}
    virtual void MoveHighTo(int32_t, int32_t, int32_t) {}
    virtual void MoveHighToAndHold(int32_t, int32_t, int32_t) {}
    virtual void MoveHighToOnce(int32_t, int32_t, int32_t) {}
    virtual void MoveHighToWithLimit(int32_t, int32_t, int32_t, int32_t) {}
    virtual void MoveToObject(CGameObject*) {}
    virtual void Stop() {}
    virtual void Descend() {}
    virtual void TurnToFacing(int32_t) {}
    virtual void LandOnSupplyCentre() {}
    virtual int32_t IsMoving() { return 0; }
    virtual int32_t IsAtSupplyCentre() { return 0; }
    virtual int32_t GetCellX() { return position.x >> 8; }
    virtual int32_t GetCellY() { return position.y >> 8; }
    virtual int32_t GetLayer() { return position.z >> 13; }
    virtual uint8_t GetDirection() { return orientation[0]; }
    // Active objects set their light mode here.
    virtual void SetLightMode(int32_t) {}
    virtual int32_t CanStandAt(int32_t, int32_t, int32_t) { return 0; }
    // RequestSupply; the name is kept free for the buildings' supply request.
    virtual void RequestSupplyByScript() {}
    virtual int32_t GetWeaponCount() { return 0; }
    // GetWeaponState; the name is kept free for the weapons' state reader.
    virtual int32_t GetWeaponStateOf(int32_t) { return 0; }
    virtual int32_t GetWeaponTurn(int32_t) { return 0; }
    virtual int32_t GetWeaponRange(int32_t) { return 0; }
    virtual void FireAt(int32_t, CGameObject*, int32_t) {}
    virtual void FireAtPoint(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual int32_t TestRange(int32_t, CGameObject*) { return 0; }
    virtual int32_t TestRangeAtPoint(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual void SetWeaponMode(int32_t, int32_t) {}
    virtual void StopFiring(int32_t) {}
    virtual int32_t IsWeaponFlag0(int32_t) { return 0; }
    virtual int32_t IsWeaponFlag1(int32_t) { return 0; }
    virtual int32_t HasEquipmentMode0() { return 0; }
    virtual int32_t HasEquipmentMode1() { return 0; }
    virtual int32_t HasEquipmentMode2() { return 0; }
    virtual int32_t HasEquipmentMode3() { return 0; }
    virtual CGameObject* GetLastAttacker() { return nullptr; }
    // ForgetLastAttacker.
    virtual void ClearLastAttacker() {}
    virtual void SetAssignedObject(CGameObject*) {}
    virtual void PlayResponse(int32_t) {}
    virtual int32_t GetDirectionTo(CGameObject*) { return 0; }
    virtual int32_t GetDirectionToCell(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t GetWeaponTurnTo(int32_t, CGameObject*) { return 0; }
    virtual int32_t GetWeaponTurnToCell(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t GetWeaponValue(int32_t) { return 0; }
    virtual int32_t NeedsAmmunition() { return 0; }
    virtual int32_t VehicleCall49() { return 0; }
    virtual void SetHeldByOrder(int32_t) {}
    virtual int32_t IsNotHeld() { return 0; }
    virtual int32_t FindSupplyCentreExit() { return 0; }
    virtual int32_t GetSupplyCentreExitX() { return 0; }
    virtual int32_t GetSupplyCentreExitY() { return 0; }
    virtual int32_t GetSupplyCentreExitLayer() { return 0; }
    virtual int32_t GetSupplyCentreEntryX() { return 0; }
    virtual int32_t GetSupplyCentreEntryY() { return 0; }
    virtual int32_t GetSupplyCentreEntryLayer() { return 0; }
    virtual int32_t IsOnServingSupplyCentre() { return 0; }
    virtual int32_t IsServingSupplyCentreAt(int32_t, int32_t, int32_t) { return 0; }
    // Vehicle8Call1 to Vehicle8Call21
    virtual void Vehicle8Call1() {}
    virtual int32_t Vehicle8Call2() { return 0; }
    virtual int32_t Vehicle8Call3() { return 0; }
    virtual int32_t Vehicle8Call4() { return 0; }
    virtual int32_t Vehicle8Call5(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle8Call6(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle8Call7(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle8Call8(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle8Call9(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle8Call10(int32_t, int32_t, int32_t) { return 0; }
    virtual void Vehicle8Call11() {}
    virtual int32_t Vehicle8Call12() { return 0; }
    virtual int32_t Vehicle8Call13() { return 0; }
    virtual int32_t Vehicle8Call14() { return 0; }
    virtual int32_t Vehicle8Call15() { return 0; }
    virtual int32_t Vehicle8Call16() { return 0; }
    virtual int32_t Vehicle8Call17() { return 0; }
    virtual int32_t Vehicle8Call18() { return 0; }
    virtual int32_t Vehicle8Call19() { return 0; }
    virtual int32_t Vehicle8Call20() { return 0; }
    virtual int32_t Vehicle8Call21() { return 0; }
    // Vehicle4Call1 to Vehicle4Call19
    virtual void Vehicle4Call1() {}
    virtual void Vehicle4Call2() {}
    virtual int32_t Vehicle4Call3() { return 0; }
    virtual int32_t Vehicle4Call4() { return 0; }
    virtual int32_t Vehicle4Call5(int32_t) { return 0; }
    virtual int32_t Vehicle4Call6() { return 0; }
    virtual void Vehicle4Call7(int32_t, int32_t, int32_t) {}
    virtual void Vehicle4Call8() {}
    virtual int32_t Vehicle4Call9() { return 0; }
    virtual int32_t Vehicle4Call10() { return 0; }
    virtual int32_t Vehicle4Call11() { return 0; }
    virtual int32_t Vehicle4Call12() { return 0; }
    virtual int32_t Vehicle4Call13() { return 0; }
    virtual int32_t Vehicle4Call14() { return 0; }
    virtual int32_t Vehicle4Call15() { return 0; }
    virtual int32_t Vehicle4Call16() { return 0; }
    virtual int32_t Vehicle4Call17() { return 0; }
    virtual int32_t Vehicle4Call18() { return 0; }
    virtual int32_t Vehicle4Call19() { return 0; }
    // Vehicle10Call1 to Vehicle10Call23
    virtual void Vehicle10Call1() {}
    virtual void Vehicle10Call2() {}
    virtual void Vehicle10Call3(int32_t, int32_t, int32_t) {}
    virtual int32_t Vehicle10Call4() { return 0; }
    virtual int32_t Vehicle10Call5() { return 0; }
    virtual int32_t Vehicle10Call6() { return 0; }
    virtual int32_t Vehicle10Call7(int32_t) { return 0; }
    virtual int32_t Vehicle10Call8() { return 0; }
    virtual int32_t Vehicle10Call9() { return 0; }
    virtual int32_t Vehicle10Call10() { return 0; }
    virtual int32_t Vehicle10Call11() { return 0; }
    virtual int32_t Vehicle10Call12(int32_t) { return 0; }
    virtual int32_t Vehicle10Call13() { return 0; }
    virtual int32_t Vehicle10Call14() { return 0; }
    virtual int32_t Vehicle10Call15() { return 0; }
    virtual int32_t Vehicle10Call16() { return 0; }
    virtual int32_t Vehicle10Call17(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle10Call18(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle10Call19(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle10Call20() { return 0; }
    virtual int32_t Vehicle10Call21() { return 0; }
    virtual int32_t Vehicle10Call22() { return 0; }
    virtual int32_t Vehicle10Call23() { return 0; }
    // Vehicle20Call1 to Vehicle20Call27
    virtual void Vehicle20Call1(int32_t) {}
    virtual void Vehicle20Call2(int32_t) {}
    virtual void Vehicle20Call3(int32_t, int32_t) {}
    virtual void Vehicle20Call4(int32_t) {}
    virtual int32_t Vehicle20Call5() { return 0; }
    virtual int32_t Vehicle20Call6() { return 0; }
    virtual int32_t Vehicle20Call7() { return 0; }
    virtual int32_t Vehicle20Call8() { return 0; }
    virtual int32_t Vehicle20Call9() { return 0; }
    virtual int32_t Vehicle20Call10() { return 0; }
    virtual int32_t Vehicle20Call11() { return 0; }
    virtual int32_t Vehicle20Call12() { return 0; }
    virtual int32_t Vehicle20Call13() { return 0; }
    virtual int32_t Vehicle20Call14() { return 0; }
    virtual int32_t Vehicle20Call15(int32_t) { return 0; }
    virtual int32_t Vehicle20Call16(int32_t) { return 0; }
    virtual int32_t Vehicle20Call17(int32_t) { return 0; }
    virtual int32_t Vehicle20Call18(int32_t) { return 0; }
    virtual int32_t Vehicle20Call19(int32_t) { return 0; }
    virtual int32_t Vehicle20Call20(int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t Vehicle20Call21(int32_t) { return 0; }
    virtual int32_t Vehicle20Call22(int32_t) { return 0; }
    virtual int32_t Vehicle20Call23(int32_t) { return 0; }
    virtual int32_t Vehicle20Call24(int32_t) { return 0; }
    virtual void Vehicle20Call25(int32_t) {}
    virtual void Vehicle20Call26(int32_t) {}
    virtual void Vehicle20Call27(int32_t) {}
    // Vehicle1Call1 to Vehicle1Call23
    virtual void Vehicle1Call1() {}
    virtual void Vehicle1Call2() {}
    virtual int32_t Vehicle1Call3() { return 0; }
    virtual int32_t Vehicle1Call4() { return 0; }
    virtual int32_t Vehicle1Call5() { return 0; }
    virtual int32_t Vehicle1Call6(int32_t) { return 0; }
    virtual int32_t Vehicle1Call7() { return 0; }
    virtual int32_t Vehicle1Call8() { return 0; }
    virtual int32_t Vehicle1Call9() { return 0; }
    virtual int32_t Vehicle1Call10() { return 0; }
    virtual int32_t Vehicle1Call11() { return 0; }
    virtual int32_t Vehicle1Call12() { return 0; }
    virtual int32_t Vehicle1Call13() { return 0; }
    virtual int32_t Vehicle1Call14() { return 0; }
    virtual int32_t Vehicle1Call15() { return 0; }
    virtual int32_t Vehicle1Call16() { return 0; }
    virtual int32_t Vehicle1Call17() { return 0; }
    virtual int32_t Vehicle1Call18() { return 0; }
    virtual int32_t Vehicle1Call19() { return 0; }
    virtual int32_t Vehicle1Call20() { return 0; }
    virtual int32_t Vehicle1Call21() { return 0; }
    virtual void Vehicle1Call22() {}
    virtual int32_t Vehicle1Call23() { return 0; }
    // BuilderVehicleCall1 to BuilderVehicleCall20
    virtual void BuilderVehicleCall1() {}
    virtual void BuilderVehicleCall2() {}
    virtual int32_t BuilderVehicleCall3() { return 0; }
    virtual void BuilderVehicleCall4(int32_t, int32_t, int32_t, int32_t, int32_t) {}
    virtual void BuilderVehicleCall5(int32_t) {}
    virtual int32_t BuilderVehicleCall6() { return 0; }
    virtual int32_t BuilderVehicleCall7() { return 0; }
    virtual int32_t BuilderVehicleCall8(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t BuilderVehicleCall9() { return 0; }
    virtual int32_t BuilderVehicleCall10() { return 0; }
    virtual int32_t BuilderVehicleCall11() { return 0; }
    virtual int32_t BuilderVehicleCall12(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t BuilderVehicleCall13(int32_t, int32_t, int32_t) { return 0; }
    virtual int32_t BuilderVehicleCall14(int32_t, int32_t, int32_t) { return 0; }
    virtual void BuilderVehicleCall15() {}
    virtual int32_t BuilderVehicleCall16() { return 0; }
    virtual int32_t BuilderVehicleCall17() { return 0; }
    virtual int32_t BuilderVehicleCall18() { return 0; }
    virtual int32_t BuilderVehicleCall19() { return 0; }
    virtual int32_t BuilderVehicleCall20() { return 0; }
    // The object as a map object, none for other kinds: what a cast answers, for the sight scans that ask it of
    // every object in the sectors they look at.
    virtual CMapObject* AsMapObject() { return nullptr; }
    // The same for vehicles: a dynamic_cast that fails compares type names at every step of the class chain,
    // and the make-way chains through a crowd ask it of thousands of vehicles.
    virtual CVehicle* AsVehicle() { return nullptr; }
    // And for active objects, which the sight scans and the weapons ask of every object they look at.
    virtual CActive* AsActive() { return nullptr; }

    // Fields, in order.
    int32_t typeId = -1;
    const CRecordField* typeRecord = nullptr;
    CMesh* mesh = nullptr;
    CSoundHandle* soundSet = nullptr; // none when the type has no sound set
    uint8_t stateFlags = 0;           // low four bits one-shot sound events, high four persistent
    uint32_t stamp1 = 0;              // tick of the last one-shot event
    uint32_t stamp2 = 0;              // tick of the last SetFlagsAndStamp2
    CPoint3 position;
    uint8_t orientation[3] = {}; // always read, written and saved together
    float scale = 1.0f;
    CGameObject* holder = nullptr; // not counted
    uint8_t animation[4] = {};     // byte 0 the frame stepped by Tick; the rest belong to subclasses
    uint8_t alpha = 255;

protected:
    // The record, mesh and sound set of a type id (step 2 of InitFromType, shared with Load).
    bool BindType(int32_t id);

    // Set by classes whose objects have no database type (the sector proxies): their saved form names none,
    // which Load then accepts instead of failing.
    bool m_untyped = false;
    // Set while Detach walks what the object holds: a saved graph may lead back to an object on that walk.
    bool m_detaching = false;
};

// The game's tick counter as the objects stamp it.
uint32_t CurrentGameTick();

// Reads the models of these database types now, into the mesh cache: the first object of a type otherwise reads
// its model, and the model its textures, on the tick that makes it.
void LoadTypeModels(const int32_t* typeIds, size_t count);

// Game objects' sound sets stay loaded until the game's contents go (ReleaseKeptSoundSets, called when the session
// is emptied): a battle makes and ends effects by the hundred, and without a holder of its own the end of a type's
// last effect would drop its sound set, whose files the next effect would read again on the tick that makes it.
void ReleaseKeptSoundSets();
