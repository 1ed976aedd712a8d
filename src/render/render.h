// Everything the renderer offers the rest of the program. Include the one header you need; this list is the map.
#pragma once

#include "render/colour.h"               // "r,g,b" and "r,g,b,a" colour texts, opaque four-float colours
#include "render/device_list.h"          // the graphics device list, the configured default device, the monitors
#include "render/direct_draw.h"          // full-screen display modes for the main window and the way back
#include "render/full_screen_video.h"     // intro and campaign videos on the whole screen, before the renderer
#include "render/graphics_device.h"      // device-list entries and their display modes
#include "render/glide/glide_fog_table.h"  // the fog coordinates of Glide vertex records
#include "render/immediate_terrain.h"      // the ground of the back ends that draw each cell as it comes
#include "render/graphics_device_init.h" // device start from the settings, close, texture eviction
#include "render/library_binding.h"      // OpenGL, Glide and JPEG libraries bound by entry-point name
#include "render/opengl/opengl_device.h" // the OpenGL back end: listing, open and close
#include "render/opengl/opengl_draw.h"   // the OpenGL back end's texture and primitive routines
#include "render/primitive_rules.h"      // winding, guard band, depth mapping, mesh-face walks every back end keeps
#include "render/recording_back_end.h"   // a back end that logs slot calls and kept triangles, without a device
#include "render/render_buffers.h"       // transformed vertices and deferred translucent triangles
#include "render/render_console.h"       // the "Graph." console entries and the quad offsets they hold
#include "render/render_settings.h"      // the renderer's settings: user key, then machine key, defaults written back
#include "render/render_statistics.h"    // the statistics line, BMP screenshots and frame capture
#include "render/renderer_interface.h"   // the 50-slot drawing table that the open back end fills
#include "render/texel_calibration.h"    // once-a-run measurement of the quad offsets
#include "render/triangle_slots.h"       // the triangle and mesh-face slots of the back ends that draw as they go
#include "render/transform/mesh_transform.h"     // the mesh transforms of every record layout
#include "render/transform/terrain_light_grid.h" // the terrain light the transforms and effects read
#include "render/renderer_state.h"       // screen metrics, conventions of the open back end, counters, scene light
