// What the computer player plays with: the buildings of the three races under the names its build list asks
// for, each with the building type its build kind maps from; parameters.cpp adds them to the database.
#include "datakit.h"

#include "objects/par_source.h"

#include <map>
#include <string>

namespace datakit {

namespace {

struct ComputerPlayerBuilding
{
    const char* name;
    int type;
};

// Each building is a type family of its own (a section of category 4, the buildings, with the one version), as
// the technology tables take them: a side has the first version of every family of its race that needs no
// research from the start. Their model is named as the game looks models up, without the folder.
// Word 33, the page of the construction vehicle's list window a building is offered on: 0 production, 1 economy,
// 2 defence, 3 other.
int InterfaceCategory(int type)
{
    switch (type) {
    case 5:
    case 6:
    case 7:
    case 32:
        return 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
    case 22:
    case 23:
    case 30:
    case 31:
        return 1;
    case 0:
    case 14:
    case 15:
    case 17:
    case 20:
    case 21:
        return 2;
    default:
        return 3;
    }
}

// The defence buildings' guns, one a race.
const char* const kTowerGun[3] = {"AURTowerGun", "KORTowerGun", "SELTowerGun"};

// The name of the first two races' missile silo (type 20) and plasma cannon (type 21).
std::string LongRangeAddOnName(int race, int type)
{
    return std::string(race == 2 ? "KOR" : "AUR") + (type == 20 ? "BMS" : "BPL");
}

// Word 5, the ticks a building takes to raise. One construction vehicle raises the first and second races' bases
// a building at a time, with a drive between sites; the second race needs a mine and a refinery more before its
// factories. The third race's are raised by air two at a time with no drive: at the others' time its factories and
// first platoon came half a game's opening ahead of theirs.
const char* BuildTime(int race)
{
    return race == 2 ? "120" : race == 3 ? "800" : "200";
}

template <size_t N> std::string BuildingSection(int race, const ComputerPlayerBuilding (&buildings)[N])
{
    std::string s;
    for (const ComputerPlayerBuilding& building : buildings) {
        // Word 4 is the cost, word 5 the build time, word 14 the hit points, word 16 the armour in percent, word
        // 21 the sight. A side that gets its buildings for nothing never spends its income. A building stands
        // through dozens of the races' gun shots: four guns need a quarter of a minute for one. The third race's
        // base needs no construction vehicles, harvesters or refineries, which the others buy before their first
        // army: its buildings carry that price, or all its money went into combat units (three times the others'
        // first attack).
        std::map<int, std::string> words = {{4, race == 3 ? "1400" : "800"},
                                            {5, BuildTime(race)},
                                            {14, "2000"},
                                            {16, "30"},
                                            {21, "5"},
                                            {31, std::to_string(building.type)},
                                            {33, std::to_string(InterfaceCategory(building.type))}};
        // Refineries, transport bases and mines with a refinery take harvesters' loads at their dock.
        if (building.type == 10 || building.type == 11 || building.type == 30)
            words[61] = "32";
        // Mines dig a portion every 30 ticks: at one a tick a mine emptied its field within a few hundred.
        if (building.type == 9 || building.type == 30)
            words[62] = "30";
        // The second race's mines put each portion in a container on the building, which its carriers take to a
        // refinery: container objects (0x11) and the dock (0x20) on both.
        if (race == 2 && (building.type == 9 || building.type == 10)) {
            words[61] = "49";
            words[63] = "\"Container\"";
        }
        // A mine with its own refinery turns every portion into money at once, with no trip between: a slower
        // digger keeps the third race's income within reach of the others'.
        if (building.type == 30)
            words[62] = "300";
        // A defence building fires its race's tower gun.
        if (building.type == 0)
            words[34] = "\"" + std::string(kTowerGun[race - 1]) + "\"";
        // The long-range weapon buildings of the first two races fire through add-ons beside them, up to four:
        // the plasma control through plasma cannons, the ballistic control through missile silos.
        if (race != 3 && (building.type == 14 || building.type == 15)) {
            words[54] = "\"" + LongRangeAddOnName(race, building.type == 14 ? 20 : 21) + "\"";
            words[56] = "4";
        }
        if (race == 3) {
            // The third race raises its buildings by air with the flying builder, paid when ordered.
            words[49] = "\"Crane\"";
        } else {
            // Construction vehicles raise the others under a site, which takes the price in instalments.
            words[42] = "\"BuildingSite\"";
        }
        s += "class " + std::to_string(race) + " 4\n" + std::string("record \"") + building.name + "\"\n" +
             ParTypeWords(0x10101, 82, RaceBuildingModel(race, building.type).c_str(), datakit::WithDeathEffect(words));
    }
    return s;
}

} // namespace

// The buildings by build kind; the building type is word 31 of the record.
std::string ComputerPlayerParSource()
{
    const ComputerPlayerBuilding buildings[] = {
        {"AURBPP", 1},  // power plant
        {"AURBPR", 2},  // solar power plant
        {"AURBET", 3},  // the power building a side with plants adds
        {"AURBRF", 10}, // refinery
        {"AURBTB", 11}, // resource transport base
        {"AURBBA", 5},  // civil factory
        {"AURBFA", 6},  // military factory (armed designs on land and in the air)
        {"AURBWB", 7},  // water factory
        {"AURBRC", 12}, // research centre
        {"AURBAB", 8},  // supply centre
        {"AURBFO", 0},  // defence buildings
        {"AURBST", 0},  //
        {"AURBBT", 0},  //
        {"AURBPB", 15}, // long-range weapon building: a plasma control
        {"AURBPC", 14}, // ballistic control
        {"AURBSD", 24}, // weather control
        {"AURBHQ", 13}, // headquarters
        {"AURBSH", 28}, // space station
        {"AURBTE", 16}, // teleport
        {"AURBEN1", 9}, // mine
    };
    return BuildingSection(1, buildings);
}

// The second and third races' buildings, after every other section so that no earlier id moves.
std::string OtherRacesParSource()
{
    const ComputerPlayerBuilding second[] = {
        {"KORBPP", 1},  // power plant (a pair of halves)
        {"KORBMI", 9},  // mine
        {"KORBRE", 10}, // refinery
        {"KORBTC", 11}, // transport centre
        {"KORBBA", 5},  // civil factory
        {"KORBFA", 6},  // military factory
        {"KORBWB", 7},  // water factory
        {"KORBRC", 12}, // research centre
        {"KORBAB", 8},  // supply centre
        {"KORBPB", 0},  // defence buildings
        {"KORBST", 0},  //
        {"KORBBT", 0},  //
        {"KORBBC", 15}, // long-range weapon building: a plasma control
        {"KORBSI", 14}, // ballistic control
        {"KORBHQ", 13}, // headquarters
        {"KORBRA", 18}, // a plain building
        {"KORBEN1", 9}, // mine
    };
    const ComputerPlayerBuilding third[] = {
        {"SELBPP", 1},  // power plant
        {"SELBSB", 2},  // solar plant
        {"SELBBA", 4},  // power storage
        {"SELBMR", 30}, // mine with its own refinery
        {"SELBSR", 18}, // a plain building
        {"SELBBF", 32}, // ground and flying factory
        {"SELBRC", 12}, // research centre
        {"SELBAB", 8},  // supply centre
        {"SELBGA", 0},  // defence buildings
        {"SELBDE", 0},  //
        {"SELBWC", 24}, // long-range weapon building: a storm-making weather control
        {"SELBSD", 24}, // weather control
        {"SELBHQ", 13}, // headquarters
    };
    return BuildingSection(2, second) + BuildingSection(3, third);
}

// The add-ons of the long-range weapon buildings, after every other section so that no earlier id moves: for each
// of the first two races a plasma cannon, which charges for half a minute and fires a bolt at a point, and a
// missile silo, which a supplier loads with a ballistic missile. Both reach 40 cells (word 71). They rise under a
// construction site beside their control building, which orders them; no page of the construction vehicle's list
// window offers them (word 33).
std::string LongRangeAddOnParSource()
{
    std::string s;
    for (int race = 1; race <= 2; ++race)
        for (int type : {21, 20}) {
            std::map<int, std::string> words = {{4, "300"},
                                                {5, "200"},
                                                {14, "800"},
                                                {16, "30"},
                                                {21, "3"},
                                                {31, std::to_string(type)},
                                                {33, "4"},
                                                {42, "\"BuildingSite\""},
                                                {69, type == 21 ? "\"PlasmaBolt\"" : "\"Ballistic\""},
                                                {71, "40"}};
            if (type == 21)
                words[74] = "600";
            s += "class " + std::to_string(race) + " 4\nrecord \"" + LongRangeAddOnName(race, type) + "\"\n" +
                 ParTypeWords(0x10101, 82, RaceBuildingModel(race, type).c_str(), datakit::WithDeathEffect(words));
        }
    return s;
}

// The defence buildings' guns, after every other section so that no earlier id moves. Two barrels fire the races'
// beam together and reach two cells beyond a unit's gun, so a tower outguns one raider and falls to a group. A
// gun high on its tower looks steeply down at what comes close: its pitch tolerance reaches the foot of the tower.
std::string DefenceWeaponParSource()
{
    std::string s;
    for (int race = 1; race <= 3; ++race) {
        // Word 14: the gun looks for targets two sectors around.
        const std::map<int, std::string> words = {
            {4, "0"},   {5, "0"},  {14, "2"},           {15, "2"}, {17, "8"},           {18, "4"},
            {20, "48"}, {23, "2"}, {24, "\"AIShell\""}, {26, "1"}, {27, "1"},           {28, "2"},
            {29, "40"}, {30, "1"}, {31, "12"},          {34, "8"}, {35, "\"GunFlash\""}};
        s += "class " + std::to_string(race) + " 2\nrecord \"" + kTowerGun[race - 1] + "\"\n" +
             ParTypeWords(0x102, 37, "Cannon", words);
    }
    return s;
}

} // namespace datakit
