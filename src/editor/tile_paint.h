// Texture classes at the corner points of cells and the tiles that fit them: the kind that corner classes give a
// cell, and painting one corner point with the search for neighbouring classes that keep every tile around it
// possible.
#pragma once
#include <cstdint>
#include <vector>

class CWorld;

// The kind that four corner classes give: 11 when all four are rock (class 1), 1 when the prevailing class is a
// sand (5 or 6), else 0. The prevailing class is the one with most corners (the lowest on ties); when it has
// exactly two, it is weighed against the runner-up (the highest on ties): the lesser of the two when that is
// below 3, else the greater.
int32_t EditorCornerClassKind(int32_t a, int32_t b, int32_t c, int32_t d);

// Paints class cls onto corner point (x, y) of the world; 0 when refused (the point's class is held, or no
// combination of classes of the eight points around it gives every one of the sixteen cells around a tile).
// cls -1 or the point's own class works on the variation (trash) of cell (x, y) instead: with four equal corners
// the cell gets a random tile of that class with the variation bit set to trash, or 0 when there is none.
int32_t EditorSetCellTile(CWorld& world, int32_t cls, int32_t trash, int32_t x, int32_t y);

// Whether a point or a cell of the map space belongs to the world; tiles exist for cells whose four corner
// points are the world's.
bool IsWorldPoint(const CWorld& world, int32_t x, int32_t y);
bool IsWorldTileCell(const CWorld& world, int32_t x, int32_t y);
// The corner class of a point: the low 3 bits of TerrainGrid, 3 outside the world.
int32_t CornerClass(const CWorld& world, int32_t x, int32_t y);
// The tile pattern entries of four corner classes (without variation, orientation 0), into a list kept for reuse.
int32_t TileCandidates(int32_t c0, int32_t c1, int32_t c2, int32_t c3, std::vector<uint16_t>& list);
// The texture fill: every corner point of the world whose class may be painted over takes class cls; each cell
// gets a tile that fits its corners (drawn from EditorRandom(), kept when none fits) and the kind of its classes,
// then the world's tiles and passages are derived again.
void EditorFillTexture(CWorld& world, int32_t cls);
