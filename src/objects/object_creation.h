// The ways a game object comes to be: from a database type, from a unit design (a chassis with up to four
// pieces of equipment and the script that drives it) or, in a saved game, from its class id. Creation never
// hands out a half-made object: every failure releases what was made and gives none.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGameObject;
class CUnitDesign;
class CWorldPlayer;

// Class-id kinds the creation code tests.
enum : uint32_t {
    kKindActive = 0x101,
    kKindBuilding = 0x10101,
    kKindPlatoon = 0x20101,
    kKindScriptedUnit = 0x400101,
    kKindVehicle = 0xC00101,
    kKindPassive = 0x201,
    kKindEffect = 0x20401,
    kKindScatterEffect = 0x40401,
    kKindWeapon = 0x102,
    kKindEquipment202 = 0x202,
    kKindHoldEquipment = 0x402,
    kKindEquipment1002 = 0x1002,
};

// The new object with one reference (the caller's), or none.
CGameObject* CreateObjectOfType(int32_t typeId, CWorldPlayer* player, bool initForPlayer);
// Created and bound to its type only: no player, no OnCreate.
CGameObject* CreateObjectByType(int32_t typeId);
CGameObject* CreateObjectFromDesign(const CUnitDesign& design, CWorldPlayer* player);

// The class to create for a design, and whether it is armed and flying.
uint32_t ClassifyDesign(const CUnitDesign& design, bool& armed, bool& flying);
uint32_t ClassifyObject(CGameObject* object, bool& armed, bool& flying);

// The default unit script of a class (first or second table); false (identity zero) for classes without one.
bool GetDefaultUnitScript(uint32_t classId, bool armed, bool flying, uint8_t identity[16], bool firstTable);
// The script kind that drives objects of a class; 0 for classes no unit script drives.
uint32_t ScriptKindForClass(uint32_t classId, bool armed, bool flying);

struct UnitScriptFile
{
    uint8_t identity[16];
    std::string name; // the translated title, or the file's name
    uint32_t kind;
};
// Every unit script file ("Scripts\Units\*.eco").
std::vector<UnitScriptFile> ListUnitScripts();
// Their identities alone.
std::vector<std::array<uint8_t, 16>> ListUnitScriptFiles();
// The unit scripts usable for a class, the default first; returns the default's name (empty when the
// default is not installed).
std::string GetUnitScriptChoices(uint32_t classId, bool armed, bool flying, std::vector<UnitScriptFile>& choices);
bool IsUnitScriptFor(CGameObject* object, const uint8_t identity[16]);
bool IsScriptKindFor(CGameObject* object, uint32_t kind);
