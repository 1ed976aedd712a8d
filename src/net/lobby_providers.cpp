#include "foundation/array.h"
#include "foundation/platform_services.h"
#include "gameview/game_interface.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "online/online_services.h"
#include "platform/log.h"
#include "platform/process.h"

#include <cctype>

namespace {

constexpr const char* kLobbyKey = "Network\\DPLobby";
// A site is handed to the desktop's opener as one argument; this bounds what it is given.
constexpr size_t kMaxSiteLength = 2048;

// A value of the provider's subkey: the user key's, else the machine key's.
bool ReadProviderText(const RegistryKeyPair& keys, const char* name, std::string& out)
{
    return (keys.user.IsOpen() && keys.user.QueryString(name, out)) ||
           (keys.machine.IsOpen() && keys.machine.QueryString(name, out));
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::vector<NetLobbyProvider>& NetLobbyProviders()
{
    static std::vector<NetLobbyProvider> providers;
    return providers;
}

int32_t& NetChosenProvider()
{
    static int32_t chosen = -1;
    return chosen;
}

int32_t NetReadLobbyProviders()
{
    plat::Registry& registry = NetSettingsRegistry();
    std::vector<NetLobbyProvider>& providers = NetLobbyProviders();
    providers.clear();
    RegistryKeyPair lobby;
    if (!lobby.Open(kLobbyKey, registry))
        return 0;
    CStringArray names;
    lobby.ListSubkeys(names);
    for (int32_t i = 0; i < names.GetSize(); ++i) {
        const std::string name = names[i].c_str();
        RegistryKeyPair keys;
        keys.Open((std::string(kLobbyKey) + "\\" + name).c_str(), registry);
        // A provider that only the machine's settings name is not offered.
        if (!keys.user.IsOpen())
            continue;
        NetLobbyProvider provider;
        provider.name = name;
        if (!ReadProviderText(keys, "ProviderSite", provider.site))
            continue;
        std::string guid;
        if (ReadProviderText(keys, "ProviderGuid", guid) && guid.size() == 38 && guid.front() == '{' &&
            guid.back() == '}' && !plat::Guid::Parse(std::string_view(guid).substr(1, 36), provider.lobby))
            provider.lobby = plat::Guid{};
        providers.push_back(provider);
    }
    return int32_t(providers.size());
}

bool NetIsWebAddress(const std::string& site)
{
    if (site.size() > kMaxSiteLength)
        return false;
    const size_t scheme = StartsWithNoCase(site, "https://") ? 8 : StartsWithNoCase(site, "http://") ? 7 : 0;
    if (scheme == 0 || site.size() == scheme)
        return false;
    for (const char c : site)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

int32_t NetOpenProviderSite()
{
    const int32_t chosen = NetChosenProvider();
    const std::vector<NetLobbyProvider>& providers = NetLobbyProviders();
    if ((NetSessionFlags.load() & kNetLobbyConnection) || chosen < 0 || size_t(chosen) >= providers.size())
        return 1;
    if (!LoadShellEntryPoints())
        return 1;
    const std::string& site = providers[size_t(chosen)].site;
    // The site comes from the settings: only a web address goes to the opener, never through a shell.
    bool opened = false;
    if (NetIsWebAddress(site)) {
        std::string error;
        opened = plat::OpenWithDesktop(site, &error);
        if (!opened)
            plat::Log("The provider's site could not be opened: %s", error.c_str());
    } else {
        plat::Log("The provider's site is not a web address and is not opened");
    }
    FreeShellEntryPoints();
    return opened ? 1 : 0;
}

int32_t NetQuitLobbyGame()
{
    CGameInterface::RequestExit(1);
    return 1;
}

std::string NetGetLobbyConnection()
{
    // The session layer is never started by a lobby (it answers "not lobbied"), so there is no name to give.
    return {};
}

int32_t NetLobbyAskMessagesSupported()
{
    return 0;
}

int32_t NetLobbyReceiveMessages()
{
    // Draining a lobby that is not there fails at once, which ends the wait.
    return 1;
}
