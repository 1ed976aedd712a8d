// The unit designer over a game view on the sample look set: the pause rule, the designs it edits and submits
// (through the side's queue, as the order path takes them), the areas of its layout at two screen sizes and its
// pages of stored designs.
#include "designer_fixture.h"

#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/research_view.h"
#include "panels/buildings_tab.h"
#include "panels/side_panel.h"
#include "players/object_list.h"
#include "shell/game_mode_link.h"
#include "shell/session_services.h"

#include <gtest/gtest.h>

namespace unit_designer_test {

// Drives the designer dialog with messages and direct calls, then checks its public state, its
// texts and the orders it leaves in the side's queue. An edit changes the entry and what may be
// added or updated; a command then queues an order, and the stored lists change only once that
// queue is run, so tests look at the queue first and at the lists afterwards. Pause state, session
// flags, the game mode and the interface flags are globals shared with the view, which is why
// several tests save such values and write them back.
TEST_F(Designer, ThePauseRuleResumesOnlyWhatTheDesignerPausedAndANetworkGameNeverPauses)
{
    GetSessionTables().gameMode = kModeSkirmish; // the interface pauses single-player games only
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->GetKind(), 10);
    EXPECT_EQ(designer->pausedByDialog, 1);
    EXPECT_NE(IsGamePaused(), 0u);
    EXPECT_EQ(FullScreenDialogOpen, 1);
    // The key code travels in the last argument here; 27 is Esc.
    designer->SendMessage(kMsgKeyUp, 0, 27);
    EXPECT_FALSE(designer->IsOpen()) << "Esc closes at once";
    EXPECT_EQ(IsGamePaused(), 0u) << "the designer resumes what it paused";
    EXPECT_EQ(FullScreenDialogOpen, 0);

    // The game is paused before the designer opens, so closing must leave the pause alone:
    // pausedByDialog stays 0 and nothing is resumed.
    SetGamePaused(1);
    designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->pausedByDialog, 0) << "already paused";
    designer->SendMessage(kMsgCommand, kIdDesignerClose, 0);
    EXPECT_FALSE(designer->IsOpen());
    EXPECT_NE(IsGamePaused(), 0u) << "the player's own pause stays";
    SetGamePaused(0);

    // The mode is still skirmish, so the missing pause comes from the network state set here and
    // not from the mode.
    const uint32_t savedFlags = NetSessionFlags.load();
    NetSessionFlags.store(savedFlags | kNetGameOpen);
    view->allPlayersReady = 1;
    designer = Open();
    // The flags go back before the assertion, because a failing ASSERT leaves the test at once and
    // would skip a later restore.
    NetSessionFlags.store(savedFlags);
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->pausedByDialog, 0);
    EXPECT_EQ(IsGamePaused(), 0u) << "a network game never pauses for the designer";
}

TEST_F(Designer, ThePauseShortcutTogglesTheCaption)
{
    GetSessionTables().gameMode = kModeSkirmish; // the interface pauses single-player games only
    // With the option off, opening leaves the game running, so a pause seen further down can only
    // come from the shortcut.
    SetPauseOnFullScreenDialog(0);
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->pausedByDialog, 0) << "the option is off";
    EXPECT_EQ(Text(designer, kIdPausedInfo), "");
    // The shortcut is recognised by the last scan code, not by the message, whose arguments are
    // both 0. The scan code stays set, so sending the same message again toggles the pause back.
    LastKeyScanCode = kPauseKey;
    designer->SendMessage(kMsgKeyUp, 0, 0);
    EXPECT_NE(IsGamePaused(), 0u);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "translateFullDialogInfoGamePaused");
    designer->SendMessage(kMsgKeyUp, 0, 0);
    EXPECT_EQ(IsGamePaused(), 0u);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "");
    EXPECT_TRUE(designer->IsOpen());
}

TEST_F(Designer, APauseFromOutsideReachesTheCaptionBothWays)
{
    SetPauseOnFullScreenDialog(0);
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    // No message goes to the designer and no tick runs between these calls and the checks, so the
    // caption has to change within SetGamePaused itself.
    SetGamePaused(1);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "translateFullDialogInfoGamePaused");
    SetGamePaused(0);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "") << "the resume is told before the game runs again";
}

TEST_F(Designer, ANetworkPauseReachesTheCaptionByItsOrderAndTheHostsResumeByTheNextTick)
{
    const uint32_t savedFlags = NetSessionFlags.load();
    const int32_t savedMode = GetSessionTables().gameMode;
    NetSessionFlags.store(savedFlags | kNetGameOpen | kNetClient);
    GetSessionTables().gameMode = kGameModeNetwork;
    view->allPlayersReady = 1;
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "");
    // The pause order as it comes back from the network, from this side's slot.
    COrder* pause = COrder::COrderWithCode(154);
    // With 1 in the first argument the order pauses the game.
    pause->args[0] = 1;
    const int32_t length = view->EncodeOrder(pause, nullptr);
    // EncodeOrder returns the length and leaves the bytes in the view's own message buffer. The
    // copy keeps them independent of that buffer while the command is executed.
    const std::vector<uint8_t> message(view->GetMessage(), view->GetMessage() + length);
    pause->Release();
    view->ExecuteNetCommand(message.data(), length, 0);
    EXPECT_NE(IsGamePaused(), 0u);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "translateFullDialogInfoGamePaused") << "the pause order tells";
    // The host's resume clears the flags on this client's next turn, then the game ticks again.
    NetSessionFlags.fetch_and(~kNetPauseBits);
    // Clearing the bits directly bypasses SetGamePaused, so nothing has told the designer yet. The
    // tick has to notice the change and empty the caption.
    TickResearchView(*view);
    EXPECT_EQ(Text(designer, kIdPausedInfo), "") << "the first tick after the resume tells";
    designer->EndDialog(-1);
    NetSessionFlags.store(savedFlags);
    GetSessionTables().gameMode = savedMode;
}

TEST_F(Designer, TheViewsTickShowsTheRefitMoney)
{
    firstPart->money = 1234;
    view->OpenChangeWeaponDialog();
    // The view keeps the opened dialog as its active one; the cast gives null if it is of another
    // type, which the next line catches.
    auto* refit = dynamic_cast<CFullScreenDialog*>(view->activeDialog);
    ASSERT_NE(refit, nullptr);
    TickResearchView(*view);
    EXPECT_EQ(Text(refit, kIdRefitMoney), "1234");
    // Going from four digits to two shows that the tick replaces the whole text. No message is
    // sent to the dialog in between.
    firstPart->money = 99;
    TickResearchView(*view);
    EXPECT_EQ(Text(refit, kIdRefitMoney), "99");
}

TEST_F(Designer, TheSidePanelsModelButtonsHideWhileTheDesignerIsOpen)
{
    const uint32_t savedFlags = InterfaceFlags;
    InterfaceFlags |= kIfSidePanel;
    GameOptions = GameOptionValues{};
    {
        // The inner scope ends the side panel before the interface flags and options below are put
        // back.
        ScopedSidePanel side;
        first->race = 1;
        view->BuildSidePanel();
        CBuilding* plant = Make("Plant", firstPart);
        // This single building accounts for the single item button asserted below.
        firstPart->AddBuilding(plant);
        view->SetPanelTab(SidePanelTabOfKind(kPageBuildings));
        CBuildingsTab* buildings = GetBuildingsTab();
        ASSERT_NE(buildings, nullptr);
        ASSERT_EQ(buildings->itemButtons.size(), 1u);
        CControl* button = buildings->itemButtons[0];
        // A negative visual state means hidden. Checking that the button is visible first gives
        // the later change of sign its meaning.
        ASSERT_GE(button->GetVisualState(), 0);
        CFullScreenDialog* designer = Open();
        ASSERT_NE(designer, nullptr);
        EXPECT_LT(button->GetVisualState(), 0) << "hidden behind the designer";
        designer->EndDialog(-1);
        EXPECT_GE(button->GetVisualState(), 0) << "back on the current page";
        FreeOptional(firstPart->buildings);
    }
    InterfaceFlags = savedFlags;
    GameOptions = GameOptionValues{};
}

TEST_F(Designer, AChassisWithoutSlotsIsCompleteAtOnceAndAHiddenSlotNeverIs)
{
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->editState, CFullScreenDialog::kNewDesign);
    EXPECT_EQ(designer->categoryCodes, std::vector<int32_t>{kCategoryChassis});
    EXPECT_FALSE(Shown(designer, kIdActionFirst));
    EXPECT_FALSE(Shown(designer, kIdActionSecond));

    designer->ChooseChassis(Id("Buggy"));
    EXPECT_EQ(designer->canAdd, 1);
    EXPECT_EQ(designer->canUpdate, 0);
    EXPECT_TRUE(Shown(designer, kIdActionSecond));
    // The second button carries "add" when adding is the sole action. When updating is possible
    // too, "add" moves to the first button and the second one becomes "update".
    EXPECT_EQ(Text(designer, kIdActionSecond), "translateConstructorAddToList");
    EXPECT_FALSE(Shown(designer, kIdActionFirst));

    designer->ChooseChassis(Id("Shrouded"));
    EXPECT_EQ(designer->categoryCodes, std::vector<int32_t>{kCategoryChassis}) << "a hidden slot has no button";
    // The slot exists in the entry although no category button offers it. It therefore counts as
    // unfilled, and the design stays incomplete.
    EXPECT_EQ(designer->editEntry.places[0].flags & CUnitDesignEntry::kChassisHasPlace, 1u);
    EXPECT_EQ(designer->canAdd, 0) << "and can never be filled";
    EXPECT_FALSE(Shown(designer, kIdActionSecond));
}

TEST_F(Designer, AChassisChoiceDropsTheRestAndSlotOneGivesTheDefaultName)
{
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    designer->ChooseChassis(Id("Tank"));
    // Tank has two slots, so codes 0 and 1 follow the chassis category. Tests and messages call
    // them slot 1 and slot 2.
    EXPECT_EQ(designer->categoryCodes, (std::vector<int32_t>{kCategoryChassis, 0, 1}));
    EXPECT_EQ(Text(designer, kIdDesignName), "Tank");
    designer->SetItemText(kIdDesignName, "My own");
    designer->ChooseEquipment(0, Id("Barrel"));
    EXPECT_EQ(Text(designer, kIdDesignName), "Tank Barrel") << "slot 1 replaces a typed name";
    EXPECT_EQ(designer->canAdd, 0) << "slot 2 is still empty";
    designer->ChooseEquipment(1, Id("Barrel"));
    EXPECT_EQ(designer->canAdd, 1);

    // Changing the chassis must reset the places filled for Tank; -1 stands for no equipment.
    designer->ChooseChassis(Id("Buggy"));
    for (const CUnitDesignEntry::Place& place : designer->editEntry.places) {
        EXPECT_EQ(place.equipment, -1);
        EXPECT_EQ(place.flags, 0u);
    }
    EXPECT_EQ(designer->editEntry.chassis, Id("Buggy"));
}

TEST_F(Designer, AddingSubmitsOnlyNewContentsOrAGeneratedName)
{
    // A design with different contents makes sure the list is not empty, so the first build below
    // is compared with something and still counts as new.
    Store("Buggy", -1, "Other");
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    // The order of steps matters: choosing the chassis drops the equipment, and filling slot 1
    // overwrites the name, so the name is set last, just before the command.
    auto build = [&](const char* name) {
        designer->NewDesign();
        designer->ChooseChassis(Id("Tank"));
        designer->ChooseEquipment(0, Id("Barrel"));
        designer->ChooseEquipment(1, Id("Barrel"));
        designer->SetItemText(kIdDesignName, name);
        designer->SendMessage(kMsgCommand, kIdActionSecond, 0);
    };
    build("Mine");
    EXPECT_EQ(QueuedOfKind(CQueuedOrder::kDesignAdded), 1) << "new contents go to the side's list";
    EXPECT_EQ(designer->editState, CFullScreenDialog::kNewDesign) << "and the designer starts anew";
    // Running the queue stores "Mine", which the next two builds are compared with. It also
    // empties the queue, so the check after "Another" sees just what that build submitted.
    firstPart->RunOrderQueue();
    const CUnitDesign* added = nullptr;
    for (auto& list : Technology().designLists)
        for (CUnitDesign& design : list.designs)
            if (design.name == "Mine")
                added = &design;
    ASSERT_NE(added, nullptr);
    const int32_t key = added->number;

    build("Another");
    EXPECT_TRUE(firstPart->orderQueue.empty()) << "equal contents with a typed name submit nothing";
    // Same contents as "Mine", but the name equals the generated one, chassis "Tank" plus slot 1
    // "Barrel". This queues an edit carrying the key of the stored design instead of adding a
    // second one.
    build("Tank Barrel");
    ASSERT_EQ(QueuedOfKind(CQueuedOrder::kDesignEdited), 1) << "the default name refreshes the stored one";
    EXPECT_EQ(firstPart->orderQueue[0].design.number, key);
}

TEST_F(Designer, AStoredDesignIsSelectedEditedDeletedAndMovedThroughTheOrderPath)
{
    const int32_t a = Store("Tank", Id("Barrel"), "A");
    const int32_t b = Store("Tank", Id("Barrel"), "B");
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    CConstructorDialog* military = designer->GetPage(0);
    ASSERT_NE(military, nullptr);
    ASSERT_EQ(military->designKeys, (std::vector<int32_t>{b, a})) << "the newest first";

    // Buttons follow the order of designKeys, here {b, a}, so index 1 is design a.
    designer->SendMessage(kMsgCommand, kIdIconButton + 1, 0);
    EXPECT_EQ(designer->editState, CFullScreenDialog::kStoredDesign);
    EXPECT_EQ(designer->selectedDesignKey, a);
    EXPECT_EQ(Text(designer, kIdDesignName), "A");
    EXPECT_EQ(designer->canAdd + designer->canUpdate, 0) << "nothing changed yet";
    // Only the name now differs from the stored design, and that is enough to offer both adding
    // and updating.
    designer->SetItemText(kIdDesignName, "A2");
    designer->SendMessage(5, kIdDesignName, 0);
    EXPECT_EQ(designer->canAdd, 1);
    EXPECT_EQ(designer->canUpdate, 1);
    EXPECT_EQ(Text(designer, kIdActionFirst), "translateConstructorAddToList");
    EXPECT_EQ(Text(designer, kIdActionSecond), "translateConstructorUpdate");
    designer->SendMessage(kMsgCommand, kIdActionSecond, 0);
    ASSERT_EQ(QueuedOfKind(CQueuedOrder::kDesignEdited), 1);
    firstPart->RunOrderQueue();
    EXPECT_EQ(Technology().FindEntry(a)->name, "A2");
    EXPECT_EQ(designer->selectedDesignKey, a) << "the update reselects the design";
    EXPECT_EQ(military->checkState[1], 1);

    designer->SendMessage(kMsgCommand, kIdMoveLeft, 0);
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, 282);
    // With the page at {b, a}, moving a to the left is expressed as moving b behind a, which would
    // give {a, b}. The value names the design that moves and the first argument its new
    // predecessor, cut to eight bits.
    EXPECT_EQ(Queued(0)->value, b) << "left: the previous design moves behind the selected one";
    EXPECT_EQ(Queued(0)->args[0], uint8_t(a));
    // The order is dropped, not run, so a remains the last design and the move to the right has
    // nowhere to go.
    firstPart->orderQueue.clear();
    designer->SendMessage(kMsgCommand, kIdMoveRight, 0);
    EXPECT_EQ(QueuedCount(), 0) << "the last design does not move right";

    designer->SendMessage(kMsgCommand, kIdDeleteDesign, 0);
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, 281);
    EXPECT_EQ(Queued(0)->value, a);
    // The editor is cleared as soon as the order is queued; the stored entry goes when the queue
    // runs.
    EXPECT_EQ(designer->editState, CFullScreenDialog::kCleared);
    firstPart->RunOrderQueue();
    EXPECT_EQ(Technology().FindEntry(a), nullptr);
    EXPECT_EQ(military->designKeys, std::vector<int32_t>{b}) << "the page follows the list";
}

TEST_F(Designer, WhileANetworkGameIsPausedOnlyCloseReacts)
{
    Store("Tank", Id("Barrel"), "A");
    view->allPlayersReady = 1;
    // The designer opens before the network flag and the pause are set, so it is already in its
    // new-design state when the messages arrive.
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    const uint32_t savedFlags = NetSessionFlags.load();
    NetSessionFlags.store(savedFlags | kNetGameOpen);
    SetGamePaused(1);
    designer->SendMessage(kMsgCommand, kIdIconButton, 0);
    EXPECT_EQ(designer->editState, CFullScreenDialog::kNewDesign) << "no design is loaded";
    designer->SendMessage(kMsgCommand, kIdNewDesign, 0);
    designer->SendMessage(kMsgRButtonUp, 0, 0);
    // A new design would leave the same edit state as before, so what is checked after these two
    // messages is that the designer is still open.
    EXPECT_TRUE(designer->IsOpen());
    designer->SendMessage(kMsgCommand, kIdDesignerClose, 0);
    // The flag is lowered only after the close command, which must be handled while the network
    // game still counts as paused.
    NetSessionFlags.store(savedFlags);
    EXPECT_FALSE(designer->IsOpen());
}

// The areas of the design mode, measured once on the sample look set and kept here.
struct AreaCase
{
    int32_t width, height;
    // Rectangles are left, top, right, bottom. The new-design area and the bottom area share one
    // row and touch: at 640x480 the first ends at x 123, where the second begins.
    UiRect categories, items, middle, bottom, newDesign;
    int32_t itemHeight;
};

TEST_F(Designer, TheAreasMatchTheirGoldenRectanglesAtTwoScreenSizes)
{
    const AreaCase cases[] = {
        {640, 480, {12, 32, 184, 237}, {192, 32, 628, 237}, {12, 245, 628, 349}, {123, 357, 628, 468},
         {12, 357, 123, 468}, 89},
        {1024, 768, {16, 47, 293, 359}, {305, 47, 1008, 359}, {16, 371, 1008, 569}, {187, 581, 1008, 752},
         {16, 581, 187, 752}, 137},
    };
    for (const AreaCase& c : cases) {
        // The layout depends on the loaded look, so the data is released and loaded again for each
        // screen size before the designer opens.
        ReleaseInterfaceData();
        LoadLook(c.width, c.height);
        CFullScreenDialog* designer = Open();
        ASSERT_NE(designer, nullptr);
        UiRect inner;
        designer->GetClientRect(inner);
        const DesignerAreas a = CFullScreenDialog::ComputeDesignerAreas(inner, 0);
        const float s = InterfaceTables.scaleX;
        // Both sizes run through the same checks; this text tells in a failure message which one
        // it was.
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(a.categories, c.categories) << at;
        EXPECT_EQ(a.items, c.items) << at;
        EXPECT_EQ(a.middle, c.middle) << at;
        EXPECT_EQ(a.bottom, c.bottom) << at;
        EXPECT_EQ(a.newDesign, c.newDesign) << at;
        EXPECT_EQ(a.itemHeight, c.itemHeight) << at;
        EXPECT_GE(a.itemHeight, int32_t(80 * s)) << at;
        const MiddleBand m = CFullScreenDialog::SplitMiddleBand(a.middle);
        EXPECT_EQ(m.preview.Width(), m.preview.Height()) << at << ": the preview is square";
        // The preview keeps a scaled margin of 8 above and below. At 640x480 with a scale of 1 the
        // band is 349 - 245 = 104 high, which leaves 104 - 16 = 88.
        EXPECT_EQ(m.preview.Height(), a.middle.Height() - 2 * int32_t(8 * s)) << at;
        // The preview is centred. A difference of one pixel is allowed because an odd remaining
        // width cannot be halved evenly. At 640x480 the band is 616 wide, so a preview of 88
        // leaves 264 on each side.
        EXPECT_LE(std::abs((m.preview.left - a.middle.left) - (a.middle.right - m.preview.right)), 1) << at;
        // Ten category rows fit the upper band.
        designer->ChooseChassis(Id("Tank"));
        const CButton* last = nullptr;
        for (int32_t i = 0; i < 10; ++i)
            designer->AddCategoryButton(i, "row", 4);
        // Row i has the id kIdCategoryButton + i. The tenth row is the lowest, so if its bottom
        // edge fits, the rows above it fit too.
        last = dynamic_cast<CButton*>(designer->GetItem(kIdCategoryButton + 9));
        ASSERT_NE(last, nullptr);
        EXPECT_LE(last->GetRect().bottom, a.categories.bottom) << at;
        designer->EndDialog(-1);
    }
}

TEST_F(Designer, PagesShowTheirListsKindsTurnToWaterAndKeepTheirScroll)
{
    struct ShowCase
    {
        int32_t type, list, kind;
        bool shown;
    };
    // List and kind must both suit the page. The last row has the right list for the military page
    // but a civil kind, and the water page refuses a water kind that comes from list 0.
    const ShowCase shows[] = {
        {kPageMilitary, 0, kDesignMilitary | 1, true}, {kPageMilitary, 1, kDesignCivil | 1, false},
        {kPageCivil, 1, kDesignCivil | 1, true},       {kPageCivil, 0, kDesignMilitary | 1, false},
        {kPageWater, 2, kDesignMilitary | 2, true},    {kPageWater, 0, kDesignMilitary | 2, false},
        {kPageMilitary, 0, kDesignCivil | 1, false},
    };
    for (const ShowCase& c : shows)
        EXPECT_EQ(CConstructorDialog::Shows(c.type, c.list, c.kind), c.shown) << c.type << " " << c.list;

    // Twenty designs are meant to overflow one page; without that there would be nothing to
    // scroll, which the itemCount check below guards.
    for (int i = 0; i < 20; ++i)
        Store("Tank", Id("Barrel"), ("T" + std::to_string(i)).c_str());
    CFullScreenDialog* designer = Open();
    ASSERT_NE(designer, nullptr);
    ASSERT_EQ(designer->GetTabs()->GetCount(), 3) << "the world has water";
    CConstructorDialog* military = designer->GetPage(0);
    EXPECT_EQ(military->HasValueB(), 0) << "outside the editor";
    for (const CString& textB : military->valueB)
        EXPECT_TRUE(textB.IsEmpty());
    ASSERT_GT(military->itemCount, military->pageSize);
    military->ScrollTo(3);
    // The position reached is read back rather than taken to be 3, and the refill is compared with
    // that.
    const int32_t scrolled = military->first;
    EXPECT_GT(scrolled, 0);
    military->FillDesigns();
    EXPECT_EQ(military->first, scrolled) << "a refill keeps the scroll";

    // The boat is not stored anywhere and has just its chassis set, which is enough for the
    // designer to find its page.
    CUnitDesign boat;
    boat.chassis = Id("Boat");
    designer->SelectPageForDesign(boat);
    EXPECT_EQ(designer->GetTabs()->GetCurSel(), 2) << "a water design turns to the water page";
    designer->EndDialog(-1);

    first->race = 3;
    // The designer is opened anew after the race changes, and the tabs are counted again. With two
    // tabs there is no index 2 for the boat, so the selection stays at 0.
    designer = Open();
    ASSERT_NE(designer, nullptr);
    ASSERT_EQ(designer->GetTabs()->GetCount(), 2) << "no water page for the third race";
    designer->SelectPageForDesign(boat);
    EXPECT_EQ(designer->GetTabs()->GetCurSel(), 0) << "without a water page the tab stays";
}

} // namespace unit_designer_test
