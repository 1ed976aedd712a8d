// A client's handlers: it sends its commands to the host, keeps the turns the host sends, runs each when its last
// tick has passed, reports its progress, asks for turns it lacks, stops its clock when the next turn is missing
// and nudges its tick rate so that it neither runs dry nor piles up turns. Turns and controls are taken only
// from the host.
#include "net/net_services.h"

#include "shell/tick_services.h"

#include <algorithm>

namespace {

// The session pointer is not checked here, so the handlers below may run only while a session
// exists.
CNetSession& S()
{
    return *NetSession();
}

uint32_t Flags()
{
    return NetSessionFlags.load();
}

// runPosition is the index of the first entry in turns that has not run yet; entries before it
// have run and wait for a progress report to remove them.
bool NextEntryIsCurrent()
{
    CNetSession& s = S();
    return s.runPosition >= 0 && size_t(s.runPosition) < s.turns.size() &&
           NetEntryNumber(s.turns[size_t(s.runPosition)].turn) == s.currentTurn;
}

// Stores the limit turn in slots[0]. A limit already in force is ignored unless a sync request is
// open, and the wait times restart only when no limit was set before, so a changed limit does not
// restart them.
void TakeTurnLimit(int32_t limit)
{
    CNetSession& s = S();
    const uint32_t flags = Flags();
    if ((flags & kNetTurnLimit) && !(flags & kNetSync) && s.slots[0] == limit)
        return;
    s.slots[0] = limit;
    NetSessionFlags.fetch_and(~(kNetSync | kNetLimitReached));
    if (!(flags & kNetTurnLimit))
        s.waitStart = s.lastContact = NetFileTimeNow();
    NetSessionFlags.fetch_or(kNetTurnLimit);
}

void TakeHostClaim(plat::NetId sender, int32_t turn)
{
    CNetSession& s = S();
    s.hostId = sender;
    s.hostGone = false;
    s.hostClaim = 0;
    NetSessionFlags.fetch_or(kNetMigration | kNetTurnLimit);
    s.waitStart = s.lastContact = NetFileTimeNow();
    NetSendTurnData(turn);
}

void OnTurnBlock(int32_t turn, NetReader& in)
{
    CNetSession& s = S();
    const uint8_t local = NetLocalSlot();
    // A command of this client that comes back in a turn block has been accepted by the host. Its
    // sequence is the number given in NetClientBuildPacket, and one pending entry with that number
    // is dropped for each returned entry, so a block of several commands is cleared one by one.
    const NetTurnBlockResult r = NetInsertTurnBlock(turn, in, 0, [&](const NetTurnEntry& e) {
        if (e.slot != local)
            return;
        auto mine = std::find_if(s.pending.begin(), s.pending.end(), [&](const NetTurnEntry& p) {
            return p.turn != kNetUnnumbered && NetEntryNumber(p.turn) == e.sequence;
        });
        if (mine != s.pending.end())
            s.pending.erase(mine);
    });
    if (r == NetTurnBlockResult::Malformed)
        ++s.droppedMessages;
    // NetClientOnTick stops the clock when the next turn is missing; this starts it again as soon
    // as an entry of that turn is here.
    if (!s.hooks.clockRuns() && NextEntryIsCurrent()) {
        s.hooks.setClock(true);
        s.hooks.adjustTickPeriod(NetTuning().up, NetTuning().up1);
    }
}

} // namespace

void NetCommonSystemMessage(const plat::NetSystemMessage& m)
{
    CNetSession& s = S();
    switch (m.type) {
    case plat::kNetSysChat:
        // Shown as text, never run: the line goes to the chat list and nowhere else.
        NetAppendChatLine(m.text);
        break;
    case plat::kNetSysCreatePlayer:
        // A second announcement of a known player is ignored, so the table holds one entry for an
        // id.
        if (NetFindPlayer(m.player) < 0) {
            NetPlayerEntry entry;
            entry.id = m.player;
            entry.name = m.text;
            entry.dataChanged = 1;
            entry.lastChange = NetFileTimeNow();
            // Before a game the state collects the newcomer's readiness, which starts empty.
            if (!(NetSessionFlags.load() & kNetGameRunning))
                entry.state = 0;
            s.players.push_back(entry);
            s.playerTableChanged = 1;
        }
        break;
    case plat::kNetSysSetPlayerData:
        if (const int32_t i = NetFindPlayer(m.player); i >= 0 && m.player != s.ownId) {
            s.players[size_t(i)].dataChanged = 1;
            s.players[size_t(i)].lastChange = NetFileTimeNow();
        }
        if (m.player == plat::kNetServerPlayer) {
            s.playerTableChanged = 1;
            s.serverDataTime = NetFileTimeNow();
        }
        break;
    case plat::kNetSysSendComplete:
        NetTransferSendComplete(m.messageId, m.receiver, m.result == plat::NetResult::Ok);
        break;
    default:
        break;
    }
}

int32_t NetClientOnSystemMessage(const uint8_t* message, uint32_t size)
{
    CNetSession& s = S();
    plat::NetSystemMessage m;
    if (!plat::DecodeSystemMessage(message, size, m))
        return 0;
    if (m.type == plat::kNetSysDestroyPlayer) {
        const int32_t i = NetFindPlayer(m.player);
        if (Flags() & kNetGameRunning) {
            const uint8_t slot = i >= 0 ? s.players[size_t(i)].state : 255;
            const bool wasHost = m.player == s.hostId || (m.playerFlags & plat::kNetPlayerServer) != 0;
            // Slot 3 sets bit 0x0008. NetSendChatText counts these bits as covered when it decides
            // whether it can broadcast.
            if (slot < 16)
                s.absentSlots = uint16_t(s.absentSlots | (1u << slot));
            if (wasHost) {
                NetShowWaitState();
                if (slot < 16)
                    s.departedHostSlot = slot;
                if (m.player == s.hostId) {
                    s.hostGone = true;
                    // A new host that spoke before this departure reached us is heard now.
                    if (s.hostClaim != 0 && NetFindPlayer(s.hostClaim) >= 0 && s.hostClaim != m.player) {
                        // This path returns early, so it must remove the departed player itself
                        // before it answers the new host.
                        if (i >= 0)
                            s.players.erase(s.players.begin() + i);
                        s.playerTableChanged = 1;
                        TakeHostClaim(s.hostClaim, s.hostClaimTurn);
                        return 1;
                    }
                }
            }
        }
        if (i >= 0) {
            s.players.erase(s.players.begin() + i);
            s.playerTableChanged = 1;
        }
        if (m.player == s.ownId && s.hooks.leaveGame)
            s.hooks.leaveGame();
        return 1;
    }
    if (m.type == plat::kNetSysHost) {
        if (Flags() & kNetGameRunning)
            NetBecomeHost();
        return 1;
    }
    NetCommonSystemMessage(m);
    return 1;
}

int32_t NetClientOnPlayerMessage(const uint8_t* body, uint32_t size, plat::NetId sender)
{
    CNetSession& s = S();
    NetReader in(body, size);
    const int32_t kind = in.I32();
    if (!in.Ok()) {
        ++s.droppedMessages;
        return 1;
    }
    // Bundles and chunks are passed on before the sender is compared with the host; that test is
    // for the other kinds.
    if (kind == kNetMsgBundle || kind == kNetMsgChunk)
        return NetDispatchPlayerMessage(body, size, sender);
    // A claim is exactly three 32-bit values: kind, control code and turn. The size test comes
    // first, so the reads at offsets 4 and 8 stay inside the message.
    if (sender != s.hostId) {
        // Only a new host's call for turn data comes from another player, and only once the host has left.
        const bool claim = kind == kNetMsgControl && size == 12 && NetReader(body + 4, 4).I32() == kNetCtlTurnDataWanted;
        if (claim && NetFindPlayer(sender) >= 0) {
            const int32_t turn = NetReader(body + 8, 4).I32();
            if (s.hostGone)
                TakeHostClaim(sender, turn);
            else {
                // The old host is not known to have left yet, so the claim is only remembered;
                // NetClientOnSystemMessage takes it up when the departure arrives.
                s.hostClaim = sender;
                s.hostClaimTurn = turn;
            }
            return 1;
        }
        ++s.droppedMessages;
        return 1;
    }
    // A kind of zero or more is itself the turn number of a turn block; the other messages have
    // negative kinds.
    if (kind >= 0) {
        OnTurnBlock(kind, in);
        return 1;
    }
    switch (kind) {
    case kNetMsgResend: {
        const uint8_t slot = in.U8();
        if (!in.Ok() || in.Left() % 4 != 0) {
            ++s.droppedMessages;
            break;
        }
        if (slot != NetLocalSlot())
            break;
        std::vector<int32_t> wanted;
        while (in.Left() >= 4)
            wanted.push_back(in.I32());
        // The list is sorted for the binary search below. A wanted block is marked by inverting
        // its number, so 7 becomes -8, and the next packet sends it and restores the 7. Unnumbered
        // commands need no mark because they go out anyway.
        std::sort(wanted.begin(), wanted.end());
        for (NetTurnEntry& e : s.pending)
            if (e.turn != kNetUnnumbered && !NetEntryFlagged(e.turn) &&
                std::binary_search(wanted.begin(), wanted.end(), e.turn))
                e.turn = ~e.turn;
        NetPullSend(s.settings.clientResendPullMs);
        break;
    }
    case kNetMsgProgress: {
        const int32_t confirmed = in.I32();
        const uint8_t wait = in.U8();
        if (!in.Ok() || in.Left() != 0) {
            ++s.droppedMessages;
            break;
        }
        // Only turns that ran here leave the queue.
        int32_t n = 0;
        // With entries for turns 10, 10, 11 and 12, runPosition 3 and confirmed 10, n stops at 2.
        // Two entries are erased and runPosition becomes 1, which still points at turn 12.
        while (n < s.runPosition && size_t(n) < s.turns.size() && NetEntryNumber(s.turns[size_t(n)].turn) <= confirmed)
            ++n;
        s.turns.erase(s.turns.begin(), s.turns.begin() + n);
        s.runPosition -= n;
        s.waitByte = wait;
        NetShowWaitState();
        break;
    }
    case kNetMsgControl: {
        const int32_t sub = in.I32();
        const int32_t value = in.I32();
        if (!in.Ok() || in.Left() != 0) {
            ++s.droppedMessages;
            break;
        }
        if (sub == kNetCtlSync) {
            TakeTurnLimit(value);
        } else if (sub == kNetCtlTurnDataWanted) {
            // The host asks again (a second migration step): answer it.
            TakeHostClaim(sender, value);
        } else if (sub == kNetCtlMigrationDone) {
            s.waitByte = 255;
            // TakeTurnLimit can return early when the limit is unchanged, so kNetLimitReached has
            // to be cleared here as well.
            NetSessionFlags.fetch_and(~(kNetMigration | kNetLimitReached));
            NetShowWaitState();
            TakeTurnLimit(value);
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

// Builds the next packet to the host in two passes: it first works out the missing turns and the
// size of what must go, then fills spare room with repeats and writes everything. Commands stay in
// pending after they are written, until OnTurnBlock sees them come back. The result tells whether
// a report is pressing and due, not whether anything was written.
int32_t NetClientBuildPacket(std::vector<uint8_t>& buffer, int32_t& used)
{
    CNetSession& s = S();
    const uint32_t flags = Flags();
    const int32_t tpt = std::max(s.settings.ticksPerTurn, 1);
    // The turns wanted and missing.
    int32_t ticks = s.hooks.ticksOverdue() + s.ticksLeft - 2 + (tpt < 10 ? 5 : 0);
    const int32_t cap = std::max(GetGameRate(), 1) * int32_t(s.settings.leadCapSeconds);
    // The minimum lead is applied after the cap and therefore wins when the two conflict.
    ticks = std::max(std::min(ticks, cap), s.settings.minimumLead * tpt);
    int64_t horizon = int64_t(ticks) + int64_t(s.currentTurn) * tpt;
    if (flags & (kNetTurnLimit | kNetPaused))
        horizon = std::min<int64_t>(horizon, (int64_t(s.slots[0]) + 1) * tpt);
    // With 4 ticks per turn, current turn 20 and 8 ticks of lead, the horizon is 88 and turns 20
    // and 21 are wanted. A limit at turn 20 cuts the horizon to 84, which leaves only turn 20.
    const int64_t firstNotWanted = horizon / tpt;
    std::vector<int32_t> missing;
    size_t walk = size_t(std::max(s.runPosition, 0));
    // Relies on turns being in ascending order. A turn may have several entries, which are skipped
    // together: from turn 20 to 22, a queue of 20, 20, 22 yields 21 as missing.
    for (int64_t turn = s.currentTurn; turn < firstNotWanted; ++turn) {
        if (walk < s.turns.size() && NetEntryNumber(s.turns[walk].turn) == turn) {
            while (walk < s.turns.size() && NetEntryNumber(s.turns[walk].turn) == turn)
                ++walk;
        } else {
            missing.push_back(int32_t(turn));
        }
    }
    // What must go: new and asked-for blocks, the controls, the request.
    int32_t size = 0;
    for (size_t i = 0; i < s.pending.size(); ++i)
        if (s.pending[i].turn == kNetUnnumbered || NetEntryFlagged(s.pending[i].turn))
            size += 4 + int32_t(s.pending[i].bytes.size()) + 8;
    if (flags & kNetSync)
        size += 12;
    const bool pauseChange = ((flags & kNetPauseRequest) != 0) != ((flags & kNetPaused) != 0);
    if (pauseChange)
        size += 13;
    if (!missing.empty())
        size += 8 + 4 * int32_t(missing.size());
    if (size > 0 && size + 8 < kNetPaddingLimit) {
        int32_t total = size + 8;
        // Spare room goes to numbered blocks that were sent before but have not come back, newest
        // first, so a lost one may arrive without being asked for. Entries sharing a number are
        // marked together or not at all: two commands of 10 and 6 bytes cost 8 + 14 + 10 = 32. A
        // block that does not fit is passed over, and older ones are still tried.
        for (size_t j = s.pending.size(); j > 0;) {
            size_t i = j - 1;
            const int32_t number = s.pending[i].turn;
            while (i > 0 && s.pending[i - 1].turn == number)
                --i;
            if (number != kNetUnnumbered && !NetEntryFlagged(number)) {
                int32_t block = 8;
                for (size_t k = i; k < j; ++k)
                    block += 4 + int32_t(s.pending[k].bytes.size());
                if (total + block < kNetPaddingLimit) {
                    total += block;
                    for (size_t k = i; k < j; ++k)
                        s.pending[k].turn = ~number;
                }
            }
            j = i;
        }
    }
    NetMessage out(buffer, used);
    for (size_t i = 0; i < s.pending.size();) {
        const int32_t number = s.pending[i].turn;
        size_t j = i + 1;
        // Every new command is a block of its own: a host migration numbers pending commands one by one.
        while (number != kNetUnnumbered && j < s.pending.size() && s.pending[j].turn == number)
            ++j;
        if (number == kNetUnnumbered || NetEntryFlagged(number)) {
            // New commands take the next sequence number, and marked blocks get their old one back
            // by a second inversion. With nextSequence 12, pending ~9, ~9 and two new commands go
            // out as block 9 with two entries, then blocks 12 and 13.
            const int32_t block = number == kNetUnnumbered ? s.nextSequence++ : ~number;
            out.Begin(block);
            for (size_t k = i; k < j; ++k) {
                // The length includes its own four bytes, so a 10-byte command is announced as 14.
                out.I32(4 + int32_t(s.pending[k].bytes.size()));
                out.Bytes(s.pending[k].bytes.data(), s.pending[k].bytes.size());
                s.pending[k].turn = block;
            }
            out.End();
        }
        i = j;
    }
    if (flags & kNetSync) {
        out.Begin(kNetMsgControl);
        out.I32(kNetCtlSync);
        out.End();
    }
    // The wanted state is sent in each packet for as long as the request and the actual pause
    // differ, so a lost packet does not lose the request.
    if (pauseChange) {
        out.Begin(kNetMsgControl);
        out.I32(kNetCtlPause);
        out.U8((flags & kNetPauseRequest) ? 1 : 0);
        out.End();
    }
    out.Begin(kNetMsgProgress);
    // Reports the last turn that ran and the last sequence number used. It must follow the command
    // blocks, which advance nextSequence.
    out.I32(s.currentTurn - 1);
    out.I32(s.nextSequence - 1);
    out.End();
    bool asked = false;
    if ((flags & kNetTurnLimit) && s.currentTurn == s.slots[0]) {
        NetSessionFlags.fetch_or(kNetLimitReached);
        asked = true;
    }
    if (!missing.empty()) {
        out.Begin(kNetMsgResend);
        for (int32_t turn : missing)
            out.I32(turn);
        out.End();
    }
    // File times count units of 100 nanoseconds, so a setting of 500 ms becomes 5,000,000. The
    // flags are read again because kNetLimitReached may have been set above; the interval keeps
    // these results from coming with every packet.
    const bool due = NetFileTimeNow() - s.lastGuaranteedSend > uint64_t(s.settings.guaranteedResendMs) * 10000;
    return (asked || s.waitByte != 255 || (Flags() & kNetPauseBits)) && due;
}

int32_t NetClientRunTurn()
{
    CNetSession& s = S();
    // A pause ends by turning the current turn into the limit. Unless a command changes that, the
    // limit check further down then lifts it in the same call and restarts the tick timing.
    if (Flags() & kNetPaused) {
        s.hooks.cancelMode();
        s.slots[0] = s.currentTurn;
        NetSessionFlags.fetch_and(~kNetPauseBits);
        if (!(Flags() & kNetTurnLimit))
            s.waitStart = s.lastContact = NetFileTimeNow();
        NetSessionFlags.fetch_or(kNetTurnLimit);
    }
    if (s.waitByte != 255) {
        s.waitByte = 255;
        NetShowWaitState();
    }
    while (NextEntryIsCurrent()) {
        const NetTurnEntry& e = s.turns[size_t(s.runPosition)];
        ++s.runPosition;
        if (!e.bytes.empty()) {
            // The handler may queue commands; the entry stays where it is until a progress report removes it.
            const std::vector<uint8_t> bytes = e.bytes;
            s.hooks.execute(bytes.data(), int32_t(bytes.size()), e.slot & 0x0F);
        }
    }
    // Read after the commands have run, so that a limit set or lifted by one of them counts.
    const bool limited = (Flags() & kNetTurnLimit) != 0;
    // With a limit at turn 30, this brings the send forward after turn 29. The packet then built
    // at currentTurn 30 raises kNetLimitReached, and the limit is lifted once turn 30 has run.
    if (limited && s.slots[0] == s.currentTurn + 1)
        NetPullSend(s.settings.commandSendDelayMs);
    if (limited && s.slots[0] == s.currentTurn) {
        NetSessionFlags.fetch_and(~kNetTurnLimit);
        if (s.hooks.sleep)
            s.hooks.sleep(10);
        s.hooks.restartTickTiming();
    }
    // Comes last because the limit checks above compare against the turn that has just run.
    ++s.currentTurn;
    return 1;
}

int32_t NetClientOnTick()
{
    CNetSession& s = S();
    const int32_t tpt = std::max(s.settings.ticksPerTurn, 1);
    int32_t held = 0;
    size_t walk = size_t(std::max(s.runPosition, 0));
    // Counts the turns held without a gap from the current one; anything behind a gap cannot run
    // yet and does not count. With 4 ticks per turn, 4 turns held and 3 ticks left, the supply is
    // 3 * 4 + 3 = 15 ticks, which exceeds a resumeWait of 10 plus 2, so the tick period is
    // adjusted.
    for (int32_t turn = s.currentTurn; walk < s.turns.size(); ++turn) {
        if (NetEntryNumber(s.turns[walk].turn) != turn)
            break;
        while (walk < s.turns.size() && NetEntryNumber(s.turns[walk].turn) == turn)
            ++walk;
        ++held;
    }
    if (std::max(held - 1, 0) * tpt + s.ticksLeft > s.settings.resumeWait + 2)
        s.hooks.adjustTickPeriod(NetTuning().down, NetTuning().down1);
    // Stops the clock before the missing turn is needed. The wait times start here, for
    // NetClientOnTimeout to measure, and the zero countdown and the event prompt a send that can
    // ask for the turn.
    if (s.ticksLeft == 2 && !NextEntryIsCurrent()) {
        s.hooks.setClock(false);
        s.waitStart = s.lastContact = NetFileTimeNow();
        s.sendCountdown = 0;
        if (s.messageEvent)
            s.messageEvent->Set();
    }
    return 1;
}

int32_t NetClientOnTimeout(int32_t)
{
    CNetSession& s = S();
    if ((Flags() & kNetStateBits) != 0xD)
        return 1;
    const uint64_t now = NetFileTimeNow();
    const uint32_t wait = s.currentTurn <= 1 ? s.settings.firstTurnWaitMs : s.settings.dropDelayMs;
    const bool stopped = !(Flags() & kNetPaused) && !s.hooks.clockRuns();
    // The factor of 100 here is a hundredth of the one used for giving up: with a wait of 20,000
    // ms, the host is shown as awaited after 200 ms and the game is left after 20 seconds. A host
    // without a slot is shown as 254.
    if (now - s.lastContact > uint64_t(wait) * 100 && stopped && s.waitByte == 255) {
        const uint8_t slot = NetSlotOf(s.hostId);
        s.waitByte = slot < 16 ? slot : 254;
    }
    NetShowWaitState();
    // During a host migration its own wait applies instead. A paused game or one whose clock runs
    // is not left, however old the last contact is.
    const uint32_t giveUp = (Flags() & kNetMigration) ? s.settings.migrationWaitMs : wait;
    if (now - s.lastContact > uint64_t(giveUp) * 10000 && stopped) {
        if (s.hooks.leaveGame)
            s.hooks.leaveGame();
        return 0;
    }
    return 1;
}
