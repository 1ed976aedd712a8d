#include "gameview/mission_dialog.h"

uint32_t MissionDialogFlags = 0;
