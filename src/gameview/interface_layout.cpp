// Where the interface windows go for the layout word: the bar along the top or bottom, the side panel along its
// edge, the list panel along a neighbouring edge, the map in the corner where the two meet, the view frames
// that split off the extra views, and the message strip. Also the windows' building and the show operations.
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "gameview/input.h"
#include "gameview/interface_view.h"
#include "gameview/message_window.h"
#include "gameview/minimap_control.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "world/point3.h"
#include "world/world_grids.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <utility>

namespace {

// Shown 0x10400001, created hidden 0x400001.
constexpr uint32_t kPanelStyle = kDialogStylePixels | kDialogStyleFrameless;
constexpr uint32_t kFrameButtonStyle = 0x90000000u;
constexpr uint32_t kFrameCaptionStyle = 0x90800000u;

// A band holds 80 pixels of page (or a row of icons across a vertical band) inside the frames of the window, the
// tab control and the page, and beside a horizontal band's row of tabs.
int32_t PanelThickness(bool forVertical, bool wide, const InterfaceMetrics& m)
{
    if (forVertical) {
        const int32_t cells = m.wideVertPanel && wide ? 5 : 4;
        const int32_t iconRow = cells * m.iconCellWidth + m.panelFrameWidth + m.tabLookWidth;
        return std::max(iconRow, int32_t(80.0f * m.scaleX) + m.panelFrameWidth + m.mapFrameWidth);
    }
    return int32_t(80.0f * m.scaleY) + m.tabMarginHeight + m.panelFrameHeight + m.mapFrameHeight;
}

// A band of thickness t along edge e (0 top, 1 bottom, 2 left, 3 right) of the area.
UiRect Band(const UiRect& a, int32_t e, int32_t t)
{
    switch (e) {
    case 0:
        return UiRect{a.left, a.top, a.right, a.top + t};
    case 1:
        return UiRect{a.left, a.bottom - t, a.right, a.bottom};
    case 2:
        return UiRect{a.left, a.top, a.left + t, a.bottom};
    default:
        return UiRect{a.right - t, a.top, a.right, a.bottom};
    }
}

// Moved out across edge e by d (a hidden window).
UiRect Outward(UiRect r, int32_t e, int32_t d)
{
    switch (e) {
    case 0:
        r.Offset(0, -d);
        break;
    case 1:
        r.Offset(0, d);
        break;
    case 2:
        r.Offset(-d, 0);
        break;
    default:
        r.Offset(d, 0);
        break;
    }
    return r;
}

UiRect WithoutBand(UiRect a, int32_t e, int32_t t)
{
    switch (e) {
    case 0:
        a.top += t;
        break;
    case 1:
        a.bottom -= t;
        break;
    case 2:
        a.left += t;
        break;
    default:
        a.right -= t;
        break;
    }
    return a;
}

void SlideDone(CDialog* dialog);

// The list panel's edge: for a vertical side panel the bottom (top at the start), else the right (left).
int32_t ListEdgeOf(uint32_t flags)
{
    const bool sideVertical = int32_t(flags & kIfSideEdgeMask) >= 2;
    const bool listAtStart = (flags & kIfListAtStart) != 0;
    return sideVertical ? (listAtStart ? 0 : 1) : (listAtStart ? 2 : 3);
}

// How far a sliding window reaches across its edge into the band it takes when shown; -1 while it stands still.
int32_t SlideReach(CDialog* window, const UiRect& shown, int32_t edge)
{
    if (window == nullptr || window->SlidePhase() == 0)
        return -1;
    const UiRect& r = window->GetRect();
    const int32_t reach = edge == 0 ? r.bottom - shown.top
                          : edge == 1 ? shown.bottom - r.top
                          : edge == 2 ? r.right - shown.left
                                      : shown.right - r.left;
    return std::max(reach, 0);
}

// While the side panel or the list panel slides, the views follow it frame by frame: the ground beside it is never
// left undrawn, and the view's scale changes a little at a time.
int32_t PanelProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (message == kMsgSlideDone)
        SlideDone(dialog);
    const GameInterfaceData& d = InterfaceData();
    const bool slides = message == kMsgTimer && dialog->SlidePhase() != 0 &&
                        (dialog == d.windows[kWinSidePanel] || dialog == d.windows[kWinListPanel]);
    const int32_t result = InterfaceWindowProc(dialog, message, wparam, lparam);
    if (slides && !(InterfaceFlags & kIfFullScreenMask))
        CGameInterface::PlaceViews();
    return result;
}

// A view's scale follows its width, so a view that narrows or widens as the list window slides in or out beside it
// (a unit clicked, the next one on its way) would move the ground from under the pointer just before the next click:
// the camera moves so that the battlefield point under the pointer stays where it is. A pointer outside the view, or
// a camera that follows a unit, leaves the camera alone, and so does the side panel's slide at the start of a game,
// which would take the first view off the side's start.
void KeepPointUnderPointer(CInterfaceView& view, const UiRect& to, int32_t listEdge)
{
    const CameraRect from{view.rect[0], view.rect[1], view.rect[2], view.rect[3]};
    const CameraRect next{to.left, to.top, to.right, to.bottom};
    const bool listSideMoved = listEdge == 0 ? from.top != next.top
                               : listEdge == 1 ? from.bottom != next.bottom
                               : listEdge == 2 ? from.left != next.left
                                               : from.right != next.right;
    if (!listSideMoved)
        return;
    const float px = float(MouseX) / 8.0f, py = float(MouseY) / 8.0f;
    const auto inside = [&](const CameraRect& r) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; };
    if (!inside(from) || !inside(next))
        return;
    const CViewPage* page = view.CurrentPage();
    CameraState* camera = page != nullptr ? GetCameraState(page->record) : nullptr;
    if (camera == nullptr || camera->worldIndex < 0 || camera->follow != nullptr)
        return;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!ViewPixelOnPlane(*camera, from, px, py, camera->groundLevel, x0, y0))
        return;
    // The ground's own height there, so that a point on a hill stays put as well as one on the plain.
    CPoint3 ground{uint16_t(std::clamp(x0 * 256.0f, 0.0f, 65535.0f)), uint16_t(std::clamp(y0 * 256.0f, 0.0f, 65535.0f)),
                   0};
    GetTerrainHeight(ground);
    const float z = float(ground.GetHeight()) / 256.0f;
    if (!ViewPixelOnPlane(*camera, from, px, py, z, x0, y0) || !ViewPixelOnPlane(*camera, next, px, py, z, x1, y1))
        return;
    ApplyCamera(*camera, camera->x + x0 - x1, camera->y + y0 - y1, -1, -1, -1);
}

// The side panel and list windows are kinds of their own: they carry the tab controls of their pages.
CDialog* NewWindow(int32_t which)
{
    if (which == kWinSidePanel)
        return new CSidePanelWindow;
    if (which == kWinListPanel)
        return new CListWindow;
    return new CDialog;
}

CDialog* MakeWindow(const UiRect& r, int32_t look, bool shown, int32_t which)
{
    auto* dialog = NewWindow(which);
    const uint32_t style = kPanelStyle | (shown ? kDialogStyleVisible : 0u);
    // A look set without the game's looks (the front-end's, when the game scheme is missing) may hold a look of
    // a fixed size under that number: the window goes without a frame then.
    if (!dialog->Create(style, r, GetInterfaceScheme(look))) {
        dialog->Release();
        dialog = NewWindow(which);
        if (!dialog->Create(style, r, nullptr) && !dialog->Create(style, r, GetInterfaceScheme(kLookStatic))) {
            dialog->Release();
            return nullptr;
        }
    }
    if (dialog->Run(PanelProc, 0, 0, 0) != 1) {
        dialog->Release();
        return nullptr;
    }
    // Hit tests need a look before the first frame draws one.
    dialog->UpdateLook();
    // A look set without a tab look leaves the side panel without pages, not the game without its windows.
    if (auto* side = dynamic_cast<CSidePanelWindow*>(dialog)) {
        side->MakeTabs();
        // Below the bar, so that the game menu rising from the bar stays over it, however often it is rebuilt.
        if (CDialog* bar = InterfaceData().windows[kWinBar])
            InsertWindowBelow(side, bar);
    }
    return dialog;
}

// A new side panel window is told it was made: the game view puts its pages in it.
void AnnounceWindow(int32_t which)
{
    if (which == kWinSidePanel)
        if (CDialog* window = InterfaceData().windows[which])
            window->SendMessage(272, 0, 1);
}

int32_t LookOf(int32_t which);
bool FirstFrameVertical();
void SetWindowSlide(int32_t which);

// A window of another size is built anew (as the interface rebuilds a panel whose neighbour changed); one of
// the same size only moves.
void AddMinimap(CDialog* map);
void AddViewFrameItems(int32_t which);

void MoveWindowTo(int32_t which, const UiRect& r)
{
    CDialog*& window = InterfaceData().windows[which];
    if (!window)
        return;
    const UiRect now = window->GetRect();
    if (now.Width() == r.Width() && now.Height() == r.Height()) {
        window->MoveBy(r.left - now.left, r.top - now.top);
        return;
    }
    const bool shown = window->GetVisualState() >= 0;
    ReleaseInterfaceWindow(which);
    window = MakeWindow(r, LookOf(which), shown, which);
    SetWindowSlide(which);
    AnnounceWindow(which);
    if (which == kWinMap)
        AddMinimap(window);
    AddViewFrameItems(which);
    if (which == kWinBar)
        BuildInterfaceBarItems(window);
    if (which == kWinMessage)
        OpenInterfaceMessageWindow();
}

// The minimap fills a square of 128 pixels (256 from a scale of 2) in the middle of the map window.
void AddMinimap(CDialog* map)
{
    if (!map)
        return;
    const int32_t side = InterfaceTables.scaleX >= 2.0f ? 256 : 128;
    const UiRect r = map->GetRect();
    const int32_t x = r.left + (r.Width() - side) / 2, y = r.top + (r.Height() - side) / 2;
    auto* minimap = new CMinimapControl;
    minimap->Create(nullptr, UiRect{x, y, x + side, y + side}, map);
    minimap->Release(); // the map window holds it
}

// A control of the look centred at (cx, cy), `along` by `across` pixels in the frame's direction; never thinner
// than the look's own frame, which a control cannot be made without.
template <typename Item>
void AddFrameItem(CDialog* frame, Item* item, const char* text, uint32_t style, int32_t id, int32_t look,
                  int32_t cx, int32_t cy, int32_t along, int32_t across, bool vertical)
{
    CScheme* scheme = GetInterfaceScheme(look);
    if (const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr) {
        const int32_t frameAcross = vertical ? s0->BorderLeft() + s0->BorderRight() : s0->BorderTop() + s0->BorderBottom();
        const int32_t frameAlong = vertical ? s0->BorderTop() + s0->BorderBottom() : s0->BorderLeft() + s0->BorderRight();
        across = std::max(across, frameAcross);
        along = std::max(along, frameAlong);
    }
    const int32_t w = vertical ? across : along, h = vertical ? along : across;
    const UiRect r{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    if (!item->Create(text, style, r, frame, id, scheme))
        item->Create(text, style, r, frame, id, nullptr);
    item->Release(); // the frame holds it
}

// The first frame carries its caption in the middle and the buttons that swap the main view with the extra view
// on either side of the second frame, each centred on its half; the second frame the button that swaps the two
// extra views.
void AddViewFrameItems(int32_t which)
{
    if (which != kWinFirstFrame && which != kWinSecondFrame)
        return;
    CDialog* frame = InterfaceData().windows[which];
    if (!frame)
        return;
    const bool firstVertical = FirstFrameVertical();
    const bool vertical = which == kWinFirstFrame ? firstVertical : !firstVertical;
    const UiRect r = frame->GetRect();
    const int32_t across = vertical ? r.Width() : r.Height();
    const int32_t along = std::max(4 * across, InterfaceScaledX(16.0f));
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (which == kWinSecondFrame) {
        AddFrameItem(frame, new CButton, "", kFrameButtonStyle, kIdSecondFrameSwap, firstVertical ? 31 : 30, cx, cy,
                     along, across, vertical);
        return;
    }
    const int32_t buttonLook = firstVertical ? 30 : 31;
    AddFrameItem(frame, new CStatic, "", kFrameCaptionStyle, -1, 34, cx, cy, along, across, vertical);
    // The second frame divides the band at the first frame's middle: view 1 lies before it, view 2 after.
    const int32_t start = vertical ? r.top : r.left, end = vertical ? r.bottom : r.right;
    const int32_t middle = (start + end) / 2;
    const int32_t before = (start + middle) / 2, after = (middle + end) / 2;
    AddFrameItem(frame, new CButton, "", kFrameButtonStyle, kIdFirstFrameSwapA, buttonLook, vertical ? cx : before,
                 vertical ? before : cy, along, across, vertical);
    AddFrameItem(frame, new CButton, "", kFrameButtonStyle, kIdFirstFrameSwapB, buttonLook, vertical ? cx : after,
                 vertical ? after : cy, along, across, vertical);
}

void ShowWindow(int32_t which, bool shown)
{
    if (CDialog* window = InterfaceData().windows[which])
        window->Show(shown ? 1 : 0);
}

// The map, the side panel and the list panel slide between their shown and hidden places, across the edge
// they lie on.
void SetWindowSlide(int32_t which)
{
    static const uint32_t bits[] = {0, kIfMap, kIfSidePanel, kIfListPanel};
    CDialog* window = InterfaceData().windows[which];
    if (!window || which < kWinMap || which > kWinListPanel)
        return;
    const GameInterfaceData& d = InterfaceData();
    const InterfaceMetrics m = CurrentInterfaceMetrics();
    const InterfaceLayout in = ComputeInterfaceLayout(InterfaceFlags | bits[which], d.width, d.height, m);
    const InterfaceLayout out = ComputeInterfaceLayout(InterfaceFlags & ~bits[which], d.width, d.height, m);
    const UiRect* shown[] = {nullptr, &in.map, &in.sidePanel, &in.listPanel};
    const UiRect* hidden[] = {nullptr, &out.map, &out.sidePanel, &out.listPanel};
    const bool vertical = shown[which]->top != hidden[which]->top;
    window->SetSlide(vertical ? 1 : 0, vertical ? shown[which]->top : shown[which]->left,
                     vertical ? hidden[which]->top : hidden[which]->left);
}

// A view frame takes the look of its orientation: 33 a vertical strip, 32 a horizontal one. The first frame is
// vertical beside a horizontal side panel.
bool FirstFrameVertical()
{
    return (InterfaceFlags & kIfSideEdgeMask) < 2;
}

int32_t LookOf(int32_t which)
{
    switch (which) {
    case kWinBar:
        return 23;
    case kWinFirstFrame:
        return FirstFrameVertical() ? 33 : 32;
    case kWinSecondFrame:
        return FirstFrameVertical() ? 32 : 33;
    case kWinMessage:
        return kLookStatic;
    default:
        return 35;
    }
}

// Places every window at its rectangle for the current flags, shown as its bit says.
void ApplyLayout()
{
    GameInterfaceData& d = InterfaceData();
    d.layout = ComputeInterfaceLayout(InterfaceFlags, d.width, d.height, CurrentInterfaceMetrics());
    const InterfaceLayout& l = d.layout;
    MoveWindowTo(kWinBar, l.bar);
    MoveWindowTo(kWinMap, l.map);
    MoveWindowTo(kWinSidePanel, l.sidePanel);
    MoveWindowTo(kWinListPanel, l.listPanel);
    MoveWindowTo(kWinFirstFrame, l.firstFrame);
    MoveWindowTo(kWinSecondFrame, l.secondFrame);
    MoveWindowTo(kWinMessage, l.message);
    ShowWindow(kWinMap, InterfaceFlags & kIfMap);
    ShowWindow(kWinSidePanel, InterfaceFlags & kIfSidePanel);
    ShowWindow(kWinListPanel, InterfaceFlags & kIfListPanel);
    const bool frames = (InterfaceFlags & kIfExtraViews) && !(InterfaceFlags & kIfFullScreenMask);
    ShowWindow(kWinFirstFrame, frames);
    ShowWindow(kWinSecondFrame, frames);
}

// The "beside" bits follow the windows they make room for.
void KeepBesideBits()
{
    InterfaceFlags = (InterfaceFlags & ~(kIfSideBesideMap | kIfListBesideSide)) |
                     ((InterfaceFlags & kIfMap) ? kIfSideBesideMap : 0u) |
                     ((InterfaceFlags & kIfSidePanel) ? kIfListBesideSide : 0u);
}

void CheckBarButton(int32_t id, int32_t checked)
{
    if (CDialog* bar = InterfaceData().windows[kWinBar])
        if (auto* button = dynamic_cast<CButton*>(bar->GetItem(id)))
            button->SetCheck(checked ? 1 : 0);
}

bool Sliding()
{
    for (int32_t w : {kWinMap, kWinSidePanel, kWinListPanel})
        if (CDialog* window = InterfaceData().windows[w]; window && window->SlidePhase() != 0)
            return true;
    return false;
}

// The window of a bit slides in or out; the windows beside it follow when its slide is over (SlideDone). Without
// windows (or while another slide runs) the layout changes at once.
int32_t ShowByBit(uint32_t bit, int32_t show, int32_t buttonId, int32_t which)
{
    if (((InterfaceFlags & bit) != 0) != (show != 0)) {
        InterfaceFlags = show ? InterfaceFlags | bit : InterfaceFlags & ~bit;
        CDialog* window = InterfaceData().windows[which];
        if (window && !Sliding()) {
            window->Show(show ? 1 : 0);
        } else {
            KeepBesideBits();
            ApplyLayout();
            CGameInterface::PlaceViews();
        }
    }
    CheckBarButton(buttonId, show);
    return 1;
}

// A slide is over: the neighbours are rebuilt for the windows now open, a window that went loses the focus, and
// the views, the compass and the message strip take their places.
void SlideDone(CDialog* dialog)
{
    GameInterfaceData& d = InterfaceData();
    if (dialog != d.windows[kWinMap] && dialog != d.windows[kWinSidePanel] && dialog != d.windows[kWinListPanel])
        return;
    if (dialog->GetVisualState() < 0 && GetFocusWindow() == dialog)
        ClearFocusWindow();
    KeepBesideBits();
    ApplyLayout();
    CGameInterface::PlaceViews();
}

} // namespace

InterfaceLayout ComputeInterfaceLayout(uint32_t flags, int32_t width, int32_t height, const InterfaceMetrics& m,
                                       const PanelReach& reach)
{
    InterfaceLayout l;
    const int32_t e = int32_t(flags & kIfSideEdgeMask);
    const bool sideVertical = e >= 2;
    const bool listAtStart = (flags & kIfListAtStart) != 0;
    const bool barBottom = (flags & kIfBarAtBottom) != 0;
    const UiRect screen{0, 0, width, height};

    l.bar = Band(screen, barBottom ? 1 : 0, m.barHeight);
    const UiRect free = WithoutBand(screen, barBottom ? 1 : 0, m.barHeight);

    const int32_t listEdge = ListEdgeOf(flags);
    const int32_t sideT = PanelThickness(sideVertical, true, m);
    const int32_t listT = PanelThickness(!sideVertical, false, m);
    const int32_t mapSize = m.scaleX >= 2.0f ? 256 : 128;
    const int32_t s = std::max({mapSize + m.mapFrameWidth, mapSize + m.mapFrameHeight, sideT});

    // The map: in the corner of the free area on the side panel's edge and on the list panel's end.
    UiRect corner = Band(Band(free, e, s), listEdge, s);
    l.map = (flags & kIfMap) ? corner : Outward(corner, e, s);

    UiRect side = Band(free, e, sideT);
    if (flags & kIfSideBesideMap)
        side = WithoutBand(side, listEdge, s);
    l.sidePanel = (flags & kIfSidePanel) ? side : Outward(side, e, sideT);

    UiRect list = Band(free, listEdge, listT);
    if (flags & kIfListBesideSide)
        list = WithoutBand(list, e, sideT);
    l.listPanel = (flags & kIfListPanel) ? list : Outward(list, listEdge, listT);

    // The views' free area: what the shown panels leave, and while they slide what they cover by now.
    const auto covered = [](int32_t now, int32_t thickness, bool shown) {
        return now >= 0 ? std::min(now, thickness) : shown ? thickness : 0;
    };
    UiRect area = free;
    area = WithoutBand(area, e, covered(reach.side, sideT, (flags & kIfSidePanel) != 0));
    area = WithoutBand(area, listEdge, covered(reach.list, listT, (flags & kIfListPanel) != 0));
    const int32_t L = area.left, T = area.top, R = area.right, B = area.bottom;
    if (sideVertical) {
        // A horizontal first frame a third of the free height from the list's side, the second frame
        // dividing the band beyond it.
        const int32_t fh = m.frameHeight, fw = m.frameWidth, third = (B - T) / 3;
        const int32_t cy = listAtStart ? T + third : B - third;
        l.firstFrame = UiRect{L, cy - fh / 2, R, cy - fh / 2 + fh};
        const int32_t cx = (L + R) / 2;
        const int32_t bandTop = listAtStart ? T : l.firstFrame.bottom;
        const int32_t bandBottom = listAtStart ? l.firstFrame.top : B;
        l.secondFrame = UiRect{cx - fw / 2, bandTop, cx - fw / 2 + fw, bandBottom};
        if (flags & kIfExtraViews) {
            l.views[0] = listAtStart ? UiRect{L, l.firstFrame.bottom, R, B} : UiRect{L, T, R, l.firstFrame.top};
            l.views[1] = UiRect{L, bandTop, l.secondFrame.left, bandBottom};
            l.views[2] = UiRect{l.secondFrame.right, bandTop, R, bandBottom};
        }
    } else {
        const int32_t fh = m.frameHeight, fw = m.frameWidth, third = (R - L) / 3;
        const int32_t cx = listAtStart ? L + third : R - third;
        l.firstFrame = UiRect{cx - fw / 2, T, cx - fw / 2 + fw, B};
        const int32_t cy = (T + B) / 2;
        const int32_t bandLeft = listAtStart ? L : l.firstFrame.right;
        const int32_t bandRight = listAtStart ? l.firstFrame.left : R;
        l.secondFrame = UiRect{bandLeft, cy - fh / 2, bandRight, cy - fh / 2 + fh};
        if (flags & kIfExtraViews) {
            l.views[0] = listAtStart ? UiRect{l.firstFrame.right, T, R, B} : UiRect{L, T, l.firstFrame.left, B};
            l.views[1] = UiRect{bandLeft, T, bandRight, l.secondFrame.top};
            l.views[2] = UiRect{bandLeft, l.secondFrame.bottom, bandRight, B};
        }
    }
    if (!(flags & kIfExtraViews))
        l.views[0] = l.views[1] = l.views[2] = area;

    // The message strip: one line along the edge away from the bar (or the side panel).
    const int32_t line = m.messageLine;
    const bool sideShown = (flags & kIfSidePanel) != 0, listShown = (flags & kIfListPanel) != 0;
    if (sideVertical) {
        int32_t x0 = 0;
        const int32_t w = width - (sideShown ? sideT : 0);
        if (e == 2) {
            x0 = sideShown ? sideT : 0;
            const bool oneOf = listAtStart != barBottom;
            if ((flags & kIfMap) && oneOf)
                x0 = std::max(x0, l.map.right);
        }
        if (barBottom) {
            const int32_t y0 = listAtStart && listShown ? l.listPanel.bottom : 0;
            l.message = UiRect{x0, y0, x0 + w, y0 + line};
            l.messageGrowsDown = 1;
        } else {
            const int32_t y1 = !listAtStart && listShown ? l.listPanel.top : height;
            l.message = UiRect{x0, y1 - line, x0 + w, y1};
        }
    } else {
        const int32_t x0 = listAtStart && listShown ? l.listPanel.right : 0;
        const int32_t w = width - (listShown ? listT : 0);
        if (e == 1) {
            const int32_t y0 = barBottom ? 0 : m.barHeight;
            l.message = UiRect{x0, y0, x0 + w, y0 + line};
            l.messageGrowsDown = 1;
        } else {
            const int32_t y1 = barBottom ? height - m.barHeight : height;
            l.message = UiRect{x0, y1 - line, x0 + w, y1};
        }
    }
    return l;
}

const InterfaceLayout& CGameInterface::GetLayout()
{
    return InterfaceData().layout;
}

CDialog* CGameInterface::GetWindow(int32_t which)
{
    return which >= 0 && which < kWinCount ? InterfaceData().windows[which] : nullptr;
}

int32_t BuildGameWindows()
{
    GameInterfaceData& d = InterfaceData();
    KeepBesideBits();
    d.layout = ComputeInterfaceLayout(InterfaceFlags, d.width, d.height, CurrentInterfaceMetrics());
    const InterfaceLayout& l = d.layout;
    const bool frames = (InterfaceFlags & kIfExtraViews) != 0;
    // In the order the interface builds them: view frames, bar, map, side panel, list panel, message strip.
    const struct
    {
        int32_t which;
        const UiRect* rect;
        bool shown;
    } windows[] = {
        {kWinFirstFrame, &l.firstFrame, frames},
        {kWinSecondFrame, &l.secondFrame, frames},
        {kWinBar, &l.bar, true},
        {kWinMap, &l.map, (InterfaceFlags & kIfMap) != 0},
        {kWinSidePanel, &l.sidePanel, (InterfaceFlags & kIfSidePanel) != 0},
        {kWinListPanel, &l.listPanel, (InterfaceFlags & kIfListPanel) != 0},
        {kWinMessage, &l.message, true},
    };
    for (const auto& w : windows) {
        ReleaseInterfaceWindow(w.which);
        d.windows[w.which] = MakeWindow(*w.rect, LookOf(w.which), w.shown, w.which);
        if (!d.windows[w.which])
            return 0;
        SetWindowSlide(w.which);
        AnnounceWindow(w.which);
    }
    AddMinimap(d.windows[kWinMap]);
    AddViewFrameItems(kWinFirstFrame);
    AddViewFrameItems(kWinSecondFrame);
    BuildInterfaceBarItems(d.windows[kWinBar]);
    AttachGameMenu(d.windows[kWinBar]);
    OpenInterfaceMessageWindow();
    return 1;
}

void CGameInterface::PlaceViewFrames()
{
    ApplyLayout();
}

int32_t CGameInterface::PlaceViews()
{
    GameInterfaceData& d = InterfaceData();
    const InterfaceMetrics metrics = CurrentInterfaceMetrics();
    const InterfaceLayout shown =
        ComputeInterfaceLayout(InterfaceFlags | kIfSidePanel | kIfListPanel, d.width, d.height, metrics);
    PanelReach reach;
    reach.side = SlideReach(d.windows[kWinSidePanel], shown.sidePanel, int32_t(InterfaceFlags & kIfSideEdgeMask));
    reach.list = SlideReach(d.windows[kWinListPanel], shown.listPanel, ListEdgeOf(InterfaceFlags));
    d.layout = ComputeInterfaceLayout(InterfaceFlags, d.width, d.height, metrics, reach);
    for (int32_t v = 0; v < 3; ++v)
        if (CInterfaceView* view = d.views[v]) {
            const UiRect& r = d.layout.views[v];
            if (d.mode < 4)
                KeepPointUnderPointer(*view, r, ListEdgeOf(InterfaceFlags));
            view->SetRect(r.left, r.top, r.right, r.bottom);
        }
    PlaceCompass(d.currentView);
    return 1;
}

int32_t CGameInterface::ShowMap(int32_t show)
{
    return ShowByBit(kIfMap, show, kIdMapButton, kWinMap);
}

int32_t CGameInterface::ShowSidePanel(int32_t show)
{
    const bool changed = ((InterfaceFlags & kIfSidePanel) != 0) != (show != 0);
    const int32_t result = ShowByBit(kIfSidePanel, show, kIdPanelButton, kWinSidePanel);
    // The map editor's preview window stands on the panel's edge: it comes and goes with the panel.
    if (CEditorView* editor = changed ? GetEditorView() : nullptr)
        EditorShowPreview(*editor, show);
    return result;
}

int32_t CGameInterface::ShowListPanel(int32_t show)
{
    return ShowByBit(kIfListPanel, show, 0, kWinListPanel);
}

int32_t CGameInterface::ShowExtraViews(int32_t show)
{
    GameInterfaceData& d = InterfaceData();
    InterfaceFlags = show ? InterfaceFlags | kIfExtraViews : InterfaceFlags & ~kIfExtraViews;
    ApplyLayout();
    PlaceViews();
    if (!(InterfaceFlags & kIfFullScreenMask))
        for (int32_t v = 1; v <= 2; ++v)
            if (d.views[v])
                d.views[v]->SetVisible(show ? 1 : 0);
    if (!show)
        MakeViewCurrent(0);
    PlaceCompass(d.currentView);
    CheckBarButton(kIdViewButton, show);
    if (CInterfaceView* current = GetView(-1); current && current->CurrentPage())
        ShowWorld(GetSessionTables().worlds[current->currentPage], -1, 1);
    return 1;
}
