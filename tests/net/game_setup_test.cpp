// The game-setup state and the screen against computer players, driven through the screen procedure with the
// dialog toolkit's messages (1 opened, 0 command, 5 combo choice, 17 list choice, 275 timer, 2 closed) over the
// real dialog built from its template, on a small data set of game types, computer players and missions.
#include "ai/ai_player.h"
#include "fixtures/game_setup_fixture.h"
#include "foundation/file_system.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game_setup_test {

// Texts come back in list order, so callers can compare positions as well as contents. A null list
// gives an empty vector.
std::vector<std::string> ListTexts(CListBox* list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        CString text;
        list->GetItemText(i, text);
        texts.push_back(text.c_str());
    }
    return texts;
}

// A missing control counts as not shown, so a test may ask about an id without checking first that
// it exists.
bool Shown(CDialog* dialog, int32_t id)
{
    CControl* control = dialog->GetItem(id);
    return control && !(control->GetState() & kControlHidden);
}

// Looks at the disabled flag alone; a hidden control can still be enabled, and the race tests rely
// on that for slots the level lacks.
bool Enabled(CDialog* dialog, int32_t id)
{
    CControl* control = dialog->GetItem(id);
    return control && !(control->GetState() & kControlDisabled);
}

// The helpers copy what a user's action does: change the control first, then send the screen the
// message that reports it. The tests then compare the shared state with what the controls show.
class SetupScreen : public GameSetupTest
{
protected:
    GameSetupState& state = TheGameSetupState();

    // The message carries the box's id but not the index, so the selection must be in place before
    // it is sent. A failed ASSERT leaves this helper but not the test that called it.
    void Choose(int32_t id, int32_t index)
    {
        CComboBox* combo = SetupCombo(screen, id);
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(index);
        screen->SendMessage(5, id, 0);
    }
    // The entries of the box stand in the same order as state.gameTypes, so a position in the
    // vector is also the box index.
    void ChooseGameType(const plat::Guid& guid)
    {
        const auto at = std::find(state.gameTypes.begin(), state.gameTypes.end(), guid);
        ASSERT_NE(at, state.gameTypes.end());
        Choose(kSetupGameTypeCombo, int32_t(at - state.gameTypes.begin()));
    }
    // The same pairing holds for state.levels and the level list. Here the message carries the
    // index too.
    void ChooseLevel(const plat::Guid& guid)
    {
        const auto at = std::find(state.levels.begin(), state.levels.end(), guid);
        ASSERT_NE(at, state.levels.end());
        SetupList(screen, kSetupLevelList)->SetCurSel(int32_t(at - state.levels.begin()));
        screen->SendMessage(17, kSetupLevelList, int32_t(at - state.levels.begin()));
    }
    // Reads what the box displays, which the tests compare with state.slotValues: after a refused
    // choice both must hold the old value.
    int32_t SlotSelection(int32_t slot) { return ComboSelection(SetupCombo(screen, kSetupFirstSlotCombo + slot)); }
    void SetRandomPositions(bool on)
    {
        dynamic_cast<CButton*>(screen->GetItem(kSetupRandomPositionsBox))->SetCheck(on ? 1 : 0);
        screen->SendMessage(0, kSetupRandomPositionsBox, 0);
    }
};

TEST_F(SetupScreen, OpeningListsSortedLevelsGameTypesWithTheStarAndComputerPlayers)
{
    ASSERT_NE(OpenScreen(), nullptr);
    EXPECT_EQ(state.SetupFlags, 0);
    // By text; "Eight" has no title and shows its file name; one slot and "!" in the name keep a mission out.
    EXPECT_EQ(ListTexts(SetupList(screen, kSetupLevelList)),
              (std::vector<std::string>{"Alpha Four", "Eight", "Zeta Duel"}));
    EXPECT_EQ(state.levels, (std::vector<plat::Guid>{four, eight, duel}));

    ASSERT_EQ(state.gameTypes.size(), 2u) << "a script of another kind is no game type";
    CComboBox* types = SetupCombo(screen, kSetupGameTypeCombo);
    std::vector<std::string> typeTexts = ListTexts(types->List());
    // The order of the game types is not fixed, so Melee is looked up and the other of the two
    // entries is found as 1 - meleeAt.
    const size_t meleeAt =
        size_t(std::find(state.gameTypes.begin(), state.gameTypes.end(), melee) - state.gameTypes.begin());
    ASSERT_LT(meleeAt, 2u);
    EXPECT_EQ(typeTexts[meleeAt], "Melee");
    EXPECT_EQ(typeTexts[1 - meleeAt], "<0xff0000ff>*<*>Custom") << "not listed in gamescripts.txt";
    EXPECT_EQ(ComboSelection(types), 0);

    EXPECT_EQ(state.computerCount, 2);
    // One entry for none, two computer players and the local player make four. The local player's
    // index is therefore computerCount + 1, which is 3 here.
    ASSERT_EQ(state.slotNames.size(), 4u);
    EXPECT_EQ(state.slotNames.front(), "translateInterfacePlayerNone");
    EXPECT_EQ(state.slotNames.back(), "Tester") << "the local player's entry follows the computer players";
    // Drops the first and last entries and sorts the rest, because the order in which the scripts
    // are found does not matter.
    std::vector<std::string> computers(state.slotNames.begin() + 1, state.slotNames.end() - 1);
    std::sort(computers.begin(), computers.end());
    EXPECT_EQ(computers, (std::vector<std::string>{"Easy", "Hard"}));

    // The first level: the local player in its first slot, the first computer player in the second.
    EXPECT_EQ(state.slotValues[0], 3);
    EXPECT_EQ(state.slotValues[1], 1);
    EXPECT_EQ(state.slotValues[2], 0);
    EXPECT_EQ(state.slotValues[3], 0);
    // -1 marks a slot the level does not have, while 0 is a slot that exists and is empty. Alpha
    // Four has four slots, so index 4 is the first absent one.
    EXPECT_EQ(state.slotValues[4], -1);
    EXPECT_EQ(SlotSelection(0), 3);
    EXPECT_EQ(SlotSelection(1), 1);
    EXPECT_TRUE(Shown(screen, kSetupFirstSlotCombo + 3));
    EXPECT_FALSE(Shown(screen, kSetupFirstSlotCombo + 4));
    EXPECT_FALSE(Shown(screen, kSetupFirstRaceCombo + 2)) << "an empty slot has no race box";
}

TEST_F(SetupScreen, WithoutGameTypesTheScreenFailsAndGoesBackAtItsTimer)
{
    // Both game types must go before the screen opens, since the list is built during opening.
    CFileSystem::Global().RemoveEntry("Scripts\\GameTypes\\Single\\Melee.eco");
    CFileSystem::Global().RemoveEntry("Scripts\\GameTypes\\Single\\Custom.eco");
    ASSERT_NE(OpenScreen(), nullptr);
    EXPECT_EQ(state.SetupFlags, kSetupFailed);
    // The failure is noted in the flags and the dialog stays open; the timer message is what takes
    // it back.
    EXPECT_EQ(screen->IsOpen(), 1);
    screen->SendMessage(275, 0, 0);
    EXPECT_EQ(state.SetupFlags, 0);
    EXPECT_EQ(screen->IsOpen(), 0) << "command 161 went to the front end's default: back";

    // Closed another way before its timer, a failed screen starts nothing.
    ASSERT_NE(OpenScreen(), nullptr);
    ASSERT_EQ(state.SetupFlags, kSetupFailed);
    // Ends the dialog with the failure flag still set. The close must clear the flag and must not
    // take it for a start.
    screen->EndDialog(-1);
    EXPECT_EQ(state.SetupFlags, 0);
    EXPECT_NE(GetSessionTables().gameMode, kModeSkirmish);
}

TEST_F(SetupScreen, TheLevelShowsItsSizeResourcesAndSlots)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(eight);
    CString surface, size, resources;
    screen->GetItemText(kSetupSurfaceText, surface);
    screen->GetItemText(kSetupSizeText, size);
    screen->GetItemText(kSetupResourcesText, resources);
    EXPECT_STREQ(surface.c_str(), "Zezoz1") << "the name of the level's terrain file";
    EXPECT_STREQ(size.c_str(), "translateEditorNewSmall");
    EXPECT_STREQ(resources.c_str(), "3250") << "ceil(100 / 8) * 250";
    for (int32_t k = 0; k < kSetupSlots; ++k)
        EXPECT_EQ(Shown(screen, kSetupFirstSlotCombo + k), k < 8) << k;
    EXPECT_EQ(state.slotValues[7], 0);
    EXPECT_EQ(state.slotValues[8], -1);

    // A text wider than its control gets a tool-tip with the whole text; a short one drops it.
    CControl* text = screen->GetItem(kSetupSurfaceText);
    EXPECT_EQ(text->GetToolTip(), nullptr);
    SetTextWithToolTip(text, std::string(200, 'W').c_str());
    EXPECT_NE(text->GetToolTip(), nullptr);
    SetTextWithToolTip(text, "W");
    EXPECT_EQ(text->GetToolTip(), nullptr);
}

TEST_F(SetupScreen, GameTypeOptionsFollowTheRowsThatHaveAState)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseGameType(melee);
    // Rows 4, 5 and 7 are offered; row 6's state lies outside its list.
    EXPECT_TRUE(Shown(screen, kSetupFirstOptionCombo + 0));
    // Boxes are filled without gaps: boxes 0, 1 and 2 stand for rows 4, 5 and 7, and box 3 has no
    // row left.
    EXPECT_TRUE(Shown(screen, kSetupFirstOptionCombo + 2));
    EXPECT_FALSE(Shown(screen, kSetupFirstOptionCombo + 3));
    EXPECT_FALSE(Shown(screen, kSetupFirstOptionLabel + 5));
    CString label;
    screen->GetItemText(kSetupFirstOptionLabel + 2, label);
    EXPECT_STREQ(label.c_str(), "Fog");
    EXPECT_EQ(ListTexts(SetupCombo(screen, kSetupFirstOptionCombo + 1)->List()),
              (std::vector<std::string>{"None", "Short", "Long"}));
    EXPECT_EQ(ComboSelection(SetupCombo(screen, kSetupFirstOptionCombo + 0)), 1) << "event 2 chose High";

    // The third box is row 7, not row 6.
    Choose(kSetupFirstOptionCombo + 2, 1);
    CScriptModule* module = state.gameTypeModule;
    ASSERT_NE(module, nullptr);
    // Row 7 took the choice and row 6 still answers -1, so the box index was mapped to its row and
    // not simply added to 4.
    EXPECT_EQ(module->GetCommandState(7, state.gameTypeScript->GetData()), 1);
    EXPECT_EQ(module->GetCommandState(6, state.gameTypeScript->GetData()), -1);

    // One option may change another: the boxes show the rows' states again.
    Choose(kSetupFirstOptionCombo + 1, 2);
    // Setting the first option makes the script put row 5 back to 0, although Long (2) was chosen
    // a line earlier. The second box must follow without being touched.
    Choose(kSetupFirstOptionCombo + 0, 0);
    EXPECT_EQ(ComboSelection(SetupCombo(screen, kSetupFirstOptionCombo + 1)), 0);
}

TEST_F(SetupScreen, RacesAreTheMapsUnlessTheGameTypeLetsPlayersChoose)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(four);
    ChooseGameType(custom); // function 9 answers 0
    // A race box's index is the race number itself for 1 to 3, so the map's races can be compared
    // directly with the selections.
    const int32_t mapRaces[] = {1, 2, 3, 1};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FALSE(Enabled(screen, kSetupFirstRaceCombo + k)) << k;
        EXPECT_EQ(ComboSelection(SetupCombo(screen, kSetupFirstRaceCombo + k)), mapRaces[k]) << k;
    }
    ChooseGameType(melee);
    // Checked for the whole row of boxes, including those of slots this level lacks, as being
    // enabled does not depend on being shown.
    for (int32_t k = 0; k < kSetupSlots; ++k)
        EXPECT_TRUE(Enabled(screen, kSetupFirstRaceCombo + k)) << k;
}

TEST_F(SetupScreen, RandomPositionsHideTheRaceBoxesWhenRacesAreTheMaps)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(four);
    ChooseGameType(custom);
    // Fills a third slot with the second computer player. Slots 0 to 2 are now in use and slot 3
    // stays empty for the last check.
    Choose(kSetupFirstSlotCombo + 2, 2);
    ASSERT_TRUE(Shown(screen, kSetupFirstRaceCombo + 0));
    SetRandomPositions(true);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FALSE(Shown(screen, kSetupFirstRaceCombo + k)) << k;
    ChooseGameType(melee);
    // The box is still checked; sending its command again makes the screen work out the race boxes
    // with random positions on and a game type that lets players choose.
    screen->SendMessage(0, kSetupRandomPositionsBox, 0);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(Shown(screen, kSetupFirstRaceCombo + k)) << k;
    EXPECT_FALSE(Shown(screen, kSetupFirstRaceCombo + 3)) << "an empty slot keeps its box hidden";
}

TEST_F(SetupScreen, SlotChoicesKeepOneLocalPlayerAndOneComputerPlayer)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(four); // slots: local (3), computer 1, none, none

    // Choosing the local player's entry elsewhere swaps the two slots' values.
    Choose(kSetupFirstSlotCombo + 2, 3);
    EXPECT_EQ(state.slotValues[2], 3);
    EXPECT_EQ(state.slotValues[0], 0);
    EXPECT_EQ(SlotSelection(0), 0);
    EXPECT_FALSE(Shown(screen, kSetupFirstRaceCombo + 0));

    // The slot of the local player cannot become a computer player by itself.
    Choose(kSetupFirstSlotCombo + 2, 1);
    EXPECT_EQ(state.slotValues[2], 3);
    EXPECT_EQ(SlotSelection(2), 3);

    // The last computer player cannot go; with a second one it can.
    Choose(kSetupFirstSlotCombo + 1, 0);
    EXPECT_EQ(state.slotValues[1], 1);
    EXPECT_EQ(SlotSelection(1), 1);
    Choose(kSetupFirstSlotCombo + 3, 2);
    EXPECT_EQ(state.slotValues[3], 2);
    Choose(kSetupFirstSlotCombo + 1, 0);
    EXPECT_EQ(state.slotValues[1], 0);
    EXPECT_FALSE(Shown(screen, kSetupFirstRaceCombo + 1));
}

TEST_F(SetupScreen, RandomPositionsSwapNothingForOneUsedSlotAndOnceForTwo)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(duel);
    SetRandomPositions(true);
    ChooseGameType(melee);
    // Different races for the two slots, so the result shows whether each race moved with its
    // player.
    Choose(kSetupFirstRaceCombo + 0, 2);
    Choose(kSetupFirstRaceCombo + 1, 3);
    // Two used slots: the one swap exchanges them and their race boxes.
    ASSERT_EQ(state.BuildStartSettings(screen, 0, 0, 1, plat::Guid{}, {"Tester"}), 1);
    // The low five bits hold the player number or the slot kind, and the race starts at bit 8. The
    // computer player from slot 1 arrives in slot 0 with its race 3. With two used slots there is
    // a single pair to swap, so the numbers drawn do not matter.
    EXPECT_EQ(state.start.settings.slots[0], uint32_t(kSlotComputer | 3 << 8));
    EXPECT_EQ(state.start.settings.slots[1], uint32_t(0 | kSlotLocal | 2 << 8));
    EXPECT_STREQ(state.start.settings.names[1].c_str(), "Tester");
    EXPECT_STREQ(state.start.settings.names[0].c_str(), "")
        << "a computer side takes no name from its script's entry; the game names it by its race";
    for (int32_t s = 2; s < 16; ++s)
        EXPECT_EQ(state.start.settings.slots[s] & 0x1F, uint32_t(kSlotEmpty)) << s;
    EXPECT_EQ(state.start.settings.missionGuid, duel);

    // One used slot (the second is taken off the count): nothing moves.
    state.slotValues[0] = 3;
    state.slotValues[1] = -1;
    ASSERT_EQ(state.BuildStartSettings(screen, 0, 0, 1, plat::Guid{}, {"Tester"}), 1);
    // The mask keeps the player number and the local flag. A result equal to the flag alone means
    // human 0, still in slot 0.
    EXPECT_EQ(state.start.settings.slots[0] & 0x3F, uint32_t(kSlotLocal));
}

// The published form of a network screen: humans by name-list index, computer players by script; a value that
// names no listed script leaves its slot empty.
TEST_F(SetupScreen, NetworkSlotValuesBecomeHumansComputersAndEmptySlots)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(eight);
    // A human is 256 plus a name index and a computer player is 2 plus a script index. With two
    // scripts, 3 is the second one and 2 + 2 is one past the end; 255, 1 and 0 name nobody.
    const int32_t values[8] = {256, 257, 3, 2 + 2, 255, 1, 0, 258};
    for (int32_t k = 0; k < 8; ++k) {
        state.slotValues[k] = values[k];
        SetupCombo(screen, kSetupFirstRaceCombo + k)->SetCurSel(2);
    }
    // 257 is passed as the local value, so the slot that holds 257 gets the local flag instead of
    // slot 0.
    ASSERT_EQ(state.BuildStartSettings(screen, 257, 1, 0, eight, {"Host", "Guest"}), 1);
    const GameStartSettings& settings = state.start.settings;
    EXPECT_TRUE(settings.flags & kStartNetworkGame);
    // Level slots 0-3 and 5-8 are present; level slot 4 is not.
    const uint32_t kinds[16] = {0, 1, kSlotComputer, kSlotEmpty, kSlotEmpty, kSlotEmpty, kSlotEmpty, kSlotEmpty, 2};
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_EQ(settings.slots[s] & 0x1F, s < 9 ? kinds[s] : uint32_t(kSlotEmpty)) << s;
    EXPECT_EQ(settings.slots[1] & kSlotLocal, kSlotLocal) << "the local value names this machine's player";
    EXPECT_EQ(settings.slots[0] & kSlotLocal, 0u);
    EXPECT_STREQ(settings.names[0].c_str(), "Host");
    EXPECT_STREQ(settings.names[1].c_str(), "Guest");
    EXPECT_STREQ(settings.names[8].c_str(), "") << "a human past the name list has no name";
    EXPECT_NE(state.start.computer[2], nullptr);
    // Value 4 names no script, so its slot has no computer player behind it, unlike slot 2 above.
    EXPECT_EQ(state.start.computer[3], nullptr);
    // The shift binds tighter than the mask, so this takes the two race bits and finds the 2 set
    // in the race box.
    EXPECT_EQ(settings.slots[2] >> 8 & 3, 2u);
}

TEST_F(SetupScreen, RandomRacesFollowTheSeededGenerator)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(duel);
    struct Case
    {
        int32_t selection;
        uint32_t seed;
        uint32_t race;
    };
    // First draws: seed 1 gives 41, 18467; seed 5983 gives 19576, 24618; seed 15953 gives 19366, 2102.
    const Case cases[] = {{-1, 1, 1}, {0, 1, 1},    {0, 15953, 3}, {0, 5983, 2}, {1, 5983, 1}, {2, 1, 2},   {3, 1, 3},
                          {4, 1, 3},  {4, 5983, 2}, {5, 1, 3},     {5, 5983, 1}, {6, 1, 1},    {6, 5983, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection " << c.selection << " seed " << c.seed);
        ChooseGameType(melee);
        // Set anew in each round, because building the settings writes the resolved race back into
        // this box.
        SetupCombo(screen, kSetupFirstRaceCombo + 0)->SetCurSel(c.selection);
        SetupCombo(screen, kSetupFirstRaceCombo + 1)->SetCurSel(2);
        // The seed is copied into the function, so it stays valid after the loop variable is gone.
        state.seedSource = [seed = c.seed] { return seed; };
        ASSERT_EQ(state.BuildStartSettings(screen, 0, 0, 1, plat::Guid{}, {"Tester"}), 1);
        EXPECT_EQ(state.start.settings.slots[0] >> 8 & 3, c.race);
        EXPECT_EQ(state.start.settings.slots[1] >> 8 & 3, 2u);
        EXPECT_EQ(ComboSelection(SetupCombo(screen, kSetupFirstRaceCombo + 0)), int32_t(c.race))
            << "the box shows the race it resolved to";
    }
}

TEST_F(SetupScreen, StartBuildsTheSkirmishAndTheCloseStartsIt)
{
    ASSERT_NE(OpenScreen(), nullptr);
    ChooseLevel(four);
    ChooseGameType(custom); // the map's races: 1, 2, 3, 1
    // Slots 0, 1 and 3 are now used and slot 2 is empty, which checks that a gap does not move the
    // later player.
    Choose(kSetupFirstSlotCombo + 3, 2);
    screen->SendMessage(0, kSetupStartButton, 0);
    EXPECT_EQ(screen->IsOpen(), 0);
    EXPECT_EQ(state.SetupFlags, 0) << "the close handed the start on";

    SessionTables& session = GetSessionTables();
    EXPECT_EQ(session.gameMode, kModeSkirmish);
    // Player number or kind, local flag and race as packed in the start settings. The empty slot
    // carries the map's race 3 as well, though no player is made for it.
    const uint32_t expected[4] = {0 | kSlotLocal | 1 << 8, kSlotComputer | 2 << 8, kSlotEmpty | 3 << 8,
                                  kSlotComputer | 1 << 8};
    for (int32_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        CPlayer* player = session.players[s];
        if (s == 2) {
            EXPECT_EQ(player, nullptr);
            continue;
        }
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(uint32_t(player->race), expected[s] >> 8 & 3);
        // A player's kind is 2 for a computer player and 1 for a human.
        EXPECT_EQ(player->kind, (expected[s] & 0x1F) == kSlotComputer ? 2 : 1);
    }
    for (int32_t s = 4; s < 16; ++s)
        EXPECT_EQ(session.players[s], nullptr) << s;
    EXPECT_STREQ(session.players[0]->name.c_str(), "Tester");
    // The two computer sides. The controller hangs on the player's part in world 0, so the chain
    // is followed down to the script it runs.
    for (int32_t s : {1, 3}) {
        CAIPlayer* ai = session.players[s]->GetWorldPlayer(0)->GetController();
        ASSERT_NE(ai, nullptr);
        ASSERT_NE(ai->GetScript(), nullptr) << "the computer player runs its slot's script";
    }
    ASSERT_NE(session.worlds[0], nullptr);
    ASSERT_NE(session.worlds[0]->missionScript, nullptr);
    EXPECT_NE(session.worlds[0]->missionScript->GetScript(), nullptr) << "the game type became the mission's script";
    EXPECT_TRUE(state.levels.empty()) << "the close emptied the lists";
}

TEST_F(SetupScreen, StartWithoutALevelStartsNothingAndBackReleasesTheGameType)
{
    ASSERT_NE(OpenScreen(), nullptr);
    // With no level selected there is nothing to build from. The button still closes the screen,
    // but no skirmish begins.
    SetupList(screen, kSetupLevelList)->SetCurSel(-1);
    screen->SendMessage(0, kSetupStartButton, 0);
    EXPECT_EQ(screen->IsOpen(), 0);
    EXPECT_NE(GetSessionTables().gameMode, kModeSkirmish);

    // The screen opens again in the same test, so the close before it must leave the shared state
    // fit for a new start.
    ASSERT_NE(OpenScreen(), nullptr);
    // Opening already loads a game type script; without this check the null after Back would prove
    // nothing.
    ASSERT_NE(state.gameTypeScript, nullptr);
    screen->SendMessage(0, kSetupBackButton, 0);
    EXPECT_EQ(state.gameTypeScript, nullptr);
    EXPECT_EQ(screen->IsOpen(), 0);
}

} // namespace game_setup_test
