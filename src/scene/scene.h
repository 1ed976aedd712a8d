// Everything the scene renderer offers the rest of the program. Include the one header you need; this list is
// the map.
#pragma once

#include "scene/camera/camera_console.h"       // "Follow", "LookAt" and the cameras' movement settings
#include "scene/camera/camera_input.h"         // moving cameras: per frame, keys, mouse and scripts
#include "scene/camera/camera_state.h"         // CameraState: target, heading, tilt, zoom; ApplyCamera
#include "scene/camera/camera_view.h"          // camera views, the current camera, the view matrix, the ears
#include "scene/camera/saved_cameras.h"        // the camera states in a saved game
#include "scene/cursor_point.h"                // the cursor's screen point the hit tests compare against
#include "scene/day_lighting.h"                // the day cycle: the light, sun and shadows of the moment
#include "scene/effects/effect_drawing.h"      // effect drawing rules, the drawers by kind, trail particles
#include "scene/effects/effect_object.h"       // CEffectObject: "Dynamic" effect descriptions and their cache form
#include "scene/frame_routine.h"               // graphics start and stop, one drawn frame, the frozen picture
#include "scene/frame_state.h"                 // frame counter, animation flag, terrain detail level
#include "scene/graph_settings.h"              // the "Graph." and "Stats." console entries
#include "scene/level_lighting.h"              // a level's lighting file beside its terrain texture
#include "scene/light_keys.h"                  // the light keys of the day cycle
#include "scene/matrix.h"                      // 4 x 4 row-vector matrices and their rotations
#include "scene/mesh.h"                        // CMesh: counted models by name, the cache and keep list, slots
#include "scene/mesh/mesh_draw.h"              // model matrix and its stack, per-object drawing values; Draw
#include "scene/mesh/mesh_face.h"              // the faces of a part as the drawing slots read them
#include "scene/mesh/mesh_file.h"              // the binary ".msh" form: the "MESH" block and the part chain
#include "scene/mesh/mesh_object.h"            // CMeshObject: parts, bounds, turned footprints, mesh points
#include "scene/mesh/mesh_part.h"              // CMeshPart and its vertex groups, flags and animation keys
#include "scene/mesh/mesh_settings.h"          // "Graph.Mesh." settings and the light textures
#include "scene/mesh/mesh_shadow.h"            // sun and flat shadow images of a mesh
#include "scene/mesh/mesh_text.h"              // the ".aod" model text reader and its line reader
#include "scene/model_view.h"                  // the model view of interface controls (buttons with models)
#include "scene/object_draw_queries.h"         // what the scene asks of an object to draw it and its marks
#include "scene/object_scene_passes.h"         // the objects' and marks' entries in the frame's pass table
#include "scene/object_shadows.h"              // the shadows of the ground objects: trees, sprites, hulls, decals
#include "scene/scene_passes.h"                // the passes other parts of the scene install in a frame
#include "scene/screen_overlays.h"             // cursor, magnifier, logo, turned minimap, placement test
#include "scene/status_marks.h"                // bars and marks over selected and hovered objects
#include "scene/visible_objects.h"             // gathering, sorting and drawing the visible objects
#include "scene/session_scene_services.h"      // what the session's set-up and tear-down call
#include "scene/startup_services.h"            // what start-up and the frame loop call
#include "scene/status_meshes.h"               // the "Noise", "Scream" and "Disable" meshes
#include "scene/terrain/ground_passes.h"        // the ground passes of a view, picking, cell markers, water and lava
#include "scene/terrain/liquid_surfaces.h"      // the water colour the water pass publishes, the lava colours
#include "scene/terrain/terrain_scene_passes.h" // the terrain's entries in the frame routine's pass table
#include "scene/terrain/terrain_state.h"        // TerrainRenderState: ground settings, switches, the visible area
#include "scene/terrain/tunnel_ground.h"        // the tunnel view's floor and walls, and the see-through walls
#include "scene/terrain/tunnel_table.h"         // the tunnel pieces of "Terrains\Tunnels.atd"
#include "scene/terrain/terrain_lights.h"       // lights on the ground, the light grid the meshes read
#include "scene/terrain/weather_particles.h"    // rain and snow particles of the visible cells
#include "scene/terrain/visible_terrain.h"      // the visible area, vertex lighting and fog of a frame
#include "scene/terrain_shading.h"              // the shading grid that follows the heights
#include "scene/text_console.h"                // the on-screen text console scripts write to
#include "scene/texture/texture.h"             // CTexture and the texture registry
#include "scene/texture/texture_file.h"        // reading ".tex" files
#include "scene/texture/texture_file_writer.h" // writing ".tex" files (tools and tests)
#include "scene/texture/texture_image.h"       // one texture image and its residency on the card
