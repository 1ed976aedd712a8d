// Unit designs as a side keeps them: the category word, price, time and default name of a design, the family
// form that player profiles keep, and the pending list through which profile designs reach a running game.
#pragma once
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "objects/unit_design.h"

#include <cstdint>
#include <vector>

class CPlayerTechnology;

// Category word: bits 0 to 3 the movement (1 land, 2 water, 4 air), then military or civil.
enum : int32_t {
    kDesignMilitary = 0x10,
    kDesignCivil = 0x20,
};

// The design's category, production time and price (the words after its chassis).
inline int32_t& DesignCategory(CUnitDesign& design)
{
    return design.further[0];
}
inline int32_t& DesignTime(CUnitDesign& design)
{
    return design.further[1];
}
inline int32_t& DesignPrice(CUnitDesign& design)
{
    return design.further[2];
}

int32_t GetDesignCategory(const CUnitDesign& design);
// Price and time from the chassis, the eight items and the shield version; nothing without a known chassis.
void UpdateDesignCostAndTime(CUnitDesign& design);
// The translated chassis name and, when translated, the short name of the slot-0 item's family.
CString GetDesignDisplayName(const CUnitDesign& design);
CString GetEditorDesignDisplayName(const CUnitDesignEntry& entry);
void SetEditorDesignDefaultName(CUnitDesignEntry& entry);

// Chassis and items of the same families, the same shield level, script and name.
bool IsSameDesignFamily(const CUnitDesign& a, const CUnitDesign& b);
// Every part replaced by its family's base version; number -1, category, time and price 0.
CUnitDesign DesignFamilyForm(const CUnitDesign& design);
// The current profile's family forms of a race 1 to 3: whether one is of the design's family, and its toggle
// (the first such form removed, else the design's family form appended).
bool IsProfileDesign(int32_t race, const CUnitDesign& design);
void ToggleProfileDesign(int32_t race, const CUnitDesign& design);

// The profile designs the game view holds until the side's technology can build them.
class CPendingDesignList : public CStreamable
{
public:
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void Attach(int32_t race, int32_t active);
    void ApplyAll();
    void OnResearchCompleted(int32_t research);
    // The newest versions the tables list of the family form's parts; false when a part is not available.
    static bool ResolveDesign(const CPlayerTechnology& technology, const CUnitDesign& form, CUnitDesign& out);
    static bool UsesFamily(int32_t baseId, int32_t kind, const CUnitDesign& design);

    int32_t loaded = 0;
    int32_t reserved = 0;
    int32_t active = 0;
    int32_t race = 0;
    std::vector<CUnitDesign> designs;

private:
    // Resolves pending design i and hands it to the game view; true when it was applied and removed.
    bool TryApply(const CPlayerTechnology& technology, size_t i);
};
