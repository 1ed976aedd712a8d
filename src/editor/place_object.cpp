// One object put on the map by the editor's placement tools: a building or unit through an object line with the
// player, hit points and rotation of the tools (its player made first when the slot has none), a passive object
// or a wreck by its type.
#include "buildings/building.h"
#include "buildings/building_placement.h"
#include "buildings/building_services.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/objects_page.h"
#include "editor/vegetation.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

constexpr int32_t kPlaceObjectTowerKind = 27;

// A tower placed by the editor stands switched on.
void SwitchOnTower(CMapObject* object)
{
    // The kind test has to pass before the static cast to CBuilding, which checks nothing itself.
    // A null object is ignored.
    if (object && IsKindOf(object->GetClassId(), kKindBuilding) && (object->flags & kGameObjectInitialized) &&
        GetCurrentBuildingKind(*object) == kPlaceObjectTowerKind)
        static_cast<CBuilding*>(static_cast<CGameObject*>(object))->SetActive(1);
}

void ShowToAll(CGameObject* object)
{
    // The cast also gives null for a null object, so callers may pass a failed creation straight
    // in. The mask sets the low sixteen bits.
    if (auto* onMap = dynamic_cast<CMapObject*>(object))
        onMap->SetVisibilityMask(0xFFFF);
}

} // namespace

// False means that no player was made, which includes the ordinary case of a slot already taken.
bool CEditorView::MakePlayerForPlacement(CWorld& world, int32_t x, int32_t y)
{
    SessionTables& session = GetSessionTables();
    const int32_t slot = startPointPlayer;
    // Only a free slot of the sixteen gets a new player.
    if (slot < 0 || slot > 15 || session.players[slot])
        return false;
    // With no race chosen, a category of 0 or less, the player gets race 1.
    CPlayer* player = CreatePlayer(slot, objectCategory > 0 ? objectCategory : 1, 0, 0, 0, "");
    if (!player)
        return false;
    EditorShareSides();
    EditorRefreshOwnerlessVisibility(world);
    player->UncoverWorld(&world, 0);
    player->UncoverWorld(&world, 1);
    // A marker left over in the slot is taken off the map and its point reset before the new one
    // is placed.
    if (CGameObject* marker = GetStartMarker(slot)) {
        marker->RemoveFromMap(0);
        world.SetPoint(slot, -1, -1);
    }
    PlaceStartMarker(slot, x, y);
    // The world point is relative to the world's corner, while the marker takes the map cell: x
    // 140 with left 20 is stored as 120.
    world.SetPoint(slot, x - world.left, y - world.top);
    return true;
}

int32_t EditorPlaceObject(CEditorView& view, int32_t x, int32_t y, int32_t layer)
{
    CWorld* world = EditorEditedWorld();
    if (!world || !world->Contains(x, y))
        return 0;
    CGameObject* held = view.heldObject;
    const bool heldBuilding = held && IsKindOf(held->GetClassId(), kKindBuilding);
    // The place for a building is searched before anything is changed, so a refused place creates
    // no player.
    if (heldBuilding) {
        CPoint3 cell;
        cell.x = uint16_t(x), cell.y = uint16_t(y), cell.z = uint16_t(layer);
        view.placementRestart = FindFreePlace(*held, cell, view.rotation, 0) != 0 ? 1 : 0;
        if (!view.placementRestart)
            return 0;
    }
    const uint32_t mode = EditorToolFlags & kModeBits;
    const bool heldPassive = held && IsKindOf(held->GetClassId(), kKindPassive);
    // The player must exist before the object line is built and read, since that line names the
    // player by slot. Passive objects and the mark point tool need none.
    if (mode == kModeUnits || (held && !heldPassive && !(EditorToolFlags & kToolMarkPoints)))
        view.MakePlayerForPlacement(*world, x, y);

    // The eight numbers of a building or unit: cell, direction, player, hit points, kills, disabled, no shield.
    char prefix[96];
    // A rotation of 2 is written as direction 128. The closing space parts the numbers from the
    // catalogue line appended to them.
    std::snprintf(prefix, sizeof prefix, "%d, %d, %d, %d, %d, 0, %d, -1 ", x, y, view.rotation * 64,
                  view.startPointPlayer, view.hitPoints, view.disabled);
    const CObjectCatalogue& catalogue = view.catalogue;
    // Negative values are ruled out before the casts to size_t, which would turn them into huge
    // indexes. Null means there is no such entry.
    auto chosen = [&](int32_t list, int32_t entry) -> const std::string* {
        if (list < 0 || list >= kCatalogueLists || entry < 0 || size_t(entry) >= catalogue.lists[size_t(list)].size())
            return nullptr;
        return &catalogue.lists[size_t(list)][size_t(entry)];
    };
    const int32_t category = view.objectCategory;

    if (mode == kModeObjects) {
        // Categories 1 to 3 select consecutive building lists; any other value selects the neutral
        // list.
        const int32_t categoryList = category >= 1 && category <= 3 ? kListBuildings1 + category - 1 : kListNeutral;
        // Held points go their own way before the catalogue is consulted. The cell is packed with
        // y in the upper half: x 5, y 3 becomes 196613.
        if (held && IsKindOf(held->GetClassId(), 0x80101))
            return EditorPlacePoint(view, y * 65536 + x, layer);
        if (heldBuilding) {
            const std::string* line = chosen(categoryList, view.paletteEntry);
            if (!line)
                return 0;
            CMapObject* object = CreateObjectFromLineV2((prefix + *line).c_str());
            if (object && object->GetPlayer())
                EditorRecheckPlayerLinks(view, object->GetPlayer());
            SwitchOnTower(object);
        } else if (heldPassive) {
            const std::string* line =
                chosen((EditorToolFlags & kToolArtefacts) ? kListArtefacts : categoryList, view.paletteEntry);
            if (!line)
                return 0;
            std::string type;
            // Extraction stops at white space, so only the first word of the line names the type.
            std::istringstream(*line) >> type;
            CGameObject* object = CreateObjectOfType(ParDatabase().FindId(type.c_str()), nullptr, true);
            if (!object)
                return 0;
            ShowToAll(object);
            object->MoveToCell(x, y, layer, uint8_t(view.rotation * 64), 1);
            // The reference obtained from the creation is given up only after the object has been
            // put in its cell.
            object->Release();
        } else {
            const std::string* line = chosen(categoryList, view.paletteEntry);
            if (!line)
                return 0;
            // This line form starts with the cell alone, such as "12, 30 ", without player, hit
            // points or rotation.
            ShowToAll(CreateObjectFromLineV1((std::to_string(x) + ", " + std::to_string(y) + " " + *line).c_str()));
        }
    } else if (mode == kModeUnits) {
        if (view.brushSize == 0 || category < 1 || category > 3)
            return 0;
        const std::string* line = chosen(kListUnits1 + category - 1, view.secondEntry);
        if (!line)
            return 0;
        CMapObject* object = CreateObjectFromLineV2((prefix + *line).c_str());
        ShowToAll(object);
        SwitchOnTower(object);
    } else if (mode == kModeWrecks) {
        const CatalogueGroup& group = catalogue.wrecks[size_t(std::clamp(view.wreckGroup, 0, kWreckGroups - 1))];
        // An empty group ends here, before the vegetation in the cell is removed.
        if (group.count <= 0)
            return 0;
        EditorRemoveVegetationAt(view, x, y);
        // The draw is scaled to the group: 16384 with five names gives 81920 / 32768 = 2. Draws
        // from 0 to 32767 keep the index below the count.
        const int32_t pick = EditorRandom().Draw() * group.count / 32768;
        CGameObject* object =
            CreateObjectOfType(ParDatabase().FindId(group.names[size_t(pick)].c_str()), nullptr, true);
        if (!object)
            return 0;
        ShowToAll(object);
        object->MoveToCell(x, y, layer, uint8_t(view.rotation * 64), 1);
        object->Release();
    }
    return 1;
}
