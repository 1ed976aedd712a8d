// The list of the service's servers kept in the settings: each server's name and address in double quotes, one
// after the other, escaped so that neither holds a quote.
#include "online/online_services.h"

#include "net/net_connection.h"
#include "net/net_services.h"
#include "shell/settings_keys.h"

namespace {

constexpr const char* kServerListKey = "Network\\VantrelNet";
constexpr const char* kServerListValue = "AddressIP";
constexpr const char* kServicePortValue = "Port";

} // namespace

// Pairs follow each other without a separator: names A and B with addresses h1 and h2 give
// "A""h1""B""h2". The name comes first in the text although the addresses come first in the
// parameters. Entries beyond the shorter array are left out.
std::string OnlineServerListText(const std::vector<std::string>& addresses, const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < addresses.size(); ++i)
        text += "\"" + NetEscapeText(names[i], kNetEscapeQuoted) + "\"\"" +
                NetEscapeText(addresses[i], kNetEscapeQuoted) + "\"";
    return text;
}

int32_t OnlineParseServerList(const std::string& text, std::vector<std::string>& addresses,
                              std::vector<std::string>& names)
{
    addresses.clear();
    names.clear();
    std::string rest = text;
    while (!rest.empty()) {
        // The loop relies on each call taking its argument off the front of rest, so the name must
        // be read before the address. An empty name ends the list, and whatever follows it is not
        // read.
        const std::string name = OnlineParseArgument(rest, false);
        if (name.empty())
            break;
        names.push_back(name);
        addresses.push_back(OnlineParseArgument(rest, false));
    }
    return int32_t(names.size());
}

int32_t OnlineReadServerList(std::vector<std::string>& addresses, std::vector<std::string>& names)
{
    addresses.clear();
    names.clear();
    RegistryKeyPair keys;
    OpenSettingsPair(keys, kServerListKey, NetSettingsRegistry());
    std::string text;
    // Fewer than two characters cannot hold even one pair of quotes and count as no list; both
    // arrays are already empty then.
    if (!QuerySettingString(keys, kServerListValue, text) || text.size() < 2)
        return 0;
    return OnlineParseServerList(text, addresses, names);
}

int32_t OnlineWriteServerList(const std::vector<std::string>& addresses, const std::vector<std::string>& names)
{
    RegistryKeyPair keys;
    OpenSettingsPair(keys, kServerListKey, NetSettingsRegistry());
    // Only the user's key is written, and only when it is open; the result is 1 either way.
    if (keys.user.IsOpen())
        keys.user.SetString(kServerListValue, OnlineServerListText(addresses, names));
    return 1;
}

int32_t OnlineStoreServerList(const std::string& text)
{
    RegistryKeyPair keys;
    OpenSettingsPair(keys, kServerListKey, NetSettingsRegistry());
    std::string stored;
    if (!QuerySettingString(keys, kServerListValue, stored))
        return 0;
    std::vector<std::string> addresses, names;
    OnlineParseServerList(stored, addresses, names);
    // The received pairs are read and left: the stored list stays as the player chose it.
    std::string rest = text;
    while (!rest.empty()) {
        // Dropping one character each round makes sure that the loop comes to an end.
        rest.erase(0, 1);
        OnlineParseArgument(rest, false);
        OnlineParseArgument(rest, false);
    }
    return OnlineWriteServerList(addresses, names);
}

uint16_t OnlineServicePort()
{
    RegistryKeyPair keys;
    OpenSettingsPair(keys, kServerListKey, NetSettingsRegistry());
    const uint32_t port = QuerySettingDword(keys, kServicePortValue, kOnlineDefaultPort);
    // The port must fit 16 bits: the cast would cut 75536 to 10000, so such a value gives the
    // default, as 0 does.
    return port != 0 && port <= 65535 ? uint16_t(port) : kOnlineDefaultPort;
}
