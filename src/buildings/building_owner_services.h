// The side services a building asks of its owner's part that the sides' report code does not offer yet: the
// controller's feature switch, the view's notice of a power building, the hand-over of supply requests to other
// centres, the type flags of a headquarters area and the supply of a silo. Until that code lands these are
// their least forms: the notices and flags change nothing, a supply request waits in the part's list, and
// requests of a centre that goes are given up.
#pragma once
#include <cstdint>

class CGameObject;
class CWorldPlayer;

void NotifyControllerFeature(CWorldPlayer& part, int32_t slot, int32_t on);
void NotifyViewObject(CWorldPlayer& part, CGameObject* building, int32_t on);
void ReassignSupplyRequests(CWorldPlayer& part, CGameObject* centre);
void SetObjectTypeFlags(CWorldPlayer& part, int32_t slot, int32_t value);
// Files the object with the first supply centre that accepts it; here: it waits in the part's list.
void RequestSupply(CWorldPlayer& part, CGameObject* object);

// The part's transport centres: the count of buildings of type 29 in its building list, and the hand-over of
// the current one (on 1: the centre becomes current; on 0: another centre of the part takes the role). The
// answer is nonzero when the role moved.
int32_t CountTransportCenters(CWorldPlayer& part);
int32_t SetTransportCenter(CWorldPlayer& part, CGameObject* centre, int32_t on);
// The carriers and the transporter between worlds (the space station's logistics): a carrier asked for a
// resource base, whether the side's transporter is away from a transport centre, and calling it there. Until
// that work lands a carrier request waits in the side's list (once), a call does nothing, and the transporter
// is away when it stands on another world part.
void RequestCarrier(CWorldPlayer& part, CGameObject* base);
// The space station's stock reached one load: the side makes the station's shuttle once. Until the logistics
// work lands nothing is made.
void OnStationStockReady(CWorldPlayer& part, CGameObject* station);
bool IsTransporterAway(CWorldPlayer& part, CGameObject* centre);
void CallTransporter(CWorldPlayer& part, CGameObject* centre);
