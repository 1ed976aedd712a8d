// The texts of the main online screen and its dialogs: the lists and buttons, the channel and game dialogs, the
// ladder and the user information.
#include "datakit.h"

// Appends the fixed English labels of the online screen to the caller's list as pairs of key and
// text. The table is walked from top to bottom, so the pairs arrive in the order written here,
// behind whatever the list already holds. Nothing is cleared or checked for duplicates: a second
// call with the same list adds every pair again.
void datakit::AddOnlineScreenTexts(std::vector<std::pair<std::string, std::string>>& pairs)
{
    // The array takes its size from its rows, so a new text needs just a new row. Some texts hold
    // several labels parted by semicolons, in the order their key names them: the five periods run
    // from "All time" to "Last month", so keep their number and order. Equal texts such as the two
    // "Cancel" rows stay under separate keys, so one can be reworded without the other.
    const std::pair<const char*, const char*> texts[] = {
        // The main screen.
        {"translateUsers_Channels_Games", "Users;Channels;Games"},
        {"translateBNDemoUser_s", "%s (demo)"},
        {"translateBattleNetNewChannel", "Channel"},
        {"translateBattleNetNewGame", "New game"},
        {"transtaleBattleNetWhisper", "Whisper"},
        {"translateBattleNetLadder", "Ladder"},
        {"translateBattleNetMonthLadder", "This month"},
        {"translateBattleNetWeekLadder", "This week"},
        {"translateBattleNetChannelBack", "Back"},
        // The channel and game dialogs.
        {"translateCreateChannelTitle", "Channel to enter or create:"},
        {"translateCreateChannelButtonCreate", "Enter"},
        {"translateCreateChannelButtonCancel", "Cancel"},
        {"translateCreateOrJoinGameGameTitle", "Game:"},
        {"translateCreateOrJoinGamePasswdTitle", "Password:"},
        {"translateCreateOrJoinGameButtonCreate", "Create"},
        {"translateCreateOrJoinGameButtonJoin", "Join"},
        {"translateCreateOrJoinGameButtonCancel", "Cancel"},
        // The ladder.
        {"translateDialogButtonClose", "Close"},
        {"translateBNLadderPos", "#"},
        {"translateBNLadderPlayer", "Player"},
        {"translateBNLadderPoints", "Points"},
        {"translateBNLadderGames", "Games"},
        {"translateBNLadderVictories", "Won"},
        {"translateBNLadderDefeats", "Lost"},
        {"translateBNLadderDisconnects", "Left"},
        {"translateBNLadderLastPlayed", "Last played"},
        {"translateBNStatisticTitleAll", "Ladder of all time"},
        {"translateBNStatisticTitleWeek", "Ladder of this week"},
        {"translateBNStatisticTitleMonth", "Ladder of this month"},
        {"translateBNStatisticTitlePrevWeek", "Ladder of last week"},
        {"translateBNStatisticTitlePrevMonth", "Ladder of last month"},
        // The user information.
        {"translateVantrelNetUserName", "Name"},
        {"translateVantrelNetUserStatus", "Where"},
        {"translateBNGameName", "Game"},
        {"translateBNStatistic", "Period"},
        {"translateBNStatisticAllWeekMonthPrevWeekPrevMonth", "All time;This week;This month;Last week;Last month"},
        {"translateBNNoStatistic", "No games yet"},
        {"translateLastPlayed", "Last played"},
        {"translateVictories", "Won"},
        {"translateDefeats", "Lost"},
        {"translateDisconects", "Left"},
        {"translatePosition", "Position"},
        {"translateRanks", "Rank"},
        {"translateUpdate", "Update"},
    };
    // The loop reads the rows by reference, and emplace_back builds a std::string from each
    // pointer, so neither half of a row may be null.
    for (const auto& [key, text] : texts)
        pairs.emplace_back(key, text);
}
