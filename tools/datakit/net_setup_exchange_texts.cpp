// The texts of the exchange between the host's and the clients' setup screens.
#include "datakit.h"

// Appends its pairs one by one straight onto the caller's list, after whatever is there, without
// looking for a key that is already present. The list may reallocate as it grows, so references or
// iterators into it must not be kept across the call.
void datakit::AddNetSetupExchangeTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    pairs.emplace_back("translateMultiplayerOtherVersion", "The host runs another version of the game.");
    pairs.emplace_back("translateMultiplayerMissingFiles", "Files of this game are missing here.");
    pairs.emplace_back("translateMultiplayerNoPlayers", "Too few players are left to start the game.");
    pairs.emplace_back("translateMultiplayerStartSession", "The game starts.");
    pairs.emplace_back("translateMultiplayerStartFailed", "The game could not be started.");
    pairs.emplace_back("translateMultiplayerUpdate", "Download missing files");
    pairs.emplace_back("translateMultiplayerRecvStatus", "Receiving...");
    pairs.emplace_back("translateMultiplayerMaxPlayers", "Players:");
    pairs.emplace_back("translateMultiplayerSessionInfo", "The host sets up the game.");
    pairs.emplace_back("translateNetwork3StartSession", "Start");
    // This key and the next share a text but stay separate entries, so either can be reworded
    // alone.
    pairs.emplace_back("translateNetwork3Back", "Back");
    pairs.emplace_back("translateNetwork4Back", "Back");
}
