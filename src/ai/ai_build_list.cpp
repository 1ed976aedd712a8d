// The build list: tasks by build kind, keys that tie buildings to the tasks that made them, and the construction
// orders the build step gives.
#include "ai/ai_player.h"

#include "buildings/building.h"

uint32_t GetBuildKey(const CGameObject* building)
{
    auto* b = dynamic_cast<const CBuilding*>(building);
    return b ? b->reservedWord1 : 0;
}

void SetBuildKey(CGameObject* building, uint32_t key)
{
    if (auto* b = dynamic_cast<CBuilding*>(building))
        b->reservedWord1 = key;
}

const char* CAIPlayer::GetBuildTypeName(int32_t) const { return nullptr; }
int32_t CAIPlayer::GetBuildType(int32_t) const { return -1; }
bool CAIPlayer::IsKindBuildable(int32_t) const { return false; }
int32_t CAIPlayer::AddBuildTask(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
AIBuildTask& CAIPlayer::InsertBuildTask(int32_t)
{
    buildList.Add(AIBuildTask{});
    return buildList[buildList.GetSize() - 1];
}
AIBuilder CAIPlayer::FindBuilder(CGameObject&) { return {}; }
void CAIPlayer::OrderConstruction(int32_t, int32_t, int32_t, uint32_t) {}
void CAIPlayer::OrderAddOn(uint32_t, int32_t, int32_t) {}
CBuilding* CAIPlayer::FindBuildingByKey(uint32_t) { return nullptr; }
int32_t CAIPlayer::CountBuildingsOfKind(int32_t) { return 0; }
uint32_t CAIPlayer::FirstFreeKey(int32_t kind) { return uint32_t(kind) << 16; }
void CAIPlayer::GetBaseCentre(int32_t& x, int32_t& y, int32_t& layer) { x = y = layer = 0; }
void CAIPlayer::ForgetPendingConstruction(int32_t, int32_t) {}
