// A side's money account on one world, the units-limit cost of a unit and the end-of-game statistics.
#include "foundation/saturate.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "players/object_list.h"
#include "players/player.h"

namespace {

constexpr int kCostWord = 4;
constexpr int kAddOnSectionWord = 25;
constexpr uint32_t kAlwaysCountsClass = 0x8C00101;

// A missing object or type record yields 0, so costs can be added up without testing each part.
int32_t TypeWord(const CGameObject* object, int word)
{
    return object && object->GetTypeRecord() ? object->GetTypeRecord()->Word(word) : 0;
}

// Returns a reference, so the callers below change the counter in place.
int32_t& Money(CPlayerCounters& counters, int32_t category)
{
    // Callers pass categories 0 to 14; anything else lands on the unused counter 3 rather than outside.
    return counters.Word(category >= 0 && category < CPlayerCounters::kMoneyCounters ? category : 3);
}

// Money and its counters saturate: a script may hand any amount.
void Add(int32_t& into, int32_t amount)
{
    into = SaturatingAdd(into, amount);
}

void Subtract(int32_t& into, int32_t amount)
{
    into = SaturatingSub(into, amount);
}

} // namespace

// Balance, category counter and received total move together; RefundMoney is not a substitute,
// since it lowers the spent total instead.
void CWorldPlayer::AddIncome(int32_t amount, int32_t category)
{
    Add(money, amount);
    Add(Money(counters, category), amount);
    Add(counters.Word(CPlayerCounters::kMoneyReceived), amount);
}

// Nothing here compares the amount with the balance, so money can fall below zero; a caller that
// must not overdraw has to check first. The category counter rises by the amount, as it does for
// income.
int32_t CWorldPlayer::SpendMoney(int32_t amount, int32_t category)
{
    Subtract(money, amount);
    Add(Money(counters, category), amount);
    Add(counters.Word(CPlayerCounters::kMoneySpent), amount);
    return amount;
}

// Undoes SpendMoney and needs the same category to do so: after spending 300 and refunding 100,
// both the category counter and the spent total stand 200 higher than before.
void CWorldPlayer::RefundMoney(int32_t amount, int32_t category)
{
    Add(money, amount);
    Subtract(Money(counters, category), amount);
    Subtract(counters.Word(CPlayerCounters::kMoneySpent), amount);
}

// Changes the balance alone; no counter records it, so the statistics do not show this money as
// spent.
void CWorldPlayer::DeductMoney(int32_t amount)
{
    Subtract(money, amount);
}

// Money from outside the side's own economy: it has no category and is counted as received and as
// coming from outside. TakeMoney reverses exactly these three steps.
int32_t CWorldPlayer::AddMoney(int32_t amount)
{
    Add(money, amount);
    Add(counters.Word(CPlayerCounters::kMoneyReceived), amount);
    Add(counters.Word(CPlayerCounters::kMoneyFromOutside), amount);
    return amount;
}

void CWorldPlayer::TakeMoney(int32_t amount)
{
    Subtract(money, amount);
    Subtract(counters.Word(CPlayerCounters::kMoneyReceived), amount);
    Subtract(counters.Word(CPlayerCounters::kMoneyFromOutside), amount);
}

// The balance is replaced, but the counters grow by the whole amount and not by the difference:
// setting 500 over a balance of 200 adds 500 to both.
int32_t CWorldPlayer::SetMoney(int32_t amount)
{
    money = amount;
    Add(counters.Word(CPlayerCounters::kMoneyReceived), amount);
    Add(counters.Word(CPlayerCounters::kMoneyFromOutside), amount);
    return amount;
}

// Money deposited at transport bases (building types 11 and 31) joins the sum once the bases keep it; the walk
// still drops dead entries as every walk of the list does.
int32_t CWorldPlayer::GetTotalMoney()
{
    if (buildings)
        DropDeadObjects(*buildings);
    return money;
}

// The range test on side comes before the shift that tests the ally bit. Both the owner's
// permission and the alliance are required; otherwise nothing changes.
void CWorldPlayer::GiveMoneyToAlly(int32_t side, int32_t amount)
{
    if (!owner || !owner->giveMoneyToAllies || side < 0 || side >= 16 || (owner->allies & (1u << side)) == 0)
        return;
    // A gift is cut down to what is there: asking for 500 with a balance of 300 gives 300.
    if (amount > money)
        amount = money;
    // Also stops negative amounts, which would draw money from the ally instead.
    if (amount <= 0)
        return;
    CPlayer* receiver = FindPlayer(side);
    CWorldPlayer* part = receiver ? receiver->GetWorldPlayer(worldIndex) : nullptr;
    // The receiver's part must be found before anything is subtracted, or the money would leave
    // this side and arrive nowhere.
    if (!part)
        return;
    Subtract(money, amount);
    Add(counters.Word(CPlayerCounters::kMoneyGivenToAllies), amount);
    Add(counters.Word(CPlayerCounters::kMoneySpent), amount);
    Add(part->money, amount);
    Add(part->counters.Word(CPlayerCounters::kMoneyFromOutside), amount);
    Add(part->counters.Word(CPlayerCounters::kMoneyReceived), amount);
}

// Adds up the type's cost, the add-on's and that of the equipment. An object that is neither
// military by its flag nor of the always-counting class costs 0 against the limit.
int32_t GetUnitCost(CGameObject* unit)
{
    auto* active = dynamic_cast<CActive*>(unit);
    if (!active)
        return 0;
    bool counts = (active->militaryFlags & 1) != 0 || active->GetClassId() == kAlwaysCountsClass;
    if (!counts)
        return 0;
    int32_t cost = TypeWord(unit, kCostWord);
    int32_t addOnSection = TypeWord(unit, kAddOnSectionWord);
    if (unit->GetTypeRecord() && addOnSection != -1 && active->addOnIndex != -1) {
        // The upper half names the section and the lower half the record in it: section word
        // 0x00120000 with index 3 gives 0x00120003.
        int32_t addOnType = int32_t((uint32_t(addOnSection) & 0xFFFF0000u) | (uint32_t(active->addOnIndex) & 0xFFFF));
        // The sum is formed in 64 bits and then clamped, so that large record values cannot
        // overflow. An unknown record leaves the cost as it was.
        if (const CRecordField* record = ParDatabase().GetRecord(addOnType))
            cost = Saturate32(int64_t(cost) + record->Word(0) - active->addOnValue);
    }
    // Equipment is followed two levels deep: the four slots of the unit, and slot 0 of each item
    // found there.
    for (int slot = 0; slot < 4; ++slot) {
        CGameObject* equipment = unit->GetEquipment(slot);
        if (!equipment)
            continue;
        Add(cost, TypeWord(equipment, kCostWord));
        if (CGameObject* inner = equipment->GetEquipment(0))
            Add(cost, TypeWord(inner, kCostWord));
    }
    return cost;
}

// All or nothing: with 5 points left, a request for 8 returns 0 and books nothing. Without an
// active limit the request is granted in full, also without booking.
int32_t CWorldPlayer::ReserveUnitsLimit(int32_t points)
{
    if (!owner || !owner->unitsLimitEnabled)
        return points;
    if (owner->GetUnitsLimitLeft() < points)
        return 0;
    owner->UseUnitsLimit(points);
    return points;
}

// Returns the points actually given back, which is 0 when no limit is in force.
int32_t CWorldPlayer::ReleaseUnitsLimit(int32_t points)
{
    if (!owner || !owner->unitsLimitEnabled)
        return 0;
    owner->ReleaseUnitsLimit(points);
    return points;
}

CPlayerCounters& CWorldPlayer::TakeStatisticsSnapshot()
{
    if (units) {
        DropDeadObjects(*units);
        for (CRefPersistentObject* object : *units) {
            auto* unit = static_cast<CGameObject*>(object);
            if ((unit->flags & (kGameObjectInPlay | kGameObjectOnMap)) != (kGameObjectInPlay | kGameObjectOnMap))
                continue;
            // The level is checked against 0 to 8 because it selects one of the consecutive
            // counters; other levels are left out.
            int32_t level = unit->GetExperienceLevel();
            if (level >= 0 && level <= 8)
                ++counters.Word(CPlayerCounters::kUnitsByLevel + level);
        }
    }
    int32_t buildingsTotal = 0, unitsTotal = 0;
    for (int k = 0; k < 16; ++k) {
        Add(buildingsTotal, counters.Word(CPlayerCounters::kBuildingsDestroyed + k));
        Add(unitsTotal, counters.Word(CPlayerCounters::kUnitsDestroyed + k));
    }
    counters.Word(CPlayerCounters::kBuildingsDestroyedTotal) = buildingsTotal;
    counters.Word(CPlayerCounters::kUnitsDestroyedTotal) = unitsTotal;
    // The score is worked out from the counters, so the totals are stored before it is asked for.
    counters.Word(CPlayerCounters::kScore) = ComputeScore();
    if (owner) {
        counters.playerName = owner->name;
        counters.playerKind = owner->kind;
        counters.playerIsLocal = owner->isLocal;
        counters.playerSideMask = owner->sideMask;
        counters.playerRace = owner->race;
        for (int i = 0; i < 16; ++i)
            counters.bannerGuid[i] = owner->bannerGuid[i];
    }
    counters.playerIndex = index;
    counters.playerColourIndex = colourIndex;
    counters.moneyLeft = money;
    return counters;
}

// With words 15, 20, 21 and 22 at 4, 1, 10 and 100, totals of 12 and 25 and own entries of 2 and
// 5, the others are 10 and 20. The score is 2 * 38 + 5 * 12 + 100 - 3 * 7 = 215, and since 30
// exceeds 14, 4 * 16 more makes 279.
int32_t CWorldPlayer::ComputeScore() const
{
    auto w = [this](int n) { return uint32_t(counters.Word(n)); };
    // An index outside 0 to 15 reads entry 0, which keeps the lookups within their two runs of
    // counters.
    int i = index >= 0 && index < 16 ? index : 0;
    // Unsigned arithmetic wraps like the signed 32-bit sums of the formula without overflowing in C++.
    uint32_t ownB = w(27 + i), ownU = w(43 + i);
    uint32_t otherB = w(69) - ownB, otherU = w(70) - ownU;
    uint32_t score = 2u * (w(21) + 2u * w(15) + otherU) + 5u * (otherB + 2u * w(20)) + w(22) - 3u * (ownB + ownU);
    // The comparison is signed so that a difference that fell below zero counts as small and not
    // as a huge unsigned number.
    if (int32_t(otherB + otherU) > int32_t(w(21) + w(15)))
        score += 4u * (otherB + otherU - w(21) - w(15));
    return int32_t(score);
}
