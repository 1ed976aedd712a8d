// The part's day phase handed to its power networks (race 3 parts push it when it changes).
#include "buildings/building.h"
#include "players/object_list.h"
#include "players/world_player.h"

// Every live head turns its panels to the phase, then takes the sun level of the phase. A head may leave the
// list while it balances, so each is held over its call and the walk goes by the list as it then stands.
void CWorldPlayer::PushDayPhase(int32_t phase)
{
    const int32_t level = SunLevelOfPhase(phase);
    for (int pass = 0; pass < 2; ++pass) {
        if (powerNetworks)
            DropDeadObjects(*powerNetworks);
        for (int32_t i = 0; powerNetworks && i < powerNetworks->GetSize(); ++i) {
            auto* head = dynamic_cast<CBuilding*>((*powerNetworks)[i]);
            if (!head)
                continue;
            head->AddRef();
            if (pass == 0)
                head->UpdateSolarPanels(phase, 0);
            else
                head->UpdateSolarOutput(level, 0);
            head->Release();
        }
    }
}
