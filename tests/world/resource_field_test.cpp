#include "world/resource_field.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

namespace resource_field_test {

class ResourceField : public ::testing::Test
{
protected:
    void SetUp() override { DetailGrid.Fill(0); }
    void TearDown() override { DetailGrid.Fill(0); }
};

TEST_F(ResourceField, SumsTheCellsJoinedSideBySideInsideTheRectangle)
{
    // A field of three cells in a row and one below, one cell touching only diagonally, another field apart.
    DetailGrid.Set(10, 10, 4);
    DetailGrid.Set(11, 10, 3);
    DetailGrid.Set(12, 10, 2);
    DetailGrid.Set(11, 11, 5);
    DetailGrid.Set(13, 11, 50); // diagonal to (12, 10): not joined
    DetailGrid.Set(20, 20, 7);
    EXPECT_EQ(SumResourceField(11, 10, 0, 0, 64, 64), 14);
    EXPECT_EQ(SumResourceField(11, 11, 0, 0, 64, 64), 14); // from any of its cells, and again
    EXPECT_EQ(SumResourceField(13, 11, 0, 0, 64, 64), 50);
    // The rectangle cuts the field; a point outside it or without resources gives 0.
    EXPECT_EQ(SumResourceField(10, 10, 0, 0, 12, 64), 12);
    EXPECT_EQ(SumResourceField(30, 30, 0, 0, 64, 64), 0);
    EXPECT_EQ(SumResourceField(20, 20, 0, 0, 16, 16), 0);
    EXPECT_EQ(SumResourceField(-5, 300, -10, -10, 999, 999), 0);
}

TEST_F(ResourceField, AFieldAlongTheMapEdgeStaysInside)
{
    DetailGrid.FillRect(0, 0, kMapSize, 1, 1);
    EXPECT_EQ(SumResourceField(0, 0, -20, -20, kMapSize + 20, kMapSize + 20), kMapSize);
}

} // namespace resource_field_test
