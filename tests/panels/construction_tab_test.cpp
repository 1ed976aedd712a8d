// The construction pages of the list window: the building types of the world sorted by their interface
// category, shipyards only on a world made with them, the paired type's price added, and the defense page's
// terrain works after the buildings in the table's order. Also where pop-up dialogs centre themselves.
#include "fixtures/panel_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "objects/command_list.h"
#include "panels/construction_tab.h"
#include "panels/free_area.h"
#include "panels/list_window.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "vehicles/builder_vehicle.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace construction_tab_test {

// Gives the construction pages a small world: a type database built in memory, a player who may
// build six types, and a command list in the fake game view. MakePage then creates a page for one
// category from that state, so a test has to change the world, the game mode or the shown vehicle
// before it calls MakePage.
class ConstructionTab : public PanelPageTest
{
protected:
    void SetUp() override
    {
        PanelPageTest::SetUp();
        ParDatabase().Clear();
        ParBuilder par(ParDatabase());
        par.AddSection(); // section 0 stays empty
        const int32_t section = par.AddSection();
        // Adds one building type and returns its record number, which the tests compare with the
        // page's list. Word 4 is the price, word 31 the kind and word 33 the category.
        auto building = [&](const char* name, int32_t price, int32_t kind, int32_t category) {
            std::vector<int32_t> words(42, 0);
            words[0] = 0x10101;
            words[4] = price;
            words[31] = kind;
            words[33] = category;
            return par.AddRecord(section, name, words);
        };
        // The order of these calls fixes the entry numbers. DockA has kind 25 and takes its
        // partner's price along, so DockA and DockB must keep entries 0 and 1.
        dockA = building("DockA", 300, 25, 1);  // entry 0: pairs with entry 1
        dockB = building("DockB", 200, 0, 1);   // entry 1
        works = building("Works", 800, 5, 0);   // entry 2
        yard = building("Yard", 600, 7, 0);     // entry 3: a shipyard
        tower = building("Tower", 250, 0, 2);   // entry 4
        dish = building("Dish", 100, 18, 3);    // entry 5
        const int32_t pieces = par.AddSection();
        std::vector<int32_t> wall(8, 0), bridge(8, 0);
        // Word 4 is the price here too; 15 and 40 come back as the prices of the wall and the wide
        // bridge on the defense page.
        wall[4] = 15;
        bridge[4] = 40;
        const int32_t wallType = par.AddRecord(pieces, "WallPiece", wall);
        const int32_t bridgeType = par.AddRecord(pieces, "BridgePiece", bridge);
        std::vector<int32_t> vehicleWords(56, 0);
        // The builder refers to its pieces by record number, so both must be added before it. Word
        // 50 leads to the wall piece and word 52 to the bridge piece.
        vehicleWords[50] = wallType;
        vehicleWords[52] = bridgeType;
        builderType = par.AddRecord(pieces, "Builder", vehicleWords);
        par.Finish();
        // Only "Works" has a name: other suites' names of types called alike must not carry over.
        TheTranslationMap().Clear();
        TheTranslationMap().Set("translateWorks", CString("Works"));
        player = new CPlayer;
        part = new CWorldPlayer;
        part->SetOwner(player);
        // Must match the index into worldBuildings below, where the buildable types are stored.
        part->worldIndex = 0;
        // The world is a member of the fixture and is merely borrowed here; TearDown takes the
        // pointer back before the part is deleted.
        part->world = &world;
        // The two docks stand apart with other categories between them, so a page has to search
        // the whole list for its types.
        for (int32_t type : {works, yard, dockA, tower, dish, dockB})
            player->GetTechnology()->worldBuildings[0].Add(uint32_t(type));
        FakeGameView::currentPlayer = part;
        // The order differs from the one the page shows, and "Move" is no terrain work, so a page
        // that copied this list as it stands would fail.
        const std::pair<int32_t, const char*> commands[] = {
            {29, "Ditch"}, {31, "Wall"}, {7, "Move"}, {36, "Narrow tunnel"}, {33, "Wide bridge"}};
        for (const auto& [code, name] : commands) {
            CCommandEntry entry;
            entry.code = code;
            entry.name = name;
            FakeGameView::commands.Add(entry);
        }
    }
    void TearDown() override
    {
        // The windows go first, while the player, the part and the type records their pages were
        // built from still exist.
        RemoveAllTopLevelWindows();
        CListWindow::ReleaseShared();
        part->world = nullptr;
        // The link between part and player is cut before either is deleted, so neither destructor
        // meets the other through it.
        part->SetOwner(nullptr);
        delete part;
        delete player;
        ParDatabase().Clear();
        TheTranslationMap().Clear();
        PanelPageTest::TearDown();
    }
    // Returns a borrowed page, or nullptr when the tabs or the page could not be made. Callers
    // must not release it.
    CConstructionTab* MakePage(int32_t category)
    {
        CTabCtrl* tabs = MakeTabs(500, 30, 140, 300);
        if (tabs == nullptr)
            return nullptr;
        auto* page = new CConstructionTab;
        // The result is kept before Release, because after a failed Create that call may end the
        // page.
        const bool made = page->Create(tabs, 0, category) == 1;
        page->Release();
        tabs->SetCurSel(0);
        return made ? page : nullptr;
    }

    // Record numbers handed out by the type database in SetUp, not positions in the player's list.
    int32_t dockA = 0, dockB = 0, works = 0, yard = 0, tower = 0, dish = 0, builderType = 0;
    CWorld world;
    CPlayer* player = nullptr;
    CWorldPlayer* part = nullptr;
};

// Category 2 is left to the next test, since it also lists terrain works.
TEST_F(ConstructionTab, EachCategoryListsItsTypesAndShipyardsNeedAWorldWithThem)
{
    const struct
    {
        int32_t category;
        uint8_t worldKind;
        std::vector<int32_t> types;
    } cases[] = {
        {0, 0, {works}},       // no shipyard on a normal world
        {0, 2, {works}},       // nor on lava
        {0, 1, {works, yard}}, // a world made with shipyards
        {1, 0, {dockA, dockB}},
        {3, 0, {dish}},
    };
    for (const auto& c : cases) {
        // Set before the page is made, because the page picks its types from the world at that
        // point. Of the kinds tried here, 1 is the one that lets the yard in.
        world.descriptor.liquidKind = c.worldKind;
        CConstructionTab* page = MakePage(c.category);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetKind(), 9);
        // The cast makes the message print a number; an 8-bit value would be written as a
        // character.
        EXPECT_EQ(page->types, c.types) << "category " << c.category << ", world kind " << int(c.worldKind);
        EXPECT_EQ(page->workCount, 0);
    }
    // The world kind is set to 1 as well, the value that listed the yard above, so its absence now
    // is due to the game mode.
    FakeGameView::gameMode = -1;
    world.descriptor.liquidKind = 1;
    EXPECT_EQ(MakePage(0)->types, std::vector<int32_t>{works}) << "no game view: no shipyard";

    // Kind 25 adds its pair's price; a type without translation has no name.
    CConstructionTab* economy = MakePage(1);
    // DockA shows 300 + 200 = 500. DockB, of kind 0, keeps its own 200 in the next line.
    EXPECT_STREQ(economy->valueA[0].c_str(), "500");
    EXPECT_STREQ(economy->valueA[1].c_str(), "200");
    EXPECT_STREQ(economy->names[0].c_str(), "");
    EXPECT_STREQ(MakePage(0)->names[0].c_str(), "Works");
}

TEST_F(ConstructionTab, TheDefensePageOffersTheTerrainWorksOfTheCommandListInTableOrder)
{
    auto* builder = new CBuilderVehicle;
    builder->typeRecord = ParDatabase().GetRecord(builderType);
    // Comes before MakePage because the prices of wall and bridge are found through this vehicle's
    // type record.
    CListWindow::SetShownConstructionVehicle(builder);
    builder->Release();
    CConstructionTab* defense = MakePage(2);
    ASSERT_NE(defense, nullptr);
    EXPECT_EQ(defense->types, std::vector<int32_t>{tower});
    // Four of the five commands are terrain works; "Move" is left out. The mask below has one bit
    // for each of the four.
    EXPECT_EQ(defense->workCount, 4);
    EXPECT_EQ(defense->workMask, 0x1 | 0x4 | 0x8 | 0x40);
    ASSERT_EQ(defense->itemCount, 5);
    // Item 0 is the tower, which has no translation and so no name. The works take their names
    // from the command entries, not from the translation map.
    const char* const names[] = {"", "Wall", "Wide bridge", "Narrow tunnel", "Ditch"};
    // 250 is the tower's own price, 15 and 40 come from the builder's pieces, and tunnel and ditch
    // show none.
    const char* const prices[] = {"250", "15", "40", "", ""};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(defense->names[size_t(i)].c_str(), names[i]) << i;
        EXPECT_STREQ(defense->valueA[size_t(i)].c_str(), prices[i]) << i;
    }

    // A building starts its placement; a terrain work hands its command list entry to the view.
    EXPECT_EQ(defense->OnItemClick(0, 0), 1);
    // Item 3 is the narrow tunnel, which also happens to be entry 3 of the command list. The
    // recorded code 36 confirms which entry was passed.
    EXPECT_EQ(defense->OnItemClick(3, 1), 1);
    // There are five items, so 9 is past the end: the click counts as handled, but the view is not
    // called.
    EXPECT_EQ(defense->OnItemClick(9, 0), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"BeginConstructionPlacement", tower},
                                                               {"OnCommandButton", 3},
                                                               {"code", 36}}));
    EXPECT_EQ(defense->OnItemRightClick(0), 0) << "right clicks are the base's";
}

// Where a box of 100 by 50 stands on a 640 by 480 screen with the bar (24 high), the side panel (84 high or 120
// wide) and the list window (140 wide or 80 high) placed by the layout bits.
TEST(FreeArea, BoxesAreCentredInWhatTheInterfaceWindowsLeave)
{
    // This test has no fixture, so it saves the global layout state itself and puts it back at the
    // end.
    const uint32_t savedFlags = InterfaceFlags;
    const int32_t savedWidth = InterfaceTables.screenWidth, savedHeight = InterfaceTables.screenHeight;
    const int32_t savedMode = GetSessionTables().gameMode;
    GetSessionTables().gameMode = 0; // in the front end (4 and up) the list window always stands at a side
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    GameInterfaceData& d = InterfaceData();
    // Makes a real window with the given rectangle. The caller owns the reference and releases it
    // after the case. ASSERT cannot be used here, as it needs a function that returns void.
    auto window = [](const UiRect& r) {
        auto* dialog = new CDialog;
        EXPECT_TRUE(dialog->Create(kDialogStylePixels, r, nullptr));
        return dialog;
    };
    struct Case
    {
        const char* what;
        uint32_t flags;
        // An empty rectangle means the window does not exist in this case; the loop then stores
        // nullptr.
        UiRect bar, side, list;
        int32_t width, x, y;
        // Last and with a default, so that just the two rows about tall boxes need to name a
        // height.
        int32_t height = 50;
    };
    // The low bits place the side panel: 1 below, 2 left, 3 right. With the panel below and the
    // list at the left, 140 to 640 by 0 to 372 stays free, so x = 140 + (500 - 100) / 2 = 340 and
    // y = (372 - 50) / 2 = 161. A box that does not fit is centred first and then pushed back onto
    // the screen: 540 wide gives 140 - 20 = 120, but 120 + 540 passes 640, so x becomes 100. At
    // the other edge -20 becomes 0, and a height of 350 in 336 gives -7 and also 0.
    const Case cases[] = {
        {"bar only, at the bottom", kIfBarAtBottom, {0, 456, 640, 480}, {}, {}, 100, 270, 203},
        {"bar at the top", 0, {0, 0, 640, 24}, {}, {}, 100, 270, 227},
        {"side panel below, list at the right", kIfBarAtBottom | 1 | kIfSidePanel | kIfListPanel,
         {0, 456, 640, 480}, {0, 372, 500, 456}, {500, 0, 640, 456}, 100, 200, 161},
        {"side panel below, list at the left", kIfBarAtBottom | 1 | kIfSidePanel | kIfListPanel | kIfListAtStart,
         {0, 456, 640, 480}, {140, 372, 640, 456}, {0, 0, 140, 456}, 100, 340, 161},
        {"side panel left, list at the bottom", kIfBarAtBottom | 2 | kIfSidePanel | kIfListPanel,
         {0, 456, 640, 480}, {0, 0, 120, 456}, {120, 376, 640, 456}, 100, 330, 163},
        {"side panel right, list at the top", kIfBarAtBottom | 3 | kIfSidePanel | kIfListPanel | kIfListAtStart,
         {0, 456, 640, 480}, {520, 0, 640, 456}, {0, 0, 520, 80}, 100, 210, 243},
        {"windows hidden by their bits", kIfBarAtBottom | 1, {0, 456, 640, 480}, {0, 372, 500, 456},
         {500, 0, 640, 456}, 100, 270, 203},
        {"as wide as the free area", kIfBarAtBottom | 1 | kIfSidePanel | kIfListPanel, {0, 456, 640, 480},
         {0, 372, 500, 456}, {500, 0, 640, 456}, 500, 0, 161},
        {"wider than the free area", kIfBarAtBottom | 1 | kIfSidePanel | kIfListPanel | kIfListAtStart,
         {0, 456, 640, 480}, {140, 372, 640, 456}, {0, 0, 140, 456}, 540, 100, 161},
        {"wider than the free area, at the screen's edge", kIfBarAtBottom | 1 | kIfSidePanel | kIfListPanel,
         {0, 456, 640, 480}, {0, 372, 500, 456}, {500, 0, 640, 456}, 540, 0, 161},
        // The briefing at 640x480: taller than the room above the list window, not than the screen.
        {"taller than the free area", kIfBarAtBottom | 2 | kIfSidePanel | kIfListPanel, {0, 456, 640, 480},
         {0, 0, 120, 456}, {120, 336, 640, 456}, 460, 150, 0, 350},
        {"taller than the screen", kIfBarAtBottom, {0, 456, 640, 480}, {}, {}, 100, 270, 0, 500},
    };
    for (const Case& c : cases) {
        InterfaceFlags = c.flags;
        d.windows[kWinBar] = window(c.bar);
        // The window is made whenever the case has a rectangle, whatever the flags say. That lets
        // the "hidden by their bits" case show that existing windows are ignored when their bits
        // are off.
        d.windows[kWinSidePanel] = c.side.Width() > 0 ? window(c.side) : nullptr;
        d.windows[kWinListPanel] = c.list.Width() > 0 ? window(c.list) : nullptr;
        int32_t x = 0, y = 0;
        CenterInFreeArea(c.width, c.height, x, y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
        // Each pointer is taken out of the shared table before its window is released, so neither
        // the next case nor a later suite finds a dead window there.
        for (int32_t w : {kWinBar, kWinSidePanel, kWinListPanel})
            if (CDialog* dialog = std::exchange(d.windows[w], nullptr))
                dialog->Release();
    }
    InterfaceFlags = savedFlags;
    GetSessionTables().gameMode = savedMode;
    InterfaceTables.screenWidth = savedWidth;
    InterfaceTables.screenHeight = savedHeight;
}

} // namespace construction_tab_test
