/*
 * Checks how the map's 16 by 16 cell blocks are cut into connected path regions, and how regions
 * of neighbouring blocks are linked. Each test starts with a ScopedPathMap, draws cells from rows
 * of characters, opens or closes single edges where needed, runs an update, then reads labels,
 * region arrays and links. An update replaces the regions of the blocks it covers, so region
 * pointers fetched earlier must be fetched again or held by a reference. Rectangles are in cells
 * with right and bottom exclusive, and a cell coordinate divided by 16 gives its block.
 */
#include "fixtures/map_fixture.h"
#include "fixtures/path_map_fixture.h"
#include "platform/log.h"
#include "world/path_search.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Fill(int width, int height, char ch)
{
    return std::vector<std::string>(size_t(height), std::string(size_t(width), ch));
}

// Closes every edge that crosses between column x - 1 and column x over the rows.
void CloseBetweenColumns(int x, int top, int bottom)
{
    // Only the cells of column x are named, each with its three directions toward column x - 1. A
    // wall ending at row 44 therefore closes rows up to 43 and leaves the columns joined below
    // that.
    for (int y = top; y < bottom; ++y) {
        SetEdge(x, y, 3, 0, false);
        SetEdge(x, y, 4, 0, false);
        SetEdge(x, y, 7, 0, false);
    }
}

void UpdateAll(int left, int top, int right, int bottom, int layer = 0)
{
    // The first rectangle bounds the world, the second is the part to rebuild. Passing the same
    // one twice builds everything inside it and links nothing beyond it.
    UpdateRegionsInWorld(left, top, right, bottom, left, top, right, bottom, layer);
}

// Every link has its twin on the other side with a matching cost, and leads to a region still in the graph.
void ExpectLinksSound(int left, int top, int right, int bottom, int layer)
{
    // The bounds are exclusive, so 1 is taken off before dividing: a bottom of 64 gives 63 / 16 =
    // 3 as the last block row, where 64 / 16 would visit a row outside the rectangle.
    for (int row = top / 16; row <= (bottom - 1) / 16; ++row)
        for (int column = left / 16; column <= (right - 1) / 16; ++column)
            for (CPathRegion* region : GetRegionBlock(column, row, layer)) {
                EXPECT_TRUE(region->IsValid());
                for (int i = 0; i < region->GetLinkCount(); ++i) {
                    CPathRegion* other = region->links[i];
                    EXPECT_TRUE(other->IsValid()) << "a link to a dropped region";
                    // Both directions are counted rather than merely found. A link left behind by
                    // a rebuild shows up as unequal counts, and a pair linked twice on both sides,
                    // which would still be equal, is caught by the check for exactly one.
                    int twins = 0, same = 0;
                    for (int j = 0; j < other->GetLinkCount(); ++j)
                        twins += other->links[j] == region;
                    for (int j = 0; j < region->GetLinkCount(); ++j)
                        same += region->links[j] == other;
                    EXPECT_EQ(twins, same) << "links come in pairs";
                    EXPECT_EQ(same, 1) << "no doubled links between neighbour blocks";
                }
            }
}

} // namespace

TEST(PathRegions, ClosedEdgesSplitABlockAndLabelsCountOnAcrossClasses)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(16, 16, '.'));
    CloseBetweenColumns(24, 16, 32);
    UpdateAll(16, 16, 32, 32);
    // Labels number the regions of one block from 1 and run on from class to class: the two halves
    // take 1 and 2 for class 0, then 3 and 4 for class 1. The region labelled n stands at index n
    // - 1 of the block's array, so block[2] is the first of class 1.
    EXPECT_EQ(DumpRegionLabels(16, 16, 32, 17, 0, 0), "1111111122222222\n");
    EXPECT_EQ(DumpRegionLabels(16, 31, 32, 32, 0, 1), "3333333344444444\n");
    CRegionArray& block = GetRegionBlock(1, 1, 0);
    ASSERT_EQ(block.GetSize(), 4);
    EXPECT_EQ(block[0]->GetMovementClass(), 0);
    EXPECT_EQ(block[2]->GetMovementClass(), 1);
    EXPECT_EQ(block[0]->flags, 0x80);
    EXPECT_EQ(block[3]->flags, 0x82);
    EXPECT_EQ(block[0]->left, 16);
    EXPECT_EQ(block[0]->right, 24);
    EXPECT_EQ(block[1]->left, 24);
    EXPECT_EQ(block[1]->bottom, 32);
    EXPECT_EQ(block[1]->GetLinkCount(), 0) << "halves of one block are never linked";
}

TEST(PathRegions, GroundAndWaterSharePlaneZeroAmphibiousCoversBoth)
{
    ScopedPathMap map;
    std::vector<std::string> rows(16, std::string(8, '.') + std::string(8, '~'));
    DrawPathMap(32, 0, rows);
    UpdateAll(32, 0, 48, 16);
    // Classes are filled in the order 0, 1, 2. Ground takes label 1, the amphibious region
    // spanning both halves takes 2 on plane 1, and water comes last with 3 although it shares
    // plane 0 with ground.
    EXPECT_EQ(DumpRegionLabels(32, 5, 48, 6, 0, 0), "1111111133333333\n");
    EXPECT_EQ(DumpRegionLabels(32, 5, 48, 6, 0, 1), "2222222222222222\n");
    CRegionArray& block = GetRegionBlock(2, 0, 0);
    ASSERT_EQ(block.GetSize(), 3);
    EXPECT_EQ(block[0]->GetMovementClass(), 0);
    EXPECT_EQ(block[1]->GetMovementClass(), 1);
    EXPECT_EQ(block[1]->GetPlane(), 1);
    EXPECT_EQ(block[2]->GetMovementClass(), 2);
    EXPECT_EQ(block[2]->GetPlane(), 0);
    EXPECT_EQ(GetCellRegion(40, 5, 0, 0), block[2]);
    EXPECT_EQ(GetCellRegion(33, 5, 0, 1), block[1]);
    EXPECT_EQ(GetCellRegion(33, 5, 1, 0), nullptr) << "no tunnel level, no region on layer 1";
}

TEST(PathRegions, CentreIsTheCellNearestTheBlockCentreFirstReachedOnTies)
{
    ScopedPathMap map;
    DrawPathMap(0, 16, Fill(16, 16, '.'));
    UpdateAll(0, 16, 16, 32);
    EXPECT_EQ(GetRegionBlock(0, 1, 0)[0]->centreX, 8);
    EXPECT_EQ(GetRegionBlock(0, 1, 0)[0]->centreY, 24);

    // A strip on row 3: columns 7, 8 and 9 tie at metric 5; the fill reaches 7 first.
    std::vector<std::string> rows = Fill(16, 16, '#');
    rows[3] = std::string(16, '.');
    DrawPathMap(16, 16, rows);
    UpdateAll(16, 16, 32, 32);
    CPathRegion* strip = GetRegionBlock(1, 1, 0)[0];
    // The block centre is at offset 8, 8, so row 3 is five rows off and a column offset of 0 or 1
    // gives the same metric. Column 8 lies straight above the centre yet loses to 7, because a
    // later cell must be strictly nearer to replace the one found first.
    EXPECT_EQ(strip->centreX, 16 + 7);
    EXPECT_EQ(strip->centreY, 16 + 3);
    EXPECT_EQ(strip->top, 19);
    EXPECT_EQ(strip->bottom, 20);
}

TEST(PathRegions, AnOccupiedCellSeedsARegionOnlyWithAnOpenEdge)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(16, 16, '#'));
    // Written straight into the grid to change the occupancy alone. The edges stay closed, as the
    // surrounding '#' cells left them.
    CellGrid.At(20, 20) = WithCellOccupancy(0, 0, 4); // kind 0, every edge closed
    UpdateAll(16, 16, 32, 32);
    EXPECT_EQ(GetCellRegion(20, 20, 0, 0), nullptr);
    CellGrid.At(20, 20) = WithCellOccupancy(0, 0, 0);
    UpdateAll(16, 16, 32, 32);
    EXPECT_NE(GetCellRegion(20, 20, 0, 0), nullptr) << "an unoccupied closed cell is a region of its own";
    CellGrid.At(20, 20) = WithCellOccupancy(0, 0, 4);
    // The edge leads to 21, 21, which is still a '#' cell. What counts for seeding is that an edge
    // is open, not that a neighbour can be entered.
    SetEdge(20, 20, 6, 0, true); // open toward south-east, whatever lies there
    UpdateAll(16, 16, 32, 32);
    EXPECT_NE(GetCellRegion(20, 20, 0, 0), nullptr);
}

TEST(PathRegions, NeighbourBlocksLinkWithTheWalkCost)
{
    ScopedPathMap map;
    DrawPathMap(0, 0, Fill(32, 16, '.'));
    UpdateAll(0, 0, 32, 16);
    CRegionArray& a = GetRegionBlock(0, 0, 0);
    CRegionArray& b = GetRegionBlock(1, 0, 0);
    ASSERT_EQ(a.GetSize(), 2);
    ASSERT_EQ(b.GetSize(), 2);
    // Index 0 is the class 0 region and index 1 the class 1 region of each block, so linking a[i]
    // to b[i] alone shows that classes do not mix.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(a[i]->GetLinkCount(), 1);
        EXPECT_EQ(a[i]->links[0], b[i]) << "only regions of one class link";
        // The centres are at columns 8 and 24 of the same row: 16 steps at 4 each make 64.
        EXPECT_EQ(a[i]->linkCosts[0], 16 * 4) << "sixteen ground cells from centre to centre";
        EXPECT_EQ(b[i]->linkCosts[0], 16 * 4);
    }
    EXPECT_EQ(a[0]->FindLink(b[0]), 0);
    EXPECT_EQ(a[0]->FindLink(b[1]), -1);
    a[0]->SetLinkBlocked(0, true);
    // Blocking sets the top bit and keeps the cost below it, so unblocking can bring back 64
    // without measuring the walk again.
    EXPECT_EQ(a[0]->linkCosts[0], 0x8000 | 64);
    // The region has a single link, so 5 and -1 lie beyond either end of the list and are expected
    // to be ignored.
    a[0]->SetLinkBlocked(5, true);
    a[0]->SetLinkBlocked(-1, true);
    a[0]->SetLinkBlocked(0, false);
    EXPECT_EQ(a[0]->linkCosts[0], 64);

    // Road cells are cheaper to cross.
    DrawPathMap(0, 0, Fill(32, 16, ','));
    UpdateAll(0, 0, 32, 16);
    EXPECT_EQ(GetRegionBlock(0, 0, 0)[0]->linkCosts[0], 16 * 3);
}

TEST(PathRegions, RegionsTouchingOnlyThroughAClosedDiagonalStayApart)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(32, 32, '#'));
    // The two open cells are 31, 31 and 32, 32, the facing corners of blocks 1, 1 and 2, 2. The
    // diagonal between them is the only way the regions could touch.
    DrawPathMap(31, 31, {".#", "#."});
    UpdateAll(16, 16, 48, 48);
    CPathRegion* q = GetCellRegion(31, 31, 0, 0);
    CPathRegion* s = GetCellRegion(32, 32, 0, 0);
    ASSERT_TRUE(q && s);
    EXPECT_EQ(q->GetLinkCount(), 0);
    SetEdge(31, 31, 6, 0, true);
    UpdateAll(16, 16, 48, 48);
    // The update has replaced both regions, so the pointers taken before it no longer stand for
    // the graph.
    q = GetCellRegion(31, 31, 0, 0);
    s = GetCellRegion(32, 32, 0, 0);
    ASSERT_EQ(q->GetLinkCount(), 1);
    EXPECT_EQ(q->links[0], s);
    // Each region is one cell and thus its own centre, which leaves one diagonal step, priced at 4
    // like a straight one.
    EXPECT_EQ(q->linkCosts[0], 4);
}

TEST(PathRegions, RebuildingABlockKeepsEveryNeighbourLinkedOnceAndDropsTheOld)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(48, 48, '.'));
    UpdateAll(16, 16, 64, 64);
    CPathRegion* old = GetRegionBlock(2, 2, 0)[0];
    // The rebuild drops this region from the graph. The extra reference keeps the object alive so
    // that its state can still be read, and must be paired with the Release below.
    old->AddRef();
    EXPECT_EQ(old->GetLinkCount(), 8);
    ExpectLinksSound(16, 16, 64, 64, 0);

    // Repeated because links that are added again without removing the old ones pile up with each
    // pass.
    for (int pass = 0; pass < 3; ++pass)
        UpdateRegionsInWorld(16, 16, 64, 64, 32, 32, 48, 48, 0);
    EXPECT_FALSE(old->IsValid());
    EXPECT_EQ(old->GetLinkCount(), 0);
    old->Release();
    ExpectLinksSound(16, 16, 64, 64, 0);
    CPathRegion* centre = GetRegionBlock(2, 2, 0)[0];
    EXPECT_EQ(centre->GetLinkCount(), 8) << "the north-east neighbour included";
    EXPECT_GE(GetRegionBlock(3, 1, 0)[0]->FindLink(centre), 0);
    // Block 1, 1 touches 2, 1 and 1, 2 and 2, 2 inside the world. Only the last is rebuilt, so a
    // count above 3 would mean its links were added twice.
    EXPECT_EQ(GetRegionBlock(1, 1, 0)[0]->GetLinkCount(), 3) << "corner blocks: no doubled links among them";

    // Walled off, the centre loses its links; the neighbours keep only their own.
    DrawPathMap(32, 32, Fill(16, 16, '#'));
    UpdateRegionsInWorld(16, 16, 64, 64, 32, 32, 48, 48, 0);
    EXPECT_EQ(GetRegionBlock(2, 2, 0).GetSize(), 0);
    EXPECT_EQ(GetRegionBlock(1, 1, 0)[0]->GetLinkCount(), 2);
    ExpectLinksSound(16, 16, 64, 64, 0);
}

namespace path_regions_test {

// Each region's links as "column,row/label:cost", in list order.
std::vector<std::string> LinkOrder(int left, int top, int right, int bottom, int layer)
{
    std::vector<std::string> lines;
    for (int row = top / 16; row <= (bottom - 1) / 16; ++row)
        for (int column = left / 16; column <= (right - 1) / 16; ++column)
            for (CPathRegion* region : GetRegionBlock(column, row, layer)) {
                // Regions are named by block and label, not by pointer, since a rebuild makes new
                // objects and the text must compare equal between two builds.
                std::string line =
                    std::to_string(column) + "," + std::to_string(row) + "/" + std::to_string(region->label) + ":";
                for (int i = 0; i < region->GetLinkCount(); ++i)
                    line += " " + std::to_string(region->links[i]->GetBlockColumn()) + "," +
                            std::to_string(region->links[i]->GetBlockRow()) + "/" +
                            std::to_string(region->links[i]->label) + ":" +
                            std::to_string(region->linkCosts[size_t(i)]);
                lines.push_back(line);
            }
    return lines;
}

} // namespace path_regions_test

TEST(PathRegions, BlocksRebuiltOneAtATimeLinkAsTheWholeMapBuiltAnew)
{
    // Walls split some blocks into several regions, so neighbours hold links to more than one region of a block.
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(64, 64, '.'));
    // The first wall splits block column 2 over its whole height. The second splits block 3, 1 but
    // stops at row 44, so block 3, 2 stays one region, joined through rows 44 to 47.
    CloseBetweenColumns(40, 16, 80);
    CloseBetweenColumns(56, 16, 44);
    UpdateAll(16, 16, 80, 80);
    // Rebuilt piece by piece, as buildings come and go in a game...
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 32}, {48, 16}, {16, 48}, {48, 48}, {32, 64}})
        UpdateRegionsInWorld(16, 16, 80, 80, x, y, x + 16, y + 16, 0);
    // Taken as text before the regions are cleared, because the order can only be read from the
    // live graph.
    const std::vector<std::string> pieces = path_regions_test::LinkOrder(16, 16, 80, 80, 0);
    ExpectLinksSound(16, 16, 80, 80, 0);
    // ...the links stand in the order of a map built whole, which a saved game gets when it is loaded: routes of
    // equal cost are chosen alike.
    ClearRegions(16, 16, 80, 80);
    UpdateAll(16, 16, 80, 80);
    EXPECT_EQ(pieces, path_regions_test::LinkOrder(16, 16, 80, 80, 0));
}

// A unit's route may keep regions after the map is gone, up to the program's end when the region pool's chunks
// are freed under them: such a region holds no link, nor storage for links that would be lost with the chunks.
TEST(PathRegions, ARegionKeptByARouteAfterTheMapIsDroppedHoldsNoLinks)
{
    ScopedPathMap map;
    DrawPathMap(16, 16, Fill(48, 16, '.'));
    UpdateAll(16, 16, 64, 32);
    CRegionArray route;
    // The test reads both regions after the map has dropped them without an AddRef of its own, so
    // it relies on the array to keep them alive.
    route.Add(GetCellRegion(20, 20, 0, 0));
    route.Add(GetCellRegion(40, 20, 0, 0));
    ASSERT_GT(route[1]->GetLinkCount(), 0);

    // One block dropped: its region leaves the graph, the neighbours keep none of its links.
    ClearRegions(32, 16, 48, 32);
    EXPECT_FALSE(route[1]->IsValid());
    EXPECT_EQ(route[1]->GetLinkCount(), 0);
    // A list can be empty and still own its buffer, so the capacity is checked as well as the
    // count.
    EXPECT_EQ(route[1]->links.GetCapacity(), 0);
    EXPECT_EQ(route[1]->linkCosts.capacity(), 0u);
    EXPECT_EQ(route[0]->GetLinkCount(), 0) << "its west neighbour forgets it";
    EXPECT_TRUE(route[0]->IsValid());

    // The whole map dropped.
    ClearAllRegions();
    for (const CPathRegion* region : route) {
        EXPECT_FALSE(region->IsValid());
        EXPECT_EQ(region->links.GetCapacity(), 0);
        EXPECT_EQ(region->linkCosts.capacity(), 0u);
    }
}

TEST(PathRegions, UpdateRegionsFindsTheWorldOfTheRectangle)
{
    ScopedPathMap map;
    CWorld* world = MakeCurrentWorld(16, 16, 48, 48);
    DrawPathMap(0, 0, Fill(64, 64, '.'));
    UpdateRegions(16, 16, 48, 48, 0);
    // The world holds two by two blocks, which leaves block 1, 1 its east, south and south-east
    // neighbours. The map is drawn beyond the world so that open ground alone cannot explain a
    // missing link.
    EXPECT_EQ(GetRegionBlock(1, 1, 0)[0]->GetLinkCount(), 3) << "blocks outside the world are not linked";
    EXPECT_EQ(GetRegionBlock(0, 0, 0).GetSize(), 0);
    ClearRegions(16, 16, 48, 48);
    EXPECT_EQ(GetRegionBlock(1, 1, 0).GetSize(), 0);
    EXPECT_EQ(GetCellRegion(20, 20, 0, 0), nullptr);
    delete world;
}

TEST(PathRegions, TunnelCellsFormLayerOneRegions)
{
    ScopedPathMap map;
    DrawTunnels(0, 0, {"TTTT....TTTT"});
    UpdateAll(0, 0, 16, 16, 1);
    // The gap keeps the two tunnels apart, giving labels 1 and 2 for class 0, and numbering goes
    // on with 3 and 4 for class 1. A dot in the dump marks a cell without a region.
    EXPECT_EQ(DumpRegionLabels(0, 0, 12, 1, 1, 0), "1111....2222\n");
    EXPECT_EQ(DumpRegionLabels(0, 0, 12, 1, 1, 1), "3333....4444\n");
    EXPECT_EQ(GetCellRegion(1, 0, 1, 0)->GetLayer(), 1);
    EXPECT_EQ(GetRegionBlock(0, 0, 0).GetSize(), 0) << "layer 0 untouched";
}

TEST(PathRegions, ABlockNeedingMoreThan255RegionsStopsWithAMessage)
{
    ScopedPathMap map;
    // Static so that the sink, a lambda without captures, can reach it. It then outlives the test
    // body, hence the clear before use.
    static std::string logged;
    logged.clear();
    plat::SetLogSink([](const char* line) { logged += line; });
    DrawPathMap(16, 0, Fill(16, 16, '.'));
    // With every edge closed, each unoccupied cell becomes a region of its own, so the block asks
    // for 256 regions in class 0 alone, one more than the limit.
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            for (int direction = 0; direction < 8; ++direction)
                SetEdge(x, y, direction, 0, false);
    UpdateAll(16, 0, 32, 16);
    plat::SetLogSink(nullptr);
    EXPECT_EQ(GetRegionBlock(1, 0, 0).GetSize(), 255);
    // Cells are labelled row by row: 30, 15 is number 15 * 16 + 15 = 255 and takes the last label,
    // while 31, 15 is number 256 and keeps 0, which means no region.
    EXPECT_EQ(RegionLabelGrid.At(0, 0, 30, 15), 255);
    EXPECT_EQ(RegionLabelGrid.At(0, 0, 31, 15), 0) << "the cell past the last label gets none";
    EXPECT_EQ(RegionLabelGrid.At(0, 1, 16, 0), 0) << "no amphibious regions once full";
    EXPECT_NE(logged.find("more than 255"), std::string::npos) << logged;
}
