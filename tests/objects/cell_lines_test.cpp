/*
 * Traces lines between packed cells and compares the listed cells, in order, with the expected
 * path. Small helpers run one kind of trace each and turn the list into text, so a single
 * comparison covers the cells, their order and their number. Longer lines are checked by rule
 * instead: how neighbouring entries relate and where the line ends.
 */
#include "objects/cell_lines.h"
#include "objects/map_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cell_lines_test {

std::string Cells(const CPoint3Array& list)
{
    std::string text;
    for (const CPoint3& cell : list) {
        // The traces here start and end at height 0, so a listed cell with another z is reported
        // even though the text leaves z out.
        EXPECT_EQ(cell.z, 0);
        text += "(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
    }
    return text;
}

std::string Thin(int x0, int y0, int x1, int y1)
{
    CPoint3Array list;
    TraceLine(PackCell(x0, y0), 0, PackCell(x1, y1), 0, kTraceThin, list);
    return Cells(list);
}

std::string Wide(int x0, int y0, int x1, int y1)
{
    CPoint3Array list;
    TraceLine(PackCell(x0, y0), 0, PackCell(x1, y1), 0, kTraceWide, list);
    return Cells(list);
}

std::string Grid(int x0, int y0, int x1, int y1)
{
    CPoint3Array list;
    TraceGridLine(list, PackCell(x0, y0), 0, PackCell(x1, y1));
    return Cells(list);
}

TEST(CellLines, ThinLinesShareAnEdgeFromCellToCell)
{
    EXPECT_EQ(Thin(7, 7, 7, 7), "(7,7)");
    EXPECT_EQ(Thin(0, 0, 2, 2), "(0,0)(0,1)(1,1)(1,2)(2,2)");
    EXPECT_EQ(Thin(3, 5, 0, 5), "(3,5)(2,5)(1,5)(0,5)");
    // One step in y falls in the middle of four in x. A thin line has no diagonal steps, so its
    // length is 4 + 1 + 1 = 6 cells, and the reversed line below visits the same cells backwards.
    EXPECT_EQ(Thin(0, 0, 4, 1), "(0,0)(1,0)(2,0)(2,1)(3,1)(4,1)");
    EXPECT_EQ(Thin(4, 1, 0, 0), "(4,1)(3,1)(2,1)(2,0)(1,0)(0,0)");
    // Every neighbour pair of any thin line shares an edge, and the line ends at its end cell.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            CPoint3Array list;
            // Runs from the centre of a 9 by 9 block to each of its cells, so every sign and
            // steepness occurs, including the line of length zero at (4,4).
            TraceLine(PackCell(4, 4), 0, PackCell(x, y), 0, kTraceThin, list);
            ASSERT_GT(list.GetSize(), 0);
            EXPECT_EQ(list[list.GetSize() - 1], (CPoint3{uint16_t(x), uint16_t(y), 0})) << x << "," << y;
            for (int32_t i = 1; i < list.GetSize(); ++i)
                EXPECT_EQ(std::abs(list[i].x - list[i - 1].x) + std::abs(list[i].y - list[i - 1].y), 1)
                    << x << "," << y << " at " << i;
        }
}

TEST(CellLines, WideLinesAddASideCell)
{
    EXPECT_EQ(Wide(0, 5, 3, 5), "(0,5)(0,4)(1,5)(1,4)(2,5)(2,4)(3,5)(3,4)") << "a zero step counts as negative";
    // Each cell is followed by its side cell. With no step in x the side lies at x - 1, just as a
    // line with no step in y has its side at y - 1.
    EXPECT_EQ(Wide(2, 2, 2, 4), "(2,2)(1,2)(2,3)(1,3)(2,4)(1,4)");
    EXPECT_EQ(Wide(5, 5, 5, 5), "(5,5)(4,5)");
    // The last side cell (3, 2) lies two cells from the entry before it: dropped.
    EXPECT_EQ(Wide(0, 0, 2, 2), "(0,0)(1,0)(1,1)(0,1)(2,1)(2,2)(1,2)");
}

TEST(CellLines, GridLinesListNoCellTwiceInARow)
{
    EXPECT_EQ(Grid(3, 3, 3, 3), "(3,3)");
    EXPECT_EQ(Grid(0, 0, 3, 0), "(0,0)(1,0)(2,0)(3,0)");
    // Unlike a thin line, a grid line may step diagonally: three cells here against five for the
    // same ends.
    EXPECT_EQ(Grid(0, 0, 2, 2), "(0,0)(1,1)(2,2)");
    EXPECT_EQ(Grid(0, 0, 4, 1), "(0,0)(1,0)(2,0)(2,1)(3,1)(4,1)");
    CPoint3Array list;
    TraceGridLine(list, PackCell(10, 200), 0, PackCell(200, 10));
    for (int32_t i = 1; i < list.GetSize(); ++i)
        EXPECT_FALSE(list[i] == list[i - 1]);
    EXPECT_EQ(list[list.GetSize() - 1], (CPoint3{200, 10, 0})) << "truncated steps still reach the end";
    // Only the first entry names std::pair; the others take the type deduced from it. These uneven
    // slopes near the map's borders leave fractions in the steps, and both tracers must still
    // finish exactly on the end cell.
    for (auto [x, y] : {std::pair{255, 3}, {0, 255}, {131, 7}, {3, 250}}) {
        TraceGridLine(list, PackCell(1, 200), 0, PackCell(x, y));
        EXPECT_EQ(list[list.GetSize() - 1], (CPoint3{uint16_t(x), uint16_t(y), 0})) << x << "," << y;
        TraceLine(PackCell(1, 200), 0, PackCell(x, y), 0, kTraceThin, list);
        EXPECT_EQ(list[list.GetSize() - 1], (CPoint3{uint16_t(x), uint16_t(y), 0})) << x << "," << y;
    }
}

TEST(CellLines, TheListIsEmptiedFirstAndKeepsItsStorage)
{
    CPoint3Array list;
    for (int i = 0; i < 40; ++i)
        list.Add(CPoint3{1, 2, 3});
    // The 40 old entries must vanish from the result, but their storage stays: the two cells of
    // the new line fit into it, so a list reused for many traces need not allocate again.
    const int32_t capacity = list.GetCapacity();
    TraceLine(PackCell(1, 1), 0, PackCell(2, 1), 0, kTraceThin, list);
    EXPECT_EQ(Cells(list), "(1,1)(2,1)");
    EXPECT_EQ(list.GetCapacity(), capacity);
}

} // namespace
