// The minimap's attachments, side masks, zoom and scrolling, window input and the info layer.
#include "world/minimap.h"

#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "players/player.h"
#include "scene/texture/texture.h"
#include "shell/session_services.h"
#include "world/minimap_state.h"
#include "world/world.h"

#include <algorithm>
#include <bit>

// This mask and the next are derived: RecomputeSideMasks builds them from the player and the shown
// world's flags.
uint16_t WorldMapPlayerMask = 0;
uint16_t WorldMapShownSides = 0;
CWorld* WorldMapWorld = nullptr;
WorldMapView WorldMapState;

namespace {

int32_t CeilDiv(int32_t a, int32_t b)
{
    // Rounds up for a not negative: 100 pixels in tiles of 32 give (100 + 31) / 32 = 4.
    return b > 0 ? (a + b - 1) / b : 0;
}

// The largest power of two not above k (k >= 1).
int32_t FloorPowerOfTwo(int32_t k)
{
    // For example, 5 gives 4. Values below 1 give 1, so a negated result is never 0, which would
    // mean automatic zoom.
    return k < 1 ? 1 : int32_t(std::bit_floor(uint32_t(k)));
}

void RecomputeSideMasks()
{
    MinimapCore& core = Minimap();
    if (!core.player) {
        WorldMapPlayerMask = 0;
        WorldMapShownSides = 0;
        return;
    }
    const CPlayer& player = *core.player;
    WorldMapPlayerMask = player.sideMask;
    // Without a world no flag is set, so no side is shown, though the player's own mask stays
    // valid.
    const uint32_t flags = WorldMapWorld ? WorldMapWorld->worldFlags : 0;
    uint16_t shown = 0;
    if (flags & kMapOwnSides)
        shown |= player.sideMask;
    if (flags & kMapAllies)
        shown |= player.allies;
    if (flags & kMapFurther1)
        shown |= player.friends;
    if (flags & kMapFurther2)
        shown |= player.nonFriends;
    WorldMapShownSides = shown;
}

// The world's zoom once more from nothing, which redraws everything.
void ApplyZoomAnew()
{
    if (!WorldMapWorld)
        return;
    const int32_t zoom = WorldMapWorld->minimapScale;
    // WorldMapSetZoom returns early for an unchanged zoom, so the stored one is zeroed first. With
    // the old zoom gone, the view is also centred on the map again instead of keeping its place.
    WorldMapWorld->minimapScale = 0;
    WorldMapSetZoom(zoom);
}

bool AllAttached()
{
    return Minimap().window && Minimap().player && WorldMapWorld;
}

} // namespace

MinimapCore& Minimap()
{
    static MinimapCore core;
    return core;
}

void MinimapInner(const CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1)
{
    // The world without its border, right and bottom exclusive: 0 to 128 with border 8 gives 8 to
    // 120, or 112 cells.
    x0 = world.left + world.border;
    y0 = world.top + world.border;
    x1 = world.right - world.border;
    y1 = world.bottom - world.border;
}

void MinimapViewSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    if (Minimap().window)
        Minimap().window->GetClientSize(width, height);
    // At least one pixel each way, because the zoom code divides by these sizes.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

int32_t WorldMapAttachWindow(CWorldMapWindow* window)
{
    MinimapCore& core = Minimap();
    core.window = window;
    int32_t width = 1, height = 1;
    MinimapViewSize(width, height);
    // The grid is square and sized by the longer need: a 200 by 150 client area needs 7 and 5
    // tiles, so n is 7, with 49 terrain and 49 overlay images.
    const int32_t n = std::max(CeilDiv(width, kMapTile), CeilDiv(height, kMapTile));
    ReleaseMinimapTexture();
    const int32_t images = 2 * n * n;
    core.texture = CTexture::Create(kMapTile, kMapTile, images, kFormatARGB, nullptr);
    core.texture->drawFlags |= 0x80;
    core.pixels.assign(size_t(images), nullptr);
    for (int32_t i = 0; i < images; ++i) {
        CTextureImage& image = *core.texture->images[size_t(i)];
        image.flags = (image.flags & ~0x50u) | 0x20u;
        image.pixels.resize(size_t(kMapTile) * kMapTile);
        // Taken after the resize, which may move the buffer. The pointer is kept in core.pixels,
        // so the image's pixels must not be resized while it is in use.
        core.pixels[size_t(i)] = image.Texels();
        std::fill_n(core.pixels[size_t(i)], kMapTile * kMapTile, 0u);
    }
    // Every image starts as changed, so none is skipped at the next hand-over.
    core.dirty.assign(size_t(images), 1);
    WorldMapState.tileCount = n;
    std::fill_n(WorldMapState.highlight, 4, 0);
    if (WorldMapWorld && core.player)
        WorldMapRebuild();
    return 1;
}

void WorldMapDetachWindow()
{
    // Only the window is forgotten; the texture, tile count and scroll state stay.
    Minimap().window = nullptr;
}

void WorldMapClearWorld()
{
    WorldMapWorld = nullptr;
}

void WorldMapClearPlayer()
{
    Minimap().player = nullptr;
    WorldMapPlayerMask = 0;
    WorldMapShownSides = 0;
}

void WorldMapForgetWorld(CWorld* world)
{
    if (world && WorldMapWorld == world)
        WorldMapClearWorld();
}

void WorldMapSetWorld(CWorld* world)
{
    WorldMapWorld = world;
    // The masks depend on the world's flags, so they are renewed before anything is drawn, and
    // also when the world is null.
    RecomputeSideMasks();
    if (AllAttached())
        ApplyZoomAnew();
}

void WorldMapSetPlayer(CPlayer* player)
{
    Minimap().player = player;
    RecomputeSideMasks();
    if (AllAttached())
        ApplyZoomAnew();
}

void WorldMapShowWorld(CWorld* world)
{
    if (world) {
        if (world != WorldMapWorld)
            WorldMapSetWorld(world);
        return;
    }
    const SessionTables& session = GetSessionTables();
    int32_t shown = -1;
    for (int32_t i = 0; i < 4; ++i)
        if (session.worlds[i] && session.worlds[i] == WorldMapWorld)
            shown = i;
    // Visits the slots after the shown one and comes back to it last: from 2 the order is 3, 0, 1,
    // 2. With none shown, -1 makes it start at 0. Empty slots are passed over.
    for (int32_t step = 1; step <= 4; ++step) {
        CWorld* next = session.worlds[(shown + step + 4) % 4];
        if (!next)
            continue;
        // Stepping to a world this way drops its stored zoom in favour of the automatic one;
        // naming a world keeps it.
        next->minimapScale = 0;
        WorldMapWorld = next;
        RecomputeSideMasks();
        if (AllAttached())
            ApplyZoomAnew();
        return;
    }
}

CWorldMapWindow* GetWorldMapWindow()
{
    return Minimap().window;
}

CPlayer* GetWorldMapPlayer()
{
    return Minimap().player;
}

CWorld* GetWorldMapWorld()
{
    return WorldMapWorld;
}

CTexture* GetWorldMapTexture()
{
    return Minimap().texture;
}

void WorldMapRefresh()
{
    if (!Minimap().texture)
        return;
    WorldMapRebuild();
}

void WorldMapRebuild()
{
    RecomputeSideMasks();
    if (AllAttached())
        ApplyZoomAnew();
}

int32_t WorldMapAutoZoom()
{
    if (!WorldMapWorld || !Minimap().window)
        return -1;
    int32_t x0, y0, x1, y1, w, h;
    MinimapInner(*WorldMapWorld, x0, y0, x1, y1);
    MinimapViewSize(w, h);
    const int32_t innerW = std::max(x1 - x0, 1);
    const int32_t innerH = std::max(y1 - y0, 1);
    // If either side is too large, a pixel must hold several cells: 240 cells in 128 pixels need
    // 2, giving -2. Otherwise the tighter side decides: 60 cells in 200 pixels allow 3, rounded
    // down to 2.
    if (innerW > w || innerH > h)
        return -FloorPowerOfTwo(std::max(CeilDiv(innerW, w), CeilDiv(innerH, h)));
    return FloorPowerOfTwo(std::min(w / innerW, h / innerH));
}

// Keeps the view's middle cell in place where the map's edges allow. The centre is worked out from
// the old zoom and scroll state, which therefore must not be overwritten before that; the new
// origin is then built around it.
int32_t WorldMapSetZoom(int32_t zoom)
{
    MinimapCore& core = Minimap();
    CWorld* world = WorldMapWorld;
    if (!world || !core.window)
        return 0;
    if (zoom == 0)
        zoom = WorldMapAutoZoom();
    else if (zoom == world->minimapScale)
        return 1;
    // A stored zoom comes from saved games: beyond the map's size it means nothing. Below 0 it must be a power
    // of two, so that a pixel holds whole blocks of cells.
    zoom = std::clamp(zoom, -kMapSize, kMapSize);
    // For example, -5 becomes -4. Zooms above 0 need no rounding.
    if (zoom < 0)
        zoom = -FloorPowerOfTwo(-zoom);
    int32_t ix0, iy0, ix1, iy1, w, h;
    MinimapInner(*world, ix0, iy0, ix1, iy1);
    MinimapViewSize(w, h);

    // The centre cell under the old zoom.
    const int32_t old = world->minimapScale;
    int32_t cx, cy;
    // The scroll origin is in pixels here: at zoom 4, origin 80 and width 200, the centre is (80 +
    // 100) / 4 = cell 45.
    if (old >= 1) {
        cx = (WorldMapState.scroll[0] + w / 2) / old;
        cy = (WorldMapState.scroll[1] + h / 2) / old;
    } else if (old < 0) {
        // Here the origin is in cells: at zoom -4, origin 10 and width 100, the centre is 10 + 2 +
        // 4 * 50 = 212.
        cx = WorldMapState.scroll[0] + -old / 2 + -old * (w / 2);
        cy = WorldMapState.scroll[1] + -old / 2 + -old * (h / 2);
    } else {
        cx = (ix0 + ix1) / 2;
        cy = (iy0 + iy1) / 2;
    }

    if (zoom < 0) {
        const int32_t a = -zoom;
        core.window->SetHorizontalScrollRange(0);
        core.window->SetVerticalScrollRange(0);
        // A map smaller than the view gets an origin below its low edge, which centres it. With a
        // = 2, view 100, edges 8 and 120 and centre 64, the origin is clamped to 8, then moved by
        // 2 * (100 - 56) / 2 = 44 to -36, leaving 22 blank pixels on either side.
        auto place = [a](int32_t centre, int32_t view, int32_t low, int32_t high) {
            int32_t origin = centre - a * view / 2;
            if (origin + a * view > high)
                origin = high - a * view;
            origin = std::max(origin, low);
            if (origin + a * view >= high)
                origin -= a * (view - (high - low) / a) / 2;
            return origin;
        };
        WorldMapState.scroll[0] = place(cx, w, ix0, ix1);
        WorldMapState.scroll[1] = place(cy, h, iy0, iy1);
        WorldMapState.scroll[2] = WorldMapState.scroll[0] + a * w;
        WorldMapState.scroll[3] = WorldMapState.scroll[1] + a * h;
    } else {
        const int32_t innerW = ix1 - ix0, innerH = iy1 - iy0;
        // Ranges count cells, not pixels: 112 cells at zoom 4 in 200 pixels give 112 - 50 = 62.
        // When everything fits, the range is 0.
        auto range = [zoom](int32_t inner, int32_t view) { return inner * zoom > view ? inner - view / zoom : 0; };
        core.window->SetHorizontalScrollRange(range(innerW, w));
        // Each scroll bar can shrink the client area the other depends on, so the size is read
        // again after each range is set, and the horizontal range is set a second time with the
        // final width.
        MinimapViewSize(w, h);
        core.window->SetVerticalScrollRange(range(innerH, h));
        MinimapViewSize(w, h);
        core.window->SetHorizontalScrollRange(range(innerW, w));
        // Returns the origin in pixels and puts the first cell, kept inside the map, in cell for
        // the scroll bar. At zoom 2, view 300 and edges 8 and 120, cell is 8 and the origin 16 -
        // (300 - 224) / 2 = -22.
        auto place = [zoom](int32_t centre, int32_t view, int32_t low, int32_t high, int32_t& cell) {
            cell = centre - (view / zoom) / 2;
            cell = std::min(cell, high - view / zoom);
            cell = std::max(cell, low);
            if (zoom * cell + view > zoom * high)
                return zoom * cell - (view - zoom * (high - low)) / 2;
            return zoom * cell;
        };
        int32_t cellX, cellY;
        WorldMapState.scroll[0] = place(cx, w, ix0, ix1, cellX);
        WorldMapState.scroll[1] = place(cy, h, iy0, iy1, cellY);
        WorldMapState.scroll[2] = WorldMapState.scroll[0] + w;
        WorldMapState.scroll[3] = WorldMapState.scroll[1] + h;
        core.window->SetScrollPositions(cellX - ix0, cellY - iy0);
    }
    // Stored only now, since the centre above needed the old zoom, but before the redraw, which
    // has to work with the new one.
    world->minimapScale = zoom;
    WorldMapRedraw(-1, -1, -1, -1, true);
    core.window->SetTiles(core.texture, WorldMapState.tileCount);
    core.window->Repaint();
    return 1;
}

void WorldMapScrollTo(int32_t x, int32_t y)
{
    CWorld* world = WorldMapWorld;
    if (!world || !Minimap().window)
        return;
    const int32_t zoom = world->minimapScale;
    int32_t ix0, iy0, ix1, iy1, w, h;
    MinimapInner(*world, ix0, iy0, ix1, iy1);
    MinimapViewSize(w, h);
    // Pixels of the zoomed map, or cells when a pixel holds several.
    const int32_t scale = zoom >= 1 ? zoom : 1;
    // x and y count cells from the inner corner, as the scroll bar positions do: at zoom 4 with
    // ix0 8, x 5 gives 4 * 13 = 52. They are not clamped here.
    WorldMapState.scroll[0] = scale * (ix0 + x);
    WorldMapState.scroll[1] = scale * (iy0 + y);
    WorldMapState.scroll[2] = WorldMapState.scroll[0] + (zoom < 0 ? -zoom * w : w);
    WorldMapState.scroll[3] = WorldMapState.scroll[1] + (zoom < 0 ? -zoom * h : h);
    WorldMapRedraw(-1, -1, -1, -1, true);
}

int32_t WorldMapCellsDiffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    const int32_t zoom = WorldMapWorld ? WorldMapWorld->minimapScale : 0;
    // Two cells can share a pixel only when zoom is below 0. The second argument picks the axis, 0
    // for x and 1 for y.
    if (zoom < 0 && MinimapPixelOf(x1, 0) == MinimapPixelOf(x2, 0) && MinimapPixelOf(y1, 1) == MinimapPixelOf(y2, 1))
        return 0;
    return 1;
}

bool WorldMapPixelToCells(const int32_t pixels[4], int32_t cells[4])
{
    CWorld* world = WorldMapWorld;
    if (!world || world->minimapScale == 0)
        return false;
    const int32_t zoom = world->minimapScale;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t origin = WorldMapState.scroll[i & 1];
        // Below 0 a pixel spans several cells, so the right and bottom entries take its last one:
        // at zoom -4 and origin 10, pixel 5 gives 30 as left and 33 as right.
        if (zoom >= 1)
            cells[i] = (origin + pixels[i]) / zoom;
        else
            cells[i] = origin + -zoom * pixels[i] + (i >= 2 ? -zoom - 1 : 0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        // The right and bottom edges are exclusive, hence the 2: a world from 0 to 128 accepts
        // cells 1 to 126. On false, cells has already been written.
        const int32_t low = (i & 1) ? world->top + 1 : world->left + 1;
        const int32_t high = (i & 1) ? world->bottom - 2 : world->right - 2;
        if (cells[i] < low || cells[i] > high)
            return false;
    }
    return true;
}

bool WorldMapCenterViewAt(const int32_t pixels[4])
{
    int32_t cells[4];
    if (!WorldMapPixelToCells(pixels, cells))
        return false;
    // The result tells only whether the pixels hit the world; it is true even when no function is
    // installed.
    if (const auto centre = GetWorldMapViewSource().centerViewAt)
        centre(WorldMapWorld, (cells[0] + cells[2]) / 2, (cells[1] + cells[3]) / 2);
    return true;
}

bool WorldMapOrderAt(const int32_t pixels[4], int32_t button)
{
    int32_t cells[4];
    if (!WorldMapPixelToCells(pixels, cells))
        return false;
    // Turns the middle cell into a position at 256 units a cell, near the cell's centre: cells 10
    // to 13 give 11, and 11 * 256 + 127 = 2943.
    if (const auto order = GetWorldMapViewSource().orderAt)
        order((cells[0] + cells[2]) / 2 * 256 + 127, (cells[1] + cells[3]) / 2 * 256 + 127, 0, button);
    return true;
}

void SetWorldMapViewSource(const WorldMapViewSource& source)
{
    GetWorldMapViewSource() = source;
}

WorldMapViewSource& GetWorldMapViewSource()
{
    // Starts with null functions, which is why callers test a member before calling it.
    static WorldMapViewSource source;
    return source;
}

int32_t WorldMapGetInfoColor(int32_t x, int32_t y, int32_t layer)
{
    if (!CCellWordGrid::Contains(x, y) || (layer != 0 && layer != 1))
        return 0;
    const uint32_t word = CellGrid.Get(x, y);
    switch (WorldMapInfoType) {
    case 0:
        return layer == 0 ? CellKind(word) : ((word & kCellTunnelLevel) ? 0 : 15);
    case 1:
        return RegionLabelGrid.At(layer, 0, x, y);
    case 2:
        return RegionLabelGrid.At(layer, 1, x, y);
    case 3:
        return RegionLabelGrid.At(1, 0, x, y);
    case 4:
        return CellOccupancy(word, layer);
    case 5:
        // One sector covers 4 by 4 cells, so x = 13 falls into sector column 3.
        return SectorByteGrid.Get(x >> 2, y >> 2) != 0 ? 1 : 0;
    case 6:
        return DistanceGrid.Get(x, y) & 15;
    case 7:
        return AirMarkGrid.Get(x, y) & 0x7FFF;
    case 8:
    case 9: {
        CMapObject* vehicle = nullptr;
        GetVehicleAtCell(x, y, layer, vehicle);
        int32_t value = 0;
        // All bits of the mask must be set, so an id such as 0x4C00101 passes, while other objects
        // answer 0.
        if (vehicle && (vehicle->GetClassId() & 0xC00101u) == 0xC00101u) {
            const uint32_t flags = vehicle->flags;
            // Layer 8 takes bits 14 to 16. Layer 9 packs scattered bits into four: 23 and 24
            // become 0 and 1, 22 becomes 2, 17 becomes 3. Flags 0xC20000 thus give 1 + 4 + 8 = 13.
            if (WorldMapInfoType == 8)
                value = int32_t((flags >> 14) & 7);
            else
                value = int32_t(((flags >> 23) & 3) | (((flags >> 22) & 1) << 2) | (((flags >> 17) & 1) << 3));
        }
        // The reference is released after the flags are read, and also when the class test failed.
        ReleaseRef(vehicle);
        return value;
    }
    case 10:
        // Counts the marks that layer 7 shows as bits, leaving out bit 15: 0x8005 gives 2.
        return std::popcount(uint32_t(AirMarkGrid.Get(x, y) & 0x7FFF));
    default:
        return 0;
    }
}
