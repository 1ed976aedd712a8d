// A unit design: the chassis, shield generator, script and up to four pieces of equipment (each possibly
// carrying one more) that make a unit, and its name. Designs are what the designer makes, players exchange
// and factories build; `CreateObjectFromDesign` turns one into a unit.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"

#include <cstdint>

class CGameObject;
class CStream;
struct CUnitDesignEntry;

class CUnitDesign : public CStreamable
{
public:
    struct Place
    {
        int32_t equipment = -1;    // type id, -1 empty
        int32_t subEquipment = -1; // type id of what the equipment carries, -1 none
        bool operator==(const Place&) const = default;
    };

    CUnitDesign();

    void InitFromRecord(const CUnitDesignEntry& entry);
    // The design of an existing unit; none gives an empty design.
    void InitFromObject(CGameObject* unit);
    // Chassis, shield generator, places and script identity; number, further words and name don't count.
    bool IsEqual(const CUnitDesign& other) const;

    // Type ids travel as type names, so a design survives a database whose ids moved.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    bool HasScriptIdentity() const;

    int32_t number = -1; // -1: a design without number
    int32_t chassis = -1;
    int32_t further[3] = {0, 0, 0};
    int32_t shieldGenerator = -1;
    uint8_t scriptIdentity[16] = {}; // GUID of the unit's script file; all zero: none chosen
    Place places[4];
    CString name;
};

// A design-list entry: the design with each place annotated with what the chassis and equipment allow.
struct CUnitDesignEntry
{
    enum PlaceFlags : uint32_t {
        kChassisHasPlace = 1,
        kCanCarry = 2,
        kHasEquipment = 4,
        kHasSubEquipment = 8,
    };
    struct Place
    {
        uint32_t flags = 0;
        int32_t kind = 0; // chassis word 27 + place index; 0 = the chassis has no such place
        int32_t equipment = -1;
        int32_t carries = 0; // word 16 of the equipment's record: non-zero when it can carry a sub-equipment
        int32_t subEquipment = -1;
    };

    CUnitDesignEntry() = default;
    explicit CUnitDesignEntry(const CUnitDesign& design);
    bool Matches(const CUnitDesign& design) const;

    int32_t chassis = -1;
    int32_t shieldGenerator = -1;
    uint8_t scriptIdentity[16] = {};
    Place places[4];
    CString name;
    int32_t further = 0;
};
