#include "dialogs/results_window.h"

#include "dialogs/full_screen_flag.h"
#include "dialogs/game_options.h"
#include "dialogs/player_names.h"
#include "dialogs/side_panel_buttons.h"
#include "dialogs/statistics_dialog.h"
#include "foundation/file_system.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/music_player.h"
#include "platform/resource.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/picture_control.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint32_t kBackgroundWindowStyle = 0x10400001;
constexpr uint32_t kResultsStyle = 0x10000001;
constexpr uint32_t kPictureStyle = 0x90000032;
constexpr uint32_t kWholeTexture = 0x0000FFFF;
constexpr uint32_t kCloseStyle = 0x90000000;
constexpr uint32_t kResultsWindowTabsStyle = 0x90000000;
constexpr uint32_t kSeparatorStyle = 0x90000000;
constexpr uint32_t kNameStyle = 0x9000000C;
constexpr uint32_t kInterfaceFolderString = 5632;
constexpr uint32_t kBackgroundFileString = 5639;
constexpr int32_t kLookResults = 68;
constexpr int32_t kResultsWindowLookClose = 45;
constexpr int32_t kLookName = 50;
constexpr int32_t kLookSeparator = 57;
constexpr int32_t kResultsWindowKeyEscape = 27;
constexpr uint32_t kColourField = 0x3F00;
constexpr int32_t kVariantBits = 0xE0;

int32_t Scaled(int32_t x)
{
    return InterfaceScaledX(float(x));
}

bool FileExists(const CString& name)
{
    CFileEntry entry;
    return CFileSystem::Global().FindFile(name.c_str(), entry);
}

UiRect ScreenRect()
{
    const GameInterfaceData& d = InterfaceData();
    return UiRect{0, 0, d.width, d.height};
}

// Pause and resume of the game behind the screen; only a local game pauses.
void SetGamePausedForResults(int32_t pause)
{
    const int32_t mode = GetSessionTables().gameMode;
    if (mode == kModeCampaign || mode == kModeSkirmish)
        SetGamePaused(pause);
}

// The local side of the collected results: the record that may show the profile's banner is the local one.
int32_t LocalSide(const std::vector<PlayerRecord>& records)
{
    for (const PlayerRecord& record : records)
        if (record.counters.playerIsLocal)
            return record.counters.playerRace;
    return 0;
}

} // namespace

CString CGameMenuWindow::BackgroundName(int32_t number)
{
    std::string format = plat::LoadString(kBackgroundFileString);
    // The file name's format is ours; a number is all it may take.
    if (format.empty() || format.find('%') == std::string::npos || format.find("%02x") != format.rfind('%'))
        format = "Bkg%02x.tex";
    char file[64];
    std::snprintf(file, sizeof file, format.c_str(), unsigned(number) & 0xFF);
    return CString((plat::LoadString(kInterfaceFolderString) + "\\" + file).c_str());
}

CString CGameMenuWindow::ChooseBackground(int32_t number, int32_t alternative)
{
    if (CString name = BackgroundName(number); FileExists(name))
        return name;
    if (alternative != -1)
        if (CString name = BackgroundName(alternative); FileExists(name))
            return name;
    if (CString name = BackgroundName(number & ~kVariantBits); FileExists(name))
        return name;
    return BackgroundName(0);
}

int32_t CGameMenuWindow::Create(const UiRect& rect, int32_t number, int32_t alternative, int32_t pauseFlag)
{
    if (!CDialog::Create(kBackgroundWindowStyle, rect, nullptr))
        return 0;
    Run(DialogProc, 0, 1, pauseFlag);
    auto* picture = new CPicture;
    picture->Create(ChooseBackground(number, alternative).c_str(), kPictureStyle, kWholeTexture, rect, this, -1);
    picture->Release();
    return 1;
}

int32_t CGameMenuWindow::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}

int32_t CResultsWindow::BackgroundNumber(int32_t side, int32_t endValue)
{
    const int32_t base = side == 1 ? 0x20 : side == 3 ? 0x60 : 0x40;
    return base + (endValue != 0 ? 9 : 15);
}

CResultsWindow::~CResultsWindow()
{
    if (tabs)
        tabs->Release();
    if (held)
        held->Release();
}

CResultsWindow* CResultsWindow::Open(int32_t fromGame)
{
    const GameInterfaceData& d = InterfaceData();
    if (fromGame) {
        SetGamePausedForResults(1);
        CGameInterface::Create(d.width, d.height, "Interface", 1);
    }
    SessionTables& session = GetSessionTables();
    const int32_t side = LocalSide(session.playerRecords);
    const int32_t endValue = session.recordResult;
    auto* background = new CGameMenuWindow;
    if (!background->Create(ScreenRect(), BackgroundNumber(side, endValue), -1, fromGame)) {
        background->Release();
        background = nullptr;
    }
    auto* results = new CResultsWindow;
    for (const PlayerRecord& record : session.playerRecords)
        results->records.push_back(record.counters);
    std::stable_sort(results->records.begin(), results->records.end(),
                     [](const CPlayerCounters& a, const CPlayerCounters& b) {
                         return a.Word(CPlayerCounters::kScore) > b.Word(CPlayerCounters::kScore);
                     });
    results->held = background;
    FullScreenDialogOpen = 1;
    SetSidePanelButtonsActive(false);
    if (!results->CDialog::Create(kResultsStyle, ScreenRect(), GetInterfaceScheme(kLookResults)) ||
        results->Run(DialogProc, 0, 1, 0) != 1) {
        // Without the screen nothing would close the background or come back from it.
        FullScreenDialogOpen = 0;
        SetSidePanelButtonsActive(true);
        if (background)
            background->EndDialog(-1);
        results->Release();
        ClearPlayerRecordList();
        return nullptr;
    }
    results->BuildContents();
    PlayEndMusic(side, endValue);
    ClearPlayerRecordList();
    return results;
}

CStatisticsDialog* CResultsWindow::Page(int32_t index) const
{
    return tabs ? dynamic_cast<CStatisticsDialog*>(tabs->GetPage(index)) : nullptr;
}

CStatisticsDialog* CResultsWindow::CurrentPage() const
{
    return tabs ? Page(tabs->GetCurSel()) : nullptr;
}

void CResultsWindow::BuildContents()
{
    UiRect r;
    GetClientRect(r);
    const int32_t fifth = r.left + (r.right - r.left) / 5;
    CScheme* closeLook = GetInterfaceScheme(kResultsWindowLookClose);
    const int32_t closeWidth = closeLook ? closeLook->width : 0, closeHeight = closeLook ? closeLook->height : 0;
    auto* close = new CButton;
    close->Create("", kCloseStyle, UiRect{r.right - closeWidth, r.top, r.right, r.top + closeHeight}, this, kCloseId,
                  closeLook);
    close->Release();

    tabs = new CTabCtrl;
    if (!tabs->Create(kResultsWindowTabsStyle, UiRect{fifth, r.top, r.right, r.bottom}, this, kTabsId, nullptr)) {
        std::exchange(tabs, nullptr)->Release();
        return;
    }
    for (int32_t kind = 0; kind < kStatisticsPageCount; ++kind) {
        auto* page = new CStatisticsDialog(&records);
        page->Build(tabs, kind, kind);
        page->Release();
    }
    tabs->SetCurSel(0);
    CStatisticsDialog* first = Page(0);
    if (!first)
        return;
    first->ResetAnimation();
    first->Start();

    int32_t top = 0, rowHeight = 0;
    first->GetRowMetrics(top, rowHeight);
    const CBitmapFont* nameFont =
        GetInterfaceFont(GetInterfaceScheme(kLookName) && GetInterfaceScheme(kLookName)->GetState(0)
                             ? GetInterfaceScheme(kLookName)->GetState(0)->FontNumber()
                             : -1);
    const int32_t nameLine = nameFont ? nameFont->height : 0;
    const CScheme* separatorLook = GetInterfaceScheme(kLookSeparator);
    const int32_t separatorHeight = separatorLook ? std::abs(separatorLook->height) : 0;
    auto* separator = new CStatic;
    separator->Create("", kSeparatorStyle, UiRect{r.left, top - Scaled(4) - separatorHeight, r.right, top - Scaled(4)},
                      this, kCloseId, GetInterfaceScheme(kLookSeparator));
    separator->Release();
    for (size_t i = 0; i < records.size(); ++i) {
        const CPlayerCounters& record = records[i];
        const int32_t y = top + int32_t(i) * (rowHeight + Scaled(3));
        if (CPicture* banner = CreatePlayerBanner(record, this, UiRect{r.left, y, r.left + rowHeight, y + rowHeight}))
            banner->Release();
        CString name = record.playerName;
        ApplyDefaultPlayerName(name, record.playerRace);
        const int32_t nameTop = y + (rowHeight - nameLine) / 2;
        auto* text = new CStatic;
        if (text->Create(name.c_str(), kNameStyle,
                         UiRect{r.left + rowHeight + Scaled(4), nameTop, fifth, nameTop + nameLine}, this, kCloseId,
                         GetInterfaceScheme(kLookName))) {
            text->SetStateBits(kColourField, 0);
            text->SetStateBits((uint32_t(record.playerColourIndex + 1) << 8) & kColourField, 1);
        }
        text->Release();
    }
}

void CResultsWindow::CloseWithBackground()
{
    // Ending may drop the opener's reference to this window.
    AddRef();
    if (held)
        held->EndDialog(-1);
    EndDialog(-1);
    Release();
}

void CResultsWindow::OnClosed()
{
    if (tabs)
        for (int32_t i = 0; i < tabs->GetCount(); ++i)
            if (CStatisticsDialog* page = Page(i))
                page->OnMessage(kMsgEnded, 0, 0);
    if (held)
        held->EndDialog(-1);
    FullScreenDialogOpen = 0;
    SetSidePanelButtonsActive(true);
    if (GetSessionTables().gameMode < kModeNoGame) {
        SoundPlayMusic(IsMusicEnabled());
        SetGamePausedForResults(0);
        const GameInterfaceData& d = InterfaceData();
        CGameInterface::Create(d.width, d.height, GameOptions.schemeName.c_str(), 0);
    } else {
        ShowFrontEndScreen(kScreenStored);
    }
}

int32_t CResultsWindow::DialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto* results = static_cast<CResultsWindow*>(dialog);
    CStatisticsDialog* page = results ? results->CurrentPage() : nullptr;
    switch (message) {
    case kMsgCommand:
        if (wparam == kCloseId) {
            results->CloseWithBackground();
            return 1;
        }
        return page ? page->OnMessage(message, wparam, lparam) : 1;
    case kMsgInit:
        return 1;
    case kMsgEnded:
        results->OnClosed();
        return 1;
    case kMsgKeyUp:
        if ((lparam & 0xFF) == kResultsWindowKeyEscape) {
            results->CloseWithBackground();
            return 1;
        }
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    case kMsgTimer:
        if (page)
            page->OnTimer();
        // Shown as the front end's screen, it takes the scripted presses of runs without a person, as the
        // screens of the interface's window procedure do.
        if (dialog == InterfaceData().windows[kWinScreen])
            PressScriptedFrontEndCommand(dialog, lparam);
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    case kMsgTabChanging:
        if (results->tabs && lparam != results->tabs->GetCurSel()) {
            if (results->tabs->GetCurSel() >= 0) {
                SwitchStatisticsPage(results->tabs, results->tabs->GetCurSel(), lparam);
            } else if (CStatisticsDialog* next = results->Page(lparam)) {
                next->ResetAnimation();
                next->Start();
            }
        }
        return 1;
    default:
        if (page && page->OnMessage(message, wparam, lparam))
            return 1;
        return CDialog::DefaultProc(dialog, message, wparam, lparam);
    }
}
