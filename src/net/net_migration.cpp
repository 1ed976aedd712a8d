// Host migration: the machine that becomes the host takes back its own unplayed commands and asks every client
// for the turns and commands it holds; each client answers; the new host merges the answers and lets the game
// go on once it has them all. A command is known by its sender's slot and block number, so that one that
// reaches the new host twice (in a turn another client ran and in its sender's pending list) runs once.
#include "net/net_services.h"

#include <algorithm>
#include <limits>

namespace {

CNetSession& NetMigrationS()
{
    return *NetSession();
}

uint32_t NetMigrationFlags()
{
    return NetSessionFlags.load();
}

// The first turn this machine decides or hands over itself.
int32_t FirstOpenTurn()
{
    CNetSession& s = NetMigrationS();
    return s.ticksLeft > 1 || !s.hooks.clockRuns() ? s.currentTurn : s.currentTurn + 1;
}

// Turn entries from the run position on with a turn of `from` or later leave the queue; this machine's own
// commands go back into the pending list by block number, the others are dropped.
void TakeBackTurns(size_t fromIndex, int32_t fromTurn)
{
    CNetSession& s = NetMigrationS();
    const uint8_t local = NetLocalSlot();
    std::vector<NetTurnEntry> mine;
    std::vector<NetTurnEntry> kept;
    for (size_t i = 0; i < s.turns.size(); ++i) {
        NetTurnEntry& e = s.turns[i];
        if (i >= fromIndex && NetEntryNumber(e.turn) >= fromTurn) {
            if ((e.slot & 0x0F) == local && !e.bytes.empty()) {
                NetTurnEntry back;
                back.turn = e.sequence;
                back.slot = local;
                back.bytes = std::move(e.bytes);
                mine.push_back(std::move(back));
            }
        } else {
            kept.push_back(std::move(e));
        }
    }
    s.turns = std::move(kept);
    // Pending entries lose their resend marks; the commands that came back join them in number order, and the
    // unnumbered ones follow with fresh numbers.
    std::vector<NetTurnEntry> numbered, fresh;
    for (NetTurnEntry& e : s.pending) {
        if (e.turn == kNetUnnumbered)
            fresh.push_back(std::move(e));
        else {
            e.turn = NetEntryNumber(e.turn);
            numbered.push_back(std::move(e));
        }
    }
    for (NetTurnEntry& e : mine)
        numbered.push_back(std::move(e));
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const NetTurnEntry& a, const NetTurnEntry& b) { return a.turn < b.turn; });
    int32_t next = s.nextSequence;
    for (const NetTurnEntry& e : numbered)
        next = std::max(next, e.turn + 1);
    s.nextSequence = next;
    // One block per command from here on: each gets a number of its own.
    for (NetTurnEntry& e : fresh)
        e.turn = s.nextSequence++;
    s.pending = std::move(numbered);
    for (NetTurnEntry& e : fresh)
        s.pending.push_back(std::move(e));
}

int32_t FirstPendingNumber()
{
    CNetSession& s = NetMigrationS();
    return s.pending.empty() ? s.nextSequence : s.pending.front().turn;
}

bool TurnHolds(int32_t slot, int32_t sequence)
{
    for (const NetTurnEntry& e : NetMigrationS().turns)
        if ((e.slot & 0x0F) == slot && e.sequence == sequence && !e.bytes.empty())
            return true;
    return false;
}

void SendToAll(const std::vector<uint8_t>& packet, int32_t used, plat::NetId to)
{
    CNetSession& s = NetMigrationS();
    if (s.play && used > 0)
        s.play->SendEx(s.ownId, to, plat::kNetSendGuaranteed, packet.data(), uint32_t(used), 0, 0, nullptr);
}

void FinishMigration()
{
    CNetSession& s = NetMigrationS();
    std::vector<uint8_t> packet;
    int32_t used = 0;
    NetMessage out(packet, used);
    out.Begin(kNetMsgControl);
    out.I32(kNetCtlMigrationDone);
    out.I32(s.currentTurn);
    out.End();
    SendToAll(packet, used, plat::kNetIdSystem);
    NetSessionFlags.fetch_and(~(kNetMigration | kNetAwaitTurnData));
    s.lastContact = NetFileTimeNow();
    s.waitByte = 255;
    NetShowWaitState();
    if (!(NetMigrationFlags() & kNetPaused))
        s.hooks.setClock(true);
}

} // namespace

int32_t NetBecomeHost()
{
    CNetSession& s = NetMigrationS();
    NetInstallRoleHandlers(NetHostHandlers());
    NetSessionFlags = (NetMigrationFlags() & ~(kNetStateBits | kNetTurnLimit | kNetLimitReached)) | 0xCu | kNetMigration;
    s.hostGone = false;
    s.hostClaim = 0;
    NetShowWaitState();
    s.hooks.refreshPauseText();
    s.lastContact = NetFileTimeNow();
    if (s.departedHostSlot < 16) {
        const uint8_t departed = s.departedHostSlot;
        s.departedHostSlot = 255;
        NetHostOnTimeout(departed);
    }
    const int32_t first = FirstOpenTurn();
    TakeBackTurns(size_t(std::max(s.runPosition, 0)), first);
    const uint8_t local = NetLocalSlot();
    for (NetTurnEntry& e : s.turns)
        e.confirmed = uint16_t(s.absentSlots | (local < 16 ? 1u << local : 0u));
    // Turns before the first open one that ran here stay as sent; the run position counts turns again.
    for (int32_t c = 0; c < 16; ++c)
        s.slots[c] = (s.absentSlots & (1u << c)) ? 0 : kNetUnnumbered;
    if (local < 16)
        s.slots[local] = FirstPendingNumber();
    s.runPosition = s.currentTurn;
    // Entries of turns this machine ran are confirmed by it; the clients' progress confirms the rest.
    s.turns.erase(std::remove_if(s.turns.begin(), s.turns.end(), [](const NetTurnEntry& e) { return e.confirmed == 0xFFFF; }),
                  s.turns.end());
    const uint16_t everybody = uint16_t(s.absentSlots | (local < 16 ? 1u << local : 0u));
    if (everybody == 0xFFFF) {
        s.waitByte = 255;
        NetSessionFlags.fetch_and(~kNetMigration);
        NetShowWaitState();
        s.hooks.setClock(true);
        NetShowScriptMessageIfDue();
        return 1;
    }
    NetSessionFlags.fetch_or(kNetAwaitTurnData);
    s.hostId = s.ownId;
    std::vector<uint8_t> packet;
    int32_t used = 0;
    NetMessage out(packet, used);
    out.Begin(kNetMsgControl);
    out.I32(kNetCtlTurnDataWanted);
    out.I32(first);
    out.End();
    SendToAll(packet, used, plat::kNetIdSystem);
    return 1;
}

int32_t NetSendTurnData(int32_t turn)
{
    CNetSession& s = NetMigrationS();
    s.lastContact = NetFileTimeNow();
    const int32_t own = FirstOpenTurn();
    const size_t runIndex = size_t(std::clamp<int32_t>(s.runPosition, 0, int32_t(s.turns.size())));
    // The turns this machine ran from the requested one on, which the new host may lack.
    std::vector<uint8_t> packet;
    int32_t used = 0;
    NetMessage out(packet, used);
    out.Begin(kNetMsgControl);
    out.I32(kNetCtlTurnData);
    if (turn < own) {
        for (size_t i = 0; i < runIndex;) {
            const int32_t t = NetEntryNumber(s.turns[i].turn);
            size_t j = i + 1;
            while (j < runIndex && NetEntryNumber(s.turns[j].turn) == t)
                ++j;
            if (t >= turn)
                NetWriteTurnBlock(out, s.turns, i, j, false);
            i = j;
        }
    }
    out.I32(8);
    out.I32(-1);
    // Every turn from the run position on is the new host's to decide again.
    TakeBackTurns(runIndex, std::numeric_limits<int32_t>::min());
    out.I32(FirstPendingNumber());
    for (const NetTurnEntry& e : s.pending) {
        out.I32(4 + int32_t(e.bytes.size()));
        out.Bytes(e.bytes.data(), e.bytes.size());
    }
    out.End();
    SendToAll(packet, used, s.hostId);
    return 1;
}

int32_t NetMergeTurnData(const uint8_t* data, uint32_t size, int32_t slot)
{
    CNetSession& s = NetMigrationS();
    if (slot < 0 || slot >= 16)
        return 0;
    NetReader in(data, size);
    // Check the whole message before anything changes.
    {
        NetReader check(data, size);
        for (;;) {
            const int32_t length = check.I32();
            const int32_t turn = check.I32();
            if (!check.Ok() || length < 8 || size_t(length - 8) > check.Left() || turn > kNetMaxNumber)
                return ++s.droppedMessages, 0;
            if (length == 8 && turn == -1)
                break;
            NetReader entries(check.Bytes(size_t(length - 8)), size_t(length - 8));
            while (entries.Left() > 0) {
                const int32_t l = entries.I32();
                const int32_t sequence = entries.I32();
                if (l < 9 || sequence > kNetMaxNumber || !entries.Bytes(size_t(l - 8)))
                    return ++s.droppedMessages, 0;
            }
        }
        // The sender's pending commands are numbered on from its first number, one each.
        const int32_t first = check.I32();
        int32_t pending = 0;
        while (check.Ok() && check.Left() > 0) {
            const int32_t l = check.I32();
            if (l < 5 || !check.Bytes(size_t(l - 4)))
                return ++s.droppedMessages, 0;
            ++pending;
        }
        if (!check.Ok() || first > kNetMaxNumber - pending)
            return ++s.droppedMessages, 0;
    }
    const uint16_t sentBy = uint16_t(s.absentSlots | (1u << slot));
    for (;;) {
        const int32_t length = in.I32();
        const int32_t turn = in.I32();
        if (length == 8 && turn == -1)
            break;
        NetReader entries(in.Bytes(size_t(length - 8)), size_t(length - 8));
        const NetTurnBlockResult r = NetInsertTurnBlock(turn, entries, sentBy, [&](const NetTurnEntry& e) {
            // The command has run: its sender's pending copy goes, and that sender's numbering moves past it.
            const uint8_t from = e.slot & 0x0F;
            if (e.bytes.empty() || s.slots[from] == kNetUnnumbered || s.slots[from] == 0)
                return;
            auto copy = std::find_if(s.pending.begin(), s.pending.end(), [&](const NetTurnEntry& p) {
                return (p.slot & 0x0F) == from && p.turn == e.sequence;
            });
            if (copy != s.pending.end())
                s.pending.erase(copy);
            s.slots[from] = std::max(s.slots[from], e.sequence + 1);
        });
        if (r == NetTurnBlockResult::Inserted)
            s.currentTurn = std::max(s.currentTurn, turn + 1);
    }
    // The sender's own pending commands, numbered on from its first pending number; ones that a held turn already
    // carries are not taken again.
    int32_t number = in.I32();
    s.slots[slot] = number;
    while (in.Left() > 0) {
        const int32_t l = in.I32();
        const uint8_t* bytes = in.Bytes(size_t(l - 4));
        if (TurnHolds(slot, number)) {
            if (s.slots[slot] == number)
                s.slots[slot] = number + 1;
        } else {
            NetTurnEntry e;
            e.turn = number;
            e.slot = uint8_t(slot);
            e.bytes.assign(bytes, bytes + (l - 4));
            s.pending.push_back(std::move(e));
        }
        ++number;
    }
    for (int32_t c = 0; c < 16; ++c)
        if (s.slots[c] == kNetUnnumbered)
            return 1;
    FinishMigration();
    return 1;
}
