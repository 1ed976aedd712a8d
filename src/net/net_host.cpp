// The host's handlers: it collects the clients' command blocks, asks for missing ones, places complete blocks
// into turns, sends the turns, runs them, holds its clock when a client lags too far, and drops a player that
// stays silent too long.
#include "net/net_services.h"
#include "online/online_services.h"

#include <algorithm>

namespace {

// A slot's request for blocks lists at most this many numbers: the gap it asks about comes from the client.
constexpr int32_t kMaxMissingPerSlot = 64;

// Valid only while a session exists, since the pointer is dereferenced without a test. All
// handlers here rely on that.
CNetSession& NetHostS()
{
    return *NetSession();
}

uint32_t NetHostFlags()
{
    return NetSessionFlags.load();
}

void StartClock()
{
    NetHostS().hooks.setClock(true);
}

// Frees complete entries; while holding, once nothing is incomplete, shows a waiting script message and lets the
// clock go unless paused.
void DropCompleteEntries()
{
    CNetSession& s = NetHostS();
    // An entry is complete when all 16 bits of confirmed are set, one per slot. Bits of empty or
    // dropped slots come from absentSlots, so they do not hold a turn back.
    s.turns.erase(std::remove_if(s.turns.begin(), s.turns.end(), [](const NetTurnEntry& e) { return e.confirmed == 0xFFFF; }),
                  s.turns.end());
    if ((NetHostFlags() & kNetTurnLimit) && NetAllConfirmed()) {
        NetShowScriptMessageIfDue();
        // While paused the sync flag and the clock stay as they are; OnPauseControl takes care of
        // them when play resumes.
        if (!(NetHostFlags() & kNetPaused)) {
            NetSessionFlags.fetch_and(~kNetSync);
            StartClock();
        }
    }
}

// Turns are appended in rising order, so the first entry still lacking a confirmation is the
// oldest. 0 means that none is held. The number goes through NetEntryNumber because an entry
// waiting to be sent stores its complement.
int32_t OldestHeldTurn()
{
    for (const NetTurnEntry& e : NetHostS().turns)
        if (e.confirmed != 0xFFFF)
            return NetEntryNumber(e.turn);
    return 0;
}

// The numbers a slot's block list lacks, from its next expected number on.
std::vector<int32_t> MissingBlocks(int32_t slot)
{
    CNetSession& s = NetHostS();
    std::vector<int32_t> missing;
    int32_t expected = s.slots[slot];
    // A slot without a positive expected number gives no starting point for a gap. That includes
    // the slots NetHostOnTimeout sets to 0, from which nothing more is asked.
    if (expected <= 0)
        return missing;
    // Relies on each slot's entries being in rising order. With 5 expected, block 7 present and an
    // empty entry for 9, the first step lists 5 and 6, the second 8 and 9, and the next expected
    // number is 10.
    for (const NetTurnEntry& e : s.pending) {
        if ((e.slot & 0x0F) != slot)
            continue;
        for (; expected < e.turn && int32_t(missing.size()) < kMaxMissingPerSlot; ++expected)
            missing.push_back(expected);
        // An entry without bytes is a placeholder from OnProgress: the block is known to exist but
        // has not come.
        if (e.bytes.empty() && e.turn >= expected && int32_t(missing.size()) < kMaxMissingPerSlot)
            missing.push_back(e.turn);
        expected = std::max(expected, e.turn + 1);
    }
    return missing;
}

// Files a client's block number k into pending. A block may hold several records, each led by a
// length that counts its own four bytes, so the shortest valid one has length 5. The whole message
// is read before pending is touched, so a bad record leaves nothing half stored.
void OnCommandBlock(int32_t k, NetReader& in, uint8_t slot)
{
    CNetSession& s = NetHostS();
    std::vector<std::vector<uint8_t>> records;
    while (in.Left() > 0) {
        const int32_t length = in.I32();
        if (length < 5 || size_t(length - 4) > in.Left()) {
            ++s.droppedMessages;
            return;
        }
        const uint8_t* bytes = in.Bytes(size_t(length - 4));
        records.emplace_back(bytes, bytes + (length - 4));
    }
    if (!in.Ok() || records.empty() || k < 1 || k > kNetMaxNumber) {
        ++s.droppedMessages;
        return;
    }
    // Blocks below the expected number are already in a turn and are ignored without being counted
    // as dropped. A slot not yet numbered has no such limit, so its blocks are kept.
    if (s.slots[slot] != kNetUnnumbered && k < s.slots[slot])
        return;
    // Finds where the block belongs among this slot's entries; entries of other slots in between
    // do not matter. If none has a number of k or more, it goes to the end.
    auto at = std::find_if(s.pending.begin(), s.pending.end(),
                           [&](const NetTurnEntry& e) { return (e.slot & 0x0F) == slot && e.turn >= k; });
    size_t index = size_t(at - s.pending.begin());
    size_t next = 0;
    if (at != s.pending.end() && at->turn == k) {
        // Either the block is here already or its place is held by an empty placeholder, which the
        // first record fills.
        if (!at->bytes.empty())
            return; // a duplicate
        at->bytes = std::move(records[0]);
        ++index;
        next = 1;
    }
    // Further records get the same number k and sit directly behind one another, so they later run
    // in the order they were sent.
    for (; next < records.size(); ++next, ++index) {
        NetTurnEntry e;
        e.turn = k;
        e.slot = slot;
        e.bytes = std::move(records[next]);
        s.pending.insert(s.pending.begin() + ptrdiff_t(index), std::move(e));
    }
}

// Marks the turns a client asks for as unsent, so the next packet carries them again. Unsent means
// that the turn number is stored as its complement: turn 12 becomes -13.
void OnResendRequest(NetReader& in)
{
    CNetSession& s = NetHostS();
    std::vector<int32_t> wanted;
    while (in.Left() >= 4)
        wanted.push_back(in.I32());
    // Bytes left over mean the list was not made of whole numbers, so none of it is used.
    if (in.Left() != 0) {
        ++s.droppedMessages;
        return;
    }
    // Sorted for the binary search below; the client may list the numbers in whatever order it
    // likes.
    std::sort(wanted.begin(), wanted.end());
    for (NetTurnEntry& e : s.turns) {
        // An entry already marked must be skipped, because a second complement would turn it back
        // into a sent one.
        if (NetEntryFlagged(e.turn) || e.turn < 1)
            continue;
        if (std::binary_search(wanted.begin(), wanted.end(), e.turn))
            e.turn = ~e.turn;
    }
    NetPullSend(s.settings.hostResendPullMs);
}

// Takes a client's report of the last turn it ran and the last block it sent. The first confirms
// all turns up to that number, which may free entries and let the clock go; the second reveals
// blocks lost on the way. The caller has made sure that slot is below 16, as the shift needs.
void OnProgress(int32_t lastRun, int32_t lastSequence, uint8_t slot)
{
    CNetSession& s = NetHostS();
    for (NetTurnEntry& e : s.turns)
        if (NetEntryNumber(e.turn) <= lastRun)
            e.confirmed = uint16_t(e.confirmed | (1u << slot));
    DropCompleteEntries();
    // Covers a clock that stands still outside the turn limit, where DropCompleteEntries does not
    // start it.
    if (s.turns.empty() && !(NetHostFlags() & kNetPaused) && !s.hooks.clockRuns())
        StartClock();
    const int32_t expected = s.slots[slot];
    // The client has sent a block the host still expects. If neither it nor a later one is
    // pending, an empty entry stands in for it. With 5 expected and 7 reported, the placeholder 7
    // makes MissingBlocks ask for 5, 6 and 7.
    if (expected != kNetUnnumbered && expected > 0 && lastSequence >= expected) {
        const bool held = std::any_of(s.pending.begin(), s.pending.end(), [&](const NetTurnEntry& e) {
            return (e.slot & 0x0F) == slot && e.turn >= lastSequence;
        });
        if (!held) {
            NetTurnEntry placeholder;
            placeholder.turn = lastSequence;
            placeholder.slot = slot;
            // Appending keeps the slot's entries in order, since none of them has this number or a
            // higher one.
            s.pending.push_back(std::move(placeholder));
            NetPullSend(s.settings.clientResendPullMs);
        }
    }
}

// Pausing only sets a flag here, and NetHostOnTick stops the clock near the end of the turn. Any
// value other than 1 resumes.
void OnPauseControl(uint8_t pause)
{
    CNetSession& s = NetHostS();
    if (pause == 1) {
        NetSessionFlags.fetch_or(kNetPaused);
        return;
    }
    // A resume without a pause is ignored, or it would restart the timing of a running game.
    if (!(NetHostFlags() & kNetPaused))
        return;
    NetSessionFlags.fetch_and(~kNetPauseBits);
    const bool complete = NetAllConfirmed();
    if (complete)
        NetShowScriptMessageIfDue();
    // Play resumes at once only if no turn is outstanding and no turn limit holds. Otherwise
    // kNetPauseAtTurn leaves it to NetHostCloseTurn to end the pause mode with the next turn.
    if (!(NetHostFlags() & kNetTurnLimit) && complete) {
        NetSessionFlags.fetch_and(~kNetSync);
        s.hooks.restartTickTiming();
        StartClock();
        s.hooks.cancelMode();
    } else {
        NetSessionFlags.fetch_or(kNetPauseAtTurn);
    }
}

} // namespace

// Handles messages of the network system itself; 0 means the message could not be decoded. Other
// kinds than the loss of a player go to the handling shared with the clients.
int32_t NetHostOnSystemMessage(const uint8_t* message, uint32_t size)
{
    CNetSession& s = NetHostS();
    plat::NetSystemMessage m;
    if (!plat::DecodeSystemMessage(message, size, m))
        return 0;
    if (m.type == plat::kNetSysDestroyPlayer) {
        const int32_t i = NetFindPlayer(m.player);
        // Read before the entry is erased. During the game a player's state is his slot number;
        // 255 stands for a player not in the table and fails the test below 16.
        const uint8_t slot = i >= 0 ? s.players[size_t(i)].state : 255;
        if (i >= 0) {
            s.players.erase(s.players.begin() + i);
            s.playerTableChanged = 1;
        }
        // Naming the slot drops it at once without waiting for a timeout. The table entry is
        // already gone, so NetHostOnTimeout finds no player left to destroy.
        if ((NetHostFlags() & kNetGameRunning) && slot < 16)
            NetHostOnTimeout(slot);
        if (m.player == s.ownId && s.hooks.leaveGame)
            s.hooks.leaveGame();
        return 1;
    }
    NetCommonSystemMessage(m);
    return 1;
}

// Sorts a player's message by its first number. Zero and above is the number of a command block,
// and the other kinds are told apart in the switch. A message that does not fit is counted in
// droppedMessages and otherwise ignored.
int32_t NetHostOnPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender)
{
    CNetSession& s = NetHostS();
    const uint8_t slot = NetSlotOf(sender);
    NetReader in(body, size);
    const int32_t kind = in.I32();
    if (!in.Ok()) {
        ++s.droppedMessages;
        return 0;
    }
    // Handed on before the slot is checked, since these only wrap other messages.
    if (kind == kNetMsgBundle || kind == kNetMsgChunk)
        return NetDispatchPlayerMessage(body, size, sender);
    // From here on the slot serves as an array index and a shift count, so a sender without one is
    // turned away.
    if (slot >= 16) {
        ++s.droppedMessages;
        return 0;
    }
    if (kind >= 0) {
        OnCommandBlock(kind, in, slot);
        return 1;
    }
    switch (kind) {
    case kNetMsgResend:
        OnResendRequest(in);
        break;
    case kNetMsgProgress: {
        const int32_t lastRun = in.I32(), lastSequence = in.I32();
        if (!in.Ok() || in.Left() != 0) {
            ++s.droppedMessages;
            break;
        }
        OnProgress(lastRun, lastSequence, slot);
        break;
    }
    case kNetMsgControl: {
        const int32_t sub = in.I32();
        if (sub == kNetCtlSync && in.Ok() && in.Left() == 0) {
            NetSessionFlags.fetch_or(kNetSync);
        } else if (sub == kNetCtlPause && in.Left() == 1) {
            OnPauseControl(in.U8());
        } else if (sub == kNetCtlTurnData && in.Ok() && (NetHostFlags() & kNetAwaitTurnData) &&
                   s.slots[slot] == kNetUnnumbered) {
            NetMergeTurnData(body + 8, size - 8, slot);
        } else {
            ++s.droppedMessages;
        }
        break;
    }
    default:
        ++s.droppedMessages;
        break;
    }
    return 1;
}

// Builds the next packet in two passes: it first adds up what has to go, then fills spare room
// with recent turns and writes everything. The result tells the caller whether a guaranteed send
// is due, which happens only under the pause bits.
int32_t NetHostBuildPacket(std::vector<uint8_t>& buffer, int32_t& used)
{
    CNetSession& s = NetHostS();
    const uint32_t flags = NetHostFlags();
    // What must go in any case: unsent turns, the turn limit, the requests.
    int32_t size = 0;
    for (size_t i = 0; i < s.turns.size();) {
        // Entries with the same number form one turn; i to j spans them, here and in the loops
        // below.
        size_t j = i + 1;
        while (j < s.turns.size() && NetEntryNumber(s.turns[j].turn) == NetEntryNumber(s.turns[i].turn))
            ++j;
        bool any = false;
        for (size_t k = i; k < j; ++k)
            if (NetEntryFlagged(s.turns[k].turn)) {
                // Each entry costs 9 bytes besides its commands, and each turn 8 more. A turn with
                // two entries of 10 and 20 bytes adds 19 + 29 + 8 = 56.
                size += 9 + int32_t(s.turns[k].bytes.size());
                any = true;
            }
        size += any ? 8 : 0;
        i = j;
    }
    std::vector<std::vector<int32_t>> missing(16);
    for (int32_t slot = 0; slot < 16; ++slot) {
        missing[size_t(slot)] = MissingBlocks(slot);
        // The 9 bytes are the header and the slot, followed by 4 for each number.
        if (!missing[size_t(slot)].empty())
            size += 9 + 4 * int32_t(missing[size_t(slot)].size());
    }
    if (flags & kNetTurnLimit)
        size += 16;
    // Padding never causes a packet by itself: with nothing that must go, size is 0 and no turn is
    // repeated. Repeating turns spares a client that lost the previous packet from having to ask.
    if (size > 0 && size + 8 < kNetPaddingLimit) {
        // Recent turns ride along again, newest first, while the packet stays small.
        int32_t total = size + 8;
        for (size_t j = s.turns.size(); j > 0;) {
            size_t i = j - 1;
            const int32_t turn = NetEntryNumber(s.turns[i].turn);
            while (i > 0 && NetEntryNumber(s.turns[i - 1].turn) == turn)
                --i;
            // Turns with an unsent entry are already counted in size and must not be added again.
            const bool sent = std::none_of(s.turns.begin() + ptrdiff_t(i), s.turns.begin() + ptrdiff_t(j),
                                           [](const NetTurnEntry& e) { return NetEntryFlagged(e.turn); });
            if (sent && turn > 0) {
                const int32_t block = NetTurnBlockSize(s.turns, i, j);
                // A turn that does not fit is passed over, and an older, smaller one may still
                // take the room.
                if (total + block < kNetPaddingLimit) {
                    total += block;
                    for (size_t k = i; k < j; ++k)
                        s.turns[k].turn = ~s.turns[k].turn;
                }
            }
            j = i;
        }
    }
    NetMessage out(buffer, used);
    const int32_t start = used;
    for (size_t i = 0; i < s.turns.size();) {
        // Sent entries are passed over, so a block starts and ends with entries that are due.
        if (!NetEntryFlagged(s.turns[i].turn)) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < s.turns.size() && NetEntryFlagged(s.turns[j].turn) && s.turns[j].turn == s.turns[i].turn)
            ++j;
        NetWriteTurnBlock(out, s.turns, i, j, true);
        i = j;
    }
    // Uses the flags read at the start, so that what is written matches the size counted above.
    if (flags & kNetTurnLimit) {
        out.Begin(kNetMsgControl);
        out.I32(kNetCtlSync);
        out.I32(s.currentTurn);
        out.End();
    }
    for (int32_t slot = 0; slot < 16; ++slot) {
        if (missing[size_t(slot)].empty())
            continue;
        out.Begin(kNetMsgResend);
        out.U8(uint8_t(slot));
        for (int32_t n : missing[size_t(slot)])
            out.I32(n);
        out.End();
    }
    const int32_t oldest = OldestHeldTurn();
    // Progress rides only on a packet that carries something else. It is left out when the first
    // entry is held but its number is 0, because OldestHeldTurn then gives the same answer as for
    // no held turn.
    if (used > start && !(s.turns.size() && oldest == 0 && s.turns.front().confirmed != 0xFFFF)) {
        out.Begin(kNetMsgProgress);
        // All players have run the turns before the oldest held one: with 12 held, 11 is reported.
        // With none held it is the last closed turn.
        out.I32(oldest ? oldest - 1 : s.currentTurn - 1);
        out.U8(s.waitByte);
        out.End();
    }
    // The clock counts in units of 100 ns, so the milliseconds are multiplied by 10000.
    return (flags & kNetPauseBits) &&
           NetFileTimeNow() - s.lastGuaranteedSend > uint64_t(s.settings.guaranteedResendMs) * 10000;
}

// Ends the current turn: the pending blocks that are next in line for their slot become its
// entries, marked as unsent. If none is ready, an empty entry is made, so each turn number exists
// and can be confirmed.
int32_t NetHostCloseTurn()
{
    CNetSession& s = NetHostS();
    const bool held = std::any_of(s.turns.begin(), s.turns.end(),
                                  [&](const NetTurnEntry& e) { return NetEntryNumber(e.turn) == s.currentTurn; });
    // Entries for this turn exist already, so only the number moves on.
    if (held) {
        ++s.currentTurn;
        return 1;
    }
    bool moved = false;
    uint16_t stopped = 0;
    for (size_t i = 0; i < s.pending.size();) {
        NetTurnEntry& e = s.pending[i];
        const uint8_t slot = e.slot & 0x0F;
        // Once a slot has a gap, its later blocks wait too, or its commands would run out of
        // order. With 5 expected and 5, 6 and 8 pending, 5 and 6 go into the turn and 8 stays
        // until 7 comes.
        if (stopped & (1u << slot)) {
            ++i;
            continue;
        }
        if (e.bytes.empty() || s.slots[slot] == kNetUnnumbered || e.turn > s.slots[slot]) {
            stopped = uint16_t(stopped | (1u << slot));
            ++i;
            continue;
        }
        NetTurnEntry t;
        t.turn = ~s.currentTurn;
        t.sequence = e.turn;
        t.slot = slot;
        // Slots that were dropped count as confirmed from the start; otherwise the turn could
        // never complete.
        t.confirmed = s.absentSlots;
        t.bytes = std::move(e.bytes);
        // The maximum lets several records of one block pass: after the first with number 5 the
        // slot expects 6, and the next record 5 still gets through.
        s.slots[slot] = std::max(s.slots[slot], e.turn + 1);
        s.turns.push_back(std::move(t));
        // The next entry moves into position i, so i is not raised. The reference e must not be
        // used after this.
        s.pending.erase(s.pending.begin() + ptrdiff_t(i));
        moved = true;
    }
    if (!moved) {
        const uint8_t local = NetLocalSlot();
        NetTurnEntry t;
        t.turn = ~s.currentTurn;
        t.slot = local & 0x0F;
        t.confirmed = s.absentSlots;
        // The empty entry uses up a number of the host's own slot, just as a real block would.
        if (local < 16) {
            t.sequence = s.slots[local];
            ++s.slots[local];
        }
        ++s.nextSequence;
        s.turns.push_back(std::move(t));
    }
    // Lifts the turn limit once the slowest player is close enough again: with turnsAhead 3, turn
    // 20 may close with turn 17 still held, but not with 16. A sync request keeps the limit in
    // place.
    if ((NetHostFlags() & (kNetTurnLimit | kNetSync)) == kNetTurnLimit) {
        const int32_t oldest = OldestHeldTurn();
        if (oldest == 0 || s.currentTurn - oldest <= s.turnsAhead) {
            NetSessionFlags.fetch_and(~kNetTurnLimit);
            s.hooks.restartTickTiming();
        }
    }
    ++s.currentTurn;
    if (NetHostFlags() & kNetPauseAtTurn) {
        NetSessionFlags.fetch_and(~kNetPauseAtTurn);
        s.hooks.cancelMode();
    }
    // A waiting script message stops the game after this turn until all have confirmed; the wait
    // is measured from now.
    if (NetHostFlags() & kNetScriptMessage) {
        NetSessionFlags.fetch_or(kNetTurnLimit);
        s.waitStart = s.lastContact = NetFileTimeNow();
    }
    return 1;
}

// Runs the entries of the turn at runPosition in their stored order and confirms them for the
// host's own slot. An empty entry runs nothing but is confirmed all the same.
int32_t NetHostRunTurn()
{
    CNetSession& s = NetHostS();
    // 255 means that nobody is being waited for, so the display is cleared once the limit is gone.
    if (s.waitByte != 255 && !(NetHostFlags() & kNetTurnLimit)) {
        s.waitByte = 255;
        NetShowWaitState();
    }
    const uint8_t local = NetLocalSlot();
    for (NetTurnEntry& e : s.turns) {
        if (NetEntryNumber(e.turn) != s.runPosition)
            continue;
        if (!e.bytes.empty())
            s.hooks.execute(e.bytes.data(), int32_t(e.bytes.size()), e.slot & 0x0F);
        if (local < 16)
            e.confirmed = uint16_t(e.confirmed | (1u << local));
    }
    // Comes after the loop because it erases from the list being walked.
    DropCompleteEntries();
    ++s.runPosition;
    // The delay is divided by the ticks per turn to compare it with a turn number: a delay of 100
    // at 4 ticks per turn announces the game when runPosition reaches 26. The maximum keeps a
    // setting of 0 from dividing by zero, and the announced flag makes this happen once.
    if (!s.announced && s.runPosition > s.settings.onlineAnnounceDelay / std::max(s.settings.ticksPerTurn, 1)) {
        s.announced = true;
        if (NetHostFlags() & kNetOnlineGame) {
            NetSessionFlags.fetch_or(kNetOnlineAnnounced);
            OnlineAnnounceGame(1);
        }
    }
    return 1;
}

// Watches the ticks left in the turn. On the last one it imposes the turn limit if a sync was
// asked for or a player lags too far; with two left it stops the clock if a limit or pause is in
// force.
int32_t NetHostOnTick()
{
    CNetSession& s = NetHostS();
    const uint32_t flags = NetHostFlags();
    if (s.ticksLeft <= 1 && !(flags & kNetTurnLimit)) {
        const int32_t oldest = OldestHeldTurn();
        if ((flags & kNetSync) || (oldest != 0 && s.currentTurn - oldest > s.turnsAhead)) {
            // For a sync request there is no single player to wait for, so the wait display
            // changes only for a lagging one.
            if (!(flags & kNetSync) && !s.turns.empty()) {
                const NetTurnEntry* first = nullptr;
                for (const NetTurnEntry& e : s.turns)
                    if (e.confirmed != 0xFFFF) {
                        first = &e;
                        break;
                    }
                for (uint8_t slot = 0; first && slot < 16; ++slot)
                    if (!(first->confirmed & (1u << slot))) {
                        s.waitByte = slot;
                        NetShowWaitState();
                    }
            }
            NetSessionFlags.fetch_or(kNetTurnLimit);
            s.waitStart = s.lastContact = NetFileTimeNow();
            // Sends without delay, so the clients learn of the limit from the next packet.
            s.sendCountdown = 0;
            if (s.messageEvent)
                s.messageEvent->Set();
        }
    }
    if (s.ticksLeft == 2 && (NetHostFlags() & (kNetTurnLimit | kNetPaused))) {
        // If all players have caught up in the meantime, the clock need not stop at all. Otherwise
        // DropCompleteEntries or OnPauseControl starts it again later.
        if (NetAllConfirmed() && !(NetHostFlags() & kNetPaused)) {
            NetSessionFlags.fetch_and(~kNetSync);
        } else {
            s.hooks.setClock(false);
            s.waitStart = s.lastContact = NetFileTimeNow();
        }
        NetShowScriptMessageIfDue();
    }
    // During a migration the clock runs only through turns that are already held; it stops ahead
    // of the first one without entries.
    if (s.ticksLeft == 2 && (NetHostFlags() & kNetMigration) && s.hooks.clockRuns()) {
        const bool held = std::any_of(s.turns.begin(), s.turns.end(),
                                      [&](const NetTurnEntry& e) { return NetEntryNumber(e.turn) == s.currentTurn; });
        if (!held)
            s.hooks.setClock(false);
    }
    return 1;
}

// Drops a player and settles what waited for him. A slot below 16 is dropped at once; 255 searches
// for overdue players and repeats until none is left. The result is 0 if somebody was dropped and
// 1 if not.
int32_t NetHostOnTimeout(int32_t slot)
{
    CNetSession& s = NetHostS();
    if ((NetHostFlags() & kNetStateBits) != 0xC)
        return 1;
    int32_t result = 1;
    for (;;) {
        int32_t chosen = -1;
        const uint64_t now = NetFileTimeNow();
        if (slot != 255) {
            chosen = slot >= 0 && slot < 16 ? slot : -1;
        } else if (NetHostFlags() & kNetMigration) {
            // In a migration the overdue ones are the slots whose block numbers are still unknown,
            // taken from the lowest up.
            if (now - s.lastContact > uint64_t(s.settings.dropDelayMs) * 10000)
                for (int32_t c = 0; c < 16 && chosen < 0; ++c)
                    if (s.slots[c] == kNetUnnumbered)
                        chosen = c;
        } else {
            const NetTurnEntry* first = nullptr;
            for (const NetTurnEntry& e : s.turns)
                if (e.confirmed != 0xFFFF) {
                    first = &e;
                    break;
                }
            // The lowest slot that has not confirmed the oldest held turn is the one the game
            // waits for.
            int32_t awaited = -1;
            for (int32_t c = 0; first && c < 16 && awaited < 0; ++c)
                if (!(first->confirmed & (1u << c)))
                    awaited = c;
            if (awaited >= 0 && (NetHostFlags() & kNetTurnLimit) && s.currentTurn > 1 && s.waitByte != awaited) {
                s.waitByte = uint8_t(awaited);
                NetShowWaitState();
            }
            // The first turn has a waiting time of its own; later ones use dropDelayMs.
            const uint32_t wait = s.currentTurn <= 1 ? s.settings.firstTurnWaitMs : s.settings.dropDelayMs;
            if (awaited >= 0 && (NetHostFlags() & kNetTurnLimit) && now - s.lastContact > uint64_t(wait) * 10000)
                chosen = awaited;
        }
        if (chosen < 0)
            break;
        // Drop the chosen slot.
        for (NetTurnEntry& e : s.turns)
            e.confirmed = uint16_t(e.confirmed | (1u << chosen));
        s.turns.erase(std::remove_if(s.turns.begin(), s.turns.end(), [](const NetTurnEntry& e) { return e.confirmed == 0xFFFF; }),
                      s.turns.end());
        if (s.turns.empty() && (NetHostFlags() & kNetTurnLimit) && !(NetHostFlags() & kNetPaused)) {
            NetSessionFlags.fetch_and(~kNetSync);
            StartClock();
        }
        // 0 counts as a known number, so the dropped slot no longer blocks the end of the
        // migration below.
        if (NetHostFlags() & kNetAwaitTurnData)
            s.slots[chosen] = 0;
        // NetHostCloseTurn gives new turns these bits, so later turns do not wait for him either.
        s.absentSlots = uint16_t(s.absentSlots | (1u << chosen));
        if (s.hooks.queuePlayerLeft)
            s.hooks.queuePlayerLeft(chosen);
        result = 0;
        // The host itself has dropped out; the session ends and nothing after this applies.
        if (chosen == NetLocalSlot()) {
            NetEndSession(0);
            return 0;
        }
        for (size_t i = 0; i < s.players.size(); ++i)
            if (s.players[i].state == chosen) {
                // Copied first, because the entry is erased before the player is destroyed.
                const plat::NetId id = s.players[i].id;
                s.players.erase(s.players.begin() + ptrdiff_t(i));
                s.playerTableChanged = 1;
                if (s.play)
                    s.play->DestroyPlayer(id);
                break;
            }
        if (slot != 255)
            break;
    }
    if (NetHostFlags() & kNetAwaitTurnData) {
        bool unknown = false;
        for (int32_t c = 0; c < 16; ++c)
            unknown |= s.slots[c] == kNetUnnumbered;
        // All slots are numbered or dropped, so the migration is over: the current turn goes to
        // everyone as a guaranteed message, the flags fall, and the time of silence is counted
        // afresh before the clock starts.
        if (!unknown) {
            std::vector<uint8_t> packet;
            int32_t used = 0;
            NetMessage out(packet, used);
            out.Begin(kNetMsgControl);
            out.I32(kNetCtlMigrationDone);
            out.I32(s.currentTurn);
            out.End();
            if (s.play)
                s.play->SendEx(s.ownId, plat::kNetIdSystem, plat::kNetSendGuaranteed, packet.data(), uint32_t(used), 0, 0,
                               nullptr);
            NetSessionFlags.fetch_and(~(kNetMigration | kNetAwaitTurnData));
            s.lastContact = NetFileTimeNow();
            s.waitByte = 255;
            NetShowWaitState();
            StartClock();
        }
    }
    // The drop may have confirmed the last outstanding turn, for which a script message was
    // waiting.
    NetShowScriptMessageIfDue();
    return result;
}
