// The editor's globals: the switches the terrain derivation reads, and the state that outlives one editor view
// (tool flags, brush size index, map names, surface type, dirty rectangle, undo grid, preview window).
#pragma once
#include "editor/classic_random.h"
#include "world/world_grids.h"

#include <cstdint>
#include <string>

class CDialog;

// Steep cells get rock painted on their corners, and the feet of cliffs a second class, while this is on.
extern int32_t EditorAutoTexture;
// One flag per texture class: 1 = corners of that class may be painted over.
extern int32_t EditorTextureHold[8];

// EditorToolFlags: one mode bit of 0x40..0x10000 (or none) and the switches.
enum : uint32_t {
    kToolStartPoints = 0x1,
    kToolClampHeights = 0x2,
    kToolMarkPoints = 0x4,
    kToolArtefacts = 0x8,
    kToolTrash = 0x10,
    kModeResources = 0x40,
    kModeTunnels = 0x80,
    kModeTextures = 0x100,
    kModeAltitudes = 0x200,
    kModeObjects = 0x400,
    kModeBridges = 0x800,
    kModeUnits = 0x1000,
    kModeWrecks = 0x2000,
    kModeLiquid = 0x4000,
    kModeTrees = 0x8000,
    kModeStones = 0x10000,
    kModeBits = 0x3FFC0,
    kRangeLevel1 = 0x40000,
    kRangeLevel3 = 0x100000,
    kRangeLevel2 = 0x800000,
    kRangeBits = kRangeLevel1 | kRangeLevel2 | kRangeLevel3,
    kToolObjectsQuestion = 0x400000,
};
extern uint32_t EditorToolFlags;
extern int32_t EditorCursorOffMap;
// 1 while the texture brush size index is 0: the texture tool paints single corners.
extern int32_t EditorSingleTileTexturing;
// The console variable "Editor.Singleplayer": 1 marks the edited map as a single-player map.
extern int32_t EditorSingleplayer;
// Brush size index 0..4 shared by the tools.
extern int32_t EditorBrushSizeIndex;
// The preview window of the objects page (counted), none when closed.
extern CDialog* EditorPreviewWindow;
// x0, y0, x1, y1 of cells whose heights changed since the last flush; empty when x0 >= x1 or y0 >= y1.
extern int32_t EditorDirtyRect[4];
// The map's file name without folder and extension, and its level (display) name.
extern std::string EditorFileName;
extern std::string EditorLevelName;
// Surface type 0..7: terrain "teren" + (index + 1).
extern int32_t EditorSurfaceIndex;
// The player slot whose view the editor shows.
extern int32_t EditorCurrentPlayerSlot;
// The liquid tools' undo copy of the levels; reset to the ground heights at every map start or load.
extern CMapGrid<uint16_t, kMapSize, kMapSize> EditorUndoGrid;

// The editor's own generator (seeded when a view is built), never the game's shared ones.
CClassicRandom& EditorRandom();

// The derivation's defaults: auto texture off, every class may be painted over.
void ResetEditorTerrainState();
// Every editor global back to its default, the command queue emptied, the preview window released; the session
// runs it before every campaign, network or skirmish game and before the editor.
void EditorResetState();
// Copies the ground heights of the world's rectangle into EditorUndoGrid.
class CWorld;
void EditorCopyHeightsToUndo(const CWorld& world);
