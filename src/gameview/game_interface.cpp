#include "gameview/game_interface.h"

#include "dialogs/game_options.h"
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "foundation/console_entry.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/message_window.h"
#include "gameview/mission_dialog.h"
#include "gameview/startup_services.h"
#include "net/net_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "scene/camera/saved_cameras.h"
#include "scene/frame_routine.h"
#include "scene/screen_overlays.h"
#include "scene/terrain/terrain_state.h"
#include "scene/texture/texture.h"
#include "shell/campaign_services.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/popup_dialog.h"
#include "ui/scheme.h"
#include "ui/scroll_base.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "world/minimap.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kFrontEndScheme = "Interface";
// The scheme a game uses until the player profile names one of its own.
constexpr const char* kGameScheme = "Game";

int32_t wideVertPanel = 1;

// The profile's scheme when its selection file is there; a name the data does not have (a profile made before
// the scheme went, or a default no data set carries) keeps the game's own rather than the front end's.
std::string GameInterfaceProfileScheme()
{
    const std::string& name = GameOptions.schemeName;
    CVfsFile file;
    if (name.empty() || !file.OpenFormatted("Interface", "%s.int", name.c_str()))
        return kGameScheme;
    return name;
}

int32_t ConsoleCreate(const char* name)
{
    GameInterfaceData& d = InterfaceData();
    return CGameInterface::Create(d.width, d.height, name, 0);
}

int32_t ConsoleScheme(int32_t nibble)
{
    return CGameInterface::SetScheme(nibble);
}

void ConsoleGround(int32_t ground)
{
    if (CGameInterface::GetView(-1))
        CGameInterface::SetGroundView(ground, CGameInterface::GetCurrentViewIndex());
}

void ConsolePanel(int32_t show)
{
    CGameInterface::ShowSidePanel(show);
}

void ConsoleMap(int32_t show)
{
    CGameInterface::ShowMap(show);
}

void ConsoleList(int32_t show)
{
    CGameInterface::ShowListPanel(show);
}

int32_t ConsolePrint(const char* text)
{
    GameInterfacePrint(text ? text : "");
    return 1;
}

// Each only when the one before it registered.
const bool gameInterfaceRegistered =
    CConsoleEntry::InitCommandIntString("GameInterface.Create", ConsoleCreate).Register() &&
    CConsoleEntry::InitCommandIntInt("GameInterface.Scheme", ConsoleScheme).Register() &&
    CConsoleEntry::InitCommandVoidInt("GameInterface.Ground", ConsoleGround).Register() &&
    CConsoleEntry::InitCommandVoidInt("GameInterface.Panel", ConsolePanel).Register() &&
    CConsoleEntry::InitCommandVoidInt("GameInterface.Map", ConsoleMap).Register() &&
    CConsoleEntry::InitCommandVoidInt("GameInterface.List", ConsoleList).Register() &&
    CConsoleEntry::InitDwordVar("GameInterface.AutoFlip", &InterfaceFlags).SetBitMask(kIfAutoFlip).Register() &&
    CConsoleEntry::InitCommandIntString("GameInterface.Print", ConsolePrint).Register() &&
    CConsoleEntry::InitIntVar("interface.WideVertPanel", &wideVertPanel).Register();

// What the minimap asks of the views: the current view's world, and moving its page (a right click) or the
// game view's map click (a left click).
bool MinimapShowsWorld(const CWorld* world)
{
    const CInterfaceView* view = CGameInterface::GetView(-1);
    return world && view && view->CurrentPage() && GetSessionTables().worlds[view->currentPage] == world;
}

void MinimapCentreView(CWorld* world, int32_t x, int32_t y)
{
    CInterfaceView* view = CGameInterface::GetView(-1);
    if (CViewPage* page = view ? view->CurrentPage() : nullptr) {
        page->CenterOnWorld(world);
        page->MoveTo(x, y, -1);
    }
}

// The cells the last drawn view showed, for the minimap's brighter view area: the terrain's visible rectangle
// (right and bottom exclusive), and a cell is in view when a corner carries a ground or water mark.
bool MinimapViewCells(int32_t rect[4])
{
    const TerrainRenderState& s = TerrainState;
    if (s.visMinX < 0 || s.visMinY < 0 || s.visMaxX < s.visMinX || s.visMaxY < s.visMinY)
        return false;
    rect[0] = s.visMinX;
    rect[1] = s.visMinY;
    rect[2] = s.visMaxX + 1;
    rect[3] = s.visMaxY + 1;
    return true;
}

bool MinimapCellInView(int32_t x, int32_t y)
{
    constexpr uint8_t kDrawnMarks = 2 | 4;
    // The marks wrap at 256; a corner past the map's last vertex is none.
    const auto mark = [](int32_t cx, int32_t cy) {
        return cx >= 0 && cx < 256 && cy >= 0 && cy < 256 ? VertexMark(cx, cy) : uint8_t(0);
    };
    return ((mark(x, y) | mark(x + 1, y) | mark(x, y + 1) | mark(x + 1, y + 1)) & kDrawnMarks) != 0;
}

void MinimapOrder(int32_t x, int32_t y, int32_t z, int32_t button)
{
    if (const auto click = GetGameViewInputHooks().mapClick)
        click(x, y, z, button);
}

void RouteFromInput(uint32_t message, const uint32_t* params, uint8_t flags)
{
    CGameInterface::RouteInput(message, params, flags);
}

int32_t SlotOf(const CWorld* world)
{
    const SessionTables& session = GetSessionTables();
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            return i;
    return -1;
}

bool SlotHolds(int32_t slot)
{
    return slot >= 0 && slot < 4 && GetSessionTables().worlds[slot] != nullptr;
}

// Step 7.3 of Create: the map editor's preview window is made anew for the rebuilt side panel.
void RefreshEditorToolPanel()
{
    if (CEditorView* editor = GetEditorView())
        EditorRefreshToolPanel(*editor);
}

// Step 2 of a reset to the front-end: which screen it comes back to.
void RewriteScreenCode(int32_t previousMode)
{
    uint32_t code = (InterfaceFlags & kIfScreenCodeMask) >> 8;
    if (code != 0 && !GetSessionTables().playerRecords.empty())
        InterfaceFlags |= kIfMissionResults;
    const uint32_t context = code >> 5;
    if (code != 143 && context >= 1 && context <= 5) {
        uint32_t screen = 2;
        if (context == 4)
            screen = (NetSessionFlags.load() & kNetOnlineGame) ? 12 : 4;
        else if (context == 5)
            screen = 3;
        code = (code & 0xE0) | screen;
    }
    if (previousMode == 3)
        code = 0;
    InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | (code << 8);
}

// Step 3 of a reset to a game mode: pages for every world and the three views.
void MakeGameViews()
{
    GameInterfaceData& d = InterfaceData();
    SessionTables& session = GetSessionTables();
    CamerasEnabled = 1;
    CViewPage* pages[3][4] = {};
    for (int32_t slot = 0; slot < 4; ++slot)
        if (CWorld* world = session.worlds[slot])
            for (int32_t v = 0; v < 3; ++v) {
                pages[v][slot] = new CViewPage;
                pages[v][slot]->Init(world, "");
            }
    CWorldPlayer* local = session.gameView ? session.gameView->GetCurrentPlayer() : nullptr;
    if (local && local->world && SlotOf(local->world) >= 0)
        session.currentWorld = local->world;
    const int32_t currentSlot = SlotOf(session.currentWorld);
    const int32_t extra = (InterfaceFlags & kIfExtraViews) ? 1 : 0;
    if (SlotHolds(0)) {
        d.views[0] = new CInterfaceView(0, pages[0], 0, 1, 1);
        d.views[1] = new CInterfaceView(1, pages[1], 0, extra, 0);
        d.views[2] = new CInterfaceView(2, pages[2], currentSlot >= 0 ? currentSlot : 0, extra, 0);
    } else if (local && local->owner && local->owner->race >= 1 && local->owner->race <= 3 &&
               SlotHolds(local->owner->race)) {
        const int32_t race = local->owner->race;
        const int32_t shown = currentSlot >= 0 ? currentSlot : race;
        d.views[0] = new CInterfaceView(0, pages[0], shown, 1, 1);
        for (int32_t v = 1; v <= 2; ++v) {
            const int32_t other = (race + v) % 3 + 1;
            if (SlotHolds(other) && IsWorldAvailable(other))
                d.views[v] = new CInterfaceView(v, pages[v], other, 1, 1);
            else
                d.views[v] = new CInterfaceView(v, pages[v], shown, extra, 0);
        }
    }
    for (auto& row : pages)
        for (CViewPage*& page : row)
            if (page)
                std::exchange(page, nullptr)->Release();
    if (d.views[0])
        CGameInterface::MakeViewCurrent(0);
}

} // namespace

GameInterfaceData& InterfaceData()
{
    static GameInterfaceData data;
    return data;
}

bool GameInterfaceExists()
{
    return InterfaceData().exists;
}

void DeleteInterfaceViews()
{
    GameInterfaceData& d = InterfaceData();
    for (CInterfaceView*& view : d.views)
        delete std::exchange(view, nullptr);
    d.currentView = -1;
    CameraEntryTable.SetSize(0);
    CurrentCameraIndex = -1;
}

void ReleaseInterfaceWindow(int32_t which)
{
    CDialog*& window = InterfaceData().windows[which];
    if (!window)
        return;
    if (which == kWinMessage)
        CloseInterfaceMessageWindow();
    CDialog* held = std::exchange(window, nullptr);
    if (which == kWinBar) {
        DetachGameMenu();
        // Its items' tool-tips stand in the window list: they go with the items.
        held->CloseItems();
    }
    // Without its slide the window ends at once instead of sliding out.
    held->SetSlide(0, 0, 0);
    held->EndDialog(-1);
    held->Close();
    held->Release();
}

CGameInterface::CGameInterface()
{
    GameInterfaceData& d = InterfaceData();
    for (CPoint3& press : d.press)
        press = CPoint3{0, 0, 0xFFFE};
    d.mode = 5;
    for (int32_t i = 0; i < kWinCount; ++i)
        ReleaseInterfaceWindow(i);
    CTexture::ReleaseRef(std::exchange(d.compass, nullptr));
    d.exitAnswer = d.endMissionAnswer = -1;
    if (NetSessionFlags.load() & kNetLobbyConnection)
        InterfaceFlags |= 0x8Fu << 8;
    SetInterfaceViewList(d.views, 3);
    DeleteInterfaceViews();
    CamerasEnabled = 0;
    CameraStateTable.SetSize(0);
    ClearFocusWindow();
    d.exists = true;
    SetInputDispatcher(RouteFromInput);
    WorldMapViewSource source = GetWorldMapViewSource();
    source.showsWorld = MinimapShowsWorld;
    source.viewCells = MinimapViewCells;
    source.cellInView = MinimapCellInView;
    source.centerViewAt = MinimapCentreView;
    source.orderAt = MinimapOrder;
    SetWorldMapViewSource(source);
}

CGameInterface::~CGameInterface()
{
    GameInterfaceData& d = InterfaceData();
    SetInputDispatcher(nullptr);
    WorldMapViewSource source = GetWorldMapViewSource();
    source.showsWorld = nullptr;
    source.viewCells = nullptr;
    source.cellInView = nullptr;
    source.centerViewAt = nullptr;
    source.orderAt = nullptr;
    SetWorldMapViewSource(source);
    DeleteInterfaceViews();
    CloseWindows(0);
    CTexture::ReleaseRef(std::exchange(d.compass, nullptr));
    RemoveAllTopLevelWindows();
    SetInterfaceViewList(nullptr, 0);
    d.mode = 5;
    d.exists = false;
}

void CGameInterface::SetScreenSize(int32_t width, int32_t height)
{
    InterfaceData().width = width;
    InterfaceData().height = height;
    InterfaceFlags &= 0x3F9FFFFFu;
}

int32_t CGameInterface::GetMode()
{
    return InterfaceData().mode;
}

int32_t CGameInterface::GetLayoutWidth()
{
    return InterfaceData().width;
}

int32_t CGameInterface::GetLayoutHeight()
{
    return InterfaceData().height;
}

int32_t CGameInterface::Create(int32_t width, int32_t height, const char* schemeName, int32_t filesOnly)
{
    GameInterfaceData& d = InterfaceData();
    d.width = width;
    d.height = height;
    if (d.mode >= 5)
        return 1;
    CloseWindows(0);
    // The scheme's three lines: the look set, the cursor texture, the compass texture. A scheme that does not
    // load falls back to the default one, and the caller hears of it.
    int32_t loaded = 0;
    for (const char* name : {schemeName, kFrontEndScheme}) {
        CVfsFile file;
        if (!name || !*name || !file.OpenFormatted("Interface", "%s.int", name))
            continue;
        char lines[3][261] = {};
        for (auto& line : lines) {
            file.ReadLine(line, 260, 0, nullptr);
            for (size_t n = std::strlen(line); n > 0 && (line[n - 1] == '\r' || line[n - 1] == ' ');)
                line[--n] = 0;
        }
        file.Close();
        char texture[300];
        std::snprintf(texture, sizeof texture, "Interface\\%s.dat", lines[0]);
        if (!lines[0][0] || !LoadInterfaceData(texture))
            continue;
        std::snprintf(texture, sizeof texture, "Interface\\%s.tex", lines[1]);
        const int32_t cursor = lines[1][0] ? SetCursorSheet(texture) : 0;
        std::snprintf(texture, sizeof texture, "Interface\\%s.tex", lines[2]);
        CTexture* compass = lines[2][0] ? CTexture::Get(texture) : nullptr;
        CTexture::ReleaseRef(std::exchange(d.compass, compass));
        loaded = name == schemeName && cursor && compass ? 1 : 0;
        break;
    }
    MouseX = width / 2 * 8;
    MouseY = height / 2 * 8;
    MouseWheel = 0;
    MouseScale = float(width) * 0.0125f;
    MissionDialogFlags &= ~(kMissionDialogChoose | kMissionDialogEnd);
    if (filesOnly)
        return loaded;
    if (d.mode == 4) {
        const int32_t code = (InterfaceFlags & kIfMissionResults)      ? kScreenMissionResults
                             : (InterfaceFlags & kIfQuitInsteadOfMenu) ? kScreenStored
                                                                       : FrontEndScreenCode();
        ShowFrontEndScreen(code);
        return loaded;
    }
    CloseWindows(1);
    if (!BuildGameWindows())
        return 0;
    RefreshEditorToolPanel();
    PlaceViewFrames();
    PlaceViews();
    for (int32_t v = 1; v <= 2; ++v)
        if (d.views[v])
            d.views[v]->SetVisible((InterfaceFlags & kIfExtraViews) ? 1 : 0);
    ClearFocusWindow();
    return loaded;
}

void CGameInterface::SetLayout(int32_t barAtBottom, int32_t side, int32_t listAtStart)
{
    const uint32_t nibble = uint32_t(side & 3) | (listAtStart ? 4u : 0u) | (barAtBottom ? 8u : 0u);
    InterfaceFlags = (InterfaceFlags & ~0xFu) | nibble;
    if (GetSessionTables().gameMode >= 4 || InterfaceData().mode >= 4)
        return;
    CloseWindows(1);
    if (BuildGameWindows()) {
        RefreshEditorToolPanel();
        PlaceViewFrames();
        PlaceViews();
    }
}

int32_t CGameInterface::SetScheme(int32_t nibble)
{
    InterfaceFlags = (InterfaceFlags & ~0xFu) | (uint32_t(nibble) & 0xFu);
    if (InterfaceData().mode >= 4)
        return 1;
    CloseWindows(1);
    if (!BuildGameWindows())
        return 0;
    RefreshEditorToolPanel();
    PlaceViewFrames();
    PlaceViews();
    return 1;
}

void CGameInterface::Reset(int32_t gameMode, int32_t rebuild)
{
    GameInterfaceData& d = InterfaceData();
    DeleteInterfaceViews();
    d.endMissionAnswer = -1;
    const int32_t previous = d.mode;
    if (gameMode > 3) {
        CamerasEnabled = 0;
        d.schemeName = kFrontEndScheme;
        InterfaceFlags &= ~kIfFullScreenMask;
        RewriteScreenCode(previous);
    } else {
        MakeGameViews();
        d.schemeName = GameInterfaceProfileScheme().c_str();
    }
    d.mode = gameMode;
    d.chatRecipient = 0;
    if (rebuild)
        Create(d.width, d.height, d.schemeName.c_str(), 0);
    else
        CloseWindows(0);
}

void CGameInterface::CloseWindows(int32_t flags)
{
    if (!(flags & 2))
        for (int32_t w : {kWinMap, kWinSidePanel, kWinListPanel, kWinBar, kWinFirstFrame, kWinSecondFrame, kWinMessage})
            ReleaseInterfaceWindow(w);
    if (!(flags & 1)) {
        ReleaseInterfaceWindow(kWinMenu);
        ReleaseInterfaceWindow(kWinScreen);
    }
}

int32_t CGameInterface::SaveState(CStream& stream)
{
    SaveCameras(stream);
    for (int32_t i = 0; i < 3; ++i)
        stream.WriteI32(GetViewWorldSlot(i));
    stream.WriteI32(int32_t(InterfaceFlags & kIfSidePanel));
    stream.WriteI32(int32_t(InterfaceFlags & kIfMap));
    stream.WriteI32(int32_t(InterfaceFlags & kIfExtraViews));
    return 1;
}

int32_t CGameInterface::LoadState(CStream& stream)
{
    LoadCameras(stream);
    int32_t slots[3] = {-1, -1, -1};
    for (int32_t& slot : slots)
        stream.ReadI32(slot);
    int32_t panel = 0, map = 0, views = 0;
    stream.ReadI32(panel).ReadI32(map).ReadI32(views);
    if (stream.GetState() != kStreamOk)
        return 1;
    const SessionTables& session = GetSessionTables();
    for (int32_t i = 0; i < 3; ++i) {
        // A slot from the file indexes the world table only when it is one of its four.
        if (slots[i] < 0 || slots[i] > 3 || !GetView(i) || !session.worlds[slots[i]])
            continue;
        ShowWorld(session.worlds[slots[i]], i, 0);
    }
    ShowMap(map);
    ShowSidePanel(panel);
    ShowExtraViews(views);
    return 1;
}

void CGameInterface::RequestExit(int32_t quit)
{
    InterfaceFlags |= quit ? kIfQuitAfterScreen : kIfQuitInsteadOfMenu;
}

InterfaceMetrics CurrentInterfaceMetrics()
{
    InterfaceMetrics m;
    m.scaleX = InterfaceTables.scaleX;
    m.scaleY = InterfaceTables.scaleY;
    m.wideVertPanel = wideVertPanel;
    // Looks of a fixed size give their sizes (already scaled); framed looks keep the defaults, which are design
    // sizes and grow with the interface as the fonts and the fixed looks do: the bar stayed 24 pixels high at
    // 1024 by 768 while its buttons grew to 38, and the window's bottom edge cut them.
    auto fixed = [](int32_t look, bool width, int32_t& value) {
        if (const CScheme* s = GetInterfaceScheme(look); s && (width ? s->width : s->height) > 0)
            value = width ? s->width : s->height;
        else
            value = width ? InterfaceScaledX(float(value)) : InterfaceScaledY(float(value));
    };
    fixed(23, false, m.barHeight);
    fixed(33, true, m.frameWidth);
    fixed(32, false, m.frameHeight);
    fixed(50, false, m.messageLine);
    ReadPanelLookSizes(m);
    return m;
}

void ReadPanelLookSizes(InterfaceMetrics& m)
{
    // A framed look keeps its frame's size as a negative width or height, a look of fixed size its whole size:
    // either way the panels make room for the magnitude.
    auto width = [](const CScheme* s) { return std::abs(s->width); };
    auto height = [](const CScheme* s) { return std::abs(s->height); };
    const CScheme* page = GetInterfaceScheme(kLookPopupDialog);
    const CScheme* tabControl = GetInterfaceScheme(kLookTabControl);
    if (page != nullptr && tabControl != nullptr) {
        m.panelFrameWidth = width(page) + width(tabControl);
        m.panelFrameHeight = height(page) + height(tabControl);
    }
    if (const CScheme* frame = GetInterfaceScheme(35)) {
        m.mapFrameWidth = width(frame);
        m.mapFrameHeight = height(frame);
    }
    if (const CScheme* tabs = tabControl != nullptr ? LookNamedBy(tabControl, 0) : nullptr) {
        m.tabMarginHeight = TabRowHeight(tabs);
        m.tabLookWidth = width(tabs);
    }
    // An icon's cell: the icon look's width and a "W" of its font, less its left margin.
    if (const CScheme* icon = GetInterfaceScheme(kLookAnimButton)) {
        const CSchemeState* s0 = icon->GetState(0);
        const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
        const int32_t cell = width(icon) + (font != nullptr ? font->Width('W') : 0) - (s0 ? s0->BorderLeft() : 0);
        if (cell > 0)
            m.iconCellWidth = cell;
    }
}
