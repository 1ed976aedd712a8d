// The editor's resources, vegetation and texture-fill tools on a small world without a window: resources held
// within a byte with the total following, trees and stones scattered by the seeded generator as the drawing rules
// say, cells kept free by markers and cell bits, the removal rectangle, the fill with held classes, and the held
// left button reaching the tools.
#include "editor/editor.h"
#include "fixtures/map_fixture.h"
#include "fixtures/object_fixture.h"
#include "gameview/input.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/record_types.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace resource_vegetation_test {

// The world covers cells 0 to 31 in both directions. The grids reach further, so tests may read
// and write column kSize to prove that a tool stops at the world's edge.
constexpr int kSize = 32;
const char* const kNames[] = {"Oak", "Pine", "Fir", "Elm", "Ash", "Yew", "Palm", "Rock", "Boulder", "Pebble"};

class ResourceVegetation : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string types = "class 0 6\n";
        for (const char* name : kNames)
            types += std::string("record \"") + name + "\"\n" +
                     ParTypeWords(0x201, 24, (std::string("Meshes\\") + name).c_str(), {{14, "10"}});
        // The marker's class id differs from that of the plants and stones, and NameAt does not
        // report it: a cell with only a marker on it reads as empty.
        types += "record \"Marker\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
        InstallTestWorld(types);
        world.reset(MakeCurrentWorld(0, 0, kSize, kSize));
        world->border = 2;
        // The tests change editor globals such as EditorBrushSizeIndex and EditorTextureHold and
        // do not put them back, so the fixture resets the editor's state both before and after
        // each test.
        EditorResetState();
        view = std::make_unique<CEditorView>();
        // Trees: group 0 of seven names, group 2 of one; stones: group 1 of three.
        auto& trees = view->catalogue.trees;
        trees[0].count = 7;
        for (int k = 0; k < 7; ++k)
            trees[0].names[size_t(k)] = kNames[k];
        trees[2].count = 1;
        trees[2].names[0] = "Palm";
        auto& stones = view->catalogue.stones;
        stones[1].count = 3;
        stones[1].names[0] = "Rock", stones[1].names[1] = "Boulder", stones[1].names[2] = "Pebble";
    }
    void TearDown() override
    {
        view.reset();
        EditorResetState();
    }
    // The name of the passive object standing on the cell, "" when none, "*" when several.
    static std::string NameAt(int x, int y)
    {
        std::string found;
        ForEachInSector(x / kSectorSize, y / kSectorSize, [&](CGameObject* object) {
            // A sector holds more than one cell, so the object's own position has to be compared
            // too.
            if (object->GetCellX() == x && object->GetCellY() == y && IsKindOf(object->GetClassId(), kKindPassive)) {
                std::string name = "?";
                for (const char* n : kNames)
                    if (ParDatabase().FindId(n) == object->GetTypeId())
                        name = n;
                // A second object turns the name into "*" even when both have the same name, and
                // further ones leave it so. A passive object whose type is not in kNames counts as
                // "?".
                found = found.empty() ? name : "*";
            }
            return true;
        });
        return found;
    }
    static CMapObject* Place(const char* type, int x, int y)
    {
        // The result is null when the created object is not a CMapObject, so callers assert on it
        // before use.
        auto* object = dynamic_cast<CMapObject*>(CreateObjectByType(ParDatabase().FindId(type)));
        if (object)
            object->MoveToCell(x, y, 0, 0, 1);
        return object;
    }
    // Replaces the mode and range bits together and keeps the other tool flags. Passing a bare
    // mode therefore also clears a range chosen before.
    void Tool(uint32_t mode) { EditorToolFlags = (EditorToolFlags & ~uint32_t(kModeBits | kRangeBits)) | mode; }

    // Declared first so that it is destroyed last: members go in reverse order, and the world must
    // not outlive the map space it was made in.
    ScopedMapSpace map{2048};
    std::unique_ptr<CWorld> world;
    std::unique_ptr<CEditorView> view;
};

TEST_F(ResourceVegetation, ResourcesStayWithinAByteAndTheTotalFollows)
{
    DetailGrid.At(5, 5) = 200;
    DetailGrid.At(6, 5) = 30;
    // The cells above are written directly, past the tool, so the total is set by hand to match:
    // 200 + 30.
    view->resourceTotal = 230;
    view->rangeNear = 100;
    struct Case
    {
        int mode;
        int at55, at65, at75;
        uint32_t total;
    };
    // Add, add (capped at 255), remove, remove (floored at 0), mode 0 does nothing.
    const Case cases[] = {
        {1, 255, 130, 100, 485}, {1, 255, 230, 200, 685}, {2, 155, 130, 100, 385},
        {2, 55, 30, 0, 85},      {2, 0, 0, 0, 0},         {0, 0, 0, 0, 0},
    };
    // Each case starts from what the one before left, so their order matters. The rectangle's far
    // edges are exclusive, giving cells 5, 6 and 7 of row 5. In the first case 200 + 100 stops at
    // 255, and the total grows by what was really added: 230 + 55 + 100 + 100 = 485.
    for (const Case& c : cases) {
        EditorApplyResources(*view, *world, 5, 5, 8, 6, c.mode);
        EXPECT_EQ(DetailGrid.Get(5, 5), c.at55) << c.mode;
        EXPECT_EQ(DetailGrid.Get(6, 5), c.at65);
        EXPECT_EQ(DetailGrid.Get(7, 5), c.at75);
        EXPECT_EQ(view->resourceTotal, c.total);
    }
    // A rectangle hanging over the world's edge works on the world's part only.
    EditorApplyResources(*view, *world, kSize - 1, 0, kSize + 3, 1, 1);
    // Columns 31 to 34 were asked for, but only 31 belongs to the world, so the total rises from 0
    // by a single step of 100.
    EXPECT_EQ(DetailGrid.Get(kSize - 1, 0), 100);
    EXPECT_EQ(DetailGrid.Get(kSize, 0), 0);
    EXPECT_EQ(view->resourceTotal, 100u);
}

TEST_F(ResourceVegetation, SeededStonesFollowTheDrawingRules)
{
    Tool(kModeStones);
    view->stonesMask = 1 << 1;
    EditorBrushSizeIndex = 1; // every cell
    EditorRandom().state = 4242;
    EditorScatterVegetation(*view, *world, 2, 2, 10, 4);

    // The reference: the cells sector by sector, each with its density draw, group draw and name pick.
    CClassicRandom r;
    r.state = 4242;
    std::map<std::pair<int, int>, std::string> expected;
    // Rows 2 and 3 lie in the first row of sectors, so only sx runs. Columns 2 to 9 split into
    // 2-3, 4-7 and 8-9, and both rows of one sector are drawn before the next sector begins.
    for (int sx = 0; sx < 3; ++sx)
        for (int y = 2; y < 4; ++y)
            for (int x = std::max(2, sx * 4); x < std::min(10, sx * 4 + 4); ++x) {
                // The density and group draws cannot change the outcome here, with every cell
                // filled and one group chosen, but they must be taken or the name pick would use
                // the wrong number.
                r.Draw();
                r.Draw();
                // The step is 32767 / 3 = 10922, so a draw of 32766 or 32767 gives 3, one past the
                // last name, and falls back to name 0.
                int k = r.Draw() / (32767 / 3);
                expected[{x, y}] = view->catalogue.stones[1].names[size_t(k >= 3 ? 0 : k)];
            }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            auto it = expected.find({x, y});
            EXPECT_EQ(NameAt(x, y), it == expected.end() ? "" : it->second) << x << "," << y;
        }
}

TEST_F(ResourceVegetation, EveryFreeCellGetsOneAndMarkersAndMarkedCellsStayFree)
{
    Tool(kModeTrees);
    view->treesMask = (1 << 0) | (1 << 2);
    EditorBrushSizeIndex = 1;
    CMapObject* marker = Place("Marker", 6, 6);
    ASSERT_NE(marker, nullptr);
    CMapObject* old = Place("Rock", 7, 6);
    ASSERT_NE(old, nullptr);
    CellGrid.At(8, 6) |= 0x2000;
    EditorScatterVegetation(*view, *world, 0, 0, kSize, 10);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The rectangle starts at 0 and spans the full width, yet the world's outermost cells
            // stay empty. Row 10 is the exclusive lower edge.
            const bool inside = x >= 1 && x < kSize - 1 && y >= 1 && y < 10;
            const bool kept = (x == 6 || x == 8) && y == 6;
            const std::string name = NameAt(x, y);
            if (!inside || kept)
                EXPECT_EQ(name, "") << x << "," << y;
            else
                EXPECT_TRUE(name != "" && name != "*" && name != "?" && name != "Rock") << x << "," << y << " " << name;
        }
    EXPECT_TRUE((marker->flags & kGameObjectOnMap) != 0) << "the marker stays";
    EXPECT_FALSE((old->flags & kGameObjectOnMap) != 0) << "the stone made room";
    // The flags above are read through these pointers after the scatter, so the objects are
    // released only now.
    marker->Release();
    old->Release();

    // No group chosen: nothing is placed.
    Tool(kModeStones);
    view->stonesMask = 0;
    EditorScatterVegetation(*view, *world, 0, 12, kSize, 20);
    for (int x = 0; x < kSize; ++x)
        EXPECT_EQ(NameAt(x, 15), "") << x;

    // The removal rectangle leaves the world's last row and column.
    Tool(kModeTrees);
    EditorScatterVegetation(*view, *world, 0, 20, kSize, kSize);
    EditorRemoveVegetationRect(*view, *world, 0, 0, kSize + 5, 9);
    for (int x = 0; x < kSize - 1; ++x)
        EXPECT_EQ(NameAt(x, 4), "") << x;
    // Row 9 was planted by the first scatter and is the removal's exclusive lower edge.
    EXPECT_NE(NameAt(5, 9), "") << "below the rectangle";
}

TEST_F(ResourceVegetation, LargerTreeSizesPreferTheNamesFromTheFifthOn)
{
    Tool(kModeTrees);
    view->treesMask = 1;
    // Sizes 0 and 9 lie outside the slider and count as 1 and 4.
    struct Case
    {
        int size;
        bool onlyLate;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {9, true}};
    for (const Case& c : cases) {
        // The old world goes before its map space is reset. Every size then starts on an empty map
        // with the same seed, so only the size can make the difference.
        world.reset();
        ResetMapSpace(2048);
        world.reset(MakeCurrentWorld(0, 0, kSize, kSize));
        EditorBrushSizeIndex = c.size;
        EditorRandom().state = 1234;
        EditorScatterVegetation(*view, *world, 0, 0, kSize, kSize);
        std::map<std::string, int> seen;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (std::string name = NameAt(x, y); !name.empty())
                    ++seen[name];
        ASSERT_FALSE(seen.empty()) << c.size;
        int early = 0;
        // These are names 0 to 3 of group 0; Ash, Yew and Palm are names 4 to 6.
        for (const char* name : {"Oak", "Pine", "Fir", "Elm"})
            early += seen.count(name) ? seen[name] : 0;
        if (c.onlyLate)
            EXPECT_EQ(early, 0) << c.size;
        else
            EXPECT_GT(early, 0) << c.size;
        EXPECT_GT(seen["Ash"] + seen["Yew"] + seen["Palm"], 0) << c.size;
    }
}

TEST_F(ResourceVegetation, TheFillKeepsHeldClassesAndOtherwiseCoversTheMap)
{
    // No terrain: no tile fits, so the derivation after the fill keeps the classes as the fill left them.
    InstallTerrain(plat::Guid{}, TerrainSet());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            TerrainGrid.At(x, y) = uint8_t(0x80 | (x < 8 ? 1 : 3));
    EditorFillTexture(*world, 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(TerrainGrid.Get(x, y) & 7, 4) << "nothing held: every corner, " << x << "," << y;
        }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            TerrainGrid.At(x, y) = uint8_t(x < 8 ? 1 : 3);
    TerrainGrid.At(kSize, 3) = 2;
    // Zero means held: class 1 must survive the fill, while the other classes inside the world
    // become 5.
    EditorTextureHold[1] = 0;
    EditorFillTexture(*world, 5);
    EXPECT_EQ(TerrainGrid.Get(3, 3) & 7, 1) << "held";
    EXPECT_EQ(TerrainGrid.Get(20, 3) & 7, 5);
    EXPECT_EQ(CellGrid.Get(20, 3) & kCellKindMask, 1u) << "a sand cell's kind";
    EXPECT_EQ(TerrainGrid.Get(kSize, 3) & 7, 2) << "outside the world";
}

TEST_F(ResourceVegetation, TheHeldLeftButtonReachesResourcesAndVegetation)
{
    // These input globals are saved here and restored at the end. The checks between are EXPECTs,
    // which carry on after a failure, so the restore is still reached.
    const uint8_t savedInput = InputFlags, savedShift = KeyState[0x2A];
    InputFlags = 0x01;
    KeyState[0x2A] = 0;
    view->SetToolMode(kModeResources);
    view->brushSize = 3;
    view->rangeNear = 7;
    view->OnLButtonDown(0, 0);
    // A cell is 256 units wide, so this is the middle of cell 10. A brush of 3 covers cells 9 to
    // 11 both ways: 9 cells of 7 make the total of 63.
    view->OnDragMove(10 * 256 + 128, 10 * 256 + 128, InputFlags);
    EXPECT_EQ(DetailGrid.Get(9, 9), 7);
    EXPECT_EQ(DetailGrid.Get(11, 11), 7);
    EXPECT_EQ(DetailGrid.Get(12, 11), 0);
    EXPECT_EQ(view->resourceTotal, 63u);
    EXPECT_GE(EditorDirtyRect[0], EditorDirtyRect[2]) << "resources mark nothing dirty";

    view->SetToolMode(kModeTrees);
    view->treesMask = 1;
    EditorBrushSizeIndex = 1;
    // The button was pressed once, under the resources tool. Changing the mode is enough for the
    // next drag to plant trees.
    view->OnDragMove(20 * 256, 20 * 256, InputFlags);
    EXPECT_NE(NameAt(20, 20), "");
    EXPECT_NE(NameAt(19, 19), "");
    KeyState[0x2A] = 0x80;
    view->OnDragMove(20 * 256, 20 * 256, InputFlags);
    EXPECT_EQ(NameAt(20, 20), "") << "with Shift the button takes them away";
    EXPECT_EQ(NameAt(19, 19), "");
    InputFlags = savedInput;
    KeyState[0x2A] = savedShift;
}

} // namespace resource_vegetation_test
