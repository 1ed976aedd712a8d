// The editor's console entries, registered at program start.
#include "editor/editor_state.h"
#include "editor/height_bitmap.h"
#include "foundation/console_entry.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

namespace {

int32_t EditorUpdate()
{
    SessionTables& session = GetSessionTables();
    return ForEachWorld(session.currentWorld, 0) ? 1 : 0;
}

const bool s_registered = CConsoleEntry::InitCommandIntString("Editor.LoadBmp", EditorLoadBmp).Register() &&
                          CConsoleEntry::InitIntVar("Editor.Singleplayer", &EditorSingleplayer)
                              .SetRange(0, 1)
                              .SetDefault(0)
                              .Register() &&
                          CConsoleEntry::InitCommandInt("Editor.Update", EditorUpdate).Register();

} // namespace
