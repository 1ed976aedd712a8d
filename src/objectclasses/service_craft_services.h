// What the sides ask of their flying service craft: the flying builder (class 0x1040101, the building carrier,
// which answers itself) told to raise a building, the carriers and the station's shuttle (class 0x2040101) told
// to wait and asked their flight state and load, and the transporter between worlds (class 0x4040101) asked its
// state, destination, countdown and cruise height, given its home, handed to another side part and landed. Until
// the other craft classes exist they answer through handlers, which suites may also install in the builder's
// place. Without them a builder that is not a building carrier cannot build (0), a craft is in state 0 with no
// load, dock building or destination, waiting and the home do nothing, a hand-over sets the object's owner part,
// and a landing fails (0).
#pragma once
#include <cstdint>

class CGameObject;
class CWorldPlayer;

enum : uint32_t {
    kFlyingBuilderClass = 0x1040101,
    kCarrierClass = 0x2040101,
    kTransporterClass = 0x4040101,
};

// Carrier states the sides read.
enum : int32_t {
    kCraftToBuilding = 1,
    kCraftLeavingBuilding = 2,
    kCraftToStation = 4,
    kCraftLeavingStation = 5,
    kCraftLoading = 6,
    kCraftUnloading = 7,
    kCraftToOrbit = 9,
    kCraftFromOrbit = 10,
};

// Transporter states: 1 flying between worlds, 2 flying to a base, the others at or near one.
enum : int32_t {
    kTransporterLanded = 0,
    kTransporterInFlight = 1,
    kTransporterApproaching = 2,
};

// A flying builder's task: the cell, the direction in 256ths of a turn, the building type, the object that
// ordered it (or none) and the cells of the neighbouring towers of a line (-1 none).
struct BuildTask
{
    int32_t x = 0, y = 0, direction = 0, buildingType = -1;
    CGameObject* issuer = nullptr;
    int32_t prevX = -1, prevY = -1, nextX = -1, nextY = -1;
};

struct ServiceCraftHandlers
{
    // The building slots the builder takes (1 a single-cell building, else 3), 0 when it cannot build there.
    int32_t (*startBuild)(CGameObject& builder, const BuildTask& task) = nullptr;
    void (*wait)(CGameObject& carrier, int32_t ticks) = nullptr;
    int32_t (*state)(CGameObject& craft) = nullptr;
    int32_t (*load)(CGameObject& craft) = nullptr;
    CGameObject* (*dockBuilding)(CGameObject& craft) = nullptr;
    CWorldPlayer* (*destination)(CGameObject& transporter) = nullptr;
    int32_t (*countdown)(CGameObject& transporter) = nullptr;
    int32_t (*cruiseHeight)(CGameObject& transporter) = nullptr;
    void (*setHome)(CGameObject& transporter, CGameObject& centre) = nullptr;
    void (*setWorldPlayer)(CGameObject& craft, CWorldPlayer* part) = nullptr;
    int32_t (*landAtDestination)(CGameObject& transporter) = nullptr;
};
void SetServiceCraftHandlers(const ServiceCraftHandlers& handlers);

int32_t StartBuild(CGameObject& builder, const BuildTask& task);
void CraftWait(CGameObject& carrier, int32_t ticks);
int32_t GetCraftState(CGameObject& craft);
int32_t GetCraftLoad(CGameObject& craft);
// The building the craft was sent to dock at, or none.
CGameObject* GetCraftDockBuilding(CGameObject& craft);
CWorldPlayer* GetTransporterDestination(CGameObject& transporter);
int32_t GetTransporterCountdown(CGameObject& transporter);
int32_t GetTransporterCruiseHeight(CGameObject& transporter);
void SetTransporterHome(CGameObject& transporter, CGameObject& centre);
void SetCraftWorldPlayer(CGameObject& craft, CWorldPlayer* part);
int32_t LandAtDestination(CGameObject& transporter);
