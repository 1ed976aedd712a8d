#include "panels/unit_texts.h"

#include "buildings/building.h"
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

CString TranslatedTypeName(int32_t typeId)
{
    const CTypeRecord* record = ParDatabase().GetRecord(typeId);
    CString name;
    if (record == nullptr || record->GetName() == nullptr ||
        !TryTranslate(name, (std::string("translate") + record->GetName()).c_str()))
        return CString();
    return name;
}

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
        if (building->buildingType == kBuildingConstructionSite && held != nullptr &&
            ParDatabase().IsValidId(held->GetTypeId()))
            return TranslatedTypeName(held->GetTypeId());
        return TranslatedTypeName(object->GetTypeId());
    }
    if (auto* scripted = dynamic_cast<CScriptedActive*>(object))
        return scripted->GetName();
    return TranslatedTypeName(object->GetTypeId());
}

int32_t ResourceMoney(int32_t total)
{
    // A container size of 0 or less would divide by zero: a whole field then counts as one container.
    const int32_t perContainer = ResourcesPerContainer() > 0 ? ResourcesPerContainer() : (total > 0 ? total : 1);
    const int64_t containers = (int64_t(total) + perContainer - 1) / perContainer;
    return int32_t(containers * MoneyPerContainer());
}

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
    if (!own)
        return;
    add(Formatted("translateUnitsArmourFormat", v.armour));
    if (v.damage != -1)
        add(Formatted("translateUnitsDamageFormat", v.damage));
    if (v.ammunition != -1)
        add(Formatted("translateUnitsAmmoFormat", v.ammunition));
    if (v.range != -1)
        add(Formatted("translateUnitsRangeFormat", v.range));
    if (v.resources != -1 && next < kUnitLines)
        add(Formatted("translateUnitsResourcesFormat", ResourceMoney(v.resources)));
}

void WritePlatoonLines(const PlatoonValues& v, CString (&lines)[kUnitLines])
{
    for (CString& line : lines)
        line = "";
    lines[0] = Formatted("translateUnitsCountFormat", v.count);
    lines[1] = Formatted("translateUnitsTotalHPFormat", v.hitPoints);
    if (v.damage != -1)
        lines[2] = Formatted("translateUnitsTotalDamageFormat", v.damage);
}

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
    default:
        return "translateTabPlatoonsTip";
    }
}
