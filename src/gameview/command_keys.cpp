#include "gameview/command_keys.h"

int32_t IsCommandKeyDown()
{
    return 0;
}
