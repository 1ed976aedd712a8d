// The chat line: recipients stepping forward and backward over all, allies, neutral players and single
// players; and in a single-player game a typed line runs as a console command.
#include "dialogs/player_colours.h"
#include "fixtures/control_fixture.h"
#include "fixtures/player_fixture.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/chat_line.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "net/net_services.h"
#include "players/player.h"
#include "shell/game_mode_link.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace chat_line_test {

// Exercises the chat line at two levels: NextChatRecipient is called directly with an index, mask
// and label that the caller keeps between calls, and the real line window is opened and fed key
// codes. The fixture supplies the three players and the view area both levels need. The integer
// here is bound by address to a console variable, so a line that runs as a command leaves a value
// the test can read. Changes to the translation map and the game mode are undone at the end of the
// test that makes them.
int32_t typedValue = 0;
const bool registered = CConsoleEntry::InitIntVar("ChatLineTest.Value", &typedValue).Register();

class ChatLine : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetSessionFlags = 0;
        AddWorld(MakeWorld(0, 0, 64, 64), 0, -1);
        // The first argument is the player's number, and its bit stands for the player in masks:
        // Ann is 5, so 0x20, and Cpu is 7, so 0x80.
        me = CreatePlayer(2, 1, 0, 1, 1, "Me");
        human = CreatePlayer(5, 2, 0, 0, 1, "Ann");
        computer = CreatePlayer(7, 1, 16, 0, 1, "Cpu");
        InterfaceData().layout.views[0] = UiRect{0, 0, 600, 400};
    }
    void TearDown() override
    {
        // Windows are removed while the interface data still exists, and the focus is cleared so
        // that the next test does not begin with a window of this one.
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        InterfaceData().layout.views[0] = UiRect{};
        SessionTest::TearDown();
    }
    CPlayer* me = nullptr;
    CPlayer* human = nullptr;
    CPlayer* computer = nullptr;
};

// The steps are one walk, not separate cases: each starts from the index the last one left. Index
// 0 is all, 2 the neutrals, and 3 plus the number a single player. Forward goes 0, 2, 8, 0;
// backward from 0 wraps to 8. Index 1, the allies, is passed over because nobody qualifies.
TEST_F(ChatLine, RecipientsCycleOverThoseWhoCanRead)
{
    TheTranslationMap().Set("translateChatToUser", "To %s:");
    me->neutrals = uint16_t(me->neutrals | 0x20 | 0x80);
    CString label;
    int32_t index = 0;
    uint16_t mask = 0;
    // Ann's side has a running controller, so "all" reaches her; she is no ally; the computer is never a
    // recipient.
    const struct
    {
        int32_t forward, index;
        uint16_t mask;
        const char* label;
    } steps[] = {
        {1, 2, 0x20, "translateChatToNeutral"}, {1, 3 + 5, 0x20, nullptr}, {1, 0, 0xFFFF, "translateChatToAll"},
        {1, 2, 0x20, "translateChatToNeutral"}, {0, 0, 0xFFFF, "translateChatToAll"}, {0, 3 + 5, 0x20, nullptr},
    };
    char colour[16];
    std::snprintf(colour, sizeof colour, "<0x%08x>", PlayerColourValue(human->colourIndex));
    for (const auto& step : steps) {
        NextChatRecipient(label, index, mask, step.forward);
        EXPECT_EQ(index, step.index);
        EXPECT_EQ(mask, step.mask) << step.index;
        EXPECT_EQ(std::string(label.c_str()), step.label ? step.label : std::string(colour) + "To Ann:<*>");
    }

    // The walk stopped at index 8 with mask 0x20, so zeros and an empty label here show a real
    // reset once nobody is left to read.
    me->neutrals = 0;
    DestroyPlayer(human);
    NextChatRecipient(label, index, mask, 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(mask, 0);
    EXPECT_TRUE(label.IsEmpty());
    TheTranslationMap().Set("translateChatToUser", "translateChatToUser");
}

TEST_F(ChatLine, ASinglePlayerLineRunsAsAConsoleCommand)
{
    ASSERT_TRUE(registered);
    ASSERT_TRUE(LoadControlLookSet()); // the edit box's look
    typedValue = 0;
    CGameInterface::OpenChatLine();
    CDialog* line = OpenChatLineWindow();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetItem(kChatLabelId), nullptr) << "no recipients outside network games";
    auto* edit = dynamic_cast<CEdit*>(line->GetItem(kChatEditId));
    ASSERT_NE(edit, nullptr);
    // A typed character travels in the second byte of the key value: 'C' is 67 and goes in as
    // 17152. The cast to uint8_t keeps a signed char from turning negative before the shift.
    for (const char c : std::string("ChatLineTest.Value 7"))
        edit->OnKeyDown(int32_t(uint8_t(c)) << 8, 0);
    edit->OnKeyDown(13 << 8, 0);
    EXPECT_EQ(typedValue, 7);
    EXPECT_EQ(OpenChatLineWindow(), nullptr) << "Enter closes the line";

    CGameInterface::OpenChatLine();
    line = OpenChatLineWindow();
    ASSERT_NE(line, nullptr);
    edit = dynamic_cast<CEdit*>(line->GetItem(kChatEditId));
    ASSERT_NE(edit, nullptr);
    edit->OnKeyDown('8' << 8, 0);
    edit->OnKeyDown(27, 0);
    EXPECT_EQ(OpenChatLineWindow(), nullptr) << "Escape closes the line";
    EXPECT_EQ(typedValue, 7);
}

// In a network game up and down choose the recipient and rebuild the line: the old label and edit must leave the
// line's window, which draws every item it holds, or the old recipient stays on the screen under the new one.
TEST_F(ChatLine, ChoosingAnotherRecipientReplacesTheLabelAndTheEdit)
{
    ASSERT_TRUE(LoadControlLookSet());
    const int32_t savedMode = GetSessionTables().gameMode;
    GetSessionTables().gameMode = static_cast<int32_t>(kGameModeNetwork);
    me->neutrals = uint16_t(me->neutrals | 0x20);
    CGameInterface::OpenChatLine();
    CDialog* line = OpenChatLineWindow();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->Items().size(), 2u);
    ASSERT_NE(line->GetItem(kChatLabelId), nullptr);
    const std::string first = line->GetItem(kChatLabelId)->GetText();
    // Up, up, down is a net move of one place among three recipients (all, neutrals, Ann), so the
    // last label must differ from the first. Keys go through the dispatcher because each change
    // replaces the edit.
    for (const int32_t key : {38, 38, 40}) {
        DispatchKeyDown(key, 0);
        ASSERT_EQ(OpenChatLineWindow(), line);
        EXPECT_EQ(line->Items().size(), 2u) << "the replaced label and edit are still items of the line";
        ASSERT_NE(line->GetItem(kChatLabelId), nullptr);
        EXPECT_EQ(line->GetFocusChild(nullptr), line->GetItem(kChatEditId)) << "typing goes on in the new edit";
    }
    EXPECT_NE(std::string(line->GetItem(kChatLabelId)->GetText()), first);
    line->EndDialog(-1);
    me->neutrals = 0;
    GetSessionTables().gameMode = savedMode;
}

} // namespace chat_line_test
