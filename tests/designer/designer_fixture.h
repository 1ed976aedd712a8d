// The designer's suites over a game view on the sample look set: a chassis without slots, one with two slots, one
// with a hidden slot and one for water; a weapon that fits capacity 2 and a second version of it; the designer
// opened through the game view, the first side's stored designs and the side's queue.
#pragma once
#include "designer/constructor_dialog.h"
#include "designer/full_screen_dialog.h"
#include "dialogs/full_screen_flag.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/selection_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/game_interface_state.h"
#include "gameview/game_view.h"
#include "gameview/hud_options.h"
#include "gameview/input.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "players/design_lists.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "vehicles/order.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>

// Rectangles print as their four edges.
inline void PrintTo(const UiRect& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

constexpr int32_t kPauseKey = 0x45; // Num Lock

class Designer : public SelectionTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_designer_" + std::to_string(::getpid());
        made = MakeSampleInterfaceData(VANTREL_BINARY_DIR, folder);
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    // Chassis without slots, with two slots, with a hidden slot and for water; a weapon that fits capacity 2.
    std::string ExtraClasses() const override
    {
        std::string s = "class 1 4\n";
        s += "record \"Buggy\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Buggy", {{4, "200"}, {5, "60"}, {14, "300"}});
        s += "record \"Tank\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Tank", {{4, "500"}, {27, "2"}, {28, "2"}});
        s += "record \"Shrouded\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Shrouded", {{27, "0x40000002"}});
        s += "record \"Boat\"\n" + ParTypeWords(0xC00101, 49, "Meshes\\Boat", {{38, "16"}});
        s += "class 1 2\n";
        s += "record \"Barrel\"\n" + ParTypeWords(0x102, 37, "Meshes\\Barrel", {{4, "50"}, {15, "2"}});
        return s + MoreClasses();
    }
    // What a suite adds after these.
    virtual std::string MoreClasses() const { return {}; }
    void SetUp() override
    {
        SelectionTest::SetUp();
        ASSERT_EQ(made, "");
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        for (const char* file : {"Interface\\Game.dat", "Interface\\Frames.tex"})
            CFileSystem::Global().MountFile(mount, file);
        LoadLook(640, 480);
        SetPauseOnFullScreenDialog(1);
        TheTranslationMap().Set("translateTank", "Tank");
        TheTranslationMap().Set("translateShortBarrel", "Barrel");
    }
    void TearDown() override
    {
        if (view->activeDialog && view->activeDialog->IsOpen())
            view->activeDialog->EndDialog(-1);
        SetGamePaused(0);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        FullScreenDialogOpen = 0;
        InterfaceData().width = 640;
        InterfaceData().height = 480;
        SelectionTest::TearDown();
    }
    static void LoadLook(int32_t width, int32_t height)
    {
        InterfaceTables.screenWidth = InterfaceData().width = width;
        InterfaceTables.screenHeight = InterfaceData().height = height;
        ASSERT_EQ(LoadInterfaceData("Interface\\Game.dat"), 1);
    }
    CFullScreenDialog* Open()
    {
        view->OpenConstructionDialog();
        return dynamic_cast<CFullScreenDialog*>(view->activeDialog);
    }
    static int32_t Id(const char* name) { return ParDatabase().FindId(name); }
    CPlayerTechnology& Technology() { return *first->GetTechnology(); }
    // A stored design of the first side, as its list holds it; its key.
    int32_t Store(const char* chassis, int32_t slot1 = -1, const char* name = "")
    {
        CUnitDesign design;
        design.chassis = Id(chassis);
        design.places[0].equipment = design.places[1].equipment = slot1;
        design.name = name;
        return Technology().AddDesign(design);
    }
    // What the side's queue holds: designs added, edited and orders, by kind.
    int32_t QueuedOfKind(int32_t kind) const
    {
        int32_t n = 0;
        for (const CQueuedOrder& entry : firstPart->orderQueue)
            n += entry.kind == kind;
        return n;
    }
    static bool Shown(CDialog* dialog, int32_t id)
    {
        CControl* control = dialog->GetItem(id);
        return control && !(control->GetState() & kControlHidden);
    }
    static std::string Text(CDialog* dialog, int32_t id)
    {
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }

    static inline std::string folder;
    static inline std::string made;
};

