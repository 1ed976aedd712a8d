// CVehicle20C00101: the repairer vehicle. Its service device repairs, captures, repaints or upgrades one
// target standing next to it; scripts start a service with commands 19 to 22 and the vehicle's own states 42
// to 53 turn it, run the device's phases and apply the service in steps.
#pragma once
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_kind_operations.h"

#include <cstdint>

class CEquipment202;

enum : uint16_t {
    kRepairerCommandRepair = 19,
    kRepairerCommandCapture = 20,
    kRepairerCommandRepaint = 21,
    kRepairerCommandUpgrade = 22,
};

enum : int32_t {
    kRepairerStateStart = 42,
    kRepairerStateTurning = 43,
    kRepairerStateTurningAfterCancel = 44,
    kRepairerStateFacing = 45,
    kRepairerStateOpening = 46,
    kRepairerStateRepair = 47,
    kRepairerStateCapture = 48,
    kRepairerStateRepaint = 49,
    kRepairerStateUpgrade = 50,
    kRepairerStateClosing = 51,
    kRepairerStateClosingRestart = 52,
    kRepairerStateEnd = 53,
};

enum : uint8_t {
    kServiceNone = 0,
    kServiceRepair = 1,
    kServiceCapture = 2,
    kServiceRepaint = 3,
    kServiceUpgrade = 4,
};

class CVehicle20C00101 : public CVehicle, public IEquipmentCarrierOperations
{
public:
    static constexpr uint32_t kClassId = 0x20C00101;

    CVehicle20C00101();
    ~CVehicle20C00101() override;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void OnCreate() override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    void FillModeTable(CModeTable& table) override;
    void ChangePlayer(CWorldPlayer* newOwner) override;
    // The script's buttons; the upgrade orders 17 to 20 only with a device that can upgrade.
    void BuildCommandList(CCommandList& list) override;
    int32_t Update() override;
    int32_t ProcessCommand() override;
    void StopCommand() override;

    // The script interface.
    void RepairTarget(CGameObject* object) { SetCommandWithObject(kRepairerCommandRepair, object); }
    void CaptureTarget(CGameObject* object) { SetCommandWithObject(kRepairerCommandCapture, object); }
    void RepaintTarget(CGameObject* object, int32_t colour)
    {
        SetCommandWithObjectAndCount(kRepairerCommandRepaint, object, colour);
    }
    void UpgradeTarget(CGameObject* object) { SetCommandWithObject(kRepairerCommandUpgrade, object); }
    int32_t IsRepairing() const;
    int32_t IsCapturing() const;
    int32_t IsRepainting() const;
    int32_t IsUpgrading() const;
    int32_t CanRepairUnits() const { return Ability(0x01); }
    int32_t CanRepairBuildings() const { return Ability(0x02); }
    int32_t CanCaptureUnits() const { return Ability(0x04); }
    int32_t CanCaptureBuildings() const { return Ability(0x08); }
    int32_t CanRepaint() const { return Ability(0x10); }
    int32_t CanUpgrade() const { return Ability(0x20); }
    int32_t CanRepairObject(CGameObject* object);
    int32_t CanCaptureObject(CGameObject* object);
    int32_t CanRepaintObject(CGameObject* object);
    int32_t CanUpgradeObject(CGameObject* object);
    int32_t IsNextTo(CGameObject* object);
    int32_t IsNextToFrom(CGameObject* object, int32_t x, int32_t y, int32_t layer);
    // The approach cell is kept in one point shared by every repairer: X computes it, Y and Z read it.
    int32_t GetApproachCellX(CGameObject* object);
    static int32_t GetApproachCellY();
    static int32_t GetApproachCellZ();
    int32_t SetRepaintPlayer(int32_t colour);
    void ExcludeEquipmentUpgrade(int32_t on) { ExcludeUpgrade(0x01, on); }
    void ExcludeTypeUpgrade(int32_t on) { ExcludeUpgrade(0x02, on); }
    void ExcludeLevelUpgrade(int32_t on) { ExcludeUpgrade(0x04, on); }

    // The repairer's natives: the selection bits are the upgrade kinds, the player is the repaint colour, the own,
    // allied, hostile and player targets are those of upgrade, repaint, capture and repair, and the type flags
    // are the device's abilities.
    void SetSelectBit(int32_t bit, int32_t value) override;
    int32_t SetTargetPlayer(int32_t number) override { return SetRepaintPlayer(number); }
    bool FindApproachPoint(CGameObject* object, int32_t& x, int32_t& y) override;
    int32_t CanObjectStandAt(CGameObject* object, int32_t x, int32_t y, int32_t layer) override
    {
        return IsNextToFrom(object, x, y, layer);
    }
    int32_t IsOwnTarget(CGameObject* object) override { return CanUpgradeObject(object); }
    int32_t IsAlliedTarget(CGameObject* object) override { return CanRepaintObject(object); }
    int32_t IsHostileTarget(CGameObject* object) override { return CanCaptureObject(object); }
    int32_t IsPlayerTarget(CGameObject* object) override { return CanRepairObject(object); }
    int32_t GetEquipmentTypeFlags() override;
    int32_t GetTask() override { return serviceMode; }

    void FindDevice();
    void PickWorkingEquipment() override { FindDevice(); }
    void CancelService(int32_t status);

    // Fields, in order after those of the vehicle.
    CEquipment202* device = nullptr; // counted
    uint8_t upgradeKinds = 7;
    CGameObject* target = nullptr; // counted
    uint8_t serviceMode = kServiceNone;
    int16_t serviceCountdown = 0;
    uint8_t repaintPlayer = 0;
    uint16_t targetCell[3] = {};
    uint8_t targetDirection = 0;
    uint8_t repaintArgument = 0;
    int32_t targetMoved = 0;
    int32_t repairToggle = 0;

private:
    int32_t Ability(int32_t bit) const;
    int32_t DeviceWord(int n) const;
    void ExcludeUpgrade(uint8_t bit, int32_t on);
    void ReleaseTarget();
    // The tests of commands 19 to 22 without the flyer and next-to tests.
    bool RepairTest(CGameObject* object);
    bool CaptureTest(CGameObject* object);
    bool RepaintTest(CGameObject* object, int32_t colour);
    bool UpgradeTest(CGameObject* object);
    bool IsHostile(CGameObject* object);
    bool TargetGone() const;
    bool OnGroundOrLanded(CGameObject* object) const;
    bool IsNextToOwnCell(CGameObject* object);
    void TellTargetToHold(int32_t ticks);
    void StartOpening();
    void StartWork();
    void StartClosing();
    int32_t ClosingLength() const;
    void CompleteUpgrade();
    int32_t UpdateService();
    int32_t UpdateWork();
    int32_t UpdateCapture();
};

// One more than the highest index of a player slot that holds a player: the bound of repaint colours.
int32_t RepaintColourBound();
