// The computer player steered from outside: the natives' table rows, sharing technology, the chosen enemy, the
// script a side loads (by native and by console, with names that must stay in their folder), the console's
// feature switch and flag dump, and the sample attacking script on a controller.
#include "ai/ai_player.h"
#include "fixtures/mounted_file.h"
#include "fixtures/script_fixture.h"
#include "foundation/console.h"
#include "natives/player_natives_fixture.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "script/module_builder.h"
#include "script/native_list.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace player_natives_ai_test {

// Indexes into the native table, as the tests pass them to Call; the first test checks which names
// and arguments sit behind them.
constexpr uint32_t kSetAIPeriod = 402, kSetAIPartner = 407, kLoadAIScript = 409, kIsAIActive = 1007,
                   kGetAITarget = 1229;

// Adds script handles for both sides and helpers for building a small script and reading console
// output to the player-native fixture.
class ComputerPlayerSteering : public PlayerNativesTest
{
protected:
    // The handles can be taken only after the base has made the two sides; they are the words a
    // script would pass as the player.
    void SetUp() override
    {
        PlayerNativesTest::SetUp();
        a = H(firstPart);
        b = H(secondPart);
        CScriptModule::SetLoader(nullptr);
    }
    // The log hook and the mounted files outlive a single test, so they are reset here before the
    // session they belong to is torn down.
    void TearDown() override
    {
        SetAIStepLog(nullptr);
        UnmountScriptFiles();
        PlayerNativesTest::TearDown();
    }
    // A module whose first state step writes 77 into instance word 2.
    static CScriptImage MarkingModule()
    {
        // Both events are bound to an immediate return, so the single state is the one piece of
        // code that touches instance data. Finding 77 in word 2 therefore proves that the state
        // ran, not just that the module was loaded.
        CModuleBuilder builder;
        builder.SetInstanceSize(16);
        const auto ret = builder.NewLabel();
        const auto state = builder.NewLabel();
        builder.Bind(ret);
        EmitReturn(builder, 0, 0);
        builder.Bind(state);
        EmitLoadData(builder);
        EmitSetWord(builder, 2, 77);
        EmitReturn(builder, 5, 0);
        builder.SetEvent(0, ret);
        builder.SetEvent(1, ret);
        builder.AddState(state);
        CScriptImage image;
        // A failed Finish is reported with the builder's own error, but the image is still
        // returned, so the calling test goes on and fails again at its own checks.
        EXPECT_TRUE(builder.Finish(image)) << builder.GetError();
        return image;
    }
    static std::vector<std::string> ConsoleLines(const char* prefix)
    {
        std::vector<std::string> lines;
        // With a start position of 0, rfind can match just at the beginning of the line, so this
        // is a prefix test that does not search the rest.
        for (const std::string& line : GetTextConsoleLines())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    uint32_t a = 0, b = 0;
};

// Checks two sources against one list: the table that calls are dispatched through, and the
// declared records that carry the argument letters and the result letter. Names may repeat, as
// Attack does at 421 and 422; the index and the argument letters tell them apart.
TEST_F(ComputerPlayerSteering, TheNativesKeepTheirIndexesNamesAndArgumentWords)
{
    struct Row
    {
        uint32_t index;
        const char* name;
        // One letter per script argument. The object the native is called on is not among them.
        const char* args;
        char result;
    } rows[] = {
        {401, "GetAIPeriod", "", 'i'},       {402, "SetAIPeriod", "i", 'v'},
        {403, "ClearAIList", "", 'v'},       {404, "AddAIListValue", "i", 'v'},
        {405, "ReleaseAIObjects", "", 'v'},  {406, "AddAIObject", "o", 'v'},
        {407, "SetAIPartner", "p", 'v'},     {408, "SetPlayerScriptValue", "i", 'v'},
        {409, "LoadAIScript", "s", 'v'},     {410, "SetAIBitA", "i", 'v'},
        {411, "SetAIBitB", "i", 'v'},        {412, "SetAIBitC", "i", 'v'},
        {413, "SetAIBitD", "i", 'v'},        {414, "SetAIBitE", "i", 'v'},
        {415, "SetAIBitF", "i", 'v'},        {416, "SetAIValueC", "i", 'v'},
        {417, "SetAIValueB", "i", 'v'},      {418, "SetAIValueA", "i", 'v'},
        {420, "RussianAttack", "o", 'v'},    {421, "Attack", "o", 'v'},
        {422, "Attack", "iii", 'v'},         {423, "RussianAttack", "iii", 'v'},
        {1004, "IsNeutral", "p", 'i'},       {1005, "IsAlly", "p", 'i'},
        {1006, "IsEnemy", "p", 'i'},         {1007, "IsAIActive", "", 'i'},
        {1226, "GetPlayerScriptValue1", "", 'i'}, {1227, "SetPlayerScriptValue1", "i", 'v'},
        {1229, "GetAITarget", "", 'p'},      {1232, "GetPlayerScriptValue2", "", 'i'},
        {1233, "SetPlayerScriptValue2", "i", 'v'},
    };
    for (const Row& row : rows) {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(row.index);
        ASSERT_NE(entry, nullptr) << row.index;
        EXPECT_EQ(entry->name, row.name) << row.index;
        // The object takes the first word, hence the 1: GetAIPeriod with "" pops 1 word,
        // SetAIPeriod with "i" pops 2 and Attack with "iii" pops 4.
        EXPECT_EQ(entry->argWords, 1 + std::string(row.args).size()) << row.index;
        // Starts as null for each row so that an index without a record stops at the assertion
        // below instead of reusing the previous row's record.
        const SScriptNativeRecord* record = nullptr;
        for (const SScriptNativeRecord& r : ScriptNativeRecords())
            if (r.index == row.index)
                record = &r;
        ASSERT_NE(record, nullptr) << row.index;
        EXPECT_EQ(record->args, row.args) << row.index;
        EXPECT_EQ(record->result, row.result) << row.index;
    }
}

// Walks the boundary from a known 300: 200 is refused, 201 is taken, and 0xFFFFFFFF must be
// compared as the signed value -1, since an unsigned comparison would accept it as a huge period.
TEST_F(ComputerPlayerSteering, TheAttackPeriodTakesOnlyValuesAbove200)
{
    CAIPlayer* ai = firstPart->GetController();
    ai->attackPeriod = 300;
    Call(kSetAIPeriod, a, {200});
    EXPECT_EQ(ai->attackPeriod, 300);
    Call(kSetAIPeriod, a, {201});
    EXPECT_EQ(ai->attackPeriod, 201);
    Call(kSetAIPeriod, a, {0xFFFFFFFFu});
    EXPECT_EQ(ai->attackPeriod, 201) << "a negative period is below 200";
}

// The player called on receives from the partner passed as argument. Two things are watched:
// whether the partner's research arrives, and whether the receiver's designs are worked out again.
TEST_F(ComputerPlayerSteering, TechnologyIsSharedOnlyWithinARace)
{
    // A design id no data holds: a rethink replaces it.
    constexpr int32_t kStale = 0x7777;
    CAIAnalysis* analysis = first->GetAIAnalysis();
    // Serves as a marker: as long as the value is still here, no rethink has taken place.
    analysis->designs[0] = kStale;
    // The sides are of races 1 and 2: nothing is copied and no design is rethought.
    auto knows = [](CPlayer* player, uint32_t research) {
        const CDwordArray& list = player->GetTechnology()->researched;
        return std::find(list.begin(), list.end(), research) != list.end();
    };
    const uint32_t researched = 12345;
    // Only the second side knows this research, so finding it in the first side's list can only
    // come from the sharing call.
    second->GetTechnology()->researched.Add(researched);
    Call(kSetAIPartner, a, {b});
    EXPECT_FALSE(knows(first, researched));

    // The race is kept both on the player and in its technology, and both are made equal here so
    // that the sides count as one race.
    second->race = first->race;
    second->GetTechnology()->race = first->GetTechnology()->race;
    first->kind = 2;
    Call(kSetAIPartner, a, {b});
    EXPECT_TRUE(knows(first, researched));
    EXPECT_NE(analysis->designs[0], kStale) << "a computer side rethinks its designs";

    // The marker is set again and the side becomes a human one (kind 0). The same sharing call
    // must now leave the designs alone, and a missing partner or a missing player must pass
    // without effect and without a report.
    analysis->designs[0] = kStale;
    first->kind = 0;
    Call(kSetAIPartner, a, {b});
    Call(kSetAIPartner, a, {0});
    Call(kSetAIPartner, 0, {b});
    EXPECT_EQ(analysis->designs[0], kStale);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ComputerPlayerSteering, TheChosenEnemyCountsOnlyWhileItsControllerRuns)
{
    CAIPlayer* ai = firstPart->GetController();
    // `enemy` holds a player slot number, and 1 is the second side. The native turns it into that
    // side's handle when its controller runs, and into 0 otherwise.
    ai->enemy = 1;
    secondPart->GetController()->features |= kAIRuns;
    EXPECT_EQ(Call(kGetAITarget, a), b);
    secondPart->GetController()->features &= ~uint32_t(kAIRuns);
    EXPECT_EQ(Call(kGetAITarget, a), 0u);
    ai->enemy = 7;
    EXPECT_EQ(Call(kGetAITarget, a), 0u) << "an empty slot";
    EXPECT_EQ(Call(kGetAITarget, 0), 0u);

    // Every bit but bit 0 is set, and the answer is still 0; with bit 0 alone it is 1. So that
    // single bit decides, and the answer is 1 rather than the whole feature word.
    ai->features = 0xFFFFFFFEu;
    EXPECT_EQ(Call(kIsAIActive, a), 0u);
    ai->features = 1;
    EXPECT_EQ(Call(kIsAIActive, a), 1u);
}

// Tries the same bad names through the native and through the console, then loads a good one to
// show that the refusals came from the names and not from the mounted image.
TEST_F(ComputerPlayerSteering, ScriptNamesMustStayInTheComputerPlayersFolder)
{
    // All five files carry the same identity and image, so whichever of them a name reached, a
    // script would appear on the controller and the check would catch it.
    const uint8_t guid[16] = {0xA1, 1, 2, 3};
    const CScriptImage image = MarkingModule();
    // Files that a name leaving the folder would reach: none of them may load.
    for (const char* file : {"Scripts\\AIPlayers\\Easy.eco", "Scripts\\Easy.eco", "Scripts\\AIPlayers\\Hard\\Easy.eco",
                             "C:Easy.eco", "Easy.eco"})
        MountScriptFile(file, guid, image);

    CAIPlayer* ai = firstPart->GetController();
    struct Case
    {
        const char* name;
        // A name that tries to leave the folder is reported; an empty name or one without a file
        // fails silently.
        bool reported;
    } cases[] = {
        {"..\\Easy", true}, {"..", true},           {"Hard\\Easy", true},  {"Hard/Easy", true},
        {"C:Easy", true},   {"\\Easy", true},       {"/Easy", true},       {"", false},
        {"Missing", false},
    };
    for (const Case& c : cases) {
        Call(kLoadAIScript, a, {T(c.name)});
        EXPECT_EQ(ai->GetScript(), nullptr) << c.name;
        // Reading the reports also clears the console, so each case sees just its own.
        const std::vector<std::string> reports = Reports();
        EXPECT_EQ(reports.size(), c.reported ? 1u : 0u) << c.name;
        if (c.reported && !reports.empty()) {
            EXPECT_EQ(reports[0], "Error in script -> (" + Hex(a) + ")->LoadAIScript('" + c.name + "')");
        }
    }
    // On the console the name follows the second number directly: "AI.LoadScript 0,0" plus
    // "C:Easy" means world 0, player 0, name "C:Easy".
    for (const Case& c : cases) {
        ClearTextConsole();
        TheConsole().Execute((std::string("AI.LoadScript 0,0") + c.name).c_str());
        EXPECT_EQ(ai->GetScript(), nullptr) << c.name;
    }

    // "Easy" resolves to Scripts\AIPlayers\Easy.eco, one of the files mounted above.
    Call(kLoadAIScript, a, {T("Easy")});
    ASSERT_NE(ai->GetScript(), nullptr);
    EXPECT_EQ(ai->GetScript()->ReadDataWord(2), 77u) << "the first state step ran at once";
    EXPECT_EQ(ai->GetScript()->GetOwner(), firstPart);

    // A later name that does not load keeps the running script.
    CScriptObject* running = ai->GetScript();
    Call(kLoadAIScript, a, {T("Missing")});
    EXPECT_EQ(ai->GetScript(), running);
}

TEST_F(ComputerPlayerSteering, TheConsoleLoadsAScriptWhoseNameMayStartWithABlank)
{
    const uint8_t guid[16] = {0xA2, 1, 2, 3};
    // The file name itself begins with a blank, because everything after the player number, blank
    // included, belongs to the name.
    MountScriptFile("Scripts\\AIPlayers\\ Test.eco", guid, MarkingModule());
    CPlayer* third = CreatePlayer(2, 1, 16, 0, 0, "Third");
    ASSERT_NE(third, nullptr);
    CAIPlayer* ai = third->GetWorldPlayer(0)->GetController();

    // Refused: a world the side is not on, an empty slot, a player index out of range, no numbers.
    for (const char* line : {"AI.LoadScript 1,2 Test", "AI.LoadScript 0,5 Test", "AI.LoadScript 0,16 Test",
                             "AI.LoadScript 0,-1 Test", "AI.LoadScript 0,2Test", "AI.LoadScript Test"}) {
        // "0,2Test" has valid numbers but asks for "Test", while the mounted file is " Test", so
        // it finds nothing.
        TheConsole().Execute(line);
        EXPECT_EQ(ai->GetScript(), nullptr) << line;
    }
    TheConsole().Execute("AI.LoadScript 0,2 Test");
    ASSERT_NE(ai->GetScript(), nullptr) << "the name is \" Test\"";
    EXPECT_EQ(ai->GetScript()->ReadDataWord(2), 77u);
    // The third side was made by this test, so the test also removes it.
    DestroyPlayer(third);
}

// The switch takes a slot, a bit mask and on or off, and acts on the controller of that slot in
// the current world. The dump takes a world and a slot and prints both flag words.
TEST_F(ComputerPlayerSteering, ConsoleFeatureSwitchesAndFlagDump)
{
    CPlayer* third = CreatePlayer(3, 2, 16, 0, 0, "Third");
    ASSERT_NE(third, nullptr);
    CAIPlayer* ai = third->GetWorldPlayer(0)->GetController();
    struct Case
    {
        const char* argument;
        uint32_t before;
        // Bits 0, 2 and 3 (0xD) are out of the command's reach. Switching on 29 = 0x1D from 0
        // therefore gives 0x1D without 0xD, which is 0x10, and switching off -1 leaves 0xD.
        uint32_t after;
        int32_t answer;
    } cases[] = {
        {"3,1,1", 0x0, 0x0, 1},               // bit 0 is the controller's own
        {"3,16,0", 0xFFFFFFFF, 0xFFFFFFEF, 1}, // clears bit 4
        {"3,29,1", 0x0, 0x10, 1},             // 16 | 8 | 4 | 1: only bit 4 may change
        {"3,-1,0", 0xFFFFFFFF, 0xD, 1},
        {"2,16,0", 0xFFFFFFFF, 0xFFFFFFFF, 0}, // an empty slot
        {"16,16,0", 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {"3,16", 0xFFFFFFFF, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so no case depends on what the one before it left behind.
        ai->features = c.before;
        TheConsole().Execute((std::string("AI.Features ") + c.argument).c_str());
        EXPECT_EQ(ai->features, c.after) << c.argument;
        ASSERT_GE(TheConsole().FindEntry("AI.Features"), 0);
    }

    // The same commands called directly, for their answers.
    const CConsoleEntry& features = TheConsole().Entry(size_t(TheConsole().FindEntry("AI.Features")));
    const CConsoleEntry& dump = TheConsole().Entry(size_t(TheConsole().FindEntry("AI.DumpFlags")));
    EXPECT_TRUE(features.IsCommand());
    EXPECT_TRUE(dump.IsCommand());

    // No current world: nothing to switch.
    ai->features = 0xFFFFFFFF;
    // The command finds the controller through the current world. The pointer has to be put back
    // before the dump and before the third side is destroyed.
    GetSessionTables().currentWorld = nullptr;
    TheConsole().Execute("AI.Features 3,16,0");
    EXPECT_EQ(ai->features, 0xFFFFFFFFu);
    GetSessionTables().currentWorld = world;

    ai->features = 0x00104001;
    ai->controls = 0x80000000;
    ClearTextConsole();
    TheConsole().Execute("AI.DumpFlags 0,3");
    TheConsole().Execute("AI.DumpFlags 0,2");
    TheConsole().Execute("AI.DumpFlags 1,3");
    TheConsole().Execute("AI.DumpFlags 0,99");
    // Four commands give one line: slot 2 is empty, the side is not on world 1, and 99 is no slot.
    // The words print in hexadecimal without leading zeros, so 0x00104001 reads 104001.
    EXPECT_EQ(ConsoleLines("AIPlayer"), std::vector<std::string>{"AIPlayer 104001 80000000"});
    DestroyPlayer(third);
}

// The sample attacking script, as the build compiled it for the script processor.
TEST_F(ComputerPlayerSteering, TheSampleRaiderScriptSetsUpItsController)
{
    // When the file is missing the stream yields no bytes, and the empty vector below turns into a
    // skip rather than a failure.
    std::ifstream in(VANTREL_BINARY_DIR "/scripts/Raider.eco", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty())
        GTEST_SKIP() << "the sample scripts were not built (no clang)";
    MountTestFile("Scripts\\AIPlayers\\Raider.eco", file);
    CPlayer* third = CreatePlayer(2, 3, 16, 0, 0, "Third");
    ASSERT_NE(third, nullptr);
    CAIPlayer* ai = third->GetWorldPlayer(0)->GetController();
    // A kind the script does not use; it has to be gone after loading, which shows that the script
    // clears the list before adding its own.
    ai->targetKinds.Add(99);

    TheConsole().Execute("AI.LoadScript 0,2Raider");
    ASSERT_NE(ai->GetScript(), nullptr);
    // No attack in the first stretch of the game: the period outlasts it (state 1 sets 600 about 4,000 ticks in).
    EXPECT_GT(ai->attackPeriod, 1000000);
    EXPECT_EQ(std::vector<uint32_t>(ai->targetKinds.begin(), ai->targetKinds.end()), (std::vector<uint32_t>{3, 1}));
    // In the order ground, flying, water: platoons of 10, 6 and 4 units.
    EXPECT_EQ(std::vector<int32_t>(ai->platoonSizes, ai->platoonSizes + 3), (std::vector<int32_t>{10, 6, 4}));
    std::vector<int32_t> sizes;
    // Groups 0 to 2 are the ground, flying and water attack groups, 3 to 5 their reserves. The
    // script is expected to ask for 4, 3 and 1 platoons and no reserves.
    for (int g = 0; g < 6; ++g)
        sizes.push_back(ai->groups[g].GetSize());
    // Several attack platoons and no reserves: a platoon left empty at home takes the new units and keeps the
    // factories busy while the others are out.
    EXPECT_EQ(sizes, (std::vector<int32_t>{4, 3, 1, 0, 0, 0}));
    // It keeps running from the think step's state ticks without complaint.
    for (int i = 0; i < 5; ++i)
        ai->GetScript()->RunState();
    // Covers the load and the five state runs together, since nothing cleared the console in
    // between.
    EXPECT_TRUE(Reports().empty());
    DestroyPlayer(third);
}

} // namespace
