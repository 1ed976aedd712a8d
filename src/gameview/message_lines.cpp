#include "gameview/message_lines.h"

#include "dialogs/game_options.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t kMessageLook = 50;
constexpr uint32_t kLineStyle = 0x9080000cu;

std::vector<CStatic*>& Slots()
{
    static std::vector<CStatic*> slots; // counted; null for an empty slot
    return slots;
}

CDialog* MessageWindow()
{
    return InterfaceData().windows[kWinMessage];
}

const CBitmapFont* MessageFont()
{
    CScheme* look = GetInterfaceScheme(kMessageLook);
    const CSchemeState* state = look ? look->GetState(0) : nullptr;
    return state ? GetInterfaceFont(state->FontNumber()) : nullptr;
}

int32_t LineHeight()
{
    const CBitmapFont* font = MessageFont();
    return font && font->height > 0 ? font->height : CurrentInterfaceMetrics().messageLine;
}

// Frames since the last expiry or the last line that came.
int32_t& FramesSinceExpiry()
{
    static int32_t frames = 0;
    return frames;
}

// Takes the line out of the message window, which draws its items until then, and lets our count go. A line the
// closing window took with it already is only let go.
void CloseMessageLine(CStatic* line)
{
    if (line->IsOpen())
        line->OnClose();
    line->Release();
}

} // namespace

int32_t MaxMessageLines()
{
    // A maximum below one would make every append drop lines for ever.
    return std::max(1, GameOptions.messageLines);
}

int32_t MessageLineSlots()
{
    return int32_t(Slots().size());
}

std::vector<std::string> ShownMessageLines()
{
    std::vector<std::string> shown;
    for (CStatic* line : Slots())
        if (line)
            shown.emplace_back(line->GetCaption() ? line->GetCaption() : "");
    return shown;
}

std::vector<UiRect> MessageLineRects()
{
    std::vector<UiRect> rects;
    for (CStatic* line : Slots())
        if (line)
            rects.push_back(line->GetRect());
    return rects;
}

void ClearMessageLines()
{
    for (CStatic*& line : Slots())
        if (CStatic* held = std::exchange(line, nullptr))
            CloseMessageLine(held);
    Slots().clear();
}

bool MessageLineExpires(int32_t lifetime)
{
    if (++FramesSinceExpiry() < std::max(1, lifetime))
        return false;
    FramesSinceExpiry() = 0;
    return true;
}

void CGameInterface::DropOldestMessageLine()
{
    std::vector<CStatic*>& slots = Slots();
    if (slots.empty())
        return;
    if (CStatic* oldest = slots.front())
        CloseMessageLine(oldest);
    slots.erase(slots.begin());
    for (CStatic* line : slots)
        if (line)
            line->MoveBy(0, -line->GetRect().Height());
}

int32_t CGameInterface::AppendMessageLine(const char* text)
{
    CDialog* window = MessageWindow();
    if (!window)
        return 0;
    const int32_t n = MaxMessageLines();
    while (MessageLineSlots() >= n)
        DropOldestMessageLine();
    const int32_t f = LineHeight();
    const UiRect w = window->GetRect();
    const UiRect r = InterfaceData().layout.messageGrowsDown
                         ? UiRect{w.left, w.bottom + f * n, w.right, w.bottom + f * (n + 1)}
                         : UiRect{w.left, w.top - 3 * f, w.right, w.top - 2 * f};
    auto* line = new CStatic;
    CScheme* look = GetInterfaceScheme(kMessageLook);
    if (!line->Create(text ? text : "", kLineStyle, r, window, 0xffff, look))
        line->Create(text ? text : "", kLineStyle, r, window, 0xffff, nullptr);
    std::vector<CStatic*>& slots = Slots();
    if (int32_t(slots.size()) < n)
        slots.resize(size_t(n), nullptr);
    slots[size_t(n - 1)] = line;
    // Counted from the frame counter alone, a line that came just before a multiple of the lifetime went before
    // it was ever drawn: a console answer in a one-line window was lost one time in eight. The frame it comes in
    // does not count.
    FramesSinceExpiry() = -1;
    return 1;
}

int32_t CGameInterface::PrintMessage(const char* text)
{
    CDialog* window = MessageWindow();
    if (!window)
        return 0;
    std::vector<std::string> lines;
    const CBitmapFont* font = MessageFont();
    if (!font)
        lines.emplace_back(text ? text : ""); // without the look's font the text is kept whole
    else
        WrapMessageText(text, window->GetRect().Width() - 10, 1, font, lines);
    for (const std::string& line : lines)
        AppendMessageLine(line.c_str());
    return 1;
}
