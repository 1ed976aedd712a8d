// The editor's map actions on a small world without a window: the brush stroke from press to release, the
// button released over a cell refreshes what the held button changed and ends tunnel lines; a click on an object
// picks, unpicks or, with Shift, deletes.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "gameview/input.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "world/placement.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace map_actions_test {

constexpr int kLeftShift = 0x2A;

class MapActions : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string types = "class 0 6\n";
        types += "record \"Truck\"\n" + ParTypeWords(0x10C00101, 49, "Meshes\\Truck", {{31, "40"}, {32, "40"}});
        types += "record \"Marker\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
        InstallTestWorld(types);
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        world->border = 2;
        EditorResetState();
        KeyState[kLeftShift] = 0;
        view = std::make_unique<CEditorView>();
    }
    void TearDown() override
    {
        view.reset();
        EditorResetState();
        KeyState[kLeftShift] = 0;
    }
    CMapObject* Place(const char* type, int x, int y)
    {
        auto* object = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId(type)));
        if (object)
            object->MoveToCell(x, y, 0, 0, 1);
        return object;
    }
    static bool OnMap(CGameObject* object) { return (object->flags & kGameObjectOnMap) != 0; }
    // The view's click hands over a reference of its own.
    void Click(CGameObject* object, bool shift)
    {
        KeyState[kLeftShift] = shift ? 0x80 : 0;
        view->ClickObject(object);
        KeyState[kLeftShift] = 0;
    }

    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
    std::unique_ptr<CEditorView> view;
};

TEST_F(MapActions, TheReleasedButtonRefreshesTheHeldEditsOnce)
{
    HeightGrid.At(30, 30) = 8000;
    EditorDirtyRect[0] = 28, EditorDirtyRect[1] = 28, EditorDirtyRect[2] = 33, EditorDirtyRect[3] = 33;
    view->ApplyToolAt(30, 30);
    EXPECT_LE(HeightGrid.Get(30, 30), 6719) << "the field is fitted into its band";
    EXPECT_EQ(EditorDirtyRect[0], 1000);
    EXPECT_EQ(EditorDirtyRect[2], 0);
    EXPECT_EQ(view->cursorCellX, 30);
    EXPECT_NE(CellGrid.Get(28, 28) & 0xF0, 0u) << "the passages were derived again";
}

TEST_F(MapActions, ATunnelLineWithOneLookGetsThatLookForTheRace)
{
    EditorToolFlags = (EditorToolFlags & ~uint32_t(kModeBits)) | kModeTunnels;
    view->tunnelTextureMask = 1 << 5;
    view->tunnelRace = 2;
    view->tunnelWidth = 0;
    view->linePlacementActive = 1;
    view->GetPlacement().BeginNarrowTunnel(2);
    view->pressedButtons = 1;
    view->ApplyToolAt(20, 20);
    EXPECT_EQ(TunnelGrid.Get(22, 20), 64) << "the line's start only";
    view->pressedButtons = 2;
    view->ApplyToolAt(26, 20);
    EXPECT_EQ(TunnelGrid.Get(22, 20), 64) << "with Shift the button does not end the line";
    view->pressedButtons = 1;
    view->GetPlacement().Update(26, 20, 0, 0, 0); // the cursor's way there, as the tick follows it
    view->ApplyToolAt(26, 20);
    // The ends take the drawn look, the cells between vary it within the race's group of 16.
    EXPECT_EQ(TunnelGrid.Get(20, 20), 5 + 16 * 2);
    EXPECT_EQ(TunnelGrid.Get(26, 20), 5 + 16 * 2);
    for (int x = 21; x <= 25; ++x)
        EXPECT_EQ(TunnelGrid.Get(x, 20) / 16, 2) << x;
    EXPECT_EQ(TunnelGrid.Get(27, 20), 64);
    EXPECT_EQ(view->linePlacementActive, 1);
    EXPECT_EQ(view->GetPlacement().GetKind(), kPlaceNarrowTunnel) << "the next line begins";
}

// The brush works only between a press over the map and its release: not for the pointer merely passing (the
// hover call, which carries no point), not for a button pressed elsewhere and held onto the map, and not after
// the release even while the button still reads as held.
TEST_F(MapActions, TheBrushStrokeRunsFromThePressOverTheMapToItsRelease)
{
    const uint8_t savedInput = InputFlags;
    view->SetToolMode(kModeResources);
    view->brushSize = 1;
    view->rangeNear = 5;
    auto held = [&](int x, int y) {
        view->OnDragMove(x * 256 + 128, y * 256 + 128, InputFlags);
        return int(DetailGrid.Get(x, y));
    };

    InputFlags = 0;
    view->OnDragMove(0, 0, InputFlags);
    EXPECT_EQ(DetailGrid.Get(0, 0), 0) << "hovering";
    EXPECT_EQ(held(10, 10), 0) << "hovering over a cell";
    InputFlags = 0x01;
    EXPECT_EQ(held(11, 10), 0) << "held, but pressed over a window";

    view->OnLButtonDown(0, 0);
    EXPECT_EQ(view->pressedButtons, 1);
    EXPECT_EQ(held(12, 10), 5);
    EXPECT_EQ(held(13, 10), 5) << "the stroke goes on while the button is held";
    InputFlags = 0;
    view->OnLButtonUp(0, 0);
    EXPECT_EQ(view->pressedButtons, 0);
    InputFlags = 0x01; // a release that the button state has not caught up with
    EXPECT_EQ(held(14, 10), 0) << "the release ended the stroke";

    // With the right button held a press is no stroke, as the tick has it.
    InputFlags = 0x03;
    view->OnLButtonDown(0, 0);
    EXPECT_EQ(view->pressedButtons, 0);
    EXPECT_EQ(held(15, 10), 0);
    InputFlags = savedInput;
}

TEST_F(MapActions, ClicksPickAndUnpickAndWithShiftDelete)
{
    CMapObject* truck = Place("Truck", 20, 20);
    ASSERT_NE(truck, nullptr);
    Click(truck, false);
    EXPECT_EQ(view->pickedObject, truck);
    Click(truck, false);
    EXPECT_EQ(view->pickedObject, nullptr) << "a second click unpicks";

    Click(truck, true);
    EXPECT_TRUE(OnMap(truck)) << "outside the placement tools Shift deletes nothing";
    view->SetToolMode(kModeObjects);
    Click(truck, false);
    Click(truck, true);
    EXPECT_FALSE(OnMap(truck));
    EXPECT_EQ(view->pickedObject, nullptr);

    // A start point's marker stays; a mark point's marker goes with its point.
    CMapObject* start = Place("Marker", 30, 30);
    CMapObject* mark = Place("Marker", 40, 41);
    ASSERT_TRUE(start && mark);
    view->SetStartMarker(0, start);
    world->SetNamedPoint(7, 12, 12, 0, 0);
    world->SetNamedPoint(9, 40, 41, 0, 0);
    Click(start, true);
    EXPECT_TRUE(OnMap(start));
    Click(mark, true);
    EXPECT_FALSE(OnMap(mark));
    int x = 0, y = 0, layer = 0, value = 0;
    EXPECT_EQ(world->FindPoint(9, x, y, layer, value), 0) << "the point is gone";
    EXPECT_NE(world->FindPoint(7, x, y, layer, value), 0) << "others stay";
    for (CGameObject* object :
         {static_cast<CGameObject*>(truck), static_cast<CGameObject*>(start), static_cast<CGameObject*>(mark)})
        object->Release();
}

} // namespace map_actions_test
