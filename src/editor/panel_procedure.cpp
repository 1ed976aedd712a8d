// The side panel's messages while the editor runs: the tool pages' buttons, boxes, list and sliders, the tab
// switch, and the panel's opening, which builds the pages and sets their controls from the editor's state.
#include "editor/deposits.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/object_preview.h"
#include "editor/objects_page.h"
#include "editor/tool_panel.h"
#include "gameview/campaign_interface.h"
#include "gameview/game_interface.h"
#include "gameview/interface_view.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/record_types.h"
#include "panels/side_panel.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "world/placement.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kPanelProcedureIdList = 1320, kPanelProcedureIdNumber = 1280, kPanelProcedureIdRace = 1322,
                  kIdTabs = 8461;
// Heights from here up stand on the tunnel layer.
constexpr int32_t kTunnelLevelZ = 8192;

// The result is null both when the page lacks the item and when the item is not a slider, so a
// caller has to test it.
CSlider* Slider(CEditorView& view, int32_t page, int32_t id)
{
    return dynamic_cast<CSlider*>(EditorPanelItem(view, page, id));
}

// The range goes in before the position, so the position is set against the new limits. A missing
// slider is skipped, which lets EditorRestoreToolPanel carry on with the other controls.
void SetSlider(CEditorView& view, int32_t page, int32_t id, int32_t low, int32_t high, int32_t position)
{
    if (CSlider* slider = Slider(view, page, id)) {
        slider->SetRange(low, high, 0);
        slider->SetPos(position);
    }
}

// The page that holds an item; -1 when none does.
int32_t PageOfItem(const CEditorView& view, int32_t id)
{
    // Pages are tried in ascending order, so an id present on two pages resolves to the lower one.
    for (int32_t page = 0; page < kToolPanelPages; ++page)
        if (EditorPanelItem(view, page, id))
            return page;
    return -1;
}

void ShowChosenNumber(CEditorView& view, int32_t number)
{
    // Sixteen bytes hold any 32-bit number: the longest, -2147483648, takes eleven characters and
    // the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (CDialog* page = view.panelPages[kPageObjects])
        page->SetItemText(kPanelProcedureIdNumber, text);
}

// The first view looks at the chosen point; (-1, -1) leaves it where it is.
void PointFirstView(int32_t x, int32_t y)
{
    if (!GameInterfaceExists())
        return;
    if (CInterfaceView* shown = CGameInterface::GetView(0))
        if (CViewPage* page = shown->CurrentPage())
            page->MoveTo(x, y, -1);
}

} // namespace

// The meaning of the row depends on the tool: a start or mark point, a palette entry of the
// objects tool, or a unit entry. Other modes ignore it.
void CEditorView::OnListRow(int32_t row)
{
    const uint32_t mode = EditorToolFlags & kModeBits;
    CWorld* world = EditorEditedWorld();
    if (mode == kModeObjects && (EditorToolFlags & (kToolStartPoints | kToolMarkPoints))) {
        if (!world)
            return;
        // When both point flags are set, the mark points win.
        const bool marks = (EditorToolFlags & kToolMarkPoints) != 0;
        // The row counts the present points in number order.
        int32_t found = marks ? -1 : 16, seen = -1;
        int32_t x = -1, y = -1, z = 0;
        // With points 0, 3 and 7 present, row 1 passes over 0 and stops at 3. A start point row
        // beyond the last present one leaves 16, a slot that MakePlayerForPlacement refuses.
        for (int32_t n = 0; n < (marks ? kMarkPointCount : 16); ++n) {
            int32_t value = 0;
            const bool present =
                marks ? world->FindPoint(uint32_t(n), x, y, z, value) != 0 : world->GetStartPoint(n, x, y);
            if (present && ++seen == row) {
                found = n;
                break;
            }
            // Without this reset, a search that finds no match would end with the coordinates of
            // the last point it passed over, and the view would jump there.
            x = y = -1;
        }
        if (marks) {
            if (found < 0)
                return;
            pointIndex = found;
            // The view follows the point's height: 8191 still selects level 1, while 8192 selects
            // level 0.
            if (GameInterfaceExists() && CGameInterface::GetView(-1))
                CGameInterface::SetGroundView(z < kTunnelLevelZ ? 1 : 0, -1);
        } else {
            startPointPlayer = found;
        }
        ShowChosenNumber(*this, found);
        PointFirstView(x, y);
    } else if (mode == kModeObjects) {
        // This test needs the old entry and the old held object, so it has to run before both are
        // replaced below.
        if (paletteEntry >= 0 && objectCategory > 0 && heldObject && IsKindOf(heldObject->GetClassId(), kKindBuilding))
            GetPlacement().Clear();
        // The two calls below receive only the view, so the new entry must be stored first.
        paletteEntry = row;
        EditorCreateCursorObject(*this);
        EditorUpdatePreview(*this);
    } else if (mode == kModeUnits) {
        // EditorPlaceObject refuses to place units while the brush size is 0, so choosing a unit
        // sets it to 1.
        brushSize = 1;
        secondEntry = row;
        EditorUpdatePreview(*this);
    }
}

void CEditorView::OnSlider(int32_t id, int32_t position)
{
    // This runs before the switch, while the brush still has its old size and force.
    MarkBrushCursor(0, 0, 0, 0);
    switch (id) {
    case 1056:
        // The three size sliders each keep an index of their own, yet all write the shared
        // EditorBrushSizeIndex, so the last one moved decides the size in force.
        textureSizeIndex = EditorBrushSizeIndex = position;
        StepBrushSize(2);
        break;
    case 1097:
        altitudeSizeIndex = EditorBrushSizeIndex = position;
        StepBrushSize(2);
        break;
    case 1057:
        brushForce = position;
        BuildBrushMask();
        break;
    case 1166:
        objectSizeIndex = EditorBrushSizeIndex = position;
        StepBrushSize(2);
        if ((EditorToolFlags & kModeBits) == kModeBridges)
            CancelTool();
        break;
    default:
        break;
    }
}

int32_t CEditorView::OnPanelMessage(CWindow* window, uint32_t message, int32_t id, int32_t value)
{
    (void)window;
    switch (message) {
    case 0:
        // The message carries only the control's id, so the page is looked up from it; a control
        // on no page is passed on with page -1.
        EditorOnPanelButton(*this, PageOfItem(*this, id), id);
        break;
    case 5:
        EditorOnListChoice(*this, PageOfItem(*this, id), id);
        break;
    case 17:
        if (id == kPanelProcedureIdList)
            OnListRow(value);
        break;
    case 273:
        OnMenuCommand(id);
        break;
    case 272:
        if (value == 1)
            EditorRestoreToolPanel(*this);
        break;
    case 276:
    case 277:
        // Both messages are treated alike, with the slider's position in value.
        if (id == 1056 || id == 1057 || id == 1097 || id == 1166)
            OnSlider(id, value);
        break;
    // The message is unsigned, so the negative code is compared as 4294966744; without the cast
    // the label would be a narrowing error.
    case uint32_t(-552):
        if (id == kIdTabs)
            EditorOnTabChange(*this, -1, value);
        break;
    default:
        break;
    }
    return 1;
}

// A 1 means the panel has dealt with the message. A message newly handled in OnPanelMessage must
// be listed here too, or it won't get there by this route.
int32_t CEditorView::MenuProc(CWindow* window, uint32_t message, int32_t id, int32_t value)
{
    // The window's own messages (its timer, its slide) go on to the default handling.
    switch (message) {
    case 0:
    case 5:
    case 17:
    case 272:
    case 273:
    case 276:
    case 277:
    // OnPanelMessage has no case for this one, so it is answered with 1 and has no other effect.
    case 515:
    case uint32_t(-552):
        return OnPanelMessage(window, message, id, value);
    default:
        return 0;
    }
}

int32_t CEditorView::OnDrag(uint32_t, int32_t, int32_t, int32_t, int32_t)
{
    return 1;
}

int32_t CEditorView::OnRightClick(int32_t, int32_t)
{
    // The flag is cleared on the first click, so another click does nothing until the flag is set
    // again.
    if (rightPressed) {
        rightPressed = 0;
        SelectObjects(nullptr, 1);
        SetPickedObject(nullptr);
    }
    return 1;
}

void EditorRestoreToolPanel(CEditorView& view, CTabCtrl* tabs)
{
    // The slot is emptied before the release, so code run by the release can't reach the old page
    // through the view.
    for (CDialog*& page : view.panelPages)
        if (CDialog* held = std::exchange(page, nullptr))
            held->Release();
    // The old pages are already gone here, so without a tab control the view is left with none.
    if (!tabs)
        tabs = SidePanelTabs();
    if (!tabs)
        return;
    // Remove what the tab control held before: the game's pages or an earlier panel.
    while (tabs->GetCount() > 0)
        tabs->RemovePage(tabs->GetCount() - 1);
    const UiRect area = tabs->GetRect();
    if (area.Height() > area.Width() || !EditorBuildToolPanel(view, tabs))
        return;
    // An out-of-range page is pulled to the nearest valid one: -1 opens page 0.
    tabs->SetCurSel(std::clamp(view.currentPage, 0, kToolPanelPages - 1));
    // The buttons of a group have consecutive ids, so class 2 checks 1242. The groups below work
    // the same way.
    EditorSetCheck(view, kPageTextures, 1240 + view.textureClass, true);
    SetSlider(view, kPageTextures, 1056, 0, 4, EditorBrushSizeIndex);
    EditorSetCheck(view, kPageAltitudes, 1072 + view.altitudeBrush, true);
    SetSlider(view, kPageAltitudes, 1097, 0, 4, EditorBrushSizeIndex);
    SetSlider(view, kPageAltitudes, 1057, 5, 30, view.brushForce);
    // This slider starts at 1, so a shared size index of 0 is shown as 1.
    SetSlider(view, kPageSpecial, 1166, 1, 4, std::max(EditorBrushSizeIndex, 1));
    if (auto* race = dynamic_cast<CComboBox*>(EditorPanelItem(view, kPageObjects, kPanelProcedureIdRace)))
        race->SetCurSel(0);
    // The mode is saved before EditorChooseRace can change it; the saved value also decides which
    // special page buttons are checked below.
    const uint32_t mode = EditorToolFlags & kModeBits;
    view.objectCategory = 0;
    // The objects page starts on the first race; its choice may switch the tool, which comes back.
    EditorChooseRace(view, 0);
    if ((EditorToolFlags & kModeBits) != mode)
        view.SetToolMode(mode);
    const int32_t hitPointIds[3][2] = {{25, 1109}, {50, 1110}, {100, 1111}};
    // Hit points of 50 check 1110; a value other than these three checks none of them.
    for (const auto& hp : hitPointIds)
        EditorSetCheck(view, kPageObjects, hp[1], view.hitPoints == hp[0]);
    EditorSetCheck(view, kPageObjects, 1108, view.disabled != 0);
    switch (mode) {
    case kModeStones:
        // Each set bit checks its own box: a mask of 5 checks 1257 and 1259.
        for (int32_t g = 0; g < 5; ++g)
            if (view.stonesMask & (1 << g))
                EditorSetCheck(view, kPageSpecial, 1257 + g, true);
        break;
    case kModeTrees:
        for (int32_t g = 0; g < 5; ++g)
            if (view.treesMask & (1 << g))
                EditorSetCheck(view, kPageSpecial, 1262 + g, true);
        break;
    case kModeWrecks:
        EditorSetCheck(view, kPageSpecial, 1286 + view.wreckGroup, true);
        break;
    case kModeBridges:
        EditorSetCheck(view, kPageSpecial, 1311 + view.bridgeIndex, true);
        break;
    case kModeResources:
        EditorSetCheck(view, kPageSpecial, 1248, true);
        break;
    case kModeLiquid:
        EditorSetCheck(view, kPageSpecial, 1267, true);
        break;
    default:
        break;
    }
    EditorShowResourceTotal(view);
    // From here on the controls get fixed starting values, not ones read from the view.
    EditorSetCheck(view, kPageTunnels, 1209, true);
    EditorSetCheck(view, kPageTunnels, 1229, true);
    SetSlider(view, kPageGenerator, 1305, 100, 1000, 1000);
    SetSlider(view, kPageGenerator, 1307, 1, 10, 5);
    EditorSetCheck(view, kPageView, 1308, true);
    EditorSetCheck(view, kPageView, 1310, true);
}
