// The least of the tool-mode operations that the tick, the map start and the queued key commands need: modes,
// brush sizes, range levels, texture and altitude brush choice, the brush mask, the cursor images and marks.
// The panel pages they also touch come with the tool panel.
#include "editor/deposits.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/objects_page.h"
#include "editor/tunnel_tools.h"
#include "gameview/campaign_interface.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace {

// Counted in height corners and not in cells: the smallest brush of 2 by 2 corners encloses a
// single cell.
constexpr int32_t kAltitudeSizes[5] = {2, 4, 8, 12, 24};
// Indexes 0 and 1 both give size 1. In textures mode index 0 also switches to painting single
// corners; the other paint tools do not go below index 1.
constexpr int32_t kPaintSizes[5] = {1, 1, 3, 5, 7};
constexpr int32_t kTunnelSizes[3] = {1, 2, 3};

CWorld* EditorToolsEditedWorld()
{
    SessionTables& session = GetSessionTables();
    return session.currentWorld ? session.currentWorld : session.worlds[0];
}

// The images of cell marks 1 to 3 (entries 0 to 2) show the editor's cursor.
void SetCursorImages(int32_t first, int32_t second = -1, int32_t third = -1)
{
    // A negative second or third image leaves that entry as the last caller set it.
    MarkFrameTable[0] = uint32_t(first);
    if (second >= 0)
        MarkFrameTable[1] = uint32_t(second);
    if (third >= 0)
        MarkFrameTable[2] = uint32_t(third);
}

} // namespace

void CEditorView::SetToolMode(uint32_t mode)
{
    // The old mode is wound up first, while the flags still hold it: tunnel marks are hidden and
    // an unfinished line or building placement is cleared. Then the flags change, and the switch
    // sets up the new tool.
    const uint32_t old = EditorToolFlags & kModeBits;
    if ((old & kModeTunnels) && EditorToolsEditedWorld())
        EditorShowTunnelMarks(*this, *EditorToolsEditedWorld(), 0);
    if ((old & (kModeTunnels | kModeBridges)) && linePlacementActive) {
        GetPlacement().Clear();
        linePlacementActive = 0;
    }
    // A footprint is pending just when a building is held for placing. The start point, mark point
    // and artefact switches share the objects mode but do not place buildings.
    if ((old & kModeObjects) && !(EditorToolFlags & (kToolStartPoints | kToolMarkPoints | kToolArtefacts)) &&
        objectCategory > 0 && paletteEntry >= 0 && heldObject && IsKindOf(heldObject->GetClassId(), kKindBuilding))
        GetPlacement().Clear();
    placementRestart = 1;
    // Replaces the mode bits and keeps the switches and range levels. It has to come before the
    // switch below, because StepBrushSize and the Select methods read the mode from these flags.
    EditorToolFlags = (EditorToolFlags & ~uint32_t(kModeBits)) | (mode & kModeBits);
    switch (mode) {
    case 0:
        brushSize = 1;
        break;
    case kModeResources:
        // Step 2 keeps the index where it is but, unlike -1, also stores it as the tool's size.
        StepBrushSize(2);
        resourceTotal = 0;
        if (CWorld* world = EditorToolsEditedWorld())
            for (int32_t y = world->top; y < world->bottom; ++y)
                for (int32_t x = world->left; x < world->right; ++x)
                    resourceTotal += DetailGrid.Get(x, y);
        // The special page's figures follow at once, not only when a world joins or the cursor moves.
        EditorShowResourceTotal(*this);
        EditorShowDepositAmount(*this);
        SetCursorImages(55);
        break;
    case kModeTunnels:
        if (CWorld* world = EditorToolsEditedWorld())
            EditorShowTunnelMarks(*this, *world, tunnelsShown);
        // The shared index takes the tunnel width before StepBrushSize turns it into a size, so
        // width index 2 gives 3 cells.
        EditorBrushSizeIndex = tunnelWidth;
        StepBrushSize(2);
        SetCursorImages(12, 13, 12);
        break;
    case kModeTextures:
        EditorBrushSizeIndex = textureSizeIndex;
        // brushIndex is shared by the texture and altitude tools. Each mode loads its own
        // remembered choice on entry, otherwise a texture class would be read as an altitude
        // brush.
        brushIndex = textureClass;
        StepBrushSize(-1);
        SelectTexture(textureClass);
        break;
    case kModeAltitudes:
        EditorBrushSizeIndex = altitudeSizeIndex;
        brushIndex = altitudeBrush;
        StepBrushSize(-1);
        BuildBrushMask();
        // The mode bit is already set here, so SelectAltitudeBrush does not call back into
        // SetToolMode.
        SelectAltitudeBrush(altitudeBrush);
        break;
    case kModeObjects:
    case kModeUnits: {
        static constexpr int32_t kCategoryImages[4] = {59, 56, 57, 58};
        const bool points = mode == kModeObjects && (EditorToolFlags & (kToolStartPoints | kToolMarkPoints));
        // The clamp keeps a category outside 0 to 3 within the image table.
        SetCursorImages(points ? 59 : kCategoryImages[std::clamp(objectCategory, 0, 3)], 60);
        placementRestart = 0;
        redrawRequest = 1;
        break;
    }
    case kModeBridges:
        // Size 0 makes the brush rectangle in Tick empty, so no cells are marked around the cursor
        // while the placement shows the bridge.
        brushSize = 0;
        if (objectSizeIndex == 1)
            GetPlacement().BeginNarrowBridge(1);
        else
            GetPlacement().BeginWideBridge(1);
        placementRestart = 0;
        linePlacementActive = 1;
        break;
    case kModeWrecks:
        placementRestart = 0;
        redrawRequest = 1;
        brushSize = 1;
        cursorObjectSetting = 0x3A000008;
        SetCursorImages(59, 60);
        break;
    case kModeLiquid:
        brushSize = 1;
        SetCursorImages(54);
        break;
    case kModeTrees:
        SetCursorImages(50);
        StepBrushSize(2);
        treesMask = 0;
        break;
    case kModeStones:
        StepBrushSize(2);
        stonesMask = 0;
        SetCursorImages(53);
        break;
    default:
        break;
    }
}

void CEditorView::StepBrushSize(int32_t step)
{
    // Step 0 goes up and 1 goes down, stopping at 4 and 0. Any other step leaves the index alone.
    // Steps of 0 or more also store the result for the tool in the altitude and paint modes, while
    // -1 just applies it.
    int32_t i = std::clamp(EditorBrushSizeIndex, 0, 4);
    if (step == 0 && i < 4)
        ++i;
    else if (step == 1 && i > 0)
        --i;
    EditorBrushSizeIndex = i;
    const uint32_t mode = EditorToolFlags & kModeBits;
    if (mode == kModeAltitudes) {
        altitudeSize = kAltitudeSizes[i];
        brushSize = altitudeSize;
        if (step >= 0)
            altitudeSizeIndex = i;
    } else if (mode == kModeTunnels) {
        // Tunnels have three widths but the shared index runs to 4, so an index of 4 left by
        // another tool becomes 2, the widest.
        if (i > 2)
            EditorBrushSizeIndex = i = 2;
        brushSize = kTunnelSizes[i];
    } else if (mode & (kModeTextures | kModeResources | kModeTrees | kModeStones)) {
        if (i == 0 && mode == kModeTextures) {
            EditorSingleTileTexturing = 1;
        } else {
            // Single corners exist in textures mode alone, so resources, trees and stones are
            // lifted to index 1. Stepping down there stops at 1.
            if (i == 0)
                EditorBrushSizeIndex = i = 1;
            EditorSingleTileTexturing = 0;
        }
        paintSize = brushSize = kPaintSizes[i];
        if (step >= 0) {
            // Textures keep a size of their own. Resources, trees and stones share
            // objectSizeIndex, which the bridge tool also reads: index 1 makes its bridge narrow.
            if (mode == kModeTextures)
                textureSizeIndex = i;
            else
                objectSizeIndex = i;
        }
    }
    // The mask depends on the size, so it is built again after each change.
    BuildBrushMask();
}

void CEditorView::StepTunnelRange(int32_t step)
{
    // The three levels from the lowest: distances (10, 5), (15, 10), (20, 15).
    static constexpr uint32_t kLevels[3] = {kRangeLevel1, kRangeLevel2, kRangeLevel3};
    // Level 1 is assumed when no range bit is set. If several are set, the loop ends on the
    // highest.
    int32_t level = 1;
    for (int32_t l = 0; l < 3; ++l)
        if (EditorToolFlags & kLevels[l])
            level = l;
    if (step == 0 && level < 2)
        ++level;
    else if (step == 1 && level > 0)
        --level;
    EditorToolFlags = (EditorToolFlags & ~uint32_t(kRangeBits)) | kLevels[level];
    rangeFar = 10 + 5 * level;
    rangeNear = 5 + 5 * level;
    BuildBrushMask();
}

void CEditorView::StepTexture(int32_t code)
{
    if ((EditorToolFlags & kModeBits) != kModeTextures)
        return;
    // The limits keep the class within 0 to 7: from 6 the next is 7, where code 313 stops, and
    // code 314 stops at 0.
    if (code == 313 && brushIndex <= 6)
        textureClass = ++brushIndex;
    else if (code == 314 && brushIndex >= 1)
        textureClass = --brushIndex;
}

void CEditorView::SelectTexture(int32_t textureClass_)
{
    // Entering the mode selects the remembered class first; the class asked for then replaces it
    // below. By that time the mode bit is set, so the two methods do not call each other without
    // end.
    if ((EditorToolFlags & kModeBits) != kModeTextures)
        SetToolMode(kModeTextures);
    // A class out of range changes neither the choice nor the cursor image, though textures mode
    // has been entered by now.
    if (textureClass_ < 0 || textureClass_ > 7)
        return;
    static constexpr int32_t kTextureImages[8] = {31, 28, 29, 30, 32, 34, 35, 33};
    SetCursorImages(kTextureImages[textureClass_]);
    brushIndex = textureClass = textureClass_;
}

void CEditorView::SelectAltitudeBrush(int32_t brush)
{
    if ((EditorToolFlags & kModeBits) != kModeAltitudes) {
        SetToolMode(kModeAltitudes);
        EditorBrushSizeIndex = altitudeSizeIndex;
        StepBrushSize(-1);
    }
    // A brush number outside 0 to 10 clears the cursor image and keeps the brush chosen before.
    if (brush < 0 || brush > 10) {
        SetCursorImages(0);
        return;
    }
    brushIndex = altitudeBrush = brush;
    if (brush <= 8) {
        BuildBrushMask();
        // Brushes 0 to 8 have consecutive images from 37, so brush 3 shows image 40. Brush 10
        // shows 47 and brush 9 shows none.
        SetCursorImages(37 + brush);
    } else {
        SetCursorImages(brush == 10 ? 47 : 0);
    }
}

// Fills the mask with one entry per corner, by brush kind and distance from the centre. Textures
// mode works without it and keeps the old contents.
void CEditorView::BuildBrushMask()
{
    if ((EditorToolFlags & kModeBits) == kModeTextures)
        return;
    // The limit is 29 and not 30 because row and column s are cleared at the end and must still
    // lie inside the 30 by 30 mask.
    const int32_t s = std::clamp(brushSize, 0, 29);
    // For an even size the centre falls between corners: size 4 has its centre at 1.5 and radius
    // 2. The corner entry at distance 2.12 stays empty and its neighbour at 1.58 is filled, which
    // rounds the brush. Size 1 has radius 0 and fills nothing.
    const double c = (s - 1) * 0.5;
    const int32_t radius = s / 2;
    const int32_t force = brushForce;
    const float unit = 1.0f / 16383.0f;
    // Cleared over its full extent, so a smaller brush keeps no entries from a larger one before
    // it.
    for (auto& row : brushMask)
        for (int8_t& entry : row)
            entry = 0;
    for (int32_t r = 0; r < s; ++r)
        for (int32_t q = 0; q < s; ++q) {
            const double d = std::sqrt((c - q) * (c - q) + (c - r) * (c - r));
            if (d >= radius)
                continue;
            int32_t value = 0;
            switch (brushIndex) {
            case 0:
                // A cosine bell. With size 8 and force 20 the innermost corners, at distance 0.71,
                // get 19 and the outermost, at 3.54, still get 6.
                value = int32_t(force * std::cos(d * M_PI / (s + 1)));
                break;
            case 1:
                // A straight cone. With the same size 8 and force 20 the innermost corners get 16
                // and the outermost 2.
                value = int32_t(force * (1.0 - d / radius));
                break;
            case 2:
            case 7: {
                // The draw is shifted and scaled so that 0 gives -1 and 16383 gives 0. With size 8
                // and force 20, an innermost corner then gets 80 or 100. Each build draws anew, so
                // the same brush has a different pattern after every rebuild.
                const int32_t n = EditorRandom().Draw() - 16383;
                value = int32_t(force * std::cos(d * M_PI / (s + 1)) * (n * unit) + 100);
                break;
            }
            case 3:
            case 6:
                value = force & 0xFF;
                break;
            case 4:
            case 5:
            case 8:
            case 10:
                // These brushes store just 1: the mask tells which corners belong to the brush and
                // not how strongly.
                value = 1;
                break;
            default:
                break;
            }
            // A signed byte: the random brush's 100 +- force passes 127 from force 28 on, and wrapped round it
            // would turn a raise into a deep cut. The computed brushes saturate; Flat and Enlarge keep F's low byte.
            if (brushIndex != 3 && brushIndex != 6)
                value = std::clamp(value, -128, 127);
            brushMask[r][q] = int8_t(value);
        }
    // The disc is thrown away for a block of 3 by 3 corners around s / 2: size 8 fills rows and
    // columns 3 to 5. At size 2 the block would be 0 to 2, and the clearing below cuts it to 0 and
    // 1.
    if (brushIndex == 9) {
        for (auto& row : brushMask)
            for (int8_t& entry : row)
                entry = 0;
        for (int32_t r = s / 2 - 1; r <= s / 2 + 1; ++r)
            for (int32_t q = s / 2 - 1; q <= s / 2 + 1; ++q)
                if (r >= 0 && q >= 0 && r < 30 && q < 30)
                    brushMask[r][q] = 1;
    }
    // An empty column and row follow the brush, because the cursor test looks at the next corner
    // to the right and below.
    for (int32_t r = 0; r < 30; ++r)
        brushMask[r][s] = 0;
    for (int8_t& entry : brushMask[s])
        entry = 0;
}

void CEditorView::MarkBrushCursor(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t layer = GetViewLayer(-1) == 1 ? 1 : 0;
    const uint32_t mode = EditorToolFlags & kModeBits;

    // The rectangle stored by the last call is wiped before a new one is drawn and stored, so
    // marks do not trail behind the cursor.
    int32_t* old = cursorMarkRect;
    // Single-corner painting marks one cell, so one cell is wiped. The minimum keeps an empty
    // rectangle empty.
    const int32_t oldX1 = EditorSingleTileTexturing ? std::min(old[2], old[0] + 1) : old[2];
    const int32_t oldY1 = EditorSingleTileTexturing ? std::min(old[3], old[1] + 1) : old[3];
    for (int32_t y = old[1]; y < oldY1; ++y)
        for (int32_t x = old[0]; x < oldX1; ++x) {
            // In tunnels mode seen from the surface, a tunnel cell gets its own mark 3 back; plain
            // clearing would rub a hole into the shown tunnels wherever the cursor passed.
            if (mode == kModeTunnels && tunnelsShown && layer == 0 && TunnelGrid.Get(x, y) < 64) {
                SetCellMarkAt(x, y, 0, 3);
                continue;
            }
            // Both layers are cleared, since the camera may have changed layer after the marks
            // were set.
            SetCellMarkAt(x, y, 0, 0);
            SetCellMarkAt(x, y, 1, 0);
        }

    CWorld* world = EditorToolsEditedWorld();
    // With a building in hand, or nothing yet, the placement shows its own footprint and the brush
    // is left out. The stored rectangle is then emptied, so the next call has nothing to wipe.
    const bool footprint = mode == kModeObjects && objectCategory > 0 &&
                           (!heldObject || IsKindOf(heldObject->GetClassId(), kKindBuilding));
    if (footprint || !world) {
        for (int32_t i = 0; i < 4; ++i)
            cursorMarkRect[i] = 0;
        return;
    }
    // Remembers how much was cut off at the left and top, because the mask still starts at the
    // uncut corner. With left = 0 and x0 = -3 the offset is 3, and map cell 0 reads mask column 3.
    const int32_t offsetX = std::max(world->left, x0) - x0;
    const int32_t offsetY = std::max(world->top, y0) - y0;
    x0 += offsetX;
    y0 += offsetY;
    // Right and bottom are exclusive, so with the world ending at 96 the last marked cell is 94. A
    // rectangle wholly outside ends up with its end at or before its start, and the loops draw
    // nothing.
    x1 = std::min(x1, world->right - 1);
    y1 = std::min(y1, world->bottom - 1);
    cursorMarkRect[0] = x0;
    cursorMarkRect[1] = y0;
    cursorMarkRect[2] = x1;
    cursorMarkRect[3] = y1;
    // The placement tools' cursor tells whether something already stands under it.
    if (mode == kModeObjects || mode == kModeUnits || mode == kModeWrecks)
        placementRestart = EditorObjectKindsInRect(*this, x0, y0, x1, y1, layer) == 0 ? 1 : 0;

    if (mode == kModeAltitudes) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t r = y - y0 + offsetY, q = x - x0 + offsetX;
                // The next corner in both directions is read below, so the last mask row and
                // column cannot start a cell.
                if (r < 0 || q < 0 || r + 1 >= 30 || q + 1 >= 30)
                    continue;
                // Heights sit on corners, so a cell is marked when all four of its corners belong
                // to the brush. A size 4 brush that stores 1 fills 12 corners and marks 5 cells in
                // the shape of a plus.
                if (brushMask[r][q] && brushMask[r][q + 1] && brushMask[r + 1][q] && brushMask[r + 1][q + 1])
                    SetCellMarkAt(x, y, layer, 1);
            }
    } else if (mode == kModeTextures && EditorSingleTileTexturing) {
        // After clipping, the rectangle may be empty; without this test a cell outside the map
        // could be marked.
        if (x0 < x1 && y0 < y1)
            SetCellMarkAt(x0, y0, layer, 1);
    } else {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                SetCellMarkAt(x, y, layer, placementRestart ? 1 : 2);
    }
}
