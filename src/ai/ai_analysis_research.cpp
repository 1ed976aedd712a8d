// The analysis's research side: the research lists built from the database, research times over prerequisite
// chains, and the choice of what to research next.
#include "ai/ai_analysis.h"
#include "ai/ai_analysis_records.h"

#include "objects/par_database.h"
#include "objects/tech_record.h"
#include "players/player.h"
#include "players/player_technology.h"

#include <algorithm>
#include <limits>

namespace {

// The low byte of an item's class flags holds this for movement values 3 to 5; the chassis choice
// tests it for the score bonus and the separate flyer pick.
constexpr int32_t kFlyingFlag = 8;

int32_t Clamp32(int64_t value)
{
    // Saturates instead of wrapping, so a very large time or cost stays large and cannot turn
    // negative, which IsOpen would reject.
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Data may hold a zero divisor anywhere here; such a figure is 0 rather than a crash.
int32_t Divide(int64_t a, int64_t b)
{
    return b == 0 ? 0 : Clamp32(a / b);
}

bool IsOpen(int32_t time)
{
    // 0 means already researched and 0x10000 or more means out of reach, so just the range between
    // can be started.
    return time > 0 && time < CAIAnalysis::kNotAvailable;
}

// 10000 / cost and the like: a cost of 0 or less is treated as 1 so free research stays the cheapest.
int64_t PerCost(int64_t value, int32_t cost)
{
    // Whole-number division: 10000 at cost 3 gives 3333, and at cost 20000 gives 0. The choosers
    // start their best score at -1 so that a 0 can still win.
    return value / std::max<int32_t>(cost, 1);
}

// Builds the flags that ChassisKindBit later sorts by: movement in the low byte, class or lack of
// slots in the second.
int32_t ChassisClassFlags(const CTypeRecord& record)
{
    // Movement sits in bits 3 to 5 of the word: 0x18 gives 3 and so the flying flag. Values 6 and
    // 7 set no movement flag.
    const int32_t move = (record.Word(38) >> 3) & 7;
    int32_t flags = move == 0 ? 1 : move == 1 ? 2 : move == 2 ? 4 : move <= 5 ? kFlyingFlag : 0;
    // The four classes return before the slot test, so a scout without slots gets 0x100 but not
    // 0x1000.
    switch (uint32_t(record.Word(0))) {
    case kScoutClass:
        return flags | 0x100;
    case kBuilderClass:
        return flags | 0x200;
    case kHarvesterClass:
        return flags | 0x400;
    case kSupplyClass:
        return flags | 0x800;
    default:
        break;
    }
    // Looks at four slot words, while the list keeps only the first two. A chassis with just word
    // 29 or 30 set therefore counts as armed here but has a slot count of 0.
    const bool anySlot = record.Word(27) || record.Word(28) || record.Word(29) || record.Word(30);
    return anySlot ? flags : flags | 0x1000;
}

// The research-kind mask bit that lets a chassis be researched.
int32_t ChassisKindBit(int32_t classFlags)
{
    // The second byte goes first: a flying scout, 0x108, is governed by bit 0x10 and not by the
    // flying bit 0x4.
    if (classFlags & 0xFF00)
        return 0x10;
    switch (classFlags & 0xFF) {
    case 4:
        return 0x2;
    case kFlyingFlag:
        return 0x4;
    default:
        return 0x8;
    }
}

} // namespace

// Word 31 of 9, word 33 of 25 and damage 5 in mode 0 give reload 10, damage 50, rate 100 and burst
// rate 40. In mode 1 with 4 rounds and damage 20, the same reload gives damage 50 and rate 400;
// mode 2 halves these to 25 and 200.
AIWeaponFigures WeaponFigures(const CTypeRecord& weapon)
{
    const int64_t rounds = weapon.Word(23);
    // The added 1 keeps a stored 0 from becoming a zero divisor.
    const int64_t reload = int64_t(weapon.Word(31)) + 1;
    // The gap is at least the reload, so with positive words the burst rate cannot exceed the
    // plain rate.
    const int64_t burstGap = std::max<int64_t>(weapon.Word(33), reload);
    const int64_t damage = weapon.Word(34);
    AIWeaponFigures figures;
    const int32_t mode = weapon.Word(30);
    if (mode == 0) {
        figures.damage = Clamp32(reload * damage);
        figures.rate = Divide(1000, reload);
        figures.burstRate = Divide(1000, burstGap);
    } else if (mode == 1 || mode == 2) {
        const int32_t divisor = mode == 2 ? 2 : 1;
        // Damage is shared among the rounds in whole numbers before the reload multiplies it, so 7
        // over 4 rounds counts as 1 each. With 0 rounds the damage is 0.
        figures.damage = Clamp32(int64_t(Divide(damage, rounds)) * reload) / divisor;
        figures.rate = Divide(rounds * 1000, reload) / divisor;
        figures.burstRate = Divide(rounds * 1000, burstGap) / divisor;
    }
    // Only the burst rate is dropped; a research score that adds both rates then counts the plain
    // rate alone.
    if (weapon.Word(32) != 0)
        figures.burstRate = 0;
    return figures;
}

bool CAIAnalysis::IsResearched(int32_t research) const
{
    // A side without technology has researched nothing, so its times are summed over the full
    // chain.
    const CPlayerTechnology* technology = Technology();
    return technology && CPlayerTechnology::SortedFind(technology->researched, research) >= 0;
}

// The technology's list of researches switched off by name: nothing on it can be researched.
bool CAIAnalysis::IsDisabled(int32_t research) const
{
    const CPlayerTechnology* technology = Technology();
    return technology && CPlayerTechnology::SortedFind(technology->researchDisabled, research) >= 0;
}

// Starts with an empty path. The cost is added to what the caller passes in, so it must be set
// before the first call; TypeResearchTime relies on this to sum over many researches.
int32_t CAIAnalysis::ResearchTime(int32_t research, int32_t& cost) const
{
    std::vector<int32_t> path;
    return ResearchTimeOn(research, cost, path);
}

// `path` holds the researches being summed: a prerequisite that leads back into it is a loop in the data, which
// makes the research unavailable as a record naming itself does.
int32_t CAIAnalysis::ResearchTimeOn(int32_t research, int32_t& cost, std::vector<int32_t>& path) const
{
    const auto& records = ParDatabase().ResearchRecords();
    // The player test has to precede the race comparison below, which reads through the pointer.
    if (!player || research < 0 || size_t(research) >= records.size())
        return kNotAvailable;
    // Tested before side and switch-off, so something the side already has counts as 0 even if it
    // could not be researched now.
    if (IsResearched(research))
        return 0;
    const CTechRecord& record = records[size_t(research)];
    // Side 0 is open to every race.
    if ((record.Side != 0 && record.Side != player->race) || IsDisabled(research))
        return kNotAvailable;
    int64_t time = record.GetTimeRaw();
    // Added before the prerequisites are looked at and not taken back on failure, so the cost
    // means something only when the returned time is open.
    cost = Clamp32(int64_t(cost) + record.GetCost());
    path.push_back(research);
    for (int32_t need : record.Required) {
        if (IsResearched(need))
            continue;
        if (need == research || IsDisabled(need) || std::find(path.begin(), path.end(), need) != path.end()) {
            path.pop_back();
            return kNotAvailable;
        }
        // An unavailable prerequisite adds 0x10000 and so carries the sum out of the open range:
        // 300 + 65536 = 65836. The path holds just the current chain, so a prerequisite shared by
        // two branches has its time counted in both.
        time += ResearchTimeOn(need, cost, path);
        cost = Clamp32(int64_t(cost) + record.GetCost());
    }
    // Must match the push above; otherwise a sibling branch needing the same research would be
    // taken for a loop.
    path.pop_back();
    return Clamp32(time);
}

// A type's low 16 bits are its entry in the section, and reaching it takes the research of the
// earlier entries too: 0x30002 sums entries 0, 1 and 2 of section 3. The result is 0 when nothing
// is left to research.
int32_t CAIAnalysis::TypeResearchTime(int32_t type, int32_t& cost) const
{
    const CParDatabase& db = ParDatabase();
    const CRecordClass* section = db.GetRecordClass(type);
    if (!section || !db.GetRecord(type))
        return kNotAvailable;
    int64_t time = 0;
    const size_t last = size_t(type & 0xFFFF);
    for (size_t e = 0; e <= last; ++e)
        for (int32_t need : section->records[e].research)
            time += ResearchTime(need, cost);
    return Clamp32(time);
}

// Walks the entries in the same order as TypeResearchTime, so earlier entries are finished first.
// Side and switch-off are not tested here; the calls in this file ask only about types whose
// research time is open.
int32_t CAIAnalysis::NextResearchStep(int32_t type) const
{
    const CParDatabase& db = ParDatabase();
    const CRecordClass* section = db.GetRecordClass(type);
    if (!section || !db.GetRecord(type))
        return -1;
    std::vector<int32_t> path;
    const size_t last = size_t(type & 0xFFFF);
    for (size_t e = 0; e <= last; ++e)
        for (int32_t need : section->records[e].research) {
            if (IsResearched(need))
                continue;
            // Each call leaves the path as it found it, so one vector serves the whole walk. A -2
            // ends the walk as a real step does; only -1 moves on to the next need.
            const int32_t step = OpenStepOn(need, path);
            if (step != -1)
                return step;
        }
    return -1;
}

// The first research on the way to `research` (depth first) whose prerequisites are all researched.
int32_t CAIAnalysis::OpenStepOn(int32_t research, std::vector<int32_t>& path) const
{
    const auto& records = ParDatabase().ResearchRecords();
    if (research < 0 || size_t(research) >= records.size())
        return -1;
    if (std::find(path.begin(), path.end(), research) != path.end())
        return -2;
    // If A needs B and B needs C, with none researched, the answer for A is C, then B once C is
    // done, then A itself.
    path.push_back(research);
    bool allDone = true;
    int32_t answer = -1;
    for (int32_t need : records[size_t(research)].Required) {
        if (need == research) {
            answer = -2;
            break;
        }
        if (IsResearched(need))
            continue;
        // Cleared before the recursion, so a research whose prerequisite yields no step gives -1
        // and is not offered itself.
        allDone = false;
        answer = OpenStepOn(need, path);
        if (answer != -1)
            break;
    }
    path.pop_back();
    if (answer != -1)
        return answer;
    return allDone ? research : -1;
}

// Entries are kept whatever their time, because ChooseResearch needs the researched ones to see
// which weapons, slots and ammunition go together. Clearing the vectors ends any pointer held into
// them.
void CAIAnalysis::RebuildLists()
{
    weapons.items.clear();
    ammunition.items.clear();
    chassis.items.clear();
    equipment.items.clear();
    support.items.clear();
    kind7.items.clear();
    kind4.items.clear();
    if (!player)
        return;
    const auto& sections = ParDatabase().RecordClasses();
    for (size_t s = 0; s < sections.size(); ++s) {
        const CRecordClass& section = sections[s];
        // Sections of side 0 are taken only for ammunition and category 7; other categories must
        // belong to the player's race.
        const bool shared = section.side == 0 && (section.category == 3 || section.category == 7);
        if (section.side != player->race && !shared)
            continue;
        // The entry number has to fit the low half of the type: section 5, entry 2 becomes
        // 0x50002.
        for (size_t e = 0; e < section.records.size() && e <= 0xFFFF; ++e) {
            const CTypeRecord& record = section.records[e];
            const int32_t type = int32_t(uint32_t(s) << 16 | uint32_t(e));
            int32_t cost = 0;
            const int32_t time = TypeResearchTime(type, cost);
            switch (section.category) {
            case 1: {
                AIChassisResearch item{type, time, cost, ChassisClassFlags(record)};
                item.slotCount = (record.Word(27) != 0) + (record.Word(28) != 0);
                item.slotMask0 = record.Word(27);
                item.slotMask1 = record.Word(28);
                item.strength = record.Word(14);
                item.protection = record.Word(16);
                chassis.items.push_back(item);
                break;
            }
            case 2: {
                const AIWeaponFigures figures = WeaponFigures(record);
                // Filled by position, so the values must follow the field order of
                // AIWeaponResearch, with rate and burst rate ahead of damage.
                weapons.items.push_back({type, time, figures.rate, figures.burstRate, figures.damage, record.Word(26),
                                         record.Word(29), cost, record.Word(15), record.Word(16)});
                break;
            }
            case 3:
                ammunition.items.push_back({type, time, record.Word(21), record.Word(33), record.Word(29), cost});
                break;
            case 4: {
                // An open entry with no step that can start now is reached only the long way round.
                const int32_t counted = IsOpen(time) && NextResearchStep(type) < 0 ? Clamp32(int64_t(cost) * 2) : cost;
                kind4.items.push_back({type, time, counted});
                break;
            }
            case 6: {
                const uint32_t classId = uint32_t(record.Word(0));
                // Classes with bit 2 set are dropped unless they are one of the three named ones;
                // those with it clear go to the equipment list.
                if (classId == kSupportEquipmentClass)
                    support.items.push_back({type, time, cost, record.Word(19), 0, 0});
                else if (classId == kToolEquipmentClass || classId == kHeldEquipmentClass || (classId & 2) == 0)
                    equipment.items.push_back(
                        {type, time, cost, classId == kHeldEquipmentClass ? 1 : 0, record.Word(15), record.Word(16)});
                break;
            }
            case 7:
                kind7.items.push_back({type, time, cost});
                break;
            default:
                break;
            }
        }
    }
}

// Both -1 and -2 queue nothing. The player is not tested here, so the caller must have done it.
void CAIAnalysis::StartResearchFor(int32_t type)
{
    const int32_t step = NextResearchStep(type);
    if (step >= 0)
        player->QueueResearch(step);
}

// Runs only with an empty queue and can then ask for up to five steps: weapon, ammunition, two
// chassis and one other. Picks are scored on the lists as built at the start, so one pick does not
// alter the score of the next.
void CAIAnalysis::ChooseResearch()
{
    if (!player || !Technology() || player->GetResearchQueueSize() > 0)
        return;
    // Must come before the choices, which keep pointers into these lists until the end.
    RebuildLists();

    auto researchedWeaponFits = [&](int32_t mask) {
        return std::any_of(weapons.items.begin(), weapons.items.end(), [mask](const AIWeaponResearch& w) {
            return w.time == 0 && IsMountCompatible(mask, w.mountMask);
        });
    };

    // 1. A weapon: first one for a researched chassis's slot that no researched weapon fits, the cheapest that
    // fits; else the best by firepower for its cost.
    const AIWeaponResearch* weapon = nullptr;
    for (const AIChassisResearch& body : chassis.items) {
        if (body.time != 0 || weapon)
            continue;
        for (int32_t mask : {body.slotMask0, body.slotMask1}) {
            if (mask == 0 || researchedWeaponFits(mask))
                continue;
            // Compares total research time, not cost; of equal times the earlier entry stays.
            for (const AIWeaponResearch& w : weapons.items)
                if (IsOpen(w.time) && IsMountCompatible(mask, w.mountMask) && (!weapon || w.time < weapon->time))
                    weapon = &w;
            if (weapon)
                break;
        }
    }
    if (!weapon) {
        int64_t best = -1;
        for (const AIWeaponResearch& w : weapons.items) {
            if (!IsOpen(w.time))
                continue;
            // Hit 20, rates 100 and 40 and cost 500 give 20 * 140 * 10000 / 500 = 56000.
            int64_t score = PerCost(int64_t(BestHit(w.type)) * (int64_t(w.rate) + w.burstRate) * 10000, w.cost);
            const bool mountable = std::any_of(chassis.items.begin(), chassis.items.end(), [&w](const auto& body) {
                return body.time == 0 && ((body.slotMask0 && IsMountCompatible(body.slotMask0, w.mountMask)) ||
                                          (body.slotMask1 && IsMountCompatible(body.slotMask1, w.mountMask)));
            });
            // Cut to a hundredth but still a candidate, so 56000 becomes 560 and can win if
            // nothing mountable scores higher.
            if (!mountable)
                score /= 100;
            if (score > best) {
                best = score;
                weapon = &w;
            }
        }
    }
    if (weapon)
        StartResearchFor(weapon->type);

    // 2. Ammunition by hit and range for its cost, much less when no researched weapon fires it.
    const AIAmmunitionResearch* shot = nullptr;
    int64_t bestShot = -1;
    for (const AIAmmunitionResearch& a : ammunition.items) {
        if (!IsOpen(a.time))
            continue;
        // Hit 30 and fire 10 at cost 200 score 2000, or 20 when no researched weapon uses the
        // kind.
        int64_t score = PerCost((int64_t(a.hit) + a.fire) * 10000, a.cost);
        const bool used = std::any_of(weapons.items.begin(), weapons.items.end(),
                                      [&a](const auto& w) { return w.time == 0 && w.ammunitionType == a.kind; });
        if (!used)
            score /= 100;
        if (score > bestShot) {
            bestShot = score;
            shot = &a;
        }
    }
    if (shot)
        StartResearchFor(shot->type);

    // 3. A chassis by armour for its cost, then the best flying chassis as well when that is another one.
    auto chassisScore = [&](const AIChassisResearch& body) {
        // Protection works as a percentage; the floor of 1 avoids a zero or negative divisor at
        // 100 and above.
        const int64_t armour = std::max<int64_t>(1, 100 - int64_t(body.protection));
        // Strength 300, protection 40 and cost 250 give 30000 / 60 * 100 / 250 = 200. Two slots
        // raise it to 300, flying to 750, and each slot without a researched weapon halves it, to
        // 375 and then 187.
        int64_t score = PerCost(int64_t(body.strength) * 100 / armour * 100, body.cost);
        if (body.slotCount == 2)
            score = score * 3 / 2;
        if (body.classFlags & kFlyingFlag)
            score = score * 5 / 2;
        for (int32_t mask : {body.slotMask0, body.slotMask1})
            if (mask != 0 && !researchedWeaponFits(mask))
                score /= 2;
        return score;
    };
    const AIChassisResearch* bestBody = nullptr;
    const AIChassisResearch* bestFlyer = nullptr;
    int64_t bodyScore = -1, flyerScore = -1;
    for (const AIChassisResearch& body : chassis.items) {
        // The kind mask limits chassis here and the other research below; weapons and ammunition
        // are chosen without it.
        if (!IsOpen(body.time) || (researchKindMask & ChassisKindBit(body.classFlags)) == 0)
            continue;
        const int64_t score = chassisScore(body);
        if (score > bodyScore) {
            bodyScore = score;
            bestBody = &body;
        }
        if ((body.classFlags & kFlyingFlag) && score > flyerScore) {
            flyerScore = score;
            bestFlyer = &body;
        }
    }
    if (bestBody)
        StartResearchFor(bestBody->type);
    // Both point into the same list, so equal pointers mean the same chassis, which has already
    // been asked for.
    if (bestFlyer && bestFlyer != bestBody)
        StartResearchFor(bestFlyer->type);

    // 4. The cheapest of everything else.
    if ((researchKindMask & 1) == 0)
        return;
    int32_t other = -1;
    int64_t bestOther = -1;
    auto consider = [&](int32_t type, int32_t time, int32_t cost) {
        if (!IsOpen(time))
            return;
        // The highest quotient is the lowest cost, but close costs can tie: 6000 and 9000 both
        // give 1.
        const int64_t score = PerCost(10000, cost);
        if (score > bestOther) {
            bestOther = score;
            other = type;
        }
    };
    // On a tie the first one considered stays, so the order of these loops favours equipment, then
    // support, category 7 and category 4.
    for (const AIEquipmentResearch& item : equipment.items)
        consider(item.type, item.time, item.cost);
    for (const AIEquipmentResearch& item : support.items)
        consider(item.type, item.time, item.cost);
    for (const AIPlainResearch& item : kind7.items)
        consider(item.type, item.time, item.cost);
    for (const AIPlainResearch& item : kind4.items)
        consider(item.type, item.time, item.cost);
    if (other != -1)
        StartResearchFor(other);
}
