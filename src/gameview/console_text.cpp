// The console text lines that mission scripts give each world, and when the message window shows them.
#include "dialogs/player_colours.h"
#include "gameview/game_view.h"
#include "gameview/message_window.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"

namespace {

// Gives -1 when there is no current player; the callers treat a negative index as nothing to show.
int32_t CurrentWorldIndex(const CWorldPlayer* part)
{
    return part ? SessionWorldIndex(part->GetWorld()) : -1;
}

} // namespace

// A null text becomes the empty string and so clears the line.
void CGameView::SetConsoleText(CWorld* world, const char* text)
{
    SetConsoleTextString(world, text ? CString(text) : EmptyString);
}

void CGameView::SetConsoleTextString(CWorld* world, const CString& text)
{
    const int32_t index = SessionWorldIndex(world);
    if (index < 0)
        return;
    CString& line = consoleTexts[index];
    // An unchanged line is not sent to the message window again.
    if (line == text)
        return;
    line = text;
    // The line is already stored here, so a text for another world or one set during a pause is
    // not lost: RefreshConsoleText or OnPauseEnded shows it later.
    if (index != CurrentWorldIndex(currentPlayer) || IsGamePaused())
        return;
    shownConsoleText = line;
    InterfaceSetMessageText(line.c_str(), 1);
}

void CGameView::SetConsoleTextCol(CWorld* world, int32_t colour, const char* text)
{
    SetConsoleTextColString(world, colour, text ? CString(text) : EmptyString);
}

void CGameView::SetConsoleTextColString(CWorld* world, int32_t colour, const CString& text)
{
    // The colour is worked into a copy. If the formatting fails, the old line stays.
    CString coloured = text;
    if (FormatPlayerColour(coloured, colour))
        SetConsoleTextString(world, coloured);
}

const CString& CGameView::GetConsoleText(int32_t worldIndex) const
{
    return worldIndex >= 0 && worldIndex < 4 ? consoleTexts[worldIndex] : EmptyString;
}

// Sends the current world's line only when it differs from the one last shown, for instance after
// a change of world.
void CGameView::RefreshConsoleText()
{
    const int32_t index = CurrentWorldIndex(currentPlayer);
    if (index < 0 || consoleTexts[index] == shownConsoleText)
        return;
    shownConsoleText = consoleTexts[index];
    InterfaceSetMessageText(shownConsoleText.c_str(), 1);
}

// Sends the line even if it equals the last one shown, unlike RefreshConsoleText.
void CGameView::OnPauseEnded()
{
    const int32_t index = CurrentWorldIndex(currentPlayer);
    if (index < 0)
        return;
    shownConsoleText = consoleTexts[index];
    InterfaceSetMessageText(shownConsoleText.c_str(), 1);
}
