// The full-screen-dialog flag: 1 while the unit designer, the research dialogs or the results screen cover the
// screen. The side panel's pages, the list window and their tool-tips keep out of sight meanwhile.
#pragma once
#include <cstdint>

extern int32_t FullScreenDialogOpen;
