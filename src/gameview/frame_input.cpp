// The frame's input: every key and mouse event goes to the camera keys, the game view or the window manager;
// once a frame drags, the wheel and the screen edges move the cameras. In a game an event over a visible view
// that no window covers belongs to the game; everything else to the windows.
#include "dialogs/shortcut_table.h"
#include "gameview/command_keys.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/input.h"
#include "gameview/message_lines.h"
#include "gameview/mission_dialog.h"
#include "gameview/music_player.h"
#include "gameview/placement_view.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "scene/scene_passes.h"
#include "scene/screen_overlays.h"
#include "scene/texture/texture.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kScanEnter = 28;
constexpr uint32_t kScanPrintScreen = 183;
// press[].z carries two markers: 0xFFFE says the game holds no press of that button, 0xFFFF that
// the point lies on no cell. They must differ, because a press that hit no cell still counts as
// held until its release.
constexpr uint16_t kNotHeld = 0xFFFE;
constexpr uint16_t kNothingThere = 0xFFFF;
// One thirtieth: a drag of 30 pixels in a frame gives a camera step of 1.0, the same size of step
// as a camera key gives for turning, tilting or zooming.
constexpr float kDragFactor = 0.033333335f;

InterfaceInputOptions inputOptions;
GameViewInputHooks inputHooks = GameViewInputForwarding();
int32_t lastKey = 0;

// A left press the message strip took where it lies over a view's top edge, the place the pointer stands to scroll
// the view: a player who drags from there into the view means a band, not the strip.
struct EdgePress
{
    // Set by a left press on the strip in RouteInput; cleared by the left release, by
    // AdoptDraggedPress handing the press to the game, or when that method finds the button up.
    bool waiting = false;
    CPoint3 point{0, 0, 0xFFFF}; // the map point under the press
};
EdgePress edgePress;

bool InGame()
{
    return InterfaceData().mode < 4;
}

// Button 0 is the left, 1 the right, 2 the middle one. RouteInput stores a point on the press and
// puts kNotHeld back on the release.
bool FrameInputHeld(int32_t button)
{
    return InterfaceData().press[button].z != kNotHeld;
}

// The map point of the cell the scene picked under the cursor in the last frame.
CPoint3 PointUnderCursor()
{
    // A hook, when set, replaces the scene's pick entirely, its answer for "nothing there"
    // included.
    if (inputHooks.pointUnderCursor)
        return inputHooks.pointUnderCursor();
    int32_t column = -1, row = -1;
    // A cell is 256 map units wide, so column 5 becomes x 1280 and x >> 8 gives the column back.
    // The tunnel view sets z to 8192, which collides with neither marker.
    if (ScenePasses.pickedCell && ScenePasses.pickedCell(column, row) && column >= 0 && row >= 0) {
        const CameraState* state = GetViewCameraState(-1);
        const int32_t layer = state && state->tunnelView ? 1 : 0;
        return CPoint3{uint16_t(column * 256), uint16_t(row * 256), uint16_t(layer * 8192)};
    }
    return CPoint3{0, 0, kNothingThere};
}

// An unset hook counts as a result of 0, so callers need no null test of their own.
int32_t Hook(int32_t (*hook)(const CPoint3&), const CPoint3& point)
{
    return hook ? hook(point) : 0;
}

// The camera command of a key (125 to 134), or 0; the rows are compared in order, the first match wins. The key
// is the player's binding, so that a camera key moved on the options' keyboard page works from then on.
int32_t CameraCommandOf(uint32_t scan)
{
    for (int32_t row = 0; row < kShortcutRowCount; ++row) {
        const ShortcutRow* r = GetShortcutRow(row);
        if (!r || r->commandCode < 125 || r->commandCode > 134)
            continue;
        // An assignment of key 0 matches no scan code. The modifier is not compared, so a camera
        // key acts whatever modifier is bound or held.
        int32_t key = 0, modifier = 0;
        GetShortcutAssignment(row, key, modifier);
        // The low byte of the scan code is compared, so 0x14B matches a binding of 0x4B.
        if (key != 0 && uint32_t(key) == (scan & 0xFF))
            return r->commandCode;
    }
    return 0;
}

void MoveCameraByCommand(int32_t view, int32_t command)
{
    // The configured step applies to the four shifting commands; zoom, tilt and rotation take
    // whole steps of 1 in either direction.
    const float step = inputOptions.cameraKeyStep;
    switch (command) {
    case 125:
        MoveCameraAcross(view, -step);
        break;
    case 126:
        MoveCameraAcross(view, step);
        break;
    case 127:
        MoveCameraAlong(view, -step);
        break;
    case 128:
        MoveCameraAlong(view, step);
        break;
    case 129:
        ZoomCamera(view, -1);
        break;
    case 130:
        ZoomCamera(view, 1);
        break;
    case 131:
        TiltCamera(view, -1);
        break;
    case 132:
        TiltCamera(view, 1);
        break;
    case 133:
        RotateCamera(view, -1);
        break;
    case 134:
        RotateCamera(view, 1);
        break;
    default:
        break;
    }
}

// Codes without a window handler here, such as the middle button's 519 and 520, return 1 and go no
// further.
int32_t RouteToWindows(uint32_t code, int32_t x, int32_t y, uint32_t extra)
{
    switch (code) {
    case 513:
        return DispatchLButtonDown(x, y, extra);
    case 514:
        return DispatchLButtonUp(x, y, extra);
    case 515:
        return DispatchLButtonDblClk(x, y, extra);
    case 516:
        return DispatchRButtonDown(x, y, extra);
    case 517:
        return DispatchRButtonUp(x, y, extra);
    case 528:
        return DispatchClick(x, y, extra);
    default:
        return 1;
    }
}

bool OnMessageStripOverView(int32_t x, int32_t y)
{
    const GameInterfaceData& d = InterfaceData();
    // The strip must be the window found at the point itself; another window lying over it there
    // makes the answer false. The view's right and bottom edges are exclusive, as in
    // ViewFromPoint.
    const CDialog* strip = d.windows[kWinMessage];
    if (strip == nullptr || WindowFromPoint(x, y) != strip)
        return false;
    for (const CInterfaceView* view : d.views)
        if (view && view->visible && x >= view->rect[0] && x < view->rect[2] && y >= view->rect[1] && y < view->rect[3])
            return true;
    return false;
}

// The edge press becomes the game's once the pointer, the button still down, is over the view: the band starts
// at the press's cell.
void AdoptDraggedPress(int32_t viewUnderPointer)
{
    if (!edgePress.waiting)
        return;
    // The button came up before the pointer reached a view: the press stays the strip's and the
    // wait ends.
    if (!(InputFlags & 0x01)) {
        edgePress.waiting = false;
        return;
    }
    // These cases leave the wait standing for a later frame: the pointer is over no view, the game
    // already holds a left press, or a focused window has the capture.
    if (viewUnderPointer < 0 || viewUnderPointer > 2 || FrameInputHeld(0) || (GetFocusWindow() && GetFocusCapture()))
        return;
    edgePress.waiting = false;
    GameInterfaceData& d = InterfaceData();
    d.press[0] = edgePress.point;
    // leftDown has to see the cell of the press, not the one the pointer has reached since. The
    // cursor cell is therefore switched for the call and put back afterwards; a press on no cell
    // leaves it as it is.
    int32_t cellX = -1, cellY = -1;
    GetGameViewCursorCell(cellX, cellY);
    if (edgePress.point.z != kNothingThere)
        SetGameViewCursorCell(edgePress.point.x >> 8, edgePress.point.y >> 8);
    Hook(inputHooks.leftDown, edgePress.point);
    SetGameViewCursorCell(cellX, cellY);
}

void RightClickInView(int32_t n)
{
    GameInterfaceData& d = InterfaceData();
    // With auto-flip the clicked view changes places with view 0, and the rest of the method goes
    // on with view 0. Without it the clicked view keeps its place and becomes the current one.
    if ((InterfaceFlags & kIfAutoFlip) && n != 0) {
        CGameInterface::SwapViews(0, n);
        n = 0;
    }
    if (CurrentCameraIndex != n) {
        CGameInterface::MakeViewCurrent(n);
        CGameInterface::PlaceCompass(n);
    }
    d.currentView = n;
    if (CInterfaceView* view = CGameInterface::GetView(n); view && view->CurrentPage())
        CGameInterface::ShowWorld(GetSessionTables().worlds[view->currentPage], n, 1);
}

} // namespace

void SetInterfaceInputOptions(float cameraKeyStep, float edgeScrollSpeed, int32_t messageLifetime)
{
    inputOptions.cameraKeyStep = cameraKeyStep;
    inputOptions.edgeScrollSpeed = edgeScrollSpeed;
    // The lifetime divides the frame counter: a stored 0 would stop the program.
    inputOptions.messageLifetime = messageLifetime < 1 ? 1 : messageLifetime;
}

const InterfaceInputOptions& GetInterfaceInputOptions()
{
    return inputOptions;
}

// The live table is returned, so a change takes effect on the next event. Entries may be null: an
// unset key hook lets the key through to the windows, an unset mouse hook does nothing.
GameViewInputHooks& GetGameViewInputHooks()
{
    return inputHooks;
}

CPoint3& CGameInterface::PressRecord(int32_t button)
{
    // A button outside 0 to 2 falls back to the left button's record, so the reference is valid
    // for any argument.
    return InterfaceData().press[button < 0 || button > 2 ? 0 : button];
}

int32_t CGameInterface::ViewFromPoint(int32_t x, int32_t y)
{
    const GameInterfaceData& d = InterfaceData();
    // Higher views are tested first and win where rectangles overlap. The first visible view
    // holding the point decides: if a window covers it there the answer is -1, even when a lower
    // view lies beneath.
    for (int32_t v = 2; v >= 0; --v) {
        const CInterfaceView* view = d.views[v];
        if (!view || !view->visible)
            continue;
        if (x < view->rect[0] || x >= view->rect[2] || y < view->rect[1] || y >= view->rect[3])
            continue;
        return WindowFromPoint(x, y) ? -1 : v;
    }
    return -1;
}

// The record depends on the code: scan code and key for a key event, x and y in pixels for a mouse
// event. Keys are settled first; the mouse part below relies on every key event having returned by
// then.
int32_t CGameInterface::RouteInput(uint32_t code, const uint32_t* record, uint32_t extra)
{
    GameInterfaceData& d = InterfaceData();
    const bool game = InGame();
    // The current world follows the page of the current view before any hook runs, so that the
    // handlers work on the world the player is looking at.
    if (game)
        if (CInterfaceView* current = GetView(-1); current && current->CurrentPage())
            if (CWorld* world = GetSessionTables().worlds[current->currentPage])
                GetSessionTables().currentWorld = world;
    const bool isKey = code == kKeyDown || code == kKeyUp;
    const uint32_t scan = isKey ? record[0] : 0;
    const uint32_t key = isKey ? record[1] : 0;
    // A focused window, or any mode outside a game, takes the keyboard whole: neither the camera
    // keys nor the game's hooks see the key. The screenshot key is caught on its release in both
    // branches.
    if (isKey && (GetFocusWindow() || !game)) {
        if (code == kKeyUp && scan == kScanPrintScreen) {
            TakeScreenshot();
            return 1;
        }
        lastKey = int32_t(key);
        return code == kKeyDown ? DispatchKeyDown(int32_t(key), extra) : DispatchKeyUp(int32_t(key), extra);
    }
    // The mouse position is kept in eighths of a pixel, while the view and window rectangles are
    // in whole pixels.
    const int32_t px = MouseX / 8, py = MouseY / 8;
    if (code == kKeyDown) {
        int32_t n = ViewFromPoint(px, py);
        // With the pointer off the views the key acts on the current view; if that does not exist
        // either, the key is dropped.
        if (n < 0)
            n = d.currentView;
        if (n < 0 || !d.views[n])
            return 1;
        if ((scan & 0xFF) == kScanEnter) {
            OpenChatLine();
            return 1;
        }
        // Camera keys come before the game's hook, so a key bound to the camera never reaches it
        // as a press. Its release is not filtered and still goes to keyUp.
        if (const int32_t command = CameraCommandOf(scan)) {
            MoveCameraByCommand(n, command);
            return 1;
        }
        // A nonzero answer means that the hook used the key; otherwise the windows get it.
        if (!(inputHooks.keyDown && inputHooks.keyDown(key, scan, extra))) {
            lastKey = int32_t(key);
            DispatchKeyDown(int32_t(key), extra);
        }
        return 1;
    }
    if (code == kKeyUp) {
        if (scan == kScanPrintScreen) {
            TakeScreenshot();
            return 1;
        }
        if (!(inputHooks.keyUp && inputHooks.keyUp(key, scan, extra)))
            DispatchKeyUp(int32_t(key), extra);
        return 1;
    }

    const int32_t x = int32_t(record[0]), y = int32_t(record[1]);
    if (!game)
        return RouteToWindows(code, x, y, extra);
    // From here n is 0 to 2 for a view, -1 for the windows, or 3 for the release of a held press.
    // The 3 passes the n < 0 test below without naming a view.
    int32_t n = ViewFromPoint(x, y);
    // A release of a press the game holds is the game's, wherever it happens.
    if ((code == 514 && FrameInputHeld(0)) || (code == 520 && FrameInputHeld(2)) || (code == 517 && FrameInputHeld(1)))
        n = 3;
    // Only left presses and releases change the wait. The strip still receives this press, since n
    // is below 0 and the event goes on to the windows.
    if (code == 513 || code == 514)
        edgePress.waiting = code == 513 && n < 0 && OnMessageStripOverView(x, y);
    if (edgePress.waiting)
        edgePress.point = PointUnderCursor();
    if (n < 0)
        return RouteToWindows(code, x, y, extra);
    // A focused window with the capture gets the event even when the pointer is over an open part
    // of a view.
    if (GetFocusWindow() && GetFocusCapture())
        return RouteToWindows(code, x, y, extra);
    switch (code) {
    case 513:
        d.press[0] = PointUnderCursor();
        return Hook(inputHooks.leftDown, d.press[0]);
    case 514:
        // The hook runs before the record is cleared, so it can still read where the press began.
        Hook(inputHooks.leftUp, PointUnderCursor());
        d.press[0].z = kNotHeld;
        return 1;
    case 515:
        Hook(inputHooks.doubleClick, PointUnderCursor());
        return 1;
    case 516:
        d.press[1] = PointUnderCursor();
        Hook(inputHooks.rightDown, d.press[1]);
        return 1;
    case 517:
        // The right release reports the point of the press, unlike the left one, which reports the
        // point under the cursor.
        Hook(inputHooks.rightUp, d.press[1]);
        d.press[1].z = kNotHeld;
        return 1;
    case 519:
        d.press[2] = PointUnderCursor();
        return 1;
    case 520:
        d.press[2].z = kNotHeld;
        return 1;
    case 529:
        // A right click in another view just makes that view current; the game's rightClick hook
        // hears of it only in the view that is current already.
        if (n <= 2 && n != d.currentView) {
            RightClickInView(n);
            return 1;
        }
        return Hook(inputHooks.rightClick, PointUnderCursor());
    default:
        return 1;
    }
}

void CGameInterface::EdgeFactors(int32_t& x, int32_t& y, int32_t w, int32_t h, float& dx, float& dy)
{
    // Clamps the position and grades its nearness to the edge. For a size of 800 the eighth is
    // 100: 0 gives -1, 50 gives -0.5, 400 gives 0, 750 gives 0.5 and 799 gives 1. The full 1 is
    // returned on the outermost pixel or beyond it.
    auto axis = [](int32_t& p, int32_t size) {
        const int32_t eighth = size / 8;
        if (p <= 0) {
            p = 0;
            return -1.0f;
        }
        if (p < eighth)
            return float(p - eighth) / float(eighth);
        if (p < size - eighth)
            return 0.0f;
        if (p < size - 1)
            return eighth > 0 ? float(p - (size - eighth)) / float(eighth) : 1.0f;
        p = size - 1;
        return 1.0f;
    };
    dx = axis(x, w);
    dy = axis(y, h);
}

void CGameInterface::ReadFrameInput(uint32_t frameArgument)
{
    GameInterfaceData& d = InterfaceData();
    // The clicks read now act on the cell the scene picked under the cursor in the last frame.
    if (InGame()) {
        const CPoint3 picked = PointUnderCursor();
        if (picked.z == kNothingThere)
            SetGameViewCursorCell(-1, -1);
        else
            SetGameViewCursorCell(picked.x >> 8, picked.y >> 8);
    }
    // The mouse position, wheel and buttons are read after polling, so they are this frame's; the
    // cursor cell set above is still the last frame's pick.
    PollInput();
    int32_t x = MouseX / 8, y = MouseY / 8;
    int32_t wheel = MouseWheel;
    const uint8_t buttons = InputFlags;
    // 36 stands for "not chosen yet". GetMouseCursor returns any other value at once, which lets a
    // turning drag below keep its own cursor.
    d.cursor = 36;
    const bool game = InGame();
    const bool normal = game && (InterfaceFlags & kIfFullScreenMask) == 0;
    if (normal) {
        // Drags are measured from the press position, to which the pointer is put back. The origin comes in
        // whole pixels, like x and y here.
        int32_t pressX = 0, pressY = 0;
        // Right drag: from x 400 to 430 the camera turns by 1.0. The vertical part tilts, or zooms
        // while the left button is down too; the one not in use is passed 0.
        if ((buttons & 0x02) && GetDragOrigin(0x02, &pressX, &pressY) && (pressX != x || pressY != y)) {
            const int32_t n = ViewFromPoint(pressX, pressY);
            if (n >= 0) {
                RotateCamera(n, float(x - pressX) * kDragFactor);
                if (x != pressX)
                    d.cursor = 3;
                if (!(buttons & 0x01)) {
                    ZoomCamera(n, 0);
                    TiltCamera(n, float(y - pressY) * kDragFactor);
                } else {
                    ZoomCamera(n, float(y - pressY) * kDragFactor);
                    TiltCamera(n, 0);
                }
            }
            // Going back to the press position makes the next frame measure new movement alone.
            // Left where it was, a resting pointer would repeat the same offset every frame.
            x = pressX;
            y = pressY;
        }
        // Middle drag: only the vertical movement tilts and is undone, while x stays where the
        // player moved it.
        if ((buttons & 0x10) && GetDragOrigin(0x10, &pressX, &pressY) && (pressX != x || pressY != y)) {
            const int32_t n = ViewFromPoint(pressX, pressY);
            if (n >= 0) {
                TiltCamera(n, float(y - pressY) * kDragFactor);
                y = pressY;
            }
        }
        // With both of these bits set the wheel drives the camera: a wheel value of 120 tilts by
        // 4.0, or zooms by it with the left button down. It is then zeroed, even if no view took
        // it, so that nothing later scrolls by it as well.
        if ((MouseCaps & 0xC) == 0xC && wheel != 0) {
            int32_t n = ViewFromPoint(x, y);
            if (n < 0)
                n = d.currentView;
            if (n >= 0) {
                if (!(buttons & 0x01)) {
                    ZoomCamera(n, 0);
                    TiltCamera(n, float(wheel) * kDragFactor);
                } else {
                    ZoomCamera(n, float(wheel) * kDragFactor);
                    TiltCamera(n, 0);
                }
            }
            wheel = 0;
        }
    }
    float dx = 0, dy = 0;
    // This runs outside a game too, because it also clamps x and y to the screen for PlaceMouse.
    EdgeFactors(x, y, d.width, d.height, dx, dy);
    if (normal) {
        // Scrolling needs the pointer on an outermost pixel of one axis; the other axis then adds
        // its graded share. At the left edge, a sixteenth of the height from the top, the result
        // is -1 and -0.5, a slanted scroll.
        if (std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f)
            dx = dy = 0;
        const float speed = inputOptions.edgeScrollSpeed;
        // The current view is given its input every frame, zeros included, so scrolling ends when
        // the pointer leaves the edge. Other views are set to 0, except the one whose camera is
        // the current one.
        for (int32_t v = 0; v < 3; ++v) {
            if (!d.views[v])
                continue;
            if (v == d.currentView)
                SetCameraScrollInput(v, speed * dx, speed * dy);
            else if (CurrentCameraIndex != v)
                SetCameraScrollInput(v, 0, 0);
        }
    }
    // Puts the pointer where the drags and the clamping left it and stores the wheel, which is 0
    // if the camera used it.
    PlaceMouse(x, y);
    MouseWheel = wheel;
    if (MessageLineExpires(inputOptions.messageLifetime))
        DropOldestMessageLine();
    // Counts calls of this method and starts the music on the step from 1 to 0. A value of 0 means
    // no start is pending; PlayScreenMusic loads the counter for screens without a side.
    if (d.musicCountdown > 0 && --d.musicCountdown == 0)
        PlayMenuMusic(0);
    MissionDialog::Update();
    // The windows' timers count frames (a tip opens once the pointer has rested a frame); the frame loop passes 0
    // here, with which no tip ever opened.
    TickWindows(frameArgument != 0 ? frameArgument : FrameCount.load());
}

// Besides choosing the cursor this drives the game's hover and drag hooks, so it has side effects
// on each call. It relies on ReadFrameInput having set d.cursor for the frame.
int32_t CGameInterface::GetMouseCursor()
{
    GameInterfaceData& d = InterfaceData();
    if (d.cursor != 36)
        return d.cursor;
    const int32_t x = MouseX / 8, y = MouseY / 8;
    if (InGame()) {
        int32_t n = ViewFromPoint(x, y);
        // A left or middle press held by the game keeps the pointer the game's after it has left
        // the view or moved over a window.
        if (((InputFlags & 0x01) && FrameInputHeld(0)) || ((InputFlags & 0x10) && FrameInputHeld(2)))
            n = 3;
        // This must come before the drag test below: once the press is adopted it counts as held,
        // and the band can follow in the same call.
        AdoptDraggedPress(n);
        const bool captured = GetFocusWindow() && GetFocusCapture();
        if ((((InputFlags & 0x02) && FrameInputHeld(1)) || n >= 0) && !captured) {
            if (InputFlags & 0x01) {
                if (inputHooks.leftDrag)
                    inputHooks.leftDrag(PointUnderCursor());
            } else if (inputHooks.hover) {
                inputHooks.hover(InputFlags);
            }
            if ((InputFlags & 0x01) && FrameInputHeld(0)) {
                // The drag hook is called only when the point differs from the press. With the
                // scene's own pick that means another cell, so small movements within a cell stay
                // a click.
                const CPoint3 now = PointUnderCursor();
                if ((now.x != d.press[0].x || now.y != d.press[0].y) && inputHooks.drag)
                    inputHooks.drag(InputFlags, d.press[0], now);
            }
            return 36;
        }
    }
    // A window answering 36 is turned into 0, so a 36 from this method means that the game view
    // has the pointer.
    const int32_t cursor = DispatchMouseMove(x, y, InputFlags);
    return cursor == 36 ? 0 : cursor;
}

int32_t CGameInterface::GetObjectCursor(void* object, int32_t cellX, int32_t cellY)
{
    // The object is asked about first, then the cell. An exception from a hook or lookup ends in
    // the default cursor 25 instead of leaving the method.
    try {
        const CInterfaceView* view = GetView(-1);
        CWorld* shown = view && view->CurrentPage() ? GetSessionTables().worlds[view->currentPage] : nullptr;
        if (object && shown && inputHooks.objectCursor)
            return inputHooks.objectCursor(object);
        // The cell must belong to the world shown in the current view; a cell of another world
        // gets the default cursor.
        if (cellX >= 0 && cellY >= 0 && shown && GetSessionTables().gameView && FindWorldAt(cellX, cellY) == shown &&
            inputHooks.cellCursor)
            return inputHooks.cellCursor(cellX, cellY);
    } catch (...) {
    }
    return 25;
}

void CGameInterface::CompassCorners(const UiRect& rect, float heading, float corners[4][2])
{
    // Screen right is (cos h, sin h) on the map, so north turns by -h on the screen (y growing downward).
    const float cx = 0.5f * float(rect.left + rect.right), cy = 0.5f * float(rect.top + rect.bottom);
    const float hx = 0.5f * float(rect.Width()), hy = 0.5f * float(rect.Height());
    const float c = std::cos(heading), s = std::sin(heading);
    const float offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    // Corners run top left, top right, bottom right, bottom left, and DrawTurnedCompass relies on
    // that order. For a square of half size 10 and a heading of a quarter turn, the top left
    // offset (-10, -10) becomes (-10, 10), the bottom left: the picture turns counterclockwise.
    for (int k = 0; k < 4; ++k) {
        const float dx = offsets[k][0], dy = offsets[k][1];
        corners[k][0] = cx + dx * c + dy * s;
        corners[k][1] = cy - dx * s + dy * c;
    }
}

// Two triangles of the turned picture, in the back end's screen convention.
static void DrawTurnedCompass(const UiRect& rect, float heading)
{
    float corners[4][2];
    CGameInterface::CompassCorners(rect, heading, corners);
    // Mirrors y for a back end whose y axis points up: with DisplayCentreY 300 the flip is 599, so
    // row 0 becomes 599 and row 599 becomes 0.
    const float flip = 2.0f * RenderState.DisplayCentreY - 1.0f;
    float pos[4][3];
    for (int k = 0; k < 4; ++k) {
        pos[k][0] = corners[k][0];
        pos[k][1] = RenderState.YAxisDown ? corners[k][1] : flip - corners[k][1];
        pos[k][2] = 0.001f;
    }
    const float m = RenderState.ColourMaximum, t = RenderState.TextureCoordScale;
    const float white[4] = {m, m, m, m};
    // The two triangles share the diagonal from corner 0 to corner 2. Each texture corner goes
    // with the same corner of the unturned picture, so the picture turns with the rectangle.
    Renderer.DrawTriangleRGBA(pos[0], white, 0.0f, 0.0f, pos[1], white, t, 0.0f, pos[2], white, t, t);
    Renderer.DrawTriangleRGBA(pos[0], white, 0.0f, 0.0f, pos[2], white, t, t, pos[3], white, 0.0f, t);
}

void CGameInterface::DrawOverlay()
{
    GameInterfaceData& d = InterfaceData();
    // The compass needs a current view and a back end that offers the triangle call, which is
    // tested here because DrawTurnedCompass calls it unchecked.
    if (InGame() && (InterfaceFlags & kIfCompass) && !(InterfaceFlags & kIfFullScreenMask) && d.compass &&
        d.currentView >= 0 && Renderer.DrawTriangleRGBA) {
        const UiRect& c = d.compassRect;
        if (c.Width() > 0 && c.Height() > 0) {
            Renderer.SetBlendAlpha();
            // A compass of two frames is an upright dial over which its card turns; one frame turns whole.
            if (d.compass->ImageIndex(1) >= 0) {
                // Turns radians into 256 steps a circle: a quarter turn is 64. The mask wraps a
                // full turn to 0 and a negative quarter, -64, to 192.
                const int32_t heading = int32_t(std::lround(CurrentCamera.heading * 256.0f / 6.2831855f)) & 0xFF;
                DrawMinimapView(float(c.left), float(c.top), float(c.right), float(c.bottom), heading, d.compass);
            } else {
                // The picture's frame is selected before the triangles are drawn, since they name
                // no texture themselves.
                d.compass->Select(0, 4096);
                DrawTurnedCompass(c, CurrentCamera.heading);
            }
            Renderer.SetBlendOff();
        }
    }
    // The windows are drawn last, so they cover the compass, and they are drawn whether or not
    // there was one.
    DrawWindows();
}
