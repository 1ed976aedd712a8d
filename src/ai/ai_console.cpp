// The computer player's console commands: load a side's script, switch its feature bits, show its words.
#include "ai/ai_player.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/text_console.h"
#include "shell/session_services.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The controller of side `playerIndex` on world `worldIndex`; none for an index out of range, an empty slot or
// a side that is not on that world.
CAIPlayer* ControllerAt(int32_t worldIndex, int32_t playerIndex)
{
    CPlayer* player = FindPlayer(playerIndex);
    CWorldPlayer* part = player ? player->GetWorldPlayer(worldIndex) : nullptr;
    return part ? part->GetController() : nullptr;
}

void LoadScriptCommand(const char* argument)
{
    int32_t worldIndex = 0, playerIndex = 0;
    if (!argument || std::sscanf(argument, "%d,%d", &worldIndex, &playerIndex) != 2)
        return;
    // The name is what follows the numbers; a blank there is part of it.
    const char* name = argument + std::strspn(argument, "0123456789,");
    CAIPlayer* ai = ControllerAt(worldIndex, playerIndex);
    if (!ai || *name == '\0')
        return;
    switch (ai->LoadScript(name)) {
    case CAIPlayer::EScriptLoad::BadName:
        TheConsole().Print("AI.LoadScript: the name \"%s\" leaves the scripts folder\n", name);
        break;
    case CAIPlayer::EScriptLoad::NotFound:
        TheConsole().Print("AI.LoadScript: no script \"%s\"\n", name);
        break;
    case CAIPlayer::EScriptLoad::Loaded:
        break;
    }
}

int32_t FeaturesCommand(const char* argument)
{
    int32_t playerIndex = 0, mask = 0, on = 0;
    if (!argument || std::sscanf(argument, "%d,%d,%d", &playerIndex, &mask, &on) != 3)
        return 0;
    CWorld* world = GetSessionTables().currentWorld;
    CPlayer* player = FindPlayer(playerIndex);
    if (!world || !player)
        return 0;
    for (int32_t w = 0; w < 4; ++w)
        if (CWorldPlayer* part = player->GetWorldPlayer(w); part && part->GetWorld() == world) {
            CAIPlayer* ai = part->GetController();
            if (!ai)
                return 0;
            ai->SetFeatures(static_cast<uint32_t>(mask), on != 0);
            return 1;
        }
    return 0;
}

int32_t DumpFlagsCommand(const char* argument)
{
    int32_t worldIndex = 0, playerIndex = 0;
    if (!argument || std::sscanf(argument, "%d,%d", &worldIndex, &playerIndex) != 2)
        return 0;
    CAIPlayer* ai = ControllerAt(worldIndex, playerIndex);
    if (!ai)
        return 0;
    DisplayPrintf("AIPlayer %x %x\n", ai->features, ai->controls);
    return 1;
}

// Each is registered on its own: a name taken already must not keep the others out.
const bool loadScriptRegistered = CConsoleEntry::InitCommandVoidString("AI.LoadScript", LoadScriptCommand).Register();
const bool featuresRegistered = CConsoleEntry::InitCommandIntString("AI.Features", FeaturesCommand).Register();
const bool dumpFlagsRegistered = CConsoleEntry::InitCommandIntString("AI.DumpFlags", DumpFlagsCommand).Register();

} // namespace
