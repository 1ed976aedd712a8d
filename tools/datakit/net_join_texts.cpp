// The texts of the network screens before a game's set-up: the connection choice, the session list and the wait
// for a lobby.
#include "datakit.h"

// Appends fixed key and text pairs to the end of the caller's list, in table order. What the list
// already holds stays as it is, and no key is checked against it, so a key added elsewhere too
// would stand in the list twice.
void datakit::AddNetJoinTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    // The array takes its length from its rows, so a new row needs no count changed.
    const std::pair<const char*, const char*> texts[] = {
        {"translateMainMenuMultiplayer", "Multiplayer"},
        {"translateNetworkSelectProvider", "Connection"},
        {"translateNetworkIPAddress", "Address"},
        {"translateNetworkModems", "Modem"},
        {"translateNetworkPhoneNumber", "Phone number"},
        {"translateNetworkSerialPort", "Port"},
        {"translateNetworkBaudRate", "Baud rate"},
        {"translateNetworkInitialize", "Connect"},
        {"translateNetworkBack", "Back"},
        {"translateListenForConnection", "(host a game)"},
        {"translateReceiveCall", "(answer a call)"},
        {"translateBattleNet", "Online service"},
        {"translateNetwork2AvailableSessions", "Games"},
        {"translateNetwork2NewSession", "New game"},
        {"translateNetwork2Password", "Password"},
        {"translateNetwork2CreateNewSession", "Create"},
        {"translateNetwork2Join", "Join"},
        {"translateNetwork2Back", "Back"},
        {"translateMultiplayerWrongPassword", "The password is wrong."},
        {"translateBattleNetConnectingToServer", "Connecting..."},
    };
    // Each literal is copied into a std::string here, so the pairs outlive the local table.
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
