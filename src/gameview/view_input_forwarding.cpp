// The game view's side of the interface's frame input: every key the camera keys leave and every mouse event
// that falls on a camera view goes to the session's game view, when there is one. Tests put their own
// recorders in place of these.
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "shell/session_services.h"

namespace {

constexpr int32_t kDefaultCursor = 25;

CGameView* View()
{
    return GetSessionTables().gameView;
}

int32_t LeftDown(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnLButtonDown(p.x, p.y) : 0;
}

int32_t LeftUp(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnLButtonUp(p.x, p.y) : 0;
}

int32_t DoubleClick(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnLButtonDblClk(p.x, p.y) : 0;
}

int32_t RightDown(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnRButtonDown(p.x, p.y) : 0;
}

int32_t RightUp(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnRButtonUp(p.x, p.y) : 0;
}

int32_t RightClick(const CPoint3& p)
{
    CGameView* view = View();
    return view ? view->OnRightClick(p.x, p.y) : 0;
}

// The pointer moved over a view without the left button: a building placement follows it all the same, so
// that a plain click places the footprint where the player sees it.
void Hover(uint32_t buttons)
{
    if (CGameView* view = View())
        view->OnDragMove(0, 0, buttons);
}

// The pointer moved with the left button held.
void LeftDrag(const CPoint3& p)
{
    if (CGameView* view = View())
        view->OnDragMove(p.x, p.y, InputFlags);
}

// The pointer entered another cell with the left button held.
void Drag(uint32_t buttons, const CPoint3& from, const CPoint3& to)
{
    if (CGameView* view = View())
        view->OnDrag(buttons, from.x, from.y, to.x, to.y);
}

int32_t ObjectCursor(void* object)
{
    CGameView* view = View();
    return view ? int32_t(view->GetObjectCursor(static_cast<CGameObject*>(object))) : kDefaultCursor;
}

int32_t CellCursor(int32_t x, int32_t y)
{
    CGameView* view = View();
    return view ? int32_t(view->GetCellCursor(x, y)) : kDefaultCursor;
}

// Keys go to the view by their scan code.
int32_t KeyDown(uint32_t, uint32_t scan, uint32_t flags)
{
    CGameView* view = View();
    return view ? view->OnKeyDown(int32_t(scan & 0xFF), flags) : 0;
}

int32_t KeyUp(uint32_t, uint32_t scan, uint32_t)
{
    CGameView* view = View();
    return view ? view->OnKeyUp(int32_t(scan & 0xFF)) : 0;
}

// A left click on the minimap at a map point; the right button only moves the view, which the minimap does.
void MapClick(int32_t x, int32_t y, int32_t, int32_t button)
{
    if (CGameView* view = View(); view && button == 0)
        view->OnMinimapClick(x / 256, y / 256);
}

} // namespace

GameViewInputHooks GameViewInputForwarding()
{
    GameViewInputHooks hooks;
    hooks.keyDown = KeyDown;
    hooks.keyUp = KeyUp;
    hooks.leftDown = LeftDown;
    hooks.leftUp = LeftUp;
    hooks.doubleClick = DoubleClick;
    hooks.rightDown = RightDown;
    hooks.rightUp = RightUp;
    hooks.rightClick = RightClick;
    hooks.hover = Hover;
    hooks.leftDrag = LeftDrag;
    hooks.drag = Drag;
    hooks.objectCursor = ObjectCursor;
    hooks.cellCursor = CellCursor;
    hooks.mapClick = MapClick;
    return hooks;
}
