/*
 * Fills the frame's pass table with the entries that gather and draw objects, their shadows and
 * the overlays, and ties object visits to the scene's frame counter.
 */
#include "scene/object_scene_passes.h"

#include "objects/map_object.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_state.h"
#include "scene/object_shadows.h"
#include "scene/scene_passes.h"
#include "scene/screen_overlays.h"
#include "scene/status_marks.h"
#include "scene/visible_objects.h"

void InstallObjectScenePasses()
{
    // Objects are met once per camera pass: their visit stamps follow the scene's pass counter.
    SetSceneViewCounter(&SceneFrameCounter);
    ScenePassHooks& p = ScenePasses;
    // The table passes layer first while GatherVisibleObjects takes editor first; the lambda swaps
    // them, and a direct pointer would confuse the two.
    p.gatherVisibleObjects = [](int32_t layer, int32_t editor) { GatherVisibleObjects(editor, layer); };
    p.drawGroundObjects = &DrawGroundObjects;
    p.drawObjectShadows = &DrawObjectShadows;
    p.drawMeshLightSpots = &DrawMeshLightSpots;
    p.drawAirAndLateObjects = &DrawAirAndLateObjects;
    p.drawSelectionMarkers = &DrawSelectionMarkers;
    p.drawCursor = [] { DrawCursor(HoveredObject); };
    p.drawLogos = &DrawLogo;
    p.drawPlacementTest = &DrawPlacementTest;
}
