// The label look of check boxes: a smaller face than plain text (look 2), because the dialogs are laid out in
// pixels of the 640 by 480 design, whose room beside a check box the plain face overruns. Radio buttons and group
// boxes keep look 2: their labels fit, and the unit designer sizes its areas by the radio label's face. The face is
// the side panel labels' 11 pixels, shared with them: at 12 the glyph pages' one-bit copy loses stems of d, h, n, u.
#include "ui/interface_data.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kControlLabelLook = 12;
constexpr uint32_t kControlLabelPlainLook = 2;

InterfaceStateSpec ControlLabelState(int16_t key, uint32_t font, uint32_t colour)
{
    InterfaceStateSpec s;
    s.key = key;
    s.properties = {font, 0, 0u << 16 | 1, colour};
    return s;
}

} // namespace

uint32_t SmallLabelFont(InterfaceDataSpec& spec)
{
    for (size_t i = 0; i < spec.fonts.size(); ++i) {
        const FontRecord& f = spec.fonts[i];
        if (f.face == "DejaVu Sans" && f.height == 11 && f.weight == 400 && f.italic == 0 && f.shadowX == 1 &&
            f.shadowY == 1)
            return uint32_t(i);
    }
    FontRecord label;
    label.face = "DejaVu Sans";
    label.height = 11;
    label.shadowX = label.shadowY = 1;
    spec.fonts.push_back(label);
    return uint32_t(spec.fonts.size() - 1);
}

void AddControlLabelLook(InterfaceDataSpec& spec)
{
    const uint32_t font = SmallLabelFont(spec);
    spec.schemes.push_back(
        {kControlLabelLook, 0, {ControlLabelState(0, font, 0xFFFFFFFF), ControlLabelState(1, font, 0xFF40E0FF)}});
    // Record 2's first value names the check box's (look 4) label look.
    for (InterfaceSchemeSpec& scheme : spec.schemes) {
        if (scheme.id != 4)
            continue;
        for (InterfaceStateSpec& state : scheme.states)
            for (size_t i = 1; i < state.properties.size(); ++i)
                if ((state.properties[i - 1] >> 16) == 2 && state.properties[i] == kControlLabelPlainLook) {
                    state.properties[i] = kControlLabelLook;
                    break;
                }
    }
}
