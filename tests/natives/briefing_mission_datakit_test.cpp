// The sample data's briefing mission run headless with the sample language file: its start adds two briefing
// pages, registers three goals and sets its world's console line with filled placeholders; a saved and loaded
// mission keeps them, and its timer settles the goals and counts the console line down. The sample campaigns:
// each is titled and described, and its first mission opens with its briefing and goals.
#include "fixtures/game_dialog_fixture.h"
#include "fixtures/building_fixture.h"
#include "fixtures/child_process.h"
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "platform/file.h"
#include "players/player.h"
#include "scene/text_console.h"
#include "script/native_registration.h"
#include "script/native_table.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "script/script_type.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace briefing_mission_datakit_test {

// Takes the length from the string itself, so the copy does not stop at a zero character inside
// the text.
std::string Str(const CString& text)
{
    return std::string(text.c_str(), size_t(text.GetLength()));
}

// Each test runs the data kit program for scripts and language, loads the result as the game would
// and opens a game view on the base fixture's world. The tests then drive the mission through its
// script and read back pages, goals and console text.
class DatakitBriefingMission : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        ASSERT_EQ(LoadGameDialogInterface(), "");
        GetSessionTables().currentWorld = world;
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process write to the same folder again.
        const std::string folder = testing::TempDir() + "vantrel_datakit_briefing_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "scripts,campaign choice,language", folder}, {}, folder + ".log"));
        // A failing run prints the program's own output, since the later file reads would only
        // report that a file is missing.
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        std::vector<uint8_t> language;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Language/English.lan", language));
        // The map is shared by the process, so it is emptied first. Translations found later then
        // come from the sample file alone.
        TheTranslationMap().Clear();
        CMemoryLanguageSource source(language.data(), language.size());
        ASSERT_TRUE(LoadLanguageFile(source, TheTranslationMap()));
        SetTranslateHook(&TranslateFromMapHook);
        std::vector<uint8_t> script;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Scripts/Campaigns/BriefingMission.eco", script));
        dataFolder = folder;
        // Registration starts from an empty table, so entries left by another test cannot stand in
        // for the real natives.
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
        ASSERT_TRUE(RegisterScriptNatives());
        UnmountScriptFiles();
        // The script is read from disk with forward slashes but mounted under the backslash name
        // that NewInstance asks for. Other missions have to be mounted by the test that uses them.
        MountTestFile("Scripts\\Campaigns\\BriefingMission.eco", script);
        ClearTextConsole();
        OpenInterfaceMessageWindow();
        view = CreateGameView(first, 0);
        // No briefing may be open at this point, because the tests take an open one as proof that
        // the mission opened it.
        EndBriefing();
    }
    void TearDown() override
    {
        DestroyGameView();
        CloseInterfaceMessageWindow();
        EndBriefing();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        // The default hook goes back in before the map is emptied, so no translation is looked up
        // in the cleared map.
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
        // The world's mission can still hold a script here, as after the first test. The base is
        // therefore taken down before the script files and natives go away.
        BuildingTest::TearDown();
        UnmountScriptFiles();
        UnregisterScriptNatives();
        ScriptNativeTable().Clear();
    }
    static CScriptObject* NewInstance(const std::string& name = "BriefingMission")
    {
        // A missing module is reported and gives a null instance, because a function that returns
        // a value cannot use the ASSERT macros. The reference from Load is given up once the
        // instance exists, and the caller gets only the instance.
        CScriptModule* module = CScriptModule::Load(("Scripts\\Campaigns\\" + name + ".eco").c_str());
        EXPECT_NE(module, nullptr);
        CScriptObject* instance = module ? CScriptObject::Create(module, nullptr) : nullptr;
        if (module)
            module->Release();
        return instance;
    }
    static void ExpectGoal(const CMissionScript& mission, int32_t goal, const char* text, int32_t state,
                           int32_t enabled)
    {
        // Guards the indexing below. A failure leaves only this helper, and the calling test goes
        // on.
        ASSERT_GT(mission.goals.GetSize(), goal);
        EXPECT_EQ(Str(mission.goals[goal].text), text) << goal;
        EXPECT_EQ(mission.goals[goal].state, state) << goal;
        EXPECT_EQ(mission.goals[goal].enabled, enabled) << goal;
    }
    std::string Console() const { return Str(view->GetConsoleText(0)); }

    CGameView* view = nullptr;
    // Kept so that a test can read further generated files, such as the campaigns, after SetUp.
    std::string dataFolder;
};

// Follows one mission from its first tick through a save and load to its end. The script's
// function 0 is called by hand three times, each call taking one minute off the three.
TEST_F(DatakitBriefingMission, PagesGoalsAndTheConsoleLineSurviveASaveAndGoOn)
{
    CMissionScript* mission = world->missionScript;
    mission->TakeScript(NewInstance());
    ASSERT_NE(mission->GetScript(), nullptr);
    // The mission's start runs inside this tick, so everything checked up to the save comes from
    // the script.
    world->tickCounter = 1;
    mission->Tick();
    EXPECT_EQ(LastConsoleLine(), "") << "no native refused the script";

    ASSERT_EQ(mission->briefings.GetSize(), 3);
    EXPECT_EQ(Str(mission->briefings[0]), "Commander, welcome to the valley.");
    EXPECT_EQ(Str(mission->briefings[1]),
              "Scouts report enemy columns near the river crossing. Hold it for 3 minutes.");
    ASSERT_TRUE(BriefingIsOpen());
    BriefingTimer();
    EXPECT_EQ(BriefingPageCounter(), "1/3");
    ASSERT_EQ(mission->goals.GetSize(), 4);
    ExpectGoal(*mission, 0, "Scout the valley", 0, 1);
    ExpectGoal(*mission, 1, "Hold the crossing for 3 minutes", 0, 0);
    ExpectGoal(*mission, 2, "Return to the base", 0, 0);
    ExpectGoal(*mission, 3, "", 0, 1);
    // The word wider than the list keeps a row of its own; the goal without text shows only its box.
    for (int i = 0; i < 2; ++i)
        GetBriefingDialog()->SendMessage(kMsgCommand, kBriefingNext, 0);
    const std::vector<std::string> rows = BriefingListRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "The signal for the relief column:");
    // A result of 0 from rfind with position 0 means that the row begins with the text. With no
    // space in it, the row holds a single word.
    EXPECT_EQ(rows[1].rfind("REDREDGREEN", 0), 0u);
    EXPECT_EQ(rows[1].find(' '), std::string::npos);
    // Disabled goals are left out of the list. Of the four goals only 0 and 3 are enabled, which
    // gives a box with its text and then a box alone.
    EXPECT_EQ(BriefingGoalItems(), (std::vector<std::string>{"[0]", "Scout the valley", "[0]"}));
    EXPECT_EQ(mission->missionFlags & CMissionScript::kGoalsButton, CMissionScript::kGoalsButton);
    EXPECT_EQ(Console(), "the river crossing: 3 minutes left");
    EXPECT_EQ(InterfaceStatusText(), "the river crossing: 3 minutes left");
    // Only the period is checked. The test does not tick until it has passed but calls the
    // script's function itself further down.
    EXPECT_EQ(mission->timerPeriods[0], 1200u);

    // The mission goes alone, as in a saved game that brings the world and the sides back with the rest.
    mission->world = nullptr;
    mission->ForgetPlayerParts();
    MemoryArchive bytes;
    CArchive& writer = bytes.Writer();
    writer.WriteObject(mission);
    ASSERT_EQ(writer.GetState(), kStreamOk);
    mission->world = world;
    mission->RecordPlayerParts();
    CArchive& reader = bytes.Reader();
    CMissionScript* loaded = nullptr;
    reader.ReadObjectAs<CMissionScript>(loaded, CMissionScript::kClassId);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(reader.GetState(), kStreamOk);
    ASSERT_EQ(loaded->briefings.GetSize(), 3);
    EXPECT_EQ(Str(loaded->briefings[1]), Str(mission->briefings[1]));
    ExpectGoal(*loaded, 1, "Hold the crossing for 3 minutes", 0, 0);
    ASSERT_NE(loaded->GetScript(), nullptr);

    // The world was not saved with the mission, so it has to be set before the script runs and
    // writes that world's console line.
    loaded->world = world;
    CScriptObject* script = loaded->GetScript();
    script->CallFunction(0);
    // The first call settles goal 0 by moving its state from 0 to 1, and enables goal 1.
    ExpectGoal(*loaded, 0, "Scout the valley", 1, 1);
    ExpectGoal(*loaded, 1, "Hold the crossing for 3 minutes", 0, 1);
    EXPECT_EQ(Console(), "the river crossing: 2 minutes left");
    script->CallFunction(0);
    EXPECT_EQ(Console(), "<0xFFD9110A>the river crossing: 1 minutes left<*>") << "the last minute in red";
    script->CallFunction(0);
    // The third call ends the countdown. Goal 1 is settled and goal 2, disabled until now, becomes
    // enabled.
    ExpectGoal(*loaded, 1, "Hold the crossing for 3 minutes", 1, 1);
    ExpectGoal(*loaded, 2, "Return to the base", 0, 1);
    // The colour word has its large byte, 0xD9, in the green place, where the last minute's word
    // had it in the red place.
    EXPECT_EQ(Console(), "<0xFF19D90A>The crossing is held.<*>");
    EXPECT_EQ(InterfaceStatusText(), Console());
    EXPECT_EQ(LastConsoleLine(), "");
    // The world belongs to the fixture and keeps its own mission, so the loaded copy is detached
    // before the test drops its reference.
    loaded->world = nullptr;
    loaded->Release();
}

// A campaign file's title key, translated, with the translation of its description.
struct SampleCampaign
{
    const char* file;
    const char* title;
    const char* description;
    // Given without folder or extension, because it is searched for inside the campaign file and
    // also used to build the disk path and the mounted name.
    const char* mission; // its first mission's script
    // Only the beginning of the page, compared as a prefix.
    const char* firstPage;
    const char* goals[2];
    int32_t landingX, landingY; // the cell whose ground the mission shows its person at the start, -1 none
};

// Both campaigns run on the same world one after the other, so each pass has to clear what the
// previous one left in the mission.
TEST_F(DatakitBriefingMission, EachSampleCampaignIsTitledAndItsFirstMissionOpensWithItsBriefing)
{
    const SampleCampaign campaigns[] = {
        {"AUR/CampaignAUR.eco", "Outpost Watch",
         "Hold the outpost in the middle of\nthe valley against the three\nwarlords of its corners.", "OutpostMission",
         "Commander, the outpost in the middle of the valley is ours again.",
         {"Keep the headquarters standing", "Drive the three warlords out of the valley"},
         -1, -1},
        {"AUR/CampaignAUR2.eco", "The Far Frontier",
         "Lead the first column across the\nfrontier and found a base in the\nopen land beyond it.", "FrontierMission",
         "Commander, the column has reached the frontier.",
         {"Build a base beyond the frontier", "Find the bases of the other sides"},
         27, 26},
    };
    for (const SampleCampaign& c : campaigns) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(dataFolder + "/Scripts/Campaigns/" + c.file, bytes));
        DataFileHeader header;
        int32_t offset = 0;
        ASSERT_EQ(ProbeDataFileHeader(bytes.data(), bytes.size(), header, offset), HeaderProbe::Found);
        EXPECT_EQ(std::string(Translate(header.title.c_str())), c.title) << "the campaign list shows the title";
        // The header's title is a key and not readable text. The description is found under the
        // same key with "Description" added.
        EXPECT_EQ(std::string(Translate((header.title + "Description").c_str())), c.description);
        // The campaign starts its mission by the script's name.
        const std::string mission = c.mission;
        // The search starts behind the header. It includes the name's closing zero, so a longer
        // name that merely begins the same way does not count.
        EXPECT_NE(std::search(bytes.begin() + offset, bytes.end(), c.mission, c.mission + mission.size() + 1),
                  bytes.end())
            << "the campaign names " << mission;

        std::vector<uint8_t> script;
        ASSERT_TRUE(plat::ReadWholeFile(dataFolder + "/Scripts/Campaigns/" + mission + ".eco", script));
        MountTestFile("Scripts\\Campaigns\\" + mission + ".eco", script);
        EndBriefing();
        // Pages and goals are added to these lists. Left over from the first campaign they would
        // make the second show four where two are expected.
        world->missionScript->briefings.SetSize(0);
        world->missionScript->goals.SetSize(0);
        world->missionScript->TakeScript(NewInstance(mission));
        ASSERT_NE(world->missionScript->GetScript(), nullptr);
        // A fog sector is four cells wide, as the shifts by 2 below show, so 16 by 16 sectors
        // cover cells 0 to 63. The mask has one bit for each side, and 0x3 covers both.
        for (int32_t row = 0; row < 16; ++row) // the whole world covered for both sides, as at a game's start
            for (int32_t column = 0; column < 16; ++column)
                SectorFogMask(0, row, column) = 0x3;
        world->tickCounter = 1;
        world->missionScript->Tick();
        EXPECT_EQ(LastConsoleLine(), "") << "no native refused the script";
        if (c.landingX >= 0) {
            // The person's side (player 0) sees the ground around the landing cell; the other side and the far
            // ground stay covered.
            for (int32_t d : {-12, 0, 12}) {
                // For landing row 26 the offsets give cells 14, 26 and 38, which are sectors 3, 6
                // and 9. A mask of 0x2 means that bit 0, player 0's cover, is cleared while the
                // other side's bit stays.
                EXPECT_EQ(SectorFogMask(0, (c.landingY + d) >> 2, c.landingX >> 2), 0x2) << "row offset " << d;
                EXPECT_EQ(SectorFogMask(0, c.landingY >> 2, (c.landingX + d) >> 2), 0x2) << "column offset " << d;
            }
            // Cells 54 and 55 both fall in sector 13, outside the ground that was shown.
            EXPECT_EQ(SectorFogMask(0, (c.landingY + 28) >> 2, (c.landingX + 28) >> 2), 0x3);
        } else {
            // This is the sector the other campaign uncovers, 26 >> 2 and 27 >> 2 both being 6, so
            // ground shown there by mistake would be noticed.
            EXPECT_EQ(SectorFogMask(0, 6, 6), 0x3) << "the mission leaves the cover to its sides' sight";
        }
        ASSERT_TRUE(BriefingIsOpen()) << "the mission's start opens the briefing";
        BriefingTimer();
        EXPECT_EQ(BriefingPageCounter(), "1/2") << "on the first of two pages";
        ASSERT_EQ(world->missionScript->briefings.GetSize(), 2);
        EXPECT_EQ(Str(world->missionScript->briefings[0]).rfind(c.firstPage, 0), 0u)
            << Str(world->missionScript->briefings[0]);
        const std::vector<std::string> rows = BriefingListRows();
        ASSERT_FALSE(rows.empty());
        // The list breaks a page into rows, so only the words that both first pages begin with are
        // compared.
        EXPECT_EQ(rows[0].rfind("Commander, the ", 0), 0u) << "the first page is on view: " << rows[0];
        ASSERT_EQ(world->missionScript->goals.GetSize(), 2);
        for (int32_t goal = 0; goal < 2; ++goal)
            ExpectGoal(*world->missionScript, goal, c.goals[goal], 0, 1);
        EXPECT_EQ(world->missionScript->missionFlags & CMissionScript::kGoalsButton, CMissionScript::kGoalsButton);
        EndBriefing();
        // The script is dropped before the next campaign's file is mounted and its mission
        // started.
        world->missionScript->TakeScript(nullptr);
    }
}

} // namespace

#endif
