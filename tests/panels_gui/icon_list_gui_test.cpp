// An icon-list page drawn through the OpenGL back end under Xvfb (labels in FreeType fonts, value texts, bars and
// the item progress bar), and scrolled by a right-button drag pushed into SDL's queue: it passes the input layer
// and the window manager like a real one. An item button turns a model that datakit wrote, read from its file.
#include "dialogs/game_options.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "fixtures/panel_fixture.h"
#include "foundation/file_system.h"
#include "gameview/input.h"
#include "objects/par_database.h"
#include "panels/model_meshes.h"
#include "platform/input.h"
#include "render/renderer_interface.h"
#include "shell/session_tables.h"
#include "ui/animated_button.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace icon_list_gui_test {

uint32_t fakeTicks = 1000;
uint32_t FakeTicks()
{
    return fakeTicks;
}

void RouteToWindows(uint32_t message, const uint32_t* params, uint8_t flags)
{
    const auto x = int32_t(params[0]), y = int32_t(params[1]);
    if (message == 516)
        DispatchRButtonDown(x, y, flags);
    else if (message == 517)
        DispatchRButtonUp(x, y, flags);
}

class IconListGui : public OpenGLWindowTest
{
protected:
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        plat::SetInputTickSource(FakeTicks);
        GameOptions = GameOptionValues{};
    }
    void TearDown() override
    {
        MouseScale = 1.0f;
        SetInputDispatcher(nullptr);
        AcquireInput(0);
        StopInput();
        plat::SetInputTickSource(nullptr);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        GameOptions = GameOptionValues{};
        OpenGLWindowTest::TearDown();
    }
    void Frame(const std::vector<SDL_Event>& events)
    {
        fakeTicks += 50;
        for (SDL_Event e : events)
            ASSERT_EQ(SDL_PushEvent(&e), 1);
        plat::WindowMessage message;
        while (plat::PeekWindowMessage(message)) {
        }
        PollInput();
        DispatchMouseMove(MouseX / 8, MouseY / 8, InputFlags);
    }
    static SDL_Event MoveTo(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = x - MouseX / 8;
        e.motion.yrel = y - MouseY / 8;
        e.motion.state = SDL_BUTTON_RMASK;
        return e;
    }
    static SDL_Event RightButton(bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
};

TEST_F(IconListGui, APageOfItemsIsDrawnAndARightDragScrollsIt)
{
    OpenDevice();
    ASSERT_TRUE(LoadPanelLookSet(false)); // the labels in the look set's FreeType font
    CDialog* host = MakePanelHost();
    ASSERT_NE(host, nullptr);
    CTabCtrl* tabs = MakePanelTabs(host, 20, 60, 420, 100);
    ASSERT_NE(tabs, nullptr);
    auto* page = new FixtureIconPage;
    page->a.keepProgress = 1;
    ASSERT_EQ(page->Create(tabs, 0, "Units", "U"), 1);
    page->Release();
    tabs->SetCurSel(0);
    page->savedFirst = 0;
    page->ClearItems();
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        page->AddItem(CString(("Unit " + n).c_str()), CString(n.c_str()), CString((n + "0").c_str()), CString(), i * 12,
                      100 - i * 12);
    }
    page->Layout();
    ASSERT_EQ(page->pageSize, 3);
    page->ShowItemProgress(1, 10, 4);
    golden::ExpectMatchesGolden("icon_list_page", 640, 480, golden::ToRgb(WindowsPicture()), "tests/panels_gui/golden");

    ASSERT_TRUE(StartInput());
    ASSERT_EQ(AcquireInput(1), 1);
    SetInputDispatcher(RouteToWindows);
    MouseX = MouseY = 0;
    MouseSpeed = 1.0f;
    MouseScale = 8.0f; // eighths of a pixel
    // Held right button, moved left: past trunc(5 s) the drag starts, half an item (50) scrolls one item on.
    const int32_t y = 110;
    Frame({MoveTo(300, y)});
    Frame({RightButton(true)});
    Frame({MoveTo(290, y)});
    Frame({MoveTo(280, y)});
    EXPECT_EQ(page->dragging, 1);
    EXPECT_EQ(page->first, 0);
    Frame({MoveTo(225, y)});
    EXPECT_EQ(page->first, 1);
    Frame({RightButton(false)});
    EXPECT_EQ(page->rightClicks.size(), 0u);
    EXPECT_EQ(page->progressSlot, 0); // the progress bar follows its item
}

#ifdef VANTREL_DATAKIT

// A page whose items show the model of one type.
class ModelIconPage : public FixtureIconPage
{
public:
    int32_t typeId = -1;
    const CTypeRecord* GetItemModel(int32_t, ModelSlots& slots) override { return BuildTypeMeshes(typeId, slots, 0); }
};

TEST_F(IconListGui, AnItemButtonTurnsARealModel)
{
    const std::string folder = testing::TempDir() + "vantrel_icon_models_" + std::to_string(::getpid());
    ChildProcess datakit;
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "meshes", folder}, {}, folder + ".log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    CFileSystem::Global().MountFile(ProgramPath(folder), "Meshes\\Box.msh");

    // The type is named after its model; the view record puts the camera four units off, looking down.
    ParDatabase().Clear();
    ParBuilder par(ParDatabase());
    const int32_t types = par.AddSection();
    const int32_t views = par.AddSection(7);
    par.AddViewRecord(views, 0.0f, 0.0f, 4.0f, 0.5f, 0.9f);
    const int32_t box = par.AddRecord(types, "Box", {0xC00101, 0, 0, 0});
    par.AddSpecialSection({{"", 0}, {"", 0}, {"", 0}, {"", views << 16}, {"", views << 16}});
    par.Finish();
    ReadViewParameterSets();

    OpenDevice();
    ASSERT_TRUE(LoadPanelLookSet(false));
    CDialog* host = MakePanelHost();
    ASSERT_NE(host, nullptr);
    CTabCtrl* tabs = MakePanelTabs(host, 20, 60, 420, 100);
    ASSERT_NE(tabs, nullptr);
    auto* page = new ModelIconPage;
    page->typeId = box;
    ASSERT_EQ(page->Create(tabs, 0, "Units", "U"), 1);
    page->Release();
    tabs->SetCurSel(0);
    page->ClearItems();
    page->AddItem(CString("Box"), CString(), CString(), CString(), 0, 0);
    page->Layout();
    // The first item's client area, away from its label and bars.
    ASSERT_FALSE(page->itemButtons.empty());
    ASSERT_NE(page->itemButtons[0], nullptr);
    ASSERT_NE(page->itemButtons[0]->Model(0), nullptr) << "the model read from its file";
    UiRect area;
    page->itemButtons[0]->GetClientRect(area);
    area.left += 8, area.right -= 8, area.top += 16, area.bottom -= 16;
    ASSERT_TRUE(area.left >= 0 && area.right <= 640 && area.top >= 0 && area.bottom <= 480 && area.left < area.right &&
                area.top < area.bottom);
    auto crop = [&area](const std::vector<uint32_t>& pixels) {
        std::vector<uint32_t> part;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                part.push_back(pixels[size_t(y) * 640 + size_t(x)] & 0xFFFFFF);
        return part;
    };
    GetSessionTables().tickCounter = 0;
    const std::vector<uint32_t> before = crop(WindowsPicture());
    GetSessionTables().tickCounter = 3; // a quarter of a radian a tick: not a quarter turn, which a cube hides
    const std::vector<uint32_t> after = crop(WindowsPicture());
    GetSessionTables().tickCounter = 0;
    ASSERT_FALSE(before.empty());
    const auto colours = [](const std::vector<uint32_t>& part) {
        std::vector<uint32_t> sorted = part;
        std::sort(sorted.begin(), sorted.end());
        return std::unique(sorted.begin(), sorted.end()) - sorted.begin();
    };
    EXPECT_GE(colours(before), 3) << "the faces of a lit model over the button's flat face";
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_GT(changed, before.size() / 50) << "the model turned";

    RemoveAllTopLevelWindows();
    ReleaseInterfaceData();
    ParDatabase().Clear();
    ReadViewParameterSets();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove(folder + ".log", ignored);
}

#endif

} // namespace icon_list_gui_test
