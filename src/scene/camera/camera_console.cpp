/*
 * Connects the cameras to the console: text commands act on the current view's camera state, and
 * named settings give access to the fields of CameraSettings. Both command forms of following
 * share Follow and differ only in whether the camera also turns. The look commands read all their
 * numbers before they touch the camera, so an incomplete list changes nothing. Registration runs
 * once during static initialisation, through s_registered.
 */
#include "scene/camera/camera_console.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "gameview/game_view.h"
#include "objects/game_object.h"
#include "players/object_list.h"
#include "scene/camera/camera_input.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"

#include <cstdio>

namespace {

// Register runs in the loop condition, so the first refused entry ends the group uncounted. If the
// third setting is refused after all 4 commands went in, the total answered is 4 + 2 = 6.
int32_t RegisterInOrder(CConsole& console, const CConsoleEntry* entries, int32_t count)
{
    int32_t registered = 0;
    for (int32_t i = 0; i < count && console.Register(entries[i]); ++i)
        ++registered;
    return registered;
}

int32_t Follow(int32_t turnWithObject)
{
    // The old object is let go before anything else is checked, so an answer of 0 also leaves the
    // camera following nothing.
    CameraState* state = GetViewCameraState(-1);
    if (state)
        ReleaseCameraFollow(*state);
    CGameView* view = GetSessionTables().gameView;
    if (!state || !view)
        return 0;
    CObjectArray& selection = view->GetCurrentSelection();
    while (selection.GetSize() > 0 && (selection[0] == nullptr || (selection[0]->flags & kGameObjectInitialized) == 0))
        RemoveObjectAt(selection, 0);
    if (selection.GetSize() == 0)
        return 0;
    CGameObject* object = selection[0]->AsGameObject();
    if (!object)
        return 0;
    // The state owns a counted reference, which ReleaseCameraFollow gives back. The field is
    // already null here, so plain assignment loses no earlier reference.
    object->AddRef();
    state->follow = object;
    state->followHeading = turnWithObject;
    return 1;
}

const int32_t s_registered = RegisterCameraConsoleEntries(TheConsole());

} // namespace

int32_t FollowCommand()
{
    return Follow(0);
}

int32_t FollowAlphaCommand()
{
    return Follow(1);
}

int32_t LookAtCommand(const char* text)
{
    float v[5];
    CameraState* state = GetViewCameraState(-1);
    if (!text || !state || std::sscanf(text, "%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
        return 0;
    ApplyCamera(*state, v[0], v[1], v[2], v[3], v[4]);
    return 1;
}

int32_t DelayedLookAtCommand(const char* text)
{
    int32_t steps = 0, positive = 0;
    float v[5];
    // StartCameraMove reports nothing back, so the view is checked here to be able to answer 0.
    if (!text || !GetViewCameraState(-1) ||
        std::sscanf(text, "%d,%f,%f,%f,%f,%f,%d", &steps, &v[0], &v[1], &v[2], &v[3], &v[4], &positive) != 7)
        return 0;
    StartCameraMove(steps, v[0], v[1], v[2], v[3], v[4], positive, -1);
    return 1;
}

int32_t RegisterCameraConsoleEntries(CConsole& console)
{
    CameraSettingValues& s = CameraSettings;
    const CConsoleEntry commands[] = {
        CConsoleEntry::InitCommandInt("Follow", FollowCommand),
        CConsoleEntry::InitCommandInt("FollowAlpha", FollowAlphaCommand),
        CConsoleEntry::InitCommandIntString("LookAt", LookAtCommand),
        CConsoleEntry::InitCommandIntString("DelayedLookAt", DelayedLookAtCommand),
    };
    const CConsoleEntry settings[] = {
        CConsoleEntry::InitIntVar("Graph.Margin", &s.margin),
        CConsoleEntry::InitFloatVar("Sound.Ear.Diff", &s.earDiff).SetRange(-100.0, 100.0),
        CConsoleEntry::InitFloatVar("Sound.Ear.Mul", &s.earMul).SetRange(0.0, 100.0),
        CConsoleEntry::InitIntVar("Graph.Limited.View", &s.limitedView).SetRange(0, 1),
        CConsoleEntry::InitFloatVar("Graph.Friction", &s.friction),
        CConsoleEntry::InitFloatVar("Graph.Force", &s.force),
        CConsoleEntry::InitFloatVar("Graph.FrictionH", &s.frictionH),
        CConsoleEntry::InitFloatVar("Graph.ForceH", &s.forceH),
        CConsoleEntry::InitFloatVar("Graph.ViewAngle.Max", &s.viewAngleMax),
        CConsoleEntry::InitFloatVar("Graph.ViewAngle.Min", &s.viewAngleMin),
        CConsoleEntry::InitFloatVar("Graph.Zoom.Max", &s.zoomMax),
        CConsoleEntry::InitFloatVar("Graph.Zoom.Min", &s.zoomMin),
        CConsoleEntry::InitFloatVar("Graph.Zoom.A", &s.zoomA),
        CConsoleEntry::InitFloatVar("Graph.ViewAngle.A", &s.viewAngleA),
        CConsoleEntry::InitIntVar("Graph.ViewAngle.Auto", &s.viewAngleAuto),
        CConsoleEntry::InitFloatVar("Graph.Limit", &s.limit),
        CConsoleEntry::InitFloatVar("Graph.3D", &s.graph3D).SetRange(0.0, 10.0),
    };
    // The counts must match the array lengths: a larger one reads past the end, a smaller one
    // leaves entries out.
    const int32_t commandCount = RegisterInOrder(console, commands, 4);
    return commandCount + RegisterInOrder(console, settings, 17);
}
