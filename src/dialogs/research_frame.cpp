/*
 * Supplies what the full-screen research windows share: the title bar with its buttons and money,
 * the pause held while a window is open, and helpers for dragging, time texts, models and orders.
 * CreateFrame settles the pause, marks a full-screen dialog as open and builds the bar;
 * UpdateMoney then follows the sum, and EndFrame undoes the pause and the mark. When one window
 * replaces another, the pause flag is handed on so that the game is not resumed in between. Sizes
 * come from the interface schemes, and a missing scheme measures as 0.
 */
#include "dialogs/research_frame.h"

#include "dialogs/full_screen_flag.h"
#include "dialogs/side_panel_buttons.h"
#include "foundation/translation.h"
#include "gameview/command_keys.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "gameview/interface_calls.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "objects/tech_record.h"
#include "panels/format_text.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "panels/wrap_text.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "shell/game_tick.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "vehicles/order.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kFrameStyle = 0x10000001;
constexpr uint32_t kItemStyle = 0x90000000;
constexpr int32_t kLookClose = 45;
constexpr int32_t kLookSwitch = 3;
constexpr int32_t kLookTitle = 61;
constexpr int32_t kLookText = 2;
// Scan codes, used as indexes into KeyState.
constexpr uint8_t kKeyLeftShift = 0x2A;
constexpr uint8_t kKeyRightShift = 0x36;

CGameView* ResearchFrameView()
{
    return GetSessionTables().gameView;
}

// Returns a borrowed pointer: the creation reference is released at once and the dialog's own
// keeps the control alive. When Create fails the result is null.
template <class Control> Control* Make(CDialog& dialog, const char* text, const UiRect& rect, int32_t id, int32_t look)
{
    auto* control = new Control;
    const int32_t made = control->Create(text, kItemStyle, rect, &dialog, id, GetInterfaceScheme(look));
    control->Release(); // the dialog holds it
    return made ? control : nullptr;
}

} // namespace

namespace research_look {

float Scale()
{
    return InterfaceTables.scaleX;
}

int32_t Scaled(float x)
{
    return InterfaceScaledX(x);
}

int32_t W(int32_t look)
{
    // A scheme's size may be negative; layout needs its magnitude. A missing scheme gives 0, so
    // the item takes no room.
    const CScheme* s = GetInterfaceScheme(look);
    return s ? std::abs(s->width) : 0;
}

int32_t H(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s ? std::abs(s->height) : 0;
}

// Measures a single space to get the height of one text line in the look's font.
int32_t L(int32_t look)
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(look));
    return font ? LayoutText(" ", 0, *font, -1).height : 0;
}

int32_t TextWidth(int32_t look, const char* text)
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(look));
    return font && text ? LayoutText(text, 0, *font, -1).width : 0;
}

int32_t FirstImageWidth(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s ? s->GetPartRect(0, kPartCentre).Width() : 0;
}

int32_t FirstImageHeight(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s ? s->GetPartRect(0, kPartCentre).Height() : 0;
}

} // namespace research_look

using namespace research_look;

// Insets the screen by half the width of look 0 on each side. With a width of 20 on a 1024 by 768
// screen the result is 10, 10, 1014, 758.
UiRect ResearchWindowRect()
{
    const GameInterfaceData& d = InterfaceData();
    const int32_t h = W(0) / 2;
    return UiRect{h, h, d.width - h, d.height - h};
}

// Lays the bar out from the right edge leftwards: close button, switch button, money value, money
// label, paused note. Each position derives from the one before, so a width changed on the right
// moves everything to its left. The title is placed separately from the left edge. The caller gets
// the title's bottom edge for its own content and the money control, which may be null.
CStatic* BuildResearchFrame(CDialog& dialog, const ResearchFrameItems& items, int32_t money, int32_t& titleBottom)
{
    UiRect c;
    dialog.GetClientRect(c);
    const int32_t wClose = W(kLookClose), hClose = H(kLookClose);
    CButton* close = Make<CButton>(dialog, "", UiRect{c.right - wClose, c.top, c.right, c.top + hClose}, items.close,
                                   kLookClose);
    (void)close;
    const bool oldStyle = InterfaceSettings.oldResearchNextDialogButton != 0;
    int32_t switchWidth = 0, gap = 0;
    if (oldStyle) {
        switchWidth = wClose;
        gap = Scaled(2.0f);
        Make<CButton>(dialog, "", UiRect{c.right - 2 * wClose, c.top, c.right - wClose, c.top + hClose},
                      items.switchButton, items.oldSwitchLook);
    } else {
        const char* text = Translate(items.switchText);
        // The scheme's own width is added to the text's, leaving room around the caption in any
        // language.
        switchWidth = TextWidth(kLookSwitch, text) + W(kLookSwitch);
        const int32_t right = c.right - wClose - Scaled(2.0f);
        Make<CButton>(dialog, text, UiRect{right - switchWidth, c.top, right, c.top + hClose}, items.switchButton,
                      kLookSwitch);
    }
    const int32_t top = c.top + Scaled(4.0f);
    const char* title = Translate(items.titleText);
    const int32_t titleLeft = c.left + Scaled(10.0f);
    titleBottom = top + L(kLookTitle);
    Make<CStatic>(dialog, title, UiRect{titleLeft, top, titleLeft + TextWidth(kLookTitle, title), titleBottom},
                  items.title, kLookTitle);
    char sum[16];
    std::snprintf(sum, sizeof sum, "%d", money);
    const int32_t lineBottom = top + L(kLookText);
    const int32_t valueRight = c.right - Scaled(1.0f) - gap - switchWidth - wClose;
    // Room for nine digits is reserved whatever the present sum, so the value can grow later
    // without the label having to move.
    const int32_t valueLeft = valueRight - TextWidth(kLookText, "987654321");
    CStatic* moneyText =
        Make<CStatic>(dialog, sum, UiRect{valueLeft, top, valueRight, lineBottom}, items.moneyValue, kLookText);
    const char* label = Translate("translateResearchCenterMoney");
    const int32_t labelLeft = valueLeft - TextWidth(kLookText, label);
    Make<CStatic>(dialog, label, UiRect{labelLeft, top, valueLeft, lineBottom}, items.moneyLabel, kLookText);
    const char* paused = Translate("translateFullDialogInfoGamePaused");
    const int32_t noteRight = labelLeft - Scaled(20.0f);
    // The note is sized for the paused text even when it starts empty, because a later pause only
    // changes the text and not the rectangle.
    Make<CStatic>(dialog, IsGamePaused() ? paused : "",
                  UiRect{noteRight - TextWidth(kLookText, paused), top, noteRight, lineBottom}, items.pausedNote,
                  kLookText);
    return moneyText;
}

// Hands the pause to a successor. Once the flag is cleared, this window's EndFrame no longer
// resumes the game, so the taker must pass the value on as carriedPause or the game stays paused.
int32_t CResearchFrameDialog::TakePauseFlag()
{
    const int32_t flag = pausedByDialog;
    pausedByDialog = 0;
    return flag;
}

// Reading clears the flag, so a second call returns 0.
int32_t CResearchFrameDialog::TakeOpenedByShortcut()
{
    const int32_t flag = openedByShortcut;
    openedByShortcut = 0;
    return flag;
}

void CResearchFrameDialog::UpdatePauseText()
{
    SetResearchPausedNote(*this, items.pausedNote);
}

int32_t CResearchFrameDialog::CreateFrame(int32_t switching, int32_t carriedPause, int32_t shortcut,
                                          DialogProc procedure)
{
    openedByShortcut = shortcut;
    // Settled before the frame is built, since the paused note takes its first text from
    // IsGamePaused.
    pausedByDialog = TakeResearchPause(switching, carriedPause);
    FullScreenDialogOpen = 1;
    SetSidePanelButtonsActive(false);
    CDialog::Create(kFrameStyle, ResearchWindowRect(), nullptr);
    Run(procedure, 0, 1, 0);
    // Remembering the sum that the frame is built with lets UpdateMoney skip its work until the
    // money really changes.
    moneyShown = ResearchMoneySum(LocalResearchPlayer());
    int32_t titleBottom = 0;
    moneyText = BuildResearchFrame(*this, items, moneyShown, titleBottom);
    return titleBottom;
}

void CResearchFrameDialog::UpdateMoney()
{
    const int32_t sum = ResearchMoneySum(LocalResearchPlayer());
    // Called repeatedly, so the text is formatted and set only for a new sum.
    if (sum == moneyShown)
        return;
    moneyShown = sum;
    char text[16];
    std::snprintf(text, sizeof text, "%d", sum);
    if (moneyText)
        moneyText->SetText(text);
}

void CResearchFrameDialog::EndFrame()
{
    EndResearchFrame(pausedByDialog);
}

// Tells a drag from a held button. The first call with flag bit 0x0002 stores the starting point,
// later ones return kHeld until the pointer has gone far enough, and from then on kDragging, even
// if it moves back. A call without the bit resets both states.
int32_t ResearchDrag::Move(int32_t x, int32_t y, uint32_t flags)
{
    if (!(flags & 0x0002)) {
        tracking = dragging = 0;
        return kNone;
    }
    if (!tracking) {
        tracking = 1;
        dragX = x;
        dragY = y;
        return kHeld;
    }
    if (!dragging) {
        const int32_t dx = std::abs(dragX - x), dy = std::abs(dragY - y);
        // Distance is estimated as the longer side plus half the shorter, avoiding a square root.
        // With a threshold of 5, a move of 4 by 2 gives 5 and starts the drag, while 3 by 3 gives
        // 4 and does not.
        if ((dx >= dy ? dx + dy / 2 : dy + dx / 2) < Scaled(5.0f))
            return kHeld;
        dragging = 1;
    }
    return kDragging;
}

// True once per drag, as it clears the state. A press that never passed the threshold returns
// false and leaves tracking set until Move sees the bit gone.
bool ResearchDrag::EndsDrag()
{
    if (!dragging)
        return false;
    dragging = tracking = 0;
    return true;
}

// The result says whether this window must resume the game when it ends. It is 0 for a network
// game, a game already paused or the option being off, so closing never lifts a pause that the
// window did not impose. A swapped-in window inherits its predecessor's answer without pausing
// again.
int32_t TakeResearchPause(int32_t switching, int32_t carriedPause)
{
    if (switching)
        return carriedPause;
    if (IsNetworkGame() || IsGamePaused() || !GetInterfaceOptionBit15())
        return 0;
    InterfacePauseSinglePlayer(1);
    return 1;
}

void EndResearchFrame(int32_t pausedByDialog)
{
    if (pausedByDialog)
        InterfacePauseSinglePlayer(0);
    FullScreenDialogOpen = 0;
    SetSidePanelButtonsActive(true);
}

void SetResearchPausedNote(CDialog& dialog, int32_t item)
{
    ShowResearchPausedNote(dialog, item, IsGamePaused() ? 1 : 0);
}

void ShowResearchPausedNote(CDialog& dialog, int32_t item, int32_t paused)
{
    // A window without this item is left alone.
    if (!dialog.GetItem(item))
        return;
    dialog.SetItemText(item, paused ? Translate("translateFullDialogInfoGamePaused") : "");
}

// Holds a reference for the length of a scope; the window must not be null. After the scope ends
// the window may be gone, so nothing should touch it then.
ResearchKeepAlive::ResearchKeepAlive(CDialog* w) : window(w)
{
    window->AddRef();
}

ResearchKeepAlive::~ResearchKeepAlive()
{
    window->Release();
}

bool IsResearchCommandKey(int32_t command)
{
    // A negative row means the command has no shortcut, so no key matches it.
    const int32_t row = FindShortcutRow(command);
    return row >= 0 && IsShortcutKey(row, int32_t(LastKeyScanCode)) != 0;
}

CPlayer* LocalResearchPlayer()
{
    CGameView* view = ResearchFrameView();
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    return part ? part->GetOwner() : nullptr;
}

int32_t ResearchMoneySum(const CPlayer* player)
{
    if (!player)
        return 0;
    int32_t sum = 0;
    // Only worlds where the player has a research centre count. With 500, 300 and 200 in the first
    // three worlds and centres in the first and third, the sum is 700.
    for (int32_t world = 0; world < 4; ++world)
        if (player->researchCentresPerWorld[world] > 0)
            if (const CWorldPlayer* part = player->GetWorldPlayer(world))
                sum += part->GetMoney();
    return sum;
}

bool ResearchShiftHeld()
{
    // Bit 0x80 of a key's state is set while the key is down.
    return (KeyState[kKeyLeftShift] & 0x80) != 0 || (KeyState[kKeyRightShift] & 0x80) != 0;
}

namespace {

int32_t Seconds(int32_t ticks)
{
    // The division drops part seconds: at 20 ticks a second, 1219 ticks give 60. Without a
    // positive rate, 20 is assumed, which also avoids dividing by zero.
    const int32_t rate = GetGameRate();
    return rate > 0 ? ticks / rate : ticks / 20;
}

} // namespace

// Picks the shortest fitting form: 45 seconds use the seconds text, 125 become 2 minutes 5
// seconds, and 120 become 2 minutes, or 2 minutes 0 seconds when exact is set. The return value is
// the whole number of seconds.
int32_t FormatResearchTime(int32_t ticks, int32_t exact, CString& out)
{
    const int32_t seconds = Seconds(ticks);
    if (seconds < 60)
        FormatTranslatedPrintf(out, "translateResearchesTimeSec", {seconds});
    else if (exact || seconds % 60 != 0)
        FormatTranslatedPrintf(out, "translateResearchesTimeMinSec", {seconds / 60, seconds % 60});
    else
        FormatTranslatedPrintf(out, "translateResearchesTimeMin", {seconds / 60});
    return seconds;
}

// Follows the same split with the tree's own texts, but full minutes are always shown without
// seconds.
int32_t FormatResearchTreeTime(int32_t ticks, CString& out)
{
    const int32_t seconds = Seconds(ticks);
    if (seconds < 60)
        FormatTranslatedPrintf(out, "translateResearchTreeTimeFormatSec", {seconds});
    else if (seconds % 60 != 0)
        FormatTranslatedPrintf(out, "translateResearchTreeTimeFormatMinSec", {seconds / 60, seconds % 60});
    else
        FormatTranslatedPrintf(out, "translateResearchTreeTimeFormatMin", {seconds / 60});
    return seconds;
}

void QueueNumberText(int32_t number, char (&text)[16])
{
    // The value -1 stands for no number and leaves the text empty. Sixteen characters hold any
    // 32-bit value, which needs at most 11 and the terminator.
    text[0] = 0;
    if (number != -1)
        std::snprintf(text, sizeof text, "%d", number);
}

void GetResearchStatusText(int32_t state, CString& out)
{
    static const char* const keys[] = {"translateResearchStatusWaiting", "translateResearchStatusPaused",
                                       "translateResearchStatusResearching"};
    // A state outside 0 to 2 leaves out as it was, so the caller decides what is shown then.
    if (state >= 0 && state < 3)
        out = Translate(keys[state]);
}

CString ResearchName(const CTechRecord& record)
{
    // A record without a name looks up the bare prefix as its key.
    const std::string key = std::string("translate") + (record.hasName ? record.name : std::string());
    return CString(Translate(key.c_str()));
}

void SetResearchModel(CAnimButton* button, const CTechRecord& record)
{
    // Returning here leaves the button with whatever model it showed before.
    if (!button || !record.hasTreeMesh || record.treeMesh.empty())
        return;
    CMesh* models[kAnimModelCount] = {};
    models[0] = CMesh::Get(record.treeMesh.c_str());
    ViewRecordValues v;
    // Values set through the console take the place of the record's view, here and for the
    // rotation below.
    if (AnimButton.useConsole) {
        v = ViewRecordValues{AnimButton.x, AnimButton.y, AnimButton.z, AnimButton.alpha, AnimButton.beta};
    } else {
        // No view record (no set, or a value beyond the set's entries) keeps the fixed view.
        const int32_t set = ViewParameterSet(1);
        // The view number is an offset into the set: with a set starting at 100, view 7 reads
        // record 107.
        if (set != -1 && record.TreeMeshView >= 0 && record.TreeMeshView <= 0xFFFF)
            v = ReadViewRecord(ParDatabase().GetRecord(set + record.TreeMeshView));
    }
    CGameView* view = ResearchFrameView();
    CWorldPlayer* part = view ? view->GetCurrentPlayer() : nullptr;
    // The order matters: z goes before x and y here, unlike in the console values above. Without a
    // current player colour 0 is used.
    button->SetImages(models, ModelViewValues{part ? part->colourIndex : 0, v.z, v.x, v.y, v.alpha, v.beta});
    if (models[0])
        models[0]->Release(); // the button holds its own reference
    if (AnimButton.useConsole)
        button->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
    else
        button->SetRotation(0.125f, 0.0f, 0.0f);
}

// With the scroller option an inactive button is hidden; without it the button is disabled
// instead.
void SetScrollButtonActive(CButton* button, bool active, int32_t scrollerOption)
{
    if (!button)
        return;
    if (scrollerOption)
        button->ShowItem(active ? 5 : 0);
    else
        button->Enable(active ? 1 : 0);
}

// Without a game view the order is silently dropped, as in the two functions below.
void PostResearchStart(int32_t research)
{
    if (CGameView* view = ResearchFrameView())
        view->PostResearchOrder(research);
}

void PostResearchPause(int32_t research)
{
    if (CGameView* view = ResearchFrameView())
        view->PostResearchPauseOrder(research);
}

// Cancelling goes through the view's PostResearchOrderAlt, not through the pause order.
void PostResearchCancel(int32_t research)
{
    if (CGameView* view = ResearchFrameView())
        view->PostResearchOrderAlt(research);
}
