// The skirmish the front end starts until the set-up screen of network games takes its place: the set-up
// screen's choices made with their defaults, handed to the game start as the set-up screen hands them.
#include "ai/ai_player.h"
#include "dialogs/player_profile.h"
#include "foundation/file_system.h"
#include "gameview/front_end.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_start.h"
#include "shell/session_services.h"

#include <string>

namespace {

constexpr const char* kSkirmishMission = "Levels\\Outpost.mis";
constexpr const char* kComputerScript = "Raider";
// The mission's own resources and the sides' start cells.
constexpr int32_t kWorldArgument = 15;

} // namespace

int32_t StartFrontEndSkirmish()
{
    CFileEntry entry;
    if (!CFileSystem::Global().FindFile(kSkirmishMission, entry) || !entry.guid)
        return 0;
    GameStartSettings settings;
    SetGameStartMission(settings, *entry.guid, kWorldArgument, 0, false, false);
    const CString name = GetProfilePlayerName();
    for (int32_t slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    // The player on the first side, the computer on the other three, each side of the race its slot names.
    static const int32_t kRaces[4] = {1, 1, 2, 3};
    SetGameStartSlot(settings, 0, 0, kRaces[0], 1, name.IsEmpty() ? "Player" : name.c_str(), nullptr);
    for (int32_t slot = 1; slot < 4; ++slot)
        SetGameStartSlot(settings, slot, kSlotComputer, kRaces[slot], 0, ("Computer " + std::to_string(slot)).c_str(),
                         nullptr);
    if (StartMultiplayerGame(settings) != 1)
        return 0;
    for (int32_t slot = 1; slot < 4; ++slot) {
        CPlayer* player = GetSessionTables().players[slot];
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        if (CAIPlayer* ai = part ? part->GetController() : nullptr)
            ai->LoadScript(kComputerScript);
    }
    return 1;
}
