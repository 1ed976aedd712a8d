/*
 * Keeps one icon number per order code in an array built on first use; codes outside 0 to 340 read
 * as no icon and are ignored on writing.
 */
#include "vehicles/order_icons.h"

#include <array>
#include <cstddef>

namespace {

std::array<uint8_t, kOrderIconCodes>& OrderIconsTable()
{
    static std::array<uint8_t, kOrderIconCodes> table = [] {
        std::array<uint8_t, kOrderIconCodes> filled{};
        filled.fill(kNoOrderIcon);
        return filled;
    }();
    return table;
}

} // namespace

int32_t OrderIconOf(int32_t code)
{
    return code >= 0 && code < kOrderIconCodes ? OrderIconsTable()[std::size_t(code)] : kNoOrderIcon;
}

void SetOrderIcon(int32_t code, uint8_t icon)
{
    if (code >= 0 && code < kOrderIconCodes)
        OrderIconsTable()[std::size_t(code)] = icon;
}
