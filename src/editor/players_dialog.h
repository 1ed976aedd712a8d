// The sides of an edited map: the check before a save that drops sides without objects and requires a start
// point for every side, and the players dialog of the objects page, where races are chosen and sides marked for
// deletion (built in code, one row a side, a second column past eight sides).
#pragma once
#include <cstdint>
#include <string>

class CDialog;
class CEditorView;

constexpr const char* kStartPointRequiredText = "translateEditorStartingPointRequired";
// Row r of the dialog: radios kPlayersFirstRadio + 3r (AUR), + 1 (KOR), + 2 (SEL); slot s: delete toggle
// kPlayersFirstDelete + s.
constexpr int32_t kPlayersFirstRadio = 1307;
constexpr int32_t kPlayersFirstDelete = 1376;

// 1 when every side has a usable start point or require is 0; 0 after the message naming the sides without.
int32_t EditorCheckStartPoints(CEditorView& view, int32_t require);
// The refusal's text: the translation with its "%s" replaced by the list (no other placeholder is expanded).
std::string EditorStartPointMessage(const std::string& slots);
// Opens the players dialog: 200 (up to eight sides) or 400 wide on the 640 by 480 design, 250 high. Answers the
// dialog (not counted), none when it could not be made.
CDialog* EditorOpenPlayersDialog(CEditorView& view);
int32_t EditorPlayersDialogProc(CDialog* dialog, uint32_t message, int32_t id, int32_t value);
