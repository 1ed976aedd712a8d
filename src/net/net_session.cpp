#include "net/net_services.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"

std::atomic<uint32_t> NetSessionFlags{0};

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the console's bit-flag entry edits the flags word in place");

CNetSession*& CurrentSession()
{
    static CNetSession* session = nullptr;
    return session;
}

struct Tuning
{
    int32_t up = 50;
    int32_t down = -25;
    int32_t up1 = 300;
    int32_t down1 = 200;
};

Tuning& TickTuning()
{
    static Tuning tuning;
    return tuning;
}

int32_t NetworkInfo(int32_t)
{
    CNetSession* s = NetSession();
    if (!s)
        return 0;
    TheConsole().Print("flags %08X players %d pending %d turns %d turn %d\n", NetSessionFlags.load(),
                       int(s->players.size()), int(s->pending.size()), int(s->turns.size()), s->currentTurn);
    return 1;
}

bool RegisterNetworkConsoleEntries()
{
    auto* flags = reinterpret_cast<uint32_t*>(&NetSessionFlags);
    Tuning& t = TickTuning();
    return CConsoleEntry::InitDwordVar("Network.Sync", flags).SetBitMask(kNetSync).Register() &&
           CConsoleEntry::InitIntVar("Network.Up", &t.up).Register() &&
           CConsoleEntry::InitIntVar("Network.Down", &t.down).Register() &&
           CConsoleEntry::InitIntVar("Network.Up1", &t.up1).Register() &&
           CConsoleEntry::InitIntVar("Network.Down1", &t.down1).Register() &&
           CConsoleEntry::InitCommandIntInt("Network.Info", NetworkInfo).Register();
}

const bool registered = RegisterNetworkConsoleEntries();

} // namespace

CNetSession::CNetSession()
{
    CurrentSession() = this;
    NetCreateObjects();
}

CNetSession::~CNetSession()
{
    NetEndSession(1);
    if (retiredThread)
        retiredThread->Wait();
    if (CurrentSession() == this)
        CurrentSession() = nullptr;
}

CNetSession* NetSession()
{
    return CurrentSession();
}

bool NetCreateObjects()
{
    CNetSession* s = NetSession();
    if (!s)
        return false;
    s->lobby = true;
    s->play = std::make_unique<plat::NetPlay>();
    if (s->play->GetConnectionSettings() == plat::NetResult::BufferTooSmall)
        NetSessionFlags.fetch_or(kNetLobbyConnection);
    else
        NetSessionFlags.fetch_and(~kNetLobbyConnection);
    s->play->InitializeConnection(s->connectionAddress, s->connectionPort);
    return true;
}

void NetSetConnection(const std::string& address, uint16_t port)
{
    CNetSession* s = NetSession();
    if (!s)
        return;
    s->connectionAddress = address;
    s->connectionPort = port;
    if (s->play)
        s->play->InitializeConnection(address, port);
}

uint64_t NetFileTimeNow()
{
    // FILETIME counts from 1601; only differences matter here, so any fixed origin serves.
    constexpr uint64_t kOrigin = 116444736000000000ull;
    return kOrigin + plat::NetClockMs() * 10000ull;
}
