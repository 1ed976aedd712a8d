/*
 * Builds game objects from type ids and from unit designs. Word 0 of a type's record gives the
 * class id, the class registry makes the object, and InitFromType fills it before players,
 * equipment and scripts are attached. For a design, the class and the armed and flying flags are
 * settled first, because they choose both the object made and the script that may drive it.
 * Creation functions hand the caller a reference to release, or give back null after releasing
 * what was half built.
 */
#include "objects/object_creation.h"

#include "foundation/class_registry.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/unit_design.h"
#include "platform/log.h"
#include "players/player.h"
#include "script/script_services.h"
#include "vehicles/scripted_active.h"

#include <cstring>

namespace {

constexpr int kWeaponKindWord = 26;
constexpr int kMoveWord = 38;

uint32_t ClassOfType(int32_t typeId)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record ? uint32_t(record->Word(0)) : 0;
}

// A class id from a record only makes a game object when that class is one; anything else is refused.
CGameObject* CreateGameObject(uint32_t classId)
{
    // The registry can make streamable classes that are not game objects, so the cast decides; a
    // misfit is logged and deleted, and the null cast result is what callers get.
    CStreamable* made = CreateObjectByClassId(classId);
    if (!made)
        return nullptr;
    CGameObject* object = dynamic_cast<CGameObject*>(made);
    if (!object) {
        plat::Log("objects: class 0x%x named by a type record is not a game object", classId);
        delete made;
    }
    return object;
}

bool IsArmingWeapon(int32_t typeId)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    if (!record || !IsKindOf(uint32_t(record->Word(0)), kKindWeapon))
        return false;
    int32_t kind = record->Word(kWeaponKindWord);
    // Weapons of kinds 2 and 9 do not arm a unit; in ClassForEquipment they go on to the class
    // tests like other equipment.
    return kind != 2 && kind != 9;
}

// 0 when the equipment decides nothing, else the class it makes of the design.
uint32_t ClassForEquipment(int32_t typeId, bool& armed)
{
    if (IsArmingWeapon(typeId)) {
        // An arming weapon only raises the flag and returns 0, so the caller keeps looking: a
        // later place may still change the class.
        armed = true;
        return 0;
    }
    uint32_t classId = ClassOfType(typeId);
    if (IsKindOf(classId, kKindHoldEquipment))
        return 0x10C00101;
    if (IsKindOf(classId, kKindEquipment202))
        return 0x20C00101;
    return 0;
}

void ReleaseObject(CGameObject* object)
{
    if (object)
        object->Release();
}

bool IsZero(const uint8_t identity[16])
{
    for (int i = 0; i < 16; ++i)
        if (identity[i])
            return false;
    return true;
}

// The module of an identity, when it drives objects of this kind.
CScriptModule* LoadFittingModule(const uint8_t identity[16], uint32_t kind)
{
    // The caller owns the returned module. One of the wrong kind is released here and reported as
    // null, so the caller can fall back to another.
    CScriptModule* module = CScriptModule::LoadByGuid(identity);
    if (module && module->KindTag() != kind) {
        plat::Log("objects: a unit script of kind %u cannot drive a unit of kind %u; using the default",
                  module->KindTag(), kind);
        module->Release();
        return nullptr;
    }
    return module;
}

} // namespace

CGameObject* CreateObjectByType(int32_t typeId)
{
    if (!ParDatabase().IsValidId(typeId))
        return nullptr;
    CGameObject* object = CreateGameObject(ClassOfType(typeId));
    if (!object)
        return nullptr;
    if (!object->InitFromType(typeId)) {
        object->Release();
        return nullptr;
    }
    return object;
}

CGameObject* CreateObjectOfType(int32_t typeId, CWorldPlayer* player, bool initForPlayer)
{
    CGameObject* object = CreateObjectByType(typeId);
    if (!object)
        return nullptr;
    if (player && !object->SetPlayer(player)) {
        object->Release();
        return nullptr;
    }
    // The player is set before this step, and OnCreate comes last, once the object is otherwise
    // set up.
    if (initForPlayer)
        object->InitForPlayer(-1);
    object->OnCreate();
    return object;
}

uint32_t ClassifyDesign(const CUnitDesign& design, bool& armed, bool& flying)
{
    armed = false;
    flying = false;
    uint32_t classId = ClassOfType(design.chassis);
    // Only a plain vehicle chassis can be turned into another class by its equipment; other
    // chassis keep their own class with both flags false.
    if (classId != kKindVehicle)
        return classId;
    const CRecordClass* chassisClass = ParDatabase().GetRecordClass(design.chassis);
    flying = chassisClass && chassisClass->GetMoveClass(design.chassis) == 3;
    for (const CUnitDesign::Place& place : design.places) {
        if (place.equipment == -1)
            continue;
        // The first equipment that names a class ends the search, main before sub within a place.
        // With an arming weapon in place 0 and hold equipment in place 1, the result is 0x10C00101
        // with armed already true.
        if (uint32_t made = ClassForEquipment(place.equipment, armed))
            return made;
        if (place.subEquipment != -1)
            if (uint32_t made = ClassForEquipment(place.subEquipment, armed))
                return made;
    }
    return kKindVehicle;
}

uint32_t ClassifyObject(CGameObject* object, bool& armed, bool& flying)
{
    armed = false;
    flying = false;
    if (!object)
        return 0;
    // A finished object already has its final class, so unlike ClassifyDesign the equipment here
    // decides only the armed flag.
    uint32_t classId = object->GetClassId();
    if (classId != kKindVehicle)
        return classId;
    const CRecordField* record = object->GetTypeRecord();
    // The mask keeps bits 3 to 5, so 24, 32 and 40 are field values 3, 4 and 5; a word of 27 gives
    // 27 & 0x38 = 24 and counts as flying.
    int32_t move = record ? record->Word(kMoveWord) & 0x38 : 0;
    flying = move == 24 || move == 32 || move == 40;
    for (int i = 0; i < 4 && !armed; ++i) {
        CGameObject* equipment = object->GetEquipment(i);
        if (!equipment)
            continue;
        if (IsArmingWeapon(equipment->GetTypeId())) {
            armed = true;
            break;
        }
        // A weapon may also sit in the equipment's own slot 0, the counterpart of a design's
        // subEquipment.
        if (CGameObject* carried = equipment->GetEquipment(0))
            armed = IsArmingWeapon(carried->GetTypeId());
    }
    return kKindVehicle;
}

bool GetDefaultUnitScript(uint32_t classId, bool armed, bool flying, uint8_t identity[16], bool firstTable)
{
    // Cleared first, so a class without a default script leaves sixteen zero bytes along with the
    // false result, and bytes 8 to 13 stay zero otherwise.
    std::memset(identity, 0, 16);
    int entry = -1;
    switch (classId) {
    case kKindVehicle:
        // Being unarmed is tested before flying, so an unarmed flyer gets entry 1 as an unarmed
        // ground vehicle does. ScriptKindForClass must keep the same order, or the default module
        // would fail the kind check.
        entry = !armed ? 1 : flying ? 8 : 0;
        break;
    case 0x10C00101:
        entry = 2;
        break;
    case 0x2C00101:
        entry = 3;
        break;
    case 0x4C00101:
        entry = 4;
        break;
    case 0x20C00101:
        entry = 5;
        break;
    case 0x8C00101:
        entry = 6;
        break;
    case 0x1C00101:
        entry = 7;
        break;
    case kKindPlatoon:
        entry = 9;
        break;
    default:
        return false;
    }
    std::memset(identity, 0xEA, 4);
    const uint8_t mark[4] = {0x50, 0x21, 0x50, 0x21};
    std::memcpy(identity + 4, mark, 4);
    // Byte 14 picks the table and byte 15 the entry: an armed flyer with firstTable false ends in
    // 1, 8.
    identity[14] = firstTable ? 0 : 1;
    identity[15] = uint8_t(entry);
    return true;
}

uint32_t ScriptKindForClass(uint32_t classId, bool armed, bool flying)
{
    switch (classId) {
    case kKindPlatoon:
        return kScriptKindPlatoon;
    case kKindVehicle:
        return !armed ? kScriptKindUnarmedVehicle : flying ? kScriptKindArmedFlyer : kScriptKindArmedVehicle;
    case 0x8C00101:
        return kScriptKind8C00101;
    case 0x4C00101:
        return kScriptKind4C00101;
    case 0x10C00101:
        return kScriptKind10C00101;
    case 0x20C00101:
        return kScriptKind20C00101;
    case 0x1C00101:
        return kScriptKind1C00101;
    case 0x2C00101:
        return kScriptKind2C00101;
    default:
        return 0;
    }
}

CGameObject* CreateObjectFromDesign(const CUnitDesign& design, CWorldPlayer* player)
{
    CParDatabase& db = ParDatabase();
    // Designs arrive from other players too: every type they name must be a type of ours.
    if (!db.IsValidId(design.chassis))
        return nullptr;
    for (const CUnitDesign::Place& place : design.places)
        if ((place.equipment != -1 && !db.IsValidId(place.equipment)) ||
            (place.subEquipment != -1 && !db.IsValidId(place.subEquipment)))
            return nullptr;

    bool armed = false;
    bool flying = false;
    // The class can differ from the chassis record's own, so the unit is made from this result
    // while InitFromType still gets the chassis type.
    uint32_t classId = ClassifyDesign(design, armed, flying);
    CGameObject* unit = CreateGameObject(classId);
    if (!unit)
        return nullptr;
    if (!unit->InitFromType(design.chassis) || (player && !unit->SetPlayer(player))) {
        unit->Release();
        return nullptr;
    }
    unit->InitForPlayer(-1);
    unit->SetDesignNumber(design.number);
    if (design.shieldGenerator != -1)
        unit->SetShieldGenerator(design.shieldGenerator);

    for (int i = 0; i < 4; ++i) {
        const CUnitDesign::Place& place = design.places[i];
        // A place without main equipment is skipped whole, its subEquipment included, just as
        // ClassifyDesign skips it.
        if (place.equipment == -1)
            continue;
        CGameObject* equipment = CreateObjectByType(place.equipment);
        if (!equipment) {
            unit->Release();
            return nullptr;
        }
        unit->SetEquipment(equipment, i, 0);
        equipment->InitForPlayer(-1);
        // The reference from creation is given up only after the slot is set and InitForPlayer has
        // run; the pointer is not used past this point.
        ReleaseObject(equipment);
        if (place.subEquipment == -1)
            continue;
        CGameObject* sub = CreateObjectByType(place.subEquipment);
        if (!sub) {
            unit->Release();
            return nullptr;
        }
        unit->SetEquipment(sub, i, 1);
        sub->InitForPlayer(-1);
        ReleaseObject(sub);
    }

    if (IsKindOf(classId, kKindScriptedUnit)) {
        CPlayer* owner = player ? player->owner : nullptr;
        // Without an owner the first table is used, as for race 1; other races take the second.
        bool firstTable = !owner || owner->race == 1;
        uint32_t kind = ScriptKindForClass(classId, armed, flying);
        CScriptModule* module = nullptr;
        if (!IsZero(design.scriptIdentity))
            module = LoadFittingModule(design.scriptIdentity, kind);
        uint8_t fallback[16];
        // Reached when the design names no script, or when its script did not load or had the
        // wrong kind.
        if (!module && GetDefaultUnitScript(classId, armed, flying, fallback, firstTable))
            module = LoadFittingModule(fallback, kind);
        // A scripted unit is never handed out without a module: if the default fails too, the
        // whole unit is released.
        if (!module) {
            unit->Release();
            return nullptr;
        }
        unit->SetScript(module);
        // The design's name wins; a nameless design numbered -1 takes its type's display name, and
        // a nameless one with another number is left unnamed here.
        if (auto* scripted = dynamic_cast<CScriptedActive*>(unit)) {
            if (!design.name.IsEmpty())
                scripted->SetName(design.name);
            else if (design.number == -1)
                scripted->SetName(CString(GetObjectTypeDisplayName(design).c_str()));
        }
        module->Release();
    }
    // Runs after equipment and script are in place, so whatever OnCreate does sees the complete
    // unit.
    unit->OnCreate();
    return unit;
}
