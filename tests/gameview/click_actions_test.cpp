// Clicks and cursors: the action-kind table, the mode table's defaults, merge and saved form, the cursor ids,
// the orders that clicks give, the band against the click, placement against the real placement tool, Escape
// and right clicks, the minimap, and the hover tool-tip over own buildings.
#include "fixtures/memory_archive.h"
#include "fixtures/selection_fixture.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/map_tool_tip.h"
#include "gameview/placement_view.h"
#include "objects/mode_table.h"
#include "objects/par_database.h"
#include "panels/panel_services.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "world/placement.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <vector>

namespace click_actions_test {

// Checks how a click or a hover turns into a cursor, an order or a selection. The cell or object
// picks an entry of the view's mode table, the entry holds an action kind, and the kind's row in
// ClickActionTable gives the cursor image, the orders and the priority. The tests therefore call
// RecomputeModeTable after changing the selection or mode, and then often overwrite single entries
// to reach a row that no selected unit declares. Outcomes are read from the first part's order
// queue, the selection, the cursor ids and feedbackKind. The placement and tool-tip tests also
// depend on call order, since both keep state from one call to the next.
TEST(ClickActions, TheTableHoldsTheFortyTwoKinds)
{
    struct Row
    {
        int32_t kind, cell, object, cursor, priority;
    };
    // Order 2 in a column means that no order is given, as in the row of kind 1, the forbidden
    // one. Kinds 37 and 41 hold 52 in both columns, but a click through kind 37 sends the view's
    // pending order instead, as the order test below shows.
    const Row rows[] = {{0, 2, 2, 4, 1},     {1, 2, 2, 25, 0},       {2, 2, 2, 5, 2},      {8, 7, 25, 10, 8},
                        {15, 9, 8, 14, 15},  {16, 248, 248, 15, 16}, {24, 2, 2, 9, 24},    {25, 2, 48, 24, 26},
                        {34, 267, 2, 8, 35}, {36, 2, 41, 8, 37},     {37, 52, 52, 26, 38}, {41, 52, 52, 27, 42}};
    for (const Row& row : rows) {
        const ClickAction& action = ClickActionTable[row.kind];
        EXPECT_EQ(action.cellOrder, row.cell) << row.kind;
        EXPECT_EQ(action.objectOrder, row.object) << row.kind;
        EXPECT_EQ(action.cursorImage, row.cursor) << row.kind;
        EXPECT_EQ(action.priority, row.priority) << row.kind;
    }
    // Kind 1 has priority 0 and kind 0 has 1, so the chain of rising priorities starts afresh at
    // kind 1. No two kinds share a priority, which is what makes a merge independent of its order.
    for (int32_t kind = 1; kind < kActionKindCount; ++kind)
        EXPECT_GT(ClickActionTable[kind].priority, kind == 1 ? -1 : ClickActionTable[kind - 1].priority) << kind;
    EXPECT_EQ(&GetClickAction(42), &ClickActionTable[1]) << "a kind outside the table reads as forbidden";
    EXPECT_EQ(&GetClickAction(-5), &ClickActionTable[1]);
}

TEST(ClickActions, TheModeTableDefaultsMergeAndSavedForm)
{
    CModeTable normal;
    CModeTable fill;
    fill.SetObjectFillDefaults();
    // Of the 51 entries, 0 to 5 belong to cells and 6 to 44 show select in both forms. The object
    // fill forbids the cell entries and the last three, so that a selection allows there only what
    // its units declare.
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(normal.Get(i), i >= 6 && i < 45 ? 2 : 0) << i;
        EXPECT_EQ(fill.Get(i), i < 6 ? 1 : i < 45 ? 2 : i < 48 ? 0 : 1) << i;
    }
    // Two units declare different kinds for enemy vehicles (entry 10): the higher priority wins either way round.
    CModeTable a = fill, b = fill;
    // Kind 15 has priority 15 and kind 8 has priority 8, so entry 10 ends as 15 whether a or b is
    // merged first.
    a.Set(10, 15);
    b.Set(10, 8);
    a.Set(3, 99); // a kind no row has: it never wins
    a.Set(4, -3);
    CModeTable ab = fill, ba = fill;
    ab.Merge(a);
    ab.Merge(b);
    ba.Merge(b);
    ba.Merge(a);
    EXPECT_EQ(ab.Get(10), 15);
    EXPECT_EQ(ba.Get(10), 15);
    EXPECT_EQ(ab.Get(3), 1);
    EXPECT_EQ(ab.Get(4), 1);
    CModeTable equal;
    equal.Fill(3);
    CModeTable other;
    other.Fill(3);
    other.Set(7, 3);
    equal.Merge(other);
    EXPECT_EQ(equal.Get(7), 3);

    MemoryArchive archive;
    CModeTable saved;
    // The formula spreads different kinds over the entries and stays within 0 to 41, so loading
    // accepts them all: entry 10, for example, holds 50 % 42 = 8.
    for (int i = 0; i < 51; ++i)
        saved.Set(i, (i * 5) % 42);
    CArchive& out = archive.Writer();
    saved.Save(out);
    // A second table of full length follows in the same stream, with -1 as its first kind. Its
    // other 50 entries are valid, so only that kind can be the reason for refusal, and the first
    // load must consume exactly its own 204 bytes to reach it.
    out.WriteI32(-1);
    for (int i = 1; i < 51; ++i)
        out.WriteI32(0);
    CArchive& in = archive.Reader();
    CModeTable back;
    back.Load(in);
    EXPECT_EQ(in.GetState(), kStreamOk);
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(back.Get(i), (i * 5) % 42) << i;
    EXPECT_EQ(archive.Size(), 2 * 51 * 4);
    CModeTable hostile;
    hostile.Load(in);
    EXPECT_NE(in.GetState(), kStreamOk) << "a kind outside the 42 marks the stream";
    // The refused table reads 0 here and not the -1 from the stream, so a bad kind does not get
    // into the table even when loading fails.
    EXPECT_EQ(hostile.Get(0), 0);
}

// Gives each test one unit of the first part, whose order queue is examined, and one of the second
// part four cells to its right. Nothing is selected at the start; a test that needs a selection
// calls SelectOwn.
class Clicks : public SelectionTest
{
protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        own = Unit(firstPart, 30, 30);
        foe = Unit(secondPart, 34, 30);
    }
    // Passing null clears the whole selection, so the result is own alone whatever was selected
    // before.
    void SelectOwn()
    {
        view->RemoveFromSelection(nullptr);
        view->AddToSelection(own, 1, 0);
    }
    // The slot can be null, which counts as an empty selection. Entries come out in slot order, so
    // the comparisons with a list also check the order in which units were selected.
    std::vector<CRefPersistentObject*> Selected() const
    {
        std::vector<CRefPersistentObject*> out;
        if (CObjectArray* slot = view->GetSelectionSlot(0))
            for (CRefPersistentObject* entry : *slot)
                out.push_back(entry);
        return out;
    }
    // The global owns a reference to the hovered object: the old one is released first, and the
    // new one is counted before it is stored. Null leaves nothing hovered, which is how a band is
    // started on empty ground.
    void Hover(CGameObject* object)
    {
        ReleaseHoveredObject();
        if (object)
            object->AddRef();
        HoveredObject = object;
    }
    CTestUnit* own = nullptr;
    CTestUnit* foe = nullptr;
};

TEST_F(Clicks, NothingSelectedShowsSelectOverObjectsAndThePointerOverCells)
{
    view->RecomputeModeTable();
    EXPECT_EQ(view->GetObjectCursor(foe), 5u);
    EXPECT_EQ(view->GetObjectCursor(own), 5u);
    EXPECT_EQ(view->GetCellCursor(30, 30), 4u);
    EXPECT_EQ(view->GetCellCursor(16, 30), 25u) << "the world's border is forbidden";
    EXPECT_EQ(view->GetCellCursor(30, 47), 25u);
    EXPECT_EQ(view->GetCellCursor(30, 46), 4u);
    view->modeTable.Set(0, 1000); // as an object class might write it
    EXPECT_EQ(view->GetCellCursor(30, 30), 25u) << "a kind outside the table shows forbidden";
    // Entry 0 still holds 1000, so this also checks that a click through a kind outside the table
    // posts nothing.
    view->ClickCell(30, 30);
    EXPECT_EQ(QueuedCount(), 0);
}

// A cursor id packs up to four images, one a byte. The lowest is the action's image, and the next
// marks the selection: 30 for several units, 29 for a building, nothing for a single unit.
// Recording puts 28 in the second byte (7168 is 28 * 256) and moves the selection mark to the
// third. Feedback takes the top byte.
TEST_F(Clicks, CursorIdsCarryRecordingTheSelectionAndTheFeedback)
{
    CTestUnit* second = Unit(firstPart, 31, 30);
    CTestUnit* building = Unit(firstPart, 36, 36, 0x10101);
    struct Case
    {
        std::vector<CGameObject*> selected;
        uint8_t recording;
        int32_t feedback;
        uint32_t cellCursor;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0, 4},
        {{own}, 0, 0, 25},
        {{own, second}, 0, 0, 25 + (30u << 8)},
        {{building}, 0, 0, 25 + (29u << 8)},
        {{own, second}, 1, 0, 25 + 7168 + (30u << 16)},
        {{own}, 2, 33, 25 + 7168 + (33u << 24)},
    };
    for (const Case& c : cases) {
        view->RemoveFromSelection(nullptr);
        for (CGameObject* object : c.selected)
            view->AddToSelection(object, 1, 0);
        view->recording = c.recording;
        view->feedbackKind = c.feedback;
        view->RecomputeModeTable();
        EXPECT_EQ(view->GetCellCursor(30, 30), c.cellCursor) << c.selected.size() << " " << int(c.recording);
    }
    view->recording = 0;
}

// Outside mode 0 the selection no longer matters, and all 51 entries get one kind. Mode 1, the
// band, gives 2 whatever modeActionKind says. Modes 2 and 3 copy modeActionKind, and mode 4 copies
// it only while the placement is valid, falling back to forbidden otherwise.
TEST_F(Clicks, ModesFillTheWholeTable)
{
    struct Case
    {
        uint8_t mode;
        int32_t actionKind, valid, expected;
    };
    const Case cases[] = {{1, 0, 0, 2}, {2, 16, 0, 16}, {3, 28, 0, 28}, {4, 17, 1, 17}, {4, 17, 0, 1}};
    for (const Case& c : cases) {
        view->mode = c.mode;
        view->modeActionKind = c.actionKind;
        view->placementValid = c.valid;
        view->RecomputeModeTable();
        for (int i = 0; i < 51; ++i)
            EXPECT_EQ(view->modeTable.Get(i), c.expected) << int(c.mode) << " entry " << i;
    }
    view->mode = 0;
    SelectOwn();
    view->RecomputeModeTable();
    EXPECT_EQ(view->modeTable.Get(0), 1) << "an own selection without kinds of its own: the object-fill defaults";
    EXPECT_EQ(view->modeTable.Get(10), 2);
}

// A cell's entry comes from its kind, and on open ground from its resource byte: ground that holds resources is
// where a harvester's click sets its harvest point (entry 5), whatever liquid lies above it.
TEST_F(Clicks, TheCellKindAndTheResourceByteChooseTheCellEntry)
{
    SelectOwn();
    view->RecomputeModeTable();
    // Because the kinds are distinct, the returned kind tells which entry was read: 12 means entry
    // 3 and 4 means entry 5. None of them is 1, so a result of 1 can only be the forbidden kind of
    // a closed cell.
    const int32_t entryKinds[6] = {3, 10, 11, 12, 13, 4}; // distinct kinds for entries 0 to 5
    for (int32_t entry = 0; entry < 6; ++entry)
        view->modeTable.Set(entry, entryKinds[entry]);
    struct Case
    {
        const char* name;
        uint32_t kind; // with the tunnel level bit where the cell has one
        uint8_t resource;
        uint16_t liquid;
        uint8_t tunnelView;
        int32_t expected;
    };
    // The resource byte counts only on open land seen from the surface. With 40 in the byte, plain
    // ground gives entry 5, but water keeps entry 3 and a bridge entry 1. In the tunnel view a
    // cell with the level bit gives entry 0 despite its ore, and one without it gives entry 1.
    const Case cases[] = {
        {"bare ground", 0, 0, 0, 0, 3},
        {"ore on ground", 0, 40, 0, 0, 4},
        {"ore on another land kind", 3, 1, 0, 0, 4},
        {"dry ground under a liquid surface", 0, 0, 0x900, 0, 3},
        {"water", 8, 0, 0x900, 0, 12},
        {"water over resources", 8, 40, 0x900, 0, 12},
        {"deep water", 9, 40, 0x900, 0, 13},
        {"a bridge over ore", 5, 40, 0, 0, 10},
        {"lava shore", 6, 0, 0, 0, 11},
        {"a closed cell", 13, 40, 0, 0, 1},
        {"ore seen from the tunnels", kCellTunnelLevel, 40, 0, 1, 3},
        {"ore above solid rock, seen from the tunnels", 0, 40, 0, 1, 10},
    };
    const int32_t x = 40, y = 41;
    const uint32_t word = CellGrid.Get(x, y);
    for (const Case& c : cases) {
        // Only the kind and tunnel bits are exchanged; the rest of the cell's word stays as the
        // world set it, and the saved word is put back after the loop.
        CellGrid.At(x, y) = (word & ~uint32_t(kCellKindMask | kCellTunnelLevel)) | c.kind;
        DetailGrid.At(x, y) = c.resource;
        LiquidGrid.At(x, y) = c.liquid;
        CurrentCamera.tunnelView = c.tunnelView;
        EXPECT_EQ(view->GetCellActionKind(x, y), c.expected) << c.name;
    }
    CurrentCamera.tunnelView = 0;
    CellGrid.At(x, y) = word;
    DetailGrid.At(x, y) = 0;
    LiquidGrid.At(x, y) = 0;
}

// The queue is not emptied between the steps, so the counts add up and a refused click shows as an
// unchanged count. feedbackKind tells the accepted clicks apart: 34 after an order on an object,
// 33 after one on a cell and 35 after the pending order.
TEST_F(Clicks, ClicksGiveTheOrdersOfTheTable)
{
    SelectOwn();
    view->RecomputeModeTable();
    // Entry 10 is the one read for foe. Kind 15 carries order 8 in its object column, and the
    // arguments are the target's cell, 34 and 30, followed by level 0.
    view->modeTable.Set(10, 15); // attack enemy vehicles
    view->ClickObject(foe);
    ASSERT_EQ(QueuedCount(), 1);
    COrder* order = Queued(0);
    EXPECT_EQ(order->code, 8);
    EXPECT_EQ(order->GetTarget(), foe);
    EXPECT_EQ(order->args[0], 34);
    EXPECT_EQ(order->args[1], 30);
    EXPECT_EQ(order->args[2], 0);
    EXPECT_EQ(view->feedbackKind, 34);

    view->modeTable.Set(0, 8); // move on plain ground
    view->ClickCell(40, 41);
    ASSERT_EQ(QueuedCount(), 2);
    EXPECT_EQ(Queued(1)->code, 7);
    EXPECT_EQ(Queued(1)->args[0], 40);
    EXPECT_EQ(Queued(1)->args[1], 41);
    EXPECT_EQ(Queued(1)->GetTarget(), nullptr);
    EXPECT_EQ(view->feedbackKind, 33);

    view->modeTable.Set(0, 2);
    view->ClickCell(40, 41);
    EXPECT_EQ(QueuedCount(), 2) << "a cell of kind 2 gives no order";

    // A pending order through kinds 37 to 41, with the descriptor's layer rule.
    const COrderDescriptor* surfaceOnly = FindOrderDescriptor(29);
    ASSERT_NE(surfaceOnly, nullptr);
    // The two clicks below rest on this value: layers 1 allows the surface only. If the descriptor
    // changed, the refusal in the tunnel view would no longer be expected.
    ASSERT_EQ(surfaceOnly->layers, 1);
    view->pendingOrder = 29;
    view->modeTable.Set(0, 37);
    // Entry 1 is needed as well because the tunnel view reads it for a cell without the tunnel
    // level bit. With both set, the click reaches kind 37 in either view, and only the layer rule
    // can stop it.
    view->modeTable.Set(1, 37);
    CurrentCamera.tunnelView = 1;
    view->ClickCell(40, 41);
    EXPECT_EQ(QueuedCount(), 2) << "the tunnel view is refused";
    CurrentCamera.tunnelView = 0;
    view->ClickCell(40, 41);
    ASSERT_EQ(QueuedCount(), 3);
    EXPECT_EQ(Queued(2)->code, 29);
    EXPECT_EQ(view->feedbackKind, 35);

    view->RemoveFromSelection(nullptr);
    // Kind 8 would give order 7 again, as it did above, so the empty selection is the only thing
    // that holds it back.
    view->modeTable.Set(0, 8);
    view->ClickCell(40, 41);
    EXPECT_EQ(QueuedCount(), 3) << "no selection, no order";
}

// Entry 10 keeps its default kind 2 here, so a click on the foreign unit selects and gives no
// order. The held key then decides how a click changes the selection. Each key is let go before
// the next is pressed, so that Ctrl and Alt are not down together.
TEST_F(Clicks, ASelectClickOnAForeignUnitReplacesTheSelection)
{
    SelectOwn();
    view->RecomputeModeTable();
    view->ClickObject(foe);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{foe});
    EXPECT_EQ(view->feedbackKind, 32);
    CTestUnit* other = Unit(firstPart, 31, 30);
    SelectOwn();
    Key(0x1D, true); // Ctrl adds
    view->ClickObject(other);
    EXPECT_EQ(Selected().size(), 2u);
    Key(0x1D, false);
    Key(0x38, true); // Alt removes
    view->ClickObject(own);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{other});
    Key(0x38, false);
}

// The press only remembers a start cell. Mode 1 begins when a drag reaches another cell, and from
// then on the release ends a band, even if the cursor has come back to the start. A release
// without such a drag selects the hovered object.
TEST_F(Clicks, APressAndReleaseIsAClickAndADragIsABand)
{
    // The band from (30, 30) to (33, 33) has own and this unit at its corners, while foe at column
    // 34 lies just outside it.
    CTestUnit* far = Unit(firstPart, 33, 33);
    SetGameViewCursorCell(30, 30);
    Hover(own);
    view->OnLButtonDown(0, 0);
    view->OnLButtonUp(0, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{own}) << "a click selects the object";
    EXPECT_EQ(view->mode, 0);

    Hover(nullptr);
    view->OnLButtonDown(0, 0);
    SetGameViewCursorCell(33, 33);
    view->OnDrag(1, 0, 0, 0, 0);
    EXPECT_EQ(view->mode, 1);
    SetGameViewCursorCell(30, 30);
    view->OnDrag(1, 0, 0, 0, 0);
    view->OnLButtonUp(0, 0);
    EXPECT_EQ(view->mode, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{own}) << "back on the start cell it is still a band";
    // A start cell of -1 means that no band is under way; the release must leave it so, or a later
    // drag would continue from an old corner.
    EXPECT_EQ(view->bandStartCell[0], -1);

    view->OnLButtonDown(0, 0);
    SetGameViewCursorCell(33, 33);
    view->OnDrag(1, 0, 0, 0, 0);
    view->OnLButtonUp(0, 0);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{own, far}));

    InputFlags = 0x02;
    view->mode = 0;
    view->OnLButtonDown(0, 0);
    view->OnDrag(1, 0, 0, 0, 0);
    EXPECT_EQ(view->mode, 0) << "no band while the right button is held";
    InputFlags = 0;
}

// Escape undoes one thing at a time. With a recording running it only stops that and leaves the
// selection; otherwise it ends the mode, or drops the selection. A right click does the same, but
// only after its own press has been seen.
TEST_F(Clicks, EscapeClearsTheSelectionOnceAndARightClickActsAsEscape)
{
    SelectOwn();
    view->OnEscape(0);
    EXPECT_TRUE(Selected().empty());
    view->OnEscape(0);
    EXPECT_TRUE(Selected().empty());

    view->mode = 2;
    view->pendingOrder = 248;
    view->OnRightClick(0, 0);
    EXPECT_EQ(view->mode, 2) << "a right click without its press does nothing";
    view->OnRButtonDown(0, 0);
    view->OnRightClick(0, 0);
    EXPECT_EQ(view->mode, 0);
    EXPECT_EQ(view->pendingOrder, 2);

    SelectOwn();
    const struct
    {
        uint8_t recording;
        int32_t stopCode;
    } recordings[] = {{1, 243}, {2, 246}};
    for (const auto& r : recordings) {
        view->recording = r.recording;
        // Both buttons are switched on so that the one left on shows that only the button of the
        // running recording was released.
        GetPanelState().recordButton = GetPanelState().quickRecordButton = true;
        view->OnEscape(0);
        EXPECT_EQ(view->recording, 0);
        ASSERT_EQ(QueuedCount(), 1);
        EXPECT_EQ(Queued(0)->code, r.stopCode) << "Escape first stops the recording";
        EXPECT_EQ(GetPanelState().recordButton, r.recording == 2);
        EXPECT_EQ(GetPanelState().quickRecordButton, r.recording == 1);
        EXPECT_EQ(Selected().size(), 1u) << "and keeps the selection";
        // The next pass expects exactly one order in the queue, so the stop order of this one is
        // removed.
        firstPart->orderQueue.clear();
    }
}

TEST_F(Clicks, APlacementStartsFollowsAndEndsWithTheBuildOrder)
{
    const int32_t hut = ParDatabase().FindId("Hut");
    GetPanelState().unitListShowsLists = true;
    // With this list BuildBuilding(18, 0) picks the second type, the hut, and not the plant before
    // it.
    GetPanelState().unitListBuildingTypes = {ParDatabase().FindId("Plant"), hut};
    SelectOwn();
    SetGameViewCursorCell(30, 30);
    view->BuildBuilding(18, 0);
    EXPECT_EQ(view->mode, 4);
    EXPECT_EQ(view->pendingOrder, 28);
    EXPECT_EQ(view->placingType, hut);
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceFollowing);
    EXPECT_EQ(view->placementValid, 0);
    EXPECT_EQ(view->modeTable.Get(0), 1) << "a footprint that does not fit shows forbidden";

    // A band started now clears the placement.
    Hover(nullptr);
    view->OnLButtonDown(0, 0);
    SetGameViewCursorCell(31, 31);
    view->OnDrag(1, 0, 0, 0, 0);
    EXPECT_EQ(view->mode, 1);
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceIdle);
    view->OnEscape(0);

    // A right click cancels a placement like Escape.
    view->BuildBuilding(18, 0);
    view->OnRButtonDown(0, 0);
    view->OnRightClick(0, 0);
    EXPECT_EQ(view->mode, 0);
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceIdle);

    // Placed where it fits: the build order goes out and the mode ends.
    view->BuildBuilding(18, 0);
    ASSERT_NE(view->GetPlacement().GetHeldObject(), nullptr);
    // The held object gets a mesh whose footprint words are all alike, which makes it fit at the
    // cursor cell. Without one the placement stays invalid, as in the first start above.
    CMesh* mesh = GiveMesh(*view->GetPlacement().GetHeldObject(), 1, 0, 0);
    for (uint32_t& word : mesh->footprint)
        word = (1u << 15) | (1u << 14) | (1u << 11) | (1u << 10);
    SetGameViewCursorCell(30, 30);
    // The cursor cell must be set before this call, which works out placementValid and refills the
    // mode table from it. The click afterwards goes by that table, so skipping the update would
    // leave it forbidden.
    view->UpdatePlacementCursor(0);
    ASSERT_EQ(view->placementValid, 1);
    EXPECT_EQ(view->modeTable.Get(0), 17) << "the footprint fits: the placing cursor";
    view->HandleLeftClick();
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, 28);
    EXPECT_EQ(Queued(0)->typeId, hut);
    EXPECT_EQ(Queued(0)->args[0], 30);
    EXPECT_EQ(Queued(0)->args[1], 30);
    EXPECT_EQ(view->mode, 0);
    EXPECT_EQ(view->feedbackKind, 35);

    // While recording, the next building of the same type follows at once.
    view->BuildBuilding(18, 0);
    // The new start holds a new object, so the mesh given to the earlier one does not help and
    // another is needed.
    mesh = GiveMesh(*view->GetPlacement().GetHeldObject(), 1, 0, 0);
    for (uint32_t& word : mesh->footprint)
        word = (1u << 15) | (1u << 14) | (1u << 11) | (1u << 10);
    SetGameViewCursorCell(36, 36);
    view->UpdatePlacementCursor(0);
    view->recording = 1;
    view->HandleLeftClick();
    EXPECT_EQ(QueuedCount(), 2);
    EXPECT_EQ(view->mode, 4);
    EXPECT_EQ(view->placingType, hut);
    // Recording is switched off by hand first, because Escape would otherwise spend itself on
    // stopping the recording and leave the placement running.
    view->recording = 0;
    view->OnEscape(0);
    EXPECT_EQ(view->GetPlacement().GetState(), kPlaceIdle);
}

// The side panel turns to the units page (tab 0, whatever the race's tabs) after a double click, and only while
// it is shown; it had turned to the fourth tab (Platoons for the third race, Selection for the others).
TEST_F(Clicks, ADoubleClickSelectsTheVisibleUnitsOfTheKindAndShowsTheUnitsPage)
{
    CTestUnit* same = Unit(firstPart, 40, 40);
    const uint32_t savedFlags = InterfaceFlags;
    GetPanelState().sidePanelExists = true;
    InterfaceFlags &= ~kIfSidePanel;
    // Tab 3 is set so that a turn to tab 0 can be seen. The first double click meets both
    // obstacles, a foreign unit and a hidden panel; the second meets neither.
    view->currentTab = 3;
    view->RecomputeModeTable();
    Hover(foe);
    EXPECT_EQ(view->OnLButtonDblClk(0, 0), 0) << "a foreign unit";
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(view->currentTab, 3) << "a hidden side panel keeps its page";
    InterfaceFlags |= kIfSidePanel;
    Hover(own);
    EXPECT_EQ(view->OnLButtonDblClk(0, 0), 1);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{own, same}));
    EXPECT_EQ(view->feedbackKind, 32);
    EXPECT_EQ(view->currentTab, 0) << "the side panel shows the units page";
    EXPECT_EQ(GetPanelState().shownTab, 0);
    InterfaceFlags = savedFlags;
}

TEST_F(Clicks, AMinimapClickMovesWhenTheSelectionCanMove)
{
    SelectOwn();
    EXPECT_EQ(view->OnMinimapClick(40, 40), 0);
    EXPECT_EQ(QueuedCount(), 0);
    CCommandEntry move;
    move.code = 7;
    // Whether the selection can move is read from the command list and not from the units, so
    // adding an entry with order 7 is enough to make the same kind of click succeed.
    view->commandList.Add(move);
    EXPECT_EQ(view->OnMinimapClick(40, 41), 1);
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, 7);
    EXPECT_EQ(Queued(0)->args[0], 40);
    EXPECT_EQ(Queued(0)->args[1], 41);
}

// Each GetObjectCursor call counts as one frame of hovering, so nineteen calls show nothing and
// the twentieth sets hoverObject. Moving the mouse from 100 to 105 keeps the tip; going on to 111
// removes it and sets the counter to 0, after which a full twenty calls are needed again.
TEST_F(Clicks, TheToolTipShowsOnTheTwentiethFrameOverAnOwnBuilding)
{
    CBuilding* works = BuildingTest::Place("Works", firstPart, 40, 40);
    MouseX = 100 * 8;
    MouseY = 100 * 8;
    for (int frame = 1; frame < 20; ++frame) {
        view->GetObjectCursor(works);
        ASSERT_EQ(view->hoverObject, nullptr) << frame;
    }
    view->GetObjectCursor(works);
    EXPECT_EQ(view->hoverObject, works) << "the 20th frame";
    MouseX = 105 * 8;
    view->GetObjectCursor(works);
    EXPECT_EQ(view->hoverObject, works) << "within the threshold";
    MouseX = 111 * 8;
    view->GetObjectCursor(works);
    EXPECT_EQ(view->hoverObject, nullptr) << "beyond the threshold";
    EXPECT_EQ(view->hoverCounter, 0);

    for (int frame = 0; frame < 20; ++frame)
        view->GetObjectCursor(works);
    EXPECT_EQ(view->hoverObject, works);
    view->GetObjectCursor(own);
    EXPECT_EQ(view->hoverObject, nullptr) << "another object";

    for (int frame = 0; frame < 10; ++frame)
        view->GetObjectCursor(works);
    MouseX = 130 * 8;
    view->GetObjectCursor(works);
    EXPECT_EQ(view->hoverCounter, 0) << "a move beyond the threshold starts the count again";
    CBuilding* foreign = BuildingTest::Place("Works", secondPart, 44, 40);
    // Twenty-five calls are more than an own building needs, so an empty hoverObject comes from
    // the owner and not from too short a wait.
    for (int frame = 0; frame < 25; ++frame)
        view->GetObjectCursor(foreign);
    EXPECT_EQ(view->hoverObject, nullptr) << "only own buildings";
    MouseX = MouseY = 0;
}

// The site's tip had no money line: it tells what the construction still lacks (its price less what it paid),
// follows the payments while it is up, and goes when "interface.RestMoneyInBuildingTooltip" is 0 or the building is
// no site.
TEST_F(Clicks, AConstructionSitesTipTellsTheMoneyItStillLacksAsItIsPaid)
{
    TheTranslationMap().Set("translateSite", CString("Site text"));
    TheTranslationMap().Set("translateWorks", CString("Works text"));
    TheTranslationMap().Set("translateBuildingCopulaMoneyShort", CString("Money left: %d"));
    CBuilding* site = BuildingTest::Place("Site", firstPart, 40, 40);
    site->totalCost = 1000;
    site->amountPaid = 300;
    // Removing the old tip first makes the twenty calls a fresh count, so each use builds a new
    // tip with the current settings. The cast gives null when no tip is up or it is of another
    // class.
    const auto hover = [this](CGameObject* object) -> CMapToolTip* {
        view->RemoveHoverTooltip();
        for (int frame = 0; frame < 20; ++frame)
            view->GetObjectCursor(object);
        return dynamic_cast<CMapToolTip*>(view->hoverTip);
    };
    CMapToolTip* tip = hover(site);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->GetCaption(), "Site text\nMoney left: 700");
    site->amountPaid = 900;
    // The cursor is not asked for again here: the window ticks alone must bring the caption up to
    // date, from 1000 - 300 = 700 to 1000 - 900 = 100.
    for (uint32_t frame = 1; frame <= 3; ++frame)
        TickWindows(frame);
    EXPECT_STREQ(tip->GetCaption(), "Site text\nMoney left: 100") << "the line follows the payments";
    EXPECT_FALSE(tip->state & kToolTipHidden) << "the tip stays up while the view keeps it";

    RestMoneyInBuildingTooltip = 0;
    tip = hover(site);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->GetCaption(), "Site text");
    RestMoneyInBuildingTooltip = 1;
    CBuilding* works = BuildingTest::Place("Works", firstPart, 44, 44);
    // The finished building gets a price as well, so a missing money line is due to its type and
    // not to a lack of cost.
    works->totalCost = 50;
    tip = hover(works);
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->GetCaption(), "Works text") << "only a site tells its money";
    view->RemoveHoverTooltip();
    for (const char* key : {"translateSite", "translateWorks", "translateBuildingCopulaMoneyShort"})
        TheTranslationMap().Set(key, CString(key));
}

TEST_F(Clicks, TheToolTipOfAConstructionSiteNamesTheBuildingItMakes)
{
    TheTranslationMap().Set("translateWorks", CString("Works text"));
    TheTranslationMap().Set("translateSite", CString("Site text"));
    CBuilding* site = BuildingTest::Place("Site", firstPart, 40, 40);
    ASSERT_EQ(site->buildingType, kConstructionSite);
    struct Case
    {
        CGameObject* target;
        const char* text;
    };
    // The building is made but not placed on the map, since the site only needs it as the source
    // of a name. With no target the site falls back to its own text.
    CBuilding* works = BuildingTest::Make("Works", firstPart);
    for (const Case& c : {Case{nullptr, "Site text"}, Case{works, "Works text"}}) {
        site->baseBuilding = c.target;
        view->RemoveHoverTooltip();
        for (int frame = 0; frame < 20; ++frame)
            view->GetObjectCursor(site);
        ASSERT_EQ(view->hoverObject, site);
        EXPECT_STREQ(view->hoverText.c_str(), c.text) << (c.target ? "with a target" : "without one");
    }
    site->baseBuilding = nullptr;
    view->RemoveHoverTooltip();
    TheTranslationMap().Set("translateWorks", CString("translateWorks"));
    TheTranslationMap().Set("translateSite", CString("translateSite"));
}

} // namespace click_actions_test
