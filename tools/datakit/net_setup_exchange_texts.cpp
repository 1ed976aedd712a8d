// The texts of the exchange between the host's and the clients' setup screens.
#include "datakit.h"

void datakit::AddNetSetupExchangeTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    pairs.emplace_back("translateMultiplayerOtherVersion", "The host runs another version of the game.");
}
