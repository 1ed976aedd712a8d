// The editor's console entries, registered at program start.
#include "editor/editor_state.h"
#include "editor/height_bitmap.h"
#include "editor/map_repairs.h"
#include "foundation/console_entry.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

namespace {

// Runs over the session's current world and reduces the outcome to 1 or 0 for the console.
int32_t EditorUpdate()
{
    SessionTables& session = GetSessionTables();
    return ForEachWorld(session.currentWorld, 0) ? 1 : 0;
}

// Without a current world the command does nothing, as do the two below.
void ClearTunnels()
{
    if (CWorld* world = GetSessionTables().currentWorld)
        EditorClearTunnels(*world);
}

void RepairBuildings()
{
    if (CWorld* world = GetSessionTables().currentWorld)
        EditorRepairBuildings(*world);
}

void CreateMargins(const char* text)
{
    if (CWorld* world = GetSessionTables().currentWorld)
        EditorCreateMargins(*world, text);
}

// Registration happens as a side effect of initialising this constant, before the program uses the
// console. The && chain stops at the first Register() that returns false, so an entry placed later
// is registered only if all before it succeeded.
const bool s_registered =
    CConsoleEntry::InitCommandIntString("Editor.LoadBmp", EditorLoadBmp).Register() &&
    CConsoleEntry::InitIntVar("Editor.Singleplayer", &EditorSingleplayer).SetRange(0, 1).SetDefault(0).Register() &&
    CConsoleEntry::InitCommandInt("Editor.Update", EditorUpdate).Register() &&
    CConsoleEntry::InitCommand("Editor.ClearTunnels", ClearTunnels).Register() &&
    CConsoleEntry::InitCommand("Editor.RepairBuildings", RepairBuildings).Register() &&
    CConsoleEntry::InitCommandVoidString("Editor.CreateMargins", CreateMargins).Register();

} // namespace
