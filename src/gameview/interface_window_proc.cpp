// The one window procedure of the interface's windows: the front end's screens and the game's furniture.
#include "dialogs/briefing_screen.h"
#include "dialogs/options_dialog.h"
#include "dialogs/player_profile.h"
#include "foundation/file_system.h"
#include "foundation/platform_services.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/message_window.h"
#include "gameview/mission_dialog.h"
#include "net/net_connection.h"
#include "net/net_services.h"
#include "net/net_setup.h"
#include "online/online_services.h"
#include "panels/interface_panel.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"
#include "platform/window.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/campaign_services.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "sound/video_screen.h"
#include "ui/bitmap_font.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "world/world.h"

#include <string>
#include <utility>

namespace {

constexpr uint32_t kVersionStyle = 0x9000000Cu;
constexpr uint32_t kYesNo = 4;
constexpr int32_t kAnswerOk = 1;
constexpr int32_t kInterfaceWindowProcAnswerYes = 6;
constexpr int32_t kExitQuestionLook = 58;
constexpr int32_t kFirstExtraScreenCommand = 36;

// Accepted options may have switched the units page's tips on or off; there is no page outside a game.
void RebuildPanelToolTips()
{
    if (CInterfacePanel* panel = GetInterfacePanel())
        panel->RebuildToolTips();
}

// The procedures of the screens whose windows belong to other parts of the program (by screen number).
DialogProc ScreenProcedure(int32_t number)
{
    // A null answer means the screen has no procedure of its own, and FrontEndProc goes straight
    // on to the common handling.
    switch (number) {
    case 1:
        return PlayerScreenProc;
    case 3:
        return NetSetupScreenProc;
    case 4:
        return NetConnectionScreenProc;
    case 5:
        return NetSessionScreenProc;
    case 6:
    case 7:
        return NetGameScreenProc;
    case 8:
        return VideoScreenProc;
    case 10:
        return OnlineShowConnecting;
    case 11:
        return OnlineUserInfoScreen;
    case 14:
        return OnlineChooseServer;
    case 12:
        return OnlineMainScreen;
    case 15:
        return NetLobbyConnectScreenProc;
    default:
        return nullptr;
    }
}

bool VideoExists(const char* name)
{
    // The entry only receives the search result; the file itself is not opened here.
    CFileEntry entry;
    return CFileSystem::Global().FindFile(std::string("Video\\") + name + ".wd1", entry);
}

// The screen goes before the menu when both are open, so one window alone handles the timer's exit
// answer and scripted commands.
CDialog* FrontEndTarget()
{
    GameInterfaceData& d = InterfaceData();
    return d.windows[kWinScreen] ? d.windows[kWinScreen] : d.windows[kWinMenu];
}

CString VersionText()
{
    CString text;
    // A missing prefix falls back to fixed text, while a missing version or type is simply left
    // out.
    if (!TryTranslate(text, "translateVersionPrefix"))
        text = "ver ";
    CString version;
    if (GetProgramVersionText(version))
        text += version.c_str();
    CString type;
    if (TryTranslate(type, "translateVersionTypeInternal"))
        text += type.c_str();
    return text;
}

void AddVersionText(CDialog* menu)
{
    // The item's number marks the text as already present, so a repeated initialisation adds no
    // second one.
    if (menu->GetItem(kVersionItem))
        return;
    const CString text = VersionText();
    CScheme* look = GetInterfaceScheme(kLookStatic);
    const CSchemeState* s0 = look ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    // A rough size for when the look or its font is missing: 8 units a character and 16 high, so
    // 10 characters take 80 by 16.
    TextSize size{int32_t(text.GetLength()) * 8, 16};
    if (font)
        size = LayoutText(text.c_str(), 0, *font, -1);
    // The text stands on the bottom edge at the left: with a layout height of 600 and text 16 high
    // it runs from 584 to 600.
    const int32_t bottom = CGameInterface::GetLayoutHeight();
    auto* item = new CStatic;
    item->Create(text.c_str(), kVersionStyle, UiRect{0, bottom - size.height, size.width + 2, bottom}, menu,
                 kVersionItem, look);
    // Gives up the reference held since new; from here on the item is reached through the menu by
    // its number.
    item->Release();
}

void RemoveVersionText(CDialog* menu)
{
    if (CControl* item = menu ? menu->GetItem(kVersionItem) : nullptr)
        menu->RemoveItem(item);
}

void QuitProgram()
{
    plat::PostQuit(0);
}

// What a front-end window's end result starts.
void FrontEndEnded(int32_t result)
{
    // Read before another screen is shown, because both the missing race bits and the fallback at
    // the end need the screen being left.
    const int32_t current = FrontEndScreenCode();
    if (InterfaceFlags & kIfQuitAfterScreen) {
        QuitProgram();
        return;
    }
    // Results 0 to 255 are screen codes. One without race bits takes those of the current screen:
    // result 8 from screen 37 (32 + 5) becomes 40, screen 8 for race 1.
    if (result >= 0 && result <= 255) {
        if ((result & kScreenContextMask) == 0)
            result |= current & kScreenContextMask;
        ShowFrontEndScreen(result);
        return;
    }
    if (result == kFrontEndResultExit || result == kFrontEndResultLeave) {
        QuitProgram();
        return;
    }
    // A campaign or the editor that does not start, or a result no screen knows, leaves the screen as it was.
    if (!FrontEndMenuResult(result))
        ShowFrontEndScreen(current);
}

// A command of a front-end window: 1 when it was refused (nothing more happens).
bool RefusedCommand(int32_t command)
{
    // A command that leads to a side's intro (screen 8, the race from the command or else from the screen it
    // leaves) does nothing without the side's video.
    const int32_t code = FrontEndScreenCode();
    // Command 40 carries race 1 itself and needs VideoAUR. Command 8 given on screen 69 (64 + 5)
    // takes race 2 from there and needs VideoKOR. With race 0 there is no video to look for and
    // this test lets the command through.
    const int32_t context = (command & kScreenContextMask) != 0 ? command : code;
    const int32_t race = (context & kScreenContextMask) >> 5;
    static const char* const kRaceVideos[] = {"VideoAUR", "VideoKOR", "VideoSEL"};
    if (command < 256 && (command & kScreenNumberMask) == 8 && race >= 1 && race <= 3 &&
        !VideoExists(kRaceVideos[race - 1]))
        return true;
    // The three commands lie 32 apart, one for each race value 1 to 3 under the shift by 5. They
    // are refused until the profile lists at least one seen video.
    if ((command == kFirstExtraScreenCommand || command == 68 || command == 100) && PlayerProfile.seenVideos.empty())
        return true;
    return command == 153 && !VideoExists("credits");
}

// Offers a screen's messages to its own procedure first, then handles what menu and screen share.
// Commands end the window, its end result picks the next screen, and the timer collects the answer
// to the exit question.
int32_t FrontEndProc(CDialog* window, uint32_t message, int32_t first, int32_t second)
{
    GameInterfaceData& d = InterfaceData();
    const int32_t code = FrontEndScreenCode();
    const int32_t number = code & kScreenNumberMask;
    const bool isMenu = window == d.windows[kWinMenu];
    const bool isScreen = window == d.windows[kWinScreen];
    // A screen procedure that returns 0 has finished with the message. Any other value lets the
    // common handling below run as well, unlike the 1 that means handled further down.
    if (isScreen && code < kFirstSlide)
        if (const DialogProc procedure = ScreenProcedure(number))
            if (procedure(window, message, first, second) == 0)
                return 0;
    if (message == kMsgInit && isMenu && number == 0)
        AddVersionText(window);
    if (message == kMsgEnded && (isMenu || isScreen)) {
        // The text sits on the menu window, so it is taken off there even when the window that
        // ended is the screen.
        if (number == 0)
            RemoveVersionText(d.windows[kWinMenu]);
        // -1 is a window the interface closes itself.
        if (second >= 0)
            FrontEndEnded(second);
        return CDialog::DefaultProc(window, message, first, second);
    }
    if (message == kMsgCommand && (isMenu || isScreen) && first >= 0 && first <= 511) {
        if (RefusedCommand(first))
            return 1;
        // While no answer is waiting, the exit command only opens the question and the window
        // stays. The message box writes its answer into exitAnswer, which the timer branch below
        // reads.
        if (first == kFrontEndResultExit && d.exitAnswer == -1) {
            ShowMessageBox(Translate("translateExitQuestion"), kYesNo, nullptr, &d.exitAnswer,
                           GetInterfaceScheme(kExitQuestionLook), nullptr, 0);
            return 1;
        }
        // The command number becomes the window's end result, which reaches FrontEndEnded with the
        // ended message.
        window->EndDialog(first);
        return 1;
    }
    if (message == kMsgTimer && window == FrontEndTarget()) {
        // On Yes the exit command is sent while exitAnswer still holds the answer, so the command
        // branch ends the window instead of asking again. Clearing it first would reopen the
        // question.
        if (d.exitAnswer != -1) {
            // Any answer is used once; No leaves the question to be asked again.
            if (d.exitAnswer == kInterfaceWindowProcAnswerYes)
                window->SendMessage(kMsgCommand, kFrontEndResultExit, 0);
            d.exitAnswer = -1;
        } else {
            // Scripted commands wait for a timer message on which no exit answer is pending.
            PressScriptedFrontEndCommand(window, second);
        }
    }
    return CDialog::DefaultProc(window, message, first, second);
}

// The end of a mission the player asked for: the results are recorded and the front end comes back.
int32_t EndMissionAnswered(int32_t answer)
{
    SessionTables& session = GetSessionTables();
    // Cleared at once, so that a later timer message does not end the mission a second time.
    InterfaceData().endMissionAnswer = -1;
    MissionDialogFlags &= ~(kMissionDialogOpened | kMissionDialogWanted);
    const bool network = (NetSessionFlags.load() & kNetGameOpen) != 0;
    // Only network games and skirmishes without a campaign script build a record list here; in
    // other cases just the mode changes.
    if (network || (session.gameMode == kModeSkirmish && GetCampaignState().script == nullptr)) {
        // Yes means the local player gave up: -1 goes out as the game result and the list is built
        // for that player's index, or -1 if there is none.
        if (answer == kInterfaceWindowProcAnswerYes) {
            OnlineSendGameResult(-1);
            CWorldPlayer* local = session.gameView ? session.gameView->GetCurrentPlayer() : nullptr;
            BuildPlayerRecordList(0, local && local->owner ? local->owner->index : -1);
        } else {
            const CWorld* world = session.worlds[0];
            // Any other answer takes the result from the mission script of world 0, or 1 when that
            // world or its script is missing.
            BuildPlayerRecordList(world && world->missionScript ? world->missionScript->result : 1, -1);
        }
    }
    // Comes last, because the lines above still need the mode, view and worlds of the game that is
    // ending.
    SetGameMode(kModeNoGame);
    return 1;
}

// Runs the game's windows. The timer does the waiting work: scripted input, the end-mission
// answer, requested results and chat. Commands and menu choices come next, and what is left goes
// to the list window, the side panel and finally the default procedure.
int32_t GameProc(CDialog* window, uint32_t message, int32_t first, int32_t second)
{
    GameInterfaceData& d = InterfaceData();
    if (message == kMsgTimer) {
        // Several windows share this procedure, so work that is due once per round is tied to the
        // bar's timer alone.
        if (window == d.windows[kWinBar]) {
            PlayScriptedGameInput();
            SyncMessageWindowStatus();
        }
        // Both OK and Yes end the mission, and EndMissionAnswered tells them apart. Whichever
        // window's timer comes first picks the answer up.
        if (d.endMissionAnswer == kAnswerOk || d.endMissionAnswer == kInterfaceWindowProcAnswerYes)
            return EndMissionAnswered(d.endMissionAnswer);
        // The request is cleared before the results open, so one request shows them once even if
        // timer messages arrive meanwhile.
        if (CGameView* view = GetSessionTables().gameView; view && std::exchange(view->resultsRequested, 0))
            view->ShowResults();
        // An answer such as No is dropped so that the question can be put again.
        if (d.endMissionAnswer != -1) {
            d.endMissionAnswer = -1;
        } else if ((NetSessionFlags.load() & kNetGameOpen) && HasInterfaceMessageWindow() &&
                   window == d.windows[kWinBar]) {
            // Lines are fetched only when there is a message window to print them in.
            std::vector<std::string> lines;
            NetGetChatLines(lines);
            for (const std::string& line : lines)
                InterfacePrintMessage(line.c_str());
        }
    }
    // The bar's own commands go first; one it does not take falls through to the view swaps below.
    if (message == kMsgCommand && window == d.windows[kWinBar] && InterfaceBarCommand(first))
        return 1;
    if (message == kMsgCommand) {
        switch (first) {
        case kIdSecondFrameSwap:
            CGameInterface::SwapViews(1, 2);
            return 1;
        case kIdFirstFrameSwapA:
            CGameInterface::SwapViews(1, 0);
            return 1;
        case kIdFirstFrameSwapB:
            CGameInterface::SwapViews(2, 0);
            return 1;
        default:
            break;
        }
    }
    if (message == kMenuMsgCommand) {
        switch (first) {
        case kMenuGoals:
            ShowBriefing(1);
            return 1;
        case kMenuOptions:
            COptionsDialog::Show(&RebuildPanelToolTips);
            return 1;
        case kMenuEndMission:
            // Only asks. The answer lands in endMissionAnswer and is acted on by the timer branch
            // above, so the game runs on from here as before.
            ShowMessageBox(Translate(GetSessionTables().gameMode == kModeEditor ? "translateMenuEndEditorQuestion"
                                                                                : "translateMenuEndMissionQuestion"),
                           kYesNo, nullptr, &d.endMissionAnswer, nullptr, nullptr, 0);
            return 1;
        case kMenuVideos:
            // With no seen videos the choice does nothing but still counts as handled.
            if (!PlayerProfile.seenVideos.empty())
                OpenVideoScreen(-1, nullptr);
            return 1;
        default:
            break;
        }
    }
    // The list window's messages, its pages' among them, are its own.
    if (auto* list = dynamic_cast<CListWindow*>(window))
        if (list->DialogProc(message, first, second))
            return 1;
    // The side panel's own messages and its pages' notifications belong to the game view.
    if (window != nullptr && window->GetKind() == 6)
        if (CGameView* view = GetSessionTables().gameView)
            if (view->MenuProc(window, message, first, second))
                return 1;
    return CDialog::DefaultProc(window, message, first, second);
}

} // namespace

// Interface modes above 3 belong to the front end and the rest to the game, so the same window
// class can serve both.
int32_t InterfaceWindowProc(CDialog* window, uint32_t message, int32_t first, int32_t second)
{
    if (CGameInterface::GetMode() > 3)
        return FrontEndProc(window, message, first, second);
    return GameProc(window, message, first, second);
}
