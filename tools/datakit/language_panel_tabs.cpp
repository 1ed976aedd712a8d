// The status lines the units page writes under one of the player's buildings, in their long and short forms, and
// the captions and category rows of the Buildings, Platoons and Selection tabs. The formats take the integers
// noted beside them, in that order; the others are shown as they stand.
#include "foundation/language_file.h"

// Fills the caller's list from two tables: one whose rows hold a key stem and two wordings and
// become two pairs each, and one whose rows hold a whole key and become one pair. The status lines
// with two forms come from the first; landing times, headquarters lines, tab captions and category
// rows come from the second. No number is filled in here, so a new wording must keep the count,
// type and order of the integers its format takes.
void AddPanelTabTexts(LanguagePairs& pairs)
{
    // Both forms of a row take the same integers in the same order: 2 add-ons and a capacity of 4
    // give "Generators: 2 of 4" or "Gen 2/4". A percent sign to be shown is doubled, so 75 gives
    // "Energy: 75%". Each row needs all three strings: one left out would be a null pointer, from
    // which the loop below would build a string. The landing line ends in a space in both forms,
    // which parts it from a time set after it.
    const char* const texts[][3] = {
        {"translateBuildingPowerOn", "Power on", "On"},
        {"translateBuildingPowerOff", "Power off", "Off"},
        {"translateBuildingPowerPlantPower", "Output: %d", "Out %d"},             // output
        {"translateBuildingPowerPlantGenerator", "Generators: %d of %d", "Gen %d/%d"}, // add-ons, capacity
        {"translateBuildingSolarBattery", "Solar batteries: %d of %d", "Sol %d/%d"},   // add-ons, capacity
        {"translateBuildingPowerPlantPowerSum", "Network:", "Net:"},
        {"translateBuildingPowerPlantAvailable", "Available: %d", "Av %d"},
        {"translateBuildingPowerPlantNeeded", "Needed: %d", "Nd %d"},
        {"translateBuildingGeneratorPower", "Output: %d", "Out %d"},
        {"translateBuildingAccumulatorCharging", "Charging", "Chg"},
        {"translateBuildingAccumulatorDischarging", "Discharging", "Dis"},
        {"translateBuildingAccumulatorEnergy", "Energy: %d%%", "%d%%"},
        // The limit is counted in points (a unit costs its price), not in units.
        {"translateBuildingUnitsLimitLeft", "Limit points left: %d", "Lim %d"},
        {"translateBuildingSupplyCentersSuppliers", "Suppliers: %d", "Sup %d"},
        {"translateBuildingSupplyCentersRequests", "Requests: %d", "Req %d"},
        {"translateBuildingMineExploited", "Exploited", "Empty"},
        {"translateBuildingMineMoneyLeft", "Money left: %d", "$%d left"},
        {"translateBuildingTransportBaseResources", "Resources: %d", "Res %d"},
        {"translateBuildingRafineryContainers", "Containers: %d", "Cnt %d"},
        {"translateBuildingRafineryResources", "Resources: %d", "Res %d"},
        {"translateBuildingBalisticControl", "Missiles: %d of %d", "Msl %d/%d"}, // add-ons, capacity
        {"translateBuildingPlasmaControl", "Cannons: %d of %d", "Can %d/%d"},    // add-ons, capacity
        {"translateBuildingTeleportConnected", "Connected", "Linked"},
        {"translateBuildingTeleportNotConnected", "Not connected", "No link"},
        {"translateBuildingPlasmaReady", "Ready to fire", "Ready"},
        {"translateBuildingPlasmaCharging", "Charging: %d s", "Chg %ds"}, // seconds
        {"translateBuildingSilosReady", "Missile ready", "Ready"},
        {"translateBuildingSilosEmpty", "Empty", "Empty"},
        {"translateBuildingWetherControlCharging", "Charging: %d%%", "Chg %d%%"},
        {"translateBuildingWetherControlReady", "Ready", "Ready"},
        {"translateBuildingCopulaMoney", "Money: %d", "$%d"},
        {"translateBuildingSpaceStationNeeded", "Still needed: %d", "Need %d"},
        {"translateBuildingSpaceStationFromMissions", "Sent before: %d", "Before %d"},
        {"translateBuildingLandingTime", "Ship lands in ", "Lands "},
    };
    // The suffix makes the two keys: "translateBuildingPowerOn" gives
    // "translateBuildingPowerOnLong" for "Power on" and "translateBuildingPowerOnShort" for "On".
    // The stem alone is not added. It becomes a std::string first because a character pointer and
    // a literal cannot be joined with +.
    for (const auto& text : texts) {
        pairs.emplace_back(std::string(text[0]) + "Long", text[1]);
        pairs.emplace_back(std::string(text[0]) + "Short", text[2]);
    }
    // Keys here are complete: the tab captions already end in Long or Short and would get a second
    // suffix in the table above. The landing times have one form each, fit to follow either
    // wording of the landing line: 2 minutes and 5 seconds give "2:05", the seconds padded to two
    // digits.
    const std::pair<const char*, const char*> single[] = {
        {"translateBuildingLandingTimeSec", "%d s"},        // seconds
        {"translateBuildingLandingTimeMin", "%d min"},      // minutes
        {"translateBuildingLandingTimeMinSec", "%d:%02d"},  // minutes, seconds
        {"translateHeadquatersStatusResearches", "Helps with research"},
        {"translateHeadquatersStatusConstructions", "Helps with construction"},
        {"translateHeadquatersStatusCannons", "Helps with cannons"},
        {"translateHeadquatersStatusDefence", "Helps with defence"},
        {"translateHeadquatersStatusNothing", "Idle"},
        {"translateTabBuildingsLong", "Buildings"},
        {"translateTabBuildingsShort", "Bld"},
        {"translateTabPlatoonsLong", "Platoons"},
        {"translateTabPlatoonsShort", "Plt"},
        {"translateTabSelectionLong", "Selection"},
        {"translateTabSelectionShort", "Sel"},
        {"translateSelectionListItemBuildRobots", "Builders"},
        {"translateSelectionListItemMinningRobots", "Miners"},
        {"translateSelectionListItemContainerRobots", "Carriers"},
        {"translateSelectionListItemRepairerRobots", "Repairers"},
        {"translateSelectionListItemSapperRobots", "Sappers"},
        {"translateSelectionListItemSupplyTransporters", "Suppliers"},
        {"translateSelectionListItemShadowers", "Shadowers"},
        {"translateSelectionListItemScreamers", "Screamers"},
        {"translateSelectionListItemRadars", "Radars"},
        {"translateSelectionListItemHPRegenerators", "Repair fields"},
        {"translateSelectionListItemShieldRegenerators", "Shield fields"},
        {"translateSelectionListItemHeavyRockets", "Heavy rockets"},
    };
    for (const auto& [key, text] : single)
        pairs.emplace_back(key, text);
}
