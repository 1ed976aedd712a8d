// Stand-in for the bridge set-up until the bridge work is written: no bridge is planned.
#include "vehicles/builder_vehicle.h"

int32_t CBuilderVehicle::SetUpBridge(int32_t, int32_t, int32_t, int32_t) { return 0; }
