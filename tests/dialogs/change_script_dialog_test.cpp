// The change of unit script: which scripts the list offers and which one it preselects for a selection, and the
// dialog over a game view with platoons selected: its title, its list, the order its OK gives, and what Cancel,
// Escape, a foreign selection and a paused network game leave undone.
#include "dialogs/change_script_dialog.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/selection_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "gameview/game_view.h"
#include "net/net_services.h"
#include "objects/object_creation.h"
#include "platform/guid.h"
#include "script/module_builder.h"
#include "shell/game_tick.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace change_script_dialog_test {

// Value-initialises the record, so identity bytes 1 to 15 are zero and the first byte alone tells
// the test's scripts apart.
UnitScriptFile Script(uint8_t id, uint32_t kind)
{
    UnitScriptFile s{};
    s.identity[0] = id;
    s.kind = kind;
    s.name = "script" + std::to_string(id);
    return s;
}

// Puts the running script's id in the same byte as Script() does: an object made with 2 runs the
// script made with 2. An id that no listed script has, such as 9, stands for a script unknown to
// the list.
ScriptedObjectView Object(uint8_t running, uint32_t kind)
{
    ScriptedObjectView o;
    o.identity[0] = running;
    o.kind = kind;
    return o;
}

TEST(ChooseScripts, TheListOffersWhatTheSelectionMayTakeOnceAndPreselectsOnlyACommonScript)
{
    // Scripts 1 and 2 drive armed vehicles (kind 2), 3 unarmed ones (10), 4 platoons (11).
    const std::vector<UnitScriptFile> scripts{Script(1, 2), Script(2, 2), Script(3, 10), Script(4, 11)};
    struct Case
    {
        // The listed numbers are indices into scripts, while initial is a position in listed:
        // three platoons running script 4 list {3} and preselect 0. An initial of -2 means that
        // scripts are offered but none is preselected, and -1 that nothing is offered.
        const char* what;
        std::vector<ScriptedObjectView> objects;
        std::vector<int32_t> listed;
        int32_t initial;
    };
    // The kinds are listed in the order the selection first meets them, so a truck before a tank
    // gives {2, 0, 1} and the second truck adds nothing. An object of kind 0 adds no scripts, even
    // though the script it runs exists.
    const Case cases[] = {
        {"two tanks with the same script", {Object(2, 2), Object(2, 2)}, {0, 1}, 1},
        {"two tanks with different scripts", {Object(1, 2), Object(2, 2)}, {0, 1}, -2},
        {"a script the list does not offer", {Object(9, 2)}, {0, 1}, -2},
        {"a tank and a truck", {Object(1, 2), Object(3, 10)}, {0, 1, 2}, -2},
        {"the truck's script is met again", {Object(3, 10), Object(1, 2), Object(3, 10)}, {2, 0, 1}, -2},
        {"an object that takes no script runs a listed one", {Object(1, 0)}, {}, -1},
        {"three platoons", {Object(4, 11), Object(4, 11), Object(4, 11)}, {3}, 0},
        {"nothing selected", {}, {}, -1},
    };
    for (const Case& c : cases) {
        const ScriptChoice choice = ChooseScripts(scripts, c.objects);
        EXPECT_EQ(choice.listed, c.listed) << c.what;
        EXPECT_EQ(choice.initialIndex, c.initial) << c.what;
    }
}

// Writes a unit script file with its header (kind tag and identity) and an empty module, and mounts it.
void AddScriptFile(const std::string& name, uint32_t kind, uint8_t id)
{
    // Only the last byte varies, so each file mounted by a test needs its own id.
    uint8_t identity[16] = {0x5C, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, id};
    DataFileHeader header;
    header.tag = kind;
    header.guid = plat::Guid::FromBytes(identity);
    header.flags = MakeHeaderFlags(false, false, header.title, kind, true);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    CScriptImage body;
    body.instanceSize = 8;
    const std::vector<uint8_t> eco = CModuleBuilder::WriteEco(body);
    // The module follows the header directly, in one buffer that is mounted as the whole file.
    bytes.insert(bytes.end(), eco.begin(), eco.end());
    MountTestFile("Scripts\\Units\\" + name + ".eco", bytes);
}

// Adds mounted interface data, three script files and the dialog's lifetime to the selection
// fixture. A test selects its platoons first and opens the dialog afterwards, because the title
// and the list follow from the selection.
class ChangeScriptDialog : public SelectionTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_change_script_" + std::to_string(::getpid());
        // Holds an error text, empty on success. SetUp asserts on it, so a failure here is
        // reported by each test with its cause.
        made = MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder);
    }
    static void TearDownTestSuite()
    {
        // With an error code the removals report failure through it and do not throw, so a missing
        // log file does no harm.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_EQ(made, "");
        // Turns the host path into the drive and backslash form that is mounted: /tmp/a becomes
        // Z:\tmp\a.
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        for (const char* file : {"Interface\\Standard.dat", "Interface\\Frames.tex"})
            CFileSystem::Global().MountFile(mount, file);
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
        // Two scripts of the platoon kind 11 and one of kind 10, so a list of exactly two rows
        // shows that the kind was filtered.
        AddScriptFile("PlatoonA", 11, 1);
        AddScriptFile("PlatoonB", 11, 2);
        AddScriptFile("Truck", 10, 3);
    }
    void TearDown() override
    {
        // A test that stopped early may leave its dialog open. One that has released the dialog
        // itself must set the pointer to null, or it would be released twice here.
        if (dialog) {
            dialog->EndDialog(-1);
            dialog->Release();
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        // SelectPlatoon keeps each platoon it makes in this list, so each is released once, before
        // the base fixture is torn down.
        for (CPlatoon* p : platoons)
            p->Release();
        platoons.clear();
        SelectionTest::TearDown();
    }
    CPlatoon* SelectPlatoon(CWorldPlayer* owner)
    {
        auto* p = new CPlatoon;
        // The platoon is made with plain new, so the flags that mark it as initialised and in play
        // are set by hand.
        p->flags |= kGameObjectInitialized | kGameObjectInPlay;
        p->SetPlayer(owner);
        platoons.push_back(p);
        view->GetCurrentSelection().Add(p);
        return p;
    }
    // Overwrites the pointer without releasing what it held, so a test that opens a second dialog
    // must release the first. A failed assertion here ends only this helper, not the test that
    // called it.
    void OpenDialog()
    {
        dialog = new CChangeScriptDialog;
        ASSERT_EQ(dialog->Open(), 1);
        ASSERT_TRUE(dialog->IsOpen());
    }
    // Gives null when the template has no such item or the item is not a list box.
    CListBox* List() { return dynamic_cast<CListBox*>(dialog->GetItem(kChangeScriptList)); }
    // The tests compare this with a translation key, which tells the single from the multiple
    // wording.
    std::string Title()
    {
        CString text;
        dialog->GetItemText(kChangeScriptTitle, text);
        return text.c_str();
    }

    static inline std::string folder;
    static inline std::string made;
    CChangeScriptDialog* dialog = nullptr;
    std::vector<CPlatoon*> platoons;
};

TEST_F(ChangeScriptDialog, OwnPlatoonsAreOfferedThePlatoonScriptsAndOkOrdersTheChosenOne)
{
    SelectPlatoon(firstPart);
    SelectPlatoon(firstPart);
    OpenDialog();
    EXPECT_EQ(Title(), "translateChangeScriptSelectScriptMultiple");
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->GetCount(), 2) << "each platoon script once, no vehicle script";
    // Identities run parallel to the list's rows, which the check of the queued order below relies
    // on.
    ASSERT_EQ(dialog->Identities().size(), 2u);
    EXPECT_EQ(dialog->InitialIndex(), -2) << "platoons without a script run none the list offers";
    EXPECT_EQ(List()->GetCurSel(), -1);
    List()->SetCurSel(1);
    // Command 1 is the dialog's OK and command 2 its Cancel.
    dialog->SendMessage(kMsgCommand, 1, 0);
    EXPECT_FALSE(dialog->IsOpen());
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(Queued(0)->code, COrder::kCodeSetScript);
    uint8_t block[16];
    Queued(0)->GetArgumentBlock(block);
    // Row 1 was chosen, so the order must carry all 16 bytes of identity 1. Comparing with the
    // dialog's own table keeps the test independent of the order in which the files are found.
    EXPECT_EQ(std::memcmp(block, dialog->Identities()[1].data(), 16), 0);
}

TEST_F(ChangeScriptDialog, AForeignSelectionGetsATitleButNoListAndOkWithoutAChoiceOrdersNothing)
{
    SelectPlatoon(secondPart);
    OpenDialog();
    EXPECT_EQ(Title(), "translateChangeScriptSelectScriptSingle");
    EXPECT_EQ(List()->GetCount(), 0);
    // The empty list leaves no row to choose, so OK closes the dialog and queues nothing.
    dialog->SendMessage(kMsgCommand, 1, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(QueuedCount(), 0);
}

TEST_F(ChangeScriptDialog, CancelEscapeAndAPausedNetworkGameGiveNoOrder)
{
    SelectPlatoon(firstPart);
    OpenDialog();
    List()->SetCurSel(0);
    // The pause and the open network game are both set for the one OK below, and both are undone
    // before the checks, so that the later steps run in a normal game.
    const uint32_t savedFlags = NetSessionFlags.load();
    SetGamePaused(1);
    NetSessionFlags.store(savedFlags | kNetGameOpen);
    dialog->SendMessage(kMsgCommand, 1, 0);
    NetSessionFlags.store(savedFlags);
    SetGamePaused(0);
    EXPECT_TRUE(dialog->IsOpen()) << "OK waits while the network game is paused";
    EXPECT_EQ(QueuedCount(), 0);
    // Another key must not close the dialog; 27 is the Escape key's code.
    dialog->SendMessage(kMsgKeyUp, 0, 'X');
    EXPECT_TRUE(dialog->IsOpen());
    dialog->SendMessage(kMsgKeyUp, 0, 27);
    EXPECT_FALSE(dialog->IsOpen());
    // The pointer is cleared because OpenDialog overwrites it and TearDown releases whatever it
    // still holds.
    dialog->Release();
    dialog = nullptr;
    OpenDialog();
    // A row is chosen again, so that the empty queue at the end is due to Cancel and not to a
    // missing choice.
    List()->SetCurSel(0);
    dialog->SendMessage(kMsgCommand, 2, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(QueuedCount(), 0);
}

} // namespace change_script_dialog_test
