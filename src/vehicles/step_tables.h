// The constant tables of a vehicle's steps over the cell grid: the eight grid directions, the nine named points
// of a cell, the curves through a cell and which one to take, and the time and frame factors of each step.
#pragma once
#include <cstdint>

// The eight grid directions: cell offsets and direction bytes (0 north, 1 east, 2 south, 3 west, 4 north-west,
// 5 north-east, 6 south-east, 7 south-west).
struct GridDirection
{
    int8_t dx;
    int8_t dy;
    uint8_t direction;
};
extern const GridDirection DirectionTable[8];
// The index of a direction byte in DirectionTable; 8 when it is none of the eight.
int32_t DirectionIndexOf(uint8_t direction);
inline int32_t OppositeGridDirection(int32_t index)
{
    static constexpr uint8_t kOpposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};
    return kOpposite[index & 7];
}

// The named points of a cell as the low bytes of x and y: point k (0-7) on the border toward direction k, point
// 8 the centre.
struct CellPoint
{
    uint8_t x;
    uint8_t y;
};
extern const CellPoint BorderPoints[9];
// The index of the position's low bytes among the named points; 9 when elsewhere.
int32_t BorderPointIndex(uint16_t x, uint16_t y);

// A point of a curve relative to the cell's centre, in the curve's own orientation.
struct CurvePoint
{
    int8_t dx;
    int8_t dy;
    uint8_t direction;
};
constexpr int kCurvePoints = 47;
// Curves 0-3 cross a cell from border to border, 4-7 leave the centre, 8 and 9 are the straight halves from
// the centre to border points 0 and 5.
extern const CurvePoint CurveTable[10][kCurvePoints];
// A curve id (bits 0-3 the curve, bits 4-6 the orientation, bit 7 reversed) at point i (held to 0-46), turned
// into the cell: the offset from the centre and the direction.
CurvePoint CurvePointOf(uint8_t curveId, int32_t i);

constexpr uint8_t kCurveToCentre = 255;   // in CurveChoice: go to the centre first; as StepCurve: straight line
constexpr uint8_t kCurveStraightOn = 254; // in CurveChoice: a straight line; as StepCurve: straight or waiting
// [entry border point 0-7][next direction 0-7].
extern const uint8_t CurveChoice[8][8];
// [direction index 0-7]: the straight half from the centre toward that direction's border point.
extern const uint8_t HalfCurveOfDirection[8];

// Kinds of ground step.
enum GroundStepKind : int32_t {
    kStepTurn = 0,
    kStepStraight = 1,
    kStepToCentre = 2,
    kStepWalkStart = 3,
    kStepWalkStop = 4,
    kStepCurve = 5,
    kStepWait = 6,
    kStepStop = 7,
};
// [curve number 0-15].
extern const uint8_t CurveTimeFactor[16];
// [animation kind 0-4][step kind turn .. curve].
extern const uint8_t StepTimeFactor[5][6];
// Start and end frame of a step kind (turn right, turn left, straight, curve, to centre, walk start, walk stop)
// for an animation kind 0-4.
enum StepFrameKind : int32_t {
    kFramesTurnRight = 0,
    kFramesTurnLeft = 1,
    kFramesStraight = 2,
    kFramesCurve = 3,
    kFramesToCentre = 4,
    kFramesWalkStart = 5,
    kFramesWalkStop = 6,
};
struct FramePair
{
    uint8_t start;
    uint8_t end;
};
extern const FramePair StepFrames[5][7];
