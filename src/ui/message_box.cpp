/*
 * Builds a message box sized to its text and buttons, runs it and hands it back while it is still
 * open. The button set comes from the type bits and the labels from one translated string; both
 * are measured before the dialog is created, since its size depends on them. A pressed button
 * sends its result as a command to MessageBoxProc, which stores it and ends the dialog. The dialog
 * itself remembers whether it paused the game, so a pause that was already in force is left alone.
 */
#include "ui/message_box.h"

#include "foundation/string.h"
#include "shell/game_tick.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Per button set: label index and result of each button, left to right.
struct ButtonSpec
{
    int32_t label;
    int32_t result;
};
// Positions in the split label string, so they must keep its order.
constexpr int32_t kOk = 0, kCancel = 1, kYes = 2, kNo = 3, kRetry = 4, kAbort = 5, kIgnore = 6;

// Reads the low four bits of the type. Values without a case give an empty set, and the box then
// shows its text alone.
std::vector<ButtonSpec> ButtonSet(uint32_t type)
{
    switch (type & 0xF) {
    case 0:
        return {{kOk, 1}};
    case 1:
        return {{kOk, 1}, {kCancel, 2}};
    case 2:
        return {{kAbort, 3}, {kRetry, 4}, {kIgnore, 5}};
    case 3:
        return {{kYes, 6}, {kNo, 7}, {kCancel, 2}};
    case 4:
        return {{kYes, 6}, {kNo, 7}};
    case 5:
        return {{kRetry, 4}, {kCancel, 2}};
    case 7:
        return {{kCancel, 2}};
    default:
        return {};
    }
}

// Measures with the font of the look's first state; without a look or font the answer is an empty
// size.
TextSize Measure(const std::string& text, CScheme* look)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    if (font == nullptr)
        return {};
    return LayoutText(text.c_str(), kTextTop | kTextLeft, *font, -1);
}

} // namespace

// Replaced entirely when the caller passes its own procedure, which then receives the button
// commands. The pause flag and result variable are used before EndDialog, after which the dialog
// should not be relied on.
int32_t MessageBoxProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (message != kMsgCommand)
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    if (dialog->GetDialogState() & kDialogPausedGame)
        SetGamePaused(0);
    if (dialog->resultVariable != nullptr)
        *dialog->resultVariable = wparam;
    dialog->EndDialog(-1);
    return 1;
}

CDialog* ShowMessageBox(const char* text, uint32_t type, DialogProc procedure, int32_t* resultVariable,
                        CScheme* dialogLook, CScheme* textLook, int32_t raise)
{
    if (text == nullptr)
        text = "";
    if (dialogLook == nullptr)
        dialogLook = GetInterfaceScheme(kLookDialog);
    if (textLook == nullptr)
        textLook = GetInterfaceScheme(kLookStatic);
    CScheme* buttonLook = GetInterfaceScheme(kLookButton);

    CString joined;
    TranslateHook(joined, "translateInterfaceStandardButtons");
    std::vector<std::string> labels;
    {
        std::string all = joined.c_str();
        size_t start = 0;
        for (;;) {
            const size_t semi = all.find(';', start);
            labels.push_back(all.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
        // Pads a short translation with empty labels so that each index in a button set is valid;
        // extra labels are kept.
        labels.resize(std::max<size_t>(labels.size(), kMessageBoxLabelCount));
    }
    const std::vector<ButtonSpec> buttons = ButtonSet(type);
    const int32_t n = int32_t(buttons.size());

    int32_t bw = 0;
    for (const ButtonSpec& b : buttons)
        bw = std::max(bw, Measure(labels[size_t(b.label)], buttonLook).width);
    const TextSize textSize = Measure(text, textLook);
    const int32_t tw = textSize.width, th = textSize.height;
    const int32_t W = buttonLook != nullptr ? buttonLook->width : 0;
    int32_t H = buttonLook != nullptr ? buttonLook->height : 0;
    // A height of -8 and a text line of 14 give 22. H also serves as the spacing unit below, so it
    // must be positive.
    if (H <= 0) // a button look of no fixed height: its borders around a line of its font
        H = -H + std::max(Measure("Ag", buttonLook).height, 1);
    // Buttons share the widest label's width. Two labels of 50 with W at -10 and H at 20 need 2 *
    // 60 + 3 * 20 = 180; a longer text or three label widths can raise that.
    int32_t row = n * (bw - W) + (n + 1) * H;
    row = std::max(row, tw);
    row = std::max(row, 3 * bw);
    const int32_t dialogW = dialogLook != nullptr ? dialogLook->width : 0;
    const int32_t dialogH = dialogLook != nullptr ? dialogLook->height : 0;
    const int32_t width = row + 2 * H - dialogW;
    // For H at 20 and a text 30 high, the inside is 80: a margin of 10, the text, a gap of 10,
    // buttons of 20 and a margin of 10.
    const int32_t height = th + (5 * H) / 2 - dialogH;

    auto* box = new CDialog;
    if (!box->Create(0x10400801, UiRect{0, 0, width, height}, dialogLook)) {
        box->Release();
        return nullptr;
    }
    UiRect client;
    box->GetClientRect(client);
    auto* label = new CStatic;
    label->Create(text, kStylePopup | kStyleVisible | 1,
                  UiRect{client.left, client.top + H / 2, client.right, client.top + H / 2 + th}, box, -1, textLook);
    label->Release();

    const int32_t buttonWidth = bw - W;
    const int32_t rowWidth = n * buttonWidth + (n - 1) * H;
    const int32_t buttonTop = client.bottom - (3 * H) / 2;
    // Centres the row: two buttons of 60 with a gap of 20 take 140, so in 220 the first starts at
    // 40 and the second at 120.
    int32_t x = client.left + (client.Width() - rowWidth) / 2;
    // A type of 0x103 selects Yes, No, Cancel and index 1, making No the default. An index beyond
    // the set matches no button.
    const int32_t defaultIndex = int32_t(type >> kMessageBoxDefaultShift & 7);
    for (int32_t i = 0; i < n; ++i) {
        auto* button = new CButton;
        const uint32_t style = 0x90000000u | (i == defaultIndex ? 1u : 0u);
        button->Create(labels[size_t(buttons[size_t(i)].label)].c_str(), style,
                       UiRect{x, buttonTop, x + buttonWidth, buttonTop + H}, box, buttons[size_t(i)].result,
                       buttonLook);
        button->Release();
        x += buttonWidth + H;
    }
    if (raise)
        box->MoveBy(0, -(buttonTop - box->GetRect().top));
    // The mark is made only when this box does the pausing, so closing it does not resume a game
    // paused by something else.
    if ((type & kMessageBoxPause) && !IsGamePaused()) {
        SetGamePaused(1);
        box->MarkPausedGame();
    }
    if (box->Run(procedure != nullptr ? procedure : MessageBoxProc, (type & kMessageBoxNoFocus) ? 0 : 1, 1, 0) != 1) {
        if (box->GetDialogState() & kDialogPausedGame)
            SetGamePaused(0);
        box->Release();
        return nullptr;
    }
    // Written after a successful run, so a failure leaves the variable untouched. It must stay
    // valid while the box is open, because the button's result is stored through this pointer
    // later.
    if (resultVariable != nullptr)
        *resultVariable = -1;
    box->resultVariable = resultVariable;
    box->Release(); // the top-level list holds it now
    return box;
}
