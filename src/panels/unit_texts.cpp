/*
 * Turns game objects, platoons, transporters and orders into the translated text the panels show.
 * For units and platoons the work has two steps: a Gather function reads the live object into a
 * plain value struct, and a Write function turns that struct into a fixed array of lines without
 * touching the object. In those structs -1 marks a value that does not apply, and its line is left
 * out. Names, transporter texts and order lines are built directly in one call.
 */
#include "panels/unit_texts.h"

#include "buildings/building.h"
#include "objects/active.h"
#include "objects/command_list.h"
#include "players/world_player.h"
#include "vehicles/harvester_vehicle.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "world/resource_field.h"
#include "world/world.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include <string>

#include "foundation/translation.h"
#include "panels/format_text.h"
#include "shell/saved_game.h"

namespace {

CString Translated(const char* key)
{
    return TranslateKey(key);
}

CString Formatted(const char* key, int32_t value)
{
    CString out;
    FormatTranslatedPrintf(out, key, {value});
    return out;
}

constexpr uint32_t kBuildingConstructionSite = 26;

} // namespace

// The translation key is "translate" followed by the record's name, so a record named Tank would
// look up translateTank. An unknown type, a nameless record or a missing translation gives an
// empty string, not the key.
CString TranslatedTypeName(int32_t typeId)
{
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    CString name;
    if (record == nullptr || record->GetName() == nullptr ||
        !TryTranslate(name, (std::string("translate") + record->GetName()).c_str()))
        return CString();
    return name;
}

// The order of the casts decides the name: platoons use their display name, buildings their type,
// scripted units their own name, and anything else its type. Null gives an empty string.
CString GetObjectName(CGameObject* object)
{
    if (object == nullptr)
        return CString();
    if (auto* platoon = dynamic_cast<CPlatoon*>(object)) {
        CString name;
        platoon->GetDisplayName(name);
        return name;
    }
    if (auto* building = dynamic_cast<CBuilding*>(object)) {
        CGameObject* held = building->baseBuilding;
        // A construction site goes by the name of the building it holds. Without a held building,
        // or with an invalid type id, it falls back to its own type name.
        if (building->buildingType == kBuildingConstructionSite && held != nullptr &&
            ParDatabase().IsValidId(held->GetTypeId()))
            return TranslatedTypeName(held->GetTypeId());
        return TranslatedTypeName(object->GetTypeId());
    }
    if (auto* scripted = dynamic_cast<CScriptedActive*>(object))
        return scripted->GetName();
    return TranslatedTypeName(object->GetTypeId());
}

// Containers are rounded up, so a partly filled one earns the full price. With 8 resources per
// container, a total of 17 gives (17 + 7) / 8 = 3 containers, and a total of 0 gives none.
int32_t ResourceMoney(int32_t total)
{
    // A container size of 0 or less would divide by zero: a whole field then counts as one container.
    const int32_t perContainer = ResourcesPerContainer() > 0 ? ResourcesPerContainer() : (total > 0 ? total : 1);
    // The sum is widened to 64 bits because adding perContainer to a large total could overflow 32
    // bits.
    const int64_t containers = (int64_t(total) + perContainer - 1) / perContainer;
    return int32_t(containers * MoneyPerContainer());
}

// Lines are filled from the top without gaps, and the unused ones stay empty. The order is also
// the priority: once the array is full, later entries are dropped. An active unit of one's own
// with shield, damage, ammunition and range uses hit points, shield, armour, damage, ammunition
// and range, which makes six and leaves no room for resources.
void WriteUnitLines(const UnitValues& v, bool own, CString (&lines)[kUnitLines])
{
    for (CString& line : lines)
        line = "";
    int32_t next = 0;
    auto add = [&](const CString& text) {
        if (next < kUnitLines)
            lines[next++] = text;
    };
    if (v.disabled == 2)
        add(Translated("translateInterfaceUnitComplitelyDisabled"));
    else if (v.disabled == 1)
        add(Translated("translateInterfaceUnitDisabled"));
    add(Formatted("translateUnitsHPFormat", v.hitPoints));
    // A disabled unit with damage, range and ammunition drops the shield line so that six lines suffice.
    if (v.maxShield > 0 && (v.disabled == 0 || v.damage == -1 || v.range == -1 || v.ammunition == -1))
        add(Formatted("translateUnitsShieldFormat", v.shield));
    // For units of other players only the disabled state, hit points and shield are revealed.
    if (!own)
        return;
    add(Formatted("translateUnitsArmourFormat", v.armour));
    if (v.damage != -1)
        add(Formatted("translateUnitsDamageFormat", v.damage));
    if (v.ammunition != -1)
        add(Formatted("translateUnitsAmmoFormat", v.ammunition));
    if (v.range != -1)
        add(Formatted("translateUnitsRangeFormat", v.range));
    // The room check comes first so that the money is not worked out for a line that would be
    // dropped.
    if (v.resources != -1 && next < kUnitLines)
        add(Formatted("translateUnitsResourcesFormat", ResourceMoney(v.resources)));
}

// Unlike the unit lines, these have fixed places: without damage the third line stays empty.
void WritePlatoonLines(const PlatoonValues& v, CString (&lines)[kUnitLines])
{
    for (CString& line : lines)
        line = "";
    lines[0] = Formatted("translateUnitsCountFormat", v.count);
    lines[1] = Formatted("translateUnitsTotalHPFormat", v.hitPoints);
    if (v.damage != -1)
        lines[2] = Formatted("translateUnitsTotalDamageFormat", v.damage);
}

// The first line appears only in states 3, 4 and 5; other states start with the unit count. The
// parts are joined by line breaks, with none after the money line, so the text has two or three
// lines.
CString TransporterText(int32_t state, int32_t aboard, int32_t capacity, int32_t money, bool wide)
{
    CString text;
    if (state == 3 || state == 5)
        text = Translated(wide ? "translateTransporterWaitingLong" : "translateTransporterWaitingShort") + "\n";
    else if (state == 4)
        text = Translated(wide ? "translateTransporterUnloadingLong" : "translateTransporterUnloadingShort") + "\n";
    CString line;
    FormatTranslatedPrintf(line, wide ? "translateTransporterCountUnitsLong" : "translateTransporterCountUnitsShort",
                           {aboard, capacity});
    text += line;
    text += "\n";
    FormatTranslatedPrintf(line, wide ? "translateTransporterMoneyInsideLong" : "translateTransporterMoneyInsideShort",
                           {money});
    text += line;
    return text;
}

const char* TabTipKey(int32_t kind)
{
    switch (kind) {
    case 1:
        return "translateTabUnitsTip";
    case 2:
        return "translateTabBuildTip";
    case 3:
        return "translateTabBuildingsTip";
    case 5:
        return "translateTabSelectionTip";
    // Covers kind 4, the platoons page, and any kind not listed above.
    default:
        return "translateTabPlatoonsTip";
    }
}

namespace {

constexpr int32_t kArmourWord = 16;
constexpr int32_t kCompletelyDisabled = 0x400;

// Keeps the low 16 bits as an unsigned number: 65541 becomes 5, and -1 becomes 65535.
int32_t UnitTextsLow16(int32_t value)
{
    return int32_t(uint16_t(value));
}

} // namespace

// Null yields the struct's defaults. Damage and range are read only from active objects, while
// ammunition and resources are set only where they apply, so the defaults must stand for "not
// applicable" to WriteUnitLines.
UnitValues GatherUnitValues(CGameObject* object)
{
    UnitValues v;
    if (object == nullptr)
        return v;
    auto* active = dynamic_cast<CActive*>(object);
    // The electronics value is compared as a whole, not as a bit, and this state takes precedence
    // over the suspended flag.
    if (active != nullptr && active->electronics == kCompletelyDisabled)
        v.disabled = 2;
    else if (object->flags & kGameObjectSuspended)
        v.disabled = 1;
    v.hitPoints = UnitTextsLow16(object->GetHP());
    v.shield = UnitTextsLow16(object->GetShield());
    v.maxShield = UnitTextsLow16(object->GetMaxShield());
    v.armour = object->typeRecord != nullptr ? object->typeRecord->Word(kArmourWord) : 0;
    if (active != nullptr) {
        v.damage = active->GetWeaponsValue();
        v.range = active->GetWeaponRange();
    }
    // The maximum decides whether ammunition is shown, so a unit that has run out still reports 0
    // instead of losing its line.
    if (UnitTextsLow16(object->GetMaxAmmo()) != 0)
        v.ammunition = UnitTextsLow16(object->GetAmmo());
    if (auto* harvester = dynamic_cast<CVehicle4C00101*>(object); harvester != nullptr && harvester->HasPointA()) {
        const CPoint3 point = harvester->GetPointA();
        CWorldPlayer* part = harvester->GetPlayer();
        CWorld* world = part != nullptr ? part->GetWorld() : nullptr;
        // The field at the harvester's point is summed within the world's bounds. A harvester with
        // a point but no player or world reports 0, which still counts as a value to show.
        v.resources = world != nullptr
                          ? SumResourceField(point.x, point.y, world->left, world->top, world->right, world->bottom)
                          : 0;
    }
    return v;
}

PlatoonValues GatherPlatoonValues(CGameObject* object)
{
    PlatoonValues v;
    auto* platoon = dynamic_cast<CPlatoon*>(object);
    if (platoon == nullptr)
        return v;
    // The count includes entries without a unit, although those add nothing to the sums below.
    v.count = platoon->GetUnitCount();
    bool anyDamage = false;
    int32_t damage = 0;
    for (int32_t i = 0; i < v.count; ++i) {
        CActive* unit = platoon->GetMemberEntry(i).unit;
        if (unit == nullptr)
            continue;
        v.hitPoints += UnitTextsLow16(unit->GetHP());
        v.maxHitPoints += UnitTextsLow16(unit->GetMaxHP());
        const int32_t d = unit->GetWeaponsValue();
        // Unarmed members answer -1 and must not be added. Values of 10, -1 and 5 total 15; if
        // every member answers -1, the platoon's damage is -1 as well.
        if (d != -1) {
            damage += d;
            anyDamage = true;
        }
    }
    v.damage = anyDamage ? damage : -1;
    return v;
}

// The command list supplies the wording, with the argument text preferred over the plain name, and
// the order's descriptor decides which arguments follow it. Coordinates are shown relative to the
// origin (ox, oy).
CString FormatOrderLine(const COrder& order, const CCommandList* commands, int32_t ox, int32_t oy)
{
    const int32_t code = order.code;
    const int32_t index = commands != nullptr ? commands->Find(code) : -1;
    CString name;
    if (index >= 0) {
        const CCommandEntry& entry = (*commands)[index];
        name = !entry.argumentText.IsEmpty() ? entry.argumentText : entry.name;
    } else {
        name = Translated("translateCommandDefault");
    }
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    // Without a descriptor the arguments cannot be interpreted, so the default text replaces even
    // a name found in the command list.
    if (descriptor == nullptr)
        return Translated("translateCommandDefault");
    CString line;
    const int32_t x1 = order.args[0] - ox, y1 = order.args[1] - oy;
    switch (descriptor->argumentKind) {
    case OrderArgumentObject: {
        CGameObject* target = order.GetTarget();
        // The order's target may be gone; the command name then stands alone.
        if (target == nullptr)
            return name;
        if (dynamic_cast<CActive*>(target) != nullptr) {
            auto* scripted = dynamic_cast<CScriptedActive*>(target);
            const CString targetName = scripted != nullptr ? scripted->GetName() : TranslatedTypeName(target->typeId);
            FormatTranslatedPrintf(line, "translateCommandFormatObject", {name, targetName});
        } else {
            // Object positions are 256 times finer than the order's coordinates, so they are
            // divided before the origin is subtracted: a position of 2560 with an origin of 2
            // shows as 8.
            FormatTranslatedPrintf(line, "translateCommandFormatPoint",
                                   {name, target->position.x / 256 - ox, target->position.y / 256 - oy});
        }
        return line;
    }
    case OrderArgumentTypeAtPoint:
        if (ParDatabase().IsValidId(order.typeId)) {
            FormatTranslatedPrintf(line, "translateCommandFormatObjectAtPoint",
                                   {name, TranslatedTypeName(order.typeId), x1, y1});
            return line;
        }
        // An invalid type id leaves only the point to show.
        [[fallthrough]];
    case OrderArgumentPoint:
        FormatTranslatedPrintf(line, "translateCommandFormatPoint", {name, x1, y1});
        return line;
    case OrderArgumentTwoPoints:
        FormatTranslatedPrintf(line, "translateCommandFormatTwoPoints",
                               {name, x1, y1, order.args[3] - ox, order.args[4] - oy});
        return line;
    default:
        return name;
    }
}
