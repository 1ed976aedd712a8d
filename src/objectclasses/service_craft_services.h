// What the sides ask of their flying service craft: the flying builder (class 0x1040101, the building carrier)
// told to raise a building, the carriers and the station's shuttle (class 0x2040101) and the transporter between
// worlds (class 0x4040101) asked their flight state, load, building and destination, docked, sent into transit,
// handed to another side part and landed. The calls answer neutrally for objects of other classes: state 0, no
// load, building or destination, a landing that fails (0), and no building (0) from an object that is not the
// building carrier.
#pragma once
#include <cstdint>

class CGameObject;
class CWorldPlayer;

enum : uint32_t {
    kFlyingBuilderClass = 0x1040101,
    kCarrierClass = 0x2040101,
    kTransporterClass = 0x4040101,
};

// Carrier states.
enum : int32_t {
    kCarrierDescendingToBase = 1,
    kCarrierClimbingFromBase = 2,
    kCarrierInTransit = 3,
    kCarrierDescendingToBuilding = 4,
    kCarrierClimbingFromBuilding = 5,
    kCarrierOnBase = 6,
    kCarrierOnBuilding = 7,
    kCarrierOnLauncher = 8,
    kCarrierDepartureAnimation = 9,
    kCarrierDeparting = 10,
};

// Transporter states.
enum : int32_t {
    kTransporterInTransit = 0,
    kTransporterLanding = 1,
    kTransporterTakingOff = 2,
    kTransporterLanded = 3,
    kTransporterUnloading = 4,
    kTransporterPause = 5,
};

// A flying builder's task: the cell, the direction in 256ths of a turn, the building type, the object that
// ordered it (or none) and the cells of the neighbouring towers of a line (-1 none).
struct BuildTask
{
    int32_t x = 0, y = 0, direction = 0, buildingType = -1;
    CGameObject* issuer = nullptr;
    int32_t prevX = -1, prevY = -1, nextX = -1, nextY = -1;
};

// The building slots the builder takes (1 a single-cell building, else 3), 0 when it cannot build there.
int32_t StartBuild(CGameObject& builder, const BuildTask& task);
// A carrier's or the transporter's state (the numbering of its class).
int32_t GetCraftState(CGameObject& craft);
// The money a carrier has on board.
int32_t GetCraftLoad(CGameObject& craft);
// The building a carrier was sent to dock at, or none.
CGameObject* GetCraftDockBuilding(CGameObject& craft);
// A carrier leaves the map for the travel time.
void StartCarrierTransit(CGameObject& carrier, int32_t ticks);
CWorldPlayer* GetTransporterDestination(CGameObject& transporter);
int32_t GetTransporterCountdown(CGameObject& transporter);
// The height it flies to: cruising height on the way up, the landing point's on the way down.
int32_t GetTransporterCruiseHeight(CGameObject& transporter);
// A new transporter comes down over the centre's exit.
void DockAtTransportCenter(CGameObject& transporter, CGameObject& centre);
// The craft (and a transporter's cargo) change owner; a transporter is bound for the part.
void SetCraftWorldPlayer(CGameObject& craft, CWorldPlayer* part);
// 1 when the transporter was placed over its destination's transport centre.
int32_t ArriveAtDestination(CGameObject& transporter);
