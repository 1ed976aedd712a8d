// The editor's keys on a small world without a window: the editor rows of the shortcut table queue their
// commands or act at once, other keys are left to the interface, and Escape and the rotate key act on the tools.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "gameview/input.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "vehicles/order.h"
#include "world/placement.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace editor_keys_test {

constexpr int kLeftShift = 0x2A, kLeftAlt = 0x38;

// The view is built last in SetUp and destroyed first in TearDown, so its constructor starts from
// reset editor globals and nothing it leaves in them reaches the next test.
class EditorKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string types = "class 0 6\n";
        types += "record \"Truck\"\n" + ParTypeWords(0x10C00101, 49, "Meshes\\Truck", {{31, "40"}, {32, "40"}});
        InstallTestWorld(types);
        world.reset(MakeCurrentWorld(0, 0, 64, 64));
        EditorResetState();
        for (uint8_t& key : KeyState)
            key = 0;
        view = std::make_unique<CEditorView>();
    }
    void TearDown() override
    {
        view.reset();
        EditorResetState();
        for (uint8_t& key : KeyState)
            key = 0;
    }
    static std::vector<std::pair<int, int>> Queued()
    {
        // Reads the slots in array order and skips those without an order, so an empty result
        // means that nothing is queued.
        std::vector<std::pair<int, int>> queued;
        for (const EditorCommandSlot& slot : EditorCommandQueue)
            if (slot.order)
                queued.push_back({slot.order->code, slot.order->value});
        return queued;
    }

    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
    std::unique_ptr<CEditorView> view;
};

TEST_F(EditorKeys, EditorRowsQueueTheirCommandsAndOtherKeysAreLeft)
{
    struct Case
    {
        const char* what;
        int key, modifier, used;
        std::vector<std::pair<int, int>> queued;
    };
    // The return value and the queue are checked separately because they can differ: Alt+N counts
    // as used, yet it queues nothing.
    const std::vector<Case> cases = {
        {"4: the Constance brush", 0x05, 0, 1, {{306, 8}}},
        {"5: the Random brush", 0x06, 0, 1, {{306, 2}}},
        {"0: the Enlarge brush", 0x0B, 0, 1, {{306, 6}}},
        {"A: the altitude mode", 0x1E, 0, 1, {{305, 0x200}}},
        {"T: the texture mode", 0x14, 0, 1, {{305, 0x100}}},
        {"R: the resources mode", 0x13, 0, 1, {{305, 0x40}}},
        {"2: the next texture", 0x03, 0, 1, {{313, 0}}},
        {"3: trash on or off", 0x04, 0, 1, {{301, 0}}},
        {"+: the range up", 0x4E, 0, 1, {{315, 0}}},
        {"A with Shift: no editor row", 0x1E, kLeftShift, 0, {}},
        {"I: no editor row", 0x17, 0, 0, {}},
        {"Alt+N: the menu's New, no command", 0x31, kLeftAlt, 1, {}},
    };
    for (const Case& c : cases) {
        EditorClearCommandQueue();
        // Modifier 0 means none. The clearing line below then writes KeyState[0], which no case
        // uses.
        if (c.modifier)
            KeyState[c.modifier] = 0x80;
        EXPECT_EQ(view->OnKeyDown(c.key, 0), c.used) << c.what;
        KeyState[c.modifier] = 0;
        EXPECT_EQ(Queued(), c.queued) << c.what;
    }
    EditorClearCommandQueue();
    // The second argument 0x80 marks a repeat. The key still returns 1, so it is not passed on,
    // but holding it down does not fill the queue.
    EXPECT_EQ(view->OnKeyDown(0x05, 0x80), 1) << "a repeat";
    EXPECT_TRUE(Queued().empty());
    for (int i = 0; i < 6; ++i)
        view->OnKeyDown(0x4E, 0);
    EXPECT_EQ(Queued().size(), 5u) << "the sixth finds no slot";
    EditorClearCommandQueue();
}

TEST_F(EditorKeys, KeysThatActAtOnce)
{
    // The heights run from 8000 to 8063, a span of 63. The fit centres that span in the band, so
    // the lowest cell lands on 768 + 5888 / 2 = 3712.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            HeightGrid.At(x, y) = uint16_t(8000 + x);
    EXPECT_EQ(view->OnKeyDown(0x19, 0), 1) << "P fits the heights";
    EXPECT_EQ(HeightGrid.Get(0, 0), 768 + (5951 - 63) / 2);

    // The value 3 differs from the index the view starts with, so the check below shows that the
    // key took it from the view. No tick runs here: size and tab change inside OnKeyDown, while
    // the commands queued by the three keys are dropped at the end.
    view->altitudeSizeIndex = 3;
    view->OnKeyDown(0x1E, 0);
    EXPECT_EQ(EditorBrushSizeIndex, 3) << "the altitude size index comes back at once";
    EXPECT_EQ(view->currentPage, 1) << "the altitudes tab follows";
    view->OnKeyDown(0x14, 0);
    EXPECT_EQ(view->currentPage, 0) << "T: the textures tab";
    view->OnKeyDown(0x13, 0);
    EXPECT_EQ(view->currentPage, 5) << "R: tab 5";
    EditorClearCommandQueue();
}

TEST_F(EditorKeys, RotatingTurnsAPickedVehicleAQuarterAndElseThePlacement)
{
    auto* truck = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId("Truck")));
    ASSERT_NE(truck, nullptr);
    truck->MoveToCell(20, 21, 0, 192, 1);
    view->SetPickedObject(truck);
    // A full turn is 256 steps and a quarter is 64, so the truck's 192 becomes 256 and wraps to 0.
    // The next press gives 64. The cell must stay the same.
    EXPECT_EQ(view->OnKeyDown(0x9C, 0), 1);
    EXPECT_EQ(truck->GetDirection(), 0);
    EXPECT_EQ(truck->GetCellX(), 20);
    EXPECT_EQ(truck->GetCellY(), 21);
    view->OnKeyDown(0x9C, 0);
    EXPECT_EQ(truck->GetDirection(), 64);

    // Escape lets the picked object go; the rotate key then turns the objects tool.
    EXPECT_EQ(view->OnKeyDown(1, 0), 1);
    EXPECT_EQ(view->pickedObject, nullptr);
    view->SetToolMode(kModeObjects);
    // The placement has four rotations, 0 to 3, so one more turn from 3 wraps to 0.
    view->rotation = 3;
    view->OnKeyDown(0x9C, 0);
    EXPECT_EQ(view->rotation, 0);
    view->SetToolMode(kModeTextures);
    view->OnKeyDown(0x9C, 0);
    EXPECT_EQ(view->rotation, 0) << "other tools place nothing that turns";
    truck->Release();
}

TEST_F(EditorKeys, EscapeStartsANewBridgeLine)
{
    view->objectSizeIndex = 1;
    view->SetToolMode(kModeBridges);
    // Both flags start at the opposite of the expected value, so the checks fail if CancelTool
    // leaves either one alone.
    view->linePlacementActive = 0;
    view->placementRestart = 1;
    view->CancelTool();
    EXPECT_EQ(view->GetPlacement().GetKind(), kPlaceNarrowBridge);
    EXPECT_EQ(view->linePlacementActive, 1);
    EXPECT_EQ(view->placementRestart, 0);
}

} // namespace editor_keys_test
