// The looks of the credits screen in the front end's look set: the scrolling names (69) are bare white text in
// the standard font, and the frame window over the credits (70) draws nothing of its own, so that the video and
// the names under it show through.
#include "ui/interface_data.h"

#include <algorithm>
#include <cstdint>

void AddCreditsLooks(InterfaceDataSpec& spec)
{
    InterfaceStateSpec bare;
    bare.key = 0;
    bare.properties = {0, 0, 0u << 16 | 1, 0xFFFFFFFFu};
    for (uint8_t id : {uint8_t(69), uint8_t(70)}) {
        if (std::none_of(spec.schemes.begin(), spec.schemes.end(),
                         [id](const InterfaceSchemeSpec& s) { return s.id == id; }))
            spec.schemes.push_back({id, 0, {bare}});
    }
}
