// Shared between the order display's files: where a target keeps its values, and the helpers both use.
#pragma once
#include "world/point3.h"

#include <cstdint>
#include <vector>

class COrder;
class CGameObject;
class CWorld;
class CWorldPlayer;
struct CPlayerCommandRecord;

// The target's params: x, y, layer, rotation, result, ok mark, bad mark.
enum : int { kX = 0, kY = 1, kLayer = 2, kRotation = 3, kResult = 4, kOkMark = 5, kBadMark = 6 };
// A mark cell no object target has marked yet.
constexpr uint16_t kNoCell = 0xFFFF;

// An entry of the third side's construction lists, and whether it comes from the second (running) list.
struct ConstructionEntry
{
    const CPlayerCommandRecord* record = nullptr;
    bool second = false;
};
void CollectConstructionEntries(CWorldPlayer* part, std::vector<ConstructionEntry>& out);

namespace orderdisplay {

// The first queue position shown: from the queue index, whether a current order exists and whether the queue
// repeats; -1 for none.
int32_t QueueStart(int32_t index, bool hasCurrent, bool cyclicQueue);
// Objects in play and on the map, on the local world when they have a side, carry object marks.
bool IsShownObject(CGameObject* object, const CWorld* localWorld);
// The cell (x, y, layer) of a map point.
CPoint3 CellOf(const CPoint3& point);
// Argument bytes first to first + 2 of the order as a cell.
CPoint3 ArgumentCell(const COrder& order, int first);

} // namespace orderdisplay
