/*
 * Hands out lists that live for the whole run; scratch is emptied on each use.
 */
#include "players/profile_designs.h"

std::vector<CUnitDesign>& ProfileDesignList(int32_t race)
{
    static std::vector<CUnitDesign> lists[3];
    static std::vector<CUnitDesign> scratch;
    if (race >= 1 && race <= 3)
        return lists[race - 1];
    scratch.clear();
    return scratch;
}
