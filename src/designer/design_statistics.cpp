// The figures of the edited design, a stored design or a loaded building in the designer's four statistics
// texts, and what a refit of the loaded and selected buildings costs.
#include "designer/designer_records.h"
#include "buildings/building.h"
#include "designer/full_screen_dialog.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "panels/format_text.h"
#include "players/design_lists.h"
#include "players/player_technology.h"
#include "shell/tick_services.h"
#include "ui/control.h"

#include <vector>

namespace {

// Bits of a type's word 0 that must all be set for it to count as a vehicle; part of them is not
// enough.
constexpr uint32_t kVehicleClass = 0xC00101;

// Appends one line of a statistics block: a line feed before every line but the first.
void AppendLine(CString& text, const char* key, std::initializer_list<FormatArg> args)
{
    CString line;
    FormatTranslatedPrintf(line, key, args);
    if (!text.IsEmpty())
        text += "\n";
    text += line;
}

// The cost of a refit from `from` to `to` of one slot's part: nothing for the same part or for removing it,
// half within a section, else the full price.
int32_t PartRefitCost(int32_t to, int32_t from)
{
    if (to == from || to == -1)
        return 0;
    const int32_t price = DesignerTypeWord(to, 4);
    const bool sameSection = from != -1 && (uint32_t(to) >> 16) == (uint32_t(from) >> 16);
    // The upper 16 bits are the section: 0x00030001 and 0x00030002 share section 3, so changing
    // between them at a price of 101 costs 50. An empty slot (-1) shares no section and pays in
    // full.
    return sameSection ? int32_t(uint32_t(price) >> 1) : price;
}

// Hides a statistics text, or shows it with the text.
void SetStatistics(CDialog& dialog, int32_t id, bool show, const CString& text)
{
    CControl* control = dialog.GetItem(id);
    // A dialog without this control is passed over. When hiding, the old text is left in the
    // control.
    if (!control)
        return;
    control->ShowItem(show ? 5 : 0);
    if (show)
        control->SetText(text.c_str());
}

} // namespace

CFullScreenDialog::DesignFigures CFullScreenDialog::GetDesignFigures(CUnitDesign& design) const
{
    // Comes before the price and time are read, and may change the caller's design, which is why
    // the parameter is not const.
    UpdateDesignCostAndTime(design);
    DesignFigures f;
    f.cost = DesignPrice(design);
    f.time = DesignTime(design);
    const CTypeRecord* chassis = design.chassis == -1 ? nullptr : ParDatabase().GetRecord(design.chassis);
    if (!chassis) {
        // The Show functions leave out a line whose value is -1, so refit mode shows no speed
        // while design mode shows 0.
        f.speed = IsRefitMode() ? -1 : 0;
        return f;
    }
    f.hitPoints = chassis->Word(14);
    f.armour = chassis->Word(16);
    const int32_t family = chassis->Word(25);
    // A family word of 0 names no section either: our records leave unused words 0.
    if (family == -1 || family == 0)
        f.shield = -1;
    else if (design.shieldGenerator == -1)
        f.shield = 0;
    else
        f.shield = DesignerTypeWord(ShieldLevelType(family, design.shieldGenerator), 1);
    // Stays -1 for anything that is not a vehicle, so no speed line appears.
    f.speed = -1;
    if ((uint32_t(chassis->Word(0)) & kVehicleClass) == kVehicleClass) {
        // Bits 3 to 5 of word 38 choose which word the speed comes from. A word of 20 gives k = 2,
        // which reads word 36, or word 35 if word 36 is 0.
        const int32_t k = (chassis->Word(38) >> 3) & 7;
        uint32_t v = 0;
        if (k == 0 || k == 1)
            v = uint32_t(chassis->Word(31));
        else if (k == 2)
            v = uint32_t(chassis->Word(36) != 0 ? chassis->Word(36) : chassis->Word(35));
        else if (k <= 5)
            v = uint32_t(chassis->Word(37));
        // The speed shown is the inverse of the stored value: 20 gives 12, and anything above 256
        // gives 0. The test for 0 prevents a division by zero, and k of 6 or 7 has no source word.
        f.speed = k >= 6 || v == 0 ? 0 : int32_t(256u / v);
    }
    return f;
}

// Each figure is left out at -1 but printed at 0, so the block has from zero to four lines.
void CFullScreenDialog::ShowDurabilityStats(bool show, int32_t hitPoints, int32_t shield, int32_t armour,
                                            int32_t speed)
{
    CString text;
    if (hitPoints != -1)
        AppendLine(text, "translateConstructorHP", {hitPoints});
    if (shield != -1)
        AppendLine(text, "translateConstructorShield", {shield});
    if (armour != -1)
        AppendLine(text, "translateConstructorArmour", {armour});
    if (speed != -1)
        AppendLine(text, "translateConstructorSpeed", {speed});
    SetStatistics(*this, kIdDurability, show, text);
}

void CFullScreenDialog::ShowWeaponStats(bool show, int32_t damage, int32_t range, int32_t toAir, int32_t ammo)
{
    CString text;
    if (damage != -1)
        AppendLine(text, "translateConstructorDamage", {damage});
    if (range != -1)
        AppendLine(text, "translateConstructorRange", {range});
    // Any value but -1 and 0 counts as yes. The translated answer is formatted first because it is
    // itself an argument of the line.
    if (toAir != -1) {
        CString answer;
        FormatTranslatedPrintf(answer, toAir ? "translateConstructorShootToAirYes" : "translateConstructorShootToAirNo",
                               {});
        AppendLine(text, "translateConstructorToAir", {answer});
    }
    if (ammo != -1)
        AppendLine(text, "translateConstructorAmmo", {ammo});
    SetStatistics(*this, kIdWeapons, show, text);
}

// A cost of -1 leaves the text empty but the control visible; only show decides whether it is
// hidden.
void CFullScreenDialog::ShowCost(bool show, int32_t cost)
{
    CString text;
    if (cost != -1)
        FormatTranslatedPrintf(text, "translateConstructorCost", {cost});
    SetStatistics(*this, kIdCostText, show, text);
}

CString CFullScreenDialog::FormatDesignTime(int32_t ticks)
{
    CString text;
    if (ticks == -1)
        return text;
    const int32_t rate = GetGameRate();
    // Falls back to 20 ticks a second when the rate is not positive, which also avoids dividing by
    // zero. Fractions are dropped: at rate 20, 1190 ticks read as 59 seconds, 1200 as 1 minute and
    // 1250 as 1 minute 2 seconds.
    const int32_t s = ticks / (rate > 0 ? rate : 20);
    if (s <= 59)
        FormatTranslatedPrintf(text, "translateConstructorTimeSec", {s});
    else if (s % 60 != 0)
        FormatTranslatedPrintf(text, "translateConstructorTimeMinSec", {s / 60, s % 60});
    else
        FormatTranslatedPrintf(text, "translateConstructorTimeMin", {s / 60});
    return text;
}

void CFullScreenDialog::ShowTime(bool show, int32_t ticks)
{
    SetStatistics(*this, kIdTimeText, show, show ? FormatDesignTime(ticks) : CString());
}

void CFullScreenDialog::ShowDesignFigures(CUnitDesign& design, bool withCostAndTime)
{
    const DesignFigures f = GetDesignFigures(design);
    ShowDurabilityStats(true, f.hitPoints, f.shield, f.armour, f.speed);
    // With these starting values a missing technology yields an empty weapons text rather than
    // false zeros.
    int32_t damage = -1, range = -1, toAir = -1, ammo = -1;
    if (CPlayerTechnology* technology = DesignerTechnology())
        technology->GetDesignWeaponStats(design, damage, range, toAir, ammo);
    ShowWeaponStats(true, damage, range, toAir, ammo);
    if (!withCostAndTime)
        return;
    // A refit is charged for all chosen buildings together, not at the design's own price, and no
    // time is shown for it.
    if (IsRefitMode()) {
        ShowCost(true, ComputeRefitCost());
        ShowTime(false, 0);
    } else {
        ShowCost(true, f.cost);
        ShowTime(true, f.time);
    }
}

void CFullScreenDialog::UpdateDesignStatistics(bool withModel)
{
    // Works on a temporary design made from the current edits, with -1 in place of a stored
    // number, so no stored design is touched.
    CUnitDesign design = MakeDesign(-1);
    if (withModel)
        ShowPreview(design.chassis == -1 ? nullptr : &design);
    ShowDesignFigures(design, true);
}

// Zeros keep the durability lines and the cost in place, the weapons text is hidden, and -1 ticks
// leaves the time visible but blank.
void CFullScreenDialog::ShowClearedStatistics()
{
    ShowDurabilityStats(true, 0, 0, 0, IsRefitMode() ? -1 : 0);
    ShowWeaponStats(false, -1, -1, -1, -1);
    ShowCost(true, 0);
    ShowTime(true, -1);
}

int32_t CFullScreenDialog::ComputeRefitCost() const
{
    CGameObject* loaded = GetBuilding();
    if (!loaded)
        return 0;
    // The loaded building is put in first and skipped in the selection, or it would be paid for
    // twice. Selected objects that are not a CGameObject are ignored.
    std::vector<CGameObject*> buildings{loaded};
    const CObjectArray& selection = RefitSelection();
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        if (auto* other = dynamic_cast<CGameObject*>(selection[i]); other && other != loaded)
            buildings.push_back(other);
    int32_t cost = 0;
    for (CGameObject* building : buildings) {
        // Read from each building in turn, because each pays only for what differs from its own
        // present parts.
        CUnitDesign current;
        current.InitFromObject(building);
        // Taking the shield generator out (-1) neither costs nor refunds anything.
        if (editEntry.shieldGenerator != -1 && editEntry.shieldGenerator != current.shieldGenerator) {
            const int32_t family = DesignerTypeWord(current.chassis, 25);
            const int32_t now = current.shieldGenerator == -1
                                    ? 0
                                    : DesignerTypeWord(ShieldLevelType(family, current.shieldGenerator), 0);
            // Shields are charged by the difference in price: going from 300 to 500 adds 200, and
            // going back subtracts 200 from the total. Parts follow another rule, PartRefitCost,
            // which never credits the old part.
            cost += DesignerTypeWord(ShieldLevelType(family, editEntry.shieldGenerator), 0) - now;
        }
        for (int32_t s = 0; s < 4; ++s) {
            cost += PartRefitCost(editEntry.places[s].equipment, current.places[s].equipment);
            cost += PartRefitCost(editEntry.places[s].subEquipment, current.places[s].subEquipment);
        }
    }
    return cost;
}
