// The construction vehicle's tunnel cells and converted cells.
#include "objects/record_field.h"
#include "players/world_player.h"
#include "vehicles/builder_vehicle.h"
#include "vehicles/terrain_work.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

// Byte offsets of the type record.
constexpr int32_t kTunnelLookField = 212;
constexpr int32_t kConversionTicksField = 216;
constexpr int32_t kTunnelTicksField = 228;

constexpr int32_t kTunnelWorkMinimapCellChange = 1;

// Offsets are in bytes but the record is read by 32-bit words, so 228 becomes word 57. A vehicle
// without a type record reads 0.
int32_t RecordWord(const CBuilderVehicle& vehicle, int32_t byteOffset)
{
    const CRecordField* record = vehicle.GetTypeRecord();
    return record ? record->Word(byteOffset / 4) : 0;
}

CWorld* WorldOf(CBuilderVehicle& vehicle)
{
    return vehicle.player ? vehicle.player->GetWorld() : nullptr;
}

} // namespace

// Loads the countdown that TunnelWorkStep runs down. A time of 0 makes the first step call dig at
// once.
int32_t StartTunnelPiece(CBuilderVehicle& vehicle)
{
    vehicle.workCounter = RecordWord(vehicle, kTunnelTicksField);
    return 2;
}

// Counts down, digs one cell when the counter stands at 0, then parks it at -1. From 3, three
// calls answer 1, the fourth digs and answers 0, and later calls answer 0 without digging again.
int32_t TunnelWorkStep(CBuilderVehicle& vehicle)
{
    int32_t& workCounter = vehicle.workCounter;
    const int32_t pieceIndex = vehicle.pieceIndex;
    const CPoint3Array& line = vehicle.line;
    if (workCounter > 0) {
        --workCounter;
        return 1;
    }
    if (workCounter < 0)
        return 0;
    // Set before the bounds check, so a piece index outside the line also ends the work instead of
    // coming back here on the next call.
    workCounter = -1;
    if (pieceIndex < 0 || pieceIndex >= line.GetSize())
        return 0;
    const CPoint3 cell = line[pieceIndex];
    const CTerrainWork work(WorldOf(vehicle), 1);
    const int32_t look =
        TunnelLook(RecordWord(vehicle, kTunnelLookField), pieceIndex, line.GetSize(), vehicle.mode == kBuildWideTunnel);
    DigTunnelCell(work, cell.x, cell.y, look);
    return 0;
}

// Changes the cell at once and then starts the wait that CellConversionStep counts down. An answer
// of 0 means no wait was started: empty line, cell outside the world, already converted, or a
// layer other than 0 and 1.
int32_t StartCellConversion(CBuilderVehicle& vehicle)
{
    const CPoint3Array& line = vehicle.line;
    if (line.GetSize() == 0)
        return 0;
    const int32_t x = line[0].x, y = line[0].y;
    const int32_t layer = vehicle.position.z >> kLayerShift;
    const CTerrainWork work(WorldOf(vehicle), layer);
    // Must come before the grid access below, which takes x and y as they are.
    if (!work.Contains(x, y))
        return 0;
    uint32_t& word = CellGrid.At(x, y);
    if (layer == 0) {
        if (CellKind(word) == kKindConverted)
            return 0;
        // Replaces just the kind bits; the rest of the cell word is kept.
        word = (word & ~uint32_t(kCellKindMask)) | kKindConverted;
        // The world derives the kinds anew from the ground whenever it refreshes an area; the mark keeps this one.
        TerrainGrid.At(x, y) = uint8_t(TerrainGrid.Get(x, y) | kTerrainConvertedCell);
    } else if (layer == 1) {
        word &= ~kCellTunnelLevel;
    } else {
        return 0;
    }
    if (work.IsShown())
        WorldMapUpdateArea(kTunnelWorkMinimapCellChange, x, y, layer);
    work.Refresh(x - 1, y - 1, x + 2, y + 2, 0);
    vehicle.workCounter = RecordWord(vehicle, kConversionTicksField);
    return 2;
}

// The cell has already been changed, so this is a pure delay: 1 while ticks remain, then 0 with
// the counter parked at -1.
int32_t CellConversionStep(CBuilderVehicle& vehicle)
{
    int32_t& workCounter = vehicle.workCounter;
    if (workCounter > 0) {
        --workCounter;
        return 1;
    }
    if (workCounter == 0)
        workCounter = -1;
    return 0;
}
