// Samples for the side panel's status lines and unit categories: one building of each building kind 1-35 (a
// power plant with its generator add-on, an accumulator, a mine, a weather control, a transport-ship pad and the
// rest), and for each race units of every category its Selection tab lists: the special chassis (builder, miner,
// sapper, supplier) and a plain chassis with the equipment that makes a container carrier, a repairer, a
// shadower, a screamer, a radar, the two regenerators or a heavy-rocket carrier, and a gun that must be supplied.
// Sections of no side: no side's technology offers them and no construction page lists them (no word 33), so
// nothing a player sees moves; a test or a cheat raises them.
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace {

using StatusSampleWords = std::map<int, std::string>;

struct StatusSampleBuilding
{
    const char* name;
    int kind;
    StatusSampleWords words;
};

// Word 53 the power need, 54 the add-on's name (its id in 55), 56 the add-ons (or stored things) it takes, 57
// the power output, 60 the accumulator's capacity, 61 the dock flags, 62 the mine's digging interval, 69 the
// projectile's name (its id in 70), 74 the plasma charge time.
const StatusSampleBuilding kStatusSampleBuildings[] = {
    {"SamplePowerPlant", 1, {{54, "\"SampleGenerator\""}, {56, "2"}, {57, "40"}}},
    {"SampleSolarPlant", 2, {{54, "\"SampleSolarAddOn\""}, {56, "1"}, {57, "50"}}},
    {"SamplePowerRelay", 3, {}},
    {"SampleAccumulator", 4, {{60, "100"}}},
    {"SampleCivilFactory", 5, {{53, "20"}}},
    {"SampleMilitaryFactory", 6, {{53, "20"}}},
    {"SampleShipyard", 7, {{53, "20"}}},
    {"SampleSupplyCentre", 8, {{53, "10"}}},
    {"SampleMine", 9, {{61, "32"}, {62, "30"}}},
    {"SampleRefinery", 10, {{53, "10"}, {61, "32"}}},
    {"SampleTransportBase", 11, {{61, "32"}}},
    {"SampleResearchCentre", 12, {{53, "30"}}},
    {"SampleHeadquarters", 13, {}},
    {"SampleBallisticControl", 14, {{53, "20"}, {54, "\"SampleSilo\""}, {56, "2"}}},
    {"SamplePlasmaControl", 15, {{53, "20"}, {54, "\"SamplePlasmaAddOn\""}, {56, "2"}}},
    {"SampleTeleport", 16, {{53, "20"}}},
    {"SamplePlasmaCannon", 17, {{53, "30"}, {74, "90"}}},
    {"SampleStorehouse", 18, {}},
    {"SampleBarracks", 19, {}},
    {"SampleSilo", 20, {{69, "\"Ballistic\""}}},
    {"SamplePlasmaAddOn", 21, {{53, "10"}, {69, "\"Pulse\""}, {74, "90"}}},
    {"SampleGenerator", 22, {{57, "10"}}},
    {"SampleSolarAddOn", 23, {{57, "50"}}},
    {"SampleWeatherControl", 24, {{53, "40"}}},
    {"SampleConstructionSite", 26, {}},
    {"SampleWallTower", 27, {}},
    {"SampleSpaceStation", 28, {}},
    {"SampleShipPad", 29, {}},
    {"SampleMineRefinery", 30, {{61, "32"}, {62, "240"}}},
    {"SampleMineBase", 31, {{62, "30"}}},
    {"SampleCombinedFactory", 32, {{53, "20"}}},
    {"SampleForeignBuilding", 33, {}},
    {"SamplePlainAddOn", 34, {}},
    {"SampleCarriedBuilding", 35, {}},
};

std::string StatusSampleBuildingRecord(const char* name, int kind, StatusSampleWords words)
{
    words[4] = "500";
    words[5] = "100";
    words[14] = "500";
    words[31] = std::to_string(kind);
    return std::string("record \"") + name + "\"\n" +
           ParTypeWords(0x10101, 82, datakit::RaceBuildingModel(1, kind).c_str(), words);
}

// A unit chassis of a race that drives on every ground like the truck, with one place for equipment.
std::string StatusSampleChassis(const std::string& name, uint32_t classId, int words, const std::string& model)
{
    StatusSampleWords values = {{4, "300"}, {5, "60"}, {14, "250"}, {27, "1"}, {37, "0"}, {38, "0"}};
    for (int w = 31; w <= 36; ++w)
        values[w] = "40";
    return "record \"" + name + "\"\n" + ParTypeWords(classId, words, model.c_str(), values);
}

// An area-effect equipment; its flags (word 19) choose the category: 2 radar, 4 screamer, 8 shadower, 0x10
// hit-point and 0x20 shield regeneration. It reaches two sectors.
std::string StatusSampleAreaEquipment(const std::string& name, int flags)
{
    return "record \"" + name + "\"\n" +
           ParTypeWords(0x802, 25, "Radar", {{4, "150"}, {5, "40"}, {19, std::to_string(flags)}, {20, "2"}});
}

} // namespace

namespace datakit {

std::string StatusSampleParSource()
{
    std::string s = "class 0 4\n";
    for (const StatusSampleBuilding& building : kStatusSampleBuildings)
        s += StatusSampleBuildingRecord(building.name, building.kind, building.words);
    // A passage is a pair: the entry on the surface and, as the next version, the one below.
    s += "class 0 4\n";
    s += StatusSampleBuildingRecord("SamplePassageTop", 25, {});
    s += StatusSampleBuildingRecord("SamplePassageDeep", 25, {});

    const char* const races[] = {"Aurelian", "Korvan", "Selenite"};
    s += "class 0 1\n";
    for (int race = 1; race <= 3; ++race) {
        const std::string prefix = std::string(races[race - 1]) + "Sample";
        const std::string tank = RaceVehicleModel(race, "Tank");
        s += StatusSampleChassis(prefix + "Rover", 0xC00101, 49, tank);
        s += StatusSampleChassis(prefix + "Supplier", 0x1C00101, 54, tank);
        if (race != 3) {
            s += StatusSampleChassis(prefix + "Builder", 0x2C00101, 81, RaceVehicleModel(race, "Dozer"));
            s += StatusSampleChassis(prefix + "Sapper", 0x8C00101, 59, tank);
        }
        if (race == 1)
            s += StatusSampleChassis(prefix + "Miner", 0x4C00101, 60, RaceVehicleModel(race, "Harvester"));
    }
    s += "class 0 6\n";
    for (int race = 1; race <= 2; ++race)
        s += "record \"" + std::string(races[race - 1]) + "SampleRepairKit\"\n" +
             ParTypeWords(0x202, 44, "Kit", {{4, "150"}, {5, "40"}, {15, "2"}});
    s +=
        "record \"KorvanSampleHold\"\n" + ParTypeWords(0x402, 23, "Box", {{14, "50"}, {20, "2"}, {21, "2"}, {22, "4"}});
    s += StatusSampleAreaEquipment("AurelianSampleShadower", 0x08);
    s += StatusSampleAreaEquipment("AurelianSampleRadar", 0x02);
    s += StatusSampleAreaEquipment("KorvanSampleScreamer", 0x04);
    s += StatusSampleAreaEquipment("SeleniteSampleRadar", 0x02);
    s += StatusSampleAreaEquipment("SeleniteSampleHealer", 0x10);
    s += StatusSampleAreaEquipment("SeleniteSampleShielder", 0x20);
    // The second race's heavy rocket launcher: long reload, fires the ballistic rocket.
    s += "class 0 2\n";
    s += "record \"KorvanSampleRocketLauncher\"\n" +
         ParTypeWords(0x102, 37, "Cannon", {{4, "200"}, {5, "60"}, {24, "\"Ballistic\""}, {31, "100"}});
    // A gun that makes no rounds of its own (word 32): its two rounds last for two shots, and then a supplier must
    // bring more. It mounts where the races' guns do.
    s += "record \"SampleSuppliedGun\"\n" + ParTypeWords(0x102, 37, "Cannon",
                                                         {{4, "150"},
                                                          {5, "50"},
                                                          {14, "2"},
                                                          {15, "2"},
                                                          {17, "8"},
                                                          {18, "4"},
                                                          {20, "32"},
                                                          {23, "1"},
                                                          {24, "\"AIShell\""},
                                                          {26, "1"},
                                                          {29, "10"},
                                                          {31, "20"},
                                                          {32, "1"},
                                                          {34, "2"},
                                                          {35, "\"GunFlash\""}});
    return s;
}

} // namespace datakit
