// A game found through the online service: the main screen's timer finishes hosting or joining the session that
// the server's "plays" or "playc" line started, one attempt per tick; the host announces the game as it starts
// and once it has run a while; the local player's result goes back to the service, then the player to the
// channel. The announcement and the result come from the tick thread and only queue lines.
#include "online/online_services.h"

#include "ai/ai_player.h"
#include "foundation/guid_text.h"
#include "gameview/game_view.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "panels/format_text.h"
#include "platform/log.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/dialog.h"

namespace {

constexpr uint32_t kOnlineGameOpenCreate = plat::kNetOpenCreate | plat::kNetOpenReturnStatus;
constexpr uint32_t kOnlineGameOpenJoin = plat::kNetOpenJoin | plat::kNetOpenReturnStatus;
constexpr uint32_t kOnlineGameEnumFlags =
    plat::kNetEnumAsync | plat::kNetEnumReturnStatus | plat::kNetEnumPasswordRequired | plat::kNetEnumAvailable;
constexpr uint64_t kOnlineGameJoinTimeout = 300000000; // 30 s in FILETIME units
constexpr uint32_t kOnlineGameLobby = 0x800000;
constexpr int32_t kOnlineGameNetworkMode = 2;

void OnlineGameSetState(uint32_t state)
{
    NetSessionFlags = (NetSessionFlags.load() & ~kNetStateBits) | state;
}

std::string OnlineGameQuoted(const std::string& text)
{
    return "\"" + OnlineEscapeBounded(text, 3 * kOnlineMaxField) + "\"";
}

std::string OnlineGameStamp()
{
    return "\"" + GuidToString(LookUpProgramStamp()) + "\"";
}

std::string OnlineGameGuid()
{
    return "\"" + GuidToString(NetSessionScreen().searchGuid) + "\"";
}

std::string OnlineGameName()
{
    CNetSession* s = NetSession();
    return s ? s->sessionName : std::string();
}

void OnlineGameHostStep(CDialog* dialog, CNetSession& s)
{
    NetSessionScreenState& screen = NetSessionScreen();
    screen.desc.password = screen.gamePassword;
    const plat::NetResult r = s.play->Open(screen.desc, kOnlineGameOpenCreate);
    screen.desc.password.clear();
    if (r == plat::NetResult::Connecting)
        return;
    if (r == plat::NetResult::Ok && NetStartSession(1)) {
        plat::NetSessionDesc made;
        s.play->GetSessionDesc(made);
        screen.searchGuid = made.instance;
        OnlineGameSetState(4);
        dialog->SendMessage(kMsgCommand, kOnlineHostScreen, 0);
        return;
    }
    s.play->Close();
    if (OnlineGetMainScreen()) {
        CString text;
        FormatTranslatedPrintf(text, "translateBNError_CannotCreateGame_s", {s.sessionName.c_str()});
        OnlineAddChatText(text.c_str());
    }
    OnlineSendLine("/nop");
    OnlineGameSetState(0);
}

void OnlineGameJoinStep(CDialog* dialog, CNetSession& s)
{
    NetSessionScreenState& screen = NetSessionScreen();
    if (screen.searchStamp != 0) {
        const plat::NetResult e = s.play->EnumSessions(
            screen.desc, 0, [](const plat::NetSessionDesc* seen) { return OnlineFindSessionCallback(seen) != 0; },
            kOnlineGameEnumFlags);
        // The session layer answers Connecting until a host answers; a host that never does must not keep the
        // screen waiting forever, so the time limit holds then too.
        if (e == plat::NetResult::Connecting && NetFileTimeNow() - screen.searchStamp <= kOnlineGameJoinTimeout)
            return;
        if (e != plat::NetResult::Ok && e != plat::NetResult::Connecting) {
            plat::Log("online: looking for the game failed (%d)", int(e));
            s.play->Close();
            OnlineGameSetState(0);
            return;
        }
    }
    if (screen.searchStamp != 0) {
        if (NetFileTimeNow() - screen.searchStamp > kOnlineGameJoinTimeout) {
            plat::Log("online: the game to join was not seen within 30 s");
            s.play->Close();
            OnlineGameSetState(0);
        }
        return;
    }
    screen.desc.password = screen.gamePassword;
    const plat::NetResult r = s.play->Open(screen.desc, kOnlineGameOpenJoin);
    screen.desc.password.clear();
    if (r == plat::NetResult::Connecting)
        return;
    if (r == plat::NetResult::Ok && NetStartSession(0)) {
        OnlineGameSetState(5);
        dialog->SendMessage(kMsgCommand, kOnlineClientScreen, 0);
        return;
    }
    plat::Log("online: joining the game failed (%d)", int(r));
    s.play->Close();
    OnlineGameSetState(0);
}

} // namespace

void OnlineSessionStep(CDialog* dialog)
{
    CNetSession* s = NetSession();
    if (!dialog || !s || !s->play)
        return;
    const uint32_t state = NetSessionFlags.load() & kNetStateBits;
    if (state == 2)
        OnlineGameHostStep(dialog, *s);
    else if (state == 3)
        OnlineGameJoinStep(dialog, *s);
}

void OnlineLogLine(const std::string& line)
{
    // Only the game's lines are worth a trace, and of them only the keyword and the game: never a password.
    if (line.compare(0, 5, "/play") != 0 && line != "/nop")
        return;
    std::string rest = line;
    const std::string keyword = OnlineParseArgument(rest, false);
    OnlineParseArgument(rest, false);
    const std::string game = OnlineParseArgument(rest, false);
    plat::Log("online: %s for the game \"%s\"", keyword.substr(0, 8).c_str(), game.substr(0, 64).c_str());
}

int32_t OnlineFindSessionCallback(const plat::NetSessionDesc* desc)
{
    if (!desc)
        return 0;
    if (desc->instance == NetSessionScreen().searchGuid)
        NetSessionScreen().searchStamp = 0;
    return 1;
}

int32_t OnlineAnnounceGame(int32_t running)
{
    if (running == 1) {
        const CGameView* view = GetSessionTables().gameView;
        const CWorldPlayer* player = view ? view->GetCurrentPlayer() : nullptr;
        const CAIPlayer* controller = player ? player->GetController() : nullptr;
        if (!controller || !(controller->controls & CAIPlayer::kSendOnlineResult))
            return 1;
    }
    const uint32_t flags = NetSessionFlags.load();
    if (flags & kNetOnlineGame) {
        if (running == 1)
            return OnlineSendLine("/playi " + OnlineGameStamp() + " " + OnlineGameQuoted(OnlineGameName()) + " " +
                                  OnlineGameQuoted(NetSessionScreen().gamePassword) + " " + OnlineGameGuid());
        return OnlineSendLine("/plays " + OnlineGameStamp() + " " + OnlineGameQuoted(OnlineGameName()) + " " +
                              OnlineGameGuid());
    }
    // No outside lobby software exists to tell, so its notification object can never be made.
    if (flags & kOnlineGameLobby)
        return 0;
    return 1;
}

int32_t& OnlinePendingGameResult()
{
    static int32_t result = -1;
    return result;
}

int32_t OnlineSendGameResult(int32_t result)
{
    OnlinePendingGameResult() = result < 0 ? -1 : result ? 1 : 0;
    const uint32_t flags = NetSessionFlags.load();
    const uint32_t state = flags & kNetStateBits;
    if (GetSessionTables().gameMode != kOnlineGameNetworkMode || (state != 0xC && state != 0xD) ||
        !(flags & kNetOnlineGame))
        return 0;
    if (result == 0 || result == 1) {
        const std::string line = std::string("/play") + (result == 1 ? 'v' : 'd') + " " + OnlineGameStamp() + " " +
                                 OnlineGameQuoted(OnlineGameName()) + " " +
                                 OnlineGameQuoted(NetSessionScreen().gamePassword) + " " + OnlineGameGuid();
        if (!OnlineSendLine(line))
            return 0;
    }
    return OnlineReturnToChannel();
}

int32_t OnlineAnnounceSetupScreen(int32_t hosting)
{
    return OnlineSendLine(std::string(hosting ? "/plays " : "/playc ") + OnlineGameStamp() + " " +
                          OnlineGameQuoted(OnlineGameName()) + " " + OnlineGameGuid());
}

int32_t OnlineReturnToChannel()
{
    return OnlineSendLine("/join " + OnlineGameQuoted(OnlineSession().channel));
}
