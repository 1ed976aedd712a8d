// The units page following a selection: the five modes and what each shows, command pages (an exact fit, one
// more, codes that never get a button), clicks through to the view, the scroll buttons at frame Y, the order
// list and its current order, the tick that rebuilds nothing when nothing changed, the model-view switch, right
// clicks, and the unit values and order lines the page writes.
#include "buildings/building.h"
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/input.h"
#include "objects/command_list.h"
#include "objects/map_object.h"
#include "panels/building_status_text.h"
#include "panels/interface_panel.h"
#include "panels/interface_settings.h"
#include "panels/unit_texts.h"
#include "players/object_list.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace interface_panel_display_test {

bool Shown(CWindow* control)
{
    return control != nullptr && control->GetVisualState() >= 0;
}

bool Enabled(CControl* control)
{
    return control != nullptr && !(control->GetState() & kControlDisabled);
}

int32_t PointParam(int32_t x, int32_t y)
{
    return int32_t(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
}

class InterfacePanelDisplay : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_TRUE(LoadPanelLookSet());
        UseFixedFontForLook(3);
        GameOptions = GameOptionValues{};
        InterfaceSettings = InterfaceSwitches{};
        const std::pair<const char*, const char*> texts[] = {
            {"translateInterfaceButtonWidth", "WWWWWWW"},
            {"translateCommandDefault", "?"},
            {"translateCommandGroupDefault", "Group"},
            {"translateCommandFormatPoint", "%s (%d,%d)"},
            {"translateCommandFormatObject", "%s -> %s"},
            {"translateCommandFormatObjectAtPoint", "%s %s (%d,%d)"},
            {"translateCommandFormatTwoPoints", "%s (%d,%d)-(%d,%d)"},
            {"translateInterfaceOrderListRepeat", "(repeat)"},
            {"translateRover", "Rover"},
            {"translateUnitsHPFormat", "HP %d"},
            {"translateUnitsArmourFormat", "AR %d"},
        };
        for (const auto& [key, text] : texts)
            TheTranslationMap().Set(key, CString(text));
        SetTranslateHook(&TranslateFromMapHook);
        FakeGameView::currentPlayer = firstPart;
        host = MakePanelHost();
        ASSERT_NE(host, nullptr);
        // The wide page of the layout goldens: 25 command buttons a page (5 columns of 5) in frame X.
        panel = MakePanel(20, 340, 600, 120);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        FakeGameView::selection.SetSize(0);
        FakeGameView::commands.SetSize(0);
        CInterfacePanel::ReleaseDisplayedObject();
        CInterfacePanel::ModelViewSwitch() = 1;
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        GameOptions = GameOptionValues{};
        InterfaceSettings = InterfaceSwitches{};
        SelectionTest::TearDown();
    }
    CInterfacePanel* MakePanel(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        CTabCtrl* tabs = MakePanelTabs(host, left, top, width, height);
        if (tabs == nullptr)
            return nullptr;
        auto* made = new CInterfacePanel;
        const int32_t ok = made->Create(tabs, 0);
        made->Release();
        return ok ? made : nullptr;
    }
    void Select(std::initializer_list<CGameObject*> objects)
    {
        FakeGameView::selection.SetSize(0);
        for (CGameObject* object : objects)
            AppendObject(FakeGameView::selection, object);
        panel->Refresh(0);
    }
    // Commands with the codes; each has an order descriptor.
    void Commands(int32_t count, int32_t firstCode = 40)
    {
        for (int32_t k = 0; k < count; ++k) {
            CCommandEntry entry;
            entry.code = firstCode + k;
            entry.name = CString(("C" + std::to_string(firstCode + k)).c_str());
            FakeGameView::commands.Add(entry);
        }
    }
    COrder* QueueOrder(CActive& unit, int32_t code, int32_t x, int32_t y)
    {
        COrder* order = COrder::COrderWithCode(uint16_t(code));
        order->args[0] = uint8_t(x);
        order->args[1] = uint8_t(y);
        AppendObject(unit.orderQueue, order);
        order->Release();
        return order;
    }

    FakeGameView fake;
    CDialog* host = nullptr;
    CInterfacePanel* panel = nullptr;
};

TEST_F(InterfacePanelDisplay, ModesFollowTheSelection)
{
    EXPECT_EQ(panel->mode, kPanelNothing);
    EXPECT_FALSE(Shown(panel->model));
    Commands(3);
    CTestUnit* own = Unit(firstPart, 5, 5);
    CTestUnit* other = Unit(firstPart, 6, 5);
    CTestUnit* foreign = Unit(secondPart, 9, 9);
    CBuilding* plant = Make("Plant", firstPart);

    Select({own});
    EXPECT_EQ(panel->mode, kPanelUnit);
    EXPECT_EQ(panel->own, 1);
    EXPECT_EQ(CInterfacePanel::DisplayedObject(), own);
    EXPECT_TRUE(Shown(panel->model));
    EXPECT_TRUE(Shown(panel->nameLabel));
    // The name and the bars lie on the model's overlay, which the model draws only while it is shown itself.
    ASSERT_NE(panel->model->Container(), nullptr);
    EXPECT_NE(panel->model->Container()->GetVisualState(), -1);
    EXPECT_FALSE(Shown(panel->lines[0]));
    EXPECT_TRUE(Shown(panel->orderList));
    EXPECT_TRUE(Shown(panel->recordButtons[0]));
    EXPECT_TRUE(Shown(panel->frameX));
    EXPECT_FALSE(Shown(panel->frameY));
    EXPECT_EQ(panel->commandButtons.size(), 3u);

    Select({own, other});
    EXPECT_EQ(panel->mode, kPanelSeveral);
    EXPECT_TRUE(Shown(panel->selectionList));
    EXPECT_FALSE(Shown(panel->model));
    EXPECT_EQ(panel->selectionList->GetCount(), 2);
    EXPECT_EQ(CInterfacePanel::DisplayedObject(), own) << "the shown object stays";

    Select({plant});
    EXPECT_EQ(panel->mode, kPanelBuilding);
    EXPECT_TRUE(Shown(panel->frameY));
    EXPECT_FALSE(Shown(panel->frameX));
    EXPECT_FALSE(Shown(panel->orderList)) << "a building has no order list";
    EXPECT_EQ(panel->commandButtons.size(), 3u);

    // A foreign unit shows its model, name and bars but no orders and no commands.
    Select({foreign});
    EXPECT_EQ(panel->mode, kPanelUnit);
    EXPECT_EQ(panel->own, 0);
    EXPECT_TRUE(Shown(panel->model));
    EXPECT_TRUE(Shown(panel->hpBar));
    EXPECT_FALSE(Shown(panel->orderList));
    EXPECT_FALSE(Shown(panel->prevButton));
    EXPECT_FALSE(Shown(panel->frameX));
    EXPECT_TRUE(panel->commandButtons.empty());

    // A dead object leaves the selection: nothing is shown.
    foreign->flags &= ~1u;
    panel->Refresh(0);
    EXPECT_EQ(panel->mode, kPanelNothing);
    EXPECT_EQ(CInterfacePanel::DisplayedObject(), nullptr);
    EXPECT_FALSE(Shown(panel->model));
    EXPECT_EQ(FakeGameView::selection.GetSize(), 0);
    foreign->flags |= 1u;
}

TEST_F(InterfacePanelDisplay, CommandPagesCountOnlyTheButtonsThatShow)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    // An exact fit: 25 buttons, no next page.
    Commands(25);
    Select({own});
    EXPECT_EQ(panel->perColumn, 5);
    EXPECT_EQ(panel->visibleCommands, 25);
    EXPECT_EQ(panel->lastCommand, 24);
    EXPECT_FALSE(Enabled(panel->nextButton));
    EXPECT_FALSE(Enabled(panel->prevButton));
    // Codes 29 to 36 and hidden entries never count.
    for (int32_t code = 29; code <= 36; ++code)
        Commands(1, code);
    CCommandEntry hidden;
    hidden.code = 7;
    hidden.allFlag = 1;
    FakeGameView::commands.Add(hidden);
    panel->Refresh(1);
    EXPECT_EQ(panel->visibleCommands, 25);
    EXPECT_FALSE(Enabled(panel->nextButton));
    // One more: the next page, a column further on, and back to 0.
    Commands(1, 70);
    panel->Refresh(1);
    EXPECT_EQ(panel->visibleCommands, 26);
    EXPECT_TRUE(Enabled(panel->nextButton));
    EXPECT_EQ(panel->OnMessage(0, kIdPanelNextPage, 0), 1);
    EXPECT_EQ(panel->firstCommand, 5);
    EXPECT_EQ(panel->lastCommand, 25);
    EXPECT_FALSE(Enabled(panel->nextButton));
    EXPECT_TRUE(Enabled(panel->prevButton));
    panel->PreviousCommandPage();
    EXPECT_EQ(panel->firstCommand, 0);
    // With the scrollers-only-if-needed option the buttons show only when they can page.
    GameOptions.scrollersOnlyIfNeeded = 1;
    panel->Tick();
    EXPECT_TRUE(Shown(panel->nextButton));
    EXPECT_FALSE(Shown(panel->prevButton));
}

TEST_F(InterfacePanelDisplay, AClickOnACommandButtonReachesTheView)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    Commands(1, 29); // never a button: the first button is entry 1
    Commands(2, 40);
    CCommandEntry mixed;
    mixed.code = 44;
    mixed.mixed = 1;
    mixed.name = "Stop";
    FakeGameView::commands.Add(mixed);
    Select({own});
    ASSERT_EQ(panel->commandButtons.size(), 3u);
    EXPECT_STREQ(panel->commandButtons[2]->GetText(), "Group") << "disagreeing objects show the group label";
    EXPECT_EQ(host->SendMessage(0, kIdPanelCommand + 1, 0), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"OnCommandButton", 2}, {"code", 41}}));
    EXPECT_EQ(panel->OnMessage(0, kIdPanelCommand + 3, 0), 0) << "an id past the page is left to others";
    // A relabelled command changes its button in place.
    FakeGameView::commands[2].name = "Go";
    const int32_t made = panel->controlsMade;
    panel->RefreshCommandTexts(1);
    EXPECT_STREQ(panel->commandButtons[1]->GetText(), "Go");
    EXPECT_EQ(panel->controlsMade, made);
}

TEST_F(InterfacePanelDisplay, ScrollButtonsMoveToFrameYOnceForBuildings)
{
    Commands(2);
    CTestUnit* own = Unit(firstPart, 5, 5);
    CBuilding* plant = Make("Plant", firstPart);
    CBuilding* solar = Make("Solar", firstPart);
    Select({own});
    const UiRect atX = panel->prevButton->GetRect();
    Select({plant});
    EXPECT_EQ(panel->prevButton->GetRect().left, atX.left + panel->frameShift[0]);
    EXPECT_EQ(panel->scrollMoved, 1);
    Select({solar});
    EXPECT_EQ(panel->prevButton->GetRect().left, atX.left + panel->frameShift[0]) << "moved once";
    Select({own});
    EXPECT_EQ(panel->prevButton->GetRect().left, atX.left);
    EXPECT_EQ(panel->scrollMoved, 0);
}

TEST_F(InterfacePanelDisplay, TheOrderListFollowsTheQueue)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    Commands(1, 7);
    FakeGameView::commands[0].name = "Move";
    QueueOrder(*own, 7, 20, 30);
    QueueOrder(*own, 7, 21, 31);
    own->queueIndex = 0;
    Select({own});
    ASSERT_EQ(panel->orderList->GetCount(), 2);
    CString row;
    panel->orderList->GetItemText(1, row);
    EXPECT_STREQ(row.c_str(), "Move (21,31)");
    EXPECT_EQ(panel->orderList->GetCurSel(), 0);
    // Only the current order changed: the selection moves, the rows stay.
    const CListRow* kept = panel->orderList->Rows().empty() ? nullptr : panel->orderList->Rows()[0];
    own->queueIndex = 1;
    panel->Tick();
    EXPECT_EQ(panel->orderList->GetCurSel(), 1);
    EXPECT_EQ(panel->orderList->Rows().empty() ? nullptr : panel->orderList->Rows()[0], kept);
    // A repeating queue gets its last row.
    own->queueFlags |= kQueueRepeat;
    panel->Tick();
    ASSERT_EQ(panel->orderList->GetCount(), 3);
    panel->orderList->GetItemText(2, row);
    EXPECT_STREQ(row.c_str(), "(repeat)");
    // A pick in the order list goes back to the current order.
    panel->orderList->SetCurSel(2);
    EXPECT_EQ(panel->OnMessage(17, kIdPanelOrderList, 0), 1);
    EXPECT_EQ(panel->orderList->GetCurSel(), 1);
}

// A shown object that is destroyed is let go by the panel's own tick, whoever took it out of the selection, and
// the next live member is shown.
TEST_F(InterfacePanelDisplay, TheTickLetsADestroyedObjectGo)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    Select({own});
    ASSERT_EQ(CInterfacePanel::DisplayedObject(), own);
    own->flags &= ~1u;
    panel->Tick();
    EXPECT_EQ(panel->mode, kPanelNothing);
    EXPECT_EQ(CInterfacePanel::DisplayedObject(), nullptr);
    EXPECT_FALSE(Shown(panel->model));
    own->flags |= 1u;
}

TEST_F(InterfacePanelDisplay, ASteadyTickRebuildsNothingAndAChangeRewritesTheBars)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    Commands(4);
    own->maxHitPoints = 200;
    own->hitPoints = 200;
    Select({own});
    const int32_t made = panel->controlsMade;
    for (int32_t i = 0; i < 10; ++i)
        panel->Tick();
    EXPECT_EQ(panel->controlsMade, made);
    EXPECT_EQ(panel->hpBar->GetPos(), 100);
    own->hitPoints = 50;
    panel->Tick();
    EXPECT_EQ(panel->hpBar->GetPos(), 25);
    EXPECT_EQ(panel->controlsMade, made);
    // A shaping option lays the page out again.
    GameOptions.commandList = 0;
    panel->Tick();
    EXPECT_EQ(panel->orderList, nullptr);
}

TEST_F(InterfacePanelDisplay, TheModelViewSwitchIsSharedByEveryPanel)
{
    CTestUnit* own = Unit(firstPart, 5, 5);
    own->hitPoints = 70;
    Select({own});
    EXPECT_EQ(panel->OnMessage(0, kIdPanelModel, 0), 1);
    EXPECT_EQ(CInterfacePanel::ModelViewSwitch(), 0);
    EXPECT_FALSE(Shown(panel->nameLabel));
    EXPECT_TRUE(Shown(panel->lines[0]));
    EXPECT_STREQ(panel->lines[0]->GetText(), "HP 70");
    // A later value change rewrites the lines at the tick.
    own->hitPoints = 60;
    panel->Tick();
    EXPECT_STREQ(panel->lines[0]->GetText(), "HP 60");
    // Another panel starts with the lines too.
    CInterfacePanel* other = MakePanel(20, 40, 600, 120);
    ASSERT_NE(other, nullptr);
    other->Refresh(1);
    EXPECT_TRUE(Shown(other->lines[0]));
}

TEST_F(InterfacePanelDisplay, RightClicksCentreTheViewOnWhatIsUnderThePointer)
{
    CTestUnit* a = Unit(firstPart, 5, 5);
    CTestUnit* b = Unit(firstPart, 6, 5);
    Select({a});
    const UiRect m = panel->model->GetRect();
    EXPECT_EQ(panel->OnMessage(517, 0, PointParam(m.left + 3, m.top + 3)), 1);
    Select({a, b});
    // Below the rows: the last row.
    const UiRect list = panel->selectionList->GetRect();
    EXPECT_EQ(panel->OnMessage(517, 0, PointParam(list.left + 3, list.bottom - 2)), 1);
    EXPECT_EQ(FakeGameView::calls,
              (std::vector<PanelViewCall>{{"CenterOnSelectedObject", -1}, {"CenterOnSelectedObject", 1}}));
    // A pick in the selection list keeps that object alone.
    panel->selectionList->SetCurSel(0);
    EXPECT_EQ(panel->OnMessage(17, kIdPanelSelectionList, 0), 1);
    EXPECT_EQ(FakeGameView::calls.back(), (PanelViewCall{"SelectOneOfSelection", 0}));
}

// The selection list stands in the model's square, too narrow for long names ("Builder / Harvest"): when a row is
// cut, the list's tip shows every name whole; names that fit leave the list without one.
TEST_F(InterfacePanelDisplay, ACutNameInTheSelectionListIsWholeInTheListsTip)
{
    CTestUnit* a = Unit(firstPart, 5, 5);
    CTestUnit* b = Unit(firstPart, 6, 5);
    Select({a, b});
    ASSERT_EQ(panel->mode, kPanelSeveral);
    EXPECT_EQ(panel->selectionList->GetToolTip(), nullptr) << "\"Rover\" fits";

    const std::string name = "Rover of the northern plains";
    TheTranslationMap().Set("translateRover", CString(name.c_str()));
    Select({b, a});
    CToolTip* tip = panel->selectionList->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip->Text().c_str()), name + "\n" + name);
    // The pointer rests on the list: the tip opens.
    const UiRect list = panel->selectionList->GetRect();
    MouseX = (list.left + 4) * 8;
    MouseY = (list.top + 4) * 8;
    for (uint32_t frame = 1; frame < 40; ++frame)
        TickWindows(frame);
    EXPECT_GE(tip->GetVisualState(), 0);
    // The selection told of a change shows the same names: the open tip stays.
    panel->Refresh(0);
    EXPECT_EQ(panel->selectionList->GetToolTip(), tip);
    TickWindows(40);
    EXPECT_GE(tip->GetVisualState(), 0);

    // Without the other tips, or once a single unit is shown, there is none.
    InterfaceSettings.showOtherToolTips = 0;
    Select({a, b});
    EXPECT_EQ(panel->selectionList->GetToolTip(), nullptr);
    InterfaceSettings.showOtherToolTips = 1;
    Select({a, b});
    EXPECT_NE(panel->selectionList->GetToolTip(), nullptr);
    Select({a});
    EXPECT_FALSE(Shown(panel->selectionList));
    EXPECT_LT(panel->selectionList->GetToolTip()->GetVisualState(), 0) << "hidden with the list";
    MouseX = MouseY = 0;
}

TEST_F(InterfacePanelDisplay, UnitValuesAsTheLinesShowThem)
{
    CTestUnit* unit = Unit(firstPart, 5, 5);
    unit->hitPoints = 30;
    UnitValues v = GatherUnitValues(unit);
    EXPECT_EQ(v.disabled, 0);
    EXPECT_EQ(v.hitPoints, 30);
    EXPECT_EQ(v.damage, -1) << "no weapon";
    EXPECT_EQ(v.range, -1);
    EXPECT_EQ(v.ammunition, -1);
    EXPECT_EQ(v.resources, -1) << "not a harvester";
    unit->flags |= kGameObjectSuspended;
    EXPECT_EQ(GatherUnitValues(unit).disabled, 1);
    unit->electronics = 0x400;
    EXPECT_EQ(GatherUnitValues(unit).disabled, 2) << "completely disabled wins";
    unit->flags &= ~kGameObjectSuspended;
}

TEST_F(InterfacePanelDisplay, OrderLinesByArgumentKind)
{
    CCommandList commands;
    CCommandEntry move;
    move.code = 7;
    move.name = "Move";
    commands.Add(move);
    CCommandEntry attack;
    attack.code = 8;
    attack.name = "Attack";
    attack.argumentText = "Strike";
    commands.Add(attack);
    CTestUnit* target = Unit(secondPart, 9, 9);
    // A mine on the ground is no unit: its cell shows.
    auto* mine = new CMapObject;
    mine->position = CPoint3{12 * 256 + 40, 14 * 256 + 200, 0};
    const int32_t rover = ParDatabase().FindId("Rover");
    struct Case
    {
        const char* name;
        int32_t code;
        CGameObject* target;
        int32_t typeId;
        const char* line;
    };
    const Case cases[] = {
        {"a point, shown from the world's corner", 7, nullptr, -1, "Move (16,26)"},
        {"a unit target, the group label first", 8, target, -1, "Strike -> Rover"},
        {"a target that is no unit: its cell", 8, mine, -1, "Strike (8,10)"},
        {"a target that died and was dropped", 8, nullptr, -1, "Strike"},
        {"a type at a point", 28, nullptr, rover, "? Rover (16,26)"},
        {"no valid type: the point alone", 28, nullptr, 99 << 16, "? (16,26)"},
        {"two points", 30, nullptr, -1, "? (16,26)-(1,2)"},
        {"no argument", 5, nullptr, -1, "?"},
        {"an unknown order", 130, nullptr, -1, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrder order(uint16_t(c.code));
        order.args[0] = 20;
        order.args[1] = 30;
        order.args[3] = 5;
        order.args[4] = 6;
        order.typeId = c.typeId;
        if (c.target != nullptr)
            order.SetTarget(c.target);
        EXPECT_STREQ(FormatOrderLine(order, &commands, 4, 4).c_str(), c.line);
    }
    mine->Release();
}

TEST_F(InterfacePanelDisplay, ABuildingsStatusTextIsRebuiltOnlyWhenAShownValueChanges)
{
    ResetBuildingStatusTexts();
    CBuilding* consumer = Make("Consumer", firstPart);
    Select({consumer});
    auto* text = dynamic_cast<CStatic*>(panel->GetItem(kIdPanelText));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "translateBuildingPowerOnLong");
    const int32_t made = panel->controlsMade;
    panel->Tick();
    EXPECT_EQ(panel->controlsMade, made) << "nothing changed";
    consumer->powerSwitch = 0;
    panel->Tick();
    EXPECT_EQ(panel->controlsMade, made + 1);
    text = dynamic_cast<CStatic*>(panel->GetItem(kIdPanelText));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "translateBuildingPowerOffLong");
    // Carried, the building writes nothing and the old text stays.
    consumer->buildingType = kCarriedBuilding;
    consumer->powerSwitch = 1;
    panel->Tick();
    EXPECT_EQ(panel->controlsMade, made + 1);
    EXPECT_STREQ(dynamic_cast<CStatic*>(panel->GetItem(kIdPanelText))->GetText(), "translateBuildingPowerOffLong");
}

} // namespace interface_panel_display_test
