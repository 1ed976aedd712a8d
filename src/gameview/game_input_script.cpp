// Input in a running game for runs without a person at the keys (the end-to-end tests): "VANTREL_GAME_INPUT"
// holds items "tick:action" separated by ';', each done once the game's tick reaches it, in order ("+N:action": N
// frames after the item before it, for dialogs that hold the game's ticks). The input goes
// into the window system's queue as a player's mouse and keys would, so it takes the player's whole path:
//   tick:left X Y    moves the cursor to the pixel, then clicks the left button a few frames later
//   tick:right X Y   the same with the right button
//   tick:double X Y  the same with two left clicks at once (a double click)
//   tick:drag X Y X2 Y2  presses the left button at the first pixel and lets it go at the second
//   tick:move X Y    moves the cursor to the pixel without a click (a placement follows it)
//   tick:key NAME    presses and lets go the key (an SDL key name: "F10", "Escape", "Return")
//   tick:shot        takes a screenshot ("Graph.ScreenShot"), also while a dialog holds the ticks, once the list
//                    window has stopped sliding
//   tick:report      prints a line about the game on standard output (below), which the tests read
//   tick:quit        ends the program as the console's "Quit" does: a run's last item, so that the game does not
//                    play on after everything was done
// In place of the first pixel "X Y" of the first five a point of the battlefield may be named, found on the screen
// through the camera as the view was last drawn, so that a test does not depend on where the camera stands:
//   cell X Y         the middle of map cell X,Y on the ground
//   object X Y       the person's unit or building standing on cell X,Y, at its own position
// While a script runs the model buttons' models stand still at their first angle.
#include "foundation/console.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "gameview/interface_view.h"
#include "objects/game_object.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_panel.h"
#include "panels/list_window.h"
#include "panels/side_panel.h"
#include "platform/window.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "ui/animated_button.h"
#include "ui/dialog.h"
#include "ui/tab_control.h"
#include "world/world_grids.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Frames between moving the cursor and pressing, so that the view has looked under the cursor first.
constexpr int32_t kFramesBeforeClick = 4;
// The longest a screenshot waits for a sliding window.
constexpr int32_t kMaxFramesForSlide = 300;

// What the first two values of an item name.
enum class PointKind {
    Pixel,
    Cell,
    Object,
};

struct InputItem
{
    uint32_t tick = 0;
    bool afterFrames = false; // `tick` counts frames after the item before
    std::string action;
    PointKind point = PointKind::Pixel;
    int32_t values[4] = {};
    std::string key;
};

struct InputScript
{
    bool read = false;
    std::vector<InputItem> items;
    size_t next = 0;
    int32_t step = 0;   // how far the current item has come
    int32_t frames = 0; // frames since its last step
    uint32_t idle = 0;  // frames since the item before was done
};

InputScript& InputScriptState()
{
    static InputScript script;
    return script;
}

void ReadScript(InputScript& s)
{
    s.read = true;
    const char* text = std::getenv("VANTREL_GAME_INPUT");
    if (!text)
        return;
    // The tick a picture is taken at follows the machine's load; the models' angles must not.
    HoldModelButtonTurn(true);
    std::stringstream list(text);
    std::string entry;
    while (std::getline(list, entry, ';')) {
        std::stringstream fields(entry);
        InputItem item;
        char colon = 0;
        fields >> std::ws;
        if (fields.peek() == '+') {
            fields.get();
            item.afterFrames = true;
        }
        if (!(fields >> item.tick >> colon >> item.action) || colon != ':')
            break; // a malformed item ends the script: what follows would run at the wrong moment
        if (item.action == "key") {
            fields >> item.key;
        } else {
            fields >> std::ws;
            if (std::isalpha(fields.peek())) {
                std::string kind;
                fields >> kind;
                if (kind != "cell" && kind != "object")
                    break;
                item.point = kind == "cell" ? PointKind::Cell : PointKind::Object;
            }
            for (int32_t& value : item.values)
                if (!(fields >> value))
                    break;
        }
        s.items.push_back(item);
    }
}

// The cursor goes where the player's mouse would take it: a relative motion from where the game has it.
void MoveCursorTo(int32_t x, int32_t y)
{
    const float perCount = MouseSpeed * MouseScale;
    if (perCount <= 0)
        return;
    const auto counts = [&](int32_t to, int32_t now) { return int32_t(float(to * 8 + 4 - now) / perCount); };
    plat::PostMouseMotion(counts(x, MouseX), counts(y, MouseY));
}

// Where a battlefield point (in cells) shows in the view drawn last, in the pixels the cursor moves in; false when
// the point is at the eye's depth.
bool ScreenPointOf(float x, float y, float z, int32_t& px, int32_t& py)
{
    const Matrix4& v = ViewMatrix;
    const float vx = x * v[0][0] + y * v[1][0] + z * v[2][0] + v[3][0];
    const float vy = x * v[0][1] + y * v[1][1] + z * v[2][1] + v[3][1];
    const float vz = x * v[0][2] + y * v[1][2] + z * v[2][2] + v[3][2];
    if (std::fabs(vz) < 1e-6f)
        return false;
    float sx = CurrentCameraEntry.centreX + vx * ProjectionScale / vz;
    float sy = CurrentCameraEntry.centreY + vy * ProjectionScale / vz;
    if (RenderState.DisplayScaleY > 0.0f)
        sy = RenderState.ScreenHeightF - sy;
    px = int32_t(std::lround(sx));
    py = int32_t(std::lround(sy));
    return true;
}

// The person's unit or building on the cell, or none.
CGameObject* PersonsObjectOnCell(int32_t x, int32_t y)
{
    CGameView* view = GetSessionTables().gameView;
    CWorldPlayer* player = view != nullptr ? view->GetCurrentPlayer() : nullptr;
    if (player == nullptr)
        return nullptr;
    for (CObjectArray* list : {*player->GetUnitList(), *player->GetBuildingList()})
        for (int32_t i = 0; list != nullptr && i < list->GetSize(); ++i)
            if (CGameObject* object = (*list)[i] ? (*list)[i]->AsGameObject() : nullptr)
                if (object->GetCellX() == x && object->GetCellY() == y)
                    return object;
    return nullptr;
}

// The item's first point in pixels; false when the battlefield point it names is not there.
bool ItemPixel(const InputItem& item, int32_t& px, int32_t& py)
{
    if (item.point == PointKind::Pixel) {
        px = item.values[0];
        py = item.values[1];
        return true;
    }
    CPoint3 at;
    if (item.point == PointKind::Object) {
        CGameObject* object = PersonsObjectOnCell(item.values[0], item.values[1]);
        if (object == nullptr)
            return false;
        at = object->position;
    } else {
        if (item.values[0] < 0 || item.values[1] < 0 || item.values[0] > 255 || item.values[1] > 255)
            return false;
        at.x = uint16_t(item.values[0] * 256 + 128);
        at.y = uint16_t(item.values[1] * 256 + 128);
        GetTerrainHeight(at);
    }
    return ScreenPointOf(float(at.x) / 256.0f, float(at.y) / 256.0f, float(at.GetHeight()) / 256.0f, px, py);
}

void PrintObjects(const char* label, CObjectArray* list)
{
    std::printf(" %s=%d", label, list ? list->GetSize() : 0);
}

// " enemy=X,Y" for each unit and building on the map of the sides the side is the enemy of, on its world.
void PrintEnemyCells(const CPlayer& side, int32_t worldIndex)
{
    for (CPlayer* other : GetSessionTables().players) {
        CWorldPlayer* part = other && (other->sideMask & side.enemies) ? other->GetWorldPlayer(worldIndex) : nullptr;
        if (part == nullptr)
            continue;
        for (CObjectArray* list : {*part->GetUnitList(), *part->GetBuildingList()})
            for (int32_t i = 0; list != nullptr && i < list->GetSize(); ++i)
                if (CGameObject* object = (*list)[i] ? (*list)[i]->AsGameObject() : nullptr)
                    if (object->flags & kGameObjectOnMap)
                        std::printf(" enemy=%d,%d", object->GetCellX(), object->GetCellY());
    }
}

// "game-state tick=T at=A hash=H play=P buildings=N sites=N units=N money=C research=N [enemy=X,Y ]... mode=M order=O
// [fits=F ] dialog=D [designs=N lists=M,C,W ][page=K ][commands=B ][list=L items=I ][camera=X,Y ]pointer=X,Y
// [spot=X,Y ]selected=N [ cell=X,Y]...[ console=TEXT]"
// with the ticks run since start-up and the game's own tick (a load takes it back), the hashes of the saved form and of
// the play alone (which frames drawn leave as it is), the side's money and research queue length, the cells of the
// units and buildings of its enemies on its world, the view's mouse mode and the order its next click gives (with
// whether a building placement fits there), the window kind of the open game dialog (0 none), the side's stored
// designs (all, and in its military, civil and water lists), the window kind of the side panel's current page, the
// command buttons of its units page, the list window's page (0 while it shows nothing) with its item count, the cell
// the shown camera looks at, the pixel of the pointer, the pixel where the first selected object shows, the cells of
// the selected objects and the mission's line of the message window ("console=", last).
void Report()
{
    CGameView* view = GetSessionTables().gameView;
    std::printf("game-state tick=%u at=%u hash=%016" PRIx64 " play=%016" PRIx64, TheConsole().CurrentTick(),
                GetSessionTables().tickCounter, HashSessionState(), HashPlayState());
    if (view) {
        if (CWorldPlayer* player = view->GetCurrentPlayer()) {
            PrintObjects("buildings", *player->GetBuildingList());
            PrintObjects("sites", *player->GetConstructionSiteList());
            PrintObjects("units", *player->GetUnitList());
            std::printf(" money=%d", player->GetMoney());
            if (const CPlayer* side = player->GetOwner()) {
                std::printf(" research=%d", side->GetResearchQueueSize());
                PrintEnemyCells(*side, player->GetWorldIndex());
            }
        }
        std::printf(" mode=%d order=%d", int(view->mode), view->pendingOrder);
        // A building placement tells whether it fits where the cursor stands.
        if (view->mode == 4)
            std::printf(" fits=%d", view->placementValid);
        std::printf(" dialog=%d", view->DialogIsOpen() ? view->activeDialog->GetKind() : 0);
        if (CPlayer* side = view->GetCurrentPlayer() ? view->GetCurrentPlayer()->GetOwner() : nullptr) {
            int32_t count[3] = {};
            for (int list = 0; list < 3; ++list)
                count[list] = int32_t(side->GetTechnology()->designLists[list].designs.size());
            std::printf(" designs=%d lists=%d,%d,%d", count[0] + count[1] + count[2], count[0], count[1], count[2]);
        }
        CObjectArray& selection = view->GetCurrentSelection();
        if (CTabCtrl* tabs = SidePanelTabs())
            std::printf(" page=%d", SidePanelKindAtTab(tabs->GetCurSel()));
        if (CInterfacePanel* panel = GetInterfacePanel())
            std::printf(" commands=%d", int32_t(panel->commandButtons.size()));
        if (CListWindow* list = GetListWindow()) {
            CIconListPanel* page = list->content != 0 ? list->CurrentPage() : nullptr;
            std::printf(" list=%d items=%d", page != nullptr ? page->GetKind() : 0,
                        page != nullptr ? page->itemCount : 0);
        }
        CViewPage* shown =
            CGameInterface::GetView(-1) != nullptr ? CGameInterface::GetView(-1)->CurrentPage() : nullptr;
        if (const CameraState* camera = shown != nullptr ? GetCameraState(shown->record) : nullptr)
            std::printf(" camera=%d,%d", int(camera->x), int(camera->y));
        std::printf(" pointer=%d,%d", MouseX / 8, MouseY / 8);
        // Where the first selected object shows in the view as it was last drawn.
        if (CGameObject* first = selection.GetSize() > 0 && selection[0] ? selection[0]->AsGameObject() : nullptr) {
            int32_t px = 0, py = 0;
            if (ScreenPointOf(float(first->position.x) / 256.0f, float(first->position.y) / 256.0f,
                              float(first->position.GetHeight()) / 256.0f, px, py))
                std::printf(" spot=%d,%d", px, py);
        }
        std::printf(" selected=%d", selection.GetSize());
        for (int32_t i = 0; i < selection.GetSize(); ++i)
            if (CGameObject* object = selection[i] ? selection[i]->AsGameObject() : nullptr)
                std::printf(" cell=%d,%d", object->GetCellX(), object->GetCellY());
        // The mission's line of the message window, as the player reads it; last, since it holds blanks.
        if (CWorldPlayer* player = view->GetCurrentPlayer()) {
            const CString& line = view->GetConsoleText(SessionWorldIndex(player->GetWorld()));
            if (!line.IsEmpty())
                std::printf(" console=%s", TranslateKey(line.c_str()).c_str());
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

// One step of the item; true when it is done.
bool StepScript(InputScript& s, const InputItem& item)
{
    const bool twice = item.action == "double";
    const bool click = item.action == "left" || item.action == "right" || twice;
    if (click || item.action == "drag") {
        const int button = item.action == "right" ? 3 : 1;
        if (s.step == 0) {
            int32_t x = 0, y = 0;
            if (!ItemPixel(item, x, y)) {
                std::printf("game-input: no point for %s\n", item.action.c_str());
                return true;
            }
            MoveCursorTo(x, y);
        } else if (s.frames < kFramesBeforeClick) {
            return false;
        } else if (s.step == 1) {
            plat::PostMouseButton(button, true);
            if (click) {
                plat::PostMouseButton(button, false);
                if (twice) {
                    plat::PostMouseButton(button, true);
                    plat::PostMouseButton(button, false);
                }
                return true;
            }
        } else if (s.step == 2) {
            MoveCursorTo(item.values[2], item.values[3]);
        } else {
            plat::PostMouseButton(button, false);
            return true;
        }
        ++s.step;
        s.frames = 0;
        return false;
    }
    if (item.action == "move") {
        int32_t x = 0, y = 0;
        if (ItemPixel(item, x, y))
            MoveCursorTo(x, y);
        return true;
    }
    if (item.action == "key") {
        plat::PostKey(item.key.c_str(), true);
        plat::PostKey(item.key.c_str(), false);
        return true;
    }
    if (item.action == "report")
        Report();
    if (item.action == "quit")
        TheConsole().Execute("Quit");
    if (item.action == "shot") {
        // The list window slides in a step per timer message, so how far it has come after a number of frames
        // depends on the machine's load: the picture waits until it stands still.
        if (CListWindow* list = GetListWindow(); list && list->SlidePhase() != 0 && s.frames < kMaxFramesForSlide)
            return false;
        TheConsole().Execute("Graph.ScreenShot");
    }
    return true;
}

} // namespace

void PlayScriptedGameInput()
{
    InputScript& s = InputScriptState();
    if (!s.read)
        ReadScript(s);
    ++s.frames;
    ++s.idle;
    while (s.next < s.items.size()) {
        const InputItem& item = s.items[s.next];
        if (item.afterFrames ? s.idle < item.tick : item.tick > TheConsole().CurrentTick())
            return;
        if (!StepScript(s, item))
            return;
        ++s.next;
        s.step = 0;
        s.frames = 0;
        s.idle = 0;
    }
}
