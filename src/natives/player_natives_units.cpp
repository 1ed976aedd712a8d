// Units that scripts make for a side from type names: the design is checked against the chassis's slots and
// shield line before the unit is made, then placed near the cell (or on it), its script running event 3 as it
// is made. Every failure answers none without a report.
#include "ai/ai_player.h"
#include "natives/player_native_calls.h"
#include "natives/player_natives.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "shell/session_console.h"

#include <algorithm>

using namespace player_natives;

namespace {

constexpr uint32_t kPlayerNativesUnitsUnitKind = 0xC00101;
constexpr int32_t kUnitScriptFileId = 6145; // "Units\%s.eco" in the scripts folder
// Words of the type records.
constexpr int kShieldSectionWord = 25;
constexpr int kShieldTopWord = 26;
constexpr int kFirstSlotWord = 27;
constexpr int kMountWord = 15;
constexpr int kCarriesWord = 16;

// Fills one slot of the design; false when the names do not fit the chassis's slot.
bool FitSlot(CUnitDesign& design, int32_t chassis, int slot, const char* equipment, const char* subEquipment)
{
    const int32_t slotMask = ParDatabase().GetRecordWord(chassis, kFirstSlotWord + slot);
    if (slotMask == 0)
        return equipment == nullptr && subEquipment == nullptr;
    const int32_t equipmentId = equipment ? ParDatabase().FindId(equipment) : -1;
    if (equipmentId == -1 || !IsMountCompatible(ParDatabase().GetRecordWord(equipmentId, kMountWord), slotMask))
        return false;
    design.places[slot].equipment = equipmentId;
    if (ParDatabase().GetRecordWord(equipmentId, kCarriesWord) == 0)
        return subEquipment == nullptr;
    const int32_t subId = subEquipment ? ParDatabase().FindId(subEquipment) : -1;
    if (subId == -1)
        return false;
    design.places[slot].subEquipment = subId;
    return true;
}

// The names of a call's six text arguments from word `first` on: script, chassis, equipment 1 and 2,
// sub-equipment 1 and 2; none for a missing text.
struct SUnitNames
{
    std::string text[6];
    bool given[6] = {};
    const char* Get(int i) const { return given[i] ? text[i].c_str() : nullptr; }
};

SUnitNames ReadNames(const SScriptNativeCall& call, uint32_t first)
{
    SUnitNames names;
    for (int i = 0; i < 6; ++i)
        names.given[i] = Text(call, first + uint32_t(i), names.text[i]);
    return names;
}

CGameObject* MakeFromNames(CWorldPlayer* part, const SUnitNames& n, int32_t shieldLevel)
{
    return CreateUnitFromNames(part, n.Get(0), n.Get(1), n.Get(2), n.Get(3), n.Get(4), n.Get(5), shieldLevel);
}

// Hands the script the unit when it stands on the grid; otherwise the creation's reference was the last.
uint32_t Settle(CGameObject* unit)
{
    const uint32_t handle = (unit->flags & kGameObjectOnMap) ? ScriptHandles().FromObject(unit) : 0;
    ReleaseAfterScriptCall(unit);
    return handle;
}

CGameObject* PlaceNearTwice(CWorldPlayer* part, CGameObject* unit, int32_t layer, int32_t x, int32_t y)
{
    CAIPlayer* ai = part->GetController();
    if (ai && !ai->PlaceNear(unit, layer, x, y))
        ai->PlaceNear(unit, layer, x, y);
    return unit;
}

uint32_t CreateUnit(const SScriptNativeCall& call, int32_t shieldLevel)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return 0;
    CGameObject* unit = MakeFromNames(part, ReadNames(call, 4), shieldLevel);
    if (!unit)
        return 0;
    return Settle(PlaceNearTwice(part, unit, Int(call, 3), Int(call, 1), Int(call, 2)));
}

uint32_t NativeCreateUnit(const SScriptNativeCall& call)
{
    return CreateUnit(call, -1);
}

uint32_t NativeCreateUnitShielded(const SScriptNativeCall& call)
{
    return CreateUnit(call, Int(call, 10));
}

uint32_t NativeCreateUnitAtCell(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return 0;
    CGameObject* unit = MakeFromNames(part, ReadNames(call, 4), -1);
    if (!unit)
        return 0;
    unit->MoveToCell(Int(call, 1), Int(call, 2), Int(call, 3), 0, 1);
    return Settle(unit);
}

uint32_t NativeCreateDefaultUnit(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptErrorIII("CreateDefaultUnit", 0, Int(call, 1), Int(call, 2), Int(call, 3)), 0;
    const char* chassis = nullptr;
    const char* equipment = nullptr;
    switch (part->GetOwner()->race) {
    case 1:
        chassis = "AURUBU1";
        break;
    case 2:
        chassis = "KORUBU1";
        break;
    case 3:
        chassis = "SELUOB1";
        equipment = "SELSOB1";
        break;
    default:
        return 0;
    }
    CGameObject* unit = CreateUnitFromNames(part, nullptr, chassis, equipment, nullptr, nullptr, nullptr, -1);
    if (unit)
        Settle(PlaceNearTwice(part, unit, Int(call, 3), Int(call, 1), Int(call, 2)));
    return 0;
}

SCRIPT_NATIVE_BINDING(424, NativeCreateDefaultUnit);
SCRIPT_NATIVE_BINDING(426, NativeCreateUnitAtCell);
SCRIPT_NATIVE_BINDING(1136, NativeCreateUnit);
SCRIPT_NATIVE_BINDING(1228, NativeCreateUnitShielded);

} // namespace

CGameObject* CreateUnitFromNames(CWorldPlayer* part, const char* script, const char* chassis, const char* equipment1,
                                 const char* equipment2, const char* subEquipment1, const char* subEquipment2,
                                 int32_t shieldLevel)
{
    const int32_t chassisId = chassis ? ParDatabase().FindId(chassis) : -1;
    if (chassisId == -1)
        return nullptr;
    CUnitDesign design;
    design.chassis = chassisId;
    // Only a name inside the unit scripts' folder becomes a file name; any other counts as unknown.
    if (script && IsNameInsideFolder(script)) {
        const plat::Guid guid = LoadResStringV(kUnitScriptFileId, nullptr, script);
        guid.ToBytes(design.scriptIdentity);
    }
    if (!IsKindOf(static_cast<uint32_t>(ParDatabase().GetRecordWord(chassisId, 0)), kPlayerNativesUnitsUnitKind))
        return nullptr;
    if (ParDatabase().GetRecordWord(chassisId, kShieldSectionWord) != -1 && shieldLevel >= 0)
        design.shieldGenerator = std::min(shieldLevel, ParDatabase().GetRecordWord(chassisId, kShieldTopWord));
    if (!FitSlot(design, chassisId, 0, equipment1, subEquipment1) ||
        !FitSlot(design, chassisId, 1, equipment2, subEquipment2))
        return nullptr;
    return CreateObjectFromDesign(design, part);
}
