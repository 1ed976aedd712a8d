// The objects page and the held-button tools on an editor started as the front end starts it: start and mark
// points placed, refused and moved, a start point with nowhere to go dropped, the placement object and the models
// its preview shows, and the held button over the map with and without Shift.
#include "editor/editor.h"
#include "fixtures/building_fixture.h"
#include "fixtures/editor_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/vfs_file.h"
#include "gameview/campaign_interface.h"
#include "gameview/front_end.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "gameview/interface_mode.h"
#include "gameview/placement_view.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/animated_button.h"
#include "ui/dialog.h"
#include "ui/window_manager.h"
#include "world/placement_marks.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace objects_page_test {

constexpr int kLeftShift = 0x2A;

std::string CatalogueTypes()
{
    std::string s = "class 0 6\n";
    s += "record \"StartMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
    s += "record \"PointMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "1"}});
    s += "record \"Palm\"\n" + ParTypeWords(0x201, 24, "Meshes\\Palm", {{14, "20"}, {21, "8"}});
    s += "record \"MidRock\"\n" + ParTypeWords(0x201, 24, "Meshes\\MidRock", {{14, "20"}});
    s += "record \"BigRock\"\n" + ParTypeWords(0x201, 24, "Meshes\\BigRock", {{14, "20"}});
    s += "class 2 1\n";
    s += "record \"Rover2\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Rover2", {{14, "100"}});
    return s;
}

// Every model loads; "Mid" and "Big" ones are 300 and 600 units across.
CMesh* LoadSizedMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    const int16_t size = std::strstr(name, "Big") ? 600 : std::strstr(name, "Mid") ? 300 : 100;
    for (int16_t& extent : mesh->extents)
        extent = size;
    return mesh;
}

// A building's model with a body of two by two cells.
CMesh* LoadSquareMesh(const char* name)
{
    auto* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    for (uint32_t& body : mesh->footprint)
        body = 0xCC00;
    return mesh;
}

class ObjectsPage : public SavedGameTest
{
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        InstallBuildingTestDatabase({}, CatalogueTypes());
        ASSERT_TRUE(WriteEditorCatalogue("Plant\r\n  Palm 20\r\nRover2\r\nStartMark\r\nPointMark\r\n"));
        WriteTestTerrainFile("teren2", MakeTestTerrain(3), TestGuid(0x7E, 2));
        view = StartEditorFromFrontEnd();
        ASSERT_NE(view, nullptr);
        world = GetSessionTables().worlds[0];
        SetCurrentViewLayer(0);
    }
    void TearDown() override
    {
        SetCurrentViewLayer(-1);
        EndEditorSession();
        SavedGameTest::TearDown();
    }
    // The markers of the mark-point type standing on the map.
    int MarkersAt(int x, int y)
    {
        int count = 0;
        ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
            count += object->GetTypeId() == view->catalogue.markPointType && object->GetCellX() == x &&
                     object->GetCellY() == y;
            return true;
        });
        return count;
    }
    CGameObject* Plant(const char* type, int x, int y)
    {
        CGameObject* object = CreateObjectOfType(ParDatabase().FindId(type), nullptr, true);
        if (object)
            object->MoveToCell(x, y, 0, 0, 1);
        return object; // the caller's reference
    }
    static bool OnMap(CGameObject* object) { return object && (object->flags & kGameObjectOnMap); }
    // The held left button over the cell's centre, with or without Shift.
    void Hold(int x, int y, bool shift)
    {
        InputFlags = 0x01;
        KeyState[kLeftShift] = shift ? 0x80 : 0;
        view->OnMouseHeld(x * 256 + 128, y * 256 + 128, 0);
        KeyState[kLeftShift] = 0;
        InputFlags = 0;
    }
    // A preview window where the interface would put one.
    CAnimButton* OpenPreview()
    {
        EXPECT_TRUE(LoadPanelLookSet());
        InterfaceFlags &= ~uint32_t(0x10);
        view->previewRect[0] = 500, view->previewRect[1] = 300, view->previewRect[2] = 600, view->previewRect[3] = 400;
        EditorCreatePreview(*view, 0x10000000);
        return EditorPreviewButton();
    }
    static std::string ModelName(CAnimButton* button, int slot)
    {
        CMesh* mesh = button->Model(slot);
        return mesh ? mesh->Name() : "-";
    }

    CEditorView* view = nullptr;
    CWorld* world = nullptr;
};

TEST_F(ObjectsPage, StartPointsStandOnlyOnDryOpenGroundOfUsableKinds)
{
    ASSERT_TRUE(world->Contains(30, 30));
    EditorToolFlags |= kToolStartPoints;
    view->startPointPlayer = 0;
    struct Case
    {
        const char* what;
        int x, y;
        void (*spoil)(int x, int y);
        int placed;
    };
    const Case cases[] = {
        {"under water", 30, 30, [](int x, int y) { LiquidGrid.At(x, y) = uint16_t(HeightGrid.Get(x, y) + 50); }, 0},
        {"too steep (kind 11)", 31, 30, [](int x, int y) { CellGrid.At(x, y) = (CellGrid.Get(x, y) & ~0xFu) | 11; }, 0},
        {"kind 12", 32, 30, [](int x, int y) { CellGrid.At(x, y) = (CellGrid.Get(x, y) & ~0xFu) | 12; }, 0},
        {"every passage closed", 33, 33,
         [](int x, int y) {
             CellGrid.At(x, y) &= ~0xF0u;
             CellGrid.At(x + 1, y) &= ~0x20u;
             CellGrid.At(x, y + 1) &= ~0x10u;
             CellGrid.At(x + 1, y + 1) &= ~0x40u;
             CellGrid.At(x - 1, y + 1) &= ~0x80u;
         },
         0},
        {"dry open ground", 36, 37, [](int, int) {}, 1},
    };
    for (const Case& c : cases) {
        c.spoil(c.x, c.y);
        EXPECT_EQ(EditorPlacePoint(*view, c.y * 65536 + c.x, 0), c.placed) << c.what;
    }
    int x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 37);
    ASSERT_NE(view->GetStartMarker(0), nullptr);
    EXPECT_EQ(view->GetStartMarker(0)->GetCellX(), 36) << "the one marker moved";
    EXPECT_EQ(EditorObjectListTexts(*view, 0, 0).size(), 1u);
}

TEST_F(ObjectsPage, AMovedMarkPointKeepsOneMarkerAndOneRow)
{
    ASSERT_GE(view->catalogue.markPointType, 0);
    EditorToolFlags = (EditorToolFlags & ~uint32_t(kToolStartPoints)) | kToolMarkPoints;
    view->pointIndex = 5;
    ASSERT_EQ(EditorPlacePoint(*view, 20 * 65536 + 20, 0), 1);
    ASSERT_EQ(EditorPlacePoint(*view, 31 * 65536 + 30, 0), 1);
    EXPECT_EQ(MarkersAt(20, 20), 0);
    EXPECT_EQ(MarkersAt(30, 31), 1);
    int x = 0, y = 0, z = 0, value = 0;
    ASSERT_NE(world->FindPoint(5, x, y, z, value), 0);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 31);
    view->pointIndex = 2;
    ASSERT_EQ(EditorPlacePoint(*view, 40 * 65536 + 40, 0), 1);
    const std::vector<std::string> rows = EditorObjectListTexts(*view, 3, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "translateEditorMarkPoint: 2 (40,40,0)") << "in number order";
    EXPECT_EQ(rows[1], "translateEditorMarkPoint: 5 (30,31,0)");
}

TEST_F(ObjectsPage, AStartPointWithNowhereToGoIsDroppedAndOneNearbyMoves)
{
    int x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    // Its cell flooded, a dry open cell beside it takes the point.
    LiquidGrid.At(x, y) = uint16_t(HeightGrid.Get(x, y) + 50);
    EXPECT_EQ(EditorFixStartPoint(*view, 0), 1);
    int nx = 0, ny = 0;
    ASSERT_TRUE(world->GetStartPoint(0, nx, ny));
    EXPECT_LE(std::abs(nx - x), 1);
    EXPECT_LE(std::abs(ny - y), 1);
    EXPECT_FALSE(nx == x && ny == y);
    EXPECT_EQ(EditorToolFlags & kToolStartPoints, 0u) << "the start-point mode is put back";

    // No cell of the map may take it.
    for (int cy = world->top; cy < world->bottom; ++cy)
        for (int cx = world->left; cx < world->right; ++cx) {
            CellGrid.At(cx, cy) |= 0x8;
            LiquidGrid.At(cx, cy) = uint16_t(HeightGrid.Get(cx, cy) + 50);
        }
    EXPECT_EQ(EditorFixStartPoint(*view, 0), 0);
    EXPECT_FALSE(world->GetStartPoint(0, x, y));
    EXPECT_EQ(view->GetStartMarker(0), nullptr);
}

TEST_F(ObjectsPage, PreviewDistancesGrowForBigNeutralObjects)
{
    CMesh::SetLoader(&LoadSizedMesh);
    CParDatabase& db = ParDatabase();
    for (const auto& [type, extra] : {std::pair{"Palm", 3.0f}, {"MidRock", 6.0f}, {"BigRock", 9.0f}}) {
        const int32_t id = db.FindId(type);
        ASSERT_NE(id, -1) << type;
        EXPECT_FLOAT_EQ(EditorPreviewDistance(id, true) - EditorPreviewDistance(id, false), extra) << type;
    }
}

TEST_F(ObjectsPage, ThePlacementObjectShowsItsPartsAndChoosingNothingBlanksThePreview)
{
    CAnimButton* button = OpenPreview();
    ASSERT_NE(button, nullptr);
    // A building named alone shows the parts it is built with; one with a further name exactly that one.
    view->SetToolMode(kModeObjects);
    EditorToolFlags &= ~uint32_t(kToolStartPoints | kToolMarkPoints | kToolArtefacts);
    view->objectCategory = 1;
    view->catalogue.lists[kListBuildings1] = {"Armed", "Armed # Gun2"};
    view->paletteEntry = 0;
    ASSERT_EQ(EditorCreateCursorObject(*view), 1);
    ASSERT_NE(view->heldObject, nullptr);
    const std::string armed = ModelName(button, 0), gun = ModelName(button, 1);
    EXPECT_NE(armed, "-");
    EXPECT_EQ(ModelName(button, 2), gun) << "slots 35 and 39 name the gun, 37 and 41 nothing";
    EXPECT_EQ(ModelName(button, 3), "-");
    view->paletteEntry = 1;
    ASSERT_EQ(EditorCreateCursorObject(*view), 1);
    EXPECT_NE(ModelName(button, 1), gun);
    EXPECT_NE(ModelName(button, 1), "-");
    EXPECT_EQ(ModelName(button, 2), "-");

    // A unit line: its parts in order, the model after "@" into the second-model slots.
    view->SetToolMode(kModeUnits);
    view->objectCategory = 2;
    view->catalogue.lists[kListUnits1 + 1] = {"Rover2 # Gun Nothing Gun2@Palm"};
    view->secondEntry = 0;
    EditorUpdatePreview(*view);
    EXPECT_NE(ModelName(button, 0), "-");
    EXPECT_EQ(ModelName(button, 1), gun);
    EXPECT_NE(ModelName(button, 2), "-") << "the unknown name is skipped";
    EXPECT_EQ(ModelName(button, 3), "-");
    EXPECT_NE(ModelName(button, 5), "-");

    // An artefact takes a brush of one cell; nothing chosen lets the object go and blanks the preview.
    view->SetToolMode(kModeObjects);
    EditorToolFlags |= kToolArtefacts;
    view->catalogue.lists[kListArtefacts] = {"Palm"};
    view->paletteEntry = 0;
    view->brushSize = 3;
    ASSERT_EQ(EditorCreateCursorObject(*view), 1);
    EXPECT_EQ(view->brushSize, 1);
    EditorToolFlags &= ~uint32_t(kToolArtefacts);
    view->paletteEntry = -1;
    EXPECT_EQ(EditorCreateCursorObject(*view), 0);
    EXPECT_EQ(view->heldObject, nullptr);
    EXPECT_EQ(button->Model(0), nullptr);
}

// Press and release of one click can both come between two ticks, so the tick never sees the button: the click
// still places the held building, with the button it was pressed with. The refusing outline stays to the map's
// edge band, where nothing is placed.
TEST_F(ObjectsPage, AClickBetweenTwoTicksPlacesTheHeldBuildingWhereItFits)
{
    view->SetToolMode(kModeObjects);
    EditorToolFlags &= ~uint32_t(kToolStartPoints | kToolMarkPoints | kToolArtefacts);
    view->objectCategory = 1;
    view->catalogue.lists[kListBuildings1] = {"Cannon"};
    CMesh::SetLoader(&LoadSquareMesh);
    view->OnListRow(0); // the row chosen in the page's list
    ASSERT_NE(view->heldObject, nullptr);
    const int32_t cannon = ParDatabase().FindId("Cannon");
    auto at = [&](int x, int y) {
        int count = 0;
        ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
            count += object->GetTypeId() == cannon && object->GetCellX() == x && object->GetCellY() == y;
            return true;
        });
        return count;
    };
    auto click = [&](int x, int y, bool shift) {
        SetGameViewCursorCell(x, y);
        GameStep(0); // the footprint follows the cursor
        InputFlags = 0x01;
        KeyState[kLeftShift] = shift ? 0x80 : 0;
        view->OnLButtonDown(0, 0);
        InputFlags = 0;
        KeyState[kLeftShift] = 0; // Shift let go before the button
        view->OnLButtonUp(0, 0);
        return at(x, y);
    };

    const int edge = world->left + 1;
    EXPECT_EQ(click(edge, 30, false), 0) << "the edge band refuses";
    EXPECT_EQ(view->placementRestart, 0);
    EXPECT_EQ(GetCellMarkAt(edge, 30, 0), kMarkFailed);
    EXPECT_EQ(click(30, 30, true), 0) << "pressed with Shift, which places nothing";
    EXPECT_EQ(view->placementRestart, 1);
    EXPECT_NE(GetCellMarkAt(30, 30, 0), kMarkFailed) << "the outline where it fits";
    EXPECT_EQ(click(30, 30, false), 1);
    EXPECT_EQ(click(40, 36, false), 1) << "the placement goes on with the next click";
}

// A building taken off the map with a Shift click frees its cells at once: the outline of the held building over
// them says it fits without waiting for the cursor to move.
TEST_F(ObjectsPage, RemovingABuildingUnderTheOutlineLetsTheHeldOneFitAtOnce)
{
    view->SetToolMode(kModeObjects);
    EditorToolFlags &= ~uint32_t(kToolStartPoints | kToolMarkPoints | kToolArtefacts);
    view->objectCategory = 1;
    view->catalogue.lists[kListBuildings1] = {"Cannon"};
    CMesh::SetLoader(&LoadSquareMesh);
    view->OnListRow(0);
    ASSERT_NE(view->heldObject, nullptr);
    auto moveTo = [&](int x, int y) {
        SetGameViewCursorCell(x, y);
        GameStep(0);
    };
    moveTo(30, 30);
    InputFlags = 0x01;
    view->OnLButtonDown(0, 0);
    InputFlags = 0;
    view->OnLButtonUp(0, 0);
    CGameObject* placed = nullptr;
    const int32_t cannon = ParDatabase().FindId("Cannon");
    ForEachInSector(30 / kSectorSize, 30 / kSectorSize, [&](CGameObject* object) {
        if (object->GetTypeId() == cannon && object->GetCellX() == 30 && object->GetCellY() == 30)
            placed = object;
        return true;
    });
    ASSERT_NE(placed, nullptr);
    moveTo(31, 30);
    moveTo(30, 30);
    ASSERT_EQ(view->placementRestart, 0) << "the cells are taken";

    placed->AddRef(); // ours, while it leaves the map
    KeyState[kLeftShift] = 0x80;
    view->ClickObject(placed);
    KeyState[kLeftShift] = 0;
    EXPECT_FALSE(OnMap(placed));
    EXPECT_EQ(view->placementRestart, 1) << "the outline fits where the building stood";
    placed->Release();
}

// The cursor of a placement tool without an outline marks its cells as taken while something stands there.
TEST_F(ObjectsPage, TheUnitCursorShowsWhetherItsCellIsTaken)
{
    CGameObject* palm = Plant("Palm", 30, 30);
    ASSERT_TRUE(OnMap(palm));
    view->SetToolMode(kModeUnits);
    view->brushSize = 1;
    struct Case
    {
        int x, y, restart, mark;
    } cases[] = {{30, 30, 0, 2}, {34, 34, 1, 1}};
    for (const Case& c : cases) {
        SetGameViewCursorCell(c.x, c.y);
        GameStep(0);
        EXPECT_EQ(view->placementRestart, c.restart) << c.x;
        EXPECT_EQ(GetCellMarkAt(c.x, c.y, 0), c.mark) << c.x;
    }
    palm->Release();
}

// As the player does it: the neutral list's start points (or mark points), a row, then clicks on the map. Neither
// has a placement outline, so nothing but the click itself may decide (a forced "placement restart" hid this).
TEST_F(ObjectsPage, AClickOnTheMapPlacesTheChosenStartPointOrMarkPoint)
{
    auto click = [&](int x, int y) {
        SetGameViewCursorCell(x, y);
        GameStep(0);
        InputFlags = 0x01;
        view->OnLButtonDown(0, 0);
        InputFlags = 0;
        view->OnLButtonUp(0, 0);
    };
    view->SetToolMode(kModeObjects);
    EditorChooseRace(*view, 3);
    EditorChooseKind(*view, 0); // start points
    ASSERT_TRUE(EditorToolFlags & kToolStartPoints);
    view->OnListRow(0);
    ASSERT_EQ(view->startPointPlayer, 0);
    click(36, 37);
    int x = 0, y = 0;
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 37);
    click(40, 33);
    ASSERT_TRUE(world->GetStartPoint(0, x, y));
    EXPECT_EQ(x, 40) << "the next click moves it again";

    EditorChooseKind(*view, 3); // markers
    ASSERT_TRUE(EditorToolFlags & kToolMarkPoints);
    view->pointIndex = 2;
    click(22, 24);
    EXPECT_EQ(MarkersAt(22, 24), 1);
}

TEST_F(ObjectsPage, TheHeldButtonDigsTunnelsAndWithShiftFillsAndTakesATreeWhateverTheTool)
{
    view->SetToolMode(kModeTunnels);
    view->tunnelTextureMask = 1;
    view->brushSize = 1;
    Hold(40, 40, false);
    EXPECT_NE(CellGrid.Get(40, 40) & kCellTunnelLevel, 0u) << "the left button digs";
    Hold(40, 40, true);
    EXPECT_EQ(CellGrid.Get(40, 40) & kCellTunnelLevel, 0u) << "with Shift it fills";

    view->SetToolMode(kModeTextures);
    CGameObject* palm = Plant("Palm", 44, 44);
    ASSERT_TRUE(OnMap(palm));
    Hold(44, 44, true);
    EXPECT_FALSE(OnMap(palm));
    palm->Release();

    // Over a view of the tunnel layer only the tunnel tool works.
    SetActiveViewPane(0);
    SetViewLayer(0, 0);
    for (int& side : EditorDirtyRect)
        side = 0;
    Hold(50, 50, false);
    EXPECT_EQ(EditorDirtyRect[2], 0) << "the texture tool did nothing";
    view->SetToolMode(kModeTunnels);
    Hold(50, 50, false);
    EXPECT_NE(CellGrid.Get(50, 50) & kCellTunnelLevel, 0u) << "the tunnel tool digs";
    SetViewLayer(1, 0);
}

} // namespace objects_page_test
