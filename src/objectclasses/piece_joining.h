// Joining of wall and bridge pieces. A piece's shape is the low 16 bits of its type id; the type ids of one wall
// kind (shapes 0 post, 1 end, 2 straight, 3 corner, 4 T, 5 cross) or one bridge kind (0 end, 1 straight,
// 2 corner, 3 T, 4 cross, 5 and 6 the T pieces of a bridge end) share their high 16 bits. Its facing is a
// direction byte of quarter turns * 64.
//
// Neighbour masks and joins use the bits 1 = y-1, 2 = x+1, 4 = y+1, 8 = x-1. Bridge direction codes: -1 a span
// piece, 0 runs towards y+1 (land at y-1), 1 towards y-1, 2 towards x+1, 3 towards x-1.
//
// Bridge joins in the cell word (bits 4-7): 0x10 joined to y-1, 0x20 joined to x-1, 0x40 one deck with x-1, y-1
// and (x-1, y-1), 0x80 one deck with x+1, y-1 and (x+1, y-1).
#pragma once
#include "world/point3.h"

#include <cstdint>

class CPassive;

enum : uint32_t {
    kBridgeJoinUp = 0x10,
    kBridgeJoinLeft = 0x20,
    kBridgeDeckUpLeft = 0x40,
    kBridgeDeckUpRight = 0x80,
    kBridgeJoinBits = 0xF0,
};

// The shape tables. Masks outside 0..15, shapes or quarter turns outside their tables and codes outside -1..3
// answer shape 0, quarter turns 0 and joins 0.
int32_t WallShapeForMask(int32_t mask, int32_t& quarterTurns);
int32_t WallJoins(int32_t shape, int32_t quarterTurns);
int32_t BridgeShapeForMask(int32_t mask, int32_t code, int32_t& quarterTurns);
int32_t BridgeJoins(int32_t shape, int32_t quarterTurns);

// The live passive wall pieces on the 4-neighbour cells of (x, y), as a neighbour mask.
int32_t GetWallNeighbourMask(int32_t x, int32_t y);
// Shape and direction byte of a new wall piece of the type's kind at (x, y); nextX/nextY the next planned cell or
// -1. A type without the wall bit (or unknown) gives shape 0, direction 0.
void GetWallPieceForCell(int32_t wallTypeId, int32_t x, int32_t y, int32_t nextX, int32_t nextY, int32_t& shape,
                         uint8_t& direction);
// Shape and direction byte of the bridge piece for entry `index` of a planned line (entries {x, y, state}).
void ComputePlannedPieceShape(const CPoint3Array& cells, int32_t index, int32_t code, int32_t deckHeight,
                              int32_t& shape, uint8_t& direction);
// Lowers the terrain corners of the cell (all four for a span piece, else the edge facing the span) that lie
// higher than deckHeight - 10 to deckHeight - 20. Never raises ground; cells off the map are left alone.
void CarveGroundUnderPiece(int32_t x, int32_t y, int32_t deckHeight, int32_t code);

// Placed pieces (also CPassive members of the same names).
// Reshapes a wall piece to join the wall pieces around it, then its neighbours.
void UpdateWallShape(CPassive& piece);
void UpdateAdjacentWalls(CPassive& piece);
// The same-deck bridge pieces beside the piece take a join towards it.
void JoinBridgeNeighbours(CPassive& piece);
// Adds the join on `side` (0 y-1, 1 y+1, 2 x-1, 3 x+1, i.e. joins 1, 4, 8, 2) to a bridge piece.
void AddBridgeJoin(CPassive& piece, int32_t side);
// Writes the joins of a bridge piece at (x, y) with deck height z and end code into the cell grid.
void WriteBridgeJoins(int32_t x, int32_t y, int32_t deckHeight, int32_t code);
