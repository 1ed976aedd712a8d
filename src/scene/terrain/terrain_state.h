// The terrain renderer's one state record, shared by every ground pass, the effects and the back ends' ground
// drawing: the "Graph." settings of the ground, the options dialog's display switches, the lighting mode, the
// fixed ground textures, the visible rectangle of vertices with its per-vertex arrays, the vertex marks and the
// cursor pick. This is the one header through which the back ends read the visible area.
#pragma once
#include "foundation/array.h"

#include <cstdint>

class CConsole;
class CTexture;

// Per vertex of the visible rectangle, index (y - visMinY) * visWidth + (x - visMinX).
struct VertexColour
{
    float r, g, b; // the lit ground colour the ground is drawn with
};
struct WaterColour
{
    float r, g, b, a;
};
struct TerrainVertex
{
    float addR, addG, addB; // light of light sources
    float shade;            // fog-of-war shade, 0 to the colour maximum
    int32_t mergeCode;      // 0..3
    float fog;              // 0 to 255, 255 clear
    float distance;         // from the camera, cells
};
struct ProjectedVertex
{
    float x, y, depth;
    float sunShadow; // 1 lit, 0 in shadow
};

using CVertexColourArray = CArray<PlainKind<VertexColour>>;
using CWaterColourArray = CArray<PlainKind<WaterColour>>;
using CTerrainVertexArray = CArray<PlainKind<TerrainVertex>>;
using CProjectedVertexArray = CArray<PlainKind<ProjectedVertex>>;

// VertexMarks bits (x * 256 + y, x-major).
enum : uint8_t {
    kMarkAccepted = 1,
    kMarkGround = 2,
    kMarkLiquid = 4,
    kMarkDeepLiquid = 8,
    kMarkProjected = 0x10, // the back end projected the corner this frame
};

struct CursorPickState
{
    int32_t picking = 0;
    float bestDepthSum = 1000.0f;
    int32_t cellX = -1, cellY = -1, layer = -1;
};

// What the back ends are handed after every visibility pass.
struct VisibleAreaRecord
{
    int32_t firstColumn = 0, width = 0, firstRow = 0, lastRow = 0;
    TerrainVertex* vertices = nullptr;
};

enum TerrainTextureSlot : int {
    kTerrainTexture,
    kWaterTexture,
    kLavaTexture,
    kTunnelWallTexture,
    kTunnelFloorTexture,
    kTunnelForbiddenTexture,
    kTunnelAllowedTexture,
    kSymbolTexture,
    kArrowsTexture,   // overlay slots, taken by the ground passes on first need
    kResourceTexture,
    kKindsTexture,
    kSpareTexture,
    kTerrainTextureSlots
};

struct TerrainRenderState
{
    // Console-bound settings.
    int32_t quake = 1;
    int32_t rain = 1;
    int32_t snow = 1;
    int32_t terrainOverlay = 1;
    int32_t tunnels = 1;
    int32_t tunnelWalls = 1;
    int32_t tunnelWallsTransparent = 1;
    int32_t tunnelCeiling = 0;
    int32_t tunnelForbidden = 1;
    float waterColour[4] = {1, 1, 1, 1}; // r, g, b, colour scale
    float tunnelAmbient[3] = {0.3f, 0.3f, 0.3f};
    int32_t sunShadows = 0;
    int32_t resources = 1;
    float rainLength = 0;
    float fogA = 0, fogB = 0, fogC = 0;
    uint32_t mipMapLevel = 0;
    float mipMapFactor = 15.0f;
    float drawDistance = 50.0f;
    int32_t fogSmoothPasses = 10;
    int32_t web = 0;
    int32_t cloudShadows = 1;

    // Other settings and switches.
    float viewRange = 50.0f;
    float drawDistanceMax = 266.0f;
    int32_t lightingMode = 2;
    int32_t distanceFog = 1;
    int32_t weatherAnimate = 1;
    int32_t blackFog = 0;
    int32_t terrainReady = 0;

    // Visible area.
    int32_t visMinX = -1, visMaxX = -1, visMinY = -1, visMaxY = -1;
    int32_t visWidth = 0, visVertexCount = 0;
    int32_t levelMinX = 0, levelMaxX = 0, levelMinY = 0, levelMaxY = 0;
    float farthestDepth = 0;
    float averageHeight = 0;
    VisibleAreaRecord visibleArea;

    CursorPickState pick;
    CTexture* textures[kTerrainTextureSlots] = {};

    // Read by the map editor; cleared by the level start and filled by placement and the editor.
    float editorRecords[2][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    float editorScale = 1.0f;
    // Rain colours the session reset starts (the level's lighting overwrites them).
    float rainStartColour[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float rainEndColour[4] = {0, 0, 0, 0};
};

extern TerrainRenderState TerrainState;
extern uint8_t VertexMarks[256 * 256];
extern CVertexColourArray VertexColours;
extern CWaterColourArray WaterColours;
extern CTerrainVertexArray TerrainVertices;
extern CProjectedVertexArray ProjectedVertices;

inline uint8_t& VertexMark(int32_t x, int32_t y)
{
    return VertexMarks[(x & 255) * 256 + (y & 255)];
}
// Index of a vertex of the visible rectangle.
inline int32_t VisibleIndex(int32_t x, int32_t y)
{
    return (y - TerrainState.visMinY) * TerrainState.visWidth + (x - TerrainState.visMinX);
}

// The console entries in their order; answers how many were registered (a failure ends it there).
int32_t RegisterTerrainConsoleEntries(CConsole& console);

// Display switches 0..13 of the options dialog; other indices are ignored (and read 0).
void SetTerrainDisplayFlag(int32_t index);
void ClearTerrainDisplayFlag(int32_t index);
int32_t GetTerrainDisplayFlag(int32_t index);

void SetTerrainLightingMode(int32_t mode);
int32_t GetEffectiveLightingMode();
// Whether the current camera shows the underground layer.
bool IsUndergroundView();

// The level's terrain texture set "Terrains\<name>.tex" and the fixed ground textures; 1.
int32_t LoadTerrainTextures(const char* name);
int32_t ResetTerrainSettings();
int32_t ReleaseTerrainTextures();
// The level's terrain texture (none before a level).
CTexture* GetTerrainTextures();
// Takes a ground overlay texture on first need and keeps it until the textures are released.
CTexture* GetOverlayTexture(int32_t slot, const char* name);

void BeginTerrainPick();
void EndTerrainPick();
int32_t TunnelsTestPattern();

// "Graph.Tunnels.Reload" calls this when the tunnels file code has set it; 0 otherwise.
extern int32_t (*ReloadTunnelsHook)();
