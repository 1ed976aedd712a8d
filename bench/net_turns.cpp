// One turn of the host at the turns-ahead limit with 15 players: every slot's command block arrives, the turn
// closes and runs, a packet is built (with its resend padding), and every client's progress report confirms the
// oldest turn, so that the queue stays 36 turns deep.
#include "net/net_services.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Message(int32_t kind, const std::vector<int32_t>& fields, const std::string& bytes = {})
{
    std::vector<uint8_t> out;
    int32_t used = 0;
    NetMessage m(out, used);
    m.Begin(kind);
    for (int32_t f : fields)
        m.I32(f);
    m.Bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    m.End();
    out.resize(size_t(used));
    return out;
}

void HostTurnOf15Slots(benchmark::State& state)
{
    CNetSession session;
    session.settings.runThread = false;
    session.play.reset();
    NetGameHooks& h = session.hooks;
    h.setClock = [](bool) {};
    h.clockRuns = [] { return true; };
    h.restartTickTiming = [] {};
    h.execute = [](const uint8_t*, int32_t, int32_t) {};
    h.cancelMode = [] {};
    h.setMessageText = [](const std::string&) {};
    h.showScriptMessage = [](const std::string&) {};
    session.ownId = 1;
    for (uint32_t id = 1; id <= 15; ++id) {
        NetPlayerEntry p;
        p.id = id;
        p.state = uint8_t(id - 1);
        session.players.push_back(p);
    }
    NetSessionFlags = 0;
    // Without a session start nothing installs the host's handlers, and every client message would be ignored.
    NetInstallRoleHandlers(NetHostHandlers());
    NetSetTicksPerTurn(5);
    NetStartLockstep(true);
    NetSessionFlags.fetch_and(~kNetTurnLimit);
    session.turns.clear();
    const std::string command(40, 'c');
    int32_t block = 1;
    auto oneTurn = [&](bool confirm) {
        for (uint32_t id = 2; id <= 15; ++id) {
            const std::vector<uint8_t> m = Message(block, {44}, command);
            NetDispatchPlayerMessage(m.data() + 4, uint32_t(m.size() - 4), id);
        }
        NetQueueCommand(command.data(), int32_t(command.size()));
        ++block;
        NetHostCloseTurn();
        NetHostRunTurn();
        std::vector<uint8_t> packet(8, 0);
        int32_t used = 8;
        NetHostBuildPacket(packet, used);
        benchmark::DoNotOptimize(packet.data());
        if (confirm) {
            const int32_t oldest = session.currentTurn - 1 - session.turnsAhead;
            for (uint32_t id = 2; id <= 15; ++id) {
                const std::vector<uint8_t> m = Message(kNetMsgProgress, {oldest, block - 1});
                NetDispatchPlayerMessage(m.data() + 4, uint32_t(m.size() - 4), id);
            }
        }
    };
    // Fill the queue up to the limit.
    while (session.currentTurn <= session.turnsAhead + 1)
        oneTurn(false);
    for (auto _ : state)
        oneTurn(true);
    state.counters["turns_held"] = double(session.turns.size()) / 15.0;
    NetSessionFlags = 0;
}
BENCHMARK(HostTurnOf15Slots)->Unit(benchmark::kMicrosecond);

} // namespace
