#include "gameview/front_end.h"

#include "shell/game_start.h"

int32_t FrontEndMenuResult(int32_t result)
{
    if (result == kFrontEndResultEditor)
        return StartEditor();
    return 0;
}
