// The objects page's choices and the points it places. Start points belong to player slots; mark points are the
// world's named points 0..63, each shown by a marker object on its cell.
#include "editor/objects_page.h"

#include "buildings/building.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/liquid_kinds.h"
#include "editor/object_preview.h"
#include "editor/tool_panel.h"
#include "foundation/translation.h"
#include "gameview/campaign_interface.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "world/placement.h"
#include "world/placement_marks.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kObjectsPageKindMarker = 0x80101;
// EditorChooseKind leaves at most one of these bits set. With none set, the objects tool works
// with ordinary objects instead of points or artefacts.
constexpr uint32_t kPointBits = kToolStartPoints | kToolMarkPoints | kToolArtefacts;
constexpr int32_t kIdLabel = 1373, kIdNumber = 1280, kIdList = 1320, kIdRace = 1322, kIdKind = 1323;

bool HeldBuilding(const CEditorView& view)
{
    return view.heldObject && IsKindOf(view.heldObject->GetClassId(), kKindBuilding);
}

// Acts only while a building chosen from a race's list is held. It reads paletteEntry and
// objectCategory, so callers run it before they reset either of them.
void ClearBuildingOutline(CEditorView& view)
{
    if (view.objectCategory > 0 && view.paletteEntry >= 0 && HeldBuilding(view))
        view.GetPlacement().Clear();
}

// The frame table entry is written even when the page does not exist. EditorChooseRace overwrites
// it afterwards for the three races.
void ShowNumber(CEditorView& view, const char* labelKey, int32_t number)
{
    if (CDialog* page = view.panelPages[kPageObjects]) {
        page->SetItemText(kIdLabel, Translate(labelKey));
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        page->SetItemText(kIdNumber, text);
    }
    MarkFrameTable[0] = 0x3b;
}

CListBox* ObjectList(CEditorView& view)
{
    return dynamic_cast<CListBox*>(EditorPanelItem(view, kPageObjects, kIdList));
}

// A missing translation gives an empty string instead of the key, which lets EditorObjectListTexts
// test for a missing short name and fall back to the long one.
std::string TranslatedOrEmpty(const std::string& key)
{
    CString text;
    return TryTranslate(text, key.c_str()) ? std::string(text.c_str()) : std::string();
}

// One open side is enough. Four sides are bits 0x10 to 0x80 of the cell itself; the other four are
// stored in neighbouring cells, and each neighbour is asked for one bit only. The neighbours at x
// + 1, y + 1 and x - 1 are read without a bounds test here.
bool PassageOpen(int32_t x, int32_t y)
{
    const uint32_t own = CellGrid.Get(x, y);
    return (own & 0xF0) || (CellGrid.Get(x + 1, y) & 0x20) || (CellGrid.Get(x, y + 1) & 0x10) ||
           (CellGrid.Get(x + 1, y + 1) & 0x40) || (CellGrid.Get(x - 1, y + 1) & 0x80);
}

// The liquid must lie strictly below the ground; a level equal to the height counts as wet, as it
// does in the object check.
bool DryUsable(int32_t x, int32_t y)
{
    const int32_t kind = CellKind(CellGrid.Get(x, y));
    return LiquidLevel(x, y) < HeightGrid.Get(x, y) && kind != 11 && kind != 12;
}

// The row of a number among the present entries up to it; -1 when the number has none.
int32_t RowOf(int32_t number, bool (*present)(CWorld&, int32_t), CWorld& world)
{
    // With numbers 0, 2 and 5 present, 5 gives row 2, while 3 gives -1 although two entries
    // precede it. The rows match the list because EditorObjectListTexts adds present entries in
    // the same rising order.
    int32_t row = -1;
    for (int32_t n = 0; n <= number; ++n)
        row += present(world, n) ? 1 : 0;
    return present(world, number) ? row : -1;
}

bool StartPresent(CWorld& world, int32_t slot)
{
    int32_t x = 0, y = 0;
    return world.GetStartPoint(slot, x, y);
}

bool MarkPresent(CWorld& world, int32_t number)
{
    int32_t x = 0, y = 0, layer = 0, value = 0;
    return world.FindPoint(uint32_t(number), x, y, layer, value) != 0;
}

} // namespace

bool EditorStartPointFits(int32_t x, int32_t y)
{
    return DryUsable(x, y) && PassageOpen(x, y);
}

void EditorOnListChoice(CEditorView& view, int32_t page, int32_t item)
{
    // The page number is tested before it indexes the panel pages; a bad page, a missing item or a
    // box without a list ends the call with nothing changed.
    CDialog* dialog = page >= 0 && page < kToolPanelPages ? view.panelPages[size_t(page)] : nullptr;
    auto* box = dialog ? dynamic_cast<CComboBox*>(dialog->GetItem(item)) : nullptr;
    if (!box || !box->List())
        return;
    // No selection is a negative index and is handled as the first entry.
    const int32_t choice = box->List()->GetCurSel();
    if (item == kIdRace)
        EditorChooseRace(view, choice < 0 ? 0 : choice);
    else if (item == kIdKind)
        EditorChooseKind(view, choice < 0 ? 0 : choice);
}

void EditorChooseRace(CEditorView& view, int32_t race)
{
    if (race < 0 || race > 3)
        return;
    // The outline is erased while paletteEntry still names the old row; after the reset below
    // ClearBuildingOutline would do nothing.
    if (!(EditorToolFlags & kPointBits))
        ClearBuildingOutline(view);
    view.paletteEntry = -1;
    // The box lists neutral last but the category counts it first: races 0, 1, 2 become categories
    // 1, 2, 3, and race 3 becomes category 0.
    const int32_t category = race == 3 ? 0 : race + 1;
    // The kind box is refilled only on a change between neutral and a race, because the three
    // races share the same two kinds. Going from race 0 to race 2 with units chosen therefore
    // stays on units.
    if ((category == 0) != (view.objectCategory == 0)) {
        // Stored before EditorChooseKind runs, since that function picks its branch by the
        // category.
        view.objectCategory = category;
        if (auto* kind = dynamic_cast<CComboBox*>(EditorPanelItem(view, kPageObjects, kIdKind)))
            if (CListBox* list = kind->List()) {
                list->ResetContent();
                if (category == 0)
                    list->AddStrings({CString(Translate("translateEditorStartingPoints")),
                                      CString(Translate("translateEditorBuildings")),
                                      CString(Translate("translateEditorArtefacts")),
                                      CString(Translate("translateEditorMarkers"))});
                else
                    list->AddStrings(
                        {CString(Translate("translateEditorBuildings")), CString(Translate("translateEditorUnits"))});
                kind->SetCurSel(0);
            }
        EditorChooseKind(view, 0);
    } else {
        view.objectCategory = category;
        EditorFillObjectList(view, view.objectKind, category);
        // The held object came from the previous race's list, so it is dropped along with the row
        // choice.
        view.SetHeldObject(nullptr);
        view.cursorObjectSetting = 0;
        view.brushSize = 0;
    }
    // Comes last because EditorChooseKind may have written 0x3b through ShowNumber. Categories 1
    // to 3 give 0x38 to 0x3a.
    MarkFrameTable[0] = category == 0 ? 0x3b : uint32_t(0x37 + category);
}

// Switches the point bits, the tool mode, the held object and the shown number to the new kind,
// then refills the list. Kind numbers mean different things per category: 1 is buildings for
// neutral but units for a race. No row is chosen afterwards.
void EditorChooseKind(CEditorView& view, int32_t kind)
{
    if (view.objectCategory > 0)
        ClearBuildingOutline(view);
    view.paletteEntry = -1;
    view.cursorObjectSetting = 0;
    view.objectKind = kind;
    uint32_t& flags = EditorToolFlags;
    if (view.objectCategory == 0) {
        switch (kind) {
        case 0:
            // Start points need no list row, so the cursor object is made at once. The other two
            // bits are cleared because EditorPlacePoint decides by these flags what it places.
            flags = (flags | kToolStartPoints) & ~uint32_t(kToolMarkPoints | kToolArtefacts);
            view.SetToolMode(kModeObjects);
            view.SetHeldObject(nullptr);
            EditorCreateCursorObject(view);
            EditorUpdatePreview(view);
            ShowNumber(view, "translateEditorPlayer", view.startPointPlayer);
            break;
        case 1:
            // Neutral buildings need a row from the list first, so no cursor object is made here.
            flags &= ~kPointBits;
            view.SetToolMode(kModeObjects);
            view.SetHeldObject(nullptr);
            EditorUpdatePreview(view);
            ShowNumber(view, "translateEditorPlayer", view.startPointPlayer);
            break;
        case 2:
            flags = (flags | kToolArtefacts) & ~uint32_t(kToolStartPoints | kToolMarkPoints);
            view.SetHeldObject(nullptr);
            EditorCreateCursorObject(view);
            EditorUpdatePreview(view);
            view.SetToolMode(kModeObjects);
            view.brushSize = 1;
            break;
        case 3:
            flags = (flags | kToolMarkPoints) & ~uint32_t(kToolStartPoints | kToolArtefacts);
            view.SetHeldObject(nullptr);
            EditorCreateCursorObject(view);
            EditorUpdatePreview(view);
            view.SetToolMode(kModeObjects);
            ShowNumber(view, "translateEditorMarker", view.pointIndex);
            break;
        default:
            // An unknown kind leaves before the list is refilled, though objectKind already holds
            // it.
            return;
        }
    } else if (kind == 0) {
        flags &= ~kPointBits;
        view.SetToolMode(kModeObjects);
        view.SetHeldObject(nullptr);
        EditorUpdatePreview(view);
        ShowNumber(view, "translateEditorPlayer", view.startPointPlayer);
    } else if (kind == 1) {
        view.SetHeldObject(nullptr);
        // The units tool keeps its chosen row in secondEntry, so both row choices are cleared when
        // it starts.
        view.paletteEntry = view.secondEntry = -1;
        flags &= ~kPointBits;
        view.SetToolMode(kModeUnits);
        view.brushSize = 0;
        ShowNumber(view, "translateEditorPlayer", view.startPointPlayer);
    } else {
        return;
    }
    EditorFillObjectList(view, kind, view.objectCategory);
    // Start and mark points keep the preview of the cursor object just made. The other kinds have
    // no row chosen yet, artefacts included, so their preview is emptied.
    if (EditorPreviewWindow && !(flags & (kToolStartPoints | kToolMarkPoints)))
        EditorBlankPreview();
}

// Builds rows from the world's points for neutral kinds 0 and 3, and from a catalogue list
// otherwise. Without a world the point lists are empty; a kind or category without a catalogue
// list also gives no rows.
std::vector<std::string> EditorObjectListTexts(const CEditorView& view, int32_t kind, int32_t category)
{
    std::vector<std::string> texts;
    CWorld* world = EditorEditedWorld();
    char text[160];
    if (category == 0 && kind == 0) {
        const char* label = Translate("translateEditorStartPointPlayer");
        for (int32_t slot = 0; world && slot < 16; ++slot)
            if (StartPresent(*world, slot)) {
                std::snprintf(text, sizeof text, "%s %d", label, slot);
                texts.push_back(text);
            }
        return texts;
    }
    if (category == 0 && kind == 3) {
        const char* label = Translate("translateEditorMarkPoint");
        for (int32_t n = 0; world && n < kMarkPointCount; ++n) {
            int32_t x = 0, y = 0, z = 0, value = 0;
            if (world->FindPoint(uint32_t(n), x, y, z, value)) {
                std::snprintf(text, sizeof text, "%s: %d (%d,%d,%d)", label, n, x, y, z);
                texts.push_back(text);
            }
        }
        return texts;
    }
    // The three races' lists lie next to each other, so category 2 with kind 1 reads kListUnits1 +
    // 1. The value -1 stands for a combination that has no list.
    int32_t list = -1;
    if (category == 0)
        list = kind == 1 ? kListNeutral : kind == 2 ? kListArtefacts : -1;
    else if (category >= 1 && category <= 3)
        list = kind == 0 ? kListBuildings1 + category - 1 : kind == 1 ? kListUnits1 + category - 1 : -1;
    if (list < 0)
        return texts;
    CParDatabase& db = ParDatabase();
    for (const std::string& line : view.catalogue.lists[size_t(list)]) {
        const ObjectLineFields fields = ReadObjectLineFields(line);
        const int32_t type = db.FindId(fields.names[0].c_str());
        // An unknown type ends the list.
        if (type == -1)
            break;
        const bool building = IsKindOf(uint32_t(db.GetRecordWord(type, 0)), kKindBuilding);
        std::string shown = TranslatedOrEmpty("translate" + fields.names[0]);
        // Further names are read up to the first empty one. For a building line with the further
        // name "A@B" the row becomes the building's name, " + ", the full name of A, " + " and the
        // short name of B; for a unit, A is added after a space by its short name.
        for (size_t i = 1; i < 5 && !fields.names[i].empty(); ++i) {
            const std::string& field = fields.names[i];
            const size_t at = field.find('@');
            // Without an "@" the position is npos and substr returns the whole field.
            const std::string name = field.substr(0, at);
            // A name the database does not know adds nothing to the row, and the loop goes on with
            // the next one.
            if (db.FindId(name.c_str()) != -1)
                shown += building ? " + " + TranslatedOrEmpty("translate" + name)
                                  : " " + TranslatedOrEmpty("translateShort" + name);
            if (at != std::string::npos) {
                const std::string second = field.substr(at + 1);
                if (db.FindId(second.c_str()) == -1)
                    continue;
                std::string brief = TranslatedOrEmpty("translateShort" + second);
                shown += " + " + (brief.empty() ? TranslatedOrEmpty("translate" + second) : brief);
            }
        }
        texts.push_back(shown);
    }
    return texts;
}

// Resetting the list also drops its selection, so callers that want a row marked set it after this
// call.
void EditorFillObjectList(CEditorView& view, int32_t kind, int32_t category)
{
    CListBox* list = ObjectList(view);
    if (!list)
        return;
    list->ResetContent();
    std::vector<CString> rows;
    for (const std::string& text : EditorObjectListTexts(view, kind, category))
        rows.emplace_back(text.c_str());
    list->AddStrings(rows);
}

int32_t EditorPlacePoint(CEditorView& view, int32_t cell, int32_t z)
{
    CWorld* world = EditorEditedWorld();
    // The low 16 bits are x and the high 16 bits y: cell 0x00050003 is x 3, y 5.
    const int32_t x = cell & 0xFFFF, y = (cell >> 16) & 0xFFFF;
    if (!world || !world->Contains(x, y))
        return 0;
    if (EditorToolFlags & kToolStartPoints) {
        const int32_t slot = view.startPointPlayer;
        if (slot < 0 || slot >= 16 || !EditorStartPointFits(x, y))
            return 0;
        // The slot has one marker and one point, so the old pair goes before the new one is
        // placed. SetPoint with -1, -1 marks the slot as having no start point.
        if (CGameObject* marker = view.GetStartMarker(slot)) {
            marker->RemoveFromMap(0);
            world->SetPoint(slot, -1, -1);
        }
        if (!view.PlaceStartMarker(slot, x, y))
            return 0;
        // Start points are stored relative to the world's corner: with left at 10, x 13 is stored
        // as 3. Mark points below are stored with map coordinates as they are.
        world->SetPoint(slot, x - world->left, y - world->top);
        EditorFillObjectList(view, 0, 0);
        // The row is looked up after the refill, because a newly present slot shifts the rows
        // behind it.
        if (CListBox* list = ObjectList(view))
            list->SetCurSel(RowOf(slot, StartPresent, *world));
        return 1;
    }
    if (!(EditorToolFlags & kToolMarkPoints))
        return 0;
    const int32_t number = view.pointIndex;
    // A negative markPointType means that the catalogue has no marker object, and then no point is
    // set either.
    if (number < 0 || number >= kMarkPointCount || view.catalogue.markPointType < 0)
        return 0;
    int32_t ox = 0, oy = 0, oz = 0, value = 0;
    if (world->FindPoint(uint32_t(number), ox, oy, oz, value)) {
        // The old marker leaves its cell with the point.
        ForEachInSector(ox / kSectorSize, oy / kSectorSize, [&](CGameObject* object) {
            if (IsKindOf(object->GetClassId(), kObjectsPageKindMarker) && object->GetCellX() == ox && object->GetCellY() == oy) {
                object->RemoveFromMap(0);
                // Returning false ends the walk at the first marker found on the cell, so one
                // marker is removed for one point.
                return false;
            }
            return true;
        });
        world->namedPoints.Remove(uint32_t(number));
    }
    CGameObject* marker = CreateObjectOfType(view.catalogue.markPointType, view.GetCurrentPlayer(), true);
    if (!marker)
        return 0;
    marker->MoveToCell(x, y, z, 0, 1);
    // Gives back the reference held since creation, once the marker has been put on the map.
    marker->Release();
    world->SetNamedPoint(uint32_t(number), x, y, z, 0);
    EditorFillObjectList(view, 3, 0);
    if (CListBox* list = ObjectList(view))
        list->SetCurSel(RowOf(number, MarkPresent, *world));
    return 1;
}

// Adds markers without looking for ones already standing, so a second call on the same world would
// double them. It suits a world whose points are set but have no marker objects yet.
void EditorShowMarkPoints(CEditorView& view)
{
    CWorld* world = EditorEditedWorld();
    if (!world || view.catalogue.markPointType < 0)
        return;
    uint32_t key = 0;
    int32_t x = 0, y = 0, z = 0, value = 0;
    for (int32_t it = world->HasPoints(); it != 0;) {
        // NextPoint fills in the current point and returns the iterator of the following one. The
        // body therefore still runs for the last point, when the iterator has already become 0.
        it = world->NextPoint(it, key, x, y, z, value);
        if (CGameObject* marker = CreateObjectOfType(view.catalogue.markPointType, view.GetCurrentPlayer(), true)) {
            marker->MoveToCell(x, y, z, 0, 1);
            marker->Release();
        }
    }
    if (EditorToolFlags & kToolMarkPoints)
        EditorFillObjectList(view, view.objectKind, view.objectCategory);
}

int32_t EditorFixStartPoint(CEditorView& view, int32_t player)
{
    CWorld* world = EditorEditedWorld();
    if (!world || player < 0 || player >= 16)
        return 0;
    // These defaults serve if the world fills in no point: the search for player 3 would begin
    // around cell 3, 3.
    int32_t x = player, y = player;
    world->GetStartPoint(player, x, y);
    // A point that already exists needs only a dry, usable cell; the passage test applies to newly
    // chosen cells.
    if (world->Contains(x, y) && DryUsable(x, y))
        return 1;
    const uint32_t keptFlags = EditorToolFlags;
    const int32_t keptPlayer = view.startPointPlayer;
    // Searches square rings around the old point, nearest first. Ring r starts at its top left
    // corner and takes 2 * r steps along each of four sides, so ring 1 visits 8 cells and ring 2
    // visits 16.
    for (int32_t r = 1;; ++r) {
        bool inside = false;
        int32_t cx = x - r, cy = y - r;
        static constexpr int32_t kSteps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& step : kSteps)
            for (int32_t i = 0; i < 2 * r; ++i, cx += step[0], cy += step[1]) {
                if (!world->Contains(cx, cy))
                    continue;
                inside = true;
                if ((CellGrid.Get(cx, cy) & 0x8) || !PassageOpen(cx, cy))
                    continue;
                // EditorPlacePoint takes its mode and slot from shared state, so both are borrowed
                // for one call and put back before the result is tested. The start-point bit is
                // examined first there, so a set mark-point bit does not interfere.
                EditorToolFlags |= kToolStartPoints;
                view.startPointPlayer = player;
                const int32_t placed = EditorPlacePoint(view, cy * 65536 + cx, 0);
                EditorToolFlags = keptFlags;
                view.startPointPlayer = keptPlayer;
                if (placed)
                    return 1;
            }
        // A ring without a single cell inside the world ends the search; without this the loop
        // would have no end when no cell fits.
        if (!inside)
            break;
    }
    // No cell fitted: the marker object, the view's pointer to it and the stored point are dropped
    // together so that they stay in step.
    if (CGameObject* marker = view.GetStartMarker(player))
        marker->RemoveFromMap(0);
    view.SetStartMarker(player, nullptr);
    world->SetPoint(player, -1, -1);
    return 0;
}

void EditorRecheckPlayerLinks(CEditorView& view, CWorldPlayer* part)
{
    (void)view;
    if (!part)
        return;
    // Both lists are searched for buildings and other entries are skipped. A list pointer may be
    // null, which the loop condition tests before asking for the size.
    for (CObjectArray* list : {*part->GetUnitList(), *part->GetBuildingList()})
        for (int32_t i = 0; list && i < list->GetSize(); ++i)
            if (auto* building = dynamic_cast<CBuilding*>((*list)[i]))
                building->RecheckLink();
}

int32_t EditorObjectKindsInRect(CEditorView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer)
{
    (void)view;
    int32_t kinds = 0;
    if (x0 >= x1 || y0 >= y1)
        return 0;
    // The far edges are exclusive, so the last sector is that of y1 - 1: a rectangle ending at
    // kSectorSize stays in sector 0. Clamping to the map keeps the sector numbers valid.
    for (int32_t sy = std::max(0, y0) / kSectorSize; sy <= std::min(kMapSize - 1, y1 - 1) / kSectorSize; ++sy)
        for (int32_t sx = std::max(0, x0) / kSectorSize; sx <= std::min(kMapSize - 1, x1 - 1) / kSectorSize; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                const int32_t x = object->GetCellX(), y = object->GetCellY();
                // Sectors reach beyond the rectangle, so each object's own cell is tested again.
                if (x < x0 || x >= x1 || y < y0 || y >= y1 || object->GetLayer() != layer)
                    return true;
                const uint32_t id = object->GetClassId();
                // The first match decides, so an object adds one bit at most; a passive object and
                // a building together give 9.
                kinds |= IsKindOf(id, kKindPassive)    ? 1
                         : IsKindOf(id, kKindVehicle)  ? 2
                         : IsKindOf(id, kKindBuilding) ? 8
                                                       : 0;
                return true;
            });
    return kinds;
}
