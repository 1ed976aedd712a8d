// The in-game interface: the one object that owns the furniture around the battlefield (interface bar, map
// window, side panel, list panel, the two view frames, the message strip), the three camera views through which
// the worlds are shown, the compass, and the layout word InterfaceFlags. Its state is the program's (one copy);
// the operations are static so that the session, the console and the windows reach it without the object.
//
// Also the frame's input: every keyboard and mouse event is routed to the camera keys, the game view or the
// window manager, and drags, the wheel and the screen edges move the cameras.
#pragma once
#include "gameview/interface_mode.h"
#include "gameview/interface_view.h"
#include "ui/image_piece.h"
#include "world/point3.h"

#include <cstdint>

class CDialog;
class CStream;
class CTexture;
class CWorld;

// InterfaceFlags bits (the word itself is declared in gameview/interface_mode.h).
enum : uint32_t {
    kIfSideEdgeMask = 0x3, // 0 top, 1 bottom, 2 left, 3 right
    kIfListAtStart = 0x4,
    kIfBarAtBottom = 0x8,
    kIfSidePanel = 0x10,
    kIfListPanel = 0x20,
    kIfMap = 0x40,
    kIfExtraViews = 0x80,
    kIfScreenCodeMask = 0xFF00,
    kIfSideBesideMap = 0x10000,
    kIfListBesideSide = 0x20000,
    kIfAutoFlip = 0x40000,
    kIfCompass = 0x80000,
    kIfMissionResults = 0x100000,
    kIfQuitInsteadOfMenu = 0x200000,
    kIfQuitAfterScreen = 0x400000,
    kIfFullScreenMask = 0xC0000000u,
};
constexpr uint32_t kInterfaceFlagsStart = 0x80009;

// Control ids of the interface windows.
enum : int32_t {
    kIdMapButton = 8448,
    kIdPanelButton = 8449,
    kIdViewButton = 8450,
    kIdNextWorldButton = 8451,
    kIdWorldName = 8452,
    kIdTunnelsButton = 8453,
    kIdResearchButton = 8454,
    kIdConstructionButton = 8455,
    kIdSecondFrameSwap = 8456,
    kIdFirstFrameSwapA = 8457,
    kIdFirstFrameSwapB = 8458,
    kIdSidePanelTabs = 8461,
    kIdMinimap = 8463,
    kIdMoney = 8464,
    kIdEnergy = 8465,
    // The message strip's items reuse the bar's numbers; look them up by window.
    kIdMessageFirst = 8464,
    kIdMessageSecond = 8465,
    kIdMessageStatus = 8466,
};

// Options the options dialog sets; the message lifetime is kept at 1 frame or more.
struct InterfaceInputOptions
{
    float cameraKeyStep = 1.0f;
    float edgeScrollSpeed = 1.0f;
    int32_t messageLifetime = 8;
};
void SetInterfaceInputOptions(float cameraKeyStep, float edgeScrollSpeed, int32_t messageLifetime);
const InterfaceInputOptions& GetInterfaceInputOptions();

// What the game view's mouse and key operations receive. Until the game view offers them (selection and click
// handling) the interface calls these hooks; an empty hook answers 0 (not handled).
struct GameViewInputHooks
{
    // Keys: the translated key code, the scan code and the input flags sent with the event (bit 7 a repeat).
    int32_t (*keyDown)(uint32_t keyCode, uint32_t scan, uint32_t flags) = nullptr;
    int32_t (*keyUp)(uint32_t keyCode, uint32_t scan, uint32_t flags) = nullptr;
    int32_t (*leftDown)(const CPoint3& point) = nullptr;
    int32_t (*leftUp)(const CPoint3& point) = nullptr;
    int32_t (*doubleClick)(const CPoint3& point) = nullptr;
    int32_t (*rightDown)(const CPoint3& point) = nullptr;
    int32_t (*rightUp)(const CPoint3& point) = nullptr;
    int32_t (*rightClick)(const CPoint3& point) = nullptr;
    void (*hover)(uint32_t buttons) = nullptr;
    void (*leftDrag)(const CPoint3& point) = nullptr;
    void (*drag)(uint32_t buttons, const CPoint3& from, const CPoint3& to) = nullptr;
    int32_t (*objectCursor)(void* object) = nullptr;
    int32_t (*cellCursor)(int32_t x, int32_t y) = nullptr;
    // The map point under the pointer (third value -1 when nothing is under it).
    CPoint3 (*pointUnderCursor)() = nullptr;
    // A click on the minimap at a map point (cell centres), button 0 left.
    void (*mapClick)(int32_t x, int32_t y, int32_t z, int32_t button) = nullptr;
};
GameViewInputHooks& GetGameViewInputHooks();
// The hooks that hand each event to the session's game view: what the program runs with.
GameViewInputHooks GameViewInputForwarding();

// The rectangles of the interface windows for one layout word and screen size (see interface_layout.cpp).
struct InterfaceLayout
{
    UiRect bar{}, map{}, sidePanel{}, listPanel{}, firstFrame{}, secondFrame{}, message{};
    UiRect views[3]{};
    int32_t messageGrowsDown = 0;
};
// The look sizes the layout is computed from (taken from the loaded scheme, or these defaults, which are the
// game look set's). Frames are given by their size, never negative.
struct InterfaceMetrics
{
    int32_t barHeight = 24;        // look 23
    int32_t frameWidth = 6;        // look 33, vertical frame
    int32_t frameHeight = 6;       // look 32, horizontal frame
    int32_t mapFrameWidth = 8;     // look 35 (left + right)
    int32_t mapFrameHeight = 8;    // look 35 (top + bottom)
    int32_t panelFrameWidth = 12;  // looks 21 and 8 together
    int32_t panelFrameHeight = 12; //
    int32_t tabMarginHeight = 20;  // the row of tabs above the pages
    int32_t tabLookWidth = 8;      // the tabs' look, left + right
    int32_t iconCellWidth = 20;    // the icon look's cell
    int32_t messageLine = 14;      // look 50's line
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t wideVertPanel = 1; // "interface.WideVertPanel"
};
// The metrics of the loaded scheme; the panels' frames, tab row and icon cell are read by ReadPanelLookSizes.
InterfaceMetrics CurrentInterfaceMetrics();
void ReadPanelLookSizes(InterfaceMetrics& m);
// How far the side panel and the list panel reach into the free area across their edges while they slide (pixels,
// from 0 when out of sight to their thickness when shown); -1 takes the panel's flag bit.
struct PanelReach
{
    int32_t side = -1, list = -1;
};
InterfaceLayout ComputeInterfaceLayout(uint32_t flags, int32_t width, int32_t height, const InterfaceMetrics& m,
                                       const PanelReach& reach = {});

class CGameInterface
{
public:
    // Made once at start-up, after the keyboard; the input of the frame goes to it while it lives.
    CGameInterface();
    ~CGameInterface();
    CGameInterface(const CGameInterface&) = delete;
    CGameInterface& operator=(const CGameInterface&) = delete;

    static void SetScreenSize(int32_t width, int32_t height);
    // 1, or 0 when the scheme did not load (the default scheme is used then) or a window could not be built.
    static int32_t Create(int32_t width, int32_t height, const char* schemeName, int32_t filesOnly);
    static void SetLayout(int32_t barAtBottom, int32_t side, int32_t listAtStart);
    static int32_t SetScheme(int32_t nibble);
    static void Reset(int32_t gameMode, int32_t rebuild);
    // Flag 2 keeps the game windows, flag 1 the front-end windows.
    static void CloseWindows(int32_t flags);
    static int32_t SaveState(CStream& stream);
    static int32_t LoadState(CStream& stream);
    static void RequestExit(int32_t quit);
    // Stops (1) or resumes (0) a single-player game and shows the pause line; in the other game modes nothing
    // happens and the answer is the mode.
    static int32_t PauseSinglePlayer(int32_t on);
    // Carries out a pause command received in a network game, with the same pause line.
    static void NetPause(int32_t on);
    static int32_t GetMode();
    static int32_t GetLayoutWidth();
    static int32_t GetLayoutHeight();

    // Views and worlds.
    static int32_t ShowWorld(CWorld* world, int32_t view, int32_t force);
    static int32_t SetGroundView(int32_t ground, int32_t view);
    static void SwapViews(int32_t a, int32_t b);
    static void NextWorld();
    static void CreateViews(CWorld* world);
    static void RemoveWorld(CWorld* world);
    static void SetMode(int32_t full);
    static void PlaceCompass(int32_t index);
    static void UpdateWorldName();
    // The view of an index 0 to 2, -1 the current one; none outside.
    static CInterfaceView* GetView(int32_t index);
    static int32_t GetCurrentViewIndex();
    // The world slot a view shows, -1 when none.
    static int32_t GetViewWorldSlot(int32_t index);
    static const UiRect& GetCompassRect();
    // Where the compass picture's corners (top left, top right, bottom right, bottom left) go on the screen when
    // the camera looks along a heading: the picture turns about the rectangle's centre so that its top keeps
    // pointing to the map's north.
    static void CompassCorners(const UiRect& rect, float heading, float corners[4][2]);
    // Makes a view current: its camera is selected.
    static void MakeViewCurrent(int32_t index);

    // Windows and their layout.
    static int32_t PlaceViews();
    static void PlaceViewFrames();
    static int32_t ShowMap(int32_t show);
    static int32_t ShowSidePanel(int32_t show);
    static int32_t ShowListPanel(int32_t show);
    static int32_t ShowExtraViews(int32_t show);
    static CDialog* GetWindow(int32_t which); // 0 bar, 1 map, 2 side, 3 list, 4 and 5 frames, 6 message
    static const InterfaceLayout& GetLayout();

    // The frame's input.
    static void ReadFrameInput(uint32_t frameArgument);
    static int32_t RouteInput(uint32_t eventCode, const uint32_t* eventRecord, uint32_t extra);
    static int32_t GetMouseCursor();
    static int32_t GetObjectCursor(void* object, int32_t cellX, int32_t cellY);
    static void DrawOverlay();
    // The view under a screen point (2, 1, 0 in that order), or -1; a window there hides the views.
    static int32_t ViewFromPoint(int32_t x, int32_t y);
    // Edge factors of a pointer position (x and y may be clamped to the screen).
    static void EdgeFactors(int32_t& x, int32_t& y, int32_t width, int32_t height, float& dx, float& dy);
    // The press record of a button (0 left, 1 right, 2 middle); the third value is -2 while not held.
    static CPoint3& PressRecord(int32_t button);

    // The message lines by the message window ("GameInterface.Print"): 0 without the window.
    static int32_t PrintMessage(const char* text);
    static int32_t AppendMessageLine(const char* text);
    static void DropOldestMessageLine();
    // The chat line at the bottom of the first view (the Enter key).
    static void OpenChatLine();
};

// Whether the one interface object exists.
bool GameInterfaceExists();
