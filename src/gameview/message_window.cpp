/*
 * Holds the status text of the message strip in one shared state behind a lock and copies it into
 * the strip's item. A text set on the thread that opened the window goes to the item directly;
 * from another thread it is only stored and marked pending, and the per-frame sync on the opening
 * thread delivers it. Opening must come first, as it records that thread and builds the items, and
 * texts are refused while the window is closed.
 */
#include "gameview/message_window.h"

#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/interface_calls.h"
#include "gameview/message_lines.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"

#include <mutex>
#include <thread>

namespace {

struct MessageWindowState
{
    // Not recursive: code that runs with it held must not call the public functions below that
    // take it.
    std::mutex lock;
    bool open = false;
    std::string shown;
    std::string stored; // the last permanent text
    uint32_t writes = 0;
    // Only the thread that built the strip touches its item; another writer leaves the text for the next frame.
    std::thread::id owner;
    bool pending = false;
};

constexpr int32_t kMessageWindowLook = 50;
constexpr uint32_t kMessageWindowItemStyle = 0x90800000u;

MessageWindowState& Window()
{
    static MessageWindowState window;
    return window;
}

CDialog* MessageWindowStrip()
{
    return InterfaceData().windows[kWinMessage];
}

// With the lock held.
void MessageWindowApplyStatus(MessageWindowState& window)
{
    if (std::this_thread::get_id() != window.owner) {
        // Only the mark is set, as the text already lies in the state. Two foreign writes before
        // the next sync both count as writes, but just the later one reaches the item.
        window.pending = true;
        return;
    }
    window.pending = false;
    if (CDialog* strip = MessageWindowStrip())
        strip->SetItemText(kIdMessageStatus, window.shown.c_str());
}

void Show(MessageWindowState& window, const std::string& text)
{
    window.shown = text;
    ++window.writes;
    MessageWindowApplyStatus(window);
}

// The three texts of the strip, left to right: a fifth, a fifth and the rest of its width, one line of the
// message look high.
void MessageWindowBuildItems(CDialog* strip)
{
    CScheme* look = GetInterfaceScheme(kMessageWindowLook);
    const CSchemeState* state = look ? look->GetState(0) : nullptr;
    const CBitmapFont* font = state ? GetInterfaceFont(state->FontNumber()) : nullptr;
    const int32_t line = font && font->height > 0 ? font->height : CurrentInterfaceMetrics().messageLine;
    const UiRect r = strip->GetRect();
    // Whole pixels, with the remainder left to the status item: a width of 203 gives 40, 40 and
    // 123.
    const int32_t fifth = r.Width() / 5;
    const struct
    {
        int32_t id, left, right;
    } items[] = {
        {kIdMessageFirst, r.left, r.left + fifth},
        {kIdMessageSecond, r.left + fifth, r.left + 2 * fifth},
        {kIdMessageStatus, r.left + 2 * fifth, r.right},
    };
    for (const auto& item : items) {
        // Items already in the strip stay, so opening again over the same strip makes no
        // duplicates.
        if (strip->GetItem(item.id))
            continue;
        const std::string text = item.id == kIdMessageStatus ? std::string() : InterfaceMessageControlText(item.id);
        auto* made = new CStatic;
        const UiRect slot{item.left, r.top, item.right, r.top + line};
        if (!made->Create(text.c_str(), kMessageWindowItemStyle, slot, strip, item.id, look))
            made->Create(text.c_str(), kMessageWindowItemStyle, slot, strip, item.id, nullptr);
        // Gives up the count from the creation; from here on the item is reached through the strip
        // by its id.
        made->Release();
    }
}

} // namespace

int32_t InterfaceSetMessageText(const char* text, int32_t permanent)
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    if (!window.open)
        return 0;
    const std::string given = text ? text : "";
    if (permanent) {
        // Compared before the stored text is replaced. With "A" stored and a temporary "Wait"
        // shown, a permanent "B" is only stored, and a later empty temporary text brings up "B".
        if (window.shown == window.stored)
            Show(window, given);
        window.stored = given;
    } else {
        Show(window, given.empty() ? window.stored : given);
    }
    return 1;
}

void OpenInterfaceMessageWindow()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    window.open = true;
    // Both texts start out empty and therefore equal, so the first permanent text is shown at
    // once.
    window.shown.clear();
    window.stored.clear();
    window.writes = 0;
    window.owner = std::this_thread::get_id();
    window.pending = false;
    if (CDialog* strip = MessageWindowStrip())
        MessageWindowBuildItems(strip);
}

void SyncMessageWindowStatus()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    if (window.open && window.pending && std::this_thread::get_id() == window.owner)
        MessageWindowApplyStatus(window);
}

void ShowMessageWindowItemText(int32_t control, const char* text)
{
    // Goes straight to the item, without the lock, the owner check or the write count, so it
    // belongs on the thread that built the strip.
    if (CDialog* strip = MessageWindowStrip())
        strip->SetItemText(control, text ? text : "");
}

void CloseInterfaceMessageWindow()
{
    // The lines live outside the locked state, so they are closed before the lock is taken.
    ClearMessageLines();
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    window.open = false;
    window.shown.clear();
    window.stored.clear();
}

bool HasInterfaceMessageWindow()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.open;
}

std::string InterfaceStatusText()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.shown;
}

uint32_t InterfaceStatusWrites()
{
    MessageWindowState& window = Window();
    std::lock_guard guard(window.lock);
    return window.writes;
}
