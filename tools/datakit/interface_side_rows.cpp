// The list rows of the players' lists: a row with data 1 to 16 is a side's and takes the look state of that data,
// its text in the side's colour, over the selected-row block when selected and bare otherwise.
#include "dialogs/player_colours.h"
#include "ui/interface_data.h"

#include <cstdint>
#include <vector>

void AddSideColourRows(std::vector<InterfaceStateSpec>& rows)
{
    constexpr uint32_t kSideRowSound = uint32_t(-1);
    for (int32_t colour = 0; colour < kPlayerColourCount; ++colour) {
        const auto data = int16_t(colour + 1);
        // The text colour a side's colour code sets: the code's value as it stands.
        const uint32_t text = PlayerColourValue(colour);
        const std::vector<uint32_t> props = {0, kSideRowSound, 0u << 16 | 1, text};
        rows.push_back(BlockState(int16_t(data << 8), 96, 80, 16, 16, 0, props));
        InterfaceStateSpec plain;
        plain.key = int16_t(data << 8 | 1);
        plain.properties = props;
        rows.push_back(plain);
    }
}
