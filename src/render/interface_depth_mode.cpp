/*
 * Defines the shared interface depth switch, which starts out on.
 */
#include "render/interface_depth_mode.h"

int32_t InterfaceDepthMode = 1;
