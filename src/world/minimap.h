// The minimap: one world as one player sees it, kept as square tiles of 32 by 32 pixels in one texture that
// the minimap window draws. Terrain tiles are coloured cell by cell in one of five map modes with an optional
// resource overlay; overlay tiles carry the objects' markers and the brightened part that the 3D view shows.
// Objects report their cells; the game step redraws pending markers and hands changed tiles over every 11th
// tick, and a redraw of the whole map hands its tiles over at once. The state is program-wide: one minimap per
// program.
//
// Nothing is drawn unless the window, the world and the player are all attached.
#pragma once
#include <cstdint>
#include <vector>

class CPlayer;
class CStream;
class CTexture;
class CWorld;

// The window the minimap is shown in, as the interface provides it.
class CWorldMapWindow
{
public:
    virtual ~CWorldMapWindow() = default;
    // The client area in pixels (it shrinks when a scroll bar appears).
    virtual void GetClientSize(int32_t& width, int32_t& height) = 0;
    virtual void SetHorizontalScrollRange(int32_t range) = 0;
    virtual void SetVerticalScrollRange(int32_t range) = 0;
    virtual void SetScrollPositions(int32_t x, int32_t y) = 0;
    // The tiles: images 0..n*n-1 terrain, n*n..2*n*n-1 overlay, image k at pixel (32 (k mod n), 32 (k div n)).
    virtual void SetTiles(CTexture* texture, int32_t n) = 0;
    virtual void Repaint() = 0;
};

// What the minimap asks of the game view and the scene: whether the game's current view shows a world, the
// cells the 3D view shows (bounding rectangle, right and bottom exclusive, and the cells in view), centring the
// current view and an order at a position. The game view installs them; without them there is no highlight
// and window input does nothing further.
struct WorldMapViewSource
{
    bool (*showsWorld)(const CWorld* world) = nullptr;
    bool (*viewCells)(int32_t rect[4]) = nullptr;
    bool (*cellInView)(int32_t x, int32_t y) = nullptr;
    void (*centerViewAt)(CWorld* world, int32_t x, int32_t y) = nullptr;
    void (*orderAt)(int32_t x, int32_t y, int32_t z, int32_t button) = nullptr;
};
void SetWorldMapViewSource(const WorldMapViewSource& source);
WorldMapViewSource& GetWorldMapViewSource();

// "Private.InfoType": the info layer that WorldMapGetInfoColor answers.
extern int32_t WorldMapInfoType;

// Minimap flags (the world's flags word).
enum : uint32_t {
    kMapModeMask = 0x7, // 0 none, 1 cell kinds, 2 and 3 heights, 4 terrain types, 5 tunnel level
    kMapResources = 0x8,
    kMapFog = 0x10,
    kMapSurface = 0x20,
    kMapTunnels = 0x40,
    kMapOwnSides = 0x100,
    kMapAllies = 0x200,
    kMapFurther1 = 0x400,
    kMapFurther2 = 0x800,
    kMapNoOwner = 0x1000,
    kMapHeld = 0x80000000u,
};

constexpr int32_t kMapTile = 32;
constexpr int32_t kLegendSize = 1024;
constexpr int32_t kSideColourSize = 128;

// The palettes: the legend (halved colours) and the side colours (32 rows of 4, high nibbles).
extern uint32_t WorldMapLegend[kLegendSize];
extern uint32_t WorldMapSideColours[kSideColourSize];
// The local player's own side mask, and the sides whose markers are shown.
extern uint16_t WorldMapPlayerMask;
extern uint16_t WorldMapShownSides;
// The world shown, or none.
extern CWorld* WorldMapWorld;

// What the saved game carries besides the attachments, and the tiles.
struct WorldMapView
{
    int32_t highlight[4] = {}; // cells of the 3D view drawn brighter: left, top, right, bottom
    int32_t tileCount = 0;     // n
    int32_t scroll[4] = {};    // origin x, y, far corner x, y: pixels when zoom >= 1, cells when zoom < 0
};
extern WorldMapView WorldMapState;

// Palettes from the textures named by two string resources (the folder is the id with its low byte cleared):
// 1 when both were loaded.
int32_t WorldMapLoadPalettes(int32_t legendTextId, int32_t sideTextId);
// Drops the tile texture and forgets it and the window (world and player stay). 1.
int32_t WorldMapClear();
// The saved-game block. Both answer 1; a stream error stays in the stream's state.
int32_t WorldMapSave(CStream& stream);
int32_t WorldMapLoad(CStream& stream);

// Attachments.
int32_t WorldMapAttachWindow(CWorldMapWindow* window);
void WorldMapDetachWindow();
void WorldMapClearWorld();
void WorldMapClearPlayer();
void WorldMapSetWorld(CWorld* world);
void WorldMapSetPlayer(CPlayer* player);
// Shows that world, or with none the next world of the session after the shown one.
void WorldMapShowWorld(CWorld* world);
CWorldMapWindow* GetWorldMapWindow();
CPlayer* GetWorldMapPlayer();
CWorld* GetWorldMapWorld();
CTexture* GetWorldMapTexture();
// Side masks and the zoom anew; Refresh only while a texture exists.
void WorldMapRefresh();
void WorldMapRebuild();
// z >= 1: z by z pixels a cell; z < 0: |z| by |z| cells a pixel; 0: the largest that shows the world. 1 when
// the zoom was applied (or stood), 0 without world or window.
int32_t WorldMapSetZoom(int32_t zoom);
// The zoom 0 would choose; -1 without world or window.
int32_t WorldMapAutoZoom();
void WorldMapScrollTo(int32_t x, int32_t y);

// Drawing. A rectangle of cells (right and bottom exclusive; x0 < 0 the whole map), with the terrain or only
// the markers.
void WorldMapRedraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool terrain);
// changes: 1 cell kinds, 2 heights or liquid, 4 resources, 8 terrain types. 1 when drawn.
int32_t WorldMapUpdateCell(int32_t changes, int32_t x, int32_t y, int32_t layer);
// Puts (present 1) or takes away (0) one object's marker at a cell. 1 when handled.
int32_t WorldMapDrawObject(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                           int32_t layer, int32_t present);
// The pending markers, the 3D view's highlight and the hand-over of changed tiles.
void WorldMapDrawMarkers();
void WorldMapUpdateViewHighlight();
// 0 when the cells are the same or fall into one minimap pixel.
int32_t WorldMapCellsDiffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Window input, in pixels of the minimap window. True when the cells lie inside the world without its outermost
// cell on each side.
bool WorldMapPixelToCells(const int32_t pixels[4], int32_t cells[4]);
bool WorldMapCenterViewAt(const int32_t pixels[4]);
bool WorldMapOrderAt(const int32_t pixels[4], int32_t button);

// The info layer that "Private.InfoType" chooses, for a cell.
int32_t WorldMapGetInfoColor(int32_t x, int32_t y, int32_t layer);

// Pixel buffers of the tiles (tests, tools): image k's 32 by 32 pixels, none past the images.
uint32_t* WorldMapImagePixels(int32_t image);
// Images changed since they were last handed over.
bool WorldMapImageDirty(int32_t image);
// The pending marker cells (sorted keys).
const std::vector<uint32_t>& WorldMapPendingCells();

// The same operations under the names the session, the sides and the editor call them.
inline int32_t WorldMapSetUp(int32_t legendTextId, int32_t sideTextId)
{
    return WorldMapLoadPalettes(legendTextId, sideTextId);
}
inline void WorldMapForgetPlayer()
{
    WorldMapClearPlayer();
}
// Forgets the world when it is the shown one.
void WorldMapForgetWorld(CWorld* world);
// The fifth value (a layer) is not used; flag: with the terrain.
void WorldMapRedraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t fifth, int32_t flag);
inline void WorldMapDrawMarkers(int32_t)
{
    WorldMapDrawMarkers();
}
inline void WorldMapUpdateArea(int32_t changes, int32_t x, int32_t y, int32_t layer)
{
    WorldMapUpdateCell(changes, x, y, layer);
}
// The side mask of the minimap's player.
inline uint16_t GetFogViewMask()
{
    return WorldMapPlayerMask;
}

// How often the whole map was redrawn, markers drawn and cells asked to be updated (tests read them).
int32_t WorldMapFullRedrawCount();
int32_t WorldMapMarkerCount();
int32_t WorldMapAreaUpdateCount();

// An observer of the object markers (tools and tests watch them).
using WorldMapObjectDrawer = void (*)(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                                      int32_t layer, int32_t present);
void SetWorldMapObjectDrawer(WorldMapObjectDrawer drawer);
