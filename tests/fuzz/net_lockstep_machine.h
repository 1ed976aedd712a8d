// A session object for the network fuzz targets: no network, four players in slots 0 to 3, quiet hooks, the
// lockstep state of a game's start in the role asked for.
#pragma once
#include "net/net_services.h"

#include <memory>

inline CNetSession& FuzzNetSession(bool hosting)
{
    static std::unique_ptr<CNetSession> session;
    if (!session) {
        session = std::make_unique<CNetSession>();
        session->settings.runThread = false;
        session->settings.closeLingerMs = 0;
        session->settings.closeDrainLimitMs = 0;
        NetGameHooks& h = session->hooks;
        h.setClock = [](bool) {};
        h.clockRuns = [] { return true; };
        h.adjustTickPeriod = [](int32_t, int32_t) {};
        h.restartTickTiming = [] {};
        h.execute = [](const uint8_t*, int32_t, int32_t) {};
        h.cancelMode = [] {};
        h.refreshPauseText = [] {};
        h.queuePlayerLeft = [](int32_t) {};
        h.setMessageText = [](const std::string&) {};
        h.leaveGame = [] {};
        h.showScriptMessage = [](const std::string&) {};
        h.ticksOverdue = [] { return 0; };
        h.sleep = [](uint32_t) {};
    }
    NetMakeCurrent(session.get());
    CNetSession& s = *session;
    s.play.reset(); // nothing is sent anywhere
    s.ownId = hosting ? 1 : 2;
    s.hostId = 1;
    s.players.clear();
    for (uint32_t id = 1; id <= 4; ++id) {
        NetPlayerEntry p;
        p.id = id;
        p.state = uint8_t(id - 1);
        s.players.push_back(p);
    }
    s.handlers = hosting ? NetHostHandlers() : NetClientHandlers();
    s.droppedMessages = 0;
    s.transfers.clear();
    NetSessionFlags = 0;
    NetSetTicksPerTurn(5);
    NetStartLockstep(hosting);
    return s;
}
