#include "shell/cheat_switches.h"

int32_t InstantResearchAll = 0;
int32_t InstantResearchHuman = 0;
