// The cells that a straight line between two cells crosses, for walls, bridges, tunnels and other line
// placements. Cells are given packed (PackCell: x in the low byte, y in bits 16 to 23); the lists hold
// (x, y, 0). Both walks start at the centre of the start cell and step towards the centre of the end cell.
#pragma once
#include "world/point3.h"

#include <cstdint>

enum TraceLineMode { kTraceWide = 0, kTraceThin = 1 };

// CActive::TraceLine: half-cell steps. Mode 1 lists a thin line in which each cell shares an edge with the
// next; any other mode a line two cells wide. The list is emptied first (its storage stays).
void TraceLine(int32_t start, int32_t, int32_t end, int32_t, int32_t mode, CPoint3Array& out);
// Quarter-cell steps, a plain eight-connected line with no cell twice in a row.
void TraceGridLine(CPoint3Array& out, int32_t start, int32_t, int32_t end);
