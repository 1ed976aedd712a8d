#include "world/path_regions.h"

// Least form until the region graph lands: there are no regions to rebuild.
void UpdateRegions(int32_t, int32_t, int32_t, int32_t, int32_t) {}
