// A side's research queue: one research at a time, paid in instalments from the worlds that have research
// centres, counted down in ticks and handed to the technology tables once both time and money are complete.
#include "ai/ai_player.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "shell/cheat_switches.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int32_t kResearchMoneyCategory = 8;
constexpr int32_t kPaymentInterval = 20; // ticks between two instalments
// Limits how often PayResearch shares out what is left of an instalment; a rest still open after
// that counts as not paid.
constexpr int kPaymentPasses = 10;

const CTechRecord* ResearchRecord(int32_t research)
{
    const auto& records = ParDatabase().ResearchRecords();
    if (research < 0 || size_t(research) >= records.size())
        return nullptr;
    return &records[size_t(research)];
}

// The factor multiplies the research time, so a smaller one is faster: 1000 ticks become about 850
// with two centres and about 700 with three or more.
float SpeedForCentres(int32_t centres)
{
    if (centres <= 1)
        return 1.0f;
    return centres == 2 ? 0.85f : 0.7f;
}

// value x factor cut toward zero; a factor out of a damaged saved game cannot take it beyond 32 bits.
int32_t Scale(int32_t value, float factor)
{
    const float scaled = float(value) * factor;
    // The test is written negated so that a NaN also lands here and gives 0; the cast below would
    // be undefined for it.
    if (!(scaled > -2147483520.0f))
        return scaled < 0 ? INT32_MIN : 0;
    return scaled < 2147483520.0f ? static_cast<int32_t>(scaled) : INT32_MAX;
}

} // namespace

int32_t CPlayer::FindResearch(int32_t research) const
{
    for (size_t i = 0; i < researchQueue.items.size(); ++i)
        if (researchQueue.items[i].key == research)
            return int32_t(i);
    return -1;
}

CDwordArray* CPlayer::GetTechnologyLists()
{
    // This is the live list of researches open to start, not a copy.
    return &technology->researchAvailable;
}

// Paused orders show -1 and are skipped in the count, so states 2, 1, 0 are numbered 1, -1, 2. It
// has to run after a change to the queue or to an order's state.
void CPlayer::RenumberResearch()
{
    int32_t number = 1;
    for (CResearchOrder& order : researchQueue.items)
        order.displayNumber = order.state == 1 ? -1 : number++;
}

// Expects currentResearch to hold the chosen index. Either the order becomes the running one
// (state 2) with its instalment worked out, or currentResearch falls back to -1.
void CPlayer::StartCurrentResearch()
{
    if (currentResearch < 0 || currentResearch >= GetResearchQueueSize())
        return;
    CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
    if (researchCentreCount > 0 && technology->ArePrerequisitesResearched(order.key, ParDatabase())) {
        order.state = 2;
        // A countdown of 0 makes the next TickResearch pay the first instalment at once.
        researchCountdown = 0;
        const int32_t remaining = order.cost - order.paidTotal;
        // With so little time left the whole rest falls due in one payment. The branch also keeps
        // the division below from dividing by zero, since fewer than 20 ticks make no full
        // interval.
        if (order.timeLeft <= kPaymentInterval) {
            researchPayment = remaining;
        } else {
            // With 1000 to pay and 200 ticks left there are 10 instalments of 100; three centres
            // cannot split 100 evenly, so 101 is asked.
            const int32_t per = remaining / (order.timeLeft / kPaymentInterval);
            // A share the centres cannot split evenly is rounded up as a change of speed does: the order only
            // completes once fully paid, so any positive instalment keeps it going.
            researchPayment = per % researchCentreCount == 0 ? per : per + 1;
        }
        return;
    }
    // A paused order stays paused; another one goes back to waiting.
    if (order.state != 1)
        order.state = 0;
    currentResearch = -1;
}

// Takes the first order in the queue that is waiting or running and has its prerequisites done,
// passing over paused ones. If none fits, currentResearch stays -1 and StartCurrentResearch
// returns at once.
void CPlayer::ChooseNextResearch()
{
    currentResearch = -1;
    for (size_t i = 0; i < researchQueue.items.size(); ++i) {
        const CResearchOrder& order = researchQueue.items[i];
        if ((order.state == 0 || order.state == 2) &&
            technology->ArePrerequisitesResearched(order.key, ParDatabase())) {
            currentResearch = int32_t(i);
            break;
        }
    }
    StartCurrentResearch();
}

// Queues the unfinished prerequisites depth first and the research itself last, so the queue can
// be worked from front to back. If C needs B and B needs A, asking for C appends A, B, C.
void CPlayer::AppendResearch(int32_t research, std::vector<int32_t>& visited)
{
    const CTechRecord* record = ResearchRecord(research);
    // The visited set stops a cycle of prerequisites in the data from recursing without end.
    if (!record || FindResearch(research) >= 0 || std::find(visited.begin(), visited.end(), research) != visited.end())
        return;
    visited.push_back(research);
    for (int32_t need : record->Required)
        if (need != research && CPlayerTechnology::SortedFind(technology->researched, need) < 0)
            AppendResearch(need, visited);
    // A prerequisite may have queued this research through a cycle meanwhile.
    if (FindResearch(research) >= 0)
        return;
    CResearchOrder order;
    order.key = research;
    order.cost = record->GetCost();
    // Times are stored already scaled by the present speed, which is why UpdateResearchSpeed later
    // applies the ratio of new to old speed.
    order.timeLeft = order.timeTotal = Scale(record->GetTimeTicks(), researchSpeed);
    order.displayNumber = -1;
    researchQueue.items.push_back(order);
}

void CPlayer::QueueResearch(int32_t research)
{
    if (FindResearch(research) >= 0 || !ResearchRecord(research))
        return;
    std::vector<int32_t> visited;
    AppendResearch(research, visited);
    // A running research is not interrupted by a new order; a choice is made when nothing is
    // running.
    if (currentResearch < 0 && researchCentreCount > 0)
        ChooseNextResearch();
    RenumberResearch();
}

// Keeps currentResearch on the same order after the erase has moved later ones down: with 2
// running, removing 0 makes it 1. Removing the running order picks a successor if there is a
// centre. The caller must pass a valid index and renumber afterwards.
void CPlayer::RemoveResearchAt(int32_t i)
{
    researchQueue.items.erase(researchQueue.items.begin() + i);
    if (i == currentResearch) {
        currentResearch = -1;
        if (researchCentreCount > 0)
            ChooseNextResearch();
    } else if (i < currentResearch) {
        --currentResearch;
    }
}

void CPlayer::CancelResearch(int32_t research)
{
    const int32_t i = FindResearch(research);
    if (i < 0)
        return;
    const CResearchOrder& order = researchQueue.items[size_t(i)];
    // Each world gets back what it paid itself. This must happen before the removal, which ends
    // the life of the order referred to.
    for (int w = 0; w < 4; ++w)
        if (order.paidPerWorld[w] != 0 && worldPlayers[w])
            worldPlayers[w]->RefundMoney(order.paidPerWorld[w], kResearchMoneyCategory);
    RemoveResearchAt(i);
    RenumberResearch();
    // Orders that need the cancelled research could no longer start, so they are cancelled and
    // refunded too.
    CancelDependentResearch(research);
}

void CPlayer::CancelDependentResearch(int32_t research)
{
    // Each cancel removes its order before going deeper, so the walk ends with the queue.
    const auto& records = ParDatabase().ResearchRecords();
    for (size_t r = 0; r < records.size(); ++r) {
        const CTechRecord& record = records[r];
        if (int32_t(r) == research || (record.Side != 0 && record.Side != race))
            continue;
        if (std::find(record.Required.begin(), record.Required.end(), research) == record.Required.end())
            continue;
        // The queue is searched anew for each record, because a deeper cancel may already have
        // removed that order.
        if (FindResearch(int32_t(r)) >= 0)
            CancelResearch(int32_t(r));
    }
}

void CPlayer::ToggleResearchPause(int32_t research)
{
    const int32_t i = FindResearch(research);
    if (i < 0)
        return;
    CResearchOrder& order = researchQueue.items[size_t(i)];
    switch (order.state) {
    case 0:
        order.state = 1;
        break;
    case 1:
        order.state = 0;
        if (currentResearch < 0) {
            if (researchCentreCount > 0)
                ChooseNextResearch();
        } else if (i < currentResearch && researchCentreCount > 0) {
            researchQueue.items[size_t(currentResearch)].state = 0;
            ChooseNextResearch();
        }
        break;
    // The running order is paused and keeps its payments and remaining time, while the next
    // fitting order takes over.
    default:
        order.state = 1;
        currentResearch = -1;
        if (researchCentreCount > 0)
            ChooseNextResearch();
        break;
    }
    RenumberResearch();
}

// Grants a research outside the countdown, whether it was queued or not. Money already paid for it
// is not returned, and the worlds get the flag 1 where FinishCurrentResearch passes 0.
void CPlayer::CompleteResearch(int32_t research)
{
    const int32_t i = FindResearch(research);
    if (i >= 0) {
        RemoveResearchAt(i);
        RenumberResearch();
    }
    technology->CompleteResearch(research, ParDatabase());
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->OnResearchFinished(research, 1);
    if (analysis)
        analysis->RefreshChoices(research);
}

void CPlayer::AddResearchCentre(CGameObject* building)
{
    if (!building)
        return;
    if (researchCentres) {
        DropDeadObjects(*researchCentres);
        // A building already listed must not count twice, as the count sets both the speed and the
        // shares of payment.
        for (CRefPersistentObject* present : *researchCentres)
            if (present == building)
                return;
    }
    AppendToOptional(researchCentres, building);
    ++researchCentreCount;
    // The count per world decides how PayResearch divides an instalment.
    if (CWorldPlayer* part = building->GetPlayer(); part && part->worldIndex >= 0 && part->worldIndex < 4)
        ++researchCentresPerWorld[part->worldIndex];
    UpdateResearchSpeed();
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyViewResearchCentres(researchCentreCount);
}

void CPlayer::RemoveResearchCentre(CGameObject* building)
{
    if (!building || !researchCentres)
        return;
    DropDeadObjects(*researchCentres);
    bool found = false;
    for (int32_t i = 0; i < researchCentres->GetSize(); ++i) {
        if ((*researchCentres)[i] != building)
            continue;
        if (CWorldPlayer* part = building->GetPlayer(); part && part->worldIndex >= 0 && part->worldIndex < 4)
            --researchCentresPerWorld[part->worldIndex];
        RemoveObjectAt(*researchCentres, i);
        found = true;
        break;
    }
    // Dropping dead objects can empty the list even if this building was not in it, so this comes
    // before the test of found.
    if (researchCentres->IsEmpty())
        FreeOptional(researchCentres);
    // A building that was not listed leaves the counts and the speed alone.
    if (!found)
        return;
    --researchCentreCount;
    UpdateResearchSpeed();
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->NotifyViewResearchCentres(researchCentreCount);
}

// Must run after researchCentreCount has changed. It rescales the queued times, works out the
// running instalment again, and stops or starts research when the last centre goes or the first
// one comes.
void CPlayer::UpdateResearchSpeed()
{
    const float speed = SpeedForCentres(researchCentreCount);
    // The stored times already contain the old factor, so the ratio is applied: going from two
    // centres to three multiplies by 0.7 / 0.85, and 850 ticks become about 700.
    const float factor = researchSpeed > 0 ? speed / researchSpeed : 1.0f;
    for (CResearchOrder& order : researchQueue.items) {
        order.timeLeft = Scale(order.timeLeft, factor);
        order.timeTotal = Scale(order.timeTotal, factor);
    }
    researchSpeed = speed;
    if (currentResearch >= 0 && currentResearch < GetResearchQueueSize()) {
        const CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
        const int32_t remaining = order.cost - order.paidTotal;
        researchCountdown = 0;
        // The added 1 makes up for the division cutting off the remainder: 1000 over 10 intervals
        // gives 101.
        researchPayment =
            order.timeLeft <= kPaymentInterval ? remaining : remaining / (order.timeLeft / kPaymentInterval) + 1;
    }
    if (researchCentreCount <= 0) {
        if (currentResearch >= 0 && currentResearch < GetResearchQueueSize()) {
            CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
            // Without centres the running order goes back to waiting with its payments kept, so it
            // can continue when a centre returns.
            if (order.state != 1)
                order.state = 0;
        }
        currentResearch = -1;
    } else if (currentResearch < 0) {
        ChooseNextResearch();
    }
    RenumberResearch();
}

// Collects an instalment from the worlds with centres and returns whether it was met in full. Part
// payments stay booked in the order even when the result is false, so a later try asks for less in
// total.
bool CPlayer::PayResearch(int32_t amount)
{
    if (currentResearch < 0 || currentResearch >= GetResearchQueueSize())
        return false;
    CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
    int32_t rest = amount;
    bool talked = false;
    for (int pass = 0; pass < kPaymentPasses && rest > 0 && researchCentreCount > 0; ++pass) {
        // The shares of one pass are measured against the same sum, not against a rest that
        // shrinks from world to world.
        const int32_t owed = rest;
        bool someoneFull = false;
        for (int step = 0; step < 4 && rest > 0; ++step) {
            // TickResearch flips the order at each payment, so the world asked first alternates
            // between the two ends.
            const int w = researchPayOrder ? step : 3 - step;
            CWorldPlayer* part = worldPlayers[w];
            const int32_t centres = researchCentresPerWorld[w];
            if (!part || centres <= 0)
                continue;
            // With 100 owed and centres split 2 to 1, the shares are 66 and 33; the last 1 is
            // taken in the next pass, where the minimum share of 1 ensures progress. The product
            // is formed in 64 bits so that it cannot overflow.
            int32_t share = int32_t(int64_t(owed) * centres / researchCentreCount);
            share = std::min(std::max(share, 1), rest);
            int32_t paid = share;
            if (part->GetMoney() < share) {
                paid = std::max(part->GetMoney(), 0);
                // The shortage is spoken once per call, by the first world found short, however
                // many passes follow.
                if (!talked) {
                    talked = true;
                    part->PlayTalk(part->worldRole == 1 ? 5 : 4, 0);
                }
            } else {
                someoneFull = true;
            }
            if (paid <= 0)
                continue;
            part->SpendMoney(paid, kResearchMoneyCategory);
            order.paidTotal += paid;
            // CancelResearch refunds from these sums, so they must match what was spent.
            order.paidPerWorld[w] += paid;
            rest -= paid;
        }
        // When no world could pay its full share in this pass, the worlds asked have given what
        // they had and another pass would bring nothing.
        if (!someoneFull)
            break;
    }
    return rest <= 0;
}

// Relies on the caller having checked currentResearch. The key is copied before the erase, and the
// tables are updated before the next choice so that orders waiting for this research can start.
void CPlayer::FinishCurrentResearch()
{
    const int32_t research = researchQueue.items[size_t(currentResearch)].key;
    researchQueue.items.erase(researchQueue.items.begin() + currentResearch);
    currentResearch = -1;
    technology->CompleteResearch(research, ParDatabase());
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->OnResearchFinished(research, 0);
    if (analysis)
        analysis->RefreshChoices(research);
    ChooseNextResearch();
    RenumberResearch();
}

void CPlayer::TickResearch()
{
    if (currentResearch < 0 || currentResearch >= GetResearchQueueSize() || researchCentreCount <= 0)
        return;
    // These switches skip both the remaining time and the remaining money.
    if (InstantResearchAll || (InstantResearchHuman && kind == 1)) {
        FinishCurrentResearch();
        return;
    }
    const bool waiting = researchCountdown > 0;
    --researchCountdown;
    // While payment is stalled the research time stands still and the countdown alone runs on to
    // the next try.
    if (waiting && researchStalled)
        return;
    if (!waiting) {
        researchPayOrder ^= 1;
        researchCountdown = kPaymentInterval;
        CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
        if (order.paidTotal < order.cost) {
            // The last instalment is cut to what is still owed, so rounding up does not
            // overcharge.
            if (!PayResearch(std::min(researchPayment, order.cost - order.paidTotal))) {
                researchStalled = 1;
                return;
            }
            researchStalled = 0;
            CResearchOrder& paying = researchQueue.items[size_t(currentResearch)];
            // The time would run out before the next instalment, so the rest is collected now.
            if (paying.timeLeft < 19 && paying.paidTotal < paying.cost &&
                !PayResearch(paying.cost - paying.paidTotal)) {
                researchStalled = 1;
                return;
            }
        } else {
            researchStalled = 0;
        }
    }
    CResearchOrder& order = researchQueue.items[size_t(currentResearch)];
    if (--order.timeLeft >= 0)
        return;
    // Time is up but money is missing: the order is held at 0 ticks and finishes once a later
    // payment completes it.
    if (order.paidTotal < order.cost) {
        order.timeLeft = 0;
        return;
    }
    FinishCurrentResearch();
}
