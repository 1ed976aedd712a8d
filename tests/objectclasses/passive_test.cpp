/*
 * Places scenery, containers and bridge pieces on the test world and checks what they write into
 * the cell, floor and occupancy grids, and that removal gives the ground back. Put() sets a piece
 * on a cell at ground level, while Bridge() also takes a deck height and an end code. Both keep
 * the piece in the fixture's list, which takes it off the map and releases it after the test.
 * Objects the game code makes itself, such as remains, emitters and pieces read from text lines,
 * are not in that list, so the tests remove them by hand. Further tests cover sight, approach and
 * docking, the saved and text forms, and mesh points.
 */
#include "fixtures/memory_archive.h"
#include "foundation/math_tables.h"
#include "foundation/string.h"
#include "objectclasses/passive_fixture.h"
#include "objectclasses/piece_joining.h"
#include "objects/object_lines.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace passive_test {

using PassiveObjectTest = PassiveTest;

// What a variation can change. The comparison is exact, floats included, so two placements are
// equal only if the same draws were made from the same input.
struct Looks
{
    uint8_t direction;
    float scale;
    CPoint3 position;
    bool operator==(const Looks&) const = default;
};

Looks LooksOf(const CPassive& piece)
{
    return Looks{piece.orientation[kDirection], piece.scale, piece.position};
}

TEST_F(PassiveObjectTest, TheVariationDependsOnlyOnTheCell)
{
    // Sloping ground gives neighbouring cells different heights, so the height checks depend on
    // where in the cell the tree ends up.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            HeightGrid.At(20 + x, 20 + y) = uint16_t(2048 + 7 * x + 3 * y);
    // The same cell twice, with different given directions, and again after the first left the map.
    CPassive* a = Put("Tree", 21, 22, 0);
    const Looks first = LooksOf(*a);
    a->RemoveFromMap(1);
    CPassive* b = Put("Tree", 21, 22, 77);
    EXPECT_EQ(LooksOf(*b), first);

    // The first draws by hand for (21, 22): h = 23 * 21 + 22 = 505, p = 249.
    const int32_t h = 505;
    // 249 is 505 modulo 256. The given directions 0 and 77 play no part in the draw.
    EXPECT_EQ(first.direction, RandomByteTable[249]);
    const int32_t d = first.direction;
    // The direction already drawn goes into the next index, so the order of the draws matters. The
    // scale then lies between 0.5 (table value 0) and 1.0 (table value 255).
    const float s = float(RandomByteTable[size_t((h + d + h * d) % 255)]) / 255.0f;
    EXPECT_FLOAT_EQ(first.scale, (s + 1.0f) * 0.5f);
    // The cell's centre is 21 * 256 + 128 = 5504, and the draw moves it by -64 to +64, so x stays
    // within 5440 to 5568, inside the cell.
    const int32_t x = 21 * 256 + 128 + RandomByteTable[249] * 128 / 255 - 64;
    EXPECT_EQ(first.position.x, x);
    EXPECT_GE(first.position.y, 22 * 256 + 64);
    EXPECT_LE(first.position.y, 22 * 256 + 192);
    // Sunk by at most half of the table's first height (90) below the ground under it.
    CPoint3 ground = first.position;
    // Taken at the displaced point, not at the cell's centre, since on a slope the two differ.
    const int32_t groundZ = GetTerrainHeight(ground);
    EXPECT_LE(first.position.z, groundZ);
    EXPECT_GE(first.position.z, groundZ - 45);

    // Another cell looks different; a type without variation keeps what it was given.
    CPassive* c = Put("Tree", 22, 21, 0);
    EXPECT_NE(LooksOf(*c), first);
    CPassive* stone = Put("Stone", 25, 25, 64);
    EXPECT_EQ(stone->orientation[kDirection], 64);
    EXPECT_EQ(stone->scale, 1.0f);
    EXPECT_EQ(stone->position.x, 25 * 256 + 128);
}

TEST_F(PassiveObjectTest, AFootprintTakesItsTableHeightsTurnedByTheQuarterTurn)
{
    struct Case
    {
        uint8_t direction;
        // Once turned, the footprint is anchored at its top left again, so a 2 by 2 piece at
        // direction 0 reads entry 4i + 1 - j: cell (0, 0) gives entry 1, height 10, and cell (1,
        // 0) gives entry 5, height 50.
        int32_t heights[2][2]; // [row j][column i] of the 2 by 2 footprint
    };
    // The model's cells 0, 1, 4 and 5 (heights 0, 10, 40, 50) turned as the mesh turns its footprint: a
    // quarter turn is the model as it stands.
    const Case cases[] = {
        {0, {{10, 50}, {0, 40}}}, {64, {{0, 10}, {40, 50}}}, {128, {{40, 0}, {50, 10}}}, {192, {{50, 40}, {10, 0}}}};
    for (const Case& c : cases) {
        CPassive* hutObject = Put("Hut", 30, 30, c.direction);
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < 2; ++i) {
                EXPECT_EQ(CellOccupancy(CellGrid.Get(30 + i, 30 + j), 0), kOccupancyStructure);
                // Table heights are added to the ground: at direction 0 the top left cell has its
                // floor at 2048 + 10 = 2058.
                EXPECT_EQ(FloorGrid.Get(0, 30 + i, 30 + j), 2048 + c.heights[j][i])
                    << "direction " << int(c.direction) << " cell " << i << "," << j;
            }
        // One column past the footprint, to show that it spreads no further than its two cells.
        EXPECT_EQ(CellOccupancy(CellGrid.Get(32, 30), 0), 0);
        hutObject->RemoveFromMap(1);
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < 2; ++i) {
                EXPECT_EQ(CellOccupancy(CellGrid.Get(30 + i, 30 + j), 0), 0);
                EXPECT_EQ(FloorGrid.Get(0, 30 + i, 30 + j), 2048);
            }
    }
    // Moving it frees the old cells; after a load the world registers it again and it takes its cells back.
    CPassive* moved = Put("Hut", 30, 30, 64);
    // The hut now covers columns 34 and 35, rows 30 and 31, clear of the cells it left.
    EXPECT_EQ(moved->Relocate(34, 30, 0, 64), 1);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(30, 30), 0), 0);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(35, 31), 0), kOccupancyStructure);
    // Wiped by hand to stand for a grid that doesn't know the hut yet; registering must write the
    // occupancy again without a new placement.
    CellGrid.At(35, 31) = WithCellOccupancy(CellGrid.Get(35, 31), 0, 0);
    moved->RegisterOnMap();
    EXPECT_EQ(CellOccupancy(CellGrid.Get(35, 31), 0), kOccupancyStructure);
    EXPECT_EQ(FloorGrid.Get(0, 35, 31), 2048 + 50);
    moved->RemoveFromMap(1);

    // A full 4 by 4 footprint reads the table as T[4i + 3 - j], T[4j + i], T[4(3 - i) + j], T[4(3 - j) + 3 - i].
    CMesh* full = new CMesh("Full");
    // Only word 1 of the footprint is filled. The table entries below hold their own index, so a
    // returned height tells directly which entry was read.
    full->footprint[1] = 0xFFFF;
    for (int k = 0; k < 16; ++k)
        full->heightProfile.push_back(uint16_t(k));
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(MeshCellHeight(full, i, j, 0), 4 * i + 3 - j);
            EXPECT_EQ(MeshCellHeight(full, i, j, 1), 4 * j + i);
            EXPECT_EQ(MeshCellHeight(full, i, j, 2), 4 * (3 - i) + j);
            EXPECT_EQ(MeshCellHeight(full, i, j, 3), 4 * (3 - j) + 3 - i);
        }
    full->Release();

    // An object that occupies no cells leaves the grid alone.
    Put("Ghost", 33, 33);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(33, 33), 0), 0);
    EXPECT_EQ(pieces.back()->IsSolid(), 0);
}

TEST_F(PassiveObjectTest, ABridgePieceMakesItsCellABridgeAndRemovalGivesLandOrLiquidBack)
{
    LiquidGrid.At(41, 40) = 2100; // above the terrain (2048): liquid under the second piece
    // Kind 9 rather than 8, the first liquid kind, so that the check after removal can tell a
    // remembered kind from one worked out anew.
    CellGrid.At(41, 40) = (CellGrid.Get(41, 40) & ~kCellKindMask) | 9u;
    CPassive* dry = Bridge("Pier", 40, 40, 2150);
    CPassive* wet = Bridge("Pier", 41, 40, 2150);
    for (int32_t x : {40, 41}) {
        EXPECT_EQ(CellKind(CellGrid.Get(x, 40)), kKindBridge);
        // The floor is the deck height itself, not the deck added to the ground.
        EXPECT_EQ(FloorGrid.Get(0, x, 40), 2150);
    }
    EXPECT_EQ(dry->position.z, 2150);
    EXPECT_EQ(GetTallNibble(40, 40), 0); // 102 above the ground: no clearance class
    // Nothing tells the piece what lay under it: the first cell has terrain alone and becomes kind
    // 0, the second has liquid at 2100 above terrain at 2048 and becomes liquid.
    dry->RemoveFromMap(1);
    wet->RemoveFromMap(1);
    EXPECT_EQ(CellKind(CellGrid.Get(40, 40)), 0);
    EXPECT_EQ(CellKind(CellGrid.Get(41, 40)), kKindWaterFirst); // any liquid kind comes back as 8
    EXPECT_EQ(FloorGrid.Get(0, 40, 40), 2048);
}

TEST_F(PassiveObjectTest, RemovingABridgeSinksTheVehicleOnItUnlessItSwimsOverLiquid)
{
    struct Case
    {
        const char* vehicle;
        bool liquid;
        bool survives;
    };
    const Case cases[] = {
        {"Boat", true, true}, {"Boat", false, false}, {"Truck", true, false}, {"Truck", false, false}};
    int32_t x = 10;
    for (const Case& c : cases) {
        // Each case gets its own column (12, 14, 16, 18), since the liquid and the vehicle of the
        // case before stay behind.
        x += 2;
        if (c.liquid)
            LiquidGrid.At(x, 50) = 2100;
        CPassive* pier = Bridge("Pier", x, 50, 2150);
        // Placed after the bridge piece, so that it stands on the deck when the piece goes.
        CTestActive* vehicle = Place(c.vehicle, firstPart, x, 50, 0xC00101);
        const int16_t hp = vehicle->GetHP();
        pier->RemoveFromMap(1);
        // Survival is read as unchanged hit points, so even slight damage would count as not
        // surviving.
        EXPECT_EQ(vehicle->GetHP() == hp, c.survives) << c.vehicle << (c.liquid ? " over liquid" : " over land");
    }
}

TEST_F(PassiveObjectTest, ANewPassiveIsSeenByAllOnlyWhenItsKindSaysSo)
{
    // This local hides the fixture's mesh pointer of the same name; TearDown still releases the
    // mesh.
    CPassive* tree = Put("Tree", 5, 5);
    CPassive* stone = Put("Stone", 7, 5);
    for (uint16_t mask : {uint16_t(1), uint16_t(0x8000), uint16_t(0xFFFF)}) {
        EXPECT_EQ(tree->IsVisibleToAll(mask), 1);
        EXPECT_EQ(stone->IsVisibleToAll(mask), 0);
    }
    stone->AddSeenBy(0x0003);
    // The answer is 1 only if every bit of the mask has seen the stone: 0x0003 is covered, while
    // 0x0007 lacks bit 2 until the next call adds it.
    EXPECT_EQ(stone->IsVisibleToAll(0x0003), 1);
    EXPECT_EQ(stone->IsVisibleToAll(0x0007), 0);
    stone->AddVisibleTo(0x0004); // what a unit's sight scan calls
    EXPECT_EQ(stone->IsVisibleToAll(0x0007), 1);
    EXPECT_EQ(stone->GetMapShade(), 128);
    EXPECT_EQ(tree->GetMapShade(), 112);
    EXPECT_EQ(tree->IsNeutralPresence(), 0);
    EXPECT_EQ(stone->IsNeutralPresence(), 1);
}

TEST_F(PassiveObjectTest, ABridgePieceLeavesItsRemainsAsAFlatPieceOnItsCell)
{
    CPassive* pier = Bridge("Pier", 44, 44, 2150);
    // The type's entry names Slab as its remains. The call also puts the new piece on the map, at
    // the deck's height instead of on the ground.
    CGameObject* remains = pier->SpawnWreck(0, 0);
    ASSERT_NE(remains, nullptr);
    auto* slab = dynamic_cast<CPassive*>(remains);
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->GetCellX(), 44);
    EXPECT_EQ(slab->GetCellY(), 44);
    EXPECT_EQ(slab->position.z, 2150);
    EXPECT_EQ(CellOccupancy(CellGrid.Get(44, 44), 0), kOccupancyStructure);
    // Not made by Make(), so the fixture doesn't know it and the test must take it off.
    slab->RemoveFromMap(0);
    EXPECT_EQ(FloorGrid.Get(0, 44, 44), HeightGrid.Get(44, 44));
    // Scenery has none of its own here.
    EXPECT_EQ(Put("Stone", 46, 44)->SpawnWreck(0, 0), nullptr);
}

// The order of choice: a free front, a free back, then the front and the back again if their
// occupancy is only 2. With 4 on both sides the back is still filled in, but the result is 0.
// Water in front counts as not free.
TEST_F(PassiveObjectTest, AContainerIsApproachedFromTheFirstFreeSide)
{
    struct Case
    {
        uint8_t direction;
        int32_t frontOccupancy, backOccupancy;
        bool frontWater;
        int32_t cellX, cellY; // the answer's cell
        // The side's direction seen from the container: 0 for the cell to the north, 128 for the
        // one to the south.
        uint8_t facing;
        int32_t result;
    };
    // Container at (20, 40); q = 0: front (20, 39), back (20, 41).
    const Case cases[] = {
        {0, 0, 0, false, 20, 39, 0, 1},       {0, 2, 0, false, 20, 41, 128, 1},   {0, 2, 2, false, 20, 39, 0, 1},
        {0, 4, 2, false, 20, 41, 128, 1},     {0, 4, 4, false, 20, 41, 128, 0},   {0, 0, 0, true, 20, 41, 128, 1},
        {64 + 9, 0, 0, false, 21, 40, 64, 1}, {128, 0, 0, false, 20, 41, 128, 1}, {192, 0, 0, false, 19, 40, 192, 1},
    };
    for (const Case& c : cases) {
        CPassive* crate = Put("Crate", 20, 40, c.direction);
        // Rounds down to a quarter turn: 64 + 9 = 73 gives 1, so the front is east and the
        // expected facing is 64, not 73.
        const int32_t q = c.direction / 64;
        const int32_t dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
        const int32_t fx = 20 + dx[q], fy = 40 + dy[q], bx = 20 - dx[q], by = 40 - dy[q];
        // Set after the crate is placed, and on its neighbours, which its own footprint doesn't
        // cover.
        CellGrid.At(fx, fy) = WithCellOccupancy(CellGrid.Get(fx, fy), 0, c.frontOccupancy);
        CellGrid.At(bx, by) = WithCellOccupancy(CellGrid.Get(bx, by), 0, c.backOccupancy);
        if (c.frontWater)
            CellGrid.At(fx, fy) = (CellGrid.Get(fx, fy) & ~kCellKindMask) | 8u;
        CPoint3 point;
        // A value no case expects, so an output left unwritten would show.
        uint8_t facing = 0xFF;
        EXPECT_EQ(crate->GetApproachPoint(point, 0, facing), c.result) << int(c.direction);
        // The point is the cell's corner, without the 128 that would lead to its centre.
        EXPECT_EQ(point.x, c.cellX * 256);
        EXPECT_EQ(point.y, c.cellY * 256);
        EXPECT_EQ(facing, c.facing);
        // Removing the crate frees its own cell only; without this reset the next case would start
        // with these neighbours blocked or under water.
        CellGrid.At(fx, fy) = WithCellOccupancy(CellGrid.Get(fx, fy) & ~kCellKindMask, 0, 0);
        CellGrid.At(bx, by) = WithCellOccupancy(CellGrid.Get(bx, by), 0, 0);
        crate->RemoveFromMap(1);
    }
    CPassive* crate = Put("Crate", 20, 40, 0);
    CPoint3 point;
    uint8_t facing = 0;
    // With 1 as the second argument no side is chosen and the container's own position comes back.
    EXPECT_EQ(crate->GetApproachPoint(point, 1, facing), 1);
    EXPECT_EQ(point, crate->position);
    // Docking: in line and one cell away on the ground, in the cell when flying.
    int32_t height = -1;
    CPoint3 north{uint16_t(20 * 256 + 128), uint16_t(39 * 256 + 128), 2048};
    EXPECT_EQ(crate->GetDockFacing(north, 0, facing, height), 1);
    EXPECT_EQ(facing, 0);
    CPoint3 east{uint16_t(21 * 256 + 128), uint16_t(40 * 256 + 128), 2048};
    // One cell away too, but beside the crate's north to south line, so docking is refused.
    EXPECT_EQ(crate->GetDockFacing(east, 0, facing, height), 0);
    EXPECT_EQ(crate->GetDockFacing(crate->position, 1, facing, height), 1);
    EXPECT_EQ(height, FloorGrid.Get(0, 20, 40) + 32);
}

TEST_F(PassiveObjectTest, TheSavedFormKeepsTheEndCode)
{
    // End code 2 differs from the default of -1, so a code lost in saving would be noticed.
    CPassive* pier = Bridge("Deck0", 14, 14, 2150, 2, 64);
    MemoryArchive archive;
    archive.Writer().WriteObject(pier);
    CArchive& reader = archive.Reader();
    CPassive* loaded = nullptr;
    reader.ReadObjectAs(loaded);
    ASSERT_TRUE(reader.IsUsable());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->endDirection, 2);
    EXPECT_EQ(loaded->position, pier->position);
    EXPECT_EQ(loaded->GetTypeId(), pier->GetTypeId());
    EXPECT_EQ(ReleaseRef(loaded), 0) << "the test's reference alone: the saved count is not taken";
}

TEST_F(PassiveObjectTest, ABridgeLineComesBackAsTheSamePiece)
{
    CPassive* pier = Bridge("Deck0", 14, 15, 2150, 3, 192);
    CString text;
    ASSERT_EQ(WriteObjectLine(*pier, 0, 0, text), 1);
    // The fields are the type's name, cell x and y, direction, deck height and end code.
    EXPECT_STREQ(text.c_str(), "bridge Deck0 14, 15, 192, 2150, 3");
    // Taken off first, so that the bridge kind found below must come from the piece read back.
    pier->RemoveFromMap(1);

    int32_t lx = 0, ly = 0, ll = 0;
    CMapObject* again = CreateObjectFromLineV3(text.c_str(), false, lx, ly, ll);
    ASSERT_NE(again, nullptr);
    auto* piece = dynamic_cast<CPassive*>(again);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->endDirection, 3);
    EXPECT_EQ(piece->position.z, 2150);
    EXPECT_EQ(piece->GetDirection(), 192);
    EXPECT_EQ(CellKind(CellGrid.Get(14, 15)), kKindBridge);
    piece->RemoveFromMap(0);

    // The older form names the type by its id, cells absolute.
    const std::string numeric = "bridge " + std::to_string(Id("Deck1")) + ", 16, 17, 64, 2150, 1";
    CMapObject* older = CreateObjectFromLineV2(numeric.c_str());
    ASSERT_NE(older, nullptr);
    auto* olderPiece = dynamic_cast<CPassive*>(older);
    ASSERT_NE(olderPiece, nullptr);
    EXPECT_EQ(olderPiece->GetTypeId(), Id("Deck1"));
    EXPECT_EQ(olderPiece->endDirection, 1);
    EXPECT_EQ(olderPiece->GetCellX(), 16);
    EXPECT_EQ(olderPiece->position.z, 2150);
    // Read by id but written by name: saving an object from the older form turns it into the newer
    // one.
    ASSERT_EQ(WriteObjectLine(*older, 0, 0, text), 1);
    EXPECT_STREQ(text.c_str(), "bridge Deck1 16, 17, 64, 2150, 1");
    older->RemoveFromMap(0);
}

TEST_F(PassiveObjectTest, ABadBridgeLineChangesNoGrid)
{
    const char* lines[] = {
        "bridge Deck0 300, 15, 0, 2150, -1", // off the map space
        "bridge Deck0 63, 64, 0, 2150, -1",  // off the world
        "bridge Deck0 14, 15, 0, 2150, 4",   // no such end code
        "bridge Deck0 14, 15, 0, 2150, -2",
        "bridge Deck0 14, 15, 0, 9000, -1", // above the ground layer
        "bridge NoSuchDeck 14, 15, 0, 2150, -1", "bridge 999999, 14, 15, 0, 2150, -1",
    };
    // A copy of the whole grid, so a stray write to a cell far from the one named in the line is
    // caught as well.
    const std::vector<uint32_t> before(CellGrid.Data(), CellGrid.Data() + kMapCellCount);
    // Both readers get the same lines; a refusal must come before the first write, since a null
    // result alone would not show a half-placed piece.
    for (const char* line : lines) {
        int32_t lx = 0, ly = 0, ll = 0;
        EXPECT_EQ(CreateObjectFromLineV3(line, false, lx, ly, ll), nullptr) << line;
        EXPECT_EQ(CreateObjectFromLineV2(line), nullptr) << line;
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), CellGrid.Data())) << "the cell words changed";
}

TEST_F(PassiveObjectTest, AnObjectThatCarriesOneGetsItsAttachedEmitterAtPoint28)
{
    CMesh* lamp = CMesh::Get("Meshes\\Lamp");
    // Points marked kNoMeshPoint don't exist. Only 28 is given a place, 300 above the origin, so
    // an emitter put at another point would not match.
    lamp->points.resize(32, CPoint3{kNoMeshPoint, 0, 0});
    lamp->points[28] = CPoint3{0, 0, 300};
    CPassive* piece = Put("Lamp", 18, 18, 64);
    piece->SetVisibilityMask(0x0009);
    CGameObject* attached = nullptr;
    // The callback's result says whether to go on, so the walk through the sector stops at the
    // first object of the emitter's class.
    ForEachInSector(18 / kSectorSize, 18 / kSectorSize, [&](CGameObject* entry) {
        if (entry->GetClassId() == 0x80401)
            attached = entry;
        return attached == nullptr;
    });
    ASSERT_NE(attached, nullptr);
    CPoint3 point;
    // Index 0 of this call is mesh point 28, the one filled above.
    piece->GetPointPosition2(0, point);
    EXPECT_EQ(attached->position, point);
    EXPECT_EQ(attached->position.z, piece->position.z + 300);
    EXPECT_EQ(attached->orientation[kDirection], 64);
    attached->RemoveFromMap(0);
    // Gives back the reference that CMesh::Get took at the top of the test.
    lamp->Release();
}

TEST_F(PassiveObjectTest, NearestMeshPointsAreFoundAmongThoseThatExist)
{
    CPassive* stone = Put("Stone", 8, 8, 64); // mesh points stand unturned at a quarter turn
    stone->mesh->points.resize(32, CPoint3{kNoMeshPoint, 0, 0});
    stone->mesh->points[25] = CPoint3{100, 0, 0};
    // Coordinates are unsigned 16-bit values, so -100 is stored as 65436 and wraps back to 100
    // less when added to the position.
    stone->mesh->points[26] = CPoint3{uint16_t(-100), 0, 0};
    stone->mesh->points[29] = CPoint3{0, 50, 0};
    CPoint3 out;
    const CPoint3 west{uint16_t(stone->position.x - 300), stone->position.y, stone->position.z};
    // From 300 to the west, point 26 is 200 away and point 25 is 400 away. The result counts from
    // point 24, so 26 gives 2.
    EXPECT_EQ(stone->GetNearestPointA(west, out), 2);
    EXPECT_EQ(out.x, stone->position.x - 100);
    // This search counts from point 28, so point 29 gives 1, although the points of the other
    // group are not considered.
    EXPECT_EQ(stone->GetNearestPointB(west, out), 1);
    // Cuts off points 24 and up, leaving the search nothing to look at; the answer is then -1.
    stone->mesh->points.resize(24);
    EXPECT_EQ(stone->GetNearestPointA(west, out), -1);
}

} // namespace
