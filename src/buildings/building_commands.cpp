// The command panel of a building: the entries it offers in its present state, appended to the list the game
// view gathers from the selection. Labels are translated when the panel is built; the labels of the
// autodestruction, power and light buttons show the state that pressing them changes.
#include "buildings/building.h"

#include "buildings/building_owner_services.h"
#include "foundation/translation.h"
#include "objectclasses/weapon.h"
#include "objectclasses/weapon_state_services.h"
#include "objects/command_list.h"
#include "objects/record_field.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "vehicles/order_icons.h"
#include "world/world.h"

#include <string>

namespace {

// Marks a slot word of the type record as a shield slot; CanChangeEquipment passes over such words
// when it looks for a weapon slot.
constexpr uint32_t kShieldSlotBit = 0x40000000;

CString Translated(const std::string& key)
{
    return CString(Translate(key.c_str()));
}

// Builds the text keys from the label: "PowerOn" gives translateCommandPowerOn for the name and
// translateCommandPowerOnDescription for the description. A description passed in is a complete
// key and replaces the second one.
void Add(CCommandList& list, int32_t code, const char* label, int32_t argument = 0, const char* description = nullptr)
{
    const std::string key = std::string("translateCommand") + label;
    CCommandEntry entry;
    entry.code = code;
    entry.anyFlag = 1;
    entry.name = Translated(key);
    entry.argument = argument;
    entry.icon = OrderIconOf(code);
    entry.description = Translated(description ? std::string(description) : key + "Description");
    list.Add(entry);
}

// Some weapon in the slots, or mounted on an item in them, passes the test.
template <class Test> bool AnyWeapon(CActive& active, Test&& test)
{
    // The item in a slot is tested first, then whatever sits in its own slot 0, so a weapon
    // carried on a turret-like item is found as well. Empty slots are skipped.
    for (CGameObject* item : active.equipment) {
        if (!item)
            continue;
        if (auto* weapon = dynamic_cast<CWeapon*>(item); weapon && test(*weapon))
            return true;
        if (auto* mounted = dynamic_cast<CWeapon*>(item->GetEquipment(0)); mounted && test(*mounted))
            return true;
    }
    return false;
}

// The translated text is a format with one integer. It comes from a language file, so it is never handed to
// printf: its first integer conversion takes the number and "%%" stays a percent sign; anything else is copied.
CString FormatCount(const char* format, int32_t value)
{
    std::string out;
    // Allows a single replacement: "%d s (%d)" with 7 gives "7 s (%d)". A null format gives an
    // empty string.
    bool used = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[0] == '%' && (p[1] == 'd' || p[1] == 'i' || p[1] == 'u') && !used) {
            out += std::to_string(value);
            used = true;
            ++p;
        } else {
            out += *p;
        }
    }
    return CString(out.c_str());
}

bool IsFactoryType(uint32_t type)
{
    return type == kCivilFactory || type == kMilitaryFactory || type == kShipyard || type == kCombinedFactory;
}

} // namespace

// A weapon slot is a non-zero word among 27 to 30 without the shield bit, and one is enough.
// Without any, an available upgrade or a shieldGenerator other than -1 still allows the change.
bool CBuilding::CanChangeEquipment()
{
    if (buildingType == kConstructionSite || buildingType == kCarriedBuilding)
        return false;
    if (const CRecordField* record = GetTypeRecord())
        for (int n = 27; n <= 30; ++n) {
            const uint32_t word = uint32_t(record->Word(n));
            if (word != 0 && !(word & kShieldSlotBit))
                return true;
        }
    return IsEquipmentUpgradeAvailable() || shieldGenerator != -1;
}

// Entries appear in the order they are added. The early returns cut the list short by type: plain
// add-ons and carried buildings get nothing, and construction sites only the first entries.
void CBuilding::BuildCommandList(CCommandList& list)
{
    if (buildingType == kPlainAddOn || buildingType == kCarriedBuilding)
        return;

    if (destroyFlags & 1) {
        // The countdown is divided by the game rate to give the number shown, so 95 at a rate of
        // 20 shows 4. The 1 stands in for a zero rate, which cannot be a divisor.
        const int32_t rate = GameRate.load() ? int32_t(GameRate.load()) : 1;
        CCommandEntry entry;
        // The running countdown uses the same code as the start button, so one command both starts
        // and cancels. The entry is filled in by hand because its name contains a number, which
        // Add cannot supply.
        entry.code = 259;
        entry.anyFlag = 1;
        entry.name = FormatCount(Translate("translateBuildingAutodestructionProgress"), destroyCountdown / rate);
        entry.icon = OrderIconOf(259);
        entry.description = Translated("translateCommandAutodestructionCancelDescription");
        list.Add(entry);
    } else {
        Add(list, 259, "Autodestruction");
    }
    if (buildingType != kTransportCenter)
        Add(list, 258, powerSwitch ? "PowerOn" : "PowerOff");
    // A construction site stops here, with autodestruction and power as its only commands.
    if (buildingType == kConstructionSite)
        return;

    Add(list, 44, lightMode == 0 ? "LightAuto" : lightMode == 2 ? "LightOff" : "LightOn");
    // One weapon in a state other than 1 or 9 is enough for the entry, as is a busy weapon.
    if (HasBusyWeapon(*this) || AnyWeapon(*this, [](CWeapon& weapon) {
            const int32_t state = GetWeaponState(weapon);
            return state != 1 && state != 9;
        }))
        Add(list, 8, "Attack");
    if (CanChangeEquipment())
        Add(list, 140, "ChangeWeapon");
    if (IsEquipmentUpgradeAvailable())
        Add(list, 257, "UpgradeAllWeapons");
    // Offered only if at least one weapon carries the kWeaponSupplied flag, whether it sits in a
    // slot or on an item in one.
    if (AnyWeapon(*this, [](CWeapon& weapon) { return (weapon.weaponFlags & kWeaponSupplied) != 0; }))
        Add(list, 26, "SendSupplyRequest");
    if (buildingType == kResearchCenter) {
        Add(list, 138, "Construction");
        Add(list, 139, "Research");
    }
    if (IsFactoryType(buildingType)) {
        Add(list, 260, productionMode == 1 ? "ProductionContinuous" : "ProductionNormal");
        Add(list, 251, "SetDestination");
        Add(list, 144, "ShowDestination");
    }
    // The command is reachable from both sides: from the control building once it has an add-on,
    // and from the add-on while it has a host. Both share the description of the ordinary attack.
    if (((buildingType == kBallisticControl || buildingType == kPlasmaControl) && addOns.GetSize() > 0) ||
        ((buildingType == kSiloAddOn || buildingType == kPlasmaCannonAddOn) && hostBuilding))
        Add(list, 248, "Attack", 0, "translateCommandAttackDescription");
    if (buildingType == kPowerPlant || buildingType == kSolarPowerPlant || buildingType == kBallisticControl ||
        buildingType == kPlasmaControl) {
        const CRecordField* record = GetTypeRecord();
        // CanAddAddOn may release a finished pending site, so building the panel can change the
        // host. It comes last in the condition and is not called when the record names no add-on
        // type.
        if (record && record->Word(kBuildingWordAddOnType) != -1 && CanAddAddOn()) {
            const char* label = buildingType == kPowerPlant         ? "AddGenerator"
                                : buildingType == kSolarPowerPlant  ? "AddSolarBattery"
                                : buildingType == kBallisticControl ? "AddSilos"
                                                                    : "AddPlasmaCannon";
            Add(list, 249, label);
        }
    }
    if (buildingType == kTeleport) {
        Add(list, 250, "SetTeleportDestination");
        // Without a linked building there is no destination to show, so only the command for
        // setting one appears.
        if (linkedBuilding)
            Add(list, 145, "ShowTeleportDestination");
        Add(list, 251, "SetDestination");
        Add(list, 144, "ShowDestination");
    }
    if (buildingType == kPassage) {
        Add(list, 251, "SetDestination");
        Add(list, 144, "ShowDestination");
    }
    if (buildingType == kSupplyCenter) {
        Add(list, 251, "SetSuppliersLandingZone");
        Add(list, 144, "ShowSuppliersLandingZone");
        // The label follows the present setting: 1 gives average, 2 gives quick, and any other
        // value falls to slow.
        Add(list, 252,
            suppliersResponse == 1   ? "SetSuppliersResponseAverage"
            : suppliersResponse == 2 ? "SetSuppliersResponseQuick"
                                     : "SetSuppliersResponseSlow");
    }
    if (buildingType == kTransportCenter) {
        // With a single transport centre there is nothing to choose between, so the switch is left
        // out.
        if (player && CountTransportCenters(*player) > 1)
            Add(list, 253, isCurrentTransportCentre ? "TransportCenterActive" : "TransportCenterInactive");
        // Only the current centre may call the transporter, and only while it is away.
        if (isCurrentTransportCentre && player && IsTransporterAway(*player, this))
            Add(list, 269, "CallTransporter");
        Add(list, 251, "SetDestination");
        Add(list, 144, "ShowDestination");
    }
    // All the conditions must hold together: an allied controller, at most one session world, and
    // an owner who allows money to go to allies.
    if ((buildingType == kRefinery || buildingType == kMineWithRefinery) && player && player->HasAlliedController() &&
        CountSessionWorlds() <= 1 && player->GetOwner() && player->GetOwner()->giveMoneyToAllies)
        Add(list, 143, "GiveMoney");
    if (buildingType == kResourceTransportBase || buildingType == kMineWithTransportBase) {
        // Stored resources and deposited money are added up, so either of them alone is enough to
        // call the transporter.
        if (resources + depositedMoney > 0)
            Add(list, 270, "CallResourceTransporter");
        Add(list, 254, "GetMoneyToResourceTransportBase");
    }
    if (buildingType == kSpaceStation) {
        Add(list, 255, "GetMoneyToSpaceStation");
        Add(list, 256, "PutMoneyFromSpaceStation");
    }
    if (buildingType == kHeadquarters) {
        // With no area chosen the free ones are offered; once a slot is set, only the stop command
        // remains.
        if (headquartersSlot == 255) {
            static const char* const kAreas[4] = {"HeadquatersAIResearches", "HeadquatersAIConstructions",
                                                  "HeadquatersAICannonsAuto", "HeadquatersAIDefence"};
            const uint8_t taken = player ? player->blockedFeatures : 0;
            // Each area has one bit, which is also the argument of its command. If blockedFeatures
            // is 5, areas 0 and 2 are left out and areas 1 and 3 are offered with arguments 2 and
            // 8.
            for (int i = 0; i < 4; ++i)
                if (!(taken & (1 << i)))
                    Add(list, 271, kAreas[i], 1 << i);
        } else {
            Add(list, 272, "HeadquatersAIStop");
        }
    }
    if (buildingType == kWeatherControl) {
        const CWorld* world = player ? player->GetWorld() : nullptr;
        // The storm commands and clearing the sky need work state 37. Clearing also needs a world
        // that has weather at the moment.
        if (workState == 37) {
            if (IsClimate1To3())
                Add(list, 264, "RainStorm");
            if (IsClimate5To7())
                Add(list, 265, "MeteorRain");
            if (world && world->HasWeather())
                Add(list, 267, "ClearSky");
        }
        // Rain, snow and wind are offered in state 36 as well, but only from a counter of 9000
        // upwards: at 8999 they are absent. Each then depends on its own climate test.
        if ((workState == 36 || workState == 37) && workCounter >= 9000) {
            if (IsClimate1To3())
                Add(list, 262, "Rain");
            if (IsClimate0())
                Add(list, 263, "Snow");
            if (IsNotClimate7())
                Add(list, 266, "Wind");
        }
    }
}
