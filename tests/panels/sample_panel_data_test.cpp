// The sample data the side panel's pages show: datakit's database holds a building of every building kind 1-35
// whose status lines read in the sample language (every key found, every format fitting its values), and for each
// race units of every category its Selection tab lists, raised as a factory raises them (chassis, then equipment).
#include "fixtures/child_process.h"
#include "fixtures/side_tabs_fixture.h"
#include "foundation/class_registry.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "panels/building_status_text.h"
#include "panels/panel_services.h"
#include "panels/selection_tab.h"
#include "platform/file.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace sample_panel_data_test {

// datakit's parameters and language, made once a test process.
const std::string& SampleFolder()
{
    static const std::string folder = [] {
        const std::string out = testing::TempDir() + "vantrel_panel_samples_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_DATAKIT, "--only", "parameters,language,meshes,race models,fliers,marker model",
                            out},
                           {}, out + ".log") ||
            datakit.Wait(120000) != 0)
            return std::string();
        return out;
    }();
    return folder;
}

class SamplePanelData : public SideTabTest
{
protected:
    void SetUp() override
    {
        SideTabTest::SetUp();
        ASSERT_FALSE(SampleFolder().empty()) << "datakit failed";
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(SampleFolder() + "/Parameters/VANTREL.par", bytes));
        std::string error;
        ParDatabase().Clear();
        ASSERT_TRUE(ParDatabase().LoadBytes(bytes.data(), bytes.size(), &error)) << error;
        ASSERT_TRUE(ParDatabase().BuildNameIndex());
        std::vector<uint8_t> language;
        ASSERT_TRUE(plat::ReadWholeFile(SampleFolder() + "/Language/English.lan", language));
        TheTranslationMap().Clear();
        CMemoryLanguageSource source(language.data(), language.size());
        ASSERT_TRUE(LoadLanguageFile(source, TheTranslationMap()));
        SetTranslateHook(&TranslateFromMapHook);
        ResetBuildingStatusTexts();
    }
    void TearDown() override
    {
        ResetBuildingStatusTexts();
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
        for (CGameObject* unit : raised)
            unit->Release();
        SideTabTest::TearDown();
    }

    // The sample buildings by kind: the records of no side whose names start with "Sample".
    static std::map<int32_t, std::string> SampleBuildings()
    {
        std::map<int32_t, std::string> byKind;
        for (const CRecordClass& section : ParDatabase().RecordClasses()) {
            if (section.side != 0 || section.category != 4)
                continue;
            for (const CTypeRecord& record : section.records)
                if (record.HasName() && record.Name().rfind("Sample", 0) == 0)
                    byKind.try_emplace(record.Word(31), record.Name());
        }
        return byKind;
    }

    // The wide status text of a sample building just made, as the units page first shows it.
    static std::string StatusText(CBuilding& building)
    {
        int32_t cache[kStatusValues];
        std::fill(std::begin(cache), std::end(cache), kStatusUnset);
        CollectBuildingStatus(building, cache);
        const CTypeRecord* record = building.GetTypeRecord();
        return BuildingStatusText(int32_t(building.buildingType), cache, record->Word(53) != 0, record->Word(61) & 0xFF,
                                  true)
            .c_str();
    }

    // A unit of the chassis with the equipment in its first place, of the first side: the class the design makes
    // of them, bound to the chassis type, the equipment mounted.
    CGameObject* Raise(const char* chassis, const char* equipment = nullptr)
    {
        CUnitDesign design;
        design.chassis = ParDatabase().FindId(chassis);
        if (equipment != nullptr)
            design.places[0].equipment = ParDatabase().FindId(equipment);
        EXPECT_TRUE(ParDatabase().IsValidId(design.chassis)) << chassis;
        bool armed = false, flying = false;
        auto* unit = dynamic_cast<CGameObject*>(CreateObjectByClassId(ClassifyDesign(design, armed, flying)));
        if (unit == nullptr)
            return nullptr;
        raised.push_back(unit);
        EXPECT_TRUE(unit->InitFromType(design.chassis)) << chassis;
        unit->SetPlayer(firstPart);
        if (equipment != nullptr) {
            CGameObject* part = CreateObjectByType(design.places[0].equipment);
            EXPECT_NE(part, nullptr) << equipment;
            if (part != nullptr) {
                unit->SetEquipment(part, 0, 0);
                part->Release();
            }
        }
        return unit;
    }

    std::vector<CGameObject*> raised;
};

TEST_F(SamplePanelData, EveryBuildingKindHasASampleWhoseLinesReadInTheSampleLanguage)
{
    const std::map<int32_t, std::string> samples = SampleBuildings();
    // What each kind shows when it has just been made, off the map: not working, no network, no add-ons, no
    // deposit; the fixture's side has a units limit.
    const std::map<int32_t, std::string> expected = {
        {1, "Output: 0\nGenerators: 0 of 2\nNetwork:\nAvailable: 0\nNeeded: 0\n"},
        {2, "Output: 0\nSolar batteries: 0 of 1\nNetwork:\nAvailable: 0\nNeeded: 0\n"},
        {4, "Discharging\nEnergy: 25%\n"},
        {5, "Power on\n"},
        {6, "Power on\nLimit points left: 150000\n"},
        {7, "Power on\nLimit points left: 150000\n"},
        {8, "Power on\nSuppliers: 0\n"},
        {9, "Exploited\n"},
        {10, "Power on\nResources: 0\n"},
        {11, "Resources: 0\n"},
        {12, "Power on\n"},
        {13, "Idle\n"},
        {14, "Power on\nMissiles: 0 of 2\n"},
        {15, "Power on\nCannons: 0 of 2\n"},
        {16, "Power on\nNot connected\n"},
        {17, "Power on\nCharging: 0 s\n"},
        {21, "Power on\n"},
        {22, "Output: 0\n"},
        {23, "Output: 0\n"},
        {24, "Power on\nCharging: 0%\n"},
        {26, "Money: 0\n"},
        {28, "Resources: 0\nStill needed: 0\n"},
        {30, "Exploited\n"},
        {31, "Exploited\nResources: 0\n"},
        {32, "Power on\nLimit points left: 150000\n"},
    };
    for (int32_t kind = 1; kind <= 35; ++kind) {
        SCOPED_TRACE(kind);
        const auto sample = samples.find(kind);
        ASSERT_NE(sample, samples.end()) << "no sample building of kind " << kind;
        CBuilding* building = Make(sample->second.c_str(), firstPart);
        ASSERT_EQ(int32_t(building->buildingType), kind);
        const std::string text = StatusText(*building);
        EXPECT_EQ(text.find("translate"), std::string::npos) << text;
        const auto want = expected.find(kind);
        EXPECT_EQ(text, want != expected.end() ? want->second : std::string()) << sample->second;
    }
    // A passage comes as a pair, the deep one the next version of the top one.
    const int32_t top = ParDatabase().FindId("SamplePassageTop");
    EXPECT_EQ(ParDatabase().FindId("SamplePassageDeep"), top + 1);
}

TEST_F(SamplePanelData, TheAccumulatorTheMineAndTheWeatherControlFollowTheirState)
{
    CBuilding* accumulator = Make("SampleAccumulator", firstPart);
    accumulator->workState = 0;
    accumulator->storedEnergy = accumulator->energyCapacity / 2;
    accumulator->powerSwitch = 0;
    EXPECT_EQ(StatusText(*accumulator), "Energy: 50%\n") << "switched off: only the energy";
    accumulator->powerSwitch = 1;
    EXPECT_EQ(StatusText(*accumulator), "Discharging\nEnergy: 50%\n");

    CBuilding* weather = Make("SampleWeatherControl", firstPart);
    weather->workState = 37;
    EXPECT_EQ(StatusText(*weather), "Power on\nReady\n");
    weather->workState = 38;
    EXPECT_EQ(StatusText(*weather), "Power on\n") << "any other state: the power line alone";
    weather->powerSwitch = 0;
    EXPECT_EQ(StatusText(*weather), "Power off\n");

    // The short forms, for a tall page.
    int32_t cache[kStatusValues];
    std::fill(std::begin(cache), std::end(cache), kStatusUnset);
    CollectBuildingStatus(*accumulator, cache);
    EXPECT_STREQ(BuildingStatusText(4, cache, false, 0, false).c_str(), "Dis\n50%\n");
}

TEST_F(SamplePanelData, EachRaceHasUnitsOfEveryCategoryItsSelectionTabLists)
{
    struct Sample
    {
        const char* chassis;
        const char* equipment;
        int32_t category;
    };
    const std::vector<Sample> races[3] = {
        {{"AurelianSampleBuilder", nullptr, 0},
         {"AurelianSampleMiner", nullptr, 1},
         {"AurelianSampleRover", "AurelianSampleRepairKit", 3},
         {"AurelianSampleSapper", nullptr, 4},
         {"AurelianSampleSupplier", nullptr, 5},
         {"AurelianSampleRover", "AurelianSampleShadower", 6},
         {"AurelianSampleRover", "AurelianSampleRadar", 8}},
        {{"KorvanSampleBuilder", nullptr, 0},
         {"KorvanSampleRover", "KorvanSampleHold", 2},
         {"KorvanSampleRover", "KorvanSampleRepairKit", 3},
         {"KorvanSampleSapper", nullptr, 4},
         {"KorvanSampleSupplier", nullptr, 5},
         {"KorvanSampleRover", "KorvanSampleScreamer", 7},
         {"KorvanSampleRover", "KorvanSampleRocketLauncher", 11}},
        {{"SeleniteSampleSupplier", nullptr, 5},
         {"SeleniteSampleRover", "SeleniteSampleRadar", 8},
         {"SeleniteSampleRover", "SeleniteSampleHealer", 9},
         {"SeleniteSampleRover", "SeleniteSampleShielder", 10}},
    };
    for (int32_t race = 1; race <= 3; ++race) {
        SCOPED_TRACE(race);
        first->race = race;
        std::vector<int32_t> rows;
        for (const Sample& sample : races[race - 1]) {
            CGameObject* unit = Raise(sample.chassis, sample.equipment);
            ASSERT_NE(unit, nullptr) << sample.chassis;
            // The heavy-rocket category is a launcher's state, not its type.
            if (auto* launcher = dynamic_cast<CWeapon*>(unit->GetEquipment(0)))
                launcher->state = kWeaponReturning;
            EXPECT_EQ(GetCategoryMask(unit), 1 << sample.category) << sample.chassis;
            AppendToOptional(firstPart->units, unit);
            rows.push_back(sample.category);
        }
        int32_t mask = 0;
        for (int32_t category : rows)
            mask |= 1 << category;
        EXPECT_EQ(mask, AllowedCategories(race)) << "every category of the race";

        GetPanelState().selectionCategory = -1;
        CTabCtrl* tabs = MakeTabs(10, 30, 300, 60);
        ASSERT_NE(tabs, nullptr);
        auto* tab = new CSelectionTab;
        ASSERT_EQ(tab->Create(tabs, 0), 1);
        tab->Release();
        tabs->SetCurSel(0);
        EXPECT_EQ(tab->rowCategory, rows);
        RemoveAllTopLevelWindows();
        host = MakePanelHost();
        FreeOptional(firstPart->units);
    }
}

// The research list and tree show each research by its model: a record without one shows a black square.
TEST_F(SamplePanelData, EveryResearchHasAModelAndAName)
{
    ASSERT_FALSE(ParDatabase().ResearchRecords().empty());
    for (const CTechRecord& r : ParDatabase().ResearchRecords()) {
        EXPECT_TRUE(r.hasTreeMesh && !r.treeMesh.empty()) << r.name;
        CString text;
        EXPECT_TRUE(TryTranslate(text, ("translate" + r.name).c_str())) << r.name;
    }
}

// Every vehicle, building and equipment type names a model the data holds, and so does the special item the unit
// designer's new-design button shows: a missing one shows the stand-in model, a chequered pyramid ("Tank" and
// "New design" in the designer, the tank in the editor's preview).
TEST_F(SamplePanelData, EveryTypeAPlayerSeesAndTheNewDesignIconHaveAModel)
{
    std::string missing;
    const auto check = [&](const std::string& owner, const char* mesh) {
        if (mesh == nullptr || !std::filesystem::exists(SampleFolder() + "/Meshes/" + mesh + ".msh"))
            missing += owner + " (" + (mesh ? mesh : "no name") + ")\n";
    };
    for (const CRecordClass& section : ParDatabase().RecordClasses())
        for (const CTypeRecord& record : section.records) {
            if (!record.HasName() || record.FieldCount() < 2)
                continue;
            const uint32_t classId = uint32_t(record.Word(0));
            if ((classId & 0x101) == 0x101 || (classId & 0xFF) == 0x02)
                check(record.Name(), record.GetText(1));
        }
    const CRecordClass* special = ParDatabase().GetRecordClass(ParDatabase().FindId("__SPECIAL_UPDATES_FIRST__"));
    ASSERT_NE(special, nullptr);
    ASSERT_GT(special->records.size(), 1u);
    check("the new-design icon", special->records[1].GetText(0));
    EXPECT_EQ(missing, "");
}

} // namespace sample_panel_data_test

#endif
