/*
 * Defines the shared flag, starting at 0: no full-screen dialog open.
 */
#include "dialogs/full_screen_flag.h"

int32_t FullScreenDialogOpen = 0;
