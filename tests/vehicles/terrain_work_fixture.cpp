/*
 * Prepares a flat-coloured stretch of world for builder vehicles, runs their work piece by piece
 * without driving them, and turns the resulting grids and bridge pieces into text that tests can
 * compare. The ground lives in global grids shared by all helpers: ShapeGround writes heights and
 * liquid, and Derive then brings the data calculated from them up to date. A builder is given its
 * mode by the test before RunPiece or RunWork moves it to each work cell and steps through the
 * job.
 */
#include "vehicles/terrain_work_fixture.h"

#include "objectclasses/passive.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/player.h"
#include "players/world_player.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>

std::string TerrainWorkTest::ExtraTypes() const
{
    std::string s = "class 1 1\n";
    s += "record \"Digger\"\n" + ParTypeWords(kBuilderVehicleClassId, 81, "Meshes\\Digger",
                                              {{14, "200"},
                                               {51, "\"Deck0\""},
                                               {53, "16"},
                                               {54, "10"},
                                               {55, "64"},
                                               {56, "20"},
                                               {57, "12"},
                                               {31, "40"},
                                               {32, "40"},
                                               {33, "40"},
                                               {34, "40"},
                                               {35, "40"},
                                               {36, "40"}});
    s += "class 0 6\n";
    // Seven deck records differ only in name. The digger's word 51 names just the first of them.
    for (int shape = 0; shape < 7; ++shape)
        s += "record \"Deck" + std::to_string(shape) + "\"\n" +
             ParTypeWords(0x201, 24, "Meshes\\Deck", {{4, "5"}, {14, "100"}, {21, "256"}});
    return s;
}

void TerrainWorkTest::SetUp()
{
    ActiveTest::SetUp();
    first->race = 1;
    // A narrow border band, so that the derivation works nearly the whole world.
    world->border = 1;
    // Area updates run, as in a started game.
    world->worldFlags &= ~CWorld::kHoldUpdates;
    firstPart->money = 100000;
    // No terrain loaded: no tile fits, so the derivation leaves the corner classes as they are. A terrain that an
    // earlier test loaded would have it repaint the corners its patterns lack.
    InstallTerrain(plat::Guid{}, TerrainSet{});
    // Dark grass everywhere: a worked cell turns to earth (code 3).
    TerrainGrid.FillRect(0, 0, kMapSize, kMapSize, 2);
    // Comes last because it works from the border, the terrain set and the grass set up above.
    Derive();
}

void TerrainWorkTest::TearDown()
{
    for (CBuilderVehicle* builder : builders) {
        // One placed on the map is also held by its side's lists, which the session lets go of.
        if (builder->flags & kGameObjectOnMap) {
            builder->RemoveFromMap(1);
            builder->Release();
            continue;
        }
        // Off the map, it is the test's alone once it has let go of what it works on.
        builder->Detach();
        // A count above 1 would mean that something still holds the builder after it was detached,
        // so this also catches references lost during the work.
        EXPECT_EQ(builder->refCount, 1);
        builder->Release();
    }
    ActiveTest::TearDown();
}

// Sets only the position and does not enter the builder on the map. The layer sits above the low
// 13 bits of z, so layer 1 gives 8192 + 2048 = 10240.
CBuilderVehicle* TerrainWorkTest::Builder(int32_t x, int32_t y, int32_t layer)
{
    auto* builder = new CBuilderVehicle;
    EXPECT_TRUE(builder->InitFromType(ParDatabase().FindId("Digger")));
    builder->SetPlayer(firstPart);
    builder->position = CPoint3{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), uint16_t(layer << 13 | 2048)};
    builders.push_back(builder);
    return builder;
}

void TerrainWorkTest::ShapeGround(const std::function<int32_t(int32_t, int32_t)>& height, int32_t liquid)
{
    // The limits are inclusive because heights belong to corners: 64 cells in a row have 65 of
    // them. Liquid is stored only where it stands above the ground, so a level of 100 gives 100
    // over a height of 80 and 0 over a height of 100.
    for (int32_t y = 0; y <= 64; ++y)
        for (int32_t x = 0; x <= 64; ++x) {
            const int32_t h = height(x, y);
            HeightGrid.At(x, y) = uint16_t(h);
            FloorGrid.At(0, x, y) = uint16_t(h);
            LiquidGrid.At(x, y) = uint16_t(liquid > h ? liquid : 0);
        }
}

void TerrainWorkTest::Derive()
{
    world->UpdateArea(world->left, world->top, world->right, world->bottom, 0);
    world->UpdateArea(world->left, world->top, world->right, world->bottom, 1);
}

// FindWorkCell has to run first, since it fills in the cell that the builder is then moved to.
void TerrainWorkTest::StandOnWorkCell(CBuilderVehicle& builder)
{
    builder.FindWorkCell();
    builder.position.x = uint16_t(builder.workCellX * 256 + 128);
    builder.position.y = uint16_t(builder.workCellY * 256 + 128);
    builder.position.z = uint16_t(builder.workCellLayer << 13 | 2048);
}

// Returns -1 if the check turns the piece down, otherwise what the start call gave; steps follow
// only after a 2. A negative stopAfter works to the end. The step runs before it is counted, so 3
// stops after three steps, and 0 still does one.
int32_t TerrainWorkTest::RunPiece(CBuilderVehicle& builder, int32_t stopAfter)
{
    const bool bridge = builder.mode == kBuildWideBridge || builder.mode == kBuildNarrowBridge;
    StandOnWorkCell(builder);
    if (!(bridge ? builder.CheckBridgePiece() : builder.CheckGroundPiece()))
        return -1;
    const int32_t started = bridge ? builder.StartBridgePiece() : builder.StartGroundPiece();
    if (started != 2)
        return started;
    for (int32_t steps = 0; bridge ? builder.BridgeWorkStep() : builder.GroundWorkStep();)
        if (stopAfter >= 0 && ++steps >= stopAfter)
            break;
    return started;
}

// Counts attempts, not successes: a piece that was turned down counts too, because RunPiece's
// result is not looked at. The limit ends a job that would keep offering pieces.
int32_t TerrainWorkTest::RunWork(CBuilderVehicle& builder, int32_t maxPieces)
{
    int32_t pieces = 0;
    while (pieces < maxPieces) {
        RunPiece(builder);
        ++pieces;
        if (!builder.NextWorkPiece())
            break;
    }
    return pieces;
}

// The far edges x1 and y1 are left out. Each cell lists its height, both floors, kind, tunnel
// level, the eight bits above the lowest four (a word of 0x120 gives j18), the low three terrain
// bits and the tunnel value.
std::string TerrainWorkTest::GridText(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::string out;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const uint32_t word = CellGrid.Get(x, y);
            out += std::to_string(HeightGrid.Get(x, y)) + "/" + std::to_string(FloorGrid.Get(0, x, y)) + "/" +
                   std::to_string(FloorGrid.Get(1, x, y)) + "/k" + std::to_string(CellKind(word)) + "/l" +
                   std::to_string((word & kCellTunnelLevel) ? 1 : 0) + "/j" + std::to_string((word >> 4) & 0xFF) +
                   "/s" + std::to_string(TerrainGrid.Get(x, y) & 7) + "/t" + std::to_string(TunnelGrid.Get(x, y)) + " ";
        }
        out += "\n";
    }
    return out;
}

std::string TerrainWorkTest::PieceText(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    std::string out;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            CMapObject* found = nullptr;
            if (!GetBridgeAtCell(x, y, 0, found))
                continue;
            if (auto* piece = dynamic_cast<CPassive*>(found))
                out += piece->FormatBridgeLine(x0, y0) + "\n";
            // The lookup hands out a reference with each object it finds, so it is given back even
            // when the object is no CPassive and adds no line.
            found->Release();
        }
    return out;
}
