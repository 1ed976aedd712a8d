#include "objectclasses/passive_fixture.h"
#include "objectclasses/piece_joining.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <string>

namespace piece_joining_test {

int32_t Shape(const CPassive* piece)
{
    return piece->GetTypeId() & 0xFFFF;
}

uint32_t JoinBits(int32_t x, int32_t y)
{
    return CellGrid.Get(x, y) & kBridgeJoinBits;
}

TEST(PieceShapes, EveryWallMaskComesBackAsTheJoinsOfItsShape)
{
    for (int32_t mask = 0; mask < 16; ++mask) {
        int32_t turns = -1;
        const int32_t shape = WallShapeForMask(mask, turns);
        EXPECT_EQ(WallJoins(shape, turns), mask) << "mask " << mask;
    }
}

TEST(PieceShapes, BridgeShapesJoinTheirMaskExceptTheLandSideOfAnEnd)
{
    const int32_t landBit[4] = {1, 4, 8, 2};
    for (int32_t code = -1; code <= 3; ++code)
        for (int32_t mask = 1; mask < 16; ++mask) {
            int32_t turns = -1;
            const int32_t shape = BridgeShapeForMask(mask, code, turns);
            const int32_t joins = BridgeJoins(shape, turns);
            // An end joins the span ahead of it; a span piece every neighbour.
            const int32_t wanted = code < 0 ? mask : mask & landBit[code ^ 1];
            EXPECT_EQ(joins & wanted, wanted) << "mask " << mask << " code " << code;
            // A span piece joins exactly its neighbours wherever the table has a shape for them.
            if (code < 0 && mask != 1 && mask != 2 && mask != 4 && mask != 8) {
                EXPECT_EQ(joins, mask) << "mask " << mask;
            }
        }
}

TEST(PieceShapes, ValuesOutsideTheTablesGiveThePostAndNoJoins)
{
    int32_t turns = 7;
    EXPECT_EQ(WallShapeForMask(16, turns), 0);
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(BridgeShapeForMask(5, 4, turns), 0);
    EXPECT_EQ(BridgeShapeForMask(-1, 0, turns), 0);
    EXPECT_EQ(WallJoins(6, 0), 0);
    EXPECT_EQ(BridgeJoins(7, 0), 0);
    EXPECT_EQ(BridgeJoins(0, 4), 0);
}

using JoiningTest = PassiveTest;

TEST_F(JoiningTest, APostBesideAStraightWallComesAsAnEndAndMakesTheWallAT)
{
    // A straight wall along x at (10..12, 10): the middle piece is straight once both ends stand.
    Put("Wall0", 10, 10);
    CPassive* middle = Put("Wall0", 11, 10);
    Put("Wall0", 12, 10);
    EXPECT_EQ(Shape(middle), 2);
    EXPECT_EQ(middle->GetDirection(), 64);

    int32_t shape = -1;
    uint8_t direction = 0xFF;
    GetWallPieceForCell(Id("Wall0"), 11, 11, -1, -1, shape, direction);
    EXPECT_EQ(shape, 1); // an end, facing the wall at y-1
    EXPECT_EQ(direction, 128);
    CPassive* post = Make("Wall" + std::to_string(shape));
    post->MoveToCell(11, 11, 0, direction, 1);
    EXPECT_EQ(Shape(middle), 4);
    EXPECT_EQ(WallJoins(Shape(middle), middle->GetDirection() / 64), 2 | 4 | 8);
    EXPECT_EQ(Shape(post), 1);
}

TEST_F(JoiningTest, TheNextPlannedCellAndATypeWithoutTheWallBitShapeANewPiece)
{
    int32_t shape = -1;
    uint8_t direction = 0xFF;
    GetWallPieceForCell(Id("Wall0"), 20, 20, 21, 20, shape, direction);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(direction, 192); // joins x+1: mask 2
    GetWallPieceForCell(Id("Wall0"), 20, 20, 25, 20, shape, direction);
    EXPECT_EQ(shape, 0); // not a neighbour
    Put("Wall0", 20, 19);
    GetWallPieceForCell(Id("Tree"), 20, 20, 21, 20, shape, direction);
    EXPECT_EQ(shape, 0);
    EXPECT_EQ(direction, 0);
}

TEST_F(JoiningTest, WallsAcrossASectorEdgeFindEachOther)
{
    // (15, 10) and (16, 10) lie in different 4 by 4 blocks.
    Put("Wall0", 15, 10);
    EXPECT_EQ(GetWallNeighbourMask(16, 10), 8);
    EXPECT_EQ(GetWallNeighbourMask(14, 10), 2);
    EXPECT_EQ(GetWallNeighbourMask(15, 9), 4);
    EXPECT_EQ(GetWallNeighbourMask(15, 11), 1);
    EXPECT_EQ(GetWallNeighbourMask(17, 10), 0);
}

TEST_F(JoiningTest, APlannedSpanBetweenTwoPlannedCellsIsStraightAndATWithASameDeckNeighbour)
{
    CPoint3Array line;
    for (int32_t y = 9; y <= 11; ++y)
        line.Add(CPoint3{uint16_t(30), uint16_t(y), uint16_t(1)});
    int32_t shape = -1;
    uint8_t direction = 0xFF;
    ComputePlannedPieceShape(line, 1, -1, 2100, shape, direction);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(direction, 0);

    Bridge("Deck0", 31, 10, 2100);
    ComputePlannedPieceShape(line, 1, -1, 2100, shape, direction);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(direction, 192);
    // A piece at another deck height does not count, and a state-0 entry ends the plan.
    ComputePlannedPieceShape(line, 1, -1, 2200, shape, direction);
    EXPECT_EQ(shape, 1);
    line[2].z = 0;
    ComputePlannedPieceShape(line, 1, -1, 2200, shape, direction);
    EXPECT_EQ(shape, 0); // only the entry at y-1 is left: an end turned twice
    EXPECT_EQ(direction, 128);
}

TEST_F(JoiningTest, AnEndPieceJoinsTheLandBehindIt)
{
    struct Case
    {
        int32_t code;
        int32_t landX, landY; // the cell whose bit joins the land
        int32_t farX, farY;   // the cell of the bit on the far side, which stays clear
        uint32_t bit;
    };
    const Case cases[] = {{0, 40, 40, 40, 41, kBridgeJoinUp},
                          {1, 40, 41, 40, 40, kBridgeJoinUp},
                          {2, 40, 40, 41, 40, kBridgeJoinLeft},
                          {3, 41, 40, 40, 40, kBridgeJoinLeft}};
    for (const Case& c : cases) {
        for (int32_t y = 38; y <= 42; ++y)
            for (int32_t x = 38; x <= 42; ++x)
                CellGrid.At(x, y) &= ~kBridgeJoinBits;
        CPassive* end = Bridge("Deck0", 40, 40, 2100, c.code);
        RefreshFootprints(38, 38, 43, 43);
        EXPECT_TRUE(JoinBits(c.landX, c.landY) & c.bit) << "code " << c.code;
        EXPECT_FALSE(JoinBits(c.farX, c.farY) & c.bit) << "code " << c.code;
        end->RemoveFromMap(1);
    }
}

TEST_F(JoiningTest, ADeckTwoWideAndThreeLongJoinsEveryCellAndItsCorners)
{
    // Columns 50 and 51, rows 20 to 22, one deck; the pieces' shapes follow as they arrive.
    for (int32_t y = 20; y <= 22; ++y)
        for (int32_t x = 50; x <= 51; ++x)
            Bridge("Deck0", x, y, 2100);
    RefreshFootprints(48, 18, 54, 25);
    EXPECT_EQ(JoinBits(50, 20), 0u);
    EXPECT_EQ(JoinBits(51, 20), kBridgeJoinLeft);
    EXPECT_EQ(JoinBits(50, 21), kBridgeJoinUp | kBridgeDeckUpRight);
    EXPECT_EQ(JoinBits(51, 21), kBridgeJoinUp | kBridgeJoinLeft | kBridgeDeckUpLeft);
    EXPECT_EQ(JoinBits(50, 22), kBridgeJoinUp | kBridgeDeckUpRight);
    EXPECT_EQ(JoinBits(51, 22), kBridgeJoinUp | kBridgeJoinLeft | kBridgeDeckUpLeft);
    // Nothing joins off the deck.
    EXPECT_EQ(JoinBits(52, 21) & kBridgeJoinLeft, 0u);
    EXPECT_EQ(JoinBits(50, 23) & kBridgeJoinUp, 0u);
}

TEST_F(JoiningTest, AStraightSpanTakesATWhenASameDeckPieceArrivesBesideIt)
{
    CPassive* span = Bridge("Deck1", 60, 60, 2100);
    ASSERT_EQ(Shape(span), 1);
    Bridge("Deck0", 61, 60, 2200); // another deck: no join
    EXPECT_EQ(Shape(span), 1);
    pieces.back()->RemoveFromMap(1);
    Bridge("Deck0", 61, 60, 2100);
    EXPECT_EQ(Shape(span), 3);
    EXPECT_EQ(span->GetDirection(), 192);
    EXPECT_EQ(BridgeJoins(3, 3), 7);
}

TEST_F(JoiningTest, CarvingLowersCornersAboveTheDeckAndNeverRaisesGround)
{
    struct Case
    {
        int32_t code;
        std::vector<std::pair<int32_t, int32_t>> carved; // corner offsets that take deck - 20
    };
    const Case cases[] = {{-1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
                          {0, {{0, 1}, {1, 1}}},
                          {1, {{0, 0}, {1, 0}}},
                          {2, {{1, 0}, {1, 1}}},
                          {3, {{0, 0}, {0, 1}}}};
    for (const Case& c : cases) {
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                HeightGrid.At(10 + x, 30 + y) = 2100;
        HeightGrid.At(12, 30) = 2080; // lies 10 or more below a deck of 2090: never touched
        CarveGroundUnderPiece(10, 30, 2090, c.code);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) {
                bool wanted = false;
                for (auto [dx, dy] : c.carved)
                    wanted |= dx == x && dy == y;
                EXPECT_EQ(HeightGrid.Get(10 + x, 30 + y), wanted ? 2070 : 2100) << "code " << c.code;
            }
    }
    HeightGrid.At(11, 31) = 2080;
    HeightGrid.At(12, 31) = 2000;
    CarveGroundUnderPiece(11, 30, 2090, 2); // corners (12, 30) and (12, 31)
    EXPECT_EQ(HeightGrid.Get(12, 30), 2080);
    EXPECT_EQ(HeightGrid.Get(12, 31), 2000);
    CarveGroundUnderPiece(255, 255, 2090, -1); // corners off the grid are left alone
}

TEST_F(JoiningTest, AReshapeWithoutATypeEntryKeepsTheTypeAndEndsTheChain)
{
    // The fence kind has only a post and an end.
    CPassive* middle = Put("Fence0", 5, 5);
    Put("Fence0", 6, 5);
    ASSERT_EQ(Shape(middle), 1);
    ASSERT_EQ(middle->GetDirection(), 192);
    CPassive* left = Put("Fence0", 4, 5);
    EXPECT_EQ(Shape(middle), 1);           // a straight piece has no entry
    EXPECT_EQ(middle->GetDirection(), 64); // its direction had changed already
    EXPECT_EQ(Shape(left), 0);             // nothing went on from the middle piece
    EXPECT_FALSE(middle->TakeShapeType(Id("Fence0") | 0x7F));
    EXPECT_EQ(Shape(middle), 1);
}

} // namespace
