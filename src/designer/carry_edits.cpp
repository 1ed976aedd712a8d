// Carrying the player's unsaved edits over a reload: a finished research may have made better versions of a
// family available, and a lost building hands its edits to the next one of the selection.
#include "designer/designer_records.h"
#include "designer/full_screen_dialog.h"
#include "players/player_technology.h"

namespace {

bool SameFamily(int32_t a, int32_t b)
{
    return a != -1 && b != -1 && (uint32_t(a) >> 16) == (uint32_t(b) >> 16);
}

} // namespace

void CFullScreenDialog::CarryEditsOver(const CUnitDesignEntry& kept, int32_t keptCode)
{
    CPlayerTechnology* technology = DesignerTechnology();
    bool putBack = false;
    if (editState == kNewDesign && kept.chassis != -1) {
        const int32_t available = technology ? technology->FindAvailableChassis(kept.chassis) : -1;
        CUnitDesign fresh;
        fresh.chassis = available != -1 ? available : kept.chassis;
        editEntry = CUnitDesignEntry(fresh);
        putBack = true;
    }
    if (kept.shieldGenerator != editEntry.shieldGenerator) {
        editEntry.shieldGenerator = kept.shieldGenerator;
        putBack = true;
    }
    // A stored design keeps its own versions of the families the player left alone.
    const bool byFamily = editState == kStoredDesign;
    auto putIn = [&](int32_t remembered, int32_t& reloaded) {
        if (remembered == reloaded || (byFamily && SameFamily(remembered, reloaded)))
            return;
        // A part the player took out is an edit too: it stays out after the reload.
        if (remembered == -1) {
            reloaded = -1;
            putBack = true;
            return;
        }
        const int32_t available = technology ? technology->FindTypeInLists(remembered) : -1;
        if (available == -1)
            return;
        reloaded = available;
        putBack = true;
    };
    for (int32_t s = 0; s < 4; ++s) {
        if (!(editEntry.places[s].flags & CUnitDesignEntry::kChassisHasPlace))
            continue;
        putIn(kept.places[s].equipment, editEntry.places[s].equipment);
        putIn(kept.places[s].subEquipment, editEntry.places[s].subEquipment);
    }
    // Through a design and back: the flags and capacities follow the parts put in.
    CUnitDesign normal;
    normal.InitFromRecord(editEntry);
    const CString name = editEntry.name;
    editEntry = CUnitDesignEntry(normal);
    editEntry.name = name;
    if (putBack)
        BuildCategoryButtons();
    bool chosen = false;
    for (size_t i = 0; i < categoryCodes.size(); ++i)
        if (categoryCodes[i] == keptCode) {
            HighlightCategory(int32_t(i));
            RefreshItems();
            // Choosing the chassis again would drop the parts just put back.
            const int32_t index = keptCode == kCategoryChassis ? -1 : FindChosenItem(keptCode);
            if (index >= 0) {
                ChooseItem(index);
                chosen = true;
            }
            break;
        }
    if (putBack && !chosen) {
        UpdateDesignStatistics(true);
        UpdateOffers();
    }
}
