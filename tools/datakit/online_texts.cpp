// The texts of the online service's lines: what the chat shows of the server's lines, its error codes and where
// a user is.
#include "datakit.h"

// Appends two sets of fixed English texts to lists of key and text: one for the chat lines, errors
// and whereabouts of users, one for connecting, logging in and choosing a server. Each function
// copies its own local table to the end of the list it is given and shares no state with the
// other. Either can therefore run first or alone; with one list for both, the order of the calls
// just sets the order of the pairs.
void datakit::AddOnlineTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    // The %s and %d marks are printf-style places for values, so their number, kind and order are
    // part of each text's contract. With 12, 100, 3, 20 and 5 the counts line reads "Players: 12
    // of 100, games: 3 of 20, channels: 5". The key is no full guide to them:
    // translateBNUser_sLeftChannelJoinGame has one _s but its text takes two strings, the user and
    // then the game, and translateBNOwnerEnterChannel has no _s but takes one.
    const std::pair<const char*, const char*> texts[] = {
        {"translateBNAdmin_SendMessage_s", "Administrator: %s"},
        {"translateBNError_BadGameGUID", "The game belongs to another version of the program."},
        {"translateBNError_CannotCreateGame_s", "The game %s could not be created."},
        {"translateBNError_CannotJoinGame_s", "The game %s could not be joined."},
        {"translateBNError_Game_sAlreadyExist", "A game named %s exists already."},
        {"translateBNError_Game_sNotExist", "There is no game named %s."},
        {"translateBNError_InvalidChannelName_s", "%s is not a valid channel name."},
        {"translateBNError_InvalidGameName_s", "%s is not a valid game name."},
        {"translateBNError_InvalidPasswordForGame_s", "Wrong password for the game %s."},
        {"translateBNError_NotSufficientPermissionsForChannel_s", "You may not enter the channel %s."},
        {"translateBNError_NotSufficientPermissionsForGame_s", "You may not join the game %s."},
        {"translateBNError_sNotAvailable", "%s is not available."},
        {"translateBNError_sNotExist", "%s does not exist."},
        {"translateBNError_sNotLoggedIn", "%s is not logged in."},
        {"translateBNError_sNotSufficientPermissions", "%s: you may not do that."},
        {"translateBNOwnerEnterChannel", "You entered the channel as %s."},
        {"translateBNPlayers_d_dGames_d_dChannels_d", "Players: %d of %d, games: %d of %d, channels: %d"},
        {"translateBNServer_sChannel_s2", "%s - %s"},
        {"translateBNUser_sEnterChannel", "%s entered the channel."},
        {"translateBNUser_sLeftChannel", "%s left the channel."},
        {"translateBNUser_sLeftChannelJoinChannel", "%s left for the channel %s."},
        {"translateBNUser_sLeftChannelJoinGame", "%s left to play %s."},
        {"translateBNUser_sSendMessage_s", "%s: %s"},
        {"translateBNUser_sWhisperMessageFrom_s", "%s whispers: %s"},
        {"translateBNUser_sWhisperMessageTo_s", "To %s: %s"},
        {"translateInGame_s", "In the game %s"},
        {"translateNotLoggedIn", "Not logged in"},
        {"translateOnChannel_s", "In the channel %s"},
        {"translatePlaying_s", "Playing %s"},
    };
    // The marks are copied unfilled, as plain characters. Growing the vector may move its
    // elements, so references into it from before the call may no longer hold.
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}

// The texts of the connection to the service: the connecting screen, the language the hello names, the login
// screen and the server choice.
void datakit::AddOnlineConnectionTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    // None of these texts takes a value, so they have no % marks. "Male;Female" is one text with
    // two labels, in the order of the M and F in its key. "Back" stands under three keys, one for
    // each screen.
    const std::pair<const char*, const char*> texts[] = {
        {"translateBattleNetBack", "Back"},
        {"translateBattleNetSearchingForFastestServer", "Looking for the fastest server..."},
        {"translateLanguageVersion", "English"},
        // The login screen.
        {"translateAdditionalInformation", "About you (optional)"},
        {"translateAge", "Age"},
        {"translateBattleNetLogin", "Log in"},
        {"translateBattleNetLoginBack", "Back"},
        {"translateBattleNetLoginExistingAccount", "I have an account"},
        {"translateBattleNetLoginNewAccount", "New account"},
        {"translateBattleNetName", "Name"},
        {"translateBattleNetPass", "Password"},
        {"translateBattleNetRetypePass", "Password again"},
        {"translateBattleNetSimilarNames", "Names still free:"},
        {"translateDescription", "About me"},
        {"translateEmailAddress", "E-mail"},
        {"translateGender", "Gender"},
        {"translateICQNumber", "ICQ number"},
        {"translateLocation", "Location"},
        {"translateM_F", "Male;Female"},
        // The server choice.
        {"translateAddBNServerButton", "Add"},
        {"translateDeleteBNServer", "Delete"},
        {"translateSelectBNChooseFastest", "The fastest server"},
        {"translateSelectBNServerAddress", "Address"},
        {"translateSelectBNServerBack", "Back"},
        {"translateSelectBNServerButton", "Connect"},
        {"translateSelectBNServerName", "Server"},
        {"translateSelectBNServerTitle", "Choose a server of the online service"},
    };
    // The strings made here are the list's own copies, so they outlast the local table, which ends
    // with the function.
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
