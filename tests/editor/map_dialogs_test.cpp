// The editor's map dialogs on an editor started as the front end starts it: the new-map dialog's sizes,
// surfaces, land kinds and names; the open dialog's list (single-player maps, broken missions, no double
// entries, sorting that keeps the selection); the properties dialog's sea level and land kind; save-as with its
// name rules; and a map saved, opened again and saved again to the same bytes.
#include "dialogs/shortcut_table.h"
#include "editor/editor.h"
#include "fixtures/building_fixture.h"
#include "fixtures/child_process.h"
#include "fixtures/editor_fixture.h"
#include "fixtures/level_fixture.h"
#include "fixtures/panel_fixture.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "gameview/campaign_interface.h"
#include "gameview/command_keys.h"
#include "gameview/front_end.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/input.h"
#include "gameview/interface_calls.h"
#include "gameview/interface_mode.h"
#include "net/net_setup.h"
#include "objects/game_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "platform/temp_folder.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/scroll_bar.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "world/level_file.h"
#include "world/terrain_file.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace map_dialogs_test {

// The two marker types differ only in their name and in the value given for index 31, "0" against
// "1". Their names must match the lines SetUp writes into the editor catalogue.
std::string CatalogueTypes()
{
    std::string s = "class 0 2\n";
    s += "record \"StartMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "0"}});
    s += "record \"PointMark\"\n" + ParTypeWords(0x80101, 32, "Meshes\\Box", {{14, "1"}, {31, "1"}});
    return s;
}

// Each test starts in an editor session begun from the front end. The tests drive dialogs through
// messages and then look at the command queue, the editor's globals or the written files. Commands
// that make or open a map take effect only in GameStep.
class MapDialogs : public SavedGameTest
{
protected:
    // The order matters: the type database, the catalogue and the terrain files are in place
    // before the editor starts, and the world is taken from the session tables only once the start
    // has succeeded.
    void SetUp() override
    {
        SavedGameTest::SetUp();
        // The output folder outlives a test: the maps of earlier tests go.
        CFileSystem& fs = CFileSystem::Global();
        // Names are gathered first and deleted after both searches have closed, so no file
        // disappears while a search is still walking over the list.
        std::vector<std::string> maps;
        for (const char* pattern : {"Levels\\*.mis", "Levels\\*.lnd"}) {
            std::string found;
            const int search = fs.FindFirst(pattern, found);
            // The first name is already in found when the loop begins, and FindNext returns 0
            // while there is another. A negative search number means no match, so both the loop
            // and the closing call are skipped.
            for (bool more = search >= 0; more; more = fs.FindNext(search, found) == 0)
                if (found != "Levels\\Plain.lnd")
                    maps.push_back(found);
            if (search >= 0)
                fs.FindClose(search);
        }
        for (const std::string& name : maps)
            fs.DeleteFile(name);
        // The marker types are added to the building test's own types, among them the "Plant" that
        // several tests place.
        InstallBuildingTestDatabase({}, CatalogueTypes());
        ASSERT_TRUE(WriteEditorCatalogue("Plant\r\nStartMark\r\nPointMark\r\n"));
        // Surfaces 2 and 4 get a file of their own here. No teren8 is written, because the test of
        // the eighth surface expects its radio to start out disabled.
        WriteTestTerrainFile("teren2", MakeTestTerrain(3), TestGuid(0x7E, 2));
        WriteTestTerrainFile("teren4", MakeTestTerrain(3), TestGuid(0x7E, 4));
        view = StartEditorFromFrontEnd();
        ASSERT_NE(view, nullptr);
        world = GetSessionTables().worlds[0];
        ASSERT_TRUE(LoadPanelLookSet());
    }
    void TearDown() override
    {
        // The session ends before the base fixture is torn down, the reverse of the order in
        // SetUp.
        EndEditorSession();
        SavedGameTest::TearDown();
    }

    // The dialog of the resource, run with the procedure as the menu runs it; held by the window list.
    static CDialog* Open(int32_t resource, DialogProc procedure)
    {
        auto* dialog = new CDialog(TemplateName{resource}, nullptr);
        EXPECT_TRUE(dialog->IsOpen()) << "dialog " << resource;
        EXPECT_EQ(dialog->Run(procedure, 0, 1, 0), 1);
        // This gives up the reference from new. The returned pointer is therefore borrowed and may
        // be used only while the window list still holds the dialog.
        dialog->Release();
        return dialog;
    }
    // Gives null both for an id the dialog lacks and for an item that is not a button.
    static CButton* Button(CDialog* dialog, int32_t id) { return dynamic_cast<CButton*>(dialog->GetItem(id)); }
    static bool Checked(CDialog* dialog, int32_t id)
    {
        // An id without a button reads as unchecked, so a false result alone does not show that
        // the button exists.
        CButton* button = Button(dialog, id);
        return button && button->IsChecked();
    }
    // The message goes to the dialog and not through the button, so it does not stand in for the
    // button's own toggling. Tests set the check mark first and then click, as a user's click
    // would leave it.
    static void Click(CDialog* dialog, int32_t id) { dialog->SendMessage(0, id, 0); }
    // Checks one radio of a group and unchecks the others.
    static void Choose(CDialog* dialog, std::initializer_list<int32_t> group, int32_t id)
    {
        // Ids missing from the dialog are skipped. An id outside the group, such as 0, unchecks
        // the whole group, which the case without a size relies on.
        for (int32_t other : group)
            if (CButton* button = Button(dialog, other))
                button->SetCheck(other == id);
    }
    static std::string Text(CDialog* dialog, int32_t id)
    {
        // The text is copied into a std::string so that it outlives the local CString.
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }
    static bool IsShown(CDialog* dialog)
    {
        // Only addresses are compared and the dialog is not touched, so this can be asked about a
        // dialog that has just closed and may no longer exist.
        for (CWindow* window : TopLevelWindows())
            if (window == dialog)
                return true;
        return false;
    }
    // The queued commands' codes, in order.
    static std::vector<int32_t> QueuedCodes()
    {
        // Slots without an order are skipped, so a position in the result is not necessarily a
        // slot number. Comparing the whole vector also shows that nothing else was queued.
        std::vector<int32_t> codes;
        for (const EditorCommandSlot& slot : EditorCommandQueue)
            if (slot.order)
                codes.push_back(slot.order->code);
        return codes;
    }
    static NewMapRequest QueuedNewMap()
    {
        // The request travels as raw bytes in the slot's block. It is copied only when the size
        // matches exactly; otherwise the caller gets a default request and its own comparisons
        // report the difference.
        NewMapRequest request;
        const EditorCommandSlot& slot = EditorCommandQueue[0];
        EXPECT_TRUE(slot.order && slot.order->code == kEditorNewMap);
        if (slot.block.size() == sizeof request)
            std::memcpy(&request, slot.block.data(), sizeof request);
        return request;
    }

    static bool Exists(const std::string& name)
    {
        // This asks the game's file system, not the disk. The test of the failed write looks at
        // the disk path as well.
        CFileEntry entry;
        return CFileSystem::Global().FindFile(name, entry) != nullptr;
    }
    // The file's contents after its header, expanded.
    static std::vector<uint8_t> Body(const std::string& name)
    {
        std::vector<uint8_t> bytes;
        CVfsFile file;
        EXPECT_TRUE(file.Open(name.c_str(), kStreamRead)) << name;
        uint8_t block[4096];
        // Reading stops at zero or at a negative result. A block may come back partly filled, so
        // only the n bytes actually read are appended.
        for (int32_t n; (n = file.ReadAvailable(block, sizeof block)) > 0;)
            bytes.insert(bytes.end(), block, block + n);
        return bytes;
    }
    static plat::Guid GuidOf(const std::string& name)
    {
        // A file that is not found, or that carries no identity, gives a default Guid.
        CFileEntry entry;
        CFileSystem::Global().FindFile(name, entry);
        return entry.guid.value_or(plat::Guid{});
    }
    // Every occurrence of the identity's 16 bytes zeroed.
    static void Mask(std::vector<uint8_t>& bytes, const plat::Guid& guid)
    {
        // A mission holds the identity of its level, so two saves of one map can differ in those
        // bytes alone. Masking them lets the rest be compared byte for byte.
        uint8_t key[16];
        guid.ToBytes(key);
        // The window moves one byte at a time, so an identity is found at any offset. Writing the
        // bound as i + 16 keeps a buffer shorter than 16 bytes from wrapping the unsigned size;
        // the loop then does not run.
        for (size_t i = 0; i + 16 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], key, 16) == 0)
                std::memset(&bytes[i], 0, 16);
    }
    // The world saved under the name with that level title.
    void SaveAs(const std::string& name, const char* title)
    {
        // The title comes from the world and the file name from the argument, so the two can
        // differ. A failed assertion here leaves only this helper; the calling test goes on.
        world->name = title;
        ASSERT_EQ(EditorWriteMap(name), 1) << name;
    }

    // The grids a level file keeps, over the world's rectangle.
    static std::vector<uint32_t> Grids(const CWorld& w)
    {
        // Cells go row by row with five values each, and right and bottom are exclusive. A 64 by
        // 80 map gives 5120 cells and 25600 values, so a changed size shows up in the comparison
        // as well.
        std::vector<uint32_t> cells;
        for (int32_t y = w.top; y < w.bottom; ++y)
            for (int32_t x = w.left; x < w.right; ++x)
                cells.insert(cells.end(), {uint32_t(HeightGrid.Get(x, y)), uint32_t(TunnelGrid.Get(x, y)),
                                           uint32_t(TerrainGrid.Get(x, y)), uint32_t(LiquidGrid.Get(x, y)),
                                           uint32_t(DetailGrid.Get(x, y))});
        return cells;
    }
    // The texts of the top window (a message box), joined.
    static std::string TopText()
    {
        // The text stays empty when there is no window or when the top one is not a dialog. The
        // bar after each item keeps neighbouring texts apart, so a search cannot match across two
        // of them.
        std::string text;
        if (auto* box = dynamic_cast<CDialog*>(TopLevelWindows().empty() ? nullptr : TopLevelWindows().back()))
            for (CControl* item : box->Items())
                if (item && item->GetText())
                    text += std::string(item->GetText()) + "|";
        return text;
    }
    // A side of the race with its start point at the cell.
    CPlayer* AddSide(int32_t slot, int32_t race, int32_t x, int32_t y)
    {
        // The side is created and shared with the editor before its start point is placed. The
        // start-point tool must be on and the mark-point tool off, since EditorPlacePoint is also
        // what places mark points.
        CPlayer* player = CreatePlayer(slot, race, 0, 0, 0, "");
        EXPECT_NE(player, nullptr);
        EditorShareSides();
        EditorToolFlags = (EditorToolFlags | kToolStartPoints) & ~uint32_t(kToolMarkPoints);
        view->startPointPlayer = slot;
        // The cell is packed with y in the upper 16 bits and x in the lower: cell (40, 24) becomes
        // 24 * 65536 + 40 = 1572904.
        EXPECT_EQ(EditorPlacePoint(*view, y * 65536 + x, 0), 1) << "start point of " << slot;
        return player;
    }

    // Both pointers are borrowed from the session. After a tick that makes or opens a map, world
    // must be fetched again with EditorEditedWorld before it is used.
    CEditorView* view = nullptr;
    CWorld* world = nullptr;
};

// The order is small, medium, large, extra large and base, as the cases of the first test show.
constexpr std::initializer_list<int32_t> kSizes = {1133, 1048, 1134, 1135, 1145};
// A radio's place in this list is the zero-based surface number, and the terrain file counts from
// one: 1140 is at index 3 and stands for teren4.
constexpr std::initializer_list<int32_t> kSurfaces = {1137, 1138, 1139, 1140, 1141, 1142, 1143, 1144};

// Each case fills in the dialog and reads back the request it queues. No tick runs, so no map is
// made and the cases do not affect each other's world.
TEST_F(MapDialogs, TheNewMapDialogQueuesTheChosenSizeSurfaceLandKindAndNames)
{
    struct Case
    {
        const char* what;
        int32_t size;    // 0: no size radio checked
        int32_t surface; // radio
        bool lava, shipyards;
        const char* levelName;
        const char* fileName;
        // The land kind joins two controls: lava gives 2, normal land gives 1 with shipyards and 0
        // without them.
        int32_t width, height, landKind;
        const char* terrain;
        const char* expectedLevelName;
    } cases[] = {
        {"large is 192 wide and 256 high", 1134, 1138, false, true, "Big", "big", 192, 256, 1, "teren2", "Big"},
        {"base is 64 by 80; an empty level name takes the file name", 1145, 1140, false, false, "", "base", 64, 80, 0,
         "teren4", "base"},
        {"small, lava", 1133, 1137, true, false, "Hot", "hot", 96, 96, 2, "teren1", "Hot"},
        {"medium", 1048, 1137, false, true, "M", "m", 160, 160, 1, "teren1", "M"},
        {"extra large", 1135, 1137, false, true, "X", "x", 256, 256, 1, "teren1", "X"},
        {"no size checked", 0, 1137, false, true, "D", "d", 64, 64, 1, "teren1", "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the queue puts this case's command in slot 0, where QueuedNewMap looks for it.
        EditorClearCommandQueue();
        CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
        EXPECT_TRUE(Checked(dialog, 1133)) << "small is the default";
        EXPECT_TRUE(Checked(dialog, 1371));
        EXPECT_EQ(QueuedCodes().size(), 0u) << "nothing is queued before the dialog closes";
        // With size 0 no radio stays checked and the dialog falls back to 64 by 64, which is not
        // the base size of 64 by 80.
        Choose(dialog, kSizes, c.size);
        Choose(dialog, kSurfaces, c.surface);
        // 1149 is normal land and 1147 is lava.
        Choose(dialog, {1149, 1147}, c.lava ? 1147 : 1149);
        Button(dialog, 1371)->SetCheck(c.shipyards);
        dialog->SetItemText(1131, c.levelName);
        dialog->SetItemText(1150, c.fileName);
        // Item 1 confirms a dialog and item 2 cancels it. Once it has closed, the pointer is only
        // compared and no longer used.
        Click(dialog, 1);
        EXPECT_FALSE(IsShown(dialog));
        ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorNewMap});
        const NewMapRequest request = QueuedNewMap();
        EXPECT_EQ(request.width, c.width);
        EXPECT_EQ(request.height, c.height);
        EXPECT_EQ(request.landKind, c.landKind);
        // No case moves the sea slider, so each request carries the level the dialog starts with.
        EXPECT_EQ(request.seaLevel, 2048);
        EXPECT_STREQ(request.terrainName, c.terrain);
        // The names do not travel in the request; closing the dialog puts them straight into the
        // editor's globals.
        EXPECT_EQ(EditorFileName, c.fileName);
        EXPECT_EQ(EditorLevelName, c.expectedLevelName);
    }
    // Cancel queues nothing.
    EditorClearCommandQueue();
    CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
    Click(dialog, 2);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(MapDialogs, TheEditorMenuOpensEachDialogFromItsResource)
{
    struct Case
    {
        int32_t command;
        int32_t item; // an item only that dialog has
    } cases[] = {{40352, 1150}, {40353, 1130}, {40355, 1132}, {40359, 1132}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // With no windows left over, the last one in the list can only be the dialog this command
        // opened.
        RemoveAllTopLevelWindows();
        // The menu bar's command reaches the view's menu procedure as message 273.
        view->MenuProc(nullptr, 273, c.command, 0);
        ASSERT_FALSE(TopLevelWindows().empty());
        auto* dialog = dynamic_cast<CDialog*>(TopLevelWindows().back());
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->GetItem(c.item), nullptr);
        EXPECT_TRUE(dialog->GetDialogState() & kDialogModal);
        Click(dialog, 2);
        EXPECT_FALSE(IsShown(dialog));
    }
    // A result of 0 means the view did not handle the command; the handled Save command returns 1
    // in other tests.
    EXPECT_EQ(view->OnMenuCommand(8202), 0) << "not the editor's own";

    // The same dialogs from the keys of the shortcut table's editor rows 336-340 (save without a name asks for
    // one).
    EditorFileName.clear();
    // The command field holds a shortcut's command code here, not a menu id.
    const Case keyed[] = {{336, 1150}, {337, 1132}, {338, 1132}, {339, 1130}, {340, 1132}};
    for (const Case& c : keyed) {
        SCOPED_TRACE(c.command);
        // The search takes the first row that has the code and is also marked for the editor. A
        // row of -1 means none was found.
        int32_t row = -1;
        for (int32_t r = 0; r < kShortcutRowCount && row < 0; ++r)
            if (const ShortcutRow* entry = GetShortcutRow(r))
                if (entry->commandCode == c.command && (entry->flags & kShortcutInEditor))
                    row = r;
        ASSERT_GE(row, 0);
        // Key and modifier come from the current assignment, so the test does not depend on
        // particular keys. A key of 0 would mean that the row has none.
        int32_t key = 0, modifier = 0;
        GetShortcutAssignment(row, key, modifier);
        ASSERT_GT(key, 0);
        RemoveAllTopLevelWindows();
        // The modifier reads as held only during the key call. It is let go before the assertions
        // below, which could leave the test early with the key still down.
        if (modifier)
            KeyState[modifier & 0xFF] = 0x80;
        EXPECT_EQ(view->OnKeyDown(key, 0), 1);
        if (modifier)
            KeyState[modifier & 0xFF] = 0;
        ASSERT_FALSE(TopLevelWindows().empty());
        auto* dialog = dynamic_cast<CDialog*>(TopLevelWindows().back());
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->GetItem(c.item), nullptr);
        Click(dialog, 2);
    }
}

// Both dialogs use the same ids for land kind, shipyards and surfaces, so one set of checks covers
// them.
TEST_F(MapDialogs, ShipyardsGoOnlyWithNormalLandAndTheEighthSurfaceNeedsItsFile)
{
    for (auto [resource, procedure] :
         {std::pair{kNewMapDialogId, &EditorNewMapDialog}, std::pair{kPropertiesDialogId, &EditorPropertiesDialog}}) {
        SCOPED_TRACE(resource);
        CDialog* dialog = Open(resource, procedure);
        ASSERT_NE(Button(dialog, 1144), nullptr);
        EXPECT_TRUE(Button(dialog, 1144)->GetState() & kControlDisabled) << "no teren8";
        Button(dialog, 1371)->SetCheck(1);
        // The lava mark is set before the message because the dialog's procedure judges the state
        // of the buttons as it finds them.
        Choose(dialog, {1149, 1147}, 1147);
        Click(dialog, 1147);
        EXPECT_FALSE(Checked(dialog, 1371)) << "lava clicked";
        // The lava click took the mark away, so it is set again to try the other way in: clicking
        // shipyards while lava is already chosen.
        Button(dialog, 1371)->SetCheck(1);
        Click(dialog, 1371);
        EXPECT_FALSE(Checked(dialog, 1371)) << "shipyards clicked while lava is checked";
        Choose(dialog, {1149, 1147}, 1149);
        Button(dialog, 1371)->SetCheck(1);
        Click(dialog, 1371);
        EXPECT_TRUE(Checked(dialog, 1371)) << "with normal land the box stays";
        Click(dialog, 2);
    }
    // The dialogs above were opened without this file. A newly opened one finds it and enables the
    // eighth radio.
    WriteTestTerrainFile("teren8", MakeTestTerrain(3), TestGuid(0x7E, 8));
    CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
    EXPECT_FALSE(Button(dialog, 1144)->GetState() & kControlDisabled);
    Click(dialog, 2);
}

TEST_F(MapDialogs, FileNamesThatCannotBeMapNamesAreRefusedInTheDialogs)
{
    // One character over the limit: 63 are accepted at the end of the test, 64 are refused.
    const std::string tooLong(64, 'a');
    // Besides the length, the names try a step to the parent folder, a forward slash and a colon,
    // each of which could lead outside the plain name of a map in Levels.
    for (const std::string& name : {tooLong, std::string("..\\up"), std::string("a/b"), std::string("c:x")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(EditorMapNameUsable(name));
        EditorClearCommandQueue();
        CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
        dialog->SetItemText(1150, name.c_str());
        Click(dialog, 1);
        EXPECT_TRUE(IsShown(dialog)) << "the dialog stays open";
        EXPECT_EQ(Text(dialog, 1150)[0], '!') << "the box shows the refusal";
        EXPECT_TRUE(QueuedCodes().empty());
        Click(dialog, 2);
    }
    EXPECT_TRUE(EditorMapNameUsable(std::string(63, 'a')));
}

TEST_F(MapDialogs, ThePropertiesSliderMovesTheSeaAtOnceAndOkSetsLandKindNamesAndSurface)
{
    // Known starting values for the controls: 1000 for the slider, and liquid kind 0 for normal
    // land with the shipyards box unchecked.
    world->waterLevel = 1000;
    world->descriptor.liquidKind = 0;
    EditorLevelName = "Old";
    EditorFileName = "old";
    CDialog* dialog = Open(kPropertiesDialogId, EditorPropertiesDialog);
    EXPECT_EQ(Text(dialog, 1131), "Old");
    EXPECT_EQ(Text(dialog, 1132), "old");
    EXPECT_TRUE(Checked(dialog, 1149));
    EXPECT_FALSE(Checked(dialog, 1371));
    auto* slider = dynamic_cast<CSlider*>(dialog->GetItem(1170));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 1000);
    // Message 276 carries the slider's new position. The world's level changes during the call,
    // before any button is pressed, and that is why Cancel cannot take it back.
    EXPECT_EQ(dialog->SendMessage(276, 1170, 3000), 1);
    EXPECT_EQ(world->waterLevel, 3000);
    EditorClearCommandQueue();
    Click(dialog, 2);
    EXPECT_EQ(world->waterLevel, 3000) << "kept after Cancel";
    EXPECT_TRUE(QueuedCodes().empty());

    dialog = Open(kPropertiesDialogId, EditorPropertiesDialog);
    Choose(dialog, {1149, 1147}, 1147);
    Choose(dialog, kSurfaces, 1140);
    dialog->SetItemText(1131, "");
    dialog->SetItemText(1132, "renamed");
    Click(dialog, 1);
    // Land kind and names are applied when the dialog closes, while the surface waits in the queue
    // as a command.
    EXPECT_EQ(world->descriptor.liquidKind, 2);
    EXPECT_EQ(EditorFileName, "renamed");
    EXPECT_EQ(EditorLevelName, "renamed") << "an empty level name takes the file name";
    EXPECT_STREQ(world->name.c_str(), "renamed");
    ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorSetSurface});
    // The order carries the zero-based surface: radio 1140 is the fourth, so its value is 3.
    EXPECT_EQ(EditorCommandQueue[0].order->value, 3);
}

TEST_F(MapDialogs, TheOpenListHasEveryReadableMapOnceSortedAndSingleplayerMapsOnlyWhenAsked)
{
    // Titles and file names sort in opposite directions: beta is titled "Alpha" and alpha is
    // titled "Zulu". Each sort therefore has to move the entries.
    SaveAs("beta", "Alpha");
    SaveAs("alpha", "Zulu");
    SaveAs("!solo", "Solo");
    // A level saved without a mission, to show that the list goes by missions.
    ASSERT_EQ(world->SaveLevel("onlylevel", plat::Guid{}, 0), 1);
    {
        // The file opens and closes normally but its contents are no mission. The inner scope ends
        // the file object before the list is collected.
        CVfsFile broken;
        ASSERT_TRUE(broken.Open("Levels\\broken.mis", kStreamWrite));
        broken.Write("not a mission", 13);
        ASSERT_TRUE(broken.Close());
    }
    // The world and the files are the same in both passes; only the switch changes, so "!solo" is
    // the one difference in the list.
    for (int32_t singleplayer : {0, 1}) {
        SCOPED_TRACE(singleplayer);
        EditorSingleplayer = singleplayer;
        CDialog* dialog = Open(kOpenMapDialogId, EditorOpenMapDialog);
        EXPECT_TRUE(Checked(dialog, 1394));
        const std::vector<std::string> expected = singleplayer ? std::vector<std::string>{"!solo", "alpha", "beta"}
                                                               : std::vector<std::string>{"alpha", "beta"};
        EXPECT_EQ(EditorOpenFileNames, expected) << "sorted by file name; the broken mission, the level without "
                                                    "a mission and the levels of listed missions are not listed";
        auto* list = dynamic_cast<CListBox*>(dialog->GetItem(1130));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), int32_t(expected.size()));
        // The selection follows its entry through both sorts.
        const int32_t beta = int32_t(expected.size()) - 1;
        // beta comes last by file name. Sorting by title moves it to the top, from index 2 to 0
        // with single-player maps and from 1 to 0 without, and the selection has to move along.
        list->SetCurSel(beta);
        Click(dialog, 1393);
        CString text;
        list->GetItemText(list->GetCurSel(), text);
        EXPECT_STREQ(text.c_str(), "Alpha");
        EXPECT_EQ(list->GetCurSel(), 0);
        list->GetItemText(list->GetCount() - 1, text);
        EXPECT_STREQ(text.c_str(), "Zulu");
        Click(dialog, 1394);
        EXPECT_EQ(list->GetCurSel(), beta);
        EditorClearCommandQueue();
        // The second pass sends message 515 from the list instead of pressing Open, so both ways
        // must close the dialog and queue the same command.
        if (singleplayer)
            dialog->SendMessage(515, 1130, 0);
        else
            Click(dialog, 1);
        EXPECT_FALSE(IsShown(dialog));
        ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorOpenMap});
        // The block holds the bare file name with its terminating zero, without folder or
        // extension.
        EXPECT_STREQ(reinterpret_cast<const char*>(EditorCommandQueue[0].block.data()), "beta");
        EXPECT_TRUE(EditorOpenFileNames.empty() && EditorOpenLevelNames.empty()) << "emptied on close";
    }
    // Without a selection Open does nothing.
    EditorClearCommandQueue();
    CDialog* dialog = Open(kOpenMapDialogId, EditorOpenMapDialog);
    // -1 clears the selection.
    dynamic_cast<CListBox*>(dialog->GetItem(1130))->SetCurSel(-1);
    Click(dialog, 1);
    EXPECT_TRUE(IsShown(dialog));
    Click(dialog, 2);
    EXPECT_TRUE(QueuedCodes().empty());
}

TEST_F(MapDialogs, SaveAsRefusesSingleplayerNamesOfAMultiplayerMapAndWritesBothFilesOtherwise)
{
    EditorFileName = "kept";
    EditorSingleplayer = 0;
    // EditorSaveMap serves as the procedure of the save-as dialog.
    CDialog* dialog = Open(kSaveAsDialogId, EditorSaveMap);
    dialog->SetItemText(1132, "!solo");
    Click(dialog, 1);
    const std::string refusal = Text(dialog, 1132);
    EXPECT_EQ(refusal, std::string("!") + Translate(kInvalidNameText));
    EXPECT_TRUE(IsShown(dialog));
    // The box now holds the refusal text, and this click submits it as the name. It begins with
    // "!" itself, so the same rule refuses it again and no file gets that text as its name.
    Click(dialog, 1);
    EXPECT_EQ(Text(dialog, 1132), refusal) << "refused again";
    EXPECT_FALSE(Exists("Levels\\!solo.mis"));
    // Enter in the box saves as the button does.
    dialog->SetItemText(1132, "multi");
    dialog->SendMessage(kMsgEditEnter, 1132, 1);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_TRUE(Exists("Levels\\multi.lnd"));
    EXPECT_TRUE(Exists("Levels\\multi.mis"));
    EXPECT_EQ(EditorFileName, "multi") << "a later Save goes to the copy, not over the map it was made from";

    // The name refused above is accepted once the editor works on single-player maps.
    EditorSingleplayer = 1;
    dialog = Open(kSaveAsDialogId, EditorSaveMap);
    dialog->SetItemText(1132, "!solo");
    Click(dialog, 1);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_TRUE(Exists("Levels\\!solo.lnd"));
    EXPECT_TRUE(Exists("Levels\\!solo.mis"));

    // An empty name closes the dialog without writing.
    const size_t before = TopLevelWindows().size();
    // Nothing is typed into the box before the button is pressed.
    dialog = Open(kSaveAsDialogId, EditorSaveMap);
    Click(dialog, 1);
    EXPECT_FALSE(IsShown(dialog));
    EXPECT_EQ(TopLevelWindows().size(), before) << "no message";
}

TEST_F(MapDialogs, AFailedWriteIsReportedAndLeavesNoFile)
{
    // A folder in the way of the level file: the level cannot be written, so no mission goes out either.
    const std::string folder = CFileSystem::Global().GetOutputFolder();
    ASSERT_FALSE(folder.empty());
    std::string disk;
    // MapOutputName turns the game's name into the path on disk, where the folder has to stand to
    // block the write.
    ASSERT_TRUE(CFileSystem::Global().MapOutputName("Levels\\blocked.lnd", disk));
    std::filesystem::create_directories(disk);
    const size_t before = TopLevelWindows().size();
    // With the lines cleared, any line found afterwards must come from this write.
    InterfacePrintedMessages().clear();
    EXPECT_EQ(EditorWriteMap("blocked"), 0);
    EXPECT_EQ(TopLevelWindows().size(), before + 1) << "the failure is shown";
    EXPECT_NE(TopText().find("blocked"), std::string::npos) << TopText();
    // The map's name must have taken the place of the text's "%s".
    EXPECT_EQ(TopText().find("%s"), std::string::npos) << TopText();
    EXPECT_TRUE(InterfacePrintedMessages().empty()) << "no word of a save";
    EXPECT_FALSE(Exists("Levels\\blocked.mis"));
    // Exists asks only the file system, so the disk is checked directly for a mission left behind.
    std::string missionDisk;
    ASSERT_TRUE(CFileSystem::Global().MapOutputName("Levels\\blocked.mis", missionDisk));
    EXPECT_FALSE(std::filesystem::exists(missionDisk));

    // Saved as that name, the map keeps its own: a later Save still goes where the map was last written.
    EditorFileName = "kept";
    // The folder from above still stands in the way, so this save fails too.
    CDialog* dialog = Open(kSaveAsDialogId, EditorSaveMap);
    dialog->SetItemText(1132, "blocked");
    Click(dialog, 1);
    EXPECT_EQ(EditorFileName, "kept");
}

// The path is: dialog, tick, edits, save, open, tick, save again. Both the grids in memory and the
// bytes of the two files must come through unchanged.
TEST_F(MapDialogs, AMapSavedOpenedAndSavedAgainKeepsItsBytesAndGrids)
{
    // A base map made through the dialog and the tick.
    CDialog* dialog = Open(kNewMapDialogId, EditorNewMapDialog);
    Choose(dialog, kSizes, 1145);
    Choose(dialog, kSurfaces, 1138);
    dialog->SetItemText(1131, "Round Trip");
    dialog->SetItemText(1150, "trip");
    dynamic_cast<CSlider*>(dialog->GetItem(1170))->SetPos(500);
    Click(dialog, 1);
    // The tick carries out the queued new-map command. The world pointer from SetUp is out of date
    // after it, so it is fetched again.
    GameStep(0);
    world = EditorEditedWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->Width(), 64);
    ASSERT_EQ(world->Height(), 80);
    // Positions are taken from the world's corner, so the edits do not assume that the rectangle
    // begins at 0.
    const int32_t l = world->left, t = world->top;

    // Brushes, paint, water, two sides with a building each, start and mark points.
    view->ApplyAltitudeBrush(l + 20, t + 20, l + 26, t + 26, 1);
    view->ApplyAltitudeBrush(l + 30, t + 50, l + 34, t + 54, 2);
    view->PaintTexture(l + 28, t + 34, l + 32, t + 38, 1);
    // A pool of 6 by 4 cells whose surface lies 200 above the ground of each cell.
    for (int32_t y = t + 50; y < t + 54; ++y)
        for (int32_t x = l + 40; x < l + 46; ++x)
            LiquidGrid.At(x, y) = uint16_t(HeightGrid.Get(x, y) + 200);
    DetailGrid.At(l + 30, t + 44) = 9;
    CPlayer* first = GetSessionTables().players[0];
    ASSERT_NE(first, nullptr);
    // The second side needs a start point and a building: a save refuses a side without the first
    // and removes a side without objects.
    CPlayer* second = AddSide(1, 2, l + 40, t + 24);
    Place("Plant", first, l + 22, t + 40);
    Place("Plant", second, l + 36, t + 30);
    // The reverse of what AddSide sets: mark points on and start points off, so the next call
    // places a mark point.
    EditorToolFlags = (EditorToolFlags & ~uint32_t(kToolStartPoints)) | kToolMarkPoints;
    view->pointIndex = 3;
    ASSERT_EQ(EditorPlacePoint(*view, (t + 60) * 65536 + l + 20, 0), 1);

    // 40324 is the menu's Save. The map already has a name from the dialog, so it is written
    // without asking.
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    ASSERT_TRUE(Exists("Levels\\trip.lnd"));
    ASSERT_TRUE(Exists("Levels\\trip.mis"));
    // Both files are read before the second save overwrites them. The mask below also needs the
    // identity the level has at this moment.
    std::vector<uint8_t> level = Body("Levels\\trip.lnd"), mission = Body("Levels\\trip.mis");
    Mask(mission, GuidOf("Levels\\trip.lnd"));
    const std::vector<uint32_t> edited = Grids(*world);

    ASSERT_TRUE(EditorQueueOpenMap("trip"));
    // The tick opens the saved map, and again the world has to be fetched anew.
    GameStep(0);
    world = EditorEditedWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(Grids(*world), edited);
    EXPECT_EQ(EditorFileName, "trip");
    EXPECT_EQ(EditorLevelName, "Round Trip");
    int32_t x = 0, y = 0, z = 0, value = 0;
    EXPECT_TRUE(world->GetStartPoint(1, x, y));
    EXPECT_TRUE(world->FindPoint(3, x, y, z, value));

    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    std::vector<uint8_t> levelAgain = Body("Levels\\trip.lnd"), missionAgain = Body("Levels\\trip.mis");
    // The second save is masked with the identity the level carries now, not with the one from the
    // first save.
    Mask(missionAgain, GuidOf("Levels\\trip.lnd"));
    EXPECT_EQ(levelAgain, level);
    EXPECT_EQ(missionAgain, mission);
}

TEST_F(MapDialogs, ASaveChecksStartPointsAndObjectsFirstAndAsksForANameLast)
{
    EditorFileName = "checked";
    // A side without a start point is named, and nothing is written.
    CPlayer* second = CreatePlayer(1, 2, 0, 0, 0, "");
    ASSERT_NE(second, nullptr);
    // The building keeps the side from being removed for want of objects, so the save reaches the
    // check that misses its start point.
    Place("Plant", second, 40, 40);
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    EXPECT_FALSE(Exists("Levels\\checked.mis"));
    EXPECT_NE(TopText().find(EditorStartPointMessage("1")), std::string::npos) << TopText();
    // Closing the message ensures that the next TopText reads only what the next save shows.
    RemoveAllTopLevelWindows();

    // A building in water is a question; a second save while it is open does nothing; Yes removes it.
    EditorToolFlags = (EditorToolFlags | kToolStartPoints) & ~uint32_t(kToolMarkPoints);
    view->startPointPlayer = 1;
    ASSERT_EQ(EditorPlacePoint(*view, 44 * 65536 + 44, 0), 1);
    CBuilding* wet = Place("Plant", second, 20, 60);
    wet->AddRef(); // it leaves the map below
    // The pool covers the 5 by 5 cells around the building at (20, 60), x from 18 to 22 and y from
    // 58 to 62, with water 300 above the ground.
    for (int32_t yy = 58; yy < 63; ++yy)
        for (int32_t xx = 18; xx < 23; ++xx)
            LiquidGrid.At(xx, yy) = uint16_t(HeightGrid.Get(xx, yy) + 300);
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    EXPECT_FALSE(Exists("Levels\\checked.mis"));
    EXPECT_NE(TopText().find(Translate(kWrongObjectsText)), std::string::npos);
    const size_t open = TopLevelWindows().size();
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    EXPECT_EQ(TopLevelWindows().size(), open) << "the question is still open";
    EXPECT_FALSE(Exists("Levels\\checked.mis"));
    RemoveAllTopLevelWindows();
    // The answer is written into the view as Yes would leave it. Closing the window alone answers
    // nothing; the next tick reads the answer and removes the building.
    view->objectCheckAnswer = 1;
    GameStep(0);
    EXPECT_FALSE(wet->flags & kGameObjectOnMap);
    wet->Release();

    // A multiplayer map may not take a single-player name; with Editor.Singleplayer it may.
    EditorFileName = "!checked";
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    EXPECT_FALSE(Exists("Levels\\!checked.mis"));
    EXPECT_NE(TopText().find(Translate(kInvalidNameText)), std::string::npos);
    RemoveAllTopLevelWindows();
    EditorSingleplayer = 1;
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    EXPECT_TRUE(Exists("Levels\\!checked.mis"));
    EXPECT_TRUE(Exists("Levels\\!checked.lnd"));

    // Without a name the checks pass, then save-as asks for one (keys 337 and 338 lead here too).
    EditorFileName.clear();
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    // The asking dialog is known by its items: it has the box 1132 but not 1150, the file name box
    // of the new-map dialog.
    auto* asked = dynamic_cast<CDialog*>(TopLevelWindows().back());
    ASSERT_NE(asked, nullptr);
    EXPECT_NE(asked->GetItem(1132), nullptr);
    EXPECT_EQ(asked->GetItem(1150), nullptr);
}

// The skirmish set-up offers the missions it finds as "Levels\*.mis" (no "!" in the name) whose level reads
// back at the mission's size and which name two start points or more: a map given a second side here and saved
// is one of them, under its title; a map of one side is not.
TEST_F(MapDialogs, AMapSavedWithTwoStartPointsIsOfferedForASkirmish)
{
    // Applies the conditions of the skirmish set-up to each mission found and returns the title of
    // the wanted one, or an empty text when it is not offered.
    auto offered = [](const std::string& wanted) -> std::string {
        CFileSystem& fs = CFileSystem::Global();
        std::string found, text;
        const int search = fs.FindFirst(LoadResString(4866, nullptr, "*").c_str(), found);
        for (bool more = search >= 0; more; more = fs.FindNext(search, found) == 0) {
            // Entry and info are new for each file, so nothing read from one mission carries over
            // to the next.
            CFileEntry entry;
            MissionInfo info;
            if (found == wanted && fs.FindFile(found, entry) && entry.guid && found.find('!') == std::string::npos &&
                ReadMissionInfo(*entry.guid, info, 0) && CountActiveSlots(info.descriptor) >= 2)
                text = info.descriptor.name.c_str();
        }
        if (search >= 0)
            fs.FindClose(search);
        return text;
    };
    // Each save is told on the message line under the map's name; the map of one start point also says why no
    // skirmish will offer it, a single-player map does not.
    const std::string saved = Translate(kMapSavedText), notForSkirmish = Translate(kMapNotForSkirmishText);
    // Expects exactly one line since the last clearing and clears it again, so each save must be
    // followed by one call of this check.
    auto told = [&](const std::string& name, bool whyNot) {
        const std::vector<std::string>& lines = InterfacePrintedMessages();
        ASSERT_EQ(lines.size(), 1u) << name;
        const std::string& line = lines[0];
        // The part of the text before its "%s" must open the line; the name is then looked for
        // separately.
        EXPECT_EQ(line.find(saved.substr(0, saved.find("%s"))), 0u) << line;
        EXPECT_NE(line.find(name), std::string::npos) << line;
        EXPECT_EQ(line.find(notForSkirmish) != std::string::npos, whyNot) << line;
        InterfacePrintedMessages().clear();
    };
    InterfacePrintedMessages().clear();
    // The world still has only the start point it came with, one short of the two a skirmish
    // needs.
    SaveAs("lonely", "Lonely");
    EXPECT_EQ(offered("Levels\\lonely.mis"), "") << "one start point";
    told("lonely", true);
    EditorSingleplayer = 1;
    SaveAs("!alone", "Alone");
    told("!alone", false);

    // The second side brings the map to two start points, enough to be offered.
    AddSide(1, 2, world->left + 40, world->top + 24);
    SaveAs("duel", "Duel");
    EXPECT_EQ(offered("Levels\\duel.mis"), "Duel");
    told("duel", false);
    // The menu's Save under the map's name tells it too.
    EditorFileName = "duel";
    ASSERT_EQ(view->OnMenuCommand(40324), 1);
    told("duel", false);
}

TEST_F(MapDialogs, SidesWithoutObjectsGoBeforeASaveButTheLastSideStays)
{
    SessionTables& session = GetSessionTables();
    // Sides that all lack objects make way for one new player 0, current.
    if (CGameObject* marker = view->GetStartMarker(0))
        marker->RemoveFromMap(0);
    // The view lets go of the marker and of the current player before the player is destroyed, so
    // it keeps no pointer to either.
    view->SetStartMarker(0, nullptr);
    view->SetCurrentPlayer(nullptr);
    DestroyPlayer(session.players[0]);
    CPlayer* a = CreatePlayer(3, 1, 0, 0, 0, "");
    CPlayer* b = CreatePlayer(5, 2, 0, 0, 0, "");
    ASSERT_TRUE(a && b);
    // The current side is one of those about to be removed, so the check has to choose a new one.
    view->SetCurrentPlayer(b->GetWorldPlayer(0));
    EditorCurrentPlayerSlot = 5;
    // Sector marks of side bits 0 and 2 on both levels: the new player 0 clears its own bit only.
    for (int32_t layer = 0; layer < 2; ++layer)
        SectorFogMask(layer, 2, 3) = 0x5;
    EXPECT_EQ(EditorCheckStartPoints(*view, 0), 1);
    // 0x5 has bits 0 and 2 set; with bit 0 cleared, 0x4 remains.
    for (int32_t layer = 0; layer < 2; ++layer)
        EXPECT_EQ(SectorFogMask(layer, 2, 3), 0x4) << layer;
    int32_t count = 0;
    // Sides 3 and 5 must both be gone, not just joined by the new one, so the occupied slots are
    // counted.
    for (CPlayer* player : session.players)
        count += player != nullptr;
    EXPECT_EQ(count, 1);
    ASSERT_NE(session.players[0], nullptr);
    ASSERT_NE(view->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(view->GetCurrentPlayer()->GetOwner(), session.players[0]);
    EXPECT_EQ(EditorCurrentPlayerSlot, 0);

    // One side alone stays, objects or not.
    EXPECT_EQ(EditorCheckStartPoints(*view, 0), 1);
    EXPECT_NE(session.players[0], nullptr);

    // Two sides: the one without objects goes; when it was current, the other becomes current.
    CPlayer* busy = CreatePlayer(4, 3, 0, 0, 0, "");
    ASSERT_NE(busy, nullptr);
    // With a building side 4 is the one to keep, while the current side 0 still has none and must
    // go.
    Place("Plant", busy, 30, 30);
    EXPECT_EQ(EditorCheckStartPoints(*view, 0), 1);
    EXPECT_EQ(session.players[0], nullptr);
    EXPECT_EQ(session.players[4], busy);
    ASSERT_NE(view->GetCurrentPlayer(), nullptr);
    EXPECT_EQ(view->GetCurrentPlayer()->GetOwner(), busy);
    EXPECT_EQ(EditorCurrentPlayerSlot, 4);
}

// Races are changed as the dialog closes, but the deletion is only queued. So after the first pass
// the marked side 1 is still there for the second.
TEST_F(MapDialogs, ThePlayersDialogSetsRacesAndQueuesTheDeletionOfMarkedSides)
{
    struct Case
    {
        // Two sides fit one column, 200 wide; nine need a second column and make the dialog 400
        // wide at the same height.
        int32_t sides;
        int32_t width;
    } cases[] = {{2, 200}, {9, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        // Slot 0 is already taken by the editor's own side. Sides left from the first pass are
        // kept and only empty slots are filled.
        for (int32_t slot = 1; slot < c.sides; ++slot)
            if (!GetSessionTables().players[size_t(slot)]) {
                ASSERT_NE(CreatePlayer(slot, 1, 0, 0, 0, ""), nullptr);
            }
        CDialog* dialog = EditorOpenPlayersDialog(*view);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetRect().Width(), c.width);
        EXPECT_EQ(dialog->GetRect().Height(), 250);
        const int32_t last = c.sides - 1;
        // Each side has three radios in a row, one per race, so the ninth side's begin at offset 3
        // * 8 = 24. The delete boxes count one per side.
        ASSERT_NE(dialog->GetItem(kPlayersFirstRadio + 3 * last), nullptr);
        ASSERT_NE(dialog->GetItem(kPlayersFirstDelete + last), nullptr);
        EXPECT_TRUE(Checked(dialog, kPlayersFirstRadio + 3 * last)) << "the side's race is checked";
        if (c.sides > 8) {
            // The ninth row starts a second column at the top.
            const UiRect first = dialog->GetItem(kPlayersFirstRadio)->GetRect();
            const UiRect ninth = dialog->GetItem(kPlayersFirstRadio + 3 * 8)->GetRect();
            EXPECT_EQ(ninth.top, first.top);
            EXPECT_GT(ninth.left, first.right);
        }
        // The new sides start with race 1, which is the first radio. Moving the check to the third
        // must give race 3.
        Button(dialog, kPlayersFirstRadio + 3 * last)->SetCheck(0);
        Button(dialog, kPlayersFirstRadio + 3 * last + 2)->SetCheck(1);
        Button(dialog, kPlayersFirstDelete + 1)->SetCheck(1);
        EditorClearCommandQueue();
        Click(dialog, 1);
        EXPECT_FALSE(IsShown(dialog));
        EXPECT_EQ(GetSessionTables().players[size_t(last)]->race, 3);
        ASSERT_EQ(QueuedCodes(), std::vector<int32_t>{kEditorDeletePlayers});
        // The order's value is a bit mask of sides: side 1 alone gives 1 << 1 = 2.
        EXPECT_EQ(EditorCommandQueue[0].order->value, 1 << 1);
    }
    // Each pass emptied the queue before confirming, so only the last deletion order is left for
    // this tick.
    GameStep(0);
    EXPECT_EQ(GetSessionTables().players[1], nullptr) << "the marked side is gone";
    EXPECT_NE(GetSessionTables().players[2], nullptr);
    // Cancel queues nothing.
    CDialog* dialog = EditorOpenPlayersDialog(*view);
    ASSERT_NE(dialog, nullptr);
    EditorClearCommandQueue();
    Click(dialog, 2);
    EXPECT_TRUE(QueuedCodes().empty());
}

#ifdef VANTREL_DATAKIT
TEST_F(MapDialogs, TheSampleMapsListOneMapPerSurfaceAndTheSingleplayerMapOnlyWhenAsked)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    ChildProcess datakit;
    // The data tool makes only the sample maps and writes them into a scratch folder; the test
    // then mounts the files it needs by name.
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "editor sample maps", folder}, {}, scratch / "log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<std::string> surfaces;
    for (int32_t n = 1; n <= 8; ++n) {
        // The names are built in ascending order, so the vector also serves as the expected sorted
        // list.
        surfaces.push_back("Surface" + std::to_string(n));
        MountDatakitFiles(folder, {"Levels\\" + surfaces.back() + ".lnd", "Levels\\" + surfaces.back() + ".mis"});
    }
    MountDatakitFiles(folder, {"Levels\\!Outpost.lnd", "Levels\\!Outpost.mis", "Levels\\Broken.mis"});
    // Shows that the broken mission can be found, so its absence from the list comes from its
    // contents.
    ASSERT_TRUE(Exists("Levels\\Broken.mis"));

    EditorSingleplayer = 0;
    // The list is collected and sorted without a dialog. Passing false sorts by file name; the
    // titles, "Winter" first and "Moon" last, are not in alphabetical order.
    EditorCollectOpenList();
    EditorSortOpenList(false, -1);
    EXPECT_EQ(EditorOpenFileNames, surfaces) << "no single-player map, no broken mission";
    ASSERT_EQ(EditorOpenLevelNames.size(), 8u);
    // The two lists run in parallel, so sorting has to move each title together with its file
    // name.
    EXPECT_EQ(EditorOpenLevelNames[0], "Winter");
    EXPECT_EQ(EditorOpenLevelNames[7], "Moon");
    EditorSingleplayer = 1;
    EditorCollectOpenList();
    EditorSortOpenList(false, -1);
    ASSERT_EQ(EditorOpenFileNames.size(), 9u);
    EXPECT_EQ(EditorOpenFileNames[0], "!Outpost");
    // The dialog empties these shared lists when it closes. No dialog was open here, so the test
    // does it.
    EditorOpenFileNames.clear();
    EditorOpenLevelNames.clear();
}

TEST_F(MapDialogs, TheGeneratedSampleMapHasNoiseReliefMarginsAndTexturesByAltitude)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "editor generated map", folder}, {}, scratch / "log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    MountDatakitFiles(folder, {"Levels\\Generated.lnd", "Levels\\Generated.mis"});
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName("Levels\\Generated.lnd", kStreamRead));
    ASSERT_NE(file, nullptr);
    // The level's body is read straight into a plain structure; no world is made and the editor's
    // grids stay as they are.
    LevelFileData level;
    ASSERT_TRUE(ReadLevelBody(*file, kLevelChunk, level));
    ASSERT_EQ(level.width, 64u);
    ASSERT_EQ(level.height, 64u);
    // Heights are stored row by row, 64 to a row: cell (3, 2) is at 2 * 64 + 3 = 131.
    auto at = [&](uint32_t x, uint32_t y) { return int32_t(level.heights[y * 64 + x]); };
    // Lowest and highest start at opposite extremes, so the first cell inside replaces both.
    int32_t lowestInside = 65535, highestInside = 0, edgeMoved = 0;
    // Only cells 8 to 55 in each direction count as inside, which keeps the outer eight cells out
    // of the relief's range.
    for (uint32_t y = 8; y < 56; ++y)
        for (uint32_t x = 8; x < 56; ++x) {
            lowestInside = std::min(lowestInside, at(x, y));
            highestInside = std::max(highestInside, at(x, y));
        }
    // Each cell of the top row is compared with the nearest cell of row 4, with x held between 4
    // and 59: x = 0 is compared with 4 and x = 63 with 59. A margin copied from inside would give
    // no differences; more than half of the 64 must differ.
    for (uint32_t x = 0; x < 64; ++x)
        edgeMoved += at(x, 0) != at(std::clamp(x, 4u, 59u), 4);
    EXPECT_GE(lowestInside, 2048) << "the noise relief starts at 2048 beyond the blended band";
    EXPECT_GT(highestInside, lowestInside + 200);
    EXPECT_GT(edgeMoved, 32) << "the edge carries the margins' noise, not a copy of the cells inside";
    std::set<int32_t> classes;
    // Only the lowest three bits of a terrain value tell its class, so the other bits are masked
    // off before counting.
    for (uint8_t t : level.terrain)
        classes.insert(t & 7);
    EXPECT_TRUE(classes.count(0) && (classes.count(4) || classes.count(7)) && (classes.count(5) || classes.count(6)))
        << "soil, grass and sand by altitude";
}
#endif

} // namespace map_dialogs_test
