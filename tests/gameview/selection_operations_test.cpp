// The side panel's selection operations: choosing one object or one entry (dead entries do not count), the
// look-at operations that move the current camera view, and the tab of the side panel.
#include "fixtures/selection_fixture.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/interface_mode.h"
#include "panels/panel_services.h"
#include "scene/camera/camera_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace selection_operations_test {

// Calls the view's selection and look-at operations directly and checks their effect in three
// places: the selection slot of world 0, the first camera's state and the recorded state of the
// side panel. Each test places its own units for the local side or a foreign one, and later steps
// build on the selection or camera position that earlier ones left. Many checks show that a
// refused call changes nothing, so they rely on the value set just before.
class Operations : public SelectionTest
{
protected:
    std::vector<CRefPersistentObject*> Selected() const
    {
        // A selection without members has no slot, so a null slot gives an empty list.
        std::vector<CRefPersistentObject*> out;
        if (CObjectArray* slot = view->GetSelectionSlot(0))
            for (CRefPersistentObject* entry : *slot)
                out.push_back(entry);
        return out;
    }
};

TEST_F(Operations, EntriesCountLiveMembersOnly)
{
    std::vector<CTestUnit*> u;
    for (int i = 0; i < 4; ++i) {
        u.push_back(Unit(firstPart, 30 + i, 34));
        view->AddToSelection(u.back(), 1, 0);
    }
    // Leaves u[0], u[2] and u[3] as the live members, so entry 1 is u[2] at column 32 and entry 2
    // is u[3], while the dead unit keeps its place in the stored list.
    u[1]->flags &= ~uint32_t(kGameObjectInitialized);
    view->LookAtSelectionEntry(1);
    EXPECT_NEAR(CameraStateTable[0].x, 32, 1.0) << "the second live member is the third stored";
    view->SelectSelectionEntry(2);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{u[3]});
    view->SelectSelectionEntry(5);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{u[3]}) << "no such entry: nothing changes";
}

TEST_F(Operations, SelectObjectAddsTogglesAndRefusesForeignObjects)
{
    CTestUnit* a = Unit(firstPart, 30, 30);
    CTestUnit* b = Unit(firstPart, 31, 30);
    CTestUnit* foe = Unit(secondPart, 32, 30);
    view->SelectObject(foe, 0, 0, 0);
    EXPECT_TRUE(Selected().empty()) << "only the local player's objects";
    view->SelectObject(a, 0, 0, 0);
    // The third argument adds to the selection instead of replacing it; the fourth, used below,
    // takes out an object that is already selected.
    view->SelectObject(b, 0, 1, 0);
    EXPECT_EQ(Selected(), (std::vector<CRefPersistentObject*>{a, b}));
    view->SelectObject(a, 0, 0, 1);
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{b});
    GetPanelState().sidePanelExists = true;
    view->currentTab = 2;
    // The flags are global, so they are saved here and put back once both cases, hidden and shown,
    // have run.
    const uint32_t flags = InterfaceFlags;
    InterfaceFlags &= ~uint32_t(kIfSidePanel);
    const int32_t shown = GetPanelState().shownTab;
    view->SelectObject(b, 1, 0, 0);
    EXPECT_EQ(GetPanelState().shownTab, shown) << "a hidden side panel is left alone";
    InterfaceFlags |= kIfSidePanel;
    view->SelectObject(b, 1, 0, 0);
    InterfaceFlags = flags;
    EXPECT_EQ(Selected(), std::vector<CRefPersistentObject*>{b});
    EXPECT_EQ(GetPanelState().shownTab, 2) << "the remembered tab is shown again";
    view->SetPanelTab(4);
    // Taken after the first call, which may show the page, so that just the repeated call is
    // measured.
    const int32_t shows = GetPanelState().tabShows;
    view->SetPanelTab(4);
    EXPECT_EQ(GetPanelState().tabShows, shows) << "the page shown already is not shown again";
}

TEST_F(Operations, LookingAtCellsObjectsAndOrderTargets)
{
    view->LookAtCell(40, 38, 1);
    EXPECT_NEAR(CameraStateTable[0].x, 40, 1.0);
    EXPECT_NEAR(CameraStateTable[0].y, 38, 1.0);
    EXPECT_EQ(CameraStateTable[0].tunnelView, 1) << "the view switches to the cell's layer";
    CTestUnit* foe = Unit(secondPart, 30, 30);
    view->LookAtObject(foe);
    EXPECT_NEAR(CameraStateTable[0].x, 40, 1.0) << "only own objects";
    view->LookAtAnyObject(foe);
    EXPECT_NEAR(CameraStateTable[0].x, 30, 1.0);
    EXPECT_EQ(CameraStateTable[0].tunnelView, 0);

    CTestUnit* own = Unit(firstPart, 36, 36);
    view->AddToSelection(own, 1, 0);
    // The unit has no orders and no platoon. It stands at column 36 while the camera is still at
    // 30, so a wrong jump to the unit would be noticed.
    view->LookAtOrderTarget(0);
    EXPECT_NEAR(CameraStateTable[0].x, 30, 1.0) << "an index beyond the pending orders does nothing";
    view->LookAtPlatoon(0);
    EXPECT_NEAR(CameraStateTable[0].x, 30, 1.0) << "no platoon";
    view->LookAtFirstSelected();
    EXPECT_NEAR(CameraStateTable[0].x, 36, 1.0);
}

} // namespace selection_operations_test
