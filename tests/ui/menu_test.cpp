// Menus: built from MENU resources, placed as bars and pop-ups, and tracked with the mouse.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "platform/menu.h"
#include "test_window.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace menu_test {

// Shared by all tests as the record of what a menu told its handler, in order of arrival. It is
// global because LogMenu is passed to Open as a plain function, so the fixture clears it before
// and after each test, and tests clear it again midway to drop the messages of Open.
std::vector<std::pair<uint32_t, int32_t>> MenuLog;

// Handler passed to Open. It keeps one argument per message: the second for kMenuMsgOpened,
// otherwise the first. Open(r, LogMenu, 3, 77) is thus logged as {kMenuMsgOpened, 77}, and
// choosing item 8194 as {kMenuMsgCommand, 8194}.
int32_t LogMenu(CMenuBar*, uint32_t message, int32_t first, int32_t second)
{
    MenuLog.emplace_back(message, message == kMenuMsgOpened ? second : first);
    return 1;
}

// Appends the low byte first, the order menu templates use; 0x0110 becomes 10 01. Bits above the
// sixteenth are dropped.
void U16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Writes one 16-bit unit per char and a zero unit as terminator, so an empty string still takes
// two bytes.
void Text(std::vector<uint8_t>& out, const std::string& text)
{
    // The cast to uint8_t keeps a char above 127 from being sign-extended into a unit such as
    // 0xFFE9.
    for (char c : text)
        U16(out, uint8_t(c));
    U16(out, 0);
}

// One command or separator of a test template. The flags are the raw template bits without 0x80,
// which the builders add themselves.
struct Entry
{
    uint16_t flags;
    uint16_t id;
    std::string text;
};

// A one-level menu template.
std::vector<uint8_t> FlatMenu(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out;
    // The template header is two zero words, four bytes in all; the items follow directly.
    U16(out, 0);
    U16(out, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        // 0x80 marks the last item of a level, and the parser has no other count to go by. With
        // three entries only the one at index 2 gets it.
        U16(out, entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0));
        U16(out, entries[i].id);
        Text(out, entries[i].text);
    }
    return out;
}

// A bar with one pop-up "Menu" holding the entries.
std::vector<uint8_t> NestedMenu(const std::vector<Entry>& entries)
{
    std::vector<uint8_t> out;
    U16(out, 0);
    U16(out, 0);
    // 0x10 makes this a pop-up and 0x80 makes it the last item of the bar. A pop-up has no id
    // word, so its text follows the flags at once; writing an id here would shift everything after
    // it.
    U16(out, 0x10 | 0x80);
    Text(out, "Menu");
    for (size_t i = 0; i < entries.size(); ++i) {
        // The pop-up's own list needs its own end mark, separate from the one on the pop-up
        // itself. Without entries nothing would end that list.
        U16(out, entries[i].flags | (i + 1 == entries.size() ? 0x80 : 0));
        U16(out, entries[i].id);
        Text(out, entries[i].text);
    }
    return out;
}

// Loads the look the menus are drawn with, owns the menu under test and undoes the global state a
// test leaves: the window list, the focus and the log. Tests drive the menu by mouse events at the
// centres of placed items, so Open has to come before any of the mouse helpers.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadDialogLookSet());
        MenuLog.clear();
    }
    void TearDown() override
    {
        // Tests that work on a local bar leave this null. Destroy comes first because Release
        // gives up the fixture's reference, after which the pointer must not be used.
        if (menu != nullptr) {
            menu->Destroy();
            menu->Release();
        }
        RemoveAllTopLevelWindows();
        SetFocusWindow(nullptr, 0);
        MenuLog.clear();
    }
    // Takes over the handle: it is destroyed once the bar exists, so callers must not use it
    // again, and the bar must have read all it needs in its constructor.
    void Build(plat::MenuHandle handle)
    {
        ASSERT_NE(handle, nullptr);
        menu = new CMenuBar(handle);
        plat::DestroyMenu(handle);
    }
    // Gives the middle of the item as an empty rectangle whose left and top are the point. A title
    // at {540, 464, 640, 480} gives 590, 472.
    static UiRect Centre(CMenuItem* item)
    {
        const UiRect& r = item->GetRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        return UiRect{x, y, x, y};
    }
    // The three mouse helpers go through the window manager's dispatch instead of calling the
    // item, so a test also depends on where the item lies and on what covers it.
    static void Move(CMenuItem* item) { DispatchMouseMove(Centre(item).left, Centre(item).top, 0); }
    static void Press(CMenuItem* item) { DispatchLButtonDown(Centre(item).left, Centre(item).top, 1); }
    static void Release(CMenuItem* item) { DispatchLButtonUp(Centre(item).left, Centre(item).top, 0); }
    // The cast is unchecked and right only if the first item is a submenu, as in NestedMenu and
    // the game's menus. A FlatMenu has plain items there.
    CMenuBar* Popup() { return static_cast<CMenuBar*>(menu->Items()[0]); }
    InterfaceFixture fixture;
    // Owned by the fixture. A test that frees it early has to set it back to null, or TearDown
    // would free it a second time.
    CMenuBar* menu = nullptr;
};

TEST_F(MenuTest, TheFourGameMenusBuildFromTheirResources)
{
    // Expected command ids in menu order, with 0 standing for a separator.
    const std::pair<uint32_t, std::vector<int32_t>> cases[] = {
        {8192, {8193, 8194, 8196, 0, 40360, 8200, 8201, 0, 8202}},
        {8193, {8193, 8194, 8196, 0, 8199, 0, 40360, 8201, 0, 8202}},
        {8194, {8199, 0, 8201, 0, 8202}},
        {8195, {8193, 8194, 8196, 0, 8200, 8201, 0, 8202}},
    };
    for (const auto& [id, commands] : cases) {
        plat::MenuHandle handle = plat::LoadMenu(id);
        ASSERT_NE(handle, nullptr) << id;
        CMenuBar bar(handle);
        plat::DestroyMenu(handle);
        ASSERT_EQ(bar.Items().size(), 1u) << id;
        auto* popup = static_cast<CMenuBar*>(bar.Items()[0]);
        // This is the state before any Open. An exact comparison also proves that no placement,
        // hidden or highlight flag is set yet.
        EXPECT_EQ(popup->state, kMenuSubmenu | kMenuChecked);
        EXPECT_EQ(popup->commandId, -1);
        EXPECT_STREQ(popup->text.c_str(), "translateMenuGameMain");
        std::vector<int32_t> got;
        for (CMenuItem* item : popup->Items()) {
            got.push_back((item->state & kMenuSeparator) ? 0 : item->commandId);
            // Items point to the pop-up that holds them, not to the bar at the root.
            EXPECT_EQ(item->owner, popup);
        }
        EXPECT_EQ(got, commands) << id;
    }
}

TEST_F(MenuTest, ABarAtTheBottomRightOpensItsPopupUpward)
{
    Build(plat::LoadMenu(8193));
    // Open takes the room in this rectangle and writes back the part it used, so it has to be set
    // anew before every call.
    UiRect r{0, 440, 640, 480};
    ASSERT_EQ(menu->Open(r, LogMenu, 3, 77), 1);
    EXPECT_EQ(MenuLog, (std::vector<std::pair<uint32_t, int32_t>>{{kMenuMsgOpened, 77}}));
    CMenuBar* popup = Popup();
    // The title: 100 wide at the right edge, one row at the bottom; the bar reports what it used.
    EXPECT_EQ(popup->GetRect(), (UiRect{540, 464, 640, 480}));
    EXPECT_EQ(r, (UiRect{540, 464, 640, 480}));
    // The items rise above the title, the first on top, hidden until the title is tracked.
    const auto& items = popup->Items();
    // The last item ends at 464, exactly where the title begins, so there is no gap to cross with
    // the mouse.
    EXPECT_EQ(items.back()->GetRect().bottom, 464);
    EXPECT_LT(items.front()->GetRect().top, items[1]->GetRect().top);
    for (CMenuItem* item : items) {
        if (item->state & kMenuSeparator) {
            EXPECT_FALSE(item->state & kMenuPlaced);
            continue;
        }
        EXPECT_TRUE(item->state & kMenuHidden);
        EXPECT_EQ(item->GetRect().Height(), 16);
    }
    // Group flags around the separators (items: 8193 8194 8196 | 8199 | 40360 8201 | 8202).
    auto groups = [&](size_t i) { return items[i]->state & (kMenuGroupFirst | kMenuGroupLast); };
    EXPECT_EQ(groups(0), kMenuGroupFirst);
    EXPECT_EQ(groups(2), kMenuGroupLast);
    // Index 4 is 8199, alone between the separators at 3 and 5, so it is both first and last of
    // its group.
    EXPECT_EQ(groups(4), kMenuGroupFirst | kMenuGroupLast);
    EXPECT_EQ(groups(6), kMenuGroupFirst);
    EXPECT_EQ(groups(9), kMenuGroupFirst | kMenuGroupLast);
    // Every placed item is listed once.
    EXPECT_EQ(TopLevelWindows().size(), 8u);
}

// The interface bar gives the menu the stretch its own items leave, which at 640 pixels is narrower than a title.
// The entries are short, as the game menu's texts are once translated (the resource's keys are wider than a title).
TEST_F(MenuTest, ABarKeepsToItsRoomAndANarrowTitleStillDropsItsItemsAtATitlesWidth)
{
    const std::vector<uint8_t> bytes =
        NestedMenu({{0, 8193, "Load"}, {0, 8194, "Save"}, {0, 8201, "Options"}, {0, 8202, "End"}});
    // The room given to Open, the title expected in it, and the left edge expected for each item,
    // which may differ from the title's.
    struct Case
    {
        UiRect room;
        UiRect title;
        int32_t itemsLeft;
    };
    // A title is at most 100 wide and is cut to its room, while the items keep 100. In the first
    // case the title gets 518 - 450 = 68 and the items run from 450 to 550. In the second they
    // would end at 700, so they start at 640 - 100 = 540.
    const Case cases[] = {
        {{450, 440, 518, 480}, {450, 464, 518, 480}, 450}, // clipped on its right: the money's place
        {{600, 440, 640, 480}, {600, 464, 640, 480}, 540}, // at the screen's edge the items move back on it
        {{0, 440, 300, 480}, {0, 464, 100, 480}, 0},       // room enough: as ever
    };
    for (const Case& c : cases) {
        if (menu != nullptr) {
            menu->Destroy();
            menu->Release();
            // Build asserts before it assigns, so a stale pointer left here would be destroyed
            // again by TearDown if parsing failed.
            menu = nullptr;
        }
        Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
        UiRect r = c.room;
        ASSERT_EQ(menu->Open(r, LogMenu, kMenuUpward, 0), 1);
        EXPECT_EQ(Popup()->GetRect(), c.title);
        EXPECT_EQ(r.right, c.title.right) << "the bar reports only what it used";
        for (CMenuItem* item : Popup()->Items()) {
            if (item->state & kMenuSeparator)
                continue;
            EXPECT_EQ(item->GetRect().left, c.itemsLeft) << item->commandId;
            EXPECT_EQ(item->GetRect().Width(), 100) << item->commandId;
        }
    }
    // No room at all: the title is not placed rather than laid over what lies beside the room.
    menu->Destroy();
    menu->Release();
    menu = nullptr;
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    UiRect none{300, 440, 300, 480};
    // Open still succeeds when there is no room; only the missing kMenuPlaced flag tells that the
    // title was left out.
    ASSERT_EQ(menu->Open(none, LogMenu, kMenuUpward, 0), 1);
    EXPECT_FALSE(Popup()->state & kMenuPlaced);
    EXPECT_EQ(none.right, 300);
}

// A title's items were cut to the title's width, so an entry wider than a title lost its ends on the screen.
TEST_F(MenuTest, ATitlesItemsWidenToTheirWidestTextAndStayOnTheScreen)
{
    const char* const longText = "An entry far wider than any title";
    const CScheme* look = GetInterfaceScheme(1);
    ASSERT_NE(look, nullptr);
    const CSchemeState* s0 = look->GetState(0);
    ASSERT_NE(s0, nullptr);
    const CBitmapFont* font = GetInterfaceFont(s0->FontNumber());
    ASSERT_NE(font, nullptr);
    // Measured with the font of the look's first state, the same state whose borders are
    // subtracted below, so the check does not depend on a fixed pixel width.
    const int32_t textWidth = LayoutText(longText, kTextTop | kTextLeft, *font, -1).width;
    ASSERT_GT(textWidth, 100) << "the entry must be wider than a title for the case to mean anything";

    // Ample room, a title cut on its right, and a title at the screen's edge, where the widened
    // items have to move left to end by 640.
    const UiRect rooms[] = {{0, 440, 300, 480}, {450, 440, 518, 480}, {600, 440, 640, 480}};
    for (const UiRect& room : rooms) {
        if (menu != nullptr) {
            menu->Destroy();
            menu->Release();
            menu = nullptr;
        }
        const std::vector<uint8_t> bytes = NestedMenu({{0, 1, "Short"}, {0, 2, longText}});
        Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
        UiRect r = room;
        ASSERT_EQ(menu->Open(r, LogMenu, kMenuUpward, 0), 1);
        const auto& items = Popup()->Items();
        ASSERT_EQ(items.size(), 2u);
        for (CMenuItem* item : items) {
            const UiRect& placed = item->GetRect();
            // The borders lie outside the text, so the width left between them must hold the
            // longest entry. "Short" is held to the same width, since the column is as wide as its
            // widest item.
            EXPECT_GE(placed.Width() - s0->BorderLeft() - s0->BorderRight(), textWidth) << room.left;
            EXPECT_GE(placed.left, 0) << room.left;
            EXPECT_LE(placed.right, 640) << room.left;
            EXPECT_EQ(placed.left, items[0]->GetRect().left) << "one column";
        }
    }
}

TEST_F(MenuTest, ChoosingAnItemSendsCloseThenTheCommand)
{
    Build(plat::LoadMenu(8193));
    UiRect r{0, 0, 640, 40};
    ASSERT_EQ(menu->Open(r, LogMenu, 0, 0), 1);
    CMenuBar* popup = Popup();
    CMenuItem* save = popup->Items()[1];
    // Drops the message sent by Open, so the final comparison sees only what the choice causes.
    MenuLog.clear();
    // The press only starts tracking, with the bar itself active. The pop-up becomes active and
    // shows its items on the next move, even at the same point, so both calls are needed.
    Press(popup);
    EXPECT_EQ(menu->Active(), menu);
    Move(popup);
    EXPECT_EQ(menu->Active(), popup);
    EXPECT_TRUE(popup->state & kMenuHighlighted);
    EXPECT_FALSE(save->state & kMenuHidden); // the submenu shows its items
    Move(save);
    EXPECT_EQ(menu->Active(), save);
    EXPECT_TRUE(save->state & kMenuHighlighted);
    // Moving to a neighbour has to take the highlight off the item left behind; the test then
    // returns to it for the release.
    Move(popup->Items()[2]);
    EXPECT_FALSE(save->state & kMenuHighlighted);
    Move(save);
    Release(save);
    // The close comes first, so the handler sees the menu closed by the time it acts on the
    // command.
    EXPECT_EQ(MenuLog, (std::vector<std::pair<uint32_t, int32_t>>{{kMenuMsgClosed, 0}, {kMenuMsgCommand, 8194}}));
    EXPECT_EQ(menu->Active(), nullptr);
    EXPECT_TRUE(save->state & kMenuHidden);
    EXPECT_FALSE(save->state & kMenuHighlighted);
    EXPECT_FALSE(popup->state & kMenuHighlighted);
    EXPECT_FALSE(popup->state & kMenuHidden); // the bar's title stays
    EXPECT_EQ(GetFocusWindow(), nullptr);
}

// The game's menu is opened with the interface bar; windows run later (the list window) lie over the spot where
// its pop-up opens. The open pop-up must come above them, or they hide its items.
TEST_F(MenuTest, AnOpenedPopupComesAboveWindowsRunAfterTheMenuWasOpened)
{
    Build(plat::LoadMenu(8193));
    UiRect r{0, 440, 640, 480};
    ASSERT_EQ(menu->Open(r, LogMenu, 3, 0), 1);
    CMenuBar* popup = Popup();
    auto* later = new TestWindow;
    // Covers the column above the title, where the items open, but ends at 470. The title's centre
    // is at 472, so the press below still reaches it.
    ASSERT_EQ(later->Create(UiRect{400, 0, 640, 470}, nullptr), 1);
    AddTopLevelWindow(later);
    // Drops the test's own reference. From here on the pointer is only compared with entries of
    // the list.
    later->Release();
    Press(popup);
    Move(popup);
    // Read after the move, because opening the pop-up reorders the list. The positions found below
    // hold only while nothing is added, removed or raised.
    const std::vector<CWindow*>& list = TopLevelWindows();
    const auto laterAt = std::find(list.begin(), list.end(), later);
    ASSERT_NE(laterAt, list.end());
    for (CMenuItem* item : popup->Items()) {
        if (item->state & kMenuSeparator)
            continue;
        ASSERT_FALSE(item->state & kMenuHidden);
        const auto at = std::find(list.begin(), list.end(), item);
        ASSERT_NE(at, list.end()) << "listed once";
        // Raising an item must move its entry, not add a second one.
        EXPECT_EQ(std::count(list.begin(), list.end(), item), 1);
        // Windows further back in the list are drawn later and so lie on top; the hit test below
        // has to agree with that order.
        EXPECT_GT(at, laterAt) << item->commandId << " is drawn under the later window";
        EXPECT_EQ(WindowFromPoint(Centre(item).left, Centre(item).top), item);
    }
    // The title stays where the bar put it; tracking still chooses.
    EXPECT_LT(std::find(list.begin(), list.end(), popup), laterAt);
    MenuLog.clear();
    Move(popup->Items()[1]);
    Release(popup->Items()[1]);
    EXPECT_EQ(MenuLog, (std::vector<std::pair<uint32_t, int32_t>>{{kMenuMsgClosed, 0}, {kMenuMsgCommand, 8194}}));
}

TEST_F(MenuTest, APressOutsideClosesWithTwoCloseMessages)
{
    Build(plat::LoadMenu(8194));
    UiRect r{0, 0, 640, 40};
    ASSERT_EQ(menu->Open(r, LogMenu, 0, 0), 1);
    Press(Popup());
    Move(Popup());
    MenuLog.clear();
    // This point lies away from the title and its few rows, so the press hits no part of the menu.
    DispatchLButtonDown(400, 300, 1);
    // Unlike a choice, which sends one close and then a command, a press outside sends the close
    // twice and no command. A handler must therefore bear being told twice.
    EXPECT_EQ(MenuLog, (std::vector<std::pair<uint32_t, int32_t>>{{kMenuMsgClosed, 0}, {kMenuMsgClosed, 0}}));
    EXPECT_EQ(menu->Active(), nullptr);
    EXPECT_TRUE(Popup()->Items()[0]->state & kMenuHidden);
}

TEST_F(MenuTest, ToggleItemsFlipOnChoiceAndClearWhenPlacedAgain)
{
    // A checked item, a menu-bar break (a toggle too), a disabled item and a plain one.
    const std::vector<uint8_t> bytes =
        NestedMenu({{0x08, 1, "Checked"}, {0x20, 2, "Break"}, {0x01, 3, "Grey"}, {0, 4, "Plain"}});
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    UiRect r{0, 0, 640, 40};
    ASSERT_EQ(menu->Open(r, LogMenu, 0, 0), 1);
    const auto& items = Popup()->Items();
    // The template's checked flag 0x08 makes the item a toggle, but its initial check does not
    // survive placement.
    EXPECT_EQ(items[0]->state & (kMenuToggle | kMenuChecked), kMenuToggle); // unchecked once placed
    EXPECT_EQ(items[1]->state & kMenuToggle, kMenuToggle);
    EXPECT_TRUE(items[2]->state & kMenuDisabled);
    // A whole gesture each time, since every choice closes the menu and hides the items again.
    auto choose = [&](CMenuItem* item) {
        Press(Popup());
        Move(Popup());
        Move(item);
        Release(item);
    };
    choose(items[0]);
    EXPECT_TRUE(items[0]->state & kMenuChecked);
    choose(items[1]);
    EXPECT_TRUE(items[1]->state & kMenuChecked);
    // The second choice of the same item takes its check off again.
    choose(items[0]);
    EXPECT_FALSE(items[0]->state & kMenuChecked);
    MenuLog.clear();
    choose(items[2]); // disabled items are still chosen
    // Only the last entry is compared, because the close message comes before the command.
    EXPECT_EQ(MenuLog.back(), (std::pair<uint32_t, int32_t>{kMenuMsgCommand, 3}));
    const size_t listed = TopLevelWindows().size();
    // The first Open changed r to the part it used, so the full room is given again.
    r = UiRect{0, 0, 640, 40};
    ASSERT_EQ(menu->Open(r, LogMenu, 0, 0), 1);
    // This item was checked by the choice above; placing the menu again resets it.
    EXPECT_FALSE(items[1]->state & kMenuChecked);
    EXPECT_EQ(TopLevelWindows().size(), listed); // re-placing never lists an item twice
}

TEST_F(MenuTest, ARootPopupShowsItsItemsAndHidesThemAfterAChoice)
{
    const std::vector<uint8_t> bytes = FlatMenu({{0, 1, "One"}, {0, 2, "Two"}});
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    UiRect r{100, 100, 160, 116};
    // With kMenuPopup the root's own items open beside the anchor. There is no title, so they are
    // visible at once and no press is needed to show them.
    ASSERT_EQ(menu->Open(r, LogMenu, kMenuPopup, 0), 1);
    CMenuItem* two = menu->Items()[1];
    EXPECT_FALSE(two->state & kMenuHidden);
    // The first row starts at the anchor's top, 100, so the second starts at 100 + 16 = 116. The
    // left edge is the anchor's right, 160.
    EXPECT_EQ(two->GetRect().top, 116); // rows start level with the anchor, beside it
    EXPECT_EQ(two->GetRect().left, 160);
    Press(two);
    Move(two);
    Release(two);
    EXPECT_EQ(MenuLog.back(), (std::pair<uint32_t, int32_t>{kMenuMsgCommand, 2}));
    EXPECT_TRUE(two->state & kMenuHidden);
}

TEST_F(MenuTest, APopupNearTheBottomFlipsUpwardAndLongOnesWrapIntoColumns)
{
    std::vector<Entry> entries;
    for (uint16_t i = 1; i <= 10; ++i)
        entries.push_back({0, i, "Item"});
    std::vector<uint8_t> bytes = FlatMenu(entries);
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    UiRect r{100, 400, 160, 416};
    ASSERT_EQ(menu->Open(r, LogMenu, kMenuPopup, 0), 1);
    // 160 pixels do not fit the 80 below the anchor's top; above its bottom there are 416.
    EXPECT_EQ(menu->Items()[0]->GetRect().top, 416 - 160);
    // Opening upward moves the block but keeps the order: the first item starts at 256 and the
    // tenth ends level with the anchor's bottom.
    EXPECT_EQ(menu->Items()[9]->GetRect().bottom, 416);
    menu->Destroy();
    menu->Release();
    menu = nullptr;

    entries.clear();
    for (uint16_t i = 1; i <= 40; ++i)
        entries.push_back({0, i, "Item"});
    bytes = FlatMenu(entries);
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    r = UiRect{0, 0, 10, 16};
    ASSERT_EQ(menu->Open(r, LogMenu, kMenuPopup, 0), 1);
    // 40 rows of 16 need 640 pixels: two columns of 30 and 10 side by side.
    EXPECT_EQ(menu->Items()[29]->GetRect().bottom, 480);
    // The screen's 480 pixels hold 30 rows of 16, so index 30 is the first item of the second
    // column and starts at the top again.
    EXPECT_EQ(menu->Items()[30]->GetRect().top, 0);
    EXPECT_GT(menu->Items()[30]->GetRect().left, menu->Items()[0]->GetRect().left);
}

TEST_F(MenuTest, AMenuThatFitsNowhereFallsBackToOneColumn)
{
    std::vector<Entry> entries;
    for (uint16_t i = 1; i <= 200; ++i)
        entries.push_back({0, i, "A rather long menu item text"});
    const std::vector<uint8_t> bytes = FlatMenu(entries);
    Build(plat::ParseMenuTemplate(bytes.data(), bytes.size()));
    // At 30 rows to a column, 200 items need seven columns, and the anchor leaves only 300 pixels
    // on either side of it.
    UiRect r{300, 0, 340, 16};
    ASSERT_EQ(menu->Open(r, LogMenu, kMenuPopup, 0), 1);
    EXPECT_EQ(menu->Items()[199]->GetRect().left, menu->Items()[0]->GetRect().left);
    // The last row starts at 3184, far below the screen: in this fallback the rows run on past the
    // bottom edge.
    EXPECT_EQ(menu->Items()[199]->GetRect().top, 199 * 16);
}

TEST_F(MenuTest, InsertAndOpenRefuseWhatTheyMust)
{
    menu = new CMenuBar;
    // Position 0 is refused while the menu is empty, whereas -1 is accepted. Once there is an
    // item, position 0 inserts before it, so id 6 ends up ahead of id 5. An empty text is no
    // reason to refuse.
    EXPECT_EQ(menu->InsertItem(0, 0, nullptr, 5, "x"), 0);
    EXPECT_EQ(menu->InsertItem(-1, 0, nullptr, 5, "x"), 1);
    EXPECT_EQ(menu->InsertItem(0, 0, nullptr, 6, ""), 1);
    EXPECT_EQ(menu->Items()[0]->commandId, 6);
    auto* sub = new CMenuBar;
    EXPECT_EQ(menu->InsertItem(-1, kMenuResSubmenu, sub, 0, "Sub"), 1);
    UiRect r{0, 0, 100, 16};
    // The same call would be fine on a root; sub is refused because it now belongs to another
    // menu.
    EXPECT_EQ(sub->Open(r, LogMenu, 0, 0), 0); // only a root opens
}

TEST(MenuTemplate, CutsAndDeepNestingAreRefused)
{
    const std::vector<uint8_t> bytes = FlatMenu({{0, 1, "One"}, {0x800, 0, ""}, {0, 2, "Two"}});
    // Tries every shorter length, so cuts fall within flags, ids, texts and terminators as well as
    // between items.
    for (size_t size = 0; size < bytes.size(); ++size) {
        plat::MenuHandle m = plat::ParseMenuTemplate(bytes.data(), size);
        EXPECT_TRUE(m == nullptr || size == 4) << size; // the bare header is an empty menu
        plat::DestroyMenu(m);
    }
    plat::MenuHandle m = plat::ParseMenuTemplate(bytes.data(), bytes.size());
    ASSERT_NE(m, nullptr);
    // The separator counts as an item, so valid indexes are 0 to 2 and index 3 is refused below.
    EXPECT_EQ(plat::GetMenuItemCount(m), 3);
    plat::MenuItemInfo info;
    ASSERT_TRUE(plat::GetMenuItemInfo(m, 1, info));
    EXPECT_EQ(info.type, plat::kMenuTypeSeparator);
    EXPECT_FALSE(plat::GetMenuItemInfo(m, 3, info));
    plat::DestroyMenu(m);
    std::vector<uint8_t> deep;
    U16(deep, 0);
    U16(deep, 0);
    // Each pop-up is the last of its level and holds the next one, giving 40 levels. The parser
    // has to give up with null on such input.
    for (int i = 0; i < 40; ++i) {
        U16(deep, 0x10 | 0x80);
        Text(deep, "P");
    }
    EXPECT_EQ(plat::ParseMenuTemplate(deep.data(), deep.size()), nullptr);
    std::vector<uint8_t> extra = bytes;
    // A single byte after the last item is enough for refusal: the template must fill the given
    // size exactly.
    extra.push_back(0);
    EXPECT_EQ(plat::ParseMenuTemplate(extra.data(), extra.size()), nullptr);
}

} // namespace menu_test
