// The game view's saved form.
#include "foundation/archive.h"
#include "gameview/game_view.h"
#include "objects/stream_values.h"
#include "players/world_player.h"

bool CGameView::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    WriteObjectRef(stream, currentPlayer);
    for (const CString& line : consoleTexts)
        WriteString(stream, line);
    return stream.GetState() == kStreamOk;
}

bool CGameView::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    CStreamable* object = nullptr;
    ReadObjectRefUncounted(stream, object, CWorldPlayer::kClassId);
    currentPlayer = dynamic_cast<CWorldPlayer*>(object);
    for (CString& line : consoleTexts)
        ReadString(stream, line);
    // The message window shows the loaded world's text at the next comparison.
    shownConsoleText = EmptyString;
    return stream.GetState() == kStreamOk;
}
