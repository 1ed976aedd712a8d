// The altitude brushes and texture painting of the editor view.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/liquid_tools.h"
#include "editor/passages.h"
#include "editor/reseat.h"
#include "editor/terrain_update.h"
#include "editor/tile_paint.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/terrain_file.h"
#include "world/world.h"

#include <algorithm>
#include <vector>

namespace {

// The session's current world, else its first one; the result can be null, which the callers test.
CWorld* EditedWorld()
{
    SessionTables& session = GetSessionTables();
    return session.currentWorld ? session.currentWorld : session.worlds[0];
}

void WriteHeight(CWorld& world, int32_t x, int32_t y, int32_t height)
{
    // The change is taken before the height is overwritten, so that floor layer 0 moves by the
    // same amount and keeps its distance from the ground. The height is cut to 16 bits without a
    // check, so callers must pass 0 to 0xFFFF.
    const int32_t change = height - HeightGrid.Get(x, y);
    HeightGrid.At(x, y) = uint16_t(height);
    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(2, x, y, 0);
}

// Writes a brush result within the band: clamped while the clamp switch is on, else the whole field is clamped
// and this cell left. False when the cell was left.
bool PutHeight(CWorld& world, int32_t x, int32_t y, int32_t h, bool upper, bool lower)
{
    // The two switches select which limit is tested. A plain raise tests only the top, so a point
    // below the band can climb back step by step instead of jumping to its edge.
    if ((upper && h > kEditorHighestHeight) || (lower && h < kEditorLowestHeight)) {
        if (!(EditorToolFlags & kToolClampHeights)) {
            EditorFitHeightRange(world, 2);
            return false;
        }
        h = std::clamp(h, kEditorLowestHeight, kEditorHighestHeight);
    }
    WriteHeight(world, x, y, h);
    return true;
}

void SetCornerClass(CWorld& world, int32_t x, int32_t y, int32_t cls)
{
    // Callers may pass points outside the world, as the 3 x 3 loop of the crack does at an edge;
    // they are skipped.
    if (!IsWorldPoint(world, x, y))
        return;
    uint8_t& type = TerrainGrid.At(x, y);
    type = uint8_t((type & ~7) | cls);
    if (GetWorldMapWorld() == &world)
        WorldMapUpdateArea(8, x, y, 0);
}

// The Crack brush's cut: the point drops by 1024 (not below the band) and its 3 x 3 corners become class 0.
void CutCrack(CWorld& world, int32_t x, int32_t y)
{
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            SetCornerClass(world, x + dx, y + dy, 0);
    // WriteHeight has no bounds test, so the centre itself must be a world point.
    WriteHeight(world, x, y, std::max(kEditorLowestHeight, HeightGrid.Get(x, y) - 1024));
}

} // namespace

// Reads the cells under the brush first, lets the chosen brush write heights, then refreshes the
// surroundings. Button bit 1 raises and bit 2 lowers; with both set, raising wins.
void CEditorView::ApplyAltitudeBrush(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t buttons_)
{
    CWorld* w = EditedWorld();
    if (!w)
        return;
    CWorld& world = *w;
    const bool raise = buttons_ & 1;
    const bool lower = (buttons_ & 2) && !raise;
    // m is the mask entry and h the height before the stroke, so most brushes compute from old
    // heights whatever the order of writing.
    struct Cell
    {
        int32_t x, y, m, h;
    };
    // The cells of the rectangle inside the world, with their mask entries.
    std::vector<Cell> cells;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t r = y - y0, q = x - x0;
            // The mask is read for at most 30 by 30 entries; cells beyond that are left out.
            if (r < 0 || q < 0 || r >= 30 || q >= 30 || !IsWorldPoint(world, x, y))
                continue;
            cells.push_back({x, y, brushMask[r][q], HeightGrid.Get(x, y)});
        }
    int64_t maskedSum = 0;
    // The lowest, highest and sum mean something only when masked is not zero, which the brushes
    // using them test first.
    int32_t masked = 0, lowest = 0xFFFF, highest = 0;
    for (const Cell& c : cells)
        if (c.m != 0) {
            maskedSum += c.h;
            ++masked;
            lowest = std::min(lowest, c.h);
            highest = std::max(highest, c.h);
        }

    switch (brushIndex) {
    case 0:
    case 1:
    case 3:
        // The mask entry is the step itself, so a zero entry leaves the height as it was.
        for (const Cell& c : cells) {
            if (raise)
                PutHeight(world, c.x, c.y, c.h + c.m, true, false);
            else if (lower)
                PutHeight(world, c.x, c.y, c.h - c.m, false, true);
        }
        break;
    case 2:
    case 7:
        if (brushIndex == 7 && !raise)
            break;
        // Here a mask entry of 100 is neutral: when raising, 130 adds 30 and 80 takes away 20. As
        // a stroke can move points both ways, both limits are tested. Zero means outside the
        // brush.
        for (const Cell& c : cells) {
            if (c.m == 0)
                continue;
            if (raise)
                PutHeight(world, c.x, c.y, c.h + c.m - 100, true, true);
            else if (lower)
                PutHeight(world, c.x, c.y, c.h - c.m + 100, true, true);
        }
        // Brush 7 keeps its change only if every cell in the rectangle, grown by one, still has a
        // passage. Otherwise the same m - 100 is taken off the current heights again.
        if (brushIndex == 7) {
            const int32_t gx0 = std::max(x0 - 1, world.left), gy0 = std::max(y0 - 1, world.top);
            const int32_t gx1 = std::min(x1 + 1, world.right - 1), gy1 = std::min(y1 + 1, world.bottom - 1);
            EditorUpdatePassages(world, gx0, gy0, gx1, gy1);
            if (!EditorEveryCellHasPassage(world, gx0, gy0, gx1, gy1))
                for (const Cell& c : cells)
                    if (c.m != 0)
                        WriteHeight(world, c.x, c.y, std::clamp(HeightGrid.Get(c.x, c.y) - c.m + 100, 0, 0xFFFF));
        }
        break;
    case 4:
        // Levels the masked points to their highest or lowest one. That height already occurs in
        // the field, so the band is not tested.
        if ((raise || lower) && masked) {
            const int32_t level = raise ? highest : lowest;
            for (const Cell& c : cells)
                if (c.m != 0)
                    WriteHeight(world, c.x, c.y, level);
        }
        break;
    case 5:
        if (buttons_ & 3) {
            // A force of 10 gives k = 0.23, so a point 100 below the mean of its four neighbours
            // rises by about 23.
            const double k = brushForce * 0.036 - 0.13;
            // All new heights are worked out before the first write, since the neighbours are read
            // from the live grid and would otherwise depend on the scan order. A neighbour outside
            // the world counts as the point's own height.
            std::vector<int32_t> values;
            for (const Cell& c : cells) {
                auto at = [&](int32_t x, int32_t y) {
                    return IsWorldPoint(world, x, y) ? int32_t(HeightGrid.Get(x, y)) : c.h;
                };
                const int32_t mean = (at(c.x, c.y - 1) + at(c.x, c.y + 1) + at(c.x - 1, c.y) + at(c.x + 1, c.y)) / 4;
                values.push_back(int32_t(c.h + (mean - c.h) * k));
            }
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i].m != 0)
                    PutHeight(world, cells[i].x, cells[i].y, values[i], true, true);
        }
        break;
    case 6:
        // Raising drives points away from the mean and lowering pulls them towards it. With mean
        // 500 and mask 10, a height of 520 becomes 530 or 510. Points exactly on the mean have no
        // direction and stay.
        if ((raise || lower) && masked) {
            const int32_t mean = int32_t(maskedSum / masked);
            for (const Cell& c : cells) {
                if (c.m == 0 || c.h == mean)
                    continue;
                const int32_t away = c.h > mean ? c.m : -c.m;
                PutHeight(world, c.x, c.y, raise ? c.h + away : c.h - away, true, true);
            }
        }
        break;
    case 8:
        // Lowering samples the mean height into constanceLevel, which lasts between strokes;
        // raising writes it. Zero stands for no sample and blocks the raise.
        if (lower) {
            constanceLevel = masked ? int32_t(maskedSum / masked) : 0;
        } else if (raise && constanceLevel >= 1) {
            if (constanceLevel < kEditorLowestHeight || constanceLevel > kEditorHighestHeight) {
                if (!(EditorToolFlags & kToolClampHeights))
                    EditorFitHeightRange(world, 2);
                constanceLevel = std::clamp(constanceLevel, kEditorLowestHeight, kEditorHighestHeight);
            }
            for (const Cell& c : cells)
                if (c.m != 0)
                    WriteHeight(world, c.x, c.y, constanceLevel);
        }
        break;
    case 9: {
        // The centre must lie inside the border, because the raise reads all its eight neighbours
        // without a bounds test.
        const int32_t cx = x0 + brushSize / 2, cy = y0 + brushSize / 2;
        if (cx <= world.left || cy <= world.top || cx >= world.right - 1 || cy >= world.bottom - 1)
            break;
        // Lowering cuts a point and remembers it; raising then joins the crack by cutting halfway
        // between that point and the new centre.
        if (lower) {
            CutCrack(world, cx, cy);
            crackX = cx;
            crackY = cy;
        } else if (raise) {
            int32_t sum = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    sum += HeightGrid.Get(cx + dx, cy + dy);
            // Counts points more than 1024 below the local mean. Eight points at 4000 and one at
            // 1000 have mean 3666, so only the one below 2642 counts. Two such points mean the
            // crack already runs through here, and no cut is made.
            const int32_t mean = sum / 9;
            int32_t deep = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (HeightGrid.Get(cx + dx, cy + dy) < mean - 1024)
                        ++deep;
            if (deep < 2 && crackX >= 0 && std::abs(crackX - cx) <= 2 && std::abs(crackY - cy) <= 2)
                CutCrack(world, (crackX + cx) / 2, (crackY + cy) / 2);
        }
        break;
    }
    case 10:
        // Either button does the same, and the mask plays no part.
        if (buttons_ & 3)
            EditorLimitSlopes(world, std::max(x0, world.left), std::max(y0, world.top), std::min(x1, world.right),
                              std::min(y1, world.bottom), 0, 512);
        break;
    default:
        break;
    }

    // Without a button no brush has written anything, so the refresh is skipped.
    if (!(buttons_ & 3))
        return;
    // The refresh reaches past the brush, clipped to the world, and runs after the switch so that
    // objects, liquid and shading are brought up to date with the final heights.
    int32_t rx0 = std::max(x0 - 1, world.left), ry0 = std::max(y0 - 1, world.top);
    int32_t rx1 = std::min(x1 + 2, world.right), ry1 = std::min(y1 + 2, world.bottom);
    EditorReseatObjects(world, rx0, ry0, rx1, ry1);
    EditorRefloodRect(world, rx0, ry0, rx1, ry1);
    EditorUpdateTerrainRect(world, rx0, ry0, rx1, ry1, kUpdateShading | kUpdateTilesToo | kUpdateLiquid);
}

void CEditorView::PaintTexture(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t buttons_)
{
    CWorld* w = EditedWorld();
    if (!w || !(buttons_ & 3))
        return;
    CWorld& world = *w;
    // Painting includes the corners at x1 and y1, so these are held to the last world point.
    x1 = std::min(x1, world.right - 1);
    y1 = std::min(y1, world.bottom - 1);
    x0 = std::max(x0, world.left);
    y0 = std::max(y0, world.top);
    if (!(EditorToolFlags & kToolTrash)) {
        // Button bit 1 paints the chosen class, otherwise class 3 is laid. The class has to fit
        // the three class bits.
        const int32_t cls = (buttons_ & 1) ? brushIndex : 3;
        if (cls < 0 || cls > 7)
            return;
        if (EditorSingleTileTexturing) {
            EditorSetCellTile(world, cls, 0, x0, y0);
        } else if (x0 < x1 && y0 < y1) {
            const int32_t cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
            // The corner classes are saved before painting so that a corner can be put back below.
            int32_t kept[4];
            for (int32_t i = 0; i < 4; ++i)
                kept[i] = CornerClass(world, cx[i], cy[i]);
            // Only points whose present class is marked in EditorTextureHold are repainted.
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    if (EditorTextureHold[CornerClass(world, x, y)])
                        SetCornerClass(world, x, y, cls);
            // The cell diagonally outside each corner must still have a tile, else that corner goes back.
            const int32_t ox[4] = {x0 - 1, x1, x1, x0 - 1}, oy[4] = {y0 - 1, y0 - 1, y1, y1};
            std::vector<uint16_t> list;
            for (int32_t i = 0; i < 4; ++i) {
                // A corner on the left or top border, or one whose outside cell is no tile cell,
                // needs no test.
                if (cx[i] <= world.left || cy[i] <= world.top || !IsWorldTileCell(world, ox[i], oy[i]))
                    continue;
                const int32_t x = ox[i], y = oy[i];
                if (FindTilePattern(CornerClass(world, x, y), CornerClass(world, x + 1, y),
                                    CornerClass(world, x + 1, y + 1), CornerClass(world, x, y + 1), false, list,
                                    0) == 0)
                    SetCornerClass(world, cx[i], cy[i], kept[i]);
            }
        }
    } else if ((buttons_ & 3) == 2) {
        if (EditorSingleTileTexturing) {
            EditorSetCellTile(world, -1, 0, x0, y0);
        } else {
            // The ends are excluded here because cells are set, not corners.
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    EditorSetCellTile(world, -1, 0, x, y);
        }
    } else if (buttons_ & 1) {
        int32_t dx = 0, dy = 0;
        // One cell is picked at random: with size index 3, a draw of 20000 gives an offset of 2.
        // Smaller brushes take the first cell.
        if (textureSizeIndex > 1) {
            dx = EditorRandom().Draw() * (textureSizeIndex + 1) / 32768;
            dy = EditorRandom().Draw() * (textureSizeIndex + 1) / 32768;
        }
        // A pick outside the clipped rectangle changes nothing.
        if (x0 + dx < x1 && y0 + dy < y1)
            EditorSetCellTile(world, -1, 1, x0 + dx, y0 + dy);
    }
    // Grown by one because the cells around the rectangle share its repainted corners.
    EditorUpdateTerrainRect(world, std::max(x0 - 1, world.left), std::max(y0 - 1, world.top), x1 + 1, y1 + 1,
                            kUpdateTiles);
}
