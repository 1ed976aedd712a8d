// The side services a building asks of its owner's part, in the form the building code calls them: the
// controller's feature switch, the view's notice of a power building, the hand-over of supply requests to other
// centres, the type flags of a headquarters area and the supply of a silo.
#pragma once
#include <cstdint>

class CGameObject;
class CWorldPlayer;

void NotifyControllerFeature(CWorldPlayer& part, int32_t slot, int32_t on);
void NotifyViewObject(CWorldPlayer& part, CGameObject* building, int32_t on);
void ReassignSupplyRequests(CWorldPlayer& part, CGameObject* centre);
void SetObjectTypeFlags(CWorldPlayer& part, int32_t slot, int32_t value);
// Files the object with the best supply centre of the part; without one it waits in the part's list.
void RequestSupply(CWorldPlayer& part, CGameObject* object);

// The part's transport centres: the count of buildings of type 29 in its building list, and the hand-over of
// the current one (on 1: the centre becomes current; on 0: another centre of the part takes the role). The
// answer is nonzero when the role moved.
int32_t CountTransportCenters(CWorldPlayer& part);
int32_t SetTransportCenter(CWorldPlayer& part, CGameObject* centre, int32_t on);
// The carriers and the transporter between worlds (the space station's logistics): a carrier asked for a
// resource base, whether the side's transporter is away from a transport centre, and calling it there.
void RequestCarrier(CWorldPlayer& part, CGameObject* base);
// The space station's stock reached one load: the side makes the station's shuttle once.
void OnStationStockReady(CWorldPlayer& part, CGameObject* station);
bool IsTransporterAway(CWorldPlayer& part, CGameObject* centre);
void CallTransporter(CWorldPlayer& part, CGameObject* centre);
