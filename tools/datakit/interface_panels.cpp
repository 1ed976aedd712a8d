// The looks the interface panels and dialogs use by number, added to the game's look set where it has none of
// its own: scroll arrows of the icon lists (41-44, interface_scroll_arrows.cpp), their labels (52) in a small font
// of their own, the hit-point and shield bars (68, 69) and the plain frames, buttons and texts the dialogs place
// (37-39, 45, 46, 56, 66, 67, 70). All but the arrows and the close mark are cut from the frames texture that the
// standard looks use.
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>
#include <vector>

uint32_t SmallLabelFont(InterfaceDataSpec& spec);  // interface_control_labels.cpp
void AddScrollArrowLooks(InterfaceDataSpec& spec); // interface_scroll_arrows.cpp
void SetCloseMark(InterfaceStateSpec& state);      // interface_close_mark.cpp

namespace {

constexpr uint32_t kInterfacePanelWhite = 0xFFFFFFFF, kInterfacePanelYellow = 0xFF40E0FF,
                   kInterfacePanelGrey = 0xFF909090;

std::vector<uint32_t> Props(uint32_t font, uint32_t colour, std::vector<uint32_t> records = {})
{
    std::vector<uint32_t> p = {font, 0, 0u << 16 | 1, colour};
    p.insert(p.end(), records.begin(), records.end());
    return p;
}

InterfaceStateSpec Text(int16_t key, uint32_t font, uint32_t colour)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = Props(font, colour);
    return s;
}

// Four button states from one block: disabled grey, highlighted or pressed yellow.
std::vector<InterfaceStateSpec> Buttons(int16_t x, int16_t y, int16_t w, int16_t h, int16_t b, uint32_t font)
{
    std::vector<InterfaceStateSpec> states;
    for (int16_t key = 0; key < 8; ++key) {
        const uint32_t colour = (key & 1)   ? kInterfacePanelGrey
                                : (key & 6) ? kInterfacePanelYellow
                                            : kInterfacePanelWhite;
        states.push_back(BlockState(key, x, y, w, h, b, Props(font, colour)));
    }
    return states;
}

} // namespace

void AddPanelLooks(InterfaceDataSpec& spec)
{
    const uint32_t labelFont = SmallLabelFont(spec);

    const bool arrowsTaken = std::any_of(spec.schemes.begin(), spec.schemes.end(),
                                         [](const InterfaceSchemeSpec& s) { return s.id >= 41 && s.id <= 44; });
    if (!arrowsTaken)
        AddScrollArrowLooks(spec);
    std::vector<InterfaceSchemeSpec> looks;
    looks.push_back({52, 0, {Text(0, labelFont, kInterfacePanelWhite)}});
    // Bars: 6 pixels high, the bar part the progress bar's fill (look 18).
    for (uint8_t id : {68, 69}) {
        InterfaceSchemeSpec bar{id, 0x2, {}};
        for (int16_t key = 0; key < 4; ++key)
            bar.states.push_back(BlockState(key, 96, 64, 32, 6, 1, Props(0, kInterfacePanelWhite, {2u << 16 | 1, 18})));
        looks.push_back(bar);
    }
    for (uint8_t id : {37, 38, 39, 46})
        looks.push_back({id, 0x2 | 0x10 | 0x40, Buttons(48, 0, 32, 24, 4, 0)});
    // The close button has no text: its mark is its centre, stretched along the button's width.
    InterfaceSchemeSpec close{45, 0x2 | 0x4 | 0x10 | 0x40, Buttons(48, 0, 32, 24, 4, 0)};
    for (InterfaceStateSpec& state : close.states)
        SetCloseMark(state);
    looks.push_back(close);
    for (uint8_t id : {56, 66, 67})
        looks.push_back({id, 0, {Text(0, 0, kInterfacePanelWhite), Text(1, 0, kInterfacePanelYellow)}});
    looks.push_back({70, 0, {BlockState(0, 0, 0, 48, 48, 8, Props(0, kInterfacePanelWhite))}});

    for (const InterfaceSchemeSpec& look : looks) {
        const bool taken = std::any_of(spec.schemes.begin(), spec.schemes.end(),
                                       [&](const InterfaceSchemeSpec& s) { return s.id == look.id; });
        if (!taken)
            spec.schemes.push_back(look);
    }
}
