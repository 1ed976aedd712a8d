/*
 * Sets entries 6 to 44 to 2; the others stay 0.
 */
#include "gameview/mode_table.h"

CModeTable::CModeTable()
{
    for (int32_t i = 6; i < 45; ++i)
        shapes[i] = 2;
}
