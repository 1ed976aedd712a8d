// The least of the active objects (units, buildings, platoons) that a side's order queue and lists need: an
// owner part, orders handed to them, platoon membership, the fields a unit's units-limit cost reads and the
// hand-over to another side. The active-object code completes the class and re-bases it on the map object.
#pragma once
#include "objects/game_object.h"

#include <cstdint>

class COrder;
class CPlatoon;
class CWorldPlayer;

class CActive : public CGameObject
{
public:
    ~CActive() override;

    uint32_t GetClassId() const override { return 0x101; }
    CWorldPlayer* GetPlayer() override { return player; }
    // Sets the owner part and adds its side's bit to the player mask.
    bool SetPlayer(CWorldPlayer* part) override;
    int16_t GetExperienceLevel() override { return experienceLevel; }

    // The object takes an order its side queued; what a code means is the object's business.
    virtual void ReceiveOrder(COrder*) {}
    // Leaves the current platoon (when leaveOld) and joins the given one; 1 on success.
    virtual int32_t JoinPlatoon(CPlatoon* newPlatoon, int32_t leaveOld);
    // True while the object may not be put into a new platoon.
    virtual bool RefusesPlatoon() { return false; }
    // 0 default, 1 on, 2 off.
    virtual int32_t GetLightMode() { return lightMode; }
    // Hands the object to another side's part on the same world.
    virtual void ChangePlayer(CWorldPlayer* newPlayer, int32_t value);
    virtual void ChangeEquipment(int32_t, int32_t, int32_t, int32_t) {}
    virtual void ApplyEquipmentValue(int32_t) {}
    // Scripted objects take the script module of the file identity.
    virtual void SetScriptByGuid(const uint8_t[16]) {}
    virtual void RegisterObjectId() {}

    CWorldPlayer* player = nullptr; // the owner part; not counted (the part outlives its objects' use of it)
    CPlatoon* platoon = nullptr;    // not counted; the platoon counts its members
    uint16_t playerMask = 0;
    uint8_t lightMode = 0;
    uint8_t militaryFlags = 0; // bit 0: counts against the units limit
    int16_t experienceLevel = 0;
    int32_t addOnIndex = -1; // entry of the add-on section, -1 none
    int32_t addOnValue = 0;
};
