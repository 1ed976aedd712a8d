// The minimap's pixels: redrawing rectangles of cells, recolouring one cell, object markers, the pending
// marker pass, the 3D view's highlight and the hand-over of changed tiles.
#include "objects/map_object.h"
#include "scene/texture/texture.h"
#include "world/minimap_state.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>

// WorldMapLoadPalettes stores these with halved channels, so no channel exceeds 127 and Brighten
// can double a colour without carrying into its neighbour.
uint32_t WorldMapLegend[kLegendSize] = {};
// Four colours to a row. Loading keeps just the high nibble of each byte and sets the top one to
// F, which leaves the low nibbles free for the overlay's own bits.
uint32_t WorldMapSideColours[kSideColourSize] = {};

namespace {

constexpr uint32_t kOverlayMarker = 0xF0000000u;
constexpr uint32_t kOverlayInView = 0x08000000u;
// 1 stands for one object and 2 for two or more, so the count says whether a removal can simply
// clear the marker.
constexpr uint32_t kOverlayCount = 0x07000000u;
constexpr int32_t kRichAmount = 112;
constexpr int32_t kBackground = 914;
constexpr uint8_t kMarkerColumn[9] = {0, 0, 1, 0, 2, 0, 0, 1, 2};

WorldMapObjectDrawer& Observer()
{
    static WorldMapObjectDrawer drawer = nullptr;
    return drawer;
}

int32_t Zoom()
{
    // Above 0 the scale is pixels per cell, below 0 it is cells per pixel (-4 puts 4 by 4 cells in
    // one pixel), and 0 means nothing can be drawn.
    return WorldMapWorld ? WorldMapWorld->minimapScale : 0;
}

int32_t FloorDiv(int32_t a, int32_t b)
{
    // Rounds down for a negative a too, where plain division rounds toward zero: -5 over 4 gives
    // -((5 + 3) / 4) = -2. b must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int32_t TilePixels()
{
    return WorldMapState.tileCount * kMapTile;
}

// The pixel at (px, py) of the terrain (overlay false) or overlay images; none outside the tiles.
uint32_t* PixelAt(int32_t px, int32_t py, bool overlay, int32_t* image = nullptr)
{
    const MinimapCore& core = Minimap();
    const int32_t n = WorldMapState.tileCount;
    if (px < 0 || py < 0 || px >= n * kMapTile || py >= n * kMapTile || core.pixels.empty())
        return nullptr;
    // Terrain images fill the first n * n places and overlay images the next n * n. With n = 2 and
    // 32-pixel tiles, overlay pixel (40, 5) is in image 0 + 1 + 4 = 5, at offset 5 * 32 + 8 = 168.
    const int32_t k = (py / kMapTile) * n + px / kMapTile + (overlay ? n * n : 0);
    if (size_t(k) >= core.pixels.size() || !core.pixels[size_t(k)])
        return nullptr;
    if (image)
        *image = k;
    return core.pixels[size_t(k)] + (py % kMapTile) * kMapTile + px % kMapTile;
}

void Store(int32_t px, int32_t py, bool overlay, uint32_t value)
{
    int32_t image = 0;
    if (uint32_t* pixel = PixelAt(px, py, overlay, &image); pixel && *pixel != value) {
        *pixel = value;
        Minimap().dirty[size_t(image)] = 1;
    }
}

// The pixel rectangle of a cell (right and bottom exclusive); empty when it maps to no pixel of the tiles.
bool CellPixels(int32_t x, int32_t y, int32_t& px0, int32_t& py0, int32_t& px1, int32_t& py1)
{
    const int32_t zoom = Zoom();
    px0 = MinimapPixelOf(x, 0);
    py0 = MinimapPixelOf(y, 1);
    px1 = px0 + (zoom >= 1 ? zoom : 1);
    py1 = py0 + (zoom >= 1 ? zoom : 1);
    const int32_t limit = TilePixels();
    return px1 > 0 && py1 > 0 && px0 < limit && py0 < limit;
}

uint32_t Brighten(uint32_t colour)
{
    // Doubles the three channels. Bit 23 is set first because the shift moves it into the lowest
    // alpha bit, which keeps alpha at FF: 0xFF203040 becomes 0xFF406080.
    return (colour | 0x00800000u) << 1;
}

uint32_t Restore(uint32_t colour)
{
    // Undoes Brighten: halves, clears the alpha bit that slid into red and sets the top bit again,
    // so 0xFF406080 returns to 0xFF203040. Exact just for channels that were below 128.
    return ((colour >> 1) & ~0x00800000u) | 0x80000000u;
}

bool DrawingAllowed()
{
    // Shared gate of redraws, cell updates, markers and the highlight. The world is tested before
    // its flags are read, and zoom 0 is refused so that callers meet a positive or negative zoom.
    const MinimapCore& core = Minimap();
    return core.window && core.player && WorldMapWorld && !(WorldMapWorld->worldFlags & kMapHeld) && Zoom() != 0 &&
           core.texture;
}

bool IsCovered(int32_t x, int32_t y, int32_t layer)
{
    return (SectorCoverGrid.Get(layer, x >> 2, y >> 2) & WorldMapPlayerMask) != 0;
}

uint32_t Legend(int32_t entry)
{
    return WorldMapLegend[std::clamp(entry, 0, kLegendSize - 1)];
}

uint32_t CellColour(const CWorld& world, int32_t mode, bool overlay, int32_t x, int32_t y, int32_t layer)
{
    const uint32_t word = CellGrid.Get(x, y);
    const bool rich = overlay && DetailGrid.Get(x, y) > kRichAmount;
    if (rich && mode >= 1 && mode <= 5)
        return Legend(895);
    const int32_t height = layer == 0 ? HeightGrid.Get(x, y) : kGroundLevel;
    const int32_t surface = LiquidGrid.Get(x, y) & 0x1FFF;
    const bool under = height < surface;
    const int32_t liquid = std::clamp(int32_t(world.descriptor.liquidKind), 0, 10);
    const int32_t step = std::max(world.depthStep, 1); // a stored step of 0 must not divide
    // Wide: the water level comes from the level or a save as any word.
    auto ramp = [step](int64_t value) { return int32_t(std::min<int64_t>(value / step, 127)); };
    switch (mode) {
    case 1:
        return Legend(896 + CellKind(word));
    case 5:
        return Legend((word & kCellTunnelLevel) ? 912 : 913);
    case 2:
    case 3: {
        // Modes 2 and 3 own 384 entries each, in three ramps of 128: dry at or above the water
        // level, dry below it, and under liquid. With step 8, a dry cell 80 above the level in
        // mode 3 takes 384 + 10 = 394.
        const int32_t base = mode == 2 ? 0 : 384;
        if (under)
            return liquid > 1 ? Legend(1015) : Legend(base + 256 + ramp(surface - height));
        if (height >= world.waterLevel)
            return Legend(base + ramp(int64_t(height) - world.waterLevel));
        return Legend(base + 128 + ramp(int64_t(world.waterLevel) - height));
    }
    case 4:
        return under ? Legend(1013 + liquid) : TerrainColours()[TerrainGrid.Get(x, y) & 7];
    default:
        return under ? Legend(1013 + liquid) : Legend(768 + DetailGrid.Get(x, y) / 2);
    }
}

uint32_t CellKey(int32_t x, int32_t y)
{
    // From the top: sector x, sector y, cell x, cell y, so sorted keys bring the cells of a sector
    // together. Cell (13, 6) lies in sector (3, 1) and gives 0x00C10D06.
    return uint32_t(y & 0xFF) | uint32_t(x & 0xFF) << 8 | uint32_t((y >> 2) & 0x3F) << 16 |
           uint32_t((x >> 2) & 0x3F) << 22;
}

void ShowSectorObjects(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool tunnels)
{
    for (int32_t sy = y0 >> 2; sy <= (y1 - 1) >> 2; ++sy)
        for (int32_t sx = x0 >> 2; sx <= (x1 - 1) >> 2; ++sx)
            ForEachInSector(sx, sy, [tunnels](CGameObject* object) {
                if ((object->position.z >= 8192) == tunnels)
                    if (auto* mapObject = dynamic_cast<CMapObject*>(object))
                        mapObject->ShowOnMinimap(1);
                return true;
            });
}

// Sets or clears the in-view bit of a cell's overlay pixels, brightening or restoring the terrain under them.
void SetInView(int32_t x, int32_t y, bool inView)
{
    int32_t px0, py0, px1, py1;
    if (!CellPixels(x, y, px0, py0, px1, py1))
        return;
    for (int32_t py = py0; py < py1; ++py)
        for (int32_t px = px0; px < px1; ++px) {
            const uint32_t* overlay = PixelAt(px, py, true);
            const uint32_t* terrain = PixelAt(px, py, false);
            if (!overlay || !terrain)
                continue;
            // The bit records that the terrain pixel is already brightened, so a repeated call
            // changes nothing and the colour is not doubled twice.
            const bool marked = (*overlay & kOverlayInView) != 0;
            if (inView && !marked) {
                Store(px, py, true, *overlay | kOverlayInView);
                Store(px, py, false, Brighten(*terrain));
            } else if (!inView && marked) {
                Store(px, py, true, *overlay & ~kOverlayInView);
                Store(px, py, false, Restore(*terrain));
            }
        }
}

// Evicts every changed image from the renderer, so that its next bind uploads the new pixels.
void HandOverTiles()
{
    MinimapCore& core = Minimap();
    if (!core.texture)
        return;
    for (size_t k = 0; k < core.dirty.size() && k < core.texture->images.size(); ++k)
        if (core.dirty[k]) {
            core.texture->images[k]->Evict();
            core.dirty[k] = 0;
        }
}

} // namespace

int32_t MinimapPixelOf(int32_t cell, int32_t axis)
{
    const int32_t zoom = Zoom();
    const int32_t origin = WorldMapState.scroll[axis];
    // scroll counts pixels here and cells below zoom 1. Zoom 3 with scroll 30 puts cell 12 at 6;
    // zoom -4 with scroll 100 puts cell 109 at 9 / 4 = 2.
    if (zoom >= 1)
        return zoom * cell - origin;
    if (zoom < 0)
        return (cell - origin) / -zoom;
    return cell - origin;
}

void ReleaseMinimapTexture()
{
    MinimapCore& core = Minimap();
    if (core.texture)
        CTexture::ReleaseRef(core.texture);
    // A null texture makes DrawingAllowed refuse, and the pixel pointers must go together with the
    // images they point into.
    core.texture = nullptr;
    core.pixels.clear();
    core.dirty.clear();
}

void WorldMapRedraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t, int32_t flag)
{
    WorldMapRedraw(x0, y0, x1, y1, flag != 0);
}

namespace {

// Clears the pixels of the rectangle, then fills them again: objects are asked to show themselves
// and, if terrain is wanted, cells are recoloured. A negative x0 means the whole view, whatever
// the other arguments say.
void RedrawCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool terrain)
{
    MinimapCore& core = Minimap();
    if (x0 < 0)
        ++core.fullRedraws;
    if (!DrawingAllowed())
        return;
    CWorld& world = *WorldMapWorld;
    const int32_t zoom = Zoom();
    const int32_t limit = TilePixels();
    if (x0 < 0) {
        terrain = true;
        for (size_t k = 0; k < core.pixels.size(); ++k) {
            std::fill_n(core.pixels[k], kMapTile * kMapTile,
                        k < core.pixels.size() / 2 ? WorldMapLegend[kBackground] : 0u);
            core.dirty[k] = 1;
        }
        // The overlay was just zeroed, so no pixel is marked in view any more and there is no old
        // rectangle to restore.
        std::fill_n(WorldMapState.highlight, 4, 0);
        // The cells of the whole view.
        if (zoom >= 1) {
            // The first cell touched and one past the last. Zoom 3, scroll 10 and 64 pixels give
            // cells 3 to 24: 10 / 3 = 3 and (10 + 64 + 2) / 3 = 25.
            x0 = FloorDiv(WorldMapState.scroll[0], zoom);
            y0 = FloorDiv(WorldMapState.scroll[1], zoom);
            x1 = FloorDiv(WorldMapState.scroll[0] + limit + zoom - 1, zoom);
            y1 = FloorDiv(WorldMapState.scroll[1] + limit + zoom - 1, zoom);
        } else {
            x0 = WorldMapState.scroll[0];
            y0 = WorldMapState.scroll[1];
            x1 = x0 + -zoom * limit;
            y1 = y0 + -zoom * limit;
        }
    } else {
        // Widened to whole sectors, since the objects of whole sectors are asked to draw again.
        // Clearing less would leave some old markers standing, and drawing over them would raise
        // their count to 2. Cells 5 to 6 become 4 to 8.
        x0 &= ~3;
        y0 &= ~3;
        x1 = (x1 + 3) & ~3;
        y1 = (y1 + 3) & ~3;
        int32_t px0, py0, px1, py1;
        if (zoom >= 1) {
            px0 = zoom * x0 - WorldMapState.scroll[0];
            py0 = zoom * y0 - WorldMapState.scroll[1];
            px1 = zoom * x1 - WorldMapState.scroll[0];
            py1 = zoom * y1 - WorldMapState.scroll[1];
        } else {
            const int32_t a = -zoom;
            px0 = FloorDiv(x0 - WorldMapState.scroll[0], a);
            py0 = FloorDiv(y0 - WorldMapState.scroll[1], a);
            px1 = FloorDiv(x1 - WorldMapState.scroll[0] + a - 1, a);
            py1 = FloorDiv(y1 - WorldMapState.scroll[1] + a - 1, a);
        }
        for (int32_t py = std::max(py0, 0); py < std::min(py1, limit); ++py)
            for (int32_t px = std::max(px0, 0); px < std::min(px1, limit); ++px) {
                if (terrain)
                    Store(px, py, false, WorldMapLegend[kBackground]);
                // When the terrain stays, so does its brightness, and the in-view bit must survive
                // with it. When the terrain is reset the bit goes too, and the next highlight pass
                // brightens it afresh.
                const uint32_t* overlay = PixelAt(px, py, true);
                Store(px, py, true, terrain ? 0u : (overlay ? *overlay & kOverlayInView : 0u));
            }
    }
    x0 = std::max(x0, world.left);
    y0 = std::max(y0, world.top);
    x1 = std::min(x1, world.right);
    y1 = std::min(y1, world.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    if (world.worldFlags & kMapSurface) {
        ShowSectorObjects(x0, y0, x1, y1, false);
        if (terrain)
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    WorldMapUpdateCell(15, x, y, 0);
    }
    if (world.worldFlags & kMapTunnels) {
        ShowSectorObjects(x0, y0, x1, y1, true);
        if (terrain)
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    WorldMapUpdateCell(3, x, y, 1);
    }
}

} // namespace

void WorldMapRedraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool terrain)
{
    // A partial redraw leaves its images marked until the next marker pass hands them over.
    const bool whole = x0 < 0;
    RedrawCells(x0, y0, x1, y1, terrain);
    // The whole map is handed over at once: the marker pass that would do it runs only on game ticks, and the
    // first tick's redraw (the first sight of the map) may open a briefing that holds them.
    if (whole)
        HandOverTiles();
}

// Bits in changes: 1 cell kind or tunnel, 2 heights, 4 resource amounts, 8 terrain. Returns 1 when
// the change matters to the current mode, even if the cell lies outside the view, and 0 otherwise.
int32_t WorldMapUpdateCell(int32_t changes, int32_t x, int32_t y, int32_t layer)
{
    ++Minimap().cellUpdates;
    if (!DrawingAllowed() || (layer != 0 && layer != 1))
        return 0;
    const CWorld& world = *WorldMapWorld;
    const uint32_t flags = world.worldFlags;
    if ((flags & kMapFog) && IsCovered(x, y, layer))
        return 0;
    const int32_t mode = int32_t(flags & kMapModeMask);
    const bool overlay = (flags & kMapResources) != 0;
    if (layer == 1 ? mode != 5 : !((mode >= 1 && mode <= 4) || overlay))
        return 0;
    const bool matters = ((changes & 1) && (mode == 1 || mode == 5)) || ((changes & 2) && (mode == 2 || mode == 3)) ||
                         ((changes & 4) && overlay) || ((changes & 8) && mode == 4);
    if (!matters)
        return 0;

    // With several cells a pixel, the pixel is the rounded average of its block's colours.
    const int32_t zoom = Zoom();
    const int32_t a = zoom < 0 ? -zoom : 1;
    // The mask finds the block's first cell and needs a to be a power of two: with a = 4, x = 13
    // gives 12.
    const int32_t bx = zoom < 0 ? x & ~(a - 1) : x;
    const int32_t by = zoom < 0 ? y & ~(a - 1) : y;
    uint32_t red = 0, green = 0, blue = 0, count = 0;
    for (int32_t cy = by; cy < by + a; ++cy)
        for (int32_t cx = bx; cx < bx + a; ++cx) {
            const uint32_t c = CellColour(world, mode, overlay, cx, cy, layer);
            red += (c >> 16) & 0xFF;
            green += (c >> 8) & 0xFF;
            blue += c & 0xFF;
            ++count;
        }
    // Adding half the count rounds to nearest: reds 10, 10, 11 and 11 sum to 42, and (42 + 2) / 4
    // = 11.
    const uint32_t colour = 0xFF000000u | ((red + count / 2) / count) << 16 | ((green + count / 2) / count) << 8 |
                            (blue + count / 2) / count;
    int32_t px0, py0, px1, py1;
    if (!CellPixels(x, y, px0, py0, px1, py1))
        return 1;
    for (int32_t py = py0; py < py1; ++py)
        for (int32_t px = px0; px < px1; ++px) {
            const uint32_t* overlayPixel = PixelAt(px, py, true);
            // The new colour is plain; a pixel already marked in view needs it doubled, or a later
            // Restore would halve a plain colour.
            Store(px, py, false, overlayPixel && (*overlayPixel & kOverlayInView) ? Brighten(colour) : colour);
        }
    return 1;
}

int32_t WorldMapDrawObject(int32_t markerByte, uint16_t ownerMask, int32_t colourIndex, int32_t x, int32_t y,
                           int32_t layer, int32_t present)
{
    // Called ahead of the checks, so the observer also hears of requests the minimap refuses.
    if (Observer())
        Observer()(markerByte, ownerMask, colourIndex, x, y, layer, present);
    if (!DrawingAllowed() || (layer != 0 && layer != 1))
        return 0;
    const uint32_t flags = WorldMapWorld->worldFlags;
    if ((ownerMask == 0 && !(flags & kMapNoOwner)) || !(flags & (layer == 0 ? kMapSurface : kMapTunnels)))
        return 0;
    int32_t px0, py0, px1, py1;
    if (!CellPixels(x, y, px0, py0, px1, py1))
        return 0;
    const int32_t nibble = (markerByte >> 4) & 15;
    const int32_t row = colourIndex & 31;
    const uint32_t colour = WorldMapSideColours[row * 4 + (nibble <= 8 ? kMarkerColumn[nibble] : 0)];
    const uint32_t* first = PixelAt(std::max(px0, 0), std::max(py0, 0), true);
    const uint32_t v = first ? *first : 0;
    uint32_t value;
    if (present) {
        // Side colour 0xF0804020 with index 3 gives 0xF1834020 for the first object and 0xF2834020
        // for a second; the latest object's colour wins and the in-view bit is carried over.
        value = colour | uint32_t(colourIndex & 15) << 16 | (v & kOverlayInView) |
                ((v & kOverlayMarker) ? 2u << 24 : 1u << 24);
    } else {
        if (!(v & kOverlayMarker))
            return 1;
        if ((v & kOverlayCount) != 1u << 24) {
            // Several objects: the marker is rebuilt from the rest by the next marker pass.
            const uint32_t key = CellKey(x, y);
            auto& pending = Minimap().pending;
            // Sorted order is what lets the marker pass gather a sector in one run. Repeated keys
            // do no harm, as they merge into the same box.
            pending.insert(std::upper_bound(pending.begin(), pending.end(), key), key);
            return 1;
        }
        value = v & kOverlayInView;
    }
    for (int32_t py = py0; py < py1; ++py)
        for (int32_t px = px0; px < px1; ++px)
            Store(px, py, true, value);
    return 1;
}

void WorldMapDrawMarkers()
{
    MinimapCore& core = Minimap();
    ++core.markerPasses;
    if (!core.pending.empty()) {
        const std::vector<uint32_t> keys = std::move(core.pending);
        core.pending.clear();
        size_t i = 0;
        while (i < keys.size()) {
            const uint32_t sector = keys[i] >> 16;
            // Starts inside out so that the first cell sets all four sides. Cells (12, 5) and (14,
            // 6) give 12 to 14 and 5 to 6; the + 1 below makes the ends exclusive.
            int32_t x0 = 255, y0 = 255, x1 = 0, y1 = 0;
            for (; i < keys.size() && keys[i] >> 16 == sector; ++i) {
                const int32_t x = int32_t(keys[i] >> 8) & 0xFF, y = int32_t(keys[i]) & 0xFF;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            WorldMapRedraw(x0, y0, x1 + 1, y1 + 1, false);
        }
    }
    const WorldMapViewSource& source = GetWorldMapViewSource();
    // Follows the redraws and precedes the hand-over, so one upload carries markers and highlight
    // together.
    if (source.showsWorld && WorldMapWorld && source.showsWorld(WorldMapWorld))
        WorldMapUpdateViewHighlight();
    HandOverTiles();
}

void WorldMapUpdateViewHighlight()
{
    const WorldMapViewSource& source = GetWorldMapViewSource();
    if (!DrawingAllowed() || !source.viewCells || !source.cellInView)
        return;
    int32_t w, h;
    MinimapViewSize(w, h);
    const int32_t zoom = Zoom();
    int32_t shown[4];
    if (zoom >= 1) {
        shown[0] = FloorDiv(WorldMapState.scroll[0], zoom);
        shown[1] = FloorDiv(WorldMapState.scroll[1], zoom);
        shown[2] = FloorDiv(WorldMapState.scroll[0] + w - 1, zoom) + 1;
        shown[3] = FloorDiv(WorldMapState.scroll[1] + h - 1, zoom) + 1;
    } else {
        shown[0] = WorldMapState.scroll[0];
        shown[1] = WorldMapState.scroll[1];
        shown[2] = shown[0] + -zoom * w;
        shown[3] = shown[1] + -zoom * h;
    }
    int32_t view[4] = {};
    // Without a view the new rectangle is empty, and the loops below just undo the old highlight.
    if (!source.viewCells(view))
        std::fill_n(view, 4, 0);
    int32_t rect[4] = {std::max(shown[0], view[0]), std::max(shown[1], view[1]), std::min(shown[2], view[2]),
                       std::min(shown[3], view[3])};
    if (rect[0] >= rect[2] || rect[1] >= rect[3])
        std::fill_n(rect, 4, 0);
    for (int32_t y = rect[1]; y < rect[3]; ++y)
        for (int32_t x = rect[0]; x < rect[2]; ++x)
            SetInView(x, y, source.cellInView(x, y));
    // What the previous rectangle held outside the new one goes back to normal.
    const int32_t* old = WorldMapState.highlight;
    for (int32_t y = old[1]; y < old[3]; ++y)
        for (int32_t x = old[0]; x < old[2]; ++x)
            if (x < rect[0] || x >= rect[2] || y < rect[1] || y >= rect[3])
                SetInView(x, y, false);
    // Remembered for the next call, which needs it to find the pixels to restore.
    std::copy_n(rect, 4, WorldMapState.highlight);
}

uint32_t* WorldMapImagePixels(int32_t image)
{
    const MinimapCore& core = Minimap();
    return image >= 0 && size_t(image) < core.pixels.size() ? core.pixels[size_t(image)] : nullptr;
}

bool WorldMapImageDirty(int32_t image)
{
    const MinimapCore& core = Minimap();
    return image >= 0 && size_t(image) < core.dirty.size() && core.dirty[size_t(image)] != 0;
}

const std::vector<uint32_t>& WorldMapPendingCells()
{
    return Minimap().pending;
}

int32_t WorldMapFullRedrawCount()
{
    return Minimap().fullRedraws;
}

int32_t WorldMapMarkerCount()
{
    return Minimap().markerPasses;
}

int32_t WorldMapAreaUpdateCount()
{
    // Includes the calls that were refused.
    return Minimap().cellUpdates;
}

void SetWorldMapObjectDrawer(WorldMapObjectDrawer drawer)
{
    Observer() = drawer;
}
