// The mission's text natives called as a script calls them: the four text families and their shared step (the
// member order, the typed arguments, the placeholders), briefing pages with the briefing screen, the goal list,
// and the console texts that the game view keeps for each world.
#include "fixtures/game_dialog_fixture.h"
#include "dialogs/player_colours.h"
#include "fixtures/building_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/native_call_fixture.h"
#include "fixtures/script_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "natives/mission_text_natives.h"
#include "natives/text_families.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/text_console.h"
#include "script/native_list.h"
#include "shell/campaign_services.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/session_tables.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace text_families_test {

// Indexes into the native table. For the family constants below (kConsole2, kBriefing, kGoal,
// kConsoleCol2) the value is the family's first member, the one with six text extras; the other
// members follow in the order that MemberIndex computes.
constexpr uint32_t kSetConsoleText = 480, kSetConsoleTextAgain = 860, kSetConsoleTextCol = 1008;
constexpr uint32_t kConsole2 = 481, kBriefing = 607, kGoal = 734, kConsoleCol2 = 1009;
// kAddBriefingAlone is the last member of the briefing family, 607 + 126 = 733, with a key and no
// extras. It has its own constant because it is bound to another function than the members with
// extras and treats a null key differently.
constexpr uint32_t kAddBriefingAlone = 733, kRegisterGoal = 862, kEnableGoal = 893, kSetGoalState = 892,
                   kGetGoalState = 891, kIsGoalEnabled = 870;

// Eight upper-case digits padded with zeros, the form in which the error reports print an object
// handle, so a missing object reads 00000000.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Copies by the stored length instead of stopping at the first zero character, so a comparison
// covers the full text.
std::string Str(const CString& text)
{
    return std::string(text.c_str(), size_t(text.GetLength()));
}

// An extra argument of a member: an int, a text or a null string.
struct SExtra
{
    char kind; // 'i', 's' or '0' (a null string)
    // Read only for kind 'i'; the other kinds leave it at 0.
    int32_t value = 0;
    // Read for the kinds 's' and '0'. The null of kind '0' becomes handle 0 in Text, which is how
    // a script passes a null string.
    const char* text = nullptr;
};
SExtra I(int32_t v)
{
    return {'i', v, nullptr};
}
SExtra S(const char* t)
{
    return {'s', 0, t};
}
// For choosing the member a null string still counts as a string; only the word passed for it
// differs.
const SExtra kNull{'0', 0, nullptr};

// The member of the family for these extras, computed from the listing order: n extras from six down, and
// within one n all the patterns from all strings to all ints.
uint32_t MemberIndex(uint32_t first, const std::vector<SExtra>& extras)
{
    // Skips the blocks of members with more extras, 2^n members for each n. For the goal family
    // with one extra that is 64 + 32 + 16 + 8 + 4 = 124, so its block starts at 734 + 124 = 858.
    uint32_t index = first;
    for (size_t n = 6; n > extras.size(); --n)
        index += 1u << n;
    // Reads the extras as a binary number, first extra highest, with 1 for a string and 0 for an
    // int: {S, I} gives 10, which is 2.
    uint32_t value = 0;
    for (const SExtra& e : extras)
        value = value * 2 + (e.kind == 'i' ? 0 : 1);
    // Within a block all strings come first, so the value is counted down from its maximum. {S, I}
    // in the briefing family: 607 + 120 + (3 - 2) = 728, whose arguments are "ssi".
    return index + ((1u << extras.size()) - 1 - value);
}

// Drives the natives through the script table with a live mission, a game view for the first
// player and the interface's message window. The dialogs, translation map, campaign state and view
// panes are shared by the whole process, so whatever SetUp and the tests put there has to be taken
// back in TearDown.
class MissionTexts : public BuildingTest
{
protected:
    void SetUp() override
    {
        BuildingTest::SetUp();
        // The briefing dialog is built with the interface's looks.
        ASSERT_EQ(LoadGameDialogInterface(), "");
        // The session's current world has to be the fixture's world, the same one whose mission
        // handle the tests pass to the natives.
        GetSessionTables().currentWorld = world;
        natives = std::make_unique<SScriptNativesGuard>();
        ClearTextConsole();
        // The map starts empty and the hook reads from it, so each test knows exactly which keys
        // have a translation and which stand for themselves.
        TheTranslationMap().Clear();
        SetTranslateHook(&TranslateFromMapHook);
        mission = NativeHandle(world->missionScript);
        // The window is opened before the view is created, and TearDown removes them in the
        // opposite order, because the view writes its console text into that window.
        OpenInterfaceMessageWindow();
        view = CreateGameView(first, 0);
        EndBriefing();
        // One bit for each world: 0xF allows worlds 0 to 3 to be shown. A test that wants a
        // refusal clears the bit of the world concerned.
        GetCampaignState().availableWorlds = 0xF;
    }
    void TearDown() override
    {
        // Some tests pause the game; the flag is cleared first so that neither the rest of the
        // teardown nor the next test runs paused.
        SetGamePaused(0);
        DestroyGameView();
        CloseInterfaceMessageWindow();
        EndBriefing();
        GetCampaignState() = CampaignState{};
        SetActiveViewPane(-1);
        for (int32_t pane = 0; pane < 3; ++pane)
            SetViewPaneWorldIndex(pane, -1);
        // The default hook goes back before the map is emptied, so later translations no longer
        // read from or add to this test's map.
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
        natives.reset();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        BuildingTest::TearDown();
    }
    // A null pointer becomes handle 0, the script's null string, while "" still gets a handle from
    // FromText. The tests depend on that difference, since a null key and an empty text have
    // different results.
    static uint32_t Text(const char* text) { return text ? ScriptHandles().FromText(text) : 0; }
    static void Translation(const char* key, const char* text) { TheTranslationMap().Set(key, CString(text)); }
    // Calls the member of the family for the extras, after the mission object, the fixed ints and the key.
    static void Member(uint32_t first, uint32_t object, std::vector<int32_t> fixed, const char* key,
                       const std::vector<SExtra>& extras)
    {
        // Builds the words in the order a script passes them: object, fixed ints, key, extras.
        // RegisterGoal with goal 3, a key and one int gives four words, which matches its argument
        // string "isi" plus the object.
        std::vector<uint32_t> words{object};
        for (int32_t f : fixed)
            words.push_back(uint32_t(f));
        words.push_back(Text(key));
        for (const SExtra& e : extras)
            words.push_back(e.kind == 'i' ? uint32_t(e.value) : Text(e.text));
        // The extras pick the index as well as the words, so the types the native decodes from its
        // index agree with what is passed.
        CallNative(MemberIndex(first, extras), words);
    }
    CMissionScript& Mission() { return *world->missionScript; }
    // Reads the list directly because GetGoalState and IsGoalEnabled would create a missing goal.
    // The goal must already be in the list.
    std::string Goal(int32_t goal) { return Str(Mission().goals[goal].text); }
    // Returns what the view keeps for that world, which can differ from the text in the message
    // window while the game is paused or another world is on view.
    std::string Console(int32_t worldIndex = 0) { return Str(view->GetConsoleText(worldIndex)); }

    std::unique_ptr<SScriptNativesGuard> natives;
    uint32_t mission = 0;
    CGameView* view = nullptr;
};

// Checks the index rule in both directions, from pattern to index and back, and compares the
// record's name and argument string and the bound function with it. A shifted or missing member
// would make scripts call a native with the wrong argument types.
TEST_F(MissionTexts, FamilyMembersStandWhereTheRuleSaysAndOneHostFunctionServesThemAll)
{
    struct SFamily
    {
        uint32_t first;
        const char* name;
        const char* fixed;
        // Only AddBriefing has its form without extras inside the block. The other three start at
        // one extra; their plain forms are separate natives such as 480, 862 and 1008.
        int minExtras;
    };
    const SFamily families[] = {
        {481, "SetConsoleText2", "s", 1},
        {607, "AddBriefing", "s", 0},
        {734, "RegisterGoal", "is", 1},
        {1009, "SetConsoleTextCol2", "is", 1},
    };
    int members = 0;
    for (const SFamily& f : families) {
        for (int n = 6; n >= f.minExtras; --n) {
            for (uint32_t v = 0; v < (1u << n); ++v) {
                // The formula, worked out with plain powers.
                int twoN = 1;
                for (int k = 0; k < n; ++k)
                    twoN *= 2;
                // The blocks before this one hold 64 + 32 + ... + 2^(n+1) = 128 - 2 * 2^n members.
                // With first = 734, n = 1 and v = 0 the result is 734 + 128 - 4 + 1 = 859, the
                // member "isi".
                const uint32_t index = f.first + 128 - 2 * twoN + (twoN - 1 - v);
                EXPECT_EQ(TextFamilyIndex(f.first, n, v), index);
                STextFamilyMember decoded;
                ASSERT_TRUE(DecodeTextFamilyMember(f.first, index, decoded)) << index;
                EXPECT_EQ(decoded.extras, n) << index;
                EXPECT_EQ(decoded.pattern, v) << index;
                std::string args = f.fixed;
                // The highest bit of the pattern belongs to the first extra, so the bits are read
                // from n - 1 down to 0.
                for (int k = n - 1; k >= 0; --k)
                    args += (v >> k) & 1 ? 's' : 'i';
                const SScriptNativeRecord& record = ScriptNativeRecords()[index];
                EXPECT_EQ(record.name, f.name) << index;
                EXPECT_EQ(record.args, args) << index;
                const SScriptNativeEntry* entry = ScriptNativeTable().Get(index);
                ASSERT_NE(entry, nullptr);
                if (n > 0)
                    EXPECT_EQ(entry->function, &NativeTextFamilyMember) << index;
                else
                    EXPECT_NE(entry->function, &NativeTextFamilyMember) << "the form without extras reports a null key";
                // The extra word is the mission object, which the argument string leaves out.
                EXPECT_EQ(entry->argWords, 1 + args.size()) << index;
                ++members;
            }
        }
    }
    // Three families with 2 + 4 + ... + 64 = 126 members each, and AddBriefing with 127 because of
    // its form without extras: 3 * 126 + 127 = 505.
    EXPECT_EQ(members, 505);

    struct SKnown
    {
        uint32_t index;
        const char* args;
    };
    // Literal pairs that do not pass through the formula, so a mistake shared by the formula here
    // and the tested functions would still show. They include the first and last member of each
    // family.
    const SKnown known[] = {
        {481, "sssssss"}, {606, "si"},     {607, "sssssss"},   {608, "ssssssi"}, {609, "sssssis"},
        {670, "siiiiii"}, {671, "ssssss"}, {702, "siiiii"},    {727, "sss"},     {728, "ssi"},
        {730, "sii"},     {731, "ss"},     {732, "si"},        {733, "s"},       {734, "isssssss"},
        {858, "iss"},     {859, "isi"},    {1009, "isssssss"}, {1134, "isi"},
    };
    for (const SKnown& k : known)
        EXPECT_EQ(ScriptNativeRecords()[k.index].args, k.args) << k.index;
}

// Goes through the whole ranges of mission natives and demands that none is still bound to the
// placeholder function NativeNotBuilt.
TEST_F(MissionTexts, EveryMissionNativeIsBoundAndTheTwoSetConsoleTextIndexesShareOne)
{
    std::vector<uint32_t> indexes;
    for (uint32_t i = 480; i <= 900; ++i)
        indexes.push_back(i);
    for (uint32_t i = 1008; i <= 1134; ++i)
        indexes.push_back(i);
    for (uint32_t i : {1224u, 1225u, 1230u, 1235u})
        indexes.push_back(i);
    // 421 indexes from 480 to 900, 127 from 1008 to 1134 and four single ones make 552; the count
    // guards the list itself against a mistyped bound.
    ASSERT_EQ(indexes.size(), 552u);
    for (uint32_t i : indexes) {
        const SScriptNativeEntry* entry = ScriptNativeTable().Get(i);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_NE(entry->function, &NativeNotBuilt) << i << " " << entry->name;
        EXPECT_EQ(ScriptNativeRecords()[i].owner, EScriptTypeId::Mission) << i;
    }
    EXPECT_EQ(ScriptNativeTable().Get(kSetConsoleText)->function,
              ScriptNativeTable().Get(kSetConsoleTextAgain)->function);
    Translation("translateHello", "Hello");
    CallNative(kSetConsoleTextAgain, {mission, Text("translateHello")});
    EXPECT_EQ(Console(), "Hello");
}

TEST_F(MissionTexts, ArgumentsBecomeTextsAndFillThePlaceholders)
{
    struct SCase
    {
        const char* translation;
        std::vector<SExtra> extras;
        const char* expected;
    };
    // A placeholder without an extra becomes "<null>". A null string ends the arguments, so in the
    // fourth case "c" is lost as well. Inserted text is not searched again, which keeps the "<%0>"
    // passed as an extra as it is. An empty translation counts as found and gives an empty text,
    // not the key.
    const SCase cases[] = {
        {"<%1> / <%0>", {I(7), S("Alpha")}, "Alpha / 7"},
        {"[<%2>]", {I(1), I(2)}, "[<null>]"},
        {"<%0><%0>", {S("ab"), I(9)}, "abab"},
        {"<%0><%1><%2>", {S("a"), kNull, S("c")}, "a<null><null>"},
        {"<%0>|<%1>|<%2>", {I(0), I(-305), I(INT_MIN)}, "0|-305|-2147483648"},
        {"<%0>,<%1>", {I(INT_MAX), I(-1)}, "2147483647,-1"},
        {"[<%0>]", {S("<%0>")}, "[<%0>]"},
        {"<%5>+<%0>", {I(1), I(2), I(3), I(4), I(5), S("six")}, "six+1"},
        {"unused", {S("x"), I(1)}, "unused"},
        {"", {I(3)}, ""},
    };
    for (const SCase& c : cases) {
        Translation("translateCase", c.translation);
        Member(kGoal, mission, {0}, "translateCase", c.extras);
        EXPECT_EQ(Goal(0), c.expected) << c.translation;
    }
    // Twelve characters are exactly enough for the longest int: "-2147483648" has 11, plus the
    // closing zero. INT_MIN is the critical value because its positive counterpart does not fit in
    // an int32_t.
    char buffer[12];
    EXPECT_STREQ(IntToDecimal(INT_MIN, buffer), "-2147483648");
    EXPECT_EQ(std::string(IntToDecimal(INT_MIN, buffer)).size(), 11u);

    // A key the map lacks stands for itself, placeholders filled, and is in the map afterwards.
    ASSERT_EQ(TheTranslationMap().Find("Left <%0> behind"), nullptr);
    Member(kGoal, mission, {1}, "Left <%0> behind", {I(4)});
    EXPECT_EQ(Goal(1), "Left 4 behind");
    ASSERT_NE(TheTranslationMap().Find("Left <%0> behind"), nullptr);
    EXPECT_EQ(Str(*TheTranslationMap().Find("Left <%0> behind")), "Left <%0> behind");
}

// In the members with extras the test for a null key comes before all others. That is why neither
// the missing mission nor goal -1 nor colour 99 leads to a report here, and why nothing is entered
// in the translation map.
TEST_F(MissionTexts, ANullKeyDoesNothingInEveryFamilyEvenWithoutAMission)
{
    const size_t keys = TheTranslationMap().Count();
    for (uint32_t object : {mission, 0u}) {
        ClearTextConsole();
        Member(kConsole2, object, {}, nullptr, {I(1)});
        Member(kBriefing, object, {}, nullptr, {S("a"), I(2)});
        Member(kGoal, object, {3}, nullptr, {I(1)});
        Member(kGoal, object, {-1}, nullptr, {I(1)});
        Member(kConsoleCol2, object, {2}, nullptr, {S("b")});
        Member(kConsoleCol2, object, {99}, nullptr, {S("b")});
        EXPECT_EQ(LastConsoleLine(), "") << object;
    }
    EXPECT_EQ(Mission().goals.GetSize(), 0);
    EXPECT_EQ(Mission().briefings.GetSize(), 0);
    EXPECT_EQ(Console(), "");
    EXPECT_FALSE(BriefingIsOpen());
    EXPECT_EQ(TheTranslationMap().Count(), keys);
}

// Pages are added to the mission's list at once, but a briefing screen that is already open learns
// of them only from its timer.
TEST_F(MissionTexts, BriefingPagesAddUpAndTheScreenOpensOnTheNewest)
{
    Translation("translateB1", "First page");
    Translation("translateB2", "Second <%0>");
    CallNative(kAddBriefingAlone, {mission, Text("translateB1")});
    ASSERT_TRUE(BriefingIsOpen());
    EXPECT_EQ(BriefingPageCounter(), "1/1");
    Member(kBriefing, mission, {}, "translateB2", {I(3)});
    CallNative(kAddBriefingAlone, {mission, Text("translateB2")});
    EXPECT_EQ(BriefingPageCounter(), "1/1") << "the open screen waits for its timer";
    BriefingTimer();
    EXPECT_EQ(BriefingPageCounter(), "1/3") << "the page on view stays";
    ASSERT_EQ(Mission().briefings.GetSize(), 3);
    EXPECT_EQ(Str(Mission().briefings[0]), "First page");
    EXPECT_EQ(Str(Mission().briefings[1]), "Second 3");
    EXPECT_EQ(Str(Mission().briefings[2]), "Second <%0>") << "the form without extras fills nothing";
    EXPECT_EQ(LastConsoleLine(), "");

    // Closing the screen leaves the mission's three pages in place, so the next one is page 4 of
    // 4.
    EndBriefing();
    Member(kBriefing, mission, {}, "translateB1", {S("x")});
    EXPECT_EQ(BriefingPageCounter(), "4/4") << "a new screen opens on the newest page";
}

// The two kinds of AddBriefing test their input in a different order. The plain form reports a
// null key as '(null)', while a member with extras returns silently on it, even without a mission.
// A member also formats its text before it looks at the mission, so its report shows 'Page 5' and
// not the key.
TEST_F(MissionTexts, RefusedBriefingsAreReportedAndAddNothing)
{
    Translation("translateB", "Page <%0>");
    struct SCase
    {
        uint32_t object;
        const char* key;
        bool member; // the member (int) with 5, else the form without extras
        std::string line;
    };
    const SCase cases[] = {
        {0, "translateB", false, "Error in script -> (00000000)->AddBriefing('translateB')"},
        {mission, nullptr, false, "Error in script -> (" + Hex(mission) + ")->AddBriefing('(null)')"},
        {0, "translateB", true, "Error in script -> (00000000)->AddBriefing('Page 5')"},
        {0, nullptr, true, ""},
    };
    for (const SCase& c : cases) {
        ClearTextConsole();
        if (c.member)
            Member(kBriefing, c.object, {}, c.key, {I(5)});
        else
            CallNative(kAddBriefingAlone, {c.object, Text(c.key)});
        EXPECT_EQ(LastConsoleLine(), c.line);
        // Looks at the fixture's mission even when the call passed object 0, so a refused page
        // cannot have landed in the current world's mission instead.
        EXPECT_EQ(Mission().briefings.GetSize(), 0);
        EXPECT_FALSE(BriefingIsOpen());
    }
}

// The view follows the mission that adds the page: the pane changes to that mission's world, and
// the current player becomes the same player's entry for that world.
TEST_F(MissionTexts, ABriefingBringsTheCurrentViewToTheMissionsWorld)
{
    CWorld* other = MakeWorld(128, 128, 256, 256);
    ASSERT_EQ(AddWorld(other, 1, -1), 1);
    // Puts the fixture's world back as the current one, whatever building and adding the second
    // world left there.
    GetSessionTables().currentWorld = world;
    SetActiveViewPane(0);
    SetViewPaneWorldIndex(0, 0);
    CallNative(kAddBriefingAlone, {mission, Text("translateHere")});
    int32_t shown = -1;
    ASSERT_TRUE(GetViewPaneWorldIndex(0, shown));
    EXPECT_EQ(shown, 0) << "already there: unchanged";

    EndBriefing();
    const uint32_t second = NativeHandle(other->missionScript);
    CallNative(kAddBriefingAlone, {second, Text("translateThere")});
    ASSERT_TRUE(GetViewPaneWorldIndex(0, shown));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view->GetCurrentPlayer(), first->GetWorldPlayer(1));
    EXPECT_EQ(other->missionScript->briefings.GetSize(), 1);

    // A world that may not be shown keeps the view where it is; the page is added and the screen opens all the
    // same.
    EndBriefing();
    // Only bit 1 is set, so world 1 may be shown and world 0 may not. The pane is on world 1 at
    // this point, and the mission that calls next belongs to world 0.
    GetCampaignState().availableWorlds = 0x2;
    CallNative(kAddBriefingAlone, {mission, Text("translateRefused")});
    ASSERT_TRUE(GetViewPaneWorldIndex(0, shown));
    EXPECT_EQ(shown, 1);
    // The page from the first call of this test and the refused one; the page for the other world
    // went into that world's own mission.
    EXPECT_EQ(Mission().briefings.GetSize(), 2);
    EXPECT_TRUE(BriefingIsOpen());
}

// Goals are addressed by number, and every native that takes a valid number first extends the list
// up to it, the two that only read included. New entries have an empty text, state 0 and enabled
// value 0.
TEST_F(MissionTexts, GoalsGrowTheListAndKeepTheirFields)
{
    Translation("translateG", "Hold <%0>");
    // RegisterGoal 3 on an empty list: four entries, only 3 with a text.
    CallNative(kRegisterGoal, {mission, 3, Text("translateG")});
    ASSERT_EQ(Mission().goals.GetSize(), 4);
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_EQ(Goal(g), "");
        EXPECT_EQ(Mission().goals[g].state, 0);
        EXPECT_EQ(Mission().goals[g].enabled, 0);
    }
    EXPECT_EQ(Goal(3), "Hold <%0>") << "no placeholder filled without extras";
    EXPECT_EQ(CallNative(kIsGoalEnabled, {mission, 3}), 0);

    // A new text keeps state and enabled value; state and enabled value keep the text.
    CallNative(kEnableGoal, {mission, 3, 7});
    CallNative(kSetGoalState, {mission, 3, 1});
    Member(kGoal, mission, {3}, "translateG", {S("the bridge")});
    EXPECT_EQ(Goal(3), "Hold the bridge");
    EXPECT_EQ(CallNative(kGetGoalState, {mission, 3}), 1);
    EXPECT_EQ(CallNative(kIsGoalEnabled, {mission, 3}), 7) << "stored as given";
    CallNative(kEnableGoal, {mission, 3, uint32_t(-1)});
    EXPECT_EQ(CallNative(kIsGoalEnabled, {mission, 3}), -1);
    EXPECT_EQ(Goal(3), "Hold the bridge");

    // EnableGoal 5 creates 4 and 5; reading goal 10 creates up to 10.
    CallNative(kEnableGoal, {mission, 5, 1});
    EXPECT_EQ(Mission().goals.GetSize(), 6);
    EXPECT_EQ(Goal(5), "");
    EXPECT_EQ(CallNative(kGetGoalState, {mission, 10}), 0);
    EXPECT_EQ(Mission().goals.GetSize(), 11);
    // 4095 is the highest number allowed, so the list can reach 4096 entries and no more. The
    // refusal of 4096 is tested with the refused calls.
    EXPECT_EQ(CallNative(kIsGoalEnabled, {mission, 4095}), 0);
    EXPECT_EQ(Mission().goals.GetSize(), 4096) << "the last goal number";

    // The key a map lacks becomes the text and is in the map afterwards.
    CallNative(kRegisterGoal, {mission, 0, Text("Reach the coast")});
    EXPECT_EQ(Goal(0), "Reach the coast");
    EXPECT_NE(TheTranslationMap().Find("Reach the coast"), nullptr);
    EXPECT_EQ(LastConsoleLine(), "");
}

// Each refused call must answer 0, leave one report and change neither the size of the list nor
// goal 1. The list holds two entries throughout, because registering goal 1 also created goal 0.
TEST_F(MissionTexts, RefusedGoalCallsAreReportedAndLeaveTheListAlone)
{
    Translation("translateG", "Take <%0>");
    CallNative(kRegisterGoal, {mission, 1, Text("translateG")});
    const std::string m = Hex(mission);
    struct SCase
    {
        uint32_t index;
        std::vector<uint32_t> args; // after the mission object
        bool withMission;
        std::string line;
        uint32_t answer;
    };
    // States 3 and -1 are refused. The state is tested before the list grows: SetGoalState(9,3)
    // names a goal that could be created, yet the size stays 2. Numbers are printed signed, so the
    // word 0xFFFFFFFF appears as -1.
    const SCase cases[] = {
        {kSetGoalState, {1, 3}, true, "(" + m + ")->SetGoalState(1,3)", 0},
        {kSetGoalState, {1, uint32_t(-1)}, true, "(" + m + ")->SetGoalState(1,-1)", 0},
        {kSetGoalState, {9, 3}, true, "(" + m + ")->SetGoalState(9,3)", 0},
        {kSetGoalState, {uint32_t(-1), 1}, true, "(" + m + ")->SetGoalState(-1,1)", 0},
        {kEnableGoal, {uint32_t(-1), 1}, true, "(" + m + ")->EnableGoal(-1,1)", 0},
        {kGetGoalState, {uint32_t(-1)}, true, "(" + m + ")->GetGoalState(-1)", 0},
        {kIsGoalEnabled, {uint32_t(-1)}, true, "(" + m + ")->IsGoalEnabled(-1)", 0},
        {kRegisterGoal, {uint32_t(-1), Text("translateG")}, true, "(" + m + ")->RegisterGoal(-1,'translateG')", 0},
        // Past the cap: reported, nothing grows.
        {kGetGoalState, {4096}, true, "(" + m + ")->GetGoalState(4096)", 0},
        {kIsGoalEnabled, {0x7FFFFFFF}, true, "(" + m + ")->IsGoalEnabled(2147483647)", 0},
        {kEnableGoal, {4096, 1}, true, "(" + m + ")->EnableGoal(4096,1)", 0},
        {kSetGoalState, {100000, 1}, true, "(" + m + ")->SetGoalState(100000,1)", 0},
        {kRegisterGoal,
         {0x7FFFFFFF, Text("translateG")},
         true,
         "(" + m + ")->RegisterGoal(2147483647,'translateG')",
         0},
        // No mission: the form without extras reports the key.
        {kRegisterGoal, {2, Text("translateG")}, false, "(00000000)->RegisterGoal(2,'translateG')", 0},
        {kRegisterGoal, {2, 0}, false, "(00000000)->RegisterGoal(2,'(null)')", 0},
        {kEnableGoal, {0, 1}, false, "(00000000)->EnableGoal(0,1)", 0},
        {kGetGoalState, {1}, false, "(00000000)->GetGoalState(1)", 0},
    };
    for (const SCase& c : cases) {
        ClearTextConsole();
        std::vector<uint32_t> words{c.withMission ? mission : 0};
        words.insert(words.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(uint32_t(CallNative(c.index, words)), c.answer) << c.line;
        EXPECT_EQ(LastConsoleLine(), "Error in script -> " + c.line);
        ASSERT_EQ(Mission().goals.GetSize(), 2) << c.line;
        EXPECT_EQ(Goal(1), "Take <%0>");
        EXPECT_EQ(Mission().goals[1].state, 0);
        EXPECT_EQ(Mission().goals[1].enabled, 0);
    }

    // The members report the formatted text; the key has been entered in the map all the same.
    ClearTextConsole();
    Member(kGoal, 0, {2}, "Bring <%0>", {I(12)});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (00000000)->RegisterGoal(2,'Bring 12')");
    EXPECT_NE(TheTranslationMap().Find("Bring <%0>"), nullptr);
    // The cap applies to the members as well, and here too the report carries the finished text:
    // "Take <%0>" with "it" gives 'Take it'.
    Member(kGoal, mission, {4096}, "translateG", {S("it")});
    EXPECT_EQ(LastConsoleLine(), "Error in script -> (" + m + ")->RegisterGoal(4096,'Take it')");
    // The form without extras makes nothing of a null key.
    ClearTextConsole();
    // With a mission present, RegisterGoal ignores a null key silently and does not create goal 6.
    // The plain AddBriefing reports the same input, so the two natives must not be given one
    // common null test.
    CallNative(kRegisterGoal, {mission, 6, 0});
    EXPECT_EQ(LastConsoleLine(), "");
    EXPECT_EQ(Mission().goals.GetSize(), 2);
}

// Goal 1 is registered but never enabled and must stay off the page.
TEST_F(MissionTexts, TheGoalsPageShowsEnabledGoalsInTheirStyles)
{
    const char* texts[] = {"Zero", "One", "Two", "Three"};
    for (int32_t g = 0; g < 4; ++g)
        CallNative(kRegisterGoal, {mission, uint32_t(g), Text(texts[g])});
    CallNative(kEnableGoal, {mission, 0, 1});
    CallNative(kEnableGoal, {mission, 2, 1});
    CallNative(kSetGoalState, {mission, 0, 1});
    CallNative(kSetGoalState, {mission, 2, 2});
    ShowBriefing(0);
    // Each goal gives two items, its state in brackets and then its text. Goal 0 has state 1 and
    // goal 2 has state 2.
    EXPECT_EQ(BriefingGoalItems(), (std::vector<std::string>{"[1]", "Zero", "[2]", "Two"}));
    CallNative(kEnableGoal, {mission, 3, 1});
    ShowBriefing(0);
    EXPECT_EQ(BriefingGoalItems().size(), 4u) << "the open dialog waits for its timer";
    BriefingTimer();
    EXPECT_EQ(BriefingGoalItems(), (std::vector<std::string>{"[1]", "Zero", "[2]", "Two", "[0]", "Three"}));
}

// A console text is stored in the view under the mission's world and, if that world is on view,
// also written to the message window. InterfaceStatusWrites counts the writes to the window, so
// the test can tell a skipped write from a repeated one.
TEST_F(MissionTexts, ConsoleTextsGoToTheWorldAndTheMessageWindow)
{
    Translation("translateC", "Score <%0>");
    Translation("translateEmpty", "");
    // Without extras the placeholder stays; the member fills it.
    CallNative(kSetConsoleText, {mission, Text("translateC")});
    EXPECT_EQ(Console(), "Score <%0>");
    EXPECT_EQ(InterfaceStatusText(), "Score <%0>");
    Member(kConsole2, mission, {}, "translateC", {I(40)});
    EXPECT_EQ(Console(), "Score 40");
    EXPECT_EQ(InterfaceStatusText(), "Score 40");

    // The same text twice writes the window once.
    const uint32_t writes = InterfaceStatusWrites();
    Member(kConsole2, mission, {}, "translateC", {I(40)});
    EXPECT_EQ(InterfaceStatusWrites(), writes);

    // Colour: the code of the colour's value before, "<*>" after; two colours are two changes.
    CallNative(kSetConsoleTextCol, {mission, 0, Text("translateC")});
    // Colour 0 has the value 0xFF2AD3D7. The codes wrap the translated text, and the placeholder
    // inside stays unfilled because this form has no extras.
    EXPECT_EQ(Console(), "<0xFF2AD3D7>Score <%0><*>");
    Member(kConsoleCol2, mission, {15}, "translateC", {S("high")});
    EXPECT_EQ(Console(), "<0xFFD98985>Score high<*>");
    // Two writes after the count was taken: one for colour 0, one for colour 15. The repeated
    // "Score 40" added none.
    EXPECT_EQ(InterfaceStatusWrites(), writes + 2);

    // An empty text empties the line and the window; in colour only the code and "<*>" are left.
    CallNative(kSetConsoleText, {mission, Text("translateEmpty")});
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(InterfaceStatusText(), "");
    CallNative(kSetConsoleTextCol, {mission, 3, Text("translateEmpty")});
    EXPECT_EQ(Console(), "<0xFFD9110A><*>");
    EXPECT_EQ(LastConsoleLine(), "");
}

TEST_F(MissionTexts, RefusedConsoleTextsAreReportedAndChangeNothing)
{
    Translation("translateC", "Line <%0>");
    CallNative(kSetConsoleText, {mission, Text("translateC")});
    const std::string m = Hex(mission);
    struct SCase
    {
        uint32_t index;
        std::vector<uint32_t> args;
        std::string line;
    };
    const SCase cases[] = {
        {kSetConsoleText, {0, Text("translateOther")}, "Error in script -> (00000000)->SetConsoleText()"},
        {kSetConsoleText, {0, 0}, "Error in script -> (00000000)->SetConsoleText()"},
        {kSetConsoleTextCol, {0, 2, Text("translateOther")}, "Error in script -> (00000000)->SetConsoleTextCol()"},
        {MemberIndex(kConsole2, {S("")}),
         {0, Text("translateOther"), Text("a")},
         "Error in script -> (00000000)->SetConsoleText2()"},
        {MemberIndex(kConsoleCol2, {I(0)}),
         {0, 1, Text("translateOther"), 5},
         "Error in script -> (00000000)->SetConsoleTextCol2()"},
        // A null key in the two forms without extras does nothing.
        {kSetConsoleText, {mission, 0}, ""},
        {kSetConsoleTextCol, {mission, 1, 0}, ""},
        // Colour numbers outside the 16 player colours.
        {kSetConsoleTextCol,
         {mission, 16, Text("translateC")},
         "Error in script -> (" + m + ")->SetConsoleTextCol(16,'translateC')"},
        {kSetConsoleTextCol,
         {mission, uint32_t(-1), Text("translateC")},
         "Error in script -> (" + m + ")->SetConsoleTextCol(-1,'translateC')"},
        {MemberIndex(kConsoleCol2, {I(0)}),
         {mission, 0x80000000u, Text("translateC"), 9},
         "Error in script -> (" + m + ")->SetConsoleTextCol2(-2147483648,'Line 9')"},
    };
    for (const SCase& c : cases) {
        ClearTextConsole();
        CallNative(c.index, c.args);
        EXPECT_EQ(LastConsoleLine(), c.line);
        // The line set at the start has to survive each case, so a refused call may not even clear
        // it.
        EXPECT_EQ(Console(), "Line <%0>") << c.line;
    }
    EXPECT_EQ(TheTranslationMap().Find("translateOther") != nullptr, true)
        << "the members format before they test the mission";
}

// The view stores a text at once in every situation; only the write to the message window can be
// put off. It is made up for when the player changes to that world, when the pause ends, or in the
// view's periodic work.
TEST_F(MissionTexts, ATextForAnotherWorldOrDuringAPauseWaitsItsTurn)
{
    CWorld* other = MakeWorld(128, 128, 256, 256);
    ASSERT_EQ(AddWorld(other, 1, -1), 1);
    const uint32_t second = NativeHandle(other->missionScript);
    CallNative(kSetConsoleText, {second, Text("Over there")});
    EXPECT_EQ(Console(1), "Over there");
    EXPECT_EQ(InterfaceStatusText(), "") << "not the current player's world";
    view->SetCurrentPlayer(first->GetWorldPlayer(1));
    EXPECT_EQ(InterfaceStatusText(), "Over there");

    view->SetCurrentPlayer(first->GetWorldPlayer(0));
    SetGamePaused(1);
    CallNative(kSetConsoleText, {mission, Text("While paused")});
    EXPECT_EQ(Console(), "While paused");
    EXPECT_NE(InterfaceStatusText(), "While paused");
    SetGamePaused(0);
    EXPECT_EQ(InterfaceStatusText(), "While paused");

    // A text that could not be shown comes up with the view's 16-tick work.
    view->consoleTexts[0] = CString("Later");
    // With the countdown at 15 the next 15 ticks only count it down to 0 and the sixteenth does
    // the work, which puts the expected write exactly on the tick after the loop.
    view->selectionCheckCountdown = 15;
    const uint32_t writes = InterfaceStatusWrites();
    for (int tick = 0; tick < 15; ++tick)
        view->Tick(0);
    EXPECT_EQ(InterfaceStatusWrites(), writes);
    view->Tick(0);
    EXPECT_EQ(InterfaceStatusWrites(), writes + 1);
    EXPECT_EQ(Str(view->shownConsoleText), "Later");

    // A world leaving the session takes its text with it.
    RemoveWorld(other, 1);
    EXPECT_EQ(Console(1), "");
    EXPECT_EQ(Console(0), "Later");
}

// Pins the byte layout of saved games. If one of these expectations changes, games saved before
// the change can no longer be read the same way.
TEST_F(MissionTexts, SavedGoalsBriefingsAndConsoleTextsKeepTheirBytes)
{
    CallNative(kRegisterGoal, {mission, 1, Text("Go")});
    CallNative(kEnableGoal, {mission, 1, 1});
    CallNative(kSetGoalState, {mission, 1, 2});
    CallNative(kAddBriefingAlone, {mission, Text("Page")});
    view->SetConsoleText(world, "Hi");

    // The goal list: count, growth step, then each goal's text (length, characters), state and enabled value.
    MemoryArchive goals;
    CArchive& goalsOut = goals.Writer();
    Mission().goals.Save(goalsOut);
    // Numbers take four bytes, lowest first. Goal 0 was created empty and takes 12 zero bytes;
    // goal 1 takes 4 + 2 + 4 + 4 = 14 with "Go", state 2 and enabled value 1. With the 8 bytes of
    // count and growth step this makes 34.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 0, 0, 0, 0,   0,   0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 2, 0, 0, 0, 'G', 'o', 2, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_TRUE(goalsOut.Close());
    ASSERT_EQ(size_t(goals.Size()), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(goals.Bytes(), goals.Bytes() + goals.Size()), expected);

    // The pages: count, growth step, then each text as length and characters.
    MemoryArchive pages;
    CArchive& pagesOut = pages.Writer();
    Mission().briefings.Save(pagesOut);
    ASSERT_TRUE(pagesOut.Close());
    const std::vector<uint8_t> page = {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'P', 'a', 'g', 'e'};
    EXPECT_EQ(std::vector<uint8_t>(pages.Bytes(), pages.Bytes() + pages.Size()), page);

    // The view's console texts: four times length and characters, in the view's record.
    CGameView standalone;
    standalone.consoleTexts[0] = view->GetConsoleText(0);
    standalone.consoleTexts[2] = CString("<0xFF2AD3D7>x<*>");
    MemoryArchive saved;
    CArchive& out = saved.Writer();
    ASSERT_TRUE(standalone.Save(out));
    CArchive& in = saved.Reader();
    // The lengths are 2 for "Hi", 0 for world 1, 16 for the coloured text (12 for the code, 1 for
    // the letter, 3 for "<*>") and, added at the end, 0 for world 3.
    std::vector<uint8_t> tail = {2, 0, 0, 0, 'H', 'i', 0, 0, 0, 0, 16, 0, 0, 0};
    for (char c : std::string("<0xFF2AD3D7>x<*>"))
        tail.push_back(uint8_t(c));
    tail.insert(tail.end(), {0, 0, 0, 0});
    // Searches for the run of bytes anywhere in the record, so the test fixes the order and form
    // of the four texts but not their offset.
    EXPECT_NE(std::search(saved.Bytes(), saved.Bytes() + saved.Size(), tail.begin(), tail.end()),
              saved.Bytes() + saved.Size());
    CGameView loaded;
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(Str(loaded.GetConsoleText(0)), "Hi");
    EXPECT_EQ(Str(loaded.GetConsoleText(1)), "");
    EXPECT_EQ(Str(loaded.GetConsoleText(2)), "<0xFF2AD3D7>x<*>");
}

// The 16 values are written out here and not taken from the tested code, so a change to a player
// colour has to be made in both places. A number outside 0 to 15 must return false and leave the
// text untouched.
TEST(PlayerColours, FormatPlayerColourWritesTheCodeOfTheColourValue)
{
    const uint32_t values[16] = {0xFF2AD3D7, 0xFF0B10D9, 0xFF19D90A, 0xFFD9110A, 0xFF0A6CD9, 0xFFD9D42B,
                                 0xFF2D00B3, 0xFFD90ABD, 0xFFD9D9D9, 0xFF6D6D6D, 0xFF1B1B1B, 0xFF007C7E,
                                 0xFF6CB5D9, 0xFF9ED9AE, 0xFFD9B2D9, 0xFFD98985};
    for (int32_t colour = 0; colour < 16; ++colour) {
        CString text("t");
        ASSERT_TRUE(FormatPlayerColour(text, colour));
        char expected[32];
        std::snprintf(expected, sizeof expected, "<0x%X>t<*>", values[colour]);
        EXPECT_EQ(Str(text), expected);
    }
    for (int32_t colour : {-1, 16, INT_MIN}) {
        CString text("t");
        EXPECT_FALSE(FormatPlayerColour(text, colour));
        EXPECT_EQ(Str(text), "t");
    }
}

} // namespace
