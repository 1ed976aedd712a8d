// The interface built from the sample data's game scheme: the look set, the compass, and the game windows at
// their layout rectangles; a scheme that does not load falls back to the front-end scheme and says so.
#include "dialogs/shortcut_table.h"
#include "fixtures/interface_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "gameview/startup_services.h"
#include "panels/interface_panel.h"
#include "panels/interface_settings.h"
#include "panels/side_panel.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/terrain/terrain_state.h"
#include "shell/session_services.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"
#include "world/minimap.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace interface_create_test {

class InterfaceCreate : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_iface_create_" + std::to_string(::getpid());
        made = MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder);
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        savedFlags = InterfaceFlags;
        InterfaceFlags = kInterfaceFlagsStart;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
    }
    void TearDown() override
    {
        gameInterface.reset();
        ReleaseInterfaceData();
        ResetCameras();
        InterfaceFlags = savedFlags;
    }

    // Runs the windows' per-frame step until every slide is over.
    static void FinishSlides()
    {
        for (uint32_t frame = 0; frame < 300; ++frame)
            TickWindows(frame);
    }

    static inline std::string folder;
    static inline std::string made;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
};

TEST_F(InterfaceCreate, BeforeTheFirstResetCreateOnlyKeepsTheSize)
{
    EXPECT_EQ(CGameInterface::Create(800, 600, "Game", 0), 1);
    EXPECT_EQ(CGameInterface::GetLayoutWidth(), 800);
    EXPECT_EQ(CGameInterface::GetWindow(0), nullptr);
    EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(InterfaceCreate, TheGameSchemeBuildsTheWindowsAtTheirRectangles)
{
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags |= kIfMap | kIfSidePanel;
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    EXPECT_NE(GetInterfaceScheme(63), nullptr) << "the game look set is loaded";
    const InterfaceLayout layout = CGameInterface::GetLayout();
    for (int which = 0; which < 7; ++which)
        ASSERT_NE(CGameInterface::GetWindow(which), nullptr) << which;
    EXPECT_EQ(CGameInterface::GetWindow(0)->GetRect(), layout.bar);
    EXPECT_EQ(CGameInterface::GetWindow(1)->GetRect(), layout.map);
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetRect(), layout.sidePanel);
    EXPECT_EQ(layout.bar, (UiRect{0, 456, 640, 480}));
    EXPECT_EQ(WindowFromPoint(10, 470), CGameInterface::GetWindow(0));
    EXPECT_EQ(WindowFromPoint(layout.map.left + 4, layout.map.top + 4), CGameInterface::GetWindow(1));
    EXPECT_EQ(WindowFromPoint(300, 200), nullptr) << "the view is free";

    CGameInterface::ShowMap(0);
    FinishSlides();
    EXPECT_EQ(WindowFromPoint(layout.map.left + 4, layout.map.bottom - 4), CGameInterface::GetWindow(2))
        << "the hidden map left its corner to the side panel, now as long as the screen";
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetRect().Width(), 640);
    EXPECT_TRUE(HasInterfaceMessageWindow());
    CGameInterface::CloseWindows(0);
    EXPECT_FALSE(HasInterfaceMessageWindow());
    EXPECT_EQ(CGameInterface::GetWindow(0), nullptr);
    EXPECT_TRUE(TopLevelWindows().empty());
}

TEST_F(InterfaceCreate, TheSidePanelWindowCarriesTheUnitsPageAndForRaceThreeTheBuildTab)
{
    // The game's view of a race-3 side: the side panel's pages are made as its window is.
    CPlayer side;
    side.race = 3;
    CWorldPlayer part;
    part.SetOwner(&side);
    auto* view = new CGameView;
    view->currentPlayer = &part;
    GetSessionTables().gameView = view;
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags |= kIfSidePanel;
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    ASSERT_NE(CGameInterface::GetWindow(2), nullptr);
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetKind(), 6);
    CTabCtrl* tabs = SidePanelTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetId(), 8461);
    ASSERT_EQ(tabs->GetCount(), 5);
    EXPECT_EQ(tabs->GetPage(0)->GetKind(), 1) << "the units page first";
    EXPECT_EQ(tabs->GetPage(1)->GetKind(), 2) << "then the Build tab";
    EXPECT_EQ(tabs->GetPage(2)->GetKind(), 3) << "the Buildings,";
    EXPECT_EQ(tabs->GetPage(3)->GetKind(), 4) << "Platoons";
    EXPECT_EQ(tabs->GetPage(4)->GetKind(), 5) << "and Selection tabs";
    EXPECT_NE(GetInterfacePanel(), nullptr);
    CGameInterface::CloseWindows(0);
    EXPECT_EQ(SidePanelTabs(), nullptr);
    GetSessionTables().gameView = nullptr;
    view->currentPlayer = nullptr;
    delete view;
    part.SetOwner(nullptr);
}

// The units page's tips outlived the side panel that slid away: when a slide of the side panel ends (message 20)
// the page's tips are made again for where the panel stands, and none are left while it is hidden.
TEST_F(InterfaceCreate, TheUnitsPagesTipsGoAndComeWithTheSidePanelsSlide)
{
    CPlayer side;
    side.race = 1;
    CWorldPlayer part;
    part.SetOwner(&side);
    auto* view = new CGameView;
    view->currentPlayer = &part;
    GetSessionTables().gameView = view;
    InterfaceFlags = (kInterfaceFlagsStart & ~kIfSideEdgeMask) | 2; // on the left: the tabs carry tips
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags |= kIfSidePanel;
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    ASSERT_NE(GetInterfacePanel(), nullptr);
    EXPECT_FALSE(GetInterfacePanel()->tabTips.empty());
    CGameInterface::GetWindow(kWinBar)->SendMessage(kMsgCommand, kIdPanelButton, 0);
    FinishSlides();
    ASSERT_NE(GetInterfacePanel(), nullptr);
    EXPECT_TRUE(GetInterfacePanel()->tabTips.empty()) << "the panel slid out";
    CGameInterface::GetWindow(kWinBar)->SendMessage(kMsgCommand, kIdPanelButton, 0);
    FinishSlides();
    ASSERT_NE(GetInterfacePanel(), nullptr);
    ASSERT_FALSE(GetInterfacePanel()->tabTips.empty()) << "and back";
    CTabCtrl* tabs = SidePanelTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(GetInterfacePanel()->tabTips[0]->HotRect(), tabs->GetTab(0)->GetRect()) << "where the tab stands now";
    CGameInterface::CloseWindows(0);
    GetSessionTables().gameView = nullptr;
    view->currentPlayer = nullptr;
    delete view;
    part.SetOwner(nullptr);
}

TEST_F(InterfaceCreate, TheBarHoldsItsItemsInOrderAndItsButtonsShowTheWindows)
{
    CGameInterface::Reset(kModeSkirmish, 0);
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    CDialog* bar = CGameInterface::GetWindow(0);
    ASSERT_NE(bar, nullptr);
    const int ids[] = {kIdMapButton,  kIdPanelButton,    kIdNextWorldButton,    kIdWorldName, kIdTunnelsButton,
                       kIdViewButton, kIdResearchButton, kIdConstructionButton, kIdEnergy,    kIdMoney};
    int previous = -1;
    for (int i = 0; i < 8; ++i) {
        CControl* item = bar->GetItem(ids[i]);
        ASSERT_NE(item, nullptr) << ids[i];
        EXPECT_GT(item->GetRect().left, previous) << ids[i] << ": from the left end, the side panel at the bottom";
        previous = item->GetRect().left;
    }
    ASSERT_NE(bar->GetItem(kIdMoney), nullptr);
    ASSERT_NE(bar->GetItem(kIdEnergy), nullptr);
    EXPECT_GT(bar->GetItem(kIdMoney)->GetRect().left, previous) << "from the other end";
    EXPECT_LT(bar->GetItem(kIdMoney)->GetRect().left, bar->GetItem(kIdEnergy)->GetRect().left);

    bar->SendMessage(kMsgCommand, kIdMapButton, 0);
    EXPECT_NE(InterfaceFlags & kIfMap, 0u);
    EXPECT_EQ(dynamic_cast<CButton*>(bar->GetItem(kIdMapButton))->IsChecked(), 1);
    FinishSlides();
    bar->SendMessage(kMsgCommand, kIdMapButton, 0);
    EXPECT_EQ(InterfaceFlags & kIfMap, 0u);
    FinishSlides();
    bar->SendMessage(kMsgCommand, kIdViewButton, 0);
    EXPECT_NE(InterfaceFlags & kIfExtraViews, 0u);
    EXPECT_NE(CGameInterface::GetWindow(4)->GetVisualState(), -1) << "the view frames show";
}

// The game menu's title takes the stretch of the bar that its buttons and texts leave; at 640 pixels that is
// narrower than a title, and the title lay over the money. With the next-world button too, it had no room at all
// and went to the bar's margin.
TEST_F(InterfaceCreate, TheGameMenuTitleAndTheBarsItemsDoNotOverlapAtAnySize)
{
    auto* view = new CGameView;
    view->Init();
    ASSERT_NE(view->GetMenuBar(), nullptr);
    GetSessionTables().gameView = view;
    auto world = std::make_unique<CWorld>();
    const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    // One world in its first slot: no next-world button, as in a skirmish; none there: the button shows.
    for (const bool nextWorld : {false, true}) {
        GetSessionTables().worlds[0] = nextWorld ? nullptr : world.get();
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << (nextWorld ? ", next-world button" : ""));
            CGameInterface::SetScreenSize(w, h);
            CGameInterface::Reset(kModeSkirmish, 0);
            ASSERT_EQ(CGameInterface::Create(w, h, "Game", 0), 1);
            CDialog* bar = CGameInterface::GetWindow(0);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->GetItem(kIdNextWorldButton) != nullptr, nextWorld);
            ASSERT_EQ(view->GetMenuBar()->Items().size(), 1u);
            CMenuItem* title = view->GetMenuBar()->Items()[0];
            ASSERT_TRUE(title->state & kMenuPlaced);
            std::vector<std::pair<UiRect, int32_t>> taken = {{title->GetRect(), 0}};
            for (CControl* item : bar->Items())
                if (item != nullptr)
                    taken.emplace_back(item->GetRect(), item->GetId());
            // Within the bar's margins, and apart.
            const int32_t margin = (bar->GetRect().Height() - 4) / 2;
            for (size_t i = 0; i < taken.size(); ++i) {
                const UiRect& a = taken[i].first;
                EXPECT_GE(a.left, bar->GetRect().left + margin) << taken[i].second;
                EXPECT_LE(a.right, bar->GetRect().right - margin) << taken[i].second;
                for (size_t j = i + 1; j < taken.size(); ++j) {
                    const UiRect& b = taken[j].first;
                    EXPECT_TRUE(a.right <= b.left || b.right <= a.left)
                        << taken[i].second << " [" << a.left << ", " << a.right << ") and " << taken[j].second << " ["
                        << b.left << ", " << b.right << ") overlap";
                }
            }
            // The title stands on the buttons' line: opened in the bar's whole height, it sat against the bar's
            // bottom edge, its text four pixels below theirs.
            const UiRect button = bar->GetItem(kIdMapButton)->GetRect(), at = title->GetRect();
            EXPECT_GE(at.top, button.top);
            EXPECT_LE(at.bottom, button.bottom);
            EXPECT_LE(std::abs((at.top + at.bottom) - (button.top + button.bottom)), 1)
                << "title " << at.top << ".." << at.bottom << ", button " << button.top << ".." << button.bottom;
            // The sample language's title, "Game", fits its room; at 640 with the next-world button the bar's own
            // items left 31 pixels, short of the 56 it needs, until that button showed its arrow alone there.
            auto* next = dynamic_cast<CButton*>(bar->GetItem(kIdNextWorldButton));
            if (next != nullptr) {
                EXPECT_STREQ(next->GetText(), w == 640 ? "\xBB" : "Next") << "the short form only where needed";
            }
            CScheme* look = GetInterfaceScheme(1);
            ASSERT_NE(look, nullptr);
            const CBitmapFont* font = GetInterfaceFont(look->GetState(0)->FontNumber());
            ASSERT_NE(font, nullptr);
            EXPECT_LT(LayoutText("Game", kTextTop | kTextLeft, *font, -1).width, title->GetRect().Width());
            CGameInterface::CloseWindows(0);
        }
    }
    GetSessionTables().worlds[0] = nullptr;
    GetSessionTables().gameView = nullptr;
    delete view;
}

// The bar's buttons had no tool-tips: each names what it does and, below, the key of its shortcut; the money and
// energy figures say what they count. Without tool-tips nothing is attached.
TEST_F(InterfaceCreate, TheBarsItemsCarryTipsWithTheirShortcutKeys)
{
    ShortcutBinding kept[kShortcutRowCount];
    std::copy(std::begin(ShortcutBindings), std::end(ShortcutBindings), kept);
    for (int32_t row = 0; row < kShortcutRowCount; ++row)
        ShortcutBindings[row] = {1, uint32_t(GetShortcutRow(row)->defaultKey),
                                 uint32_t(GetShortcutRow(row)->defaultModifier)};
    GetSessionTables().worlds[0] = nullptr; // the next-world button shows
    const struct
    {
        int32_t id;
        const char* key;
        int32_t command;
    } items[] = {{kIdMapButton, "translateInterfaceBarMap", 200},
                 {kIdPanelButton, "translateInterfaceBarPanel", 201},
                 {kIdNextWorldButton, "translateInterfaceBarNextLand", 203},
                 {kIdTunnelsButton, "translateInterfaceBarTunnels", 202},
                 {kIdViewButton, "translateInterfaceBarView", 204},
                 {kIdResearchButton, "translateInterfaceBarResearch", 139},
                 {kIdConstructionButton, "translateInterfaceBarConstructor", 138},
                 {kIdEnergy, "translateInterfaceBarEnergy", -1},
                 {kIdMoney, "translateInterfaceBarMoney", -1}};
    CGameInterface::Reset(kModeSkirmish, 0);
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    CDialog* bar = CGameInterface::GetWindow(0);
    ASSERT_NE(bar, nullptr);
    int32_t withKeys = 0;
    for (const auto& item : items) {
        CControl* control = bar->GetItem(item.id);
        ASSERT_NE(control, nullptr) << item.id;
        ASSERT_NE(control->GetToolTip(), nullptr) << item.key;
        std::string want = TranslateKey(item.key).c_str();
        const CString shortcut = item.command >= 0 ? ShortcutKeyText(item.command) : CString();
        if (!shortcut.IsEmpty()) {
            want += std::string("\n") + shortcut.c_str();
            ++withKeys;
        }
        EXPECT_EQ(std::string(control->GetToolTip()->Text().c_str()), want) << item.key;
        EXPECT_EQ(control->GetToolTip()->HotRect(), control->GetRect()) << item.key;
    }
    EXPECT_GT(withKeys, 0) << "the shortcut table binds some of the bar's commands";
    EXPECT_EQ(bar->GetItem(kIdWorldName)->GetToolTip(), nullptr) << "the world name has none";

    CGameInterface::CloseWindows(0);
    EXPECT_TRUE(TopLevelWindows().empty()) << "the tips go with the bar";
    InterfaceSettings.showOtherToolTips = 0;
    CGameInterface::Reset(kModeSkirmish, 0);
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    EXPECT_EQ(CGameInterface::GetWindow(0)->GetItem(kIdMapButton)->GetToolTip(), nullptr);
    InterfaceSettings.showOtherToolTips = 1;
    CGameInterface::CloseWindows(0);
    std::copy(std::begin(kept), std::end(kept), ShortcutBindings);
}

// The view frames came without their items: the first frame holds a caption (look 34) and the buttons that swap
// the main view with either extra view, the second the button that swaps the extra views; the buttons take look 30
// or 31 by the frames' orientation, lie centred across their frames and stay there when a frame is built anew.
TEST_F(InterfaceCreate, TheViewFramesCarryTheirSwapButtonsAndTheFirstItsCaption)
{
    for (const uint32_t edge : {1u, 2u}) {
        SCOPED_TRACE(edge == 1 ? "side panel at the bottom" : "side panel on the left");
        InterfaceFlags = (kInterfaceFlagsStart & ~kIfSideEdgeMask) | edge | kIfExtraViews;
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags |= kIfExtraViews;
        ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
        const bool firstVertical = edge < 2;
        for (int round = 0; round < 2; ++round) {
            CDialog* first = CGameInterface::GetWindow(kWinFirstFrame);
            CDialog* second = CGameInterface::GetWindow(kWinSecondFrame);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(first->GetScheme(), GetInterfaceScheme(firstVertical ? 33 : 32)) << "by its orientation";
            // Centred across the frame, within it along.
            const auto placed = [](const UiRect& r, const UiRect& in, bool vertical) {
                const bool across = vertical ? std::abs((r.left + r.right) - (in.left + in.right)) <= 1
                                             : std::abs((r.top + r.bottom) - (in.top + in.bottom)) <= 1;
                const bool along = vertical ? r.top >= in.top && r.bottom <= in.bottom
                                            : r.left >= in.left && r.right <= in.right;
                return across && along && r.Width() > 0 && r.Height() > 0;
            };
            for (int32_t id : {kIdFirstFrameSwapA, kIdFirstFrameSwapB}) {
                auto* button = dynamic_cast<CButton*>(first->GetItem(id));
                ASSERT_NE(button, nullptr) << id;
                EXPECT_EQ(button->GetScheme(), GetInterfaceScheme(firstVertical ? 30 : 31)) << id;
                EXPECT_TRUE(placed(button->GetRect(), first->GetRect(), firstVertical)) << id;
            }
            const UiRect a = first->GetItem(kIdFirstFrameSwapA)->GetRect();
            const UiRect b = first->GetItem(kIdFirstFrameSwapB)->GetRect();
            EXPECT_TRUE(firstVertical ? a.bottom <= b.top : a.right <= b.left) << "view 1's button before view 2's";
            auto* caption = dynamic_cast<CStatic*>(first->GetItem(-1));
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->GetScheme(), GetInterfaceScheme(34));
            EXPECT_STREQ(caption->GetText(), "");
            auto* swap = dynamic_cast<CButton*>(second->GetItem(kIdSecondFrameSwap));
            ASSERT_NE(swap, nullptr);
            EXPECT_EQ(swap->GetScheme(), GetInterfaceScheme(firstVertical ? 31 : 30));
            EXPECT_TRUE(placed(swap->GetRect(), second->GetRect(), !firstVertical));
            const UiRect s = swap->GetRect(), f = second->GetRect();
            EXPECT_LE(std::abs((s.left + s.right) - (f.left + f.right)), 1) << "centred";
            EXPECT_LE(std::abs((s.top + s.bottom) - (f.top + f.bottom)), 1) << "centred";
            // The side panel shown makes the free area smaller: the frames are built anew with their items.
            CGameInterface::ShowSidePanel(round == 0 ? 1 : 0);
            FinishSlides();
        }
        CGameInterface::CloseWindows(0);
    }
}

// "Research" read "esearc": every button's label fits inside its frame in each state of its look.
TEST_F(InterfaceCreate, EveryBarButtonsLabelFitsItsButton)
{
    const int32_t buttons[] = {kIdMapButton,  kIdPanelButton,    kIdNextWorldButton,   kIdTunnelsButton,
                               kIdViewButton, kIdResearchButton, kIdConstructionButton};
    for (const auto& [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        CGameInterface::SetScreenSize(w, h);
        CGameInterface::Reset(kModeSkirmish, 0);
        ASSERT_EQ(CGameInterface::Create(w, h, "Game", 0), 1);
        CDialog* bar = CGameInterface::GetWindow(0);
        ASSERT_NE(bar, nullptr);
        for (const int32_t id : buttons) {
            auto* button = dynamic_cast<CButton*>(bar->GetItem(id));
            ASSERT_NE(button, nullptr) << id;
            ASSERT_NE(button->GetScheme(), nullptr) << id;
            const std::string text = button->GetText();
            EXPECT_FALSE(text.empty()) << id;
            // The tightest state: the widest text against the narrowest room.
            int32_t needed = 0, room = button->GetRect().Width();
            for (const auto& [key, state] : button->GetScheme()->states) {
                const CBitmapFont* font = state ? GetInterfaceFont(state->FontNumber()) : nullptr;
                if (font == nullptr)
                    continue;
                needed = std::max(needed, LayoutText(text.c_str(), kTextNoAccelerators, *font, -1).width);
                room = std::min(room, button->GetRect().Width() - state->BorderLeft() - state->BorderRight());
            }
            EXPECT_GT(needed, 0) << id;
            EXPECT_LE(needed, room) << w << " x " << h << ": \"" << text << "\"";
        }
        CGameInterface::CloseWindows(0);
    }
}

TEST_F(InterfaceCreate, ARebuiltBarShowsTheMoneyAndPowerTheViewShowedBefore)
{
    // A loaded game (or the next game of a run) builds the bar anew while the view has shown both figures
    // already; the ticks only write a figure that changed, so the bar has to be filled as it is built.
    CPlayer side;
    CWorldPlayer part;
    part.SetOwner(&side);
    part.SetMoney(750);
    auto* view = new CGameView;
    view->currentPlayer = &part;
    GetSessionTables().gameView = view;
    view->Tick(0);
    auto itemText = [](int32_t id) {
        CString text;
        CGameInterface::GetWindow(0)->GetItemText(id, text);
        return std::string(text.c_str());
    };
    for (int round = 0; round < 2; ++round) {
        CGameInterface::Reset(kModeSkirmish, 0);
        ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
        ASSERT_NE(CGameInterface::GetWindow(0), nullptr);
        EXPECT_EQ(itemText(kIdMoney), "750") << round;
        EXPECT_EQ(itemText(kIdEnergy), "0") << round << ": no power plant yet is 0, not a blank";
        for (int i = 0; i < 16; ++i)
            view->Tick(0);
        EXPECT_EQ(itemText(kIdEnergy), "0") << round;
        CGameInterface::CloseWindows(0);
    }
    GetSessionTables().gameView = nullptr;
    view->currentPlayer = nullptr;
    delete view;
    part.SetOwner(nullptr);
}

// The minimap's brighter view area stayed put (there was none) however the camera moved: the interface gives the
// minimap the cells the drawn view showed, and they follow the camera.
TEST_F(InterfaceCreate, TheMinimapsViewAreaFollowsTheCellsTheDrawnViewShows)
{
    const WorldMapViewSource& source = GetWorldMapViewSource();
    ASSERT_NE(source.viewCells, nullptr);
    ASSERT_NE(source.cellInView, nullptr);
    const TerrainRenderState savedState = TerrainState;
    // What a frame leaves behind: the visible rectangle of vertices, and ground marks on the vertices drawn.
    const auto drawView = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        std::fill(std::begin(VertexMarks), std::end(VertexMarks), uint8_t(0));
        TerrainState.visMinX = x0, TerrainState.visMinY = y0, TerrainState.visMaxX = x1, TerrainState.visMaxY = y1;
        for (int32_t y = y0 + 1; y <= y1; ++y)
            for (int32_t x = x0 + 1; x <= x1; ++x)
                VertexMark(x, y) = 3;
    };
    int32_t rect[4] = {};
    drawView(10, 20, 16, 24);
    ASSERT_TRUE(source.viewCells(rect));
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{10, 20, 17, 25}));
    EXPECT_TRUE(source.cellInView(10, 20)) << "a cell with one drawn corner";
    EXPECT_TRUE(source.cellInView(16, 24));
    EXPECT_FALSE(source.cellInView(40, 40));
    VertexMark(45, 45) = 1; // accepted by the search, but not drawn
    EXPECT_FALSE(source.cellInView(44, 44));
    // The camera scrolls: the view area goes with it.
    drawView(40, 40, 46, 44);
    ASSERT_TRUE(source.viewCells(rect));
    EXPECT_EQ(rect[0], 40);
    EXPECT_FALSE(source.cellInView(12, 22));
    EXPECT_TRUE(source.cellInView(42, 42));
    // A cell at the last vertex does not wrap round to the first.
    drawView(0, 0, 2, 2);
    EXPECT_FALSE(source.cellInView(255, 255));
    TerrainState.visMinX = -1;
    EXPECT_FALSE(source.viewCells(rect)) << "nothing drawn yet";
    std::fill(std::begin(VertexMarks), std::end(VertexMarks), uint8_t(0));
    TerrainState = savedState;
    gameInterface.reset();
    EXPECT_EQ(GetWorldMapViewSource().viewCells, nullptr) << "gone with the interface";
}

TEST_F(InterfaceCreate, TheMapSlidesInAndThenTheSidePanelMakesRoomForIt)
{
    CGameInterface::Reset(kModeSkirmish, 0);
    InterfaceFlags |= kIfSidePanel;
    ASSERT_EQ(CGameInterface::Create(640, 480, "Game", 0), 1);
    CDialog* map = CGameInterface::GetWindow(1);
    ASSERT_EQ(CGameInterface::GetWindow(2)->GetRect().Width(), 640);
    const UiRect hidden = map->GetRect();

    CGameInterface::ShowMap(1);
    EXPECT_NE(map->SlidePhase(), 0) << "the map slides in first";
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetRect().Width(), 640) << "the side panel waits for it";
    TickWindows(1);
    EXPECT_LT(map->GetRect().top, hidden.top) << "moving up from below the screen";
    FinishSlides();
    EXPECT_EQ(map->SlidePhase(), 0);
    EXPECT_EQ(map->GetRect(), CGameInterface::GetLayout().map);
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetRect().Width(), 640 - map->GetRect().Width())
        << "then the side panel is rebuilt beside the map";
    EXPECT_NE(InterfaceFlags & kIfSideBesideMap, 0u);
    // Made anew, the side panel still goes below the bar: what rises from the bar (the game menu) stays over it.
    const std::vector<CWindow*>& order = TopLevelWindows();
    const auto at = [&](CWindow* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(at(CGameInterface::GetWindow(2)), at(CGameInterface::GetWindow(0)));

    CGameInterface::ShowMap(0);
    FinishSlides();
    EXPECT_EQ(map->GetRect(), hidden);
    EXPECT_EQ(map->GetVisualState(), -1);
    EXPECT_EQ(CGameInterface::GetWindow(2)->GetRect().Width(), 640);
}

// The side panel was 88 pixels high at 640 by 480 and cut its pages' labels: the frames of the window, the tab
// control and the page were taken off the 80 pixels of page instead of being added to them. Each panel now holds
// its page area of 80 pixels (by the scale) inside all its frames and below its row of tabs.
TEST_F(InterfaceCreate, ThePanelsAreThickEnoughForTheirFramesTabsAndPages)
{
    const struct
    {
        int32_t width, height, sideHeight, listWidth; // 0: not checked by number
    } sizes[] = {{640, 480, 120, 100}, {1024, 768, 0, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        CGameInterface::CloseWindows(0);
        CGameInterface::SetScreenSize(size.width, size.height);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags |= kIfSidePanel | kIfListPanel;
        ASSERT_EQ(CGameInterface::Create(size.width, size.height, "Game", 0), 1);
        const UiRect side = CGameInterface::GetWindow(2)->GetRect();
        const UiRect list = CGameInterface::GetWindow(3)->GetRect();
        if (size.sideHeight != 0) {
            EXPECT_EQ(side.Height(), size.sideHeight);
            EXPECT_EQ(list.Width(), size.listWidth);
        }
        CTabCtrl* tabs = SidePanelTabs();
        ASSERT_NE(tabs, nullptr);
        const UiRect pages = tabs->GetRect();
        const CScheme* page = GetInterfaceScheme(21);
        ASSERT_NE(page, nullptr);
        EXPECT_GE(pages.Height() - std::abs(page->height), int32_t(80.0f * InterfaceTables.scaleY))
            << "a page's inside keeps its 80 pixels";
        EXPECT_GE(pages.top, side.top) << "the tabs stand inside the panel";
        EXPECT_LE(pages.bottom, side.bottom);
        EXPECT_GE(list.Width(), int32_t(80.0f * InterfaceTables.scaleX));
    }
}

// At 1024 by 768 the bar stayed 24 pixels high (its design height) while its buttons grew with the interface to
// 38, and the window's bottom edge cut them in half. At every size a player meets, the bar, the map and the side
// panel lie whole on the screen, every bar item inside the bar and apart from the others (a text a few pixels off
// its neighbours), and the minimap keeps its square when the list window slides in beside it.
TEST_F(InterfaceCreate, TheBarThePanelsAndTheMinimapLieWholeOnTheScreenAtEverySize)
{
    auto inside = [](const UiRect& in, const UiRect& out) {
        return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
    };
    const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CGameInterface::CloseWindows(0);
        SetInterfaceScreenSize(w, h); // as the program does at start: the look set's scale follows it
        CGameInterface::SetScreenSize(w, h);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags |= kIfSidePanel | kIfMap;
        ASSERT_EQ(CGameInterface::Create(w, h, "Game", 0), 1);
        EXPECT_FLOAT_EQ(InterfaceTables.scaleX, float(w) / 640.0f);
        const UiRect screen{0, 0, w, h};
        CDialog* bar = CGameInterface::GetWindow(0);
        ASSERT_NE(bar, nullptr);
        const UiRect barRect = bar->GetRect();
        EXPECT_TRUE(inside(barRect, screen));
        const CScheme* button = GetInterfaceScheme(27);
        ASSERT_NE(button, nullptr);
        ASSERT_GT(button->height, 0) << "the bar's buttons have a height of their own";
        EXPECT_GE(barRect.Height(), button->height) << "the bar is as high as its buttons";
        std::vector<CControl*> items;
        for (CControl* item : bar->Items())
            if (item != nullptr)
                items.push_back(item);
        ASSERT_GE(items.size(), 9u);
        for (size_t i = 0; i < items.size(); ++i) {
            const UiRect a = items[i]->GetRect();
            EXPECT_TRUE(inside(a, barRect))
                << items[i]->GetId() << " (" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom << ")";
            const bool text =
                items[i]->GetId() == kIdWorldName || items[i]->GetId() == kIdMoney || items[i]->GetId() == kIdEnergy;
            for (size_t j = i + 1; j < items.size(); ++j) {
                const UiRect b = items[j]->GetRect();
                const int32_t gap = std::max(b.left - a.right, a.left - b.right);
                EXPECT_GE(gap, text ? 2 : 0) << items[i]->GetId() << " and " << items[j]->GetId();
            }
        }
        // A level name of two words wider than its slot ("Four Corners") is cut on the bar's one line: wrapped,
        // its second line hung below the screen's edge.
        auto* worldName = dynamic_cast<CTextControl*>(bar->GetItem(kIdWorldName));
        ASSERT_NE(worldName, nullptr);
        EXPECT_EQ(worldName->GetTextFlags() & kTextWrap, 0u) << w << "x" << h;
        const UiRect side = CGameInterface::GetWindow(2)->GetRect();
        const UiRect map = CGameInterface::GetWindow(1)->GetRect();
        for (const UiRect& r : {side, map}) {
            EXPECT_TRUE(inside(r, screen));
            EXPECT_LE(r.bottom, barRect.top) << "above the bar";
        }
        CTabCtrl* tabs = SidePanelTabs();
        ASSERT_NE(tabs, nullptr);
        EXPECT_TRUE(inside(tabs->GetRect(), side));
        for (int32_t i = 0; i < tabs->GetCount(); ++i)
            EXPECT_TRUE(inside(tabs->GetTab(i)->GetRect(), side)) << "tab " << i;
        EXPECT_EQ(map.Width(), map.Height()) << "the map window is square";
        CControl* minimap = CGameInterface::GetWindow(1)->GetItem(kIdMinimap);
        ASSERT_NE(minimap, nullptr);
        const UiRect shown = minimap->GetRect();
        EXPECT_EQ(shown.Width(), shown.Height());
        EXPECT_EQ(shown.Width(), InterfaceTables.scaleX >= 2.0f ? 256 : 128);
        EXPECT_TRUE(inside(shown, map));

        // A builder selected: the list window slides in above the side panel, the map and its minimap stay.
        CGameInterface::ShowListPanel(1);
        FinishSlides();
        const UiRect list = CGameInterface::GetWindow(3)->GetRect();
        EXPECT_TRUE(inside(list, screen));
        EXPECT_LE(list.bottom, CGameInterface::GetWindow(2)->GetRect().top);
        EXPECT_EQ(CGameInterface::GetWindow(1)->GetRect(), map);
        minimap = CGameInterface::GetWindow(1)->GetItem(kIdMinimap);
        ASSERT_NE(minimap, nullptr);
        EXPECT_EQ(minimap->GetRect(), shown) << "the minimap keeps its size and place";
        CGameInterface::CloseWindows(0);
    }
    SetInterfaceScreenSize(640, 480);
}

TEST_F(InterfaceCreate, AMissingSchemeFallsBackToTheFrontEndSchemeAndAnswersZero)
{
    CGameInterface::Reset(kModeSkirmish, 0);
    EXPECT_EQ(CGameInterface::Create(640, 480, "Missing", 0), 0);
    EXPECT_NE(GetInterfaceScheme(0), nullptr) << "the front-end scheme's look set";
    EXPECT_NE(CGameInterface::GetWindow(0), nullptr) << "the windows are built all the same";
    EXPECT_EQ(CGameInterface::Create(640, 480, "Missing", 1), 0) << "files only";
}

} // namespace interface_create_test
