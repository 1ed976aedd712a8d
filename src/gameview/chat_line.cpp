/*
 * Runs the one-line chat window, from placing it over the first view to sending what was typed.
 * OpenChatLine creates the dialog and ChatLineProc handles its messages; it builds the label and
 * edit box and passes keys to TakeKey. The chosen recipient lives in one shared state as index,
 * mask and label, which outlasts the window, so the next opening starts from it. Outside a network
 * game there is no label and Enter runs the text in the console.
 */
#include "gameview/chat_line.h"

#include "ai/ai_player.h"
#include "dialogs/player_colours.h"
#include "foundation/console.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/view_text.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_mode_link.h"
#include "shell/session_services.h"
#include "ui/bitmap_font.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <cstdio>
#include <utility>

namespace chat_line {

constexpr int32_t kLineLook = 50;
constexpr int32_t kWindowLook = 2;
constexpr uint32_t kLabelStyle = 0x9080000cu;
constexpr uint32_t kEditStyle = 0x90800000u;
constexpr int32_t kKeyEscape = 27, kKeyUp = 38, kKeyDown = 40;

struct ChatState
{
    int32_t index = 0;
    uint16_t mask = 0;
    CString label;
    CDialog* window = nullptr; // not counted: the window manager holds it while it runs
};

ChatState& State()
{
    static ChatState state;
    return state;
}

bool InNetworkGame()
{
    return CurrentGameMode() == kGameModeNetwork;
}

// Null when the scheme, its first state or the font is missing; callers have a fallback for that.
const CBitmapFont* LookFont(int32_t look)
{
    CScheme* scheme = GetInterfaceScheme(look);
    const CSchemeState* state = scheme ? scheme->GetState(0) : nullptr;
    return state ? GetInterfaceFont(state->FontNumber()) : nullptr;
}

// The first slot with a local player, or -1, which matches no slot in OtherPlayer and so excludes
// nobody.
int32_t LocalSlot()
{
    for (int32_t slot = 0; slot < 16; ++slot) {
        const CPlayer* player = GetSessionTables().players[slot];
        if (player && player->isLocal)
            return slot;
    }
    return -1;
}

// Stricter than PassesChatTest: a side without a controller fails here but passes there.
bool HasActiveController(const CPlayer* player)
{
    const CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    const CAIPlayer* controller = part ? part->GetController() : nullptr;
    return controller && (controller->features & CAIPlayer::kFeatureOn);
}

// Someone who can read a chat line: a side on world 0 that no switched-off controller silences.
bool PassesChatTest(const CPlayer* player)
{
    const CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    if (!part)
        return false;
    const CAIPlayer* controller = part->GetController();
    return !controller || (controller->features & CAIPlayer::kFeatureOn);
}

// The other players: occupied slots other than the local one, of a kind other than 2 (computer).
const CPlayer* OtherPlayer(int32_t slot, int32_t local)
{
    const CPlayer* player = slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
    return player && slot != local && player->kind != 2 ? player : nullptr;
}

// Candidate 0 is everybody, 1 the allies, 2 allies and neutrals, and 3 to 18 are single slots. On
// success it sets the label and a mask with one bit per slot; on failure the mask is 0 and the
// label is untouched.
bool TryRecipient(int32_t candidate, int32_t local, CString& label, uint16_t& mask)
{
    const CPlayer* me = local >= 0 ? GetSessionTables().players[local] : nullptr;
    mask = 0;
    switch (candidate) {
    case 0: {
        bool any = false;
        for (int32_t k = 0; k < 16; ++k)
            any = any || HasActiveController(OtherPlayer(k, local));
        if (!any)
            return false;
        // Sets all sixteen bits, not just those of the players found above, who only decide
        // whether the choice is offered.
        mask = 0xFFFF;
        label = Translate("translateChatToAll");
        return true;
    }
    case 1:
    case 2: {
        if (!me)
            return false;
        for (int32_t k = 0; k < 16; ++k) {
            const CPlayer* other = OtherPlayer(k, local);
            if (!other)
                continue;
            const uint16_t bit = uint16_t(1u << k);
            // Allies need an active controller when addressed alone, while the wider group also
            // takes sides that have no controller.
            const bool reached = candidate == 1 ? (me->allies & bit) && HasActiveController(other)
                                                : ((me->allies | me->neutrals) & bit) && PassesChatTest(other);
            if (reached)
                mask = uint16_t(mask | bit);
        }
        if (!mask)
            return false;
        label = Translate(candidate == 1 ? "translateChatToAllies" : "translateChatToNeutral");
        return true;
    }
    default: {
        // Candidate 3 is slot 0 and candidate 18 is slot 15, which gives mask 0x8000.
        const int32_t k = candidate - 3;
        const CPlayer* other = OtherPlayer(k, local);
        if (!other || !PassesChatTest(other))
            return false;
        mask = uint16_t(1u << k);
        // The tag takes 12 characters and the closing zero, so 16 are enough.
        char colour[16];
        std::snprintf(colour, sizeof colour, "<0x%08x>", PlayerColourValue(other->colourIndex));
        CString name = other->GetName();
        label = CString(colour) + FormatViewText(Translate("translateChatToUser"), name.c_str()).c_str() + "<*>";
        return true;
    }
    }
}

// The label at the left as wide as its text, the edit box over the rest of the line.
void BuildItems(CDialog* dialog, bool withLabel)
{
    const UiRect r = dialog->GetRect();
    int32_t editLeft = r.left;
    CScheme* look = GetInterfaceScheme(kLineLook);
    if (withLabel) {
        const CBitmapFont* font = LookFont(kLineLook);
        const int32_t width =
            font ? LayoutText(State().label.c_str(), kTextTags | kTextNoAccelerators, *font, -1).width : 0;
        auto* label = new CStatic;
        const UiRect at{r.left, r.top, r.left + width, r.bottom};
        // A failed creation is tried once more without the scheme, so a missing look does not cost
        // the control.
        if (!label->Create(State().label.c_str(), kLabelStyle, at, dialog, kChatLabelId, look))
            label->Create(State().label.c_str(), kLabelStyle, at, dialog, kChatLabelId, nullptr);
        label->Release();
        editLeft += width;
    }
    auto* edit = new CEdit;
    const UiRect at{editLeft, r.top, r.right, r.bottom};
    if (!edit->Create(kEditStyle, at, dialog, kChatEditId, look))
        edit->Create(kEditStyle, at, dialog, kChatEditId, nullptr);
    // Focus is set while this function still holds its own reference to the box.
    dialog->SetFocusChild(edit, 0);
    edit->Release();
}

// A control leaves its dialog, and with it the screen, only through OnClose; the window's Close does nothing to it.
void CloseItem(CDialog* dialog, int32_t id)
{
    CControl* item = dialog->GetItem(id);
    if (item == nullptr)
        return;
    // The extra reference keeps the item alive until OnClose has returned.
    item->AddRef();
    item->OnClose();
    item->Release();
}

void Send(const CString& typed)
{
    if (!InNetworkGame()) {
        // Only what the local player types runs as a console line; received chat is only ever shown.
        TheConsole().Execute(typed.c_str());
        return;
    }
    // The local copy is the recipient label, a space and the text; the other players' line is
    // formatted separately.
    const std::string shown = std::string(State().label.c_str()) + " " + typed.c_str();
    NetSendChatText(NetFormatChatLine(typed.c_str(), true), shown.c_str(), State().mask);
}

// Escape closes the line; in a network game up and down choose the recipient.
bool TakeKey(CDialog* dialog, int32_t key)
{
    ChatState& state = State();
    if (key == kKeyEscape) {
        dialog->EndDialog(-1);
        return true;
    }
    if (!InNetworkGame() || (key != kKeyUp && key != kKeyDown))
        return false;
    const int32_t before = state.index;
    NextChatRecipient(state.label, state.index, state.mask, key == kKeyUp ? 1 : 0);
    // An empty mask means that nobody can be reached any more, so the line closes.
    if (!state.mask) {
        dialog->EndDialog(-1);
        return true;
    }
    // With a single possible recipient the search comes round to the same index and the controls
    // stay. Otherwise both are rebuilt, because the label's width decides where the edit box
    // starts.
    if (state.index != before) {
        CloseItem(dialog, kChatLabelId);
        CloseItem(dialog, kChatEditId);
        BuildItems(dialog, true);
    }
    return true;
}

} // namespace chat_line

// Tries the 19 candidates in turn from the one after or before the index and takes the first that
// can be reached. The current one comes last, at step 19, so it is kept when no other fits.
CString NextChatRecipient(CString& label, int32_t& index, uint16_t& mask, int32_t forward)
{
    using namespace chat_line;
    const int32_t local = LocalSlot();
    for (int32_t step = 1; step <= 19; ++step) {
        // Wraps at both ends: forward from 18 gives 0 and back from 0 gives 18. The second
        // remainder keeps the result from being negative for the index -1 that ChatLineProc can
        // pass.
        const int32_t candidate = ((forward ? index + step : index + 19 - step) % 19 + 19) % 19;
        CString text;
        uint16_t reached = 0;
        if (TryRecipient(candidate, local, text, reached)) {
            index = candidate;
            mask = reached;
            label = text;
            return label;
        }
    }
    // Callers recognise this outcome by the zero mask.
    index = 0;
    mask = 0;
    label = EmptyString;
    return label;
}

int32_t ChatLineProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    using namespace chat_line;
    ChatState& state = State();
    switch (message) {
    case kMsgInit:
        state.window = dialog;
        if (InNetworkGame()) {
            // One step back and a search forward tries the former recipient first, and moves on
            // only if that one can no longer be reached.
            --state.index;
            NextChatRecipient(state.label, state.index, state.mask, 1);
            if (!state.mask) {
                dialog->EndDialog(-1);
                return 1;
            }
            BuildItems(dialog, true);
        } else {
            BuildItems(dialog, false);
        }
        return 1;
    case kMsgEditKey:
        // The edit box asks first about the keys it does not type: 0 keeps a key from it.
        if (first == kChatEditId && TakeKey(dialog, second))
            return 0;
        break;
    // Keys that reach the dialog itself get the same treatment; here 1 means the key was used.
    case kMsgKeyDown:
        if (TakeKey(dialog, first))
            return 1;
        break;
    case kMsgEditEnter:
        if (first == kChatEditId && second == 1) {
            CString typed;
            // The text is read before the dialog ends. Send needs only this copy and the shared
            // state, neither of which depends on the window.
            dialog->GetItemText(kChatEditId, typed);
            dialog->EndDialog(1);
            Send(typed);
            return 1;
        }
        break;
    case kMsgEnded:
        // Only the window on record clears the pointer, so the end of an older one cannot wipe out
        // a newer one.
        if (state.window == dialog)
            state.window = nullptr;
        break;
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}

// Null while no chat line is open.
CDialog* OpenChatLineWindow()
{
    return chat_line::State().window;
}

void CGameInterface::OpenChatLine()
{
    using namespace chat_line;
    const GameInterfaceData& d = InterfaceData();
    const UiRect view = d.layout.views[0];
    const CBitmapFont* font = LookFont(kWindowLook);
    // The line is as high as the look's font, or as a message line when there is no usable font.
    const int32_t f = font && font->height > 0 ? font->height : CurrentInterfaceMetrics().messageLine;
    const int32_t w = 2 * view.Width() / 3;
    // Sits 5 pixels inside the view's lower left, about two thirds as wide: a view of 900 by 700
    // at the origin and a height of 16 give 5, 679 to 595, 695.
    UiRect r{view.left + 5, view.bottom - 5 - f, view.left + w - 5, view.bottom - 5};
    if (const CDialog* strip = d.windows[kWinMessage]) {
        const UiRect m = strip->GetRect();
        auto inside = [&](int32_t x, int32_t y) { return x >= m.left && x < m.right && y >= m.top && y < m.bottom; };
        // If any corner of the line falls in the message strip, the line moves up by its own
        // height, in the example to 663 through 679.
        if (inside(r.left, r.top) || inside(r.right, r.top) || inside(r.left, r.bottom) ||
            inside(r.right, r.bottom)) {
            r.top -= f;
            r.bottom -= f;
        }
    }
    auto* dialog = new CDialog;
    // Tried with the look first and then without one; if both fail, no chat line opens.
    if (!dialog->Create(kDialogStylePixels | kDialogStyleFrameless | kDialogStyleVisible, r,
                        GetInterfaceScheme(kWindowLook)) &&
        !dialog->Create(kDialogStylePixels | kDialogStyleFrameless | kDialogStyleVisible, r, nullptr)) {
        dialog->Release();
        return;
    }
    // Focus is given only when Run answers 1. The release after it drops this function's own
    // reference in either case.
    if (dialog->Run(ChatLineProc, 0, 0, 0) == 1)
        SetFocusWindow(dialog, 0);
    dialog->Release();
}
