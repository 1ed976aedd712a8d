#include "gameview/front_end.h"

#include "dialogs/credits_screen.h"
#include "dialogs/player_profile.h"
#include "dialogs/save_load_dialog.h"
#include "dialogs/results_window.h"
#include "dialogs/select_campaign_dialog.h"
#include "foundation/array.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_interface_state.h"
#include "gameview/music_player.h"
#include "net/net_services.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "shell/campaign_services.h"
#include "shell/game_start.h"
#include "shell/tick_services.h"
#include "sound/video_screen.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/picture_control.h"
#include "ui/window_manager.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kMenuWindowStyle = kDialogStylePixels | kDialogStyleVisible;
constexpr uint32_t kBackgroundStyle = 0x90000032u;
// The whole texture: source left and top 0, right and bottom 255/255.
constexpr uint32_t kBackgroundSource = 0x0000FFFFu;
// A screen dialog with this style bit joins the menu window instead of running as a window of its own.
constexpr uint32_t kScreenJoinsMenu = 0x200;
constexpr int32_t kBackgroundItem = -1;
// The script names of the campaigns and tutorials of a side, by their texts; the names beneath stand in for them.
constexpr uint32_t kCampaignNamesString = 6151;
constexpr uint32_t kTutorialNamesString = 6152;
// The campaigns and tutorials of the menu results 257 to 262, and their alternative names.
constexpr const char* kCampaigns[] = {"AUR\\CampaignAUR", "KOR\\CampaignKOR", "SEL\\CampaignSEL",
                                      "AUR\\TutorialAUR", "KOR\\TutorialKOR", "SEL\\TutorialSEL"};

std::string BackgroundName(int32_t code)
{
    char name[40];
    std::snprintf(name, sizeof name, "Interface\\Bkg%02x.tex", unsigned(code) & 0xFF);
    return name;
}

int32_t RaceOf(int32_t code)
{
    const int32_t race = (code & kScreenContextMask) >> 5;
    return race >= 1 && race <= 3 ? race : 0;
}

void StoreScreenCode(int32_t code)
{
    InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | (uint32_t(code) & 0xFF) << 8;
}

void SetWindow(int32_t which, CDialog* window)
{
    ReleaseInterfaceWindow(which);
    InterfaceData().windows[which] = window;
}

UiRect ScreenRect()
{
    const GameInterfaceData& d = InterfaceData();
    return UiRect{0, 0, d.width, d.height};
}

// The full-screen window behind a screen: its background is the code's, else the one without the race bits,
// else the main menu's. None when the interface has no looks to make it from.
CDialog* MakeMenuWindow(int32_t code, int32_t fallback)
{
    auto* menu = new CDialog;
    if (!menu->Create(kMenuWindowStyle, ScreenRect(), GetInterfaceScheme(kLookStatic))) {
        menu->Release();
        return nullptr;
    }
    // The window is the interface's before it runs, so that its initialisation knows it as the menu window.
    SetWindow(kWinMenu, menu);
    std::string name = BackgroundName(code);
    for (int32_t other : {fallback, 0})
        if (!FrontEndBackgroundExists(code) && FrontEndBackgroundExists(other)) {
            name = BackgroundName(other);
            break;
        }
    auto* picture = new CPicture;
    picture->Create(name.c_str(), kBackgroundStyle, kBackgroundSource, ScreenRect(), menu, kBackgroundItem);
    picture->Release();
    if (menu->Run(InterfaceWindowProc, 0, 0, 0) != 1) {
        ReleaseInterfaceWindow(kWinMenu);
        return nullptr;
    }
    return menu;
}

// A window that another part of the program makes becomes the front-end screen window before it runs, so that
// its messages reach the screen's procedure from the first.
void AdoptScreenWindow(CDialog* window)
{
    window->AddRef();
    SetWindow(kWinScreen, window);
}

void PlayScreenMusic(int32_t code)
{
    GameInterfaceData& d = InterfaceData();
    if ((code & kScreenContextMask) == 0) {
        d.musicCountdown = GetGraphRate() * 4;
        return;
    }
    PlayMenuMusic(RaceOf(code));
    d.musicCountdown = 0;
}

// The screen's own dialog, when the program has one: a window of its own, or items of the menu window.
void MakeScreenDialog(CDialog* menu, int32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "Dialog%02x", unsigned(code) & 0xFF);
    auto* screen = new CDialog;
    if (!screen->CreateFromTemplate(TemplateName(name), GetInterfaceScheme(kLookDialog))) {
        screen->Release();
        return;
    }
    if (screen->GetStyle() & kScreenJoinsMenu) {
        menu->AdoptItems(*screen);
        screen->Close();
        screen->Release();
        // The menu window was initialised before it had them: the items that depend on it come now.
        menu->SendMessage(kMsgInit, 0, 1);
        return;
    }
    SetWindow(kWinScreen, screen);
    if (screen->Run(InterfaceWindowProc, 0, 0, 0) != 1)
        ReleaseInterfaceWindow(kWinScreen);
}

// The campaign of a menu result: one script starts at once; among several the player chooses, over a
// background, and the choice starts the campaign when it closes.
int32_t StartCampaignOfResult(int32_t result)
{
    const int32_t index = result - kFrontEndResultFirstCampaign;
    static const char* const kSides[] = {"AUR", "KOR", "SEL"};
    const bool campaign = index < 3;
    std::string prefix = plat::LoadString(campaign ? kCampaignNamesString : kTutorialNamesString);
    if (prefix.empty())
        prefix = kCampaigns[index];
    for (size_t at = prefix.find("%s"); at != std::string::npos; at = prefix.find("%s", at))
        prefix.replace(at, 2, kSides[index % 3]);
    CStringArray names, titles, descriptions;
    ListCampaignScripts(prefix.c_str(), prefix.c_str(), names, titles, descriptions);
    if (names.GetSize() < 1)
        return 0;
    if (names.GetSize() == 1)
        return StartCampaign(names[0].c_str());
    std::vector<CString> chosen, shown, described;
    for (int32_t i = 0; i < names.GetSize(); ++i) {
        chosen.push_back(names[i]);
        CString title;
        shown.push_back(TryTranslate(title, titles[i].c_str()) ? title : titles[i]);
        described.push_back(i < descriptions.GetSize() ? descriptions[i] : CString());
    }
    const int32_t screen = FrontEndScreenCode();
    auto* background = new CGameMenuWindow;
    if (!background->Create(ScreenRect(), screen + 3, screen, 0)) {
        background->Release();
        background = nullptr;
    }
    CSelectCampaignDialog* dialog = CSelectCampaignDialog::Open(chosen, shown, described, campaign ? 1 : 0, background);
    if (background)
        background->Release();
    if (!dialog)
        return 0;
    SetWindow(kWinScreen, dialog);
    return 1;
}

} // namespace

int32_t FrontEndScreenCode()
{
    return int32_t((InterfaceFlags & kIfScreenCodeMask) >> 8);
}

bool FrontEndBackgroundExists(int32_t code)
{
    CFileEntry entry;
    return CFileSystem::Global().FindFile(BackgroundName(code), entry);
}

int32_t ShowFrontEndScreen(int32_t code)
{
    GameInterfaceData& d = InterfaceData();
    CGameInterface::CloseWindows(2);
    if (code == kScreenStored) {
        if (InterfaceFlags & kIfQuitInsteadOfMenu) {
            plat::PostQuit(0);
            return 1;
        }
        code = FrontEndScreenCode();
    }
    if (code == kScreenMissionResults) {
        InterfaceFlags &= ~kIfMissionResults;
        ClearFocusWindow();
        // The results screen returns to the stored screen when it closes; without it that screen shows now.
        if (CResultsWindow* results = CResultsWindow::Open(0)) {
            SetWindow(kWinScreen, results);
            return 1;
        }
        code = FrontEndScreenCode();
    }
    if (code == 132 && (NetSessionFlags.load() & kNetLobbyConnection)) {
        plat::PostQuit(0);
        return 1;
    }
    StoreScreenCode(code);
    const int32_t number = code & kScreenNumberMask;
    CDialog* menu = nullptr;
    switch (code) {
    case 35:
    case 67:
    case 99:
    case 164:
        PlayMenuMusic(RaceOf(code));
        d.musicCountdown = 0;
        menu = MakeMenuWindow(code, code - 1);
        if (menu) {
            // The background stays the menu window, held by the dialog, which ends it when it closes.
            CSaveLoadDialog* dialog = CSaveLoadDialog::Open(kLoadMode, code - 1, menu);
            if (!dialog)
                return ShowFrontEndScreen(code - 1);
            SetWindow(kWinScreen, dialog);
        }
        break;
    case 36:
    case 68:
    case 100:
        menu = MakeMenuWindow(code, code - 2);
        if (menu)
            OpenVideoScreen(code - 2, menu);
        break;
    case 153:
        menu = MakeMenuWindow(code, 0);
        if (menu) {
            CDialog* frame = ShowCredits(menu);
            if (!frame)
                return ShowFrontEndScreen(0);
            SetWindow(kWinScreen, frame);
        }
        break;
    default:
        menu = MakeMenuWindow(code, code & kScreenNumberMask);
        if (!menu)
            break;
        if (code >= kFirstSlide) {
            BuildSlideShow(menu, code);
            break;
        }
        if (number == 8) {
            // The side's intro runs as the screen window; its end tells the menu window, which ends the screen.
            if (!PlaySideIntro(menu, &InterfaceWindowProc, &AdoptScreenWindow))
                return ShowFrontEndScreen(code & kScreenContextMask);
            break;
        }
        PlayScreenMusic(code);
        if (number == 12) {
            auto* screen = new CDialog;
            if (screen->Create(kMenuWindowStyle, ScreenRect(), GetInterfaceScheme(kLookStatic))) {
                SetWindow(kWinScreen, screen);
                if (screen->Run(InterfaceWindowProc, 0, 0, 0) != 1)
                    ReleaseInterfaceWindow(kWinScreen);
            } else {
                screen->Release();
            }
            break;
        }
        MakeScreenDialog(menu, code);
        break;
    }
    if (CDialog* focus = d.windows[kWinScreen] ? d.windows[kWinScreen] : d.windows[kWinMenu])
        SetFocusWindow(focus, 0);
    return 1;
}

int32_t FrontEndMenuResult(int32_t result)
{
    if (result >= kFrontEndResultFirstCampaign && result <= kFrontEndResultLastCampaign)
        return StartCampaignOfResult(result);
    if (result == kFrontEndResultEditor)
        return StartEditor();
    return 0;
}
