// The status lines under a building: a golden table over the kinds under a fake translation whose texts show the
// key and its values, the short forms, a translation that does not fit its values, and the collection of values
// from real buildings (what counts as a change, the accumulator without capacity).
#include "fixtures/building_fixture.h"
#include "foundation/translation.h"
#include "panels/building_status_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace building_status_text_test {

// Every key of the status lines with the number of integers its format takes.
const std::pair<const char*, int> kKeys[] = {
    {"PowerOn", 0},
    {"PowerOff", 0},
    {"PowerPlantPower", 1},
    {"PowerPlantGenerator", 2},
    {"SolarBattery", 2},
    {"PowerPlantPowerSum", 0},
    {"PowerPlantAvailable", 1},
    {"PowerPlantNeeded", 1},
    {"GeneratorPower", 1},
    {"AccumulatorCharging", 0},
    {"AccumulatorDischarging", 0},
    {"AccumulatorEnergy", 1},
    {"UnitsLimitLeft", 1},
    {"SupplyCentersSuppliers", 1},
    {"SupplyCentersRequests", 1},
    {"MineExploited", 0},
    {"MineMoneyLeft", 1},
    {"TransportBaseResources", 1},
    {"RafineryContainers", 1},
    {"RafineryResources", 1},
    {"BalisticControl", 2},
    {"PlasmaControl", 2},
    {"TeleportConnected", 0},
    {"TeleportNotConnected", 1},
    {"PlasmaReady", 0},
    {"PlasmaCharging", 1},
    {"SilosReady", 0},
    {"SilosEmpty", 0},
    {"WetherControlCharging", 1},
    {"WetherControlReady", 0},
    {"CopulaMoney", 1},
    {"SpaceStationNeeded", 1},
    {"SpaceStationFromMissions", 1},
    {"LandingTime", 0},
};

// "KEY(%d)": the long form is the key's name with its values, the short form the same in lower case.
std::string Fake(const std::string& name, int count, bool lower)
{
    // Fake("SolarBattery", 2, false) gives "SolarBattery(%d,%d)", which the status code then fills
    // with its two integers. The lower-casing runs before the placeholders are appended, so it
    // touches the name alone.
    std::string text = name;
    if (lower)
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    // A key without values gets no parentheses, so the goldens show "PowerOn" and not "PowerOn()".
    if (count == 0)
        return text;
    text += "(";
    for (int i = 0; i < count; ++i)
        text += i ? ",%d" : "%d";
    return text + ")";
}

// Runs the status lines under the fake translation. SetUp fills the translation map, then installs
// the hook that reads it, then resets the status texts; TearDown undoes this before the base
// fixture goes. A test that changes the map later has to reset the texts again itself.
class BuildingStatusLines : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // Each row yields two map entries, for example translateBuildingPowerOnLong as "PowerOn"
        // and translateBuildingPowerOnShort as "poweron". A status line added to the panel needs a
        // row here before a golden can show it.
        for (const auto& [name, count] : kKeys) {
            const std::string key = std::string("translateBuilding") + name;
            TheTranslationMap().Set((key + "Long").c_str(), CString(Fake(name, count, false).c_str()));
            TheTranslationMap().Set((key + "Short").c_str(), CString(Fake(name, count, true).c_str()));
        }
        // The time parts have a single form, without Long or Short. They follow the LandingTime
        // label on the same line, so 59 seconds read "LandingTime" plus "Sec(59)".
        TheTranslationMap().Set("translateBuildingLandingTimeSec", CString("Sec(%d)"));
        TheTranslationMap().Set("translateBuildingLandingTimeMin", CString("Min(%d)"));
        TheTranslationMap().Set("translateBuildingLandingTimeMinSec", CString("MinSec(%d,%d)"));
        // These keys do not start with translateBuilding, so the loop above cannot make them. They
        // are the whole line of kind 13, picked by its first value: the goldens have 1 for
        // Researches, 8 for Defence and -1 for Nothing.
        for (const char* hq : {"Researches", "Constructions", "Cannons", "Defence", "Nothing"})
            TheTranslationMap().Set((std::string("translateHeadquatersStatus") + hq).c_str(), CString(hq));
        SetTranslateHook(&TranslateFromMapHook);
        // Has to come after the map is filled and the hook is set, so that the texts used from
        // here on are the fake ones.
        ResetBuildingStatusTexts();
    }
    void TearDown() override
    {
        // The reset keeps texts of the fake map from reaching later suites. The default hook is
        // back before the map is emptied, so no lookup goes to a cleared map in between.
        ResetBuildingStatusTexts();
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
        BuildingTest::TearDown();
    }
};

// One golden: the inputs of BuildingStatusText and the text expected for them.
struct Row
{
    int32_t kind;
    int32_t v[kStatusValues]; // switch, state A, state B, value 1 to 5
    // With false the switch yields no line: kind 5 switched on gives "PowerOn" with true and
    // nothing with false. Plants, generators and kinds 34 and 35 show no power line even with
    // true.
    bool needsPower;
    // Matters in the rows of kind 10, where 0x10 and 0x01 give containers and 0x02 gives resources
    // for the same value 4.
    int32_t flagByte;
    // Every line ends in a line feed, the last one too; an empty string means the building shows
    // no line.
    const char* lines;
};

TEST_F(BuildingStatusLines, LinesOfEveryKindMatchTheGoldens)
{
    // Marks a field without a value, which differs from 0: a plant with 0 and 3 in values 2 and 3
    // still gets its battery line, while one with both unset gets none.
    const int32_t u = kStatusUnset;
    // The same value can show or vanish with its neighbours. Kinds 6 and 32 hold 1200 in both
    // rows, but state A of 0 hides it. Kind 8 drops its requests at 0. Kind 28 shows "needed" even
    // at 0 but leaves out a missions value of 0. For kind 20 state A opens the line and state B
    // picks ready or empty, while kind 21 goes by state B. A landing time of 61 splits into 61 /
    // 60 = 1 minute and 61 % 60 = 1 second; at 60 the rest is 0 and the seconds are left out.
    const Row rows[] = {
        // Plants write only their own lines; the generator line needs a capacity.
        {1, {1, u, u, 40, 1, 2, 90, 70}, true, 0,
         "PowerPlantPower(40)\nPowerPlantGenerator(1,2)\nPowerPlantPowerSum\nPowerPlantAvailable(90)\n"
         "PowerPlantNeeded(70)\n"},
        {1, {0, u, u, 0, u, u, 5, 6}, false, 0,
         "PowerPlantPower(0)\nPowerPlantPowerSum\nPowerPlantAvailable(5)\nPowerPlantNeeded(6)\n"},
        {2, {1, u, u, 50, 0, 3, 50, 0}, true, 0,
         "PowerPlantPower(50)\nSolarBattery(0,3)\nPowerPlantPowerSum\nPowerPlantAvailable(50)\nPowerPlantNeeded(0)\n"},
        {22, {0, u, u, 10, u, u, u, u}, true, 0, "GeneratorPower(10)\n"},
        {23, {1, u, u, 0, u, u, u, u}, false, 0, "GeneratorPower(0)\n"},
        // The accumulator: charging or discharging only while switched on.
        {4, {1, 1, u, 40, u, u, u, u}, true, 0, "PowerOn\nAccumulatorCharging\nAccumulatorEnergy(40)\n"},
        {4, {1, 0, u, 40, u, u, u, u}, true, 0, "PowerOn\nAccumulatorDischarging\nAccumulatorEnergy(40)\n"},
        {4, {0, 1, u, 0, u, u, u, u}, false, 0, "AccumulatorEnergy(0)\n"},
        {5, {1, u, u, u, u, u, u, u}, true, 0, "PowerOn\n"},
        {5, {1, u, u, u, u, u, u, u}, false, 0, ""},
        {6, {0, 1, u, 1200, u, u, u, u}, true, 0, "PowerOff\nUnitsLimitLeft(1200)\n"},
        {32, {1, 0, u, 1200, u, u, u, u}, false, 0, ""},
        {8, {1, u, u, 3, 0, u, u, u}, false, 0, "SupplyCentersSuppliers(3)\n"},
        {8, {1, u, u, 3, 2, u, u, u}, false, 0, "SupplyCentersSuppliers(3)\nSupplyCentersRequests(2)\n"},
        // Mines: exploited below 1.
        {9, {1, u, u, 0, u, u, u, u}, false, 0, "MineExploited\n"},
        {30, {1, u, u, 500, u, u, u, u}, false, 0, "MineMoneyLeft(500)\n"},
        {31, {1, u, u, 250, 17, u, u, u}, false, 0, "MineMoneyLeft(250)\nTransportBaseResources(17)\n"},
        {10, {1, u, u, 4, u, u, u, u}, false, 0x10, "RafineryContainers(4)\n"},
        {10, {1, u, u, 4, u, u, u, u}, false, 0x01, "RafineryContainers(4)\n"},
        {10, {1, u, u, 4, u, u, u, u}, false, 0x02, "RafineryResources(4)\n"},
        {11, {1, u, u, 900, u, u, u, u}, false, 0, "TransportBaseResources(900)\n"},
        {13, {1, u, u, 1, u, u, u, u}, false, 0, "Researches\n"},
        {13, {1, u, u, 8, u, u, u, u}, false, 0, "Defence\n"},
        {13, {1, u, u, -1, u, u, u, u}, false, 0, "Nothing\n"},
        {14, {1, u, u, 1, 3, u, u, u}, true, 0, "PowerOn\nBalisticControl(1,3)\n"},
        {15, {1, u, u, 2, 2, u, u, u}, false, 0, "PlasmaControl(2,2)\n"},
        {16, {1, 1, u, 12, 30, u, u, u}, false, 0, "TeleportConnected\n"},
        {16, {1, 0, u, 0, 0, u, u, u}, false, 0, "TeleportNotConnected(0)\n"},
        {17, {1, 1, u, 0, u, u, u, u}, false, 0, "PlasmaReady\n"},
        {17, {1, 0, u, 7, u, u, u, u}, false, 0, "PlasmaCharging(7)\n"},
        {20, {1, 0, 1, u, u, u, u, u}, true, 0, "PowerOn\n"},
        {20, {1, 1, 1, u, u, u, u, u}, false, 0, "SilosReady\n"},
        {20, {1, 1, 0, u, u, u, u, u}, false, 0, "SilosEmpty\n"},
        {21, {1, 1, 0, 4, u, u, u, u}, false, 0, "PlasmaCharging(4)\n"},
        {21, {1, 1, 1, 0, u, u, u, u}, false, 0, "PlasmaReady\n"},
        // Weather control: states 36 and 37 only.
        {24, {1, 36, u, 55, u, u, u, u}, true, 0, "PowerOn\nWetherControlCharging(55)\n"},
        {24, {1, 37, u, 55, u, u, u, u}, true, 0, "PowerOn\nWetherControlReady\n"},
        {24, {1, 12, u, 55, u, u, u, u}, true, 0, "PowerOn\n"},
        {26, {0, u, u, 300, u, u, u, u}, true, 0, "PowerOff\nCopulaMoney(300)\n"},
        {28, {1, u, u, 100, 4000, 0, u, u}, false, 0, "TransportBaseResources(100)\nSpaceStationNeeded(4000)\n"},
        {28, {1, u, u, 100, 0, 2500, u, u}, false, 0,
         "TransportBaseResources(100)\nSpaceStationNeeded(0)\nSpaceStationFromMissions(2500)\n"},
        // The landing time: seconds below a minute, whole minutes, then minutes and seconds.
        {29, {1, 1, u, 59, u, u, u, u}, false, 0, "LandingTimeSec(59)\n"},
        {29, {1, 1, u, 60, u, u, u, u}, false, 0, "LandingTimeMin(1)\n"},
        {29, {1, 1, u, 61, u, u, u, u}, false, 0, "LandingTimeMinSec(1,1)\n"},
        {29, {1, 0, u, u, u, u, u, u}, false, 0, ""},
        // Kinds without a power line.
        {34, {1, u, u, u, u, u, u, u}, true, 0, ""},
        {35, {1, u, u, u, u, u, u, u}, true, 0, ""},
    };
    for (const Row& row : rows) {
        const CString text = BuildingStatusText(row.kind, row.v, row.needsPower, row.flagByte, true);
        // EXPECT lets the remaining rows run after a mismatch. Several rows share a kind, so the
        // printed text tells which one failed.
        EXPECT_STREQ(text.c_str(), row.lines) << "kind " << row.kind;
    }
}

// Covers the last argument, which picks short or long forms, and a translation whose format does
// not fit the value passed.
TEST_F(BuildingStatusLines, ANarrowPageUsesTheShortFormsAndABadFormatShowsItsKey)
{
    const int32_t u = kStatusUnset;
    // The same values as the discharging row of the golden table, so the two results differ in the
    // form of the text alone.
    const int32_t accu[kStatusValues] = {1, 0, u, 40, u, u, u, u};
    EXPECT_STREQ(BuildingStatusText(4, accu, true, 0, false).c_str(),
                 "poweron\naccumulatordischarging\naccumulatorenergy(40)\n");
    // A replaced language file whose line takes a text where the page passes an integer.
    TheTranslationMap().Set("translateBuildingMineMoneyLeftLong", CString("%s left"));
    // Without this reset the line could still come from the text set up before the replacement.
    ResetBuildingStatusTexts();
    const int32_t mine[kStatusValues] = {1, u, u, 500, u, u, u, u};
    // The integer 500 does not fit "%s", so the full key stands in for the line, including its
    // Long ending, and the value is left out. The line feed stays, so lines after it would keep
    // their place.
    EXPECT_STREQ(BuildingStatusText(9, mine, false, 0, true).c_str(), "translateBuildingMineMoneyLeftLong\n");
}

// CollectBuildingStatus writes a building's values into the cache and returns whether the shown
// text may differ. The cache carries over between calls, so each expectation depends on the
// collections before it.
TEST_F(BuildingStatusLines, CollectingCountsOnlyChangesTheTextShows)
{
    int32_t cache[kStatusValues];
    // All fields unset stands for a page that has collected nothing yet. It is repeated for each
    // new building, or the values of the one before would be compared with it.
    std::fill(std::begin(cache), std::end(cache), kStatusUnset);
    // A building whose type needs no power: its switch alone is no change.
    CBuilding* hq = Make("HQ", firstPart);
    EXPECT_TRUE(CollectBuildingStatus(*hq, cache)) << "the first collection after a reset always is";
    EXPECT_FALSE(CollectBuildingStatus(*hq, cache));
    hq->powerSwitch = 0;
    EXPECT_FALSE(CollectBuildingStatus(*hq, cache));
    // A result of false does not mean an untouched cache: the new switch is in it although no line
    // shows it.
    EXPECT_EQ(cache[kStatusSwitch], 0) << "but the switch is stored";

    // A consumer switched is a change; the same consumer as kind 26 is not, until its money changes.
    std::fill(std::begin(cache), std::end(cache), kStatusUnset);
    CBuilding* consumer = Make("Consumer", firstPart);
    CollectBuildingStatus(*consumer, cache);
    // Flipping the switch instead of setting it makes sure the value differs, whatever state the
    // fixture gave the building.
    consumer->powerSwitch = !consumer->powerSwitch;
    EXPECT_TRUE(CollectBuildingStatus(*consumer, cache));
    consumer->buildingType = kConstructionSite;
    // The result is ignored on purpose: the kind has just changed, and this call takes the new
    // baseline for the two checks below.
    CollectBuildingStatus(*consumer, cache);
    consumer->powerSwitch = !consumer->powerSwitch;
    EXPECT_FALSE(CollectBuildingStatus(*consumer, cache));
    // The switch stays as it was just collected, so the change reported next can come from the
    // money alone.
    consumer->amountPaid -= 10;
    EXPECT_TRUE(CollectBuildingStatus(*consumer, cache));

    // A generator add-on looks only at its output.
    std::fill(std::begin(cache), std::end(cache), kStatusUnset);
    CBuilding* generator = Make("Generator", firstPart);
    CollectBuildingStatus(*generator, cache);
    generator->powerSwitch = !generator->powerSwitch;
    // Fits the goldens of kinds 22 and 23, whose text is the same kind of line with the switch on
    // or off.
    EXPECT_FALSE(CollectBuildingStatus(*generator, cache));
    EXPECT_EQ(cache[kStatusValue1], 0) << "not attached to a plant";
}

// The energy is a percentage of the capacity, so a capacity of 0 must be caught before the
// division.
TEST_F(BuildingStatusLines, AnAccumulatorWithoutCapacityShowsNoEnergy)
{
    int32_t cache[kStatusValues];
    std::fill(std::begin(cache), std::end(cache), kStatusUnset);
    CBuilding* accu = Make("Accu", firstPart);
    accu->energyCapacity = 200;
    accu->storedEnergy = 50;
    // Work state 39 is collected as state A = 1, which the goldens print as "AccumulatorCharging".
    accu->workState = 39;
    CollectBuildingStatus(*accu, cache);
    // 50 stored of 200 is 50 * 100 / 200 = 25 percent.
    EXPECT_EQ(cache[kStatusValue1], 25);
    EXPECT_EQ(cache[kStatusStateA], 1);
    // The stored energy stays at 50, so the 0 expected below comes from the missing capacity and
    // not from an empty accumulator. Going from 25 to 0 also counts as a change.
    accu->energyCapacity = 0;
    EXPECT_TRUE(CollectBuildingStatus(*accu, cache));
    EXPECT_EQ(cache[kStatusValue1], 0);
}

} // namespace building_status_text_test
