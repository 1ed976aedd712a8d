// The map start: the view's tool state of a fresh map, the object catalogue from "Parameters\objdef.txt", the
// editor's menu bar, player 0 as the current player, and the map-ready command for the next tick.
#include "editor/editor_command_queue.h"
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "foundation/vfs_file.h"
#include "platform/menu.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/menu.h"
#include "world/world.h"

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCatalogueFileString = 5125; // "Parameters", "objdef.txt"

// The whole file is gathered before parsing, because a line may cross the border between two
// 4096-byte reads. When the file can't be used, the catalogue stays as the caller left it.
void ReadCatalogueFile(CObjectCatalogue& catalogue)
{
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByResource(kCatalogueFileString));
    if (!file || !file->IsUsable())
        return;
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    for (;;) {
        const int32_t n = file->ReadAvailable(buffer, int32_t(sizeof buffer));
        if (n <= 0)
            break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ReadObjectCatalogue(catalogue, data.data(), data.size(), LookUpCatalogueType);
}

} // namespace

// With createWorld 0 the sizes are ignored and the present world is kept. The catalogue must be
// emptied before ReadCatalogueFile, which only adds to it.
int32_t CEditorView::InitMap(int32_t width, int32_t height, int32_t createWorld)
{
    if (createWorld)
        NewWorld(width, height);
    ReleasePanelPages();
    objectCategory = 0;
    catalogue.ClearGroups();
    // A second start of the same view would otherwise list every line twice.
    for (auto& list : catalogue.lists)
        list.clear();
    stonesMask = treesMask = 0;
    wreckGroup = 0;
    bridgeIndex = 0;
    for (int32_t& hold : EditorTextureHold)
        hold = 1;
    ReadCatalogueFile(catalogue);

    EditorQueueCommand(kEditorMapReady, 0);
    SetHeldObject(nullptr);
    paletteEntry = -1;
    EditorAutoTexture = 0;
    SetPickedLinkPartner(nullptr);
    brushForce = 10;
    objectSizeIndex = EditorBrushSizeIndex = altitudeSizeIndex = textureSizeIndex = 2;
    disabled = 0;
    startPointPlayer = 0;
    hitPoints = 100;
    EditorSurfaceIndex = 3;

    // The old bar is destroyed first because editorMenuBar is overwritten below. The loaded menu
    // handle is needed only while the new bar is constructed.
    DestroyMenuBar();
    if (plat::MenuHandle menu = plat::LoadMenu(uint32_t(kMenuId))) {
        editorMenuBar = new CMenuBar(menu);
        plat::DestroyMenu(menu);
    }
    // Left and top beyond right and bottom mean an empty rectangle: GrowDirtyRect then takes the
    // first stroke's rectangle as it is instead of joining it to old bounds.
    EditorDirtyRect[0] = EditorDirtyRect[1] = 1000;
    EditorDirtyRect[2] = EditorDirtyRect[3] = 0;

    if (CPlayer* player = CreatePlayer(0, 1, 0, 0, 0, ""))
        SetCurrentPlayer(player->GetWorldPlayer(0));
    InstallNotifications();
    EditorCurrentPlayerSlot = 0;
    SessionTables& session = GetSessionTables();
    // Falls back to the first world slot when no world is current, and skips the cell flags when
    // both are null.
    if (CWorld* world = session.currentWorld ? session.currentWorld : session.worlds[0])
        world->ComputeCellFlags(0);

    tunnelRace = tunnelTextureMask = tunnelWidth = tunnelsShown = tunnelView = tunnelsRock = 0;
    linePlacementActive = 0;
    currentPage = 0;
    resourceTotal = 0;
    depositAmount = 0;
    pointIndex = 0;
    wreckGroup = 0;
    // Until this is set again, the menu's save refuses a file name beginning with "!".
    EditorSingleplayer = 0;
    return 1;
}
