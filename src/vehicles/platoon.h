// The least of a platoon that a side's lists and order queue need: a look (platoon type and number), its
// members, a tick that tells when to drop it, and an order entry point. The vehicles code completes it.
#pragma once
#include "foundation/array.h"
#include "objects/active.h"

#include <cstdint>

class COrder;

class CPlatoon : public CActive
{
public:
    static constexpr uint32_t kClassId = 0x20101;

    ~CPlatoon() override;

    uint32_t GetClassId() const override { return kClassId; }
    // Drops members that died; 0 tells the owner part to drop the platoon.
    int32_t Tick(int32_t) override;
    // Keeps the code and argument bytes of the order as the platoon's pending one (not the order itself, whose
    // target may be the platoon).
    void ReceiveOrder(COrder* order) override;
    void SetScriptByGuid(const uint8_t guid[16]) override;

    void SetLook(int32_t lookTypeId, int32_t lookNumber);
    // The platoon can take any look of the platoon sections.
    void SetLookIfType(int32_t lookTypeId, int32_t lookNumber) { SetLook(lookTypeId, lookNumber); }
    void AttachScript(int32_t) {}
    int32_t GetNumber() const { return number; }
    int32_t GetUnitCount() const { return members.GetSize(); }

    void AddMember(CActive* unit);
    void RemoveMember(CActive* unit);
    // Enters the unit; 0 without change when the unit may not join (it answers IsMoving).
    int32_t AddUnit(CActive* unit);
    // Takes the unit out. When leaveAnyway is 0 and the unit may not leave (IsMoving), nothing is removed
    // and 0 comes back; the other two arguments belong to the platoon's own bookkeeping.
    int32_t RemoveUnit(CActive* unit, int32_t leaveAnyway, int32_t b, int32_t c);

    int32_t number = 0;
    CObjectArray members;
    int32_t pendingCode = -1;
    uint8_t pendingArgs[6] = {};
    uint8_t scriptGuid[16] = {};
};
