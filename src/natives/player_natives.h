// The natives of the player script type: a side's part on one world as scripts see it. Money and its counters,
// the military units limit, diplomacy, twenty script integers and unit slots, hand-over and counting of units
// and buildings, the computer player's switches, settings and point lists, start points, the side's name,
// victory and defeat, research and buildings, cameras, and units made from designs given by names.
#pragma once

#include <cstdint>

class CGameObject;
class CWorldPlayer;

// The unit-kind bits of the GetNumberOfUnits filter, the first that a vehicle matches.
enum : uint32_t {
    kUnitCountScout = 0x100,        // class kind 0x8C00101
    kUnitCountBuilder = 0x200,      // 0x2C00101, construction vehicles
    kUnitCountHarvester = 0x400,    // 0x4C00101
    kUnitCountSupplier = 0x800,     // 0x1C00101
    kUnitCountPlain = 0x1000,       // any other vehicle
    kUnitCountArmed = 0x2000,       // any other vehicle with a weapon
    kUnitCountEquipment8 = 0x4000,  // mounts area-effect equipment with flag 0x8
    kUnitCountEquipment4 = 0x8000,  // ... with flag 0x4
    kUnitCountEquipment2 = 0x10000, // ... with flag 0x2
    kUnitCountKind10 = 0x20000,     // 0x10C00101
    kUnitCountKind20 = 0x40000,     // 0x20C00101
};

// The bits of the filter a unit answers: its kind bit and its movement bit (0x1, 0x2, 0x4 ground and water
// classes, 0x8 the flying classes; none for classes 6 and 7).
uint32_t GetUnitCountBits(CGameObject* unit);
// Units of the part on its world whose kind and movement bits both lie in the mask; mask 0 counts every unit.
// Walks the sectors of the world where the side is present, dropping dead entries on the way.
int32_t CountPlayerUnits(CWorldPlayer* part, uint32_t mask, bool filtered);

// A unit of the part from a design given by type names (none for a missing name), checked against the chassis's
// slots, not placed; the caller holds the one reference. None when the design does not fit.
CGameObject* CreateUnitFromNames(CWorldPlayer* part, const char* script, const char* chassis, const char* equipment1,
                                 const char* equipment2, const char* subEquipment1, const char* subEquipment2,
                                 int32_t shieldLevel);

// The guest address of the side's name as GetName hands it to scripts: one block per player number, rewritten
// whenever the name is asked for or set; 0 when no name can be written.
uint32_t WritePlayerNameForScripts(int32_t playerNumber, const char* name);
