// Stand-ins for the ground and bridge work until that work is written: every piece check fails, so the cycle
// finishes at once in those modes.
#include "vehicles/builder_vehicle.h"

int32_t CBuilderVehicle::CheckGroundPiece() { return 0; }
int32_t CBuilderVehicle::CheckBridgePiece() { return 0; }
int32_t CBuilderVehicle::StartGroundPiece() { return 0; }
int32_t CBuilderVehicle::StartBridgePiece() { return 0; }
int32_t CBuilderVehicle::GroundWorkStep() { return 0; }
int32_t CBuilderVehicle::BridgeWorkStep() { return 0; }
void CBuilderVehicle::RefreshTerrainWork() {}
void CBuilderVehicle::PlanTrenchHeightChanges() {}
