/*
 * Keeps the pointer to the current session object, through which the functions here find the state
 * they work on. Constructing a session makes it current and creates its session-layer object;
 * destroying it ends the session and leaves no pointer to it behind. Static initialisation
 * registers the console entries.
 */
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

int32_t NetworkInfo(int32_t detail)
{
    return NetPrintInfo(detail);
}

bool RegisterNetworkConsoleEntries()
{
    auto* flags = reinterpret_cast<uint32_t*>(&NetSessionFlags);
    NetTickTuning& t = NetTuning();
    return CConsoleEntry::InitDwordVar("Network.Sync", flags).SetBitMask(kNetSync).Register() &&
           CConsoleEntry::InitIntVar("Network.Up", &t.up).Register() &&
           CConsoleEntry::InitIntVar("Network.Down", &t.down).Register() &&
           CConsoleEntry::InitIntVar("Network.Up1", &t.up1).Register() &&
           CConsoleEntry::InitIntVar("Network.Down1", &t.down1).Register() &&
           CConsoleEntry::InitCommandIntInt("Network.Info", NetworkInfo).Register();
}

const bool registered = RegisterNetworkConsoleEntries();

} // namespace

CNetSession::CNetSession() : hooks(NetDefaultGameHooks())
{
    // Set first, because NetCreateObjects finds its session through NetSession() and returns false
    // without one.
    CurrentSession() = this;
    NetCreateObjects();
}

CNetSession::~CNetSession()
{
    CNetSession* current = CurrentSession();
    // NetEndSession takes no session argument, so this object is made current for the call; a
    // different one that was current is put back afterwards.
    CurrentSession() = this;
    NetEndSession(1);
    if (current != this)
        CurrentSession() = current;
    // A thread that is still unwinding must finish before the members are destroyed.
    if (retiredThread)
        retiredThread->Wait();
    if (CurrentSession() == this)
        CurrentSession() = nullptr;
}

void NetMakeCurrent(CNetSession* session)
{
    CurrentSession() = session;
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
    // The stored values serve the next NetCreateObjects; a session-layer object that already
    // exists gets them now.
    if (s->play)
        s->play->InitializeConnection(address, port);
}

uint64_t NetFileTimeNow()
{
    // FILETIME counts from 1601; only differences matter here, so any fixed origin serves.
    constexpr uint64_t kOrigin = 116444736000000000ull;
    // One millisecond is 10000 units of 100 ns, so 1500 ms on the clock adds 15000000.
    return kOrigin + plat::NetClockMs() * 10000ull;
}
