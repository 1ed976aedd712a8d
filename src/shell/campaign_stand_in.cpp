// Stand-in until the sides' orbit shipments exist: the world switch's money shipment reaches no account.
#include "players/player.h"

void CampaignShipMoneyToOrbit(CPlayer&) {}
