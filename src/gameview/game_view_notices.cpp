// What the side's notifications do to the view itself: combat music, the power marks, the selection of a world
// where an object changed sides, and the videos of the side's campaign and research.
#include "buildings/building_services.h"
#include "gameview/game_view.h"
#include "gameview/view_arrays.h"
#include "objects/par_database.h"
#include "shell/session_services.h"
#include "sound/video_screen.h"

#include <string>

void CGameView::OnAttacked()
{
    music.OnAttacked(GetSessionTables().tickCounter);
}

void CGameView::OnPowerChanged(CGameObject* building, int32_t value)
{
    // Power plants and relays change the network the power overlay shows.
    const int32_t kind = building ? GetCurrentBuildingKind(*building) : -1;
    if (kind != 1 && kind != 3)
        return;
    if (powerRefreshCountdown < 0) {
        powerRefreshCountdown = 0; // the next tick
        powerRefreshValue = value;
    } else if (value == 0) {
        powerRefreshValue = 0;
    }
}

void CGameView::MarkOwnershipChanged(CGameObject* object)
{
    ownershipChanged = 1;
    const int32_t index = ObjectWorldIndex(object);
    if (index >= 0 && index < 4)
        ownershipWorlds |= 1 << index;
}

void CGameView::PlayNamedVideo(const char* name)
{
    PlayMissionCutscene(name);
}

void CGameView::PlayResearchVideo(int32_t research)
{
    const std::vector<CTechRecord>& records = ParDatabase().ResearchRecords();
    if (research < 0 || research >= int32_t(records.size()))
        return;
    const CTechRecord& record = records[size_t(research)];
    if (record.hasVideo && !record.video.empty())
        PlayNamedVideo(record.video.c_str());
}
