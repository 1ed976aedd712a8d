// The selection: who may join whom, bands by cell rectangle and through the camera's angle, the visible units of
// a kind, the numbered groups (a second press centres the camera), the production groups, pruning, and the group
// lists' saved form.
#include "fixtures/memory_archive.h"
#include "fixtures/selection_fixture.h"
#include "gameview/game_view.h"
#include "gameview/placement_view.h"
#include "objects/par_database.h"
#include "panels/panel_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "scene/terrain/terrain_state.h"
#include "vehicles/platoon.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selection_test {

// Tests the view's selection from the single join up to saved group lists. Units and buildings are
// placed on the map, chosen through the view's own calls, and the selection slot of the current
// world is compared with the expected objects in order. Numbered groups copy the selection and can
// bring it back, while production groups tie a number to a factory's item so that finished units
// join that group. Pruning and changes of owner are applied by separate calls, so a test first
// alters an object and then has to run the matching step before anything changes.
class Selection : public SelectionTest
{
protected:
    // An absent slot and an empty selection look the same here; the first test checks the slot
    // itself where the difference matters.
    std::vector<CRefPersistentObject*> Selected() const
    {
        std::vector<CRefPersistentObject*> out;
        if (CObjectArray* slot = view->GetSelectionSlot(view->currentWorld))
            for (CRefPersistentObject* entry : *slot)
                out.push_back(entry);
        return out;
    }
    // The rows of spans as text: "row:first-last" for each row with cells.
    static std::string Spans(const int32_t spans[256][2])
    {
        std::string out;
        // A negative first column marks a row without cells. A row 29 that holds 31 and 33 becomes
        // "29:31-33 ", with the space after it that the expected texts also carry.
        for (int row = 0; row < 256; ++row)
            if (spans[row][0] >= 0)
                out += std::to_string(row) + ":" + std::to_string(spans[row][0]) + "-" + std::to_string(spans[row][1]) +
                       " ";
        return out;
    }
};

TEST_F(Selection, WhoMayJoinASelection)
{
    CTestUnit* own1 = Unit(firstPart, 30, 30);
    CTestUnit* own2 = Unit(firstPart, 31, 30);
    CTestUnit* foe = Unit(secondPart, 32, 30);
    CTestUnit* foe2 = Unit(secondPart, 33, 30);
    CTestUnit* building = Unit(firstPart, 34, 30, 0x10101);
    CTestUnit* transporter = Unit(firstPart, 35, 30, 0x4040101);
    CTestUnit* service = Unit(firstPart, 36, 30, 0x40101);
    struct Case
    {
        const char* what;
        std::vector<CGameObject*> before;
        CGameObject* added;
        std::vector<CGameObject*> after;
    };
    const std::vector<Case> cases = {
        {"an own unit joins own units", {own1}, own2, {own1, own2}},
        {"a foreign unit is only selected alone", {own1}, foe, {own1}},
        {"a foreign unit alone is selected", {}, foe, {foe}},
        {"foreign units do not gather", {foe}, foe2, {foe}},
        {"an own unit replaces a foreign one", {foe}, own1, {own1}},
        {"a building is refused by units", {own1}, building, {own1}},
        {"a unit replaces a building", {building}, own1, {own1}},
        {"a transporter is only selected alone", {own1}, transporter, {own1}},
        {"a transporter alone is selected", {}, transporter, {transporter}},
        {"a flying service unit is never selected", {}, service, {}},
        {"a unit already selected stays once", {own1}, own1, {own1}},
    };
    for (const Case& c : cases) {
        // A null object clears the whole selection, so each case starts from nothing.
        view->RemoveFromSelection(nullptr);
        for (CGameObject* object : c.before)
            view->AddToSelection(object, 1, 0);
        // The call returns 1 for refused objects too, so its result does not tell whether the
        // object joined; the list below does.
        EXPECT_EQ(view->AddToSelection(c.added, 1, 0), 1);
        // Copied into a list of the base class pointers, because vectors of different element
        // types cannot be compared.
        const std::vector<CRefPersistentObject*> expected(c.after.begin(), c.after.end());
        EXPECT_EQ(Selected(), expected) << c.what;
    }
    view->RemoveFromSelection(nullptr);
    EXPECT_EQ(view->GetSelectionSlot(0), nullptr) << "an emptied selection leaves the slot absent";
    EXPECT_FALSE(own1->IsMarked80()) << "leaving the selection takes the mark off";
}

TEST_F(Selection, AUnitOfAnOwnPlatoonBringsThePlatoonOnce)
{
    auto* platoon = new CPlatoon;
    // A platoon made by hand is not initialized, and one without this flag would count as dead.
    platoon->flags |= kGameObjectInitialized;
    platoon->SetPlayer(firstPart);
    CTestUnit* a = Unit(firstPart, 30, 30);
    CTestUnit* b = Unit(firstPart, 31, 30);
    a->SetPlatoonPointer(platoon);
    b->SetPlatoonPointer(platoon);
    view->AddToSelection(a, 1, 0);
    view->AddToSelection(b, 1, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{platoon});
    // Names b, although the slot holds the platoon: the member has to be traced to its platoon in
    // the same way as when it was added.
    view->RemoveFromSelection(b);
    EXPECT_TRUE(Selected().empty()) << "removing a member removes its platoon";
    // The units live on after the platoon, so their pointers to it are cleared before it is
    // released.
    a->SetPlatoonPointer(nullptr);
    b->SetPlatoonPointer(nullptr);
    platoon->Release();
}

TEST_F(Selection, ACellBandAddsRemovesAndKeepsToItsLayerAndSight)
{
    CTestUnit* inside = Unit(firstPart, 21, 22);
    CTestUnit* corner = Unit(firstPart, 24, 24);
    CTestUnit* outside = Unit(firstPart, 25, 22);
    CTestUnit* tunnel = Unit(firstPart, 22, 22, 0xC00101, 1);
    CTestUnit* unseen = Unit(firstPart, 23, 23);
    // Both masks are cleared, so the unit is seen neither now nor from the previous state. It
    // stands in the middle of the band, so its sight alone can keep it out.
    unseen->visibilityMask = 0;
    unseen->previousVisibilityMask = 0;
    view->AddToSelection(outside, 1, 0);
    // Change mode 0 replaces, so the unit selected before, at column 25, drops out. The unit at
    // (24, 24) shows that the band includes its edge cells.
    view->SelectInCellRect(24, 24, 20, 20, 0, 0);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{inside, corner})) << "corners given either way round";
    view->SelectInCellRect(25, 22, 25, 22, 0, 1);
    EXPECT_EQ(Selected().size(), 3u) << "change mode 1 adds";
    // The band covers columns and rows 20 to 22, which takes out the unit at (21, 22) and leaves
    // those at (24, 24) and (25, 22).
    view->SelectInCellRect(20, 20, 22, 22, 0, 2);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{corner, outside})) << "change mode 2 removes";
    view->SelectInCellRect(20, 20, 30, 30, 1, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{tunnel}) << "the band's layer only";
    view->SelectInCellRect(40, 40, 45, 45, 0, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{tunnel}) << "an empty band changes nothing";
}

TEST_F(Selection, TheScreenBandFollowsTheCameraAngle)
{
    // The golden rows of a band dragged from (30, 30) to (34, 30) with the camera turned an eighth of a turn: the
    // screen rectangle with those two corners covers a diamond of the map between them.
    const int32_t rect[4] = {0, 0, 64, 64};
    static int32_t spans[256][2];
    // The angle 32 is an eighth of a turn, so a full turn is 256. The middle of the two corners is
    // (32, 30), and a cell belongs to the diamond when its column and row distances from there add
    // up to 2 or less: row 29 is one away, which leaves 31 to 33.
    ProjectSelection(rect, CPoint3{30, 30, 0}, CPoint3{34, 30, 0}, 32, spans);
    EXPECT_EQ(Spans(spans), "28:32-32 29:31-33 30:30-34 31:31-33 32:32-32 ");
    ProjectSelection(rect, CPoint3{30, 30, 0}, CPoint3{33, 31, 0}, 0, spans);
    EXPECT_EQ(Spans(spans), "30:30-33 31:30-33 ") << "unturned: the cell rectangle";
    // The band asks for columns 60 to 70, but the world of this test ends at column 63.
    ProjectSelection(rect, CPoint3{60, 10, 0}, CPoint3{70, 12, 0}, 0, spans);
    EXPECT_EQ(Spans(spans), "10:60-63 11:60-63 12:60-63 ") << "kept to the world's columns";

    CTestUnit* onStrip = Unit(firstPart, 32, 31);
    CTestUnit* offStrip = Unit(firstPart, 34, 31);
    // Row 31 of the diamond runs from 31 to 33, so the unit at column 32 is in it and the one at
    // 34 is not. The plain cell band below takes both.
    view->SelectInScreenQuad(CPoint3{30, 30, 0}, CPoint3{34, 30, 0}, 0, 32, 0);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{onStrip});
    view->SelectInCellRect(30, 30, 34, 31, 0, 0);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{onStrip, offStrip})) << "the same corners as a cell band";
}

TEST_F(Selection, VisibleUnitsOfAKindKeepToSeenCellsAndTheShownLayer)
{
    CTestUnit* a = Unit(firstPart, 30, 30);
    CTestUnit* b = Unit(firstPart, 40, 40);
    Unit(firstPart, 35, 35, 0xC00101, 1);
    CTestUnit* hidden = Unit(firstPart, 20, 20);
    Unit(secondPart, 31, 31);
    // Clears the marks of the five by five vertices around (20, 20), so that the cell of the
    // hidden unit no longer counts as seen, whichever of its corners is asked.
    for (int y = 18; y < 23; ++y)
        for (int x = 18; x < 23; ++x)
            VertexMark(x, y) = 0;
    (void)hidden;
    // Leaves out the unit in the tunnels, the one on unseen ground and the foreign one, each for
    // its own reason.
    EXPECT_EQ(view->SelectVisibleOfCategory(0, 0, nullptr), 1);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{a, b}));
    // The second argument is the change mode, and 2 removes: a and b are of the same kind, so the
    // selection ends up empty.
    EXPECT_EQ(view->SelectVisibleOfCategory(5, 2, a), 1) << "the same kind as a: every Rover";
    EXPECT_TRUE(Selected().empty());
    CurrentCamera.tunnelView = 1;
    EXPECT_EQ(view->SelectVisibleOfCategory(3, 0, nullptr), 0) << "no military unit in the tunnels";
}

TEST_F(Selection, ASecondPressOfAGroupKeyCentresTheCamera)
{
    CTestUnit* a = Unit(firstPart, 40, 36);
    CTestUnit* b = Unit(firstPart, 41, 36);
    view->AddToSelection(a, 1, 0);
    view->AddToSelection(b, 1, 0);
    view->CreateGroup(4);
    EXPECT_EQ(view->lastGroupKey, 4 - 65536);
    view->RemoveFromSelection(nullptr);
    // Making the group has already set the remembered key, so without this reset the next press
    // would count as the second one and move the camera.
    view->lastGroupKey = -1;
    const float x = CameraStateTable[0].x, y = CameraStateTable[0].y;
    view->SelectGroup(4);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{a, b}));
    EXPECT_EQ(CameraStateTable[0].x, x) << "the first press only selects";
    EXPECT_EQ(CameraStateTable[0].y, y);
    view->SelectGroup(4);
    EXPECT_NEAR(CameraStateTable[0].x, 40, 1.0);
    EXPECT_NEAR(CameraStateTable[0].y, 36, 1.0);

    view->RemoveFromSelection(nullptr);
    view->AddToSelection(b, 1, 0);
    view->SelectGroup(7);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{b}) << "an unknown group keeps the selection";
    view->RemoveFromSelection(nullptr);
    // Storing an empty selection empties the group but leaves its entry in the list, which is a
    // different case from group 7, for which no group was made.
    view->CreateGroup(4);
    view->AddToSelection(b, 1, 0);
    view->SelectGroup(4);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{b}) << "an emptied group keeps the selection";
}

TEST_F(Selection, PruningDropsWhatLeftTheMapAndForeignGroupMembers)
{
    CTestUnit* a = Unit(firstPart, 30, 30);
    CTestUnit* b = Unit(firstPart, 31, 30);
    view->AddToSelection(a, 1, 0);
    view->AddToSelection(b, 1, 0);
    view->CreateGroup(2);
    // The unit is still alive and has merely left the map, which is enough to lose its place in
    // the selection.
    b->flags &= ~uint32_t(kGameObjectInPlay);
    view->PruneSelections();
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{a});
    EXPECT_FALSE(b->IsMarked80());
    a->SetPlayer(secondPart);
    // Groups are pruned on their own: clearing the selection of b did not touch its group, so this
    // call has to drop b as well as a.
    view->PruneGroups();
    EXPECT_EQ(view->groups[2].members.GetSize(), 0) << "b left the map, a changed sides";
    EXPECT_EQ(view->lastGroupKey, -1) << "the group chosen last emptied";
}

// A destroyed object dies and leaves the map at once: pruning drops it as a change of the selection, so its panel
// is shown again (now empty) and a target mode it was in ends.
TEST_F(Selection, PruningADestroyedObjectChangesTheSelection)
{
    CTestUnit* a = Unit(firstPart, 30, 30);
    view->AddToSelection(a, 1, 0);
    // Puts the view into a target mode with a pending order, so that falling back to mode 0 and
    // order 2 can be told from the initial state.
    view->mode = 2;
    view->pendingOrder = 5;
    // A running count, compared with greater than, because how often the page is refreshed for one
    // change does not matter.
    const int32_t refreshes = GetPanelState().selectionPageRefreshes;
    a->flags &= ~uint32_t(kGameObjectInitialized | kGameObjectInPlay);
    view->PruneSelections();
    EXPECT_TRUE(Selected().empty());
    EXPECT_GT(GetPanelState().selectionPageRefreshes, refreshes) << "the panel is told";
    EXPECT_EQ(view->mode, 0) << "the target mode ends with its last unit";
    EXPECT_EQ(view->pendingOrder, 2);
    a->flags |= kGameObjectInitialized; // the fixture's release
}

TEST_F(Selection, AConstructionSiteThatLeftTheMapHandsTheSelectionToItsBuilding)
{
    CBuilding* site = BuildingTest::Place("Site", firstPart, 40, 40);
    site->flags |= kGameObjectInPlay;
    view->AddToSelection(site, 1, 0);
    ASSERT_EQ(Selected(), std::vector<CRefPersistentObject*>{site});
    // The site leaves play before the building is placed on the same cell, and the cell is what
    // links the two when the selection is pruned.
    site->flags &= ~uint32_t(kGameObjectInPlay);
    CBuilding* works = BuildingTest::Place("Works", firstPart, 40, 40);
    works->flags |= kGameObjectInPlay;
    view->PruneSelections();
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{works});
    EXPECT_TRUE(works->IsMarked80()) << "the building shows its mark";

    // The building is selected already, so this leaves one entry. When it then leaves the map
    // nothing follows it, unlike the site before.
    view->AddToSelection(works, 1, 0);
    works->flags &= ~uint32_t(kGameObjectInPlay);
    view->PruneSelections();
    EXPECT_TRUE(Selected().empty()) << "only a site hands on its selection";
}

TEST_F(Selection, AChangeOfOwnerReselectsALoneObjectAndDropsForeignOnesFromMany)
{
    CTestUnit* a = Unit(firstPart, 30, 30);
    CTestUnit* b = Unit(firstPart, 31, 30);
    view->AddToSelection(a, 1, 0);
    view->AddToSelection(b, 1, 0);
    b->SetPlayer(secondPart);
    // Marking just notes the object; the selection changes in the apply step, which looks at the
    // owner the object has by then.
    view->MarkOwnershipChanged(b);
    view->ApplyOwnershipChanges();
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{a});
    // Now a is the only one selected. A foreign object may be selected alone, so it stays, whereas
    // b had to leave a selection with others in it.
    a->SetPlayer(secondPart);
    view->MarkOwnershipChanged(a);
    view->ApplyOwnershipChanges();
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{a}) << "selected again under its new owner";
    EXPECT_TRUE(a->IsMarked80());
}

// Adds a selected factory and a pointer resting on one of its items. In that state CreateGroup
// gives the number to the item instead of making a group from the selection.
class ProductionGroups : public Selection
{
protected:
    void SetUp() override
    {
        Selection::SetUp();
        factory = BuildingTest::Place("Works", firstPart, 30, 30);
        factory->flags |= kGameObjectInPlay;
        PanelState& panels = GetPanelState();
        // The key names the item, the design, and the entry is its place in the list. The records
        // are found by the key, while GetEntryGroupNumber is asked by the entry.
        panels.itemKeyUnderPointer = kDesign;
        panels.itemEntryUnderPointer = 2;
        view->AddToSelection(factory, 1, 0);
    }
    // A unit the factory made from its design.
    CTestUnit* Made(int32_t x, int32_t y)
    {
        CTestUnit* unit = Unit(firstPart, x, y);
        // The design number is what matches a finished unit to the item that has a group number.
        unit->SetDesignNumber(kDesign);
        return unit;
    }
    // The production list's items are the factory's designs.
    static constexpr int32_t kDesign = 7;
    CBuilding* factory = nullptr;
};

TEST_F(ProductionGroups, TheSameNumberTwiceRemovesTheAssignment)
{
    ASSERT_TRUE(factory->IsFactory());
    // Assigning follows three rules, checked in turn: a number is stored for the item, a different
    // number takes its place, and the same number again removes it.
    view->CreateGroup(3);
    ASSERT_EQ(view->buildingRecords.GetSize(), 1);
    EXPECT_EQ(view->buildingRecords[0].keys[0].group, 3);
    EXPECT_EQ(GetEntryGroupNumber(2), 3) << "the list entry shows the number";
    EXPECT_EQ(view->groups.GetSize(), 0) << "the number went to the factory, not to a group";
    view->CreateGroup(5);
    EXPECT_EQ(view->buildingRecords[0].keys[0].group, 5) << "another number replaces it";
    view->CreateGroup(5);
    EXPECT_EQ(view->buildingRecords.GetSize(), 0) << "the entry goes with its last pair";
    EXPECT_EQ(GetEntryGroupNumber(2), -1);
    // With no item under the pointer the same call falls back to the selection, which still holds
    // the factory.
    GetPanelState().itemKeyUnderPointer = -1;
    view->CreateGroup(5);
    // Groups are stored by their number, so group 5 makes the list six long, from 0 to 5.
    EXPECT_EQ(view->groups.GetSize(), 6) << "no item under the pointer: an ordinary group";
}

TEST_F(ProductionGroups, ProducedUnitsJoinTheirGroup)
{
    view->CreateGroup(3);
    CTestUnit* stranger = Unit(firstPart, 32, 33);
    // Any design other than the numbered one will do; 8 is not 7, so the factory's record does not
    // match.
    stranger->SetDesignNumber(kDesign + 1);
    view->OnUnitProduced(stranger, factory);
    EXPECT_EQ(view->groups.GetSize(), 0) << "a unit of another item joins nothing";
    CTestUnit* made = Made(33, 33);
    view->OnUnitProduced(made, factory);
    // Group 3 did not exist yet; the list grows to four entries to make room for it.
    ASSERT_EQ(view->groups.GetSize(), 4);
    EXPECT_EQ(view->groups[3].world, 0);
    EXPECT_EQ(view->groups[3].members.GetSize(), 1);

    // A group led by a building is emptied before a produced unit joins it.
    view->groups[3].members.SetSize(0);
    view->groups[3].members.Add(factory);
    // The same unit is produced again on purpose: the factory has to go and the unit has to be in
    // the group once, as its first member.
    view->OnUnitProduced(made, factory);
    EXPECT_EQ(view->groups[3].members.GetSize(), 1);
    EXPECT_EQ(view->groups[3].members[0], made);

    // A group of another world is emptied and takes the unit's world.
    CTestUnit* other = Made(34, 33);
    // Members of one group share a world. The unit is in world 0, so the earlier member is dropped
    // and the new unit is left alone in the group.
    view->groups[3].world = 2;
    view->OnUnitProduced(other, factory);
    EXPECT_EQ(view->groups[3].world, 0);
    EXPECT_EQ(view->groups[3].members.GetSize(), 1);

    // Recalled with two members or more and selected: the new unit joins the selection.
    view->RemoveFromSelection(nullptr);
    view->AddToSelection(made, 1, 0);
    view->AddToSelection(other, 1, 0);
    // The group is set up with one member while two units are selected. The third unit makes it
    // two in the group and three in the selection.
    view->groups[3].members.SetSize(0);
    view->groups[3].members.Add(made);
    // A chosen group is remembered as its number less 65536, here -65533, and this must match the
    // unit's group for the selection to grow as well.
    view->lastGroupKey = 3 - 65536;
    CTestUnit* third = Made(35, 33);
    view->OnUnitProduced(third, factory);
    EXPECT_EQ(Selected().size(), 3u);
    EXPECT_EQ(view->lastGroupKey, 3 - 65536);
}

TEST_F(Selection, GroupListsRoundTripAndSkipMissingMembers)
{
    CSelectionGroupList groups;
    groups.SetSize(3);
    groups[0].world = 2;
    groups[1].world = 7; // out of range: read back as none
    groups[2].world = 1;
    // SetSize makes two entries that hold no object, which stands for members that are gone. They
    // are saved as such and skipped on loading, so the group comes back with its world and no
    // members.
    groups[2].members.SetSize(2); // members whose objects are gone are saved as none
    CProductionGroupList production;
    production.SetSize(1);
    production[0].keys.Add(GroupKeyPair{77, 4});
    // A pair whose group is -1 has no number; it must survive the round trip as it is instead of
    // being dropped like an empty member.
    production[0].keys.Add(GroupKeyPair{78, -1});
    MemoryArchive archive;
    CArchive& out = archive.Writer();
    groups.Save(out);
    production.Save(out);
    out.WriteI32(0x7FFFFFFF).WriteI32(-1); // a group list that claims more groups than bytes follow
    CArchive& in = archive.Reader();
    CSelectionGroupList groupsBack;
    CProductionGroupList productionBack;
    // The archive holds no names or markers that the test could search for, so the lists have to
    // be read in the order in which they were written.
    groupsBack.Load(in);
    productionBack.Load(in);
    // Checked before the last list is read, which is meant to break the state.
    EXPECT_EQ(in.GetState(), kStreamOk);
    ASSERT_EQ(groupsBack.GetSize(), 3);
    EXPECT_EQ(groupsBack[0].world, 2);
    EXPECT_EQ(groupsBack[1].world, -1);
    EXPECT_EQ(groupsBack[2].world, 1);
    EXPECT_EQ(groupsBack[2].members.GetSize(), 0);
    ASSERT_EQ(productionBack.GetSize(), 1);
    ASSERT_EQ(productionBack[0].keys.GetSize(), 2);
    EXPECT_EQ(productionBack[0].keys[0].key, 77);
    EXPECT_EQ(productionBack[0].keys[0].group, 4);
    EXPECT_EQ(productionBack[0].keys[1].group, -1);
    CSelectionGroupList hostile;
    // The count of 2147483647 is followed by just four more bytes. Loading must report an error
    // and leave the list empty, not reserve room for what the count claims.
    hostile.Load(in);
    EXPECT_NE(in.GetState(), kStreamOk);
    EXPECT_EQ(hostile.GetSize(), 0);
}

} // namespace selection_test
