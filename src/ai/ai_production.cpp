// Production: requests handed to idle factories, and the platoons new units join.
#include "ai/ai_player.h"

int32_t CAIPlayer::OrderProduction(int32_t, int32_t) { return 0; }
int32_t CAIPlayer::SumPlatoonUnits(int32_t) const { return 0; }
int32_t CAIPlayer::ChoosePlatoon(int32_t, int32_t) { return -1; }
void CAIPlayer::AddToPlatoonGroup(int32_t, int32_t, CGameObject*, int32_t) {}
int32_t CAIPlayer::AssignSupportMask8(CGameObject*, int32_t, int32_t) { return 0; }
int32_t CAIPlayer::AssignSupportMask6(CGameObject*, int32_t, int32_t) { return 0; }
