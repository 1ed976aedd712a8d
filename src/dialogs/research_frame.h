// What the research dialog and the research tree share: the frame (title, switch button, money, paused note),
// the pause each may impose and hand on, the money sum, the texts of times and states, the research model on a
// button, the scroll buttons' two ways of being inactive, and the three research orders.
#pragma once
#include "foundation/string.h"
#include "ui/dialog.h"
#include "ui/image_piece.h"

#include <cstdint>

class CAnimButton;
class CButton;
class CDialog;
class CPlayer;
class CStatic;
class CTechRecord;

// The look metrics of the layouts: s, trunc(x × s), w(n), h(n), L(n) and a text's width in look n's font.
namespace research_look {
float Scale();
int32_t Scaled(float x);
int32_t W(int32_t look);
int32_t H(int32_t look);
int32_t L(int32_t look);
int32_t TextWidth(int32_t look, const char* text);
// The width and height of the first image of a look (its first state's centre part).
int32_t FirstImageWidth(int32_t look);
int32_t FirstImageHeight(int32_t look);
} // namespace research_look

// The items of one frame: the list's or the tree's.
struct ResearchFrameItems
{
    int32_t close, switchButton, title, moneyValue, moneyLabel, pausedNote;
    int32_t oldSwitchLook;      // the switch button's look in the old style
    const char* titleText;      // the frame's title
    const char* switchText;     // the switch button's text in the new style
};

// The frame's controls in the dialog's client rectangle; the result is the money text. The title's bottom goes to
// titleBottom.
CStatic* BuildResearchFrame(CDialog& dialog, const ResearchFrameItems& items, int32_t money, int32_t& titleBottom);
// The screen shrunk by half the dialog look's width on every side.
UiRect ResearchWindowRect();

// What the list and the tree have alike: the pause they impose and hand on, the opened-by-shortcut rule, the
// money shown and the paused note.
class CResearchFrameDialog : public CDialog
{
public:
    int32_t TakePauseFlag();
    int32_t TakeOpenedByShortcut();
    // The paused note as the game is now; nothing without the item.
    void UpdatePauseText();
    int32_t PausedNoteItem() const { return items.pausedNote; }

    int32_t openedByShortcut = 0;
    int32_t pausedByDialog = 0;
    int32_t moneyShown = 0;
    CStatic* moneyText = nullptr; // an item of the window

protected:
    explicit CResearchFrameDialog(const ResearchFrameItems& frameItems) : items(frameItems) {}
    // The pause, the full-screen flag, the window run with the procedure and its frame; the title's bottom.
    int32_t CreateFrame(int32_t switching, int32_t carriedPause, int32_t shortcut, DialogProc procedure);
    // The money sum into the money text when it changed.
    void UpdateMoney();
    // Message 2: a pause still held ends, the full-screen flag goes, the side panel's buttons return.
    void EndFrame();

private:
    ResearchFrameItems items;
};

// pausedByDialog of a new window: the carried flag when switching; otherwise it pauses a game that runs,
// outside network games, when the option asks for it.
int32_t TakeResearchPause(int32_t switching, int32_t carriedPause);
// The end of either window: a pause it holds ends, the full-screen flag goes, the side panel's buttons return.
void EndResearchFrame(int32_t pausedByDialog);
// The paused note: the translated pause text while the game is paused, else empty; nothing without the item.
void SetResearchPausedNote(CDialog& dialog, int32_t item);
// The same for a pause state that is changing now.
void ShowResearchPausedNote(CDialog& dialog, int32_t item, int32_t paused);
// The Esc key and the key codes of the tree's page keys.
constexpr int32_t kResearchKeyEscape = 27;

// Keeps a window alive while a call may end and drop it.
struct ResearchKeepAlive
{
    explicit ResearchKeepAlive(CDialog* w);
    ~ResearchKeepAlive();
    ResearchKeepAlive(const ResearchKeepAlive&) = delete;
    ResearchKeepAlive& operator=(const ResearchKeepAlive&) = delete;
    CDialog* window;
};
// Whether the last key pressed is the shortcut key of the command (its row's modifier rule included).
bool IsResearchCommandKey(int32_t command);

// The right-button drag's start, alike in the list and the tree: tracking from the first move with the button held,
// dragging once the pointer went trunc(5 × s) away (dx + dy / 2, the longer way counted fully).
struct ResearchDrag
{
    enum : int32_t { kNone = 0, kHeld = 1, kDragging = 2 };
    // kNone without the right button (the drag ends), kHeld while it starts, kDragging once it runs.
    int32_t Move(int32_t x, int32_t y, uint32_t flags);
    // A right-button release: true when it only ended a drag.
    bool EndsDrag();

    int32_t tracking = 0, dragging = 0, dragX = 0, dragY = 0;
};

// The local side: the game view's current player's owner; none outside a game.
CPlayer* LocalResearchPlayer();
// The money of the side's parts on the worlds where it has a research centre.
int32_t ResearchMoneySum(const CPlayer* player);
// Whether a Shift key is held.
bool ResearchShiftHeld();

// seconds = ticks / GameRate; below a minute "Sec", else "MinSec" when exact or not whole minutes, else "Min".
int32_t FormatResearchTime(int32_t ticks, int32_t exact, CString& out);
// The tree's tool-tip time: "MinSec" whenever the seconds are not whole minutes.
int32_t FormatResearchTreeTime(int32_t ticks, CString& out);
// A queue number as shown: "%d", empty for -1.
void QueueNumberText(int32_t number, char (&text)[16]);
// States 0 waiting, 1 paused, 2 being researched; any other leaves the text.
void GetResearchStatusText(int32_t state, CString& out);
// The translated name: "translate" followed by the record's name.
CString ResearchName(const CTechRecord& record);

// The research's model, its view values and its turning on a model button, in the local side's colour.
void SetResearchModel(CAnimButton* button, const CTechRecord& record);
// Active or not: shown or hidden with the scroller option, else enabled or disabled.
void SetScrollButtonActive(CButton* button, bool active, int32_t scrollerOption);

// The three research orders through the game view (nothing without one).
void PostResearchStart(int32_t research);
void PostResearchPause(int32_t research);
void PostResearchCancel(int32_t research);
