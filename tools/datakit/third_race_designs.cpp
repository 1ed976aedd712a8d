// The third race's starting design: a cargo pod that its raider chassis carries. Every side makes its carrier design
// from the first hold equipment its technology lists when the game starts, so the third race's sides (the person's
// on "Showdown" among them) begin with one civil design; their computer players never order carriers, so their play
// stays as it was.
#include "datakit.h"

#include "objects/par_source.h"

namespace datakit {

std::string ThirdRaceDesignParSource()
{
    // Held equipment on mount 2 (the raider's first slot): price 150, 40 ticks to fit, 50 hit points, a hold of
    // two containers that loads and unloads in 4 ticks.
    return "class 3 6\nrecord \"CargoPod\"\n" +
           ParTypeWords(0x402, 23, "Kit",
                        {{4, "150"}, {5, "40"}, {14, "50"}, {15, "2"}, {19, "0"}, {20, "2"}, {21, "2"}, {22, "4"}});
}

} // namespace datakit
