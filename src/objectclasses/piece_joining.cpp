/*
 * Picks the shape and quarter turn of wall and bridge pieces so that they join their neighbours.
 * Neighbours are gathered into a four-bit mask (1 for y-1, 2 for x+1, 4 for y+1, 8 for x-1); one
 * table turns a mask into a shape and turn, a second gives the joins of a shape already placed.
 * The planning functions use this for pieces still to be placed, while the update functions add
 * joins to placed ones. Bridge joins are also written into the cell words, and the ground under a
 * bridge piece can be lowered.
 */
#include "objectclasses/piece_joining.h"

#include "objectclasses/passive.h"
#include "objects/map_cells.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPieceJoiningKindWord = 21;
constexpr int32_t kWallBit = 0x02;

// The shape is the low 16 bits of a piece's type id; a turn is a quarter, 64 units of the
// direction byte.
struct ShapeTurn
{
    int8_t shape;
    int8_t turns;
};

// Indexed by neighbour mask. Mask 5, walls at y-1 and y+1, gives shape 2 unturned; mask 10, the
// other axis, gives the same shape with one turn.
constexpr ShapeTurn kWallShapes[16] = {{0, 0}, {1, 2}, {1, 3}, {3, 2}, {1, 0}, {2, 0}, {3, 3}, {4, 3},
                                       {1, 1}, {3, 1}, {2, 1}, {4, 2}, {3, 0}, {4, 1}, {4, 0}, {5, 0}};
// The reverse of kWallShapes, as [turns][shape] to mask, so the two tables must be changed
// together. Shape 3 with two turns gives 3, and entry 3 above is {3, 2}.
constexpr int8_t kWallJoins[4][6] = {
    {0, 4, 5, 12, 14, 15}, {0, 8, 10, 9, 13, 15}, {0, 1, 5, 3, 11, 15}, {0, 2, 10, 6, 7, 15}};

// Columns: direction code -1, 0, 1, 2, 3.
constexpr ShapeTurn kBridgeShapes[16][5] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}},
    {{0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}},
    {{2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}}, {{3, 3}, {5, 0}, {6, 2}, {3, 3}, {3, 3}},
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}},
    {{1, 1}, {0, 1}, {0, 1}, {0, 3}, {0, 1}}, {{3, 2}, {3, 2}, {3, 2}, {5, 3}, {6, 1}},
    {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}, {{3, 1}, {6, 0}, {5, 2}, {3, 1}, {3, 1}},
    {{3, 0}, {3, 0}, {3, 0}, {6, 3}, {5, 1}}, {{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}},
};
// Joins by [turns][shape] for the seven bridge shapes. Shapes 5 and 6 join three sides like shape
// 3: 5 unturned and 3 with three turns both give 7, so a mask alone does not tell which shape a
// piece has.
constexpr int8_t kBridgeJoins[4][7] = {
    {4, 5, 12, 14, 15, 7, 13}, {8, 10, 9, 13, 15, 14, 11}, {1, 5, 3, 11, 15, 13, 7}, {2, 10, 6, 7, 15, 11, 14}};

// Neighbour offsets in mask-bit order: y-1, x+1, y+1, x-1.
constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDy[4] = {-1, 0, 1, 0};

// The land side of an end piece by direction code 0..3.
constexpr int32_t kLandBit[4] = {1, 4, 8, 2};
// The join a piece takes by AddBridgeJoin side 0..3.
constexpr int32_t kSideJoin[4] = {1, 4, 8, 2};

// Offsets other than the four direct neighbours give 0, the cell itself and diagonals included, so
// callers can pass any pair of cells and OR the result into a mask.
int32_t BitOfNeighbour(int32_t dx, int32_t dy)
{
    for (int b = 0; b < 4; ++b)
        if (kDx[b] == dx && kDy[b] == dy)
            return 1 << b;
    return 0;
}

bool IsWallType(const CRecordField* record)
{
    return record && (record->Word(kPieceJoiningKindWord) & kWallBit);
}

// The sectors to search for the neighbours of a cell: its own, and the one across each block edge it lies on
// while that block is inside the world.
template <class Visit> void ForEachNeighbourSector(int32_t x, int32_t y, Visit&& visit)
{
    // Diagonal sectors are not needed, because a direct neighbour differs from the cell in one
    // coordinate. The cell must lie inside the grid: with a negative coordinate the division and
    // remainder would not find its sector.
    const CWorld* world = GetSessionTables().currentWorld;
    const int32_t sx = x / kSectorSize;
    const int32_t sy = y / kSectorSize;
    auto inside = [&](int32_t cx, int32_t cy) {
        if (!CCellWordGrid::Contains(cx, cy))
            return false;
        return !world || world->Contains(cx, cy);
    };
    visit(sx, sy);
    if (x % kSectorSize == 0 && inside(x - 1, y))
        visit(sx - 1, sy);
    if (x % kSectorSize == kSectorSize - 1 && inside(x + 1, y))
        visit(sx + 1, sy);
    if (y % kSectorSize == 0 && inside(x, y - 1))
        visit(sx, sy - 1);
    if (y % kSectorSize == kSectorSize - 1 && inside(x, y + 1))
        visit(sx, sy + 1);
}

// Calls visit(piece, bit) for every live placed wall piece on a 4-neighbour cell of (x, y).
template <class Visit> void ForEachNeighbourWall(int32_t x, int32_t y, const CPassive* self, Visit&& visit)
{
    if (!CCellWordGrid::Contains(x, y))
        return;
    ForEachNeighbourSector(x, y, [&](int32_t sx, int32_t sy) {
        ForEachInSector(sx, sy, [&](CGameObject* entry) {
            auto* piece = dynamic_cast<CPassive*>(entry->GetCarrier());
            // The exact class id is tested as well as the cast, so a derived class that answers
            // with its own id, such as the construction site, does not count as a wall.
            if (!piece || piece == self || piece->GetClassId() != CPassive::kClassId ||
                !(piece->flags & kGameObjectOnMap))
                return true;
            if (!(piece->GetKind() & kWallBit))
                return true;
            const int32_t bit = BitOfNeighbour(piece->GetCellX() - x, piece->GetCellY() - y);
            if (bit)
                visit(*piece, bit);
            return true;
        });
    });
}

// The bridge piece of a deck height standing on a kind-5 cell, counted; none when there is none.
CMapObject* SameDeckPiece(int32_t x, int32_t y, int32_t deckHeight)
{
    if (!CCellWordGrid::Contains(x, y) || CellKind(CellGrid.Get(x, y)) != kKindBridge)
        return nullptr;
    CMapObject* piece = nullptr;
    if (!GetBridgeAtCell(x, y, 0, piece))
        return nullptr;
    // Heights must match exactly; a bridge at another height is not a neighbour. The reference is
    // given back here, while on success the caller has to release it.
    if (int32_t(piece->position.z) != deckHeight) {
        piece->Release();
        return nullptr;
    }
    return piece;
}

bool HasSameDeck(int32_t x, int32_t y, int32_t deckHeight)
{
    CMapObject* piece = SameDeckPiece(x, y, deckHeight);
    if (piece)
        piece->Release();
    // The pointer is only compared after the release, not followed.
    return piece != nullptr;
}

// Ground that neither a structure holds nor a bridge covers.
bool StandsFree(int32_t x, int32_t y)
{
    const uint32_t word = CellGrid.Get(x, y);
    return CellOccupancy(word, 0) != kOccupancyStructure && CellKind(word) != kKindBridge;
}

void SetJoinBit(int32_t x, int32_t y, uint32_t bit, bool on)
{
    // Cells outside the grid are skipped, so WriteBridgeJoins can name the cells around a piece at
    // the map's edge.
    if (!CCellWordGrid::Contains(x, y))
        return;
    uint32_t& word = CellGrid.At(x, y);
    word = on ? (word | bit) : (word & ~bit);
}

// Gives a placed piece a new shape of its kind; false when the kind has no such entry or its mesh is missing.
// An entry that is no piece of the same sort (wall or bridge) counts as missing: a bridge cell must stay held
// by a bridge piece.
bool Reshape(CPassive& piece, int32_t shape, int32_t sortBit, int32_t& outcome)
{
    // The upper half of the id, the kind, is kept and the lower half replaced: 0x00120003 with
    // shape 5 becomes 0x00120005.
    const int32_t newType = int32_t((uint32_t(piece.GetTypeId()) & 0xFFFF0000u) | uint32_t(shape));
    const CRecordField* record = ParDatabase().GetRecord(newType);
    if (!record || !(record->Word(kPieceJoiningKindWord) & sortBit)) {
        outcome = 0;
        return false;
    }
    // Outcome 0 is a missing or unfit record, 1 a shape taken, 2 a shape the piece refused.
    outcome = piece.TakeShapeType(newType) ? 1 : 2;
    return outcome == 1;
}

} // namespace

// A mask outside 0 to 15 gives shape 0 unturned. Mask 3, walls at y-1 and x+1, gives shape 3 with
// two turns.
int32_t WallShapeForMask(int32_t mask, int32_t& quarterTurns)
{
    quarterTurns = 0;
    if (mask < 0 || mask > 15)
        return 0;
    quarterTurns = kWallShapes[mask].turns;
    return kWallShapes[mask].shape;
}

int32_t WallJoins(int32_t shape, int32_t quarterTurns)
{
    if (shape < 0 || shape > 5 || quarterTurns < 0 || quarterTurns > 3)
        return 0;
    return kWallJoins[quarterTurns][shape];
}

// The code picks the column, shifted by one because it starts at -1. Mask 5 gives the straight
// shape 1 for code -1, but shape 0 unturned for code 0, which joins y+1 alone since y-1 is the
// land side.
int32_t BridgeShapeForMask(int32_t mask, int32_t code, int32_t& quarterTurns)
{
    quarterTurns = 0;
    if (mask < 0 || mask > 15 || code < -1 || code > 3)
        return 0;
    quarterTurns = kBridgeShapes[mask][code + 1].turns;
    return kBridgeShapes[mask][code + 1].shape;
}

int32_t BridgeJoins(int32_t shape, int32_t quarterTurns)
{
    if (shape < 0 || shape > 6 || quarterTurns < 0 || quarterTurns > 3)
        return 0;
    return kBridgeJoins[quarterTurns][shape];
}

int32_t GetWallNeighbourMask(int32_t x, int32_t y)
{
    int32_t mask = 0;
    // No piece has to be excluded: one standing on (x, y) itself has offset (0, 0) and gets no
    // bit.
    ForEachNeighbourWall(x, y, nullptr, [&](CPassive&, int32_t bit) { mask |= bit; });
    return mask;
}

void GetWallPieceForCell(int32_t wallTypeId, int32_t x, int32_t y, int32_t nextX, int32_t nextY, int32_t& shape,
                         uint8_t& direction)
{
    shape = 0;
    direction = 0;
    if (!IsWallType(ParDatabase().GetRecord(wallTypeId)))
        return;
    int32_t mask = GetWallNeighbourMask(x, y);
    // The next cell counts as if its wall stood already; -1 means there is none. At (5, 5) with a
    // wall at (4, 5) and the next cell (6, 5) the mask is 8 | 2 = 10: shape 2, one turn, direction
    // 64.
    if (nextX != -1 && nextY != -1)
        mask |= BitOfNeighbour(nextX - x, nextY - y);
    int32_t turns = 0;
    shape = WallShapeForMask(mask, turns);
    direction = uint8_t(turns * 64);
}

void ComputePlannedPieceShape(const CPoint3Array& cells, int32_t index, int32_t code, int32_t deckHeight,
                              int32_t& shape, uint8_t& direction)
{
    shape = 0;
    direction = 0;
    const int32_t count = cells.GetSize();
    if (index < 0 || index >= count)
        return;
    const int32_t x = cells[index].x;
    const int32_t y = cells[index].y;
    int32_t mask = 0;
    // Forward and backward from the entry; a state-0 entry ends the plan on that side.
    for (int32_t step : {-1, 1}) {
        // Entries up to four steps away are looked at because a plan may bend back: in (5,5),
        // (6,5), (6,6), (5,6) the last cell touches the first. Entries that do not touch add no
        // bit.
        for (int32_t i = index + step; i >= 0 && i < count && std::abs(i - index) <= 4; i += step) {
            if (cells[i].z == 0)
                break;
            mask |= BitOfNeighbour(int32_t(cells[i].x) - x, int32_t(cells[i].y) - y);
        }
    }
    // The land side enters the mask like a neighbour, and the code then selects the end shape.
    // Code 0 with the next piece at y+1 makes 1 | 4 = 5, which gives shape 0 unturned.
    if (code >= 0 && code <= 3)
        mask |= kLandBit[code];
    for (int b = 0; b < 4; ++b)
        if (HasSameDeck(x + kDx[b], y + kDy[b], deckHeight))
            mask |= 1 << b;
    int32_t turns = 0;
    shape = BridgeShapeForMask(mask, code, turns);
    direction = uint8_t(turns * 64);
}

// Lowers the corner heights of the cell that reach up to the deck. An end piece leaves the two
// corners on its land side alone, so the ground still meets the bridge there; code 0 has land at
// y-1 and lowers the corners at y+1.
void CarveGroundUnderPiece(int32_t x, int32_t y, int32_t deckHeight, int32_t code)
{
    struct Corner
    {
        int32_t x, y;
    };
    Corner corners[4];
    int n = 0;
    switch (code) {
    case 0:
        corners[n++] = {x, y + 1};
        corners[n++] = {x + 1, y + 1};
        break;
    case 1:
        corners[n++] = {x, y};
        corners[n++] = {x + 1, y};
        break;
    case 2:
        corners[n++] = {x + 1, y};
        corners[n++] = {x + 1, y + 1};
        break;
    case 3:
        corners[n++] = {x, y};
        corners[n++] = {x, y + 1};
        break;
    default:
        corners[n++] = {x, y};
        corners[n++] = {x + 1, y};
        corners[n++] = {x, y + 1};
        corners[n++] = {x + 1, y + 1};
        break;
    }
    const int32_t carved = std::max(0, deckHeight - 20);
    for (int i = 0; i < n; ++i) {
        const Corner c = corners[i];
        if (!CHeightGrid::Contains(c.x, c.y))
            continue;
        uint16_t& height = HeightGrid.At(c.x, c.y);
        // Ground is lowered, not raised. For a deck at 100, a corner at 95 goes to 80 while one at
        // 85 stays; for a deck at 5 the target is 0, and a corner already at 0 is left unchanged.
        if (int32_t(height) > deckHeight - 10 && carved < int32_t(height)) {
            height = uint16_t(carved);
            WorldMapUpdateCell(2, c.x, c.y, 0);
        }
    }
}

// Joins are added and not taken away: a wall keeps a join whose neighbour is gone. Shape 1
// unturned joins y+1 (4); a new wall at x+1 makes 4 | 2 = 6, which gives shape 3 with three turns,
// direction 192.
void UpdateWallShape(CPassive& piece)
{
    const int32_t shape = piece.GetTypeId() & 0xFFFF;
    const int32_t turns = piece.GetDirection() / 64;
    const int32_t present = WallJoins(shape, turns);
    const int32_t neighbours = GetWallNeighbourMask(piece.GetCellX(), piece.GetCellY());
    // This early return ends the recursion with UpdateAdjacentWalls: once a piece's joins cover
    // its neighbours, being visited again changes nothing.
    if ((neighbours & ~present) == 0)
        return;
    int32_t newTurns = 0;
    const int32_t newShape = WallShapeForMask(present | neighbours, newTurns);
    bool changed = false;
    if (newTurns != turns) {
        piece.orientation[kDirection] = uint8_t(newTurns * 64);
        changed = true;
    }
    if (newShape != shape) {
        int32_t outcome = 0;
        if (!Reshape(piece, newShape, kWallBit, outcome))
            return; // no entry: the old type stays; no mesh: the chain stops here
        changed = true;
    }
    if (changed)
        UpdateAdjacentWalls(piece);
}

void UpdateAdjacentWalls(CPassive& piece)
{
    // Each reshaping may reach back to this piece; hold the neighbours found first.
    std::vector<CPassive*> found;
    ForEachNeighbourWall(piece.GetCellX(), piece.GetCellY(), &piece, [&](CPassive& other, int32_t) {
        other.AddRef();
        found.push_back(&other);
    });
    for (CPassive* other : found) {
        // Checked again because reshaping an earlier neighbour may have taken this one off the
        // map. The reference is released either way.
        if (other->flags & kGameObjectOnMap)
            UpdateWallShape(*other);
        other->Release();
    }
}

// Changes the neighbours and not the piece itself, whose cell and height must be final by now,
// since both decide which pieces are found.
void JoinBridgeNeighbours(CPassive& piece)
{
    const int32_t x = piece.GetCellX();
    const int32_t y = piece.GetCellY();
    const int32_t deck = piece.position.z;
    // The neighbour at y-1 joins towards y+1 (side 1), at y+1 side 0, at x-1 side 3, at x+1 side 2.
    constexpr int kSideFor[4] = {1, 2, 0, 3};
    for (int b = 0; b < 4; ++b) {
        CMapObject* other = SameDeckPiece(x + kDx[b], y + kDy[b], deck);
        if (!other)
            continue;
        if (auto* passive = dynamic_cast<CPassive*>(other); passive && passive != &piece)
            AddBridgeJoin(*passive, kSideFor[b]);
        other->Release();
    }
}

// Unlike a wall, the change does not spread to further pieces. A span piece of shape 0 unturned
// joins y+1 (4); side 0 adds 1, and mask 5 turns it into the straight shape 1.
void AddBridgeJoin(CPassive& piece, int32_t side)
{
    if (side < 0 || side > 3)
        return;
    const int32_t shape = piece.GetTypeId() & 0xFFFF;
    const int32_t turns = piece.GetDirection() / 64;
    const int32_t present = BridgeJoins(shape, turns);
    const int32_t join = kSideJoin[side];
    if (present & join)
        return;
    int32_t newTurns = 0;
    // A code no table column has (a damaged saved piece) is read as a span piece's.
    const int32_t code = piece.endDirection >= -1 && piece.endDirection <= 3 ? piece.endDirection : -1;
    const int32_t newShape = BridgeShapeForMask(present | join, code, newTurns);
    if (newTurns != turns)
        piece.orientation[kDirection] = uint8_t(newTurns * 64);
    if (newShape != shape) {
        int32_t outcome = 0;
        Reshape(piece, newShape, CPassive::kBridgePiece, outcome);
    }
}

// Rebuilds the join bits around (x, y) from the pieces now standing, so neighbours must be placed
// or removed before the call. A cell holds just its upper and left joins; those to the right and
// below are kept in the neighbouring cell, so each shared edge is stored once.
void WriteBridgeJoins(int32_t x, int32_t y, int32_t deckHeight, int32_t code)
{
    auto joined = [&](int32_t cx, int32_t cy) { return HasSameDeck(cx, cy, deckHeight); };
    SetJoinBit(x, y, kBridgeJoinUp, joined(x, y - 1));
    SetJoinBit(x + 1, y, kBridgeJoinLeft, joined(x + 1, y));
    SetJoinBit(x, y + 1, kBridgeJoinUp, joined(x, y + 1));
    SetJoinBit(x, y, kBridgeJoinLeft, joined(x - 1, y));

    auto deck = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy) {
        return joined(ax, ay) && joined(bx, by) && joined(cx, cy);
    };
    // A corner counts as deck when the three other cells around it carry the same deck. For a
    // piece at (5, 5) the upper left needs (4, 4), (4, 5) and (5, 4). The two lower corners are
    // stored in the diagonal cells below.
    SetJoinBit(x, y, kBridgeDeckUpLeft, deck(x - 1, y - 1, x - 1, y, x, y - 1));
    SetJoinBit(x, y, kBridgeDeckUpRight, deck(x + 1, y - 1, x, y - 1, x + 1, y));
    SetJoinBit(x - 1, y + 1, kBridgeDeckUpRight, deck(x - 1, y + 1, x - 1, y, x, y + 1));
    SetJoinBit(x + 1, y + 1, kBridgeDeckUpLeft, deck(x + 1, y + 1, x + 1, y, x, y + 1));

    // These bits belong to neighbouring cells and cross a corner of (x, y), linking two of its
    // direct neighbours. When both stand free there is nothing left to link.
    if (StandsFree(x, y - 1) && StandsFree(x - 1, y))
        SetJoinBit(x - 1, y, kBridgeDeckUpRight, false);
    if (StandsFree(x + 1, y) && StandsFree(x, y - 1))
        SetJoinBit(x + 1, y, kBridgeDeckUpLeft, false);
    if (StandsFree(x, y + 1) && StandsFree(x + 1, y))
        SetJoinBit(x, y + 1, kBridgeDeckUpRight, false);
    if (StandsFree(x - 1, y) && StandsFree(x, y + 1))
        SetJoinBit(x, y + 1, kBridgeDeckUpLeft, false);

    // Must come last: no bridge stands on the land side, so the writes above cleared that join,
    // and an end piece needs it set towards the ground.
    switch (code) {
    case 0:
        SetJoinBit(x, y, kBridgeJoinUp, true);
        break;
    case 1:
        SetJoinBit(x, y + 1, kBridgeJoinUp, true);
        break;
    case 2:
        SetJoinBit(x, y, kBridgeJoinLeft, true);
        break;
    case 3:
        SetJoinBit(x + 1, y, kBridgeJoinLeft, true);
        break;
    default:
        break;
    }
}
