// The credits screen of the sample data drawn through the OpenGL back end under Xvfb against its stored picture.
// The picture is made repeatable: the video stands on the picture of its middle, and the text has scrolled by
// the timer messages the test sends, not by the clock.
#include "dialogs/credits_screen.h"
#include "fixtures/child_process.h"
#include "fixtures/mounted_file.h"
#include "foundation/file_system.h"
#include "gameview/music_player.h"
#include "render/renderer_interface.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/video_control.h"
#include "ui/window_manager.h"
#include "ui_gui/golden_picture.h"
#include "ui_gui/opengl_window.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace credits_gui_test {

class CreditsGui : public OpenGLWindowTest
{
protected:
    static void SetUpTestSuite()
    {
        OpenGLWindowTest::SetUpTestSuite();
        folder = testing::TempDir() + "vantrel_credits_gui_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_BINARY_DIR "/tools/datakit", "--only", "interface,credits", folder}, {},
                           folder + ".log") ||
            datakit.Wait(120000) != 0) {
            made = "datakit failed: " + datakit.Output();
            return;
        }
        const std::string mount = ProgramPath(folder);
        for (const char* file : {"Interface\\Standard.dat", "Interface\\Frames.tex", "Video\\credits.wd1",
                                 "Language\\credits.txt"})
            CFileSystem::Global().MountFile(mount, file);
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
        OpenGLWindowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        OpenGLWindowTest::SetUp();
        ASSERT_EQ(made, "");
        OpenDevice();
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
    }
    void TearDown() override
    {
        CreditsScreenState& s = CreditsState();
        if (s.dialog != nullptr)
            s.dialog->SendMessage(kMsgKeyDown, 0, 27);
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        OpenGLWindowTest::TearDown();
    }

    static inline std::string folder;
    static inline std::string made;
};

TEST_F(CreditsGui, TheNamesOverTheVideoMatchTheirPicture)
{
    SoundPlayMusic(0);
    CDialog* frame = ShowCredits(nullptr);
    ASSERT_NE(frame, nullptr);
    CreditsScreenState& s = CreditsState();
    ASSERT_NE(s.dialog, nullptr);
    auto* video = dynamic_cast<CVideoControl*>(s.dialog->GetItem(kCreditsVideoItem));
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->Stream().SetRunning(0), 1);
    ASSERT_EQ(video->Stream().SeekFraction(0.5f), 1);

    // Half the rows up and a few pixels into the next: the first groups stand in the middle of the screen.
    const int32_t steps = s.rows / 2 * (s.rowHeight / 2 + 1) + 3;
    for (int32_t i = 0; i < steps; ++i)
        s.dialog->SendMessage(kMsgTimer, 0, 0);
    ASSERT_GT(s.offset, 0);
    golden::ExpectMatchesGolden("credits", 640, 480, golden::ToRgb(WindowsPicture()), "tests/dialogs_gui/golden");

    s.dialog->SendMessage(kMsgKeyDown, 0, 27);
    EXPECT_EQ(s.dialog, nullptr);
    EXPECT_FALSE(frame->IsOpen());
    frame->Release();
    EXPECT_TRUE(IsMusicEnabled());
}

} // namespace credits_gui_test
