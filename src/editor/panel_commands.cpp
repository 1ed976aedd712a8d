// What the tool panel's buttons and tabs do: choose textures, brushes and palette groups, switch the tools, and
// run the whole-map commands of the texture, special, tunnels and view pages.
#include "editor/altitude_textures.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_generators.h"
#include "editor/height_range.h"
#include "editor/liquid_tools.h"
#include "editor/object_preview.h"
#include "editor/players_dialog.h"
#include "editor/reseat.h"
#include "editor/retile.h"
#include "editor/terrain_update.h"
#include "editor/tile_paint.h"
#include "editor/tool_panel.h"
#include "editor/tunnel_tools.h"
#include "foundation/console.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdio>

namespace {

// The tools whose chosen groups are shown in the palette preview; resources and liquid share the
// special page but are not among them.
constexpr uint32_t kPaletteTools = kModeBridges | kModeWrecks | kModeTrees | kModeStones;
constexpr int32_t kPanelSlopeLimit = 512;

enum : int32_t {
    kIdFirstStones = 1257,
    kIdFirstTrees = 1262,
    kIdFirstWreck = 1286,
    kIdFirstBridge = 1311,
    kIdResources = 1248,
    kIdWater = 1267,
    kCommandsIdNumber = 1280,
    kCommandsIdList = 1320,
};

// Clears the checks only. The masks and tool mode stay as they are, and ids without a button are
// passed over by EditorSetCheck.
void UncheckRange(CEditorView& view, int32_t first, int32_t count)
{
    for (int32_t id = first; id < first + count; ++id)
        EditorSetCheck(view, kPageSpecial, id, false);
}

void UncheckTrees(CEditorView& v)
{
    UncheckRange(v, kIdFirstTrees, kTreeGroups);
}
void UncheckStones(CEditorView& v)
{
    UncheckRange(v, kIdFirstStones, kStoneGroups);
}
void UncheckWrecks(CEditorView& v)
{
    UncheckRange(v, kIdFirstWreck, kWreckGroups);
}
void UncheckBridges(CEditorView& v)
{
    UncheckRange(v, kIdFirstBridge, kBridgeNames);
}

// Leaves a running tool alone, so its state is not set up again. Callers that want the mode
// entered anew call SetToolMode themselves.
void UseTool(CEditorView& view, uint32_t mode)
{
    if ((EditorToolFlags & kModeBits) != mode)
        view.SetToolMode(mode);
}

// Previous and next of the objects page: the number and its list row.
void StepNumber(CEditorView& view, int32_t step)
{
    CWorld* world = EditorEditedWorld();
    const bool marks = (EditorToolFlags & kToolMarkPoints) != 0;
    // A reference, so the step changes the view's own field. Without the mark-point bit the player
    // number is stepped, also while buildings or units are being placed.
    int32_t& number = marks ? view.pointIndex : view.startPointPlayer;
    // The number stops at its ends instead of wrapping: a step back from 0 stays 0.
    number = std::clamp(number + step, 0, marks ? 63 : 14);
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (CDialog* page = view.panelPages[kPageObjects])
        page->SetItemText(kCommandsIdNumber, text);
    // Only the two point lists have rows that stand for numbers; in other kinds the list selection
    // is left alone.
    if (!world || !(EditorToolFlags & (kToolMarkPoints | kToolStartPoints)))
        return;
    int32_t row = -1;
    bool present = false;
    // After the loop present tells whether the number itself exists. With 0 and 2 set, number 2
    // selects row 1, while number 1 counts to row 0 but clears the selection.
    for (int32_t n = 0; n <= number; ++n) {
        int32_t x = 0, y = 0, layer = 0, value = 0;
        const bool exists =
            marks ? world->FindPoint(uint32_t(n), x, y, layer, value) != 0 : world->GetStartPoint(n, x, y);
        row += exists ? 1 : 0;
        present = exists;
    }
    if (auto* list = dynamic_cast<CListBox*>(EditorPanelItem(view, kPageObjects, kCommandsIdList)))
        list->SetCurSel(present ? row : -1);
}

// From the first checked button of a palette row on: its tool, and the groups of the checked buttons.
void TakeCheckedGroups(CEditorView& view, uint32_t mode, int32_t firstId, int32_t groups, int32_t& mask)
{
    // With no button checked, neither tool nor mask changes. Otherwise the mask is rebuilt from
    // the buttons: groups 1 and 3 checked give 2 + 8 = 10.
    for (int32_t g = 0; g < groups; ++g)
        if (EditorIsChecked(view, kPageSpecial, firstId + g)) {
            UseTool(view, mode);
            EditorBrushSizeIndex = view.objectSizeIndex;
            mask = 0;
            for (int32_t h = g; h < groups; ++h)
                if (EditorIsChecked(view, kPageSpecial, firstId + h))
                    mask |= 1 << h;
            return;
        }
}

// A slider of the generator page, its position kept within the range the panel gave it.
int32_t PanelSliderPosition(const CEditorView& view, int32_t id, int32_t low, int32_t high)
{
    auto* slider = dynamic_cast<CSlider*>(EditorPanelItem(view, kPageGenerator, id));
    // A missing slider counts as standing at its high end.
    return std::clamp(slider ? slider->GetPos() : high, low, high);
}

void SetZoomPreset(bool editor)
{
    CConsole& console = TheConsole();
    if (editor) {
        console.Execute("Graph.Zoom.Max 40.0");
    } else {
        console.Execute("Graph.Zoom.Max 16.0");
        console.Execute("Graph.Zoom.A 0.0001");
        console.Execute("Graph.ViewAngle.A 0.0001");
        console.Execute("Graph.Limit 10.0");
    }
}

} // namespace

// Gives null for a page out of range, a page without a dialog or an unknown id. The callers'
// dynamic_cast passes null through, so one test covers a missing item and one of the wrong type.
CControl* EditorPanelItem(const CEditorView& view, int32_t page, int32_t id)
{
    CDialog* dialog = page >= 0 && page < kToolPanelPages ? view.panelPages[size_t(page)] : nullptr;
    return dialog ? dialog->GetItem(id) : nullptr;
}

void EditorSetCheck(const CEditorView& view, int32_t page, int32_t id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(EditorPanelItem(view, page, id)))
        button->SetCheck(on ? 1 : 0);
}

// A missing button reads as unchecked.
bool EditorIsChecked(const CEditorView& view, int32_t page, int32_t id)
{
    auto* button = dynamic_cast<CButton*>(EditorPanelItem(view, page, id));
    return button && button->IsChecked();
}

// Sorts a button id into texture, brush and palette choices and hands the rest to
// EditorOnPanelCommand. The preview is brought up to date at the end, after the tool has changed;
// an empty palette group or an arrow returns before that.
void EditorOnPanelButton(CEditorView& view, int32_t page, int32_t id)
{
    if (id >= kIdSubPageArrows && id < kIdSubPageArrows + 2 * kToolPanelPages) {
        // Each page has two arrow ids, back then forward: offset 5 is page 2, forward.
        const int32_t owner = (id - kIdSubPageArrows) / 2, forward = (id - kIdSubPageArrows) % 2;
        EditorShowToolSubPage(view, owner, view.panelSubPage[size_t(owner)] + (forward ? 1 : -1));
        return;
    }
    const CObjectCatalogue& c = view.catalogue;
    bool palette = false;
    if (id >= 1240 && id <= 1247) {
        view.SelectTexture(id - 1240);
    } else if (id >= 1072 && id <= 1082) {
        view.SelectAltitudeBrush(id - 1072);
    } else if (id >= 1249 && id <= 1256) {
        EditorTextureHold[id - 1249] = 1 - EditorTextureHold[id - 1249];
    } else if ((id >= kIdFirstStones && id < kIdFirstStones + kStoneGroups) ||
               (id >= kIdFirstTrees && id < kIdFirstTrees + kTreeGroups)) {
        // Works because the tree ids lie above the stone ids.
        const bool trees = id >= kIdFirstTrees;
        const int32_t group = id - (trees ? kIdFirstTrees : kIdFirstStones);
        // An empty group has nothing to place, so the button's check is taken back and the tool
        // stays as it was.
        if ((trees ? c.trees : c.stones)[size_t(group)].count <= 0) {
            EditorSetCheck(view, page, id, false);
            return;
        }
        const uint32_t mode = trees ? kModeTrees : kModeStones;
        // Other rows are unchecked only when the tool changes, so several groups of one row can be
        // combined by further clicks.
        if ((EditorToolFlags & kModeBits) != mode) {
            view.SetToolMode(mode);
            trees ? UncheckStones(view) : UncheckTrees(view);
            UncheckWrecks(view);
            UncheckBridges(view);
        }
        int32_t& mask = trees ? view.treesMask : view.stonesMask;
        // The mask follows the button's state instead of flipping, which keeps the two from
        // drifting apart.
        if (EditorIsChecked(view, page, id))
            mask |= 1 << group;
        else
            mask &= ~(1 << group);
        EditorBrushSizeIndex = view.objectSizeIndex;
        palette = true;
    } else if (id >= kIdFirstWreck && id < kIdFirstWreck + kWreckGroups) {
        const int32_t group = id - kIdFirstWreck;
        // Unlike an empty tree or stone group, an empty wreck group also ends the current tool.
        if (c.wrecks[size_t(group)].count <= 0) {
            EditorSetCheck(view, page, id, false);
            view.SetToolMode(0);
            return;
        }
        UseTool(view, kModeWrecks);
        UncheckTrees(view);
        UncheckStones(view);
        UncheckBridges(view);
        // One wreck group is held as an index, not as a mask.
        view.wreckGroup = group;
        palette = true;
    } else if (id >= kIdFirstBridge && id < kIdFirstBridge + kBridgeNames) {
        view.bridgeIndex = id - kIdFirstBridge;
        UseTool(view, kModeBridges);
        UncheckTrees(view);
        UncheckStones(view);
        UncheckWrecks(view);
        palette = true;
    } else if (id == 0) {
        palette = true;
    } else {
        EditorOnPanelCommand(view, page, id);
    }
    // Tested after the choice, because a click may have left the palette tools.
    if (palette && (EditorToolFlags & kPaletteTools))
        EditorPalettePreview(view);
    if (view.currentPage == kPageSpecial && (EditorToolFlags & (kModeResources | kModeLiquid)))
        EditorActivatePreview(0);
}

// Runs one command by id. Commands that can do without a world, or test for it themselves, come
// before the branch that returns when there is none; commands placed after that branch may use the
// world freely. Whole-map commands usually take their button's check back when done.
void EditorOnPanelCommand(CEditorView& view, int32_t page, int32_t id)
{
    CWorld* world = EditorEditedWorld();
    const bool checked = EditorIsChecked(view, page, id);
    if (id == 1109 || id == 1110 || id == 1111) {
        // The three buttons act as one choice, so exactly the clicked one is left checked.
        view.hitPoints = id == 1109 ? 25 : id == 1110 ? 50 : 100;
        for (int32_t other = 1109; other <= 1111; ++other)
            EditorSetCheck(view, page, other, other == id);
    } else if (id == 1108) {
        // Switches between 0 and 100.
        view.disabled = 100 - view.disabled;
    } else if (id >= 1209 && id <= 1212) {
        view.tunnelRace = id - 1209;
    } else if (id >= 1213 && id <= 1228) {
        // Each button is one bit: id 1216 sets or clears bit 3.
        if (checked)
            view.tunnelTextureMask |= 1 << (id - 1213);
        else
            view.tunnelTextureMask &= ~(1 << (id - 1213));
    } else if (id >= 1229 && id <= 1231) {
        // The width is also the brush index, so ids 1229 to 1231 set both to 0, 1 or 2.
        view.tunnelWidth = EditorBrushSizeIndex = id - 1229;
        view.StepBrushSize(2);
    } else if (id == 1238) {
        // The undo grid is shared with the height commands, so its values are taken as liquid
        // levels only while the liquid tool is active.
        if (world && (EditorToolFlags & kModeBits) == kModeLiquid) {
            for (int32_t y = world->top; y < world->bottom; ++y)
                for (int32_t x = world->left; x < world->right; ++x)
                    LiquidGrid.At(x, y) =
                        uint16_t((LiquidGrid.Get(x, y) & 0xE000) | (EditorUndoGrid.Get(x, y) & 0x1FFF));
            world->UpdateArea(world->left, world->top, world->right, world->bottom, 0);
            EditorSetCheck(view, page, kIdWater, true);
            EditorRefloodRect(*world, world->left, world->top, world->right, world->bottom);
        }
        EditorSetCheck(view, page, id, false);
    } else if (id == 1239) {
        view.tunnelsShown = checked ? 1 : 0;
        if (world)
            EditorShowTunnelMarks(view, *world, view.tunnelsShown);
    } else if (id == kIdResources || id == kIdWater) {
        // Resources and liquid exclude all palette rows and each other, so every other check on
        // the page is cleared.
        UncheckTrees(view);
        UncheckStones(view);
        UncheckBridges(view);
        UncheckWrecks(view);
        EditorSetCheck(view, page, id == kIdResources ? kIdWater : kIdResources, false);
        if (id == kIdResources) {
            view.SetToolMode(kModeResources);
            EditorBrushSizeIndex = view.objectSizeIndex;
        } else {
            UseTool(view, kModeLiquid);
        }
    } else if (id == 1327) {
        // The start points are checked before the players dialog opens.
        EditorCheckStartPoints(view, 0);
        EditorOpenPlayersDialog(view);
    } else if (id == 1268) {
        EditorToolFlags ^= kToolTrash;
    } else if (id == 1269) {
        EditorAutoTexture = 1 - EditorAutoTexture;
    } else if (id == 1281 || id == 1282) {
        StepNumber(view, id == 1281 ? -1 : 1);
    } else if ((id == 1302 || id == 1303) && world) {
        if (id == 1302) {
            EditorAddTexturesByAltitude(*world);
        } else {
            EditorInvertHeights(*world);
            int32_t x0 = world->left, y0 = world->top, x1 = world->right, y1 = world->bottom;
            // Objects are seated again because inverting the heights moved the ground under them.
            EditorReseatObjects(*world, x0, y0, x1, y1);
        }
        EditorSetCheck(view, page, id, false);
    } else if (id == 1302 || id == 1303 || id == 1321) {
        if (id == 1321 && world) {
            for (int32_t y = world->top; y < world->bottom; ++y)
                for (int32_t x = world->left; x < world->right; ++x) {
                    // The floor moves by the same amount as the ground, which keeps the distance
                    // between them: height 100, undo 80 and floor 90 give a change of -20 and a
                    // floor of 70. The difference has to be taken before the height is
                    // overwritten.
                    const int32_t change = EditorUndoGrid.Get(x, y) - HeightGrid.Get(x, y);
                    HeightGrid.Set(x, y, EditorUndoGrid.Get(x, y));
                    FloorGrid.At(0, x, y) = uint16_t(FloorGrid.Get(0, x, y) + change);
                }
            world->UpdateArea(world->left, world->top, world->right, world->bottom, 0);
        }
        EditorSetCheck(view, page, id, false);
    } else if (id == 1308) {
        TheConsole().Execute(checked ? "Graph.Margin 1" : "Graph.Margin 0");
    } else if (id == 1309 || id == 1310) {
        // The two buttons are opposites: unchecking one chooses the other, so one of them is
        // checked at any time after a click.
        const bool editor = id == 1309 ? checked : !checked;
        EditorSetCheck(view, page, editor ? 1310 : 1309, false);
        EditorSetCheck(view, page, editor ? 1309 : 1310, true);
        SetZoomPreset(editor);
    } else if (id == 1316) {
        view.linePlacementActive = checked ? 1 : 0;
        // Line placement begins in the wide form from width index 2 on. Switching it off also
        // erases the outline and puts the three frame table entries back.
        if (checked) {
            if (view.tunnelWidth > 1)
                view.GetPlacement().BeginWideTunnel(2);
            else
                view.GetPlacement().BeginNarrowTunnel(2);
        } else {
            view.GetPlacement().Clear();
            MarkFrameTable[0] = 12, MarkFrameTable[1] = 13, MarkFrameTable[2] = 12;
        }
    } else if (id == 1324) {
        view.tunnelsRock = checked ? 1 : 0;
    } else if (!world) {
        return;
    } else if (id == 1052) {
        // Takes one random cell from each square of side s, so the changed cells are scattered
        // evenly. With s = 4 a draw of 16384 gives an offset of 2.
        const int32_t s = view.textureSizeIndex + 4;
        const int32_t x0 = world->left, y0 = world->top, x1 = world->right, y1 = world->bottom;
        for (int32_t y = y0; y < y1 - 1; y += s)
            for (int32_t x = x0; x < x1 - 1; x += s) {
                const int32_t dx = EditorRandom().Draw() * s / 32767;
                const int32_t dy = EditorRandom().Draw() * s / 32767;
                // An offset in the last squares can pass the edge; those cells are dropped, as are
                // the world's last row and column.
                if (x + dx < x1 - 1 && y + dy < y1 - 1)
                    EditorSetCellTile(*world, -1, 1, x + dx, y + dy);
            }
    } else if (id == 1053) {
        for (int32_t y = world->top; y < world->bottom; ++y)
            for (int32_t x = world->left; x < world->right; ++x)
                EditorSetCellTile(*world, -1, 0, x, y);
    } else if (id == 1168) {
        EditorFillTexture(*world, view.brushIndex);
    } else if (id == 1304 || id == 1306) {
        // The heights are kept before anything changes them, which is what command 1321 puts back.
        EditorCopyHeightsToUndo(*world);
        const int32_t altitude = PanelSliderPosition(view, kGeneratorAltitudeSlider, 100, 1000);
        const int32_t sharpness = PanelSliderPosition(view, kGeneratorSharpnessSlider, 1, 10);
        // With the add mode checked the new terrain does not replace the old heights.
        const int32_t replace = EditorIsChecked(view, kPageGenerator, kGeneratorAddMode) ? 0 : 1;
        if (id == 1304) {
            char text[48];
            // The first number falls as sharpness rises: sharpness 5 with altitude 300 gives
            // "1.0,300.0", since 1.26 - 0.30 = 0.96 is rounded to one decimal. In the noise
            // terrain below the factor rises instead, from 0.247 to 0.49.
            std::snprintf(text, sizeof text, "%1.1f,%1.1f", 1.26 - 0.06 * sharpness, double(altitude));
            EditorSpectralTerrain(*world, text, replace);
        } else {
            EditorNoiseTerrain(*world, 8, float(altitude), 0.22f + 0.027f * float(sharpness), replace);
        }
        int32_t x0 = world->left, y0 = world->top, x1 = world->right, y1 = world->bottom;
        EditorReseatObjects(*world, x0, y0, x1, y1);
        EditorFitHeightRange(*world, 1);
        EditorLimitSlopes(*world, world->left, world->top, world->right, world->bottom, 0, kPanelSlopeLimit);
        // Comes last because the range and slope steps still change the heights that the liquid is
        // compared with.
        EditorRefloodRect(*world, world->left, world->top, world->right, world->bottom);
    } else if (id == 1318) {
        EditorCopyHeightsToUndo(*world);
        EditorNoiseHeights(*world);
        EditorLimitSlopes(*world, world->left, world->top, world->right, world->bottom, 0, kPanelSlopeLimit);
    } else if (id == 1236) {
        EditorLimitSlopes(*world, world->left, world->top, world->right, world->bottom, 0, kPanelSlopeLimit);
    } else if (id == 1389) {
        // Sets every liquid level to 0 and keeps the top three bits, so the cell's other liquid
        // data survives.
        for (int32_t y = world->top; y < world->bottom; ++y)
            for (int32_t x = world->left; x < world->right; ++x)
                LiquidGrid.At(x, y) = uint16_t(LiquidGrid.Get(x, y) & 0xE000);
        EditorRetileRect(*world, world->left, world->top, world->right, world->bottom, 0);
        EditorSetCheck(view, page, id, false);
        // The command's button gives up its check, and the button of the tool still in use gets it
        // back.
        if ((EditorToolFlags & kModeBits) == kModeResources)
            EditorSetCheck(view, page, kIdResources, true);
        else if ((EditorToolFlags & kModeBits) == kModeLiquid)
            EditorSetCheck(view, page, kIdWater, true);
    }
}

// Starts the tool that belongs to the opened page and shows or hides the preview to match. The
// objects and special pages take up the choice made there earlier, read from the view's fields and
// the buttons' checks.
void EditorOnTabChange(CEditorView& view, int32_t page, int32_t tab)
{
    (void)page;
    switch (tab) {
    case kPageTextures:
        UseTool(view, kModeTextures);
        EditorActivatePreview(0);
        break;
    case kPageAltitudes:
        view.SetToolMode(kModeAltitudes);
        EditorActivatePreview(0);
        break;
    case kPageObjects: {
        // Kind 1 means units only for a race; for neutral it means buildings, which use the
        // objects tool.
        const bool units = view.objectCategory > 0 && view.objectKind == 1;
        if (!units) {
            UseTool(view, kModeObjects);
            EditorCreateCursorObject(view);
            EditorUpdatePreview(view);
        } else {
            UseTool(view, kModeUnits);
            EditorUpdatePreview(view);
        }
        auto* list = dynamic_cast<CListBox*>(EditorPanelItem(view, kPageObjects, kCommandsIdList));
        if (list) {
            // Each tool remembers its row in its own field. Both are compared with the row count,
            // since the list may have become shorter.
            if ((EditorToolFlags & kModeBits) == kModeUnits && view.secondEntry >= 0 &&
                view.secondEntry < list->GetCount())
                list->SetCurSel(view.secondEntry);
            else if (view.heldObject && view.paletteEntry >= 0 && view.paletteEntry < list->GetCount())
                list->SetCurSel(view.paletteEntry);
        }
        EditorActivatePreview(5);
        // Selection and picked objects do not carry over to the objects page.
        view.SelectObjects(nullptr, 1);
        view.SetPickedObject(nullptr);
        view.SetPickedLinkPartner(nullptr);
        break;
    }
    case kPageSpecial: {
        // Rows are tried in the order trees, stones, wrecks, bridges, and a later row with a
        // checked button takes the tool from an earlier one.
        TakeCheckedGroups(view, kModeTrees, kIdFirstTrees, kTreeGroups, view.treesMask);
        TakeCheckedGroups(view, kModeStones, kIdFirstStones, kStoneGroups, view.stonesMask);
        for (int32_t g = 0; g < kWreckGroups; ++g)
            if (EditorIsChecked(view, kPageSpecial, kIdFirstWreck + g)) {
                UseTool(view, kModeWrecks);
                // This return skips the common assignment at the end, so the page is stored here,
                // and likewise for bridges.
                view.currentPage = tab;
                return;
            }
        for (int32_t b = 0; b < kBridgeNames; ++b)
            if (EditorIsChecked(view, kPageSpecial, kIdFirstBridge + b)) {
                UseTool(view, kModeBridges);
                view.currentPage = tab;
                return;
            }
        if (EditorIsChecked(view, kPageSpecial, kIdWater)) {
            UseTool(view, kModeLiquid);
            EditorActivatePreview(0);
        } else if (EditorIsChecked(view, kPageSpecial, kIdResources)) {
            UseTool(view, kModeResources);
            EditorBrushSizeIndex = view.objectSizeIndex;
            // Neither liquid nor resources has models to show, so the preview is hidden.
            EditorActivatePreview(0);
        } else if (EditorToolFlags & kPaletteTools) {
            // An existing preview is shown again and refilled through id 0; otherwise a new window
            // is made.
            if (EditorPreviewWindow) {
                EditorActivatePreview(5);
                EditorOnPanelButton(view, kPageSpecial, 0);
            } else {
                EditorCreatePreview(view, 0x10000000);
            }
        }
        break;
    }
    case kPageTunnels:
        UseTool(view, kModeTunnels);
        break;
    default:
        EditorActivatePreview(0);
        break;
    }
    // Until this point currentPage still names the page being left, also for the calls made above.
    view.currentPage = tab;
}
