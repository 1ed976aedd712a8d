/*
 * Keeps the status lines under the displayed building up to date. UpdateBuildingText drives it:
 * CollectBuildingStatus reads the building into a cache of values, and when it reports a change,
 * BuildingStatusText builds the lines from that cache without touching the building again. Both
 * functions must agree on what each slot means for a kind, so a case changed in one needs the
 * matching change in the other. PairText supplies the long and short translations and keeps them
 * until ResetBuildingStatusTexts.
 */
#include "panels/building_status_text.h"

#include "buildings/building.h"
#include "foundation/translation.h"
#include "objects/record_field.h"
#include "panels/format_text.h"
#include "panels/interface_panel.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr int kWordPowerNeed = 53;
constexpr int kWordCapacity = 56;
constexpr int kWordFlags = 61;
constexpr uint32_t kChargingState = 39;
constexpr uint32_t kWeatherCharging = 36;
constexpr uint32_t kWeatherReady = 37;

// Long key -> (long text, short text), translated together on first use.
std::unordered_map<std::string, std::pair<CString, CString>>& PairTexts()
{
    static std::unordered_map<std::string, std::pair<CString, CString>> texts;
    return texts;
}

// longKey must end in "Long", since its last four characters are replaced unchecked:
// "translateBuildingPowerOnLong" gives "translateBuildingPowerOnShort". The returned reference
// survives later insertions, which do not move an unordered_map's elements, but not
// ResetBuildingStatusTexts.
const CString& PairText(const char* longKey, bool wide)
{
    auto [it, made] = PairTexts().try_emplace(longKey);
    if (made) {
        std::string shortKey(longKey);
        shortKey.replace(shortKey.size() - 4, 4, "Short");
        it->second = {TranslateKey(longKey), TranslateKey(shortKey.c_str())};
    }
    return wide ? it->second.first : it->second.second;
}

// The one-form keys (headquarters, landing time) are translated every time: they are few and short.
void AppendLine(CString& text, const CString& line)
{
    text += line;
    text += "\n";
}

// For texts that take no values: the translation does not go through the formatter, so a percent
// sign in it comes out as written.
void AppendAsIs(CString& text, const char* longKey, bool wide)
{
    AppendLine(text, PairText(longKey, wide));
}

// A translation whose conversions do not fit the values shows the key in its form instead.
CString Formatted(const CString& format, const char* key, std::initializer_list<FormatArg> args)
{
    CString line;
    // The span borrows the array behind the initializer list, which lasts until the end of the
    // caller's full expression and so outlives this call.
    if (!FormatChecked(line, format.c_str(), std::span<const FormatArg>(args.begin(), args.size())))
        line = key;
    return line;
}

// longKey serves twice: it finds the translation, and it is the line shown if the values do not
// fit. That line is the long key even when wide is false.
void AppendFormatted(CString& text, const char* longKey, bool wide, std::initializer_list<FormatArg> args)
{
    AppendLine(text, Formatted(PairText(longKey, wide), longKey, args));
}

// Picks one of three forms so that a zero part is left out: 45 gives seconds (45), 120 gives
// minutes (2), 95 gives both (1 and 35). Zero and negative values take the seconds form.
CString LandingTimeText(int32_t seconds)
{
    if (seconds < 60)
        return Formatted(TranslateKey("translateBuildingLandingTimeSec"), "translateBuildingLandingTimeSec", {seconds});
    if (seconds % 60 == 0)
        return Formatted(TranslateKey("translateBuildingLandingTimeMin"), "translateBuildingLandingTimeMin",
                         {seconds / 60});
    return Formatted(TranslateKey("translateBuildingLandingTimeMinSec"), "translateBuildingLandingTimeMinSec",
                     {seconds / 60, seconds % 60});
}

// Matches whole values, not single bits: 1, 2, 4 and 8 have their own text, while 0, -1 or a sum
// such as 3 gets the "Nothing" text.
const char* HeadquartersKey(int32_t status)
{
    switch (status) {
    case 1:
        return "translateHeadquatersStatusResearches";
    case 2:
        return "translateHeadquatersStatusConstructions";
    case 4:
        return "translateHeadquatersStatusCannons";
    case 8:
        return "translateHeadquatersStatusDefence";
    default:
        return "translateHeadquatersStatusNothing";
    }
}

bool IsPlantKind(uint32_t kind)
{
    return kind == kPowerPlant || kind == kSolarPowerPlant;
}

bool IsGeneratorKind(uint32_t kind)
{
    return kind == kGeneratorAddOn || kind == kSolarAddOn;
}

bool Working(const CBuilding& building)
{
    return building.active != 0 && !(building.flags & kGameObjectSuspended);
}

// Dead entries are removed from the list itself before it is counted, so asking for the count can
// shorten the building's own list.
int32_t LiveCount(CObjectArray* list)
{
    if (list == nullptr)
        return 0;
    DropDeadObjects(*list);
    return list->GetSize();
}

} // namespace

// References obtained from PairText are invalid afterwards. Text already on the page is not
// rebuilt here.
void ResetBuildingStatusTexts()
{
    PairTexts().clear();
}

// Each case writes only the slots its kind uses. Values are compared with whatever the cache
// holds, so the caller must set it to kStatusUnset when another building is shown; otherwise a
// value that happens to be equal would hide the change.
bool CollectBuildingStatus(CBuilding& building, int32_t (&cache)[kStatusValues])
{
    const uint32_t kind = building.buildingType;
    const CTypeRecord* record = building.GetTypeRecord();
    const int32_t capacity = record != nullptr ? record->Word(kWordCapacity) : 0;
    const bool needsPower = record != nullptr && record->Word(kWordPowerNeed) != 0;
    CPlayer* owner = building.player != nullptr ? building.player->GetOwner() : nullptr;
    bool changed = false;
    // Writes only on a difference and never puts changed back to false, so one altered slot among
    // several is enough.
    auto set = [&](int32_t slot, int32_t value) {
        if (cache[slot] != value) {
            cache[slot] = value;
            changed = true;
        }
    };
    // Generators return before the switch is read, as their text has no power line. Without a host
    // building the output is 0 even if the add-on itself is working.
    if (IsGeneratorKind(kind)) {
        const int32_t output = building.hostBuilding != nullptr && Working(building) ? building.GetPowerOutput() : 0;
        set(kStatusValue1, output);
        return changed;
    }
    // Plants have no power line either. For the other kinds this must stay ahead of the calls of
    // set, because changed is assigned here and not or-ed: placed later, it could wipe out an
    // earlier true.
    if (!IsPlantKind(kind)) {
        const int32_t on = building.powerSwitch != 0 ? 1 : 0;
        if (cache[kStatusSwitch] != on) {
            cache[kStatusSwitch] = on;
            // Switching a building that needs no power, or whose line never follows the switch, changes nothing.
            changed = needsPower && kind != kConstructionSite && kind != kPlainAddOn && kind != kCarriedBuilding;
        }
    }
    switch (kind) {
    case kPowerPlant:
    case kSolarPowerPlant:
        set(kStatusValue1, Working(building) ? building.GetPowerOutput() : 0);
        // Without capacity these two slots are not written. If they still hold kStatusUnset, which
        // is negative, the text's test for kStatusValue3 > 0 fails and the add-on line is left
        // out.
        if (capacity > 0) {
            set(kStatusValue2, building.GetAddOnCount());
            set(kStatusValue3, capacity);
        }
        set(kStatusValue4, building.GetChainTotal());
        set(kStatusValue5, building.GetPowerDemandInReach());
        break;
    // The stored energy is cached as a whole percentage, rounded down: 300 of 400 gives 30000 /
    // 400 = 75, and 2 of 3 gives 66. Changes within one percent therefore cause no new text.
    case kAccumulator:
        set(kStatusStateA, building.workState == kChargingState ? 1 : 0);
        // A type without capacity stores nothing: 0 rather than a division by zero.
        set(kStatusValue1, building.energyCapacity != 0
                               ? int32_t(uint32_t(building.storedEnergy) * 100u / uint32_t(building.energyCapacity))
                               : 0);
        break;
    // A building without an owner counts as having no units limit, so the text leaves that line
    // out.
    case kMilitaryFactory:
    case kShipyard:
    case kCombinedFactory:
        set(kStatusStateA, owner != nullptr ? owner->unitsLimitEnabled : 0);
        set(kStatusValue1, owner != nullptr ? owner->GetUnitsLimitLeft() : 0);
        break;
    case kSupplyCenter:
        set(kStatusValue1, LiveCount(building.suppliers));
        set(kStatusValue2, building.supplyRequests.GetSize());
        break;
    // The mine with a transport base shows two figures, so its resources go to the second slot,
    // whereas kResourceTransportBase keeps the same sum in the first.
    case kMine:
    case kMineWithRefinery:
    case kMineWithTransportBase:
        set(kStatusValue1, building.GetResourcesMoneyValue());
        if (kind == kMineWithTransportBase)
            set(kStatusValue2, building.resources + building.depositedMoney);
        break;
    case kRefinery:
        set(kStatusValue1, building.refineryContainers);
        break;
    case kResourceTransportBase:
        set(kStatusValue1, building.resources + building.depositedMoney);
        break;
    // The result is narrowed to a signed byte, so 255 is cached as -1 and gets the same text as 0.
    case kHeadquarters:
        set(kStatusValue1, int32_t(int8_t(building.GetHeadquartersSlot())));
        break;
    case kBallisticControl:
    case kPlasmaControl:
        set(kStatusValue1, building.GetAddOnCount());
        set(kStatusValue2, capacity);
        break;
    case kTeleport: {
        CGameObject* linked = building.GetLinkedBuilding();
        set(kStatusStateA, linked != nullptr ? 1 : 0);
        set(kStatusValue1, linked != nullptr ? linked->position.x >> 8 : 0);
        set(kStatusValue2, linked != nullptr ? linked->position.y >> 8 : 0);
        break;
    }
    case kPlasmaCannon:
        set(kStatusStateA, building.IsWeaponReady() ? 1 : 0);
        set(kStatusValue1, building.GetTimeToReady());
        break;
    // Without a host the text writes no line about the weapon, but readiness is still collected
    // and a change in it still counts.
    case kSiloAddOn:
    case kPlasmaCannonAddOn:
        set(kStatusStateA, building.hostBuilding != nullptr ? 1 : 0);
        set(kStatusStateB, building.IsWeaponReady() ? 1 : 0);
        if (kind == kPlasmaCannonAddOn)
            set(kStatusValue1, building.GetTimeToReady());
        break;
    // The percentage is read only while charging. In other states the slot keeps the last
    // percentage, which stays unseen because the text reads it only in that same state.
    case kWeatherControl:
        set(kStatusStateA, int32_t(building.GetWorkState()));
        if (building.GetWorkState() == kWeatherCharging)
            set(kStatusValue1, building.GetWeatherChargePercent());
        break;
    case kConstructionSite:
        set(kStatusValue1, building.totalCost - building.amountPaid);
        break;
    case kSpaceStation:
        set(kStatusValue1, building.resources + building.depositedMoney);
        set(kStatusValue2, building.GetOrbitMoneyNeeded());
        set(kStatusValue3, owner != nullptr ? owner->GetMoneySentToOrbit() : 0);
        break;
    // The landing time is read only while a transporter is coming. The text tests the same state
    // first, so an old time is not shown.
    case kTransportCenter:
        set(kStatusStateA, building.IsTransporterComing() ? 1 : 0);
        if (cache[kStatusStateA])
            set(kStatusValue1, building.GetTransporterLandingTime());
        break;
    default:
        break;
    }
    return changed;
}

// Reads nothing from the building, so the same arguments give the same lines as long as the
// translations stay. The power line comes first, then the lines of the kind. A kind without a case
// gets at most the power line, and the result can be empty.
CString BuildingStatusText(int32_t kind, const int32_t (&v)[kStatusValues], bool needsPower, int32_t flagByte,
                           bool wide)
{
    CString text;
    const int32_t value1 = v[kStatusValue1], value2 = v[kStatusValue2];
    // Plants return before the power line, whose slot is not collected for them.
    if (kind == kPowerPlant || kind == kSolarPowerPlant) {
        AppendFormatted(text, "translateBuildingPowerPlantPowerLong", wide, {value1});
        if (v[kStatusValue3] > 0)
            AppendFormatted(text,
                            kind == kPowerPlant ? "translateBuildingPowerPlantGeneratorLong"
                                                : "translateBuildingSolarBatteryLong",
                            wide, {value2, v[kStatusValue3]});
        AppendAsIs(text, "translateBuildingPowerPlantPowerSumLong", wide);
        AppendFormatted(text, "translateBuildingPowerPlantAvailableLong", wide, {v[kStatusValue4]});
        AppendFormatted(text, "translateBuildingPowerPlantNeededLong", wide, {v[kStatusValue5]});
        return text;
    }
    if (kind == kGeneratorAddOn || kind == kSolarAddOn) {
        AppendFormatted(text, "translateBuildingGeneratorPowerLong", wide, {value1});
        return text;
    }
    if (needsPower && kind != kPlainAddOn && kind != kCarriedBuilding)
        AppendAsIs(text, v[kStatusSwitch] ? "translateBuildingPowerOnLong" : "translateBuildingPowerOffLong", wide);
    const int32_t stateA = v[kStatusStateA];
    switch (kind) {
    case kAccumulator:
        // With the switch off, neither charging nor discharging is written, but the stored
        // percentage still is.
        if (v[kStatusSwitch])
            AppendAsIs(text,
                       stateA == 1 ? "translateBuildingAccumulatorChargingLong"
                                   : "translateBuildingAccumulatorDischargingLong",
                       wide);
        AppendFormatted(text, "translateBuildingAccumulatorEnergyLong", wide, {value1});
        break;
    case kMilitaryFactory:
    case kShipyard:
    case kCombinedFactory:
        if (stateA)
            AppendFormatted(text, "translateBuildingUnitsLimitLeftLong", wide, {value1});
        break;
    case kSupplyCenter:
        AppendFormatted(text, "translateBuildingSupplyCentersSuppliersLong", wide, {value1});
        if (value2)
            AppendFormatted(text, "translateBuildingSupplyCentersRequestsLong", wide, {value2});
        break;
    case kMine:
    case kMineWithRefinery:
    case kMineWithTransportBase:
        // 0 or less gives the fixed text; from 1 upwards the amount is written.
        if (value1 < 1)
            AppendAsIs(text, "translateBuildingMineExploitedLong", wide);
        else
            AppendFormatted(text, "translateBuildingMineMoneyLeftLong", wide, {value1});
        if (kind == kMineWithTransportBase)
            AppendFormatted(text, "translateBuildingTransportBaseResourcesLong", wide, {value2});
        break;
    case kRefinery:
        // Bit 0 or bit 4 of the flag byte selects the containers wording: 0x10 does, 0x02 does
        // not. The number written is the same either way.
        AppendFormatted(text,
                        (flagByte & 0x11) ? "translateBuildingRafineryContainersLong"
                                          : "translateBuildingRafineryResourcesLong",
                        wide, {value1});
        break;
    case kResourceTransportBase:
        AppendFormatted(text, "translateBuildingTransportBaseResourcesLong", wide, {value1});
        break;
    case kHeadquarters:
        AppendLine(text, TranslateKey(HeadquartersKey(value1)));
        break;
    case kBallisticControl:
        AppendFormatted(text, "translateBuildingBalisticControlLong", wide, {value1, value2});
        break;
    case kPlasmaControl:
        AppendFormatted(text, "translateBuildingPlasmaControlLong", wide, {value1, value2});
        break;
    case kTeleport:
        if (stateA)
            AppendAsIs(text, "translateBuildingTeleportConnectedLong", wide);
        else
            AppendFormatted(text, "translateBuildingTeleportNotConnectedLong", wide, {value1});
        break;
    case kPlasmaCannon:
        if (stateA)
            AppendAsIs(text, "translateBuildingPlasmaReadyLong", wide);
        else
            AppendFormatted(text, "translateBuildingPlasmaChargingLong", wide, {value1});
        break;
    case kSiloAddOn:
        if (stateA)
            AppendAsIs(text, v[kStatusStateB] ? "translateBuildingSilosReadyLong" : "translateBuildingSilosEmptyLong",
                       wide);
        break;
    case kPlasmaCannonAddOn:
        if (!stateA)
            break;
        if (v[kStatusStateB])
            AppendAsIs(text, "translateBuildingPlasmaReadyLong", wide);
        else
            AppendFormatted(text, "translateBuildingPlasmaChargingLong", wide, {value1});
        break;
    case kWeatherControl:
        // State A holds the raw work state here, not a yes or no. A state other than these two
        // adds no line.
        if (stateA == int32_t(kWeatherCharging))
            AppendFormatted(text, "translateBuildingWetherControlChargingLong", wide, {value1});
        else if (stateA == int32_t(kWeatherReady))
            AppendAsIs(text, "translateBuildingWetherControlReadyLong", wide);
        break;
    case kConstructionSite:
        AppendFormatted(text, "translateBuildingCopulaMoneyLong", wide, {value1});
        break;
    case kSpaceStation:
        AppendFormatted(text, "translateBuildingTransportBaseResourcesLong", wide, {value1});
        AppendFormatted(text, "translateBuildingSpaceStationNeededLong", wide, {value2});
        if (v[kStatusValue3] >= 1)
            AppendFormatted(text, "translateBuildingSpaceStationFromMissionsLong", wide, {v[kStatusValue3]});
        break;
    case kTransportCenter:
        if (stateA) {
            CString line = PairText("translateBuildingLandingTimeLong", wide);
            line += LandingTimeText(value1);
            AppendLine(text, line);
        }
        break;
    default:
        break;
    }
    return text;
}

void CInterfacePanel::UpdateBuildingText()
{
    auto* building = dynamic_cast<CBuilding*>(DisplayedObject());
    if (building == nullptr || building->buildingType == kCarriedBuilding)
        return;
    // The cache is already updated when this returns, so a change is reported only once. After a
    // true result the text has to be placed, or the page would stay behind until the next change.
    if (!CollectBuildingStatus(*building, shownStatus))
        return;
    const CTypeRecord* record = building->GetTypeRecord();
    const bool needsPower = record != nullptr && record->Word(kWordPowerNeed) != 0;
    const int32_t flagByte = record != nullptr ? record->Word(kWordFlags) & 0xFF : 0;
    CString text = BuildingStatusText(int32_t(building->buildingType), shownStatus, needsPower, flagByte, wide != 0);
    // The last line's newline would leave an empty line at the bottom, so it is cut off. An empty
    // text is passed on as it is.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '\n')
        text = text.Left(text.GetLength() - 1);
    PlaceTextItem(text);
}
