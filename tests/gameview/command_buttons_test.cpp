// Command buttons: the form-platoon button, the panel's order of buttons, the saved list (a record with an unknown
// code refuses the list), what a pressed button does by its interaction mode, the argument bytes of a completed
// target mode with its layer rule, the two building-placement starts and the recording buttons.
#include "buildings/building.h"
#include "fixtures/selection_fixture.h"
#include "foundation/memory_stream.h"
#include "gameview/game_view.h"
#include "gameview/view_arrays.h"
#include "objects/par_database.h"
#include "panels/panel_services.h"
#include "players/world_player.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "world/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace command_buttons_test {

// Drives the view's command buttons with hand-made entries and reads what follows. Some orders go
// from OnCommandButton straight into the queue; others are kept in pendingOrder with a mode and,
// for mode 4, a placementKind, until IssueTargetOrder turns the placement's points into argument
// bytes. The fixture's two units stand unselected, so a test chooses its selection first, because
// the button list and most presses depend on it. A started target mode is ended by Escape or a
// cancel before the next case. The list itself is also checked alone: how it is sorted, written
// and read back.
class CommandButtons : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        a = Unit(firstPart, 10, 10);
        b = Unit(firstPart, 11, 10);
    }
    void Select(std::initializer_list<CTestUnit*> list)
    {
        view->RemoveFromSelection(nullptr);
        for (CTestUnit* unit : list)
            view->AddToSelection(unit, 0, 0);
    }
    // The sort key goes into icon, the field by which CompareCommands orders the buttons. The
    // value goes into argument, which is looked at only between entries of the same code.
    static CCommandEntry Entry(int32_t code, int32_t sortKey, int32_t value = 0)
    {
        CCommandEntry entry;
        entry.code = code;
        entry.icon = sortKey;
        entry.argument = value;
        entry.anyFlag = 1;
        return entry;
    }

    CTestUnit* a = nullptr;
    CTestUnit* b = nullptr;
};

TEST_F(CommandButtons, TwoLiveUnitsAndNotOneOfferToFormAPlatoon)
{
    Select({a});
    view->BuildCommandList();
    EXPECT_EQ(view->GetCommandList().Find(277), -1);
    Select({a, b});
    // The mark is set by hand so that its absence after the rebuild proves that BuildCommandList
    // cleared it.
    a->flags |= kGameObjectChanged;
    view->BuildCommandList();
    const int32_t index = view->GetCommandList().Find(277);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(view->GetCommandList()[index].name.c_str(), "translateCommandFormPlatoon");
    EXPECT_EQ(view->GetCommandList()[index].icon, 0);
    EXPECT_EQ(a->flags & kGameObjectChanged, 0u) << "the rebuild clears the changed mark";
    EXPECT_EQ(view->GetCommandList().Find(142), -1) << "no ally to give units to";

    // A selection change rebuilds the list at once; a dead member does not count.
    b->flags &= ~kObjectInitialized;
    Select({a, b});
    // No BuildCommandList call follows, so the vanished button shows that the selection change
    // rebuilt the list by itself. Two units are still selected, but only one counts.
    view->OnSelectionChanged(1, 0, 0);
    EXPECT_EQ(view->GetCommandList().Find(277), -1);
    b->flags |= kObjectInitialized;
}

// The key decides first, and the argument only breaks a tie between equal codes. Codes 5 and 8
// under key 4 compare false both ways, which a sort reads as equal, so their relative order is
// left open.
TEST_F(CommandButtons, ButtonsGoBySortKeyAndEqualCodesByValue)
{
    EXPECT_TRUE(CGameView::CompareCommands(Entry(5, 1), Entry(8, 2)));
    EXPECT_FALSE(CGameView::CompareCommands(Entry(8, 2), Entry(5, 1)));
    EXPECT_TRUE(CGameView::CompareCommands(Entry(21, 4, 1), Entry(21, 4, 2)));
    EXPECT_FALSE(CGameView::CompareCommands(Entry(21, 4, 2), Entry(21, 4, 1)));
    EXPECT_FALSE(CGameView::CompareCommands(Entry(5, 4), Entry(8, 4))) << "other codes, one key: equal";
    EXPECT_FALSE(CGameView::CompareCommands(Entry(8, 4), Entry(5, 4)));

    CCommandList& list = view->GetCommandList();
    list.SetCompare(CGameView::CompareCommands);
    for (const CCommandEntry& entry : {Entry(258, 9), Entry(21, 3, 2), Entry(277, 0), Entry(21, 3, 1)})
        list.Add(entry);
    // The entries go in with keys 9, 3, 3, 0 and must come out as 277, the two 21s by value 1 then
    // 2, and 258. The comparison has to be set before this call.
    list.Sort();
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0].code, 277);
    EXPECT_EQ(list[1].argument, 1);
    EXPECT_EQ(list[2].argument, 2);
    EXPECT_EQ(list[3].code, 258);
}

TEST_F(CommandButtons, TheSavedListRoundTripsAndAnUnknownCodeRefusesIt)
{
    CCommandList list;
    CCommandEntry entry = Entry(44, 7, 3);
    entry.name = "Lights";
    entry.argumentText = "on";
    entry.description = "switches";
    entry.allFlag = 1;
    list.Add(entry);
    list.Add(Entry(142, 256));
    std::vector<uint8_t> bytes;
    {
        // The write stream allocates the block and reports it through these two variables. The
        // bytes are copied out after Close, and the test then frees the block itself.
        void* block = nullptr;
        int32_t length = 0;
        CMemoryStream out(&block, &length, kStreamWrite);
        ASSERT_TRUE(SaveCommandList(out, list));
        out.Close();
        bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + length);
        std::free(block);
    }
    // Each read gets its own copy of the bytes in a malloc block, so the damaged versions do not
    // affect each other. The inner scope ends the stream before the block under it is freed.
    auto read = [](const std::vector<uint8_t>& data, CCommandList& into) {
        void* block = std::malloc(data.size());
        std::copy(data.begin(), data.end(), static_cast<uint8_t*>(block));
        int32_t length = int32_t(data.size());
        bool ok = false;
        {
            CMemoryStream in(&block, &length, kStreamRead);
            ok = LoadCommandList(in, into);
        }
        std::free(block);
        return ok;
    };
    CCommandList back;
    ASSERT_TRUE(read(bytes, back));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back[0].code, 44);
    EXPECT_EQ(back[0].allFlag, 1);
    EXPECT_STREQ(back[0].argumentText.c_str(), "on");
    EXPECT_EQ(back[0].argument, 3);
    EXPECT_EQ(back[1].icon, 256);

    // The second record's code (after the head and the first record's 9 words and 16 text bytes) made unknown.
    const size_t secondCode = 8 + 36 + 16 + 4;
    // The sum is 64, where 16 is the length of the three texts: 6 for "Lights", 2 for "on" and 8
    // for "switches". Finding 142 there confirms the layout before the byte is overwritten; a
    // changed record format stops the test here.
    ASSERT_EQ(bytes[secondCode], 142);
    for (uint32_t code : {295u, 0xFFFFFFFFu, 100000u}) {
        std::vector<uint8_t> bad = bytes;
        for (int i = 0; i < 4; ++i)
            bad[secondCode + size_t(i)] = uint8_t(code >> (8 * i));
        CCommandList refused;
        EXPECT_FALSE(read(bad, refused)) << code;
        // The first record is still valid in these bytes, so a count of 0 means that a refused
        // list keeps nothing, not even what was read before the bad code.
        EXPECT_EQ(refused.GetCount(), 0) << code;
    }
    // A count the bytes cannot hold.
    std::vector<uint8_t> huge = bytes;
    // This is the top byte of the little-endian count, which turns 2 into 0x40000002, over a
    // thousand million records. Loading must fail on it rather than try to make room for them.
    huge[3] = 0x40;
    CCommandList refused;
    EXPECT_FALSE(read(huge, refused));
}

TEST_F(CommandButtons, AButtonPostsAtOnceOrStartsTheTargetModeOfItsInteractionMode)
{
    Select({a});
    struct Case
    {
        int32_t code;
        uint8_t mode, placementKind;
    };
    // Codes of interaction modes 1 to 11 (6, the add-on, needs a building).
    const Case cases[] = {{10, 2, 0}, {7, 3, 0},  {251, 4, 0}, {29, 4, 1}, {32, 4, 1},
                          {37, 4, 6}, {33, 4, 2}, {34, 4, 3},  {35, 4, 4}, {36, 4, 5}};
    for (const Case& c : cases) {
        const COrderDescriptor* descriptor = FindOrderDescriptor(c.code);
        ASSERT_NE(descriptor, nullptr) << c.code;
        view->OnCommandButton(Entry(c.code, 0), 0);
        EXPECT_EQ(view->mode, c.mode) << c.code;
        EXPECT_EQ(view->pendingOrder, c.code) << c.code;
        // The action kind for the mode table comes from the order's descriptor, so a changed
        // cursor there carries through to the target mode without an edit to this table.
        EXPECT_EQ(view->modeActionKind, descriptor->cursor) << c.code;
        if (c.mode == 4) {
            EXPECT_EQ(view->placementKind, c.placementKind) << c.code;
            EXPECT_NE(view->GetPlacement().GetState(), kPlaceIdle) << c.code;
        }
        // Escape returns the view to mode 0 and drops the pending order, so the next code starts
        // from a clean state and a leftover cannot pass for its result.
        view->OnEscape(0);
    }
    EXPECT_EQ(QueuedCount(), 0);
    view->OnCommandButton(Entry(249, 0), 0);
    EXPECT_EQ(view->mode, 0) << "an add-on needs a selected building";

    // Immediate orders: a toggle sends 0 when on and 255 when off; a list pick sends the low byte of the
    // picked record's value, 0 for an index outside the list.
    CCommandEntry lights = Entry(44, 0);
    lights.allFlag = 1;
    // Any value above 0 would do; it lets the check below see that a press brought the countdown
    // to 0.
    view->commandRefreshCountdown = 9;
    view->OnCommandButton(lights, 0);
    lights.allFlag = 0;
    view->OnCommandButton(lights, 0);
    EXPECT_EQ(view->commandRefreshCountdown, 0) << "rebuilt on the next tick";
    view->GetCommandList().Clear();
    // The pressed entries carry 0 themselves, so 0x34 can only come from this record: 0x1234 cut
    // to its low byte. The second press names index 5 in a list of one and sends 0.
    view->GetCommandList().Add(Entry(21, 0, 0x1234));
    view->OnCommandButton(Entry(21, 0), 0);
    view->OnCommandButton(Entry(21, 0), 5);
    view->OnCommandButton(Entry(5, 0), 0);
    ASSERT_EQ(QueuedCount(), 5);
    const uint8_t expected[][2] = {{44, 0}, {44, 255}, {21, 0x34}, {21, 0}, {5, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Queued(i)->code, expected[i][0]) << i;
        EXPECT_EQ(Queued(i)->args[0], expected[i][1]) << i;
    }
    EXPECT_EQ(view->mode, 0);
}

TEST_F(CommandButtons, TheAddOnPlacementNeedsABuildingWithRoomForOneMore)
{
    CBuilding* plant = BuildingTest::Place("Plant", firstPart, 30, 30);
    ASSERT_EQ(plant->MaxAddOns(), 1);
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(plant, 0, 0);
    view->OnCommandButton(Entry(249, 0), 0);
    EXPECT_EQ(view->mode, 4) << "room for one";
    EXPECT_EQ(view->placementKind, 8);
    EXPECT_EQ(view->pendingOrder, 249);
    view->OnEscape(0);

    // Its add-on is being built: a site that still stands keeps the building from taking another.
    CBuilding* site = BuildingTest::Place("Site", firstPart, 32, 30);
    site->flags |= kGameObjectInPlay;
    // pendingAddOn counts as an owner of the site, so a reference is added before the pointer is
    // stored.
    site->AddRef();
    plant->pendingAddOn = site;
    view->OnCommandButton(Entry(249, 0), 0);
    EXPECT_EQ(view->mode, 0) << "the site still stands";
    site->flags &= ~uint32_t(kGameObjectInPlay);
    view->OnCommandButton(Entry(249, 0), 0);
    EXPECT_EQ(view->mode, 4) << "a site that left the map is let go";
    EXPECT_EQ(plant->pendingAddOn, nullptr);
    view->OnEscape(0);

    // A reservation takes up room like an add-on that stands: one reserved out of MaxAddOns() == 1
    // leaves none.
    plant->reservedAddOnCount = 1;
    view->OnCommandButton(Entry(249, 0), 0);
    EXPECT_EQ(view->mode, 0) << "the one place is reserved";
    plant->reservedAddOnCount = 0;
}

TEST_F(CommandButtons, ACompletedTargetModeSendsItsPointsUnderTheLayerRule)
{
    Select({a});
    CPlacement& placement = view->GetPlacement();
    // One point, order 248 (surface only): a point in the tunnels sends nothing and the mode goes on.
    view->mode = 4;
    view->placementKind = 0;
    view->pendingOrder = 248;
    placement.BeginMark(3, 0);
    placement.Update(20, 21, 1, 1, 0);
    // The refusal leaves the placement and the pending order as they were, so moving the same mark
    // to level 0 is enough for the next call to succeed.
    EXPECT_EQ(view->IssueTargetOrder(), 0);
    EXPECT_EQ(QueuedCount(), 0);
    placement.Update(20, 21, 0, 1, 0);
    EXPECT_EQ(view->IssueTargetOrder(), 1);
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, 248);
    EXPECT_EQ(Queued(0)->args[0], 20);
    EXPECT_EQ(Queued(0)->args[1], 21);
    EXPECT_EQ(Queued(0)->args[2], 0);
    placement.Clear();

    // Two points of a wall line begun by the build keys: the building type goes with it once.
    const int32_t wall = ParDatabase().FindId("Wall");
    // A wall starts order 293, the two-point form, whereas the hut in the next test starts 292.
    // The start also raises the flag in workValues[0], which makes the building type travel with
    // the order.
    view->BeginBuildingPlacement(wall);
    EXPECT_EQ(view->pendingOrder, 293);
    placement.Update(20, 20, 0, 1, 0);
    // A point is fixed by an Update to its cell and then a Finish. The first Finish only sets the
    // start of the line; the second completes it and returns 1, after which the order may be
    // issued.
    placement.Finish(20, 20, 0);
    placement.Update(25, 20, 0, 1, 0);
    ASSERT_EQ(placement.Finish(25, 20, 0), 1);
    EXPECT_EQ(view->IssueTargetOrder(), 1);
    ASSERT_EQ(QueuedCount(), 2);
    const COrder* line = Queued(1);
    EXPECT_EQ(line->code, 293);
    // Each point takes three bytes, column, row and level, in the order in which the points were
    // set.
    const uint8_t bytes[6] = {20, 20, 0, 25, 20, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(line->args[i], bytes[i]) << i;
    EXPECT_EQ(line->typeId, wall);
    EXPECT_EQ(view->workValues[0], 0) << "the building flag is used up";

    // Kinds beyond 8 send nothing.
    view->placementKind = 9;
    EXPECT_EQ(view->IssueTargetOrder(), 0);
}

TEST_F(CommandButtons, ObjectAndBuildingPlacementsStartWithTheirOrders)
{
    const int32_t hut = ParDatabase().FindId("Hut");
    SetGameViewCursorCell(30, 30);
    view->BeginBuildingPlacement(hut);
    EXPECT_EQ(view->mode, 4);
    EXPECT_EQ(view->placementKind, 7);
    EXPECT_EQ(view->pendingOrder, 292);
    EXPECT_EQ(view->modeActionKind, 17);
    EXPECT_EQ(view->workValues[0], 1);
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceFollowing);
    // The second start comes while the first is still running. It has to leave that one properly,
    // or the building flag would stay at 1 and go out with order 28.
    view->BeginObjectOrderPlacement(hut);
    EXPECT_EQ(view->pendingOrder, 28);
    EXPECT_EQ(view->workValues[0], 0) << "the start left the building placement";
    view->CancelTargetMode();
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceIdle);
}

TEST_F(CommandButtons, TheRecordingButtonsPostTheirOrders)
{
    view->OnRecordButton(1);
    // The panel button is shown as pressed, as it would be after a real press, so that the refusal
    // has something to switch off. Nothing is selected yet.
    GetPanelState().recordButton = true;
    view->OnRecordButton(1);
    EXPECT_FALSE(GetPanelState().recordButton) << "nothing to record: the button goes off";
    EXPECT_EQ(QueuedCount(), 0);
    Select({a});
    view->OnRecordButton(1);
    EXPECT_EQ(view->recording, 1);
    view->OnRecordButton(0);
    view->OnQuickRecordButton(1);
    EXPECT_EQ(view->recording, 2);
    view->OnQuickRecordButton(0);
    view->OnRepeatButton();
    view->OnQuickRecordButton(1);
    view->OnRepeatButton();
    view->OnExecuteButton();
    EXPECT_EQ(view->recording, 0);
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < QueuedCount(); ++i)
        codes.push_back(Queued(i)->code);
    // Eight presses give seven orders. The first repeat comes after quick recording has stopped
    // and posts nothing; the second comes while it runs and posts 247. The execute button then
    // adds 244.
    EXPECT_EQ(codes, (std::vector<int32_t>{242, 243, 245, 246, 245, 247, 244}));
}

} // namespace command_buttons_test
