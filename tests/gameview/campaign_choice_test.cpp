// The front end's choice among a side's campaigns or tutorials over the sample data's look set: the template
// with a description box only when a campaign has a description, the list and its descriptions, no choice
// without a selection, and the main menu when the choice closes without a campaign.
#include "dialogs/results_window.h"
#include "dialogs/select_campaign_dialog.h"
#include "fixtures/child_process.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/mounted_file.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface.h"
#include "gameview/game_interface_state.h"
#include "script/module_builder.h"
#include "shell/session_services.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/window_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace campaign_choice_test {

// A campaign script file with a header that names its title (none for an empty one) and an empty module.
void AddCampaign(const std::string& name, const std::string& title)
{
    DataFileHeader header;
    header.title = title;
    // The flags are worked out from the title, so the title has to be set first.
    header.flags = MakeHeaderFlags(false, false, header.title, 0, false);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    CScriptImage body;
    body.instanceSize = 8;
    const std::vector<uint8_t> eco = CModuleBuilder::WriteEco(body);
    bytes.insert(bytes.end(), eco.begin(), eco.end());
    MountTestFile("Scripts\\Campaigns\\" + name + ".eco", bytes);
}

// The look set is made and mounted once for the suite, while each test gets its own CGameInterface
// in the mode without a game. Flags and game mode are process-wide, so they are saved before a
// test and put back after it.
class CampaignChoice : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // SDL counts the starts of a subsystem, so this one needs the matching quit in
        // TearDownTestSuite.
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = testing::TempDir() + "vantrel_campaign_choice_" + std::to_string(::getpid());
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_BINARY_DIR "/tools/datakit", "--only", "interface,frontend", folder}, {},
                           folder + ".log") ||
            datakit.Wait(120000) != 0) {
            // The failure is only noted here; SetUp compares the note with an empty string, so
            // each test then fails with the tool's output as its message.
            made = "datakit failed: " + datakit.Output();
            return;
        }
        // The file system is given a drive-style path: /tmp/x becomes Z:\tmp\x.
        std::string mount = "Z:" + folder;
        for (char& c : mount)
            if (c == '/')
                c = '\\';
        for (const char* file : {"Interface\\Standard.int", "Interface\\Standard.dat", "Interface\\Frames.tex",
                                 "Interface\\Cursor.tex", "Interface\\Compass.tex", "Interface\\Interface.int",
                                 "Interface\\Bkg00.tex", "Interface\\Bkg02.tex", "Interface\\Bkg22.tex"})
            CFileSystem::Global().MountFile(mount, file);
        // Of these four files only the first has a title. The campaign list therefore mixes an
        // entry with a description and one without, while neither tutorial has one, which is what
        // the small template test needs.
        AddCampaign("AUR\\CampaignAUR", "translateCampaignAURFirst");
        AddCampaign("AUR\\CampaignAUR2", "");
        AddCampaign("AUR\\TutorialAUR", "");
        AddCampaign("AUR\\TutorialAUR2", "");
        TheTranslationMap().Set("translateCampaignAURFirst", "The first war");
        // The description's key is the title's key with "Description" added, so the two strings
        // must be changed together.
        TheTranslationMap().Set("translateCampaignAURFirstDescription", "Where it all began.");
    }
    static void TearDownTestSuite()
    {
        // With an error code these calls do not throw, even when the folder was never made. The
        // log lies beside the folder, not in it, and is removed separately.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        savedFlags = InterfaceFlags;
        savedMode = GetSessionTables().gameMode;
        InterfaceFlags = kInterfaceFlagsStart;
        GetSessionTables().gameMode = kModeNoGame;
        gameInterface = std::make_unique<CGameInterface>();
        CGameInterface::SetScreenSize(640, 480);
        // The first side's game menu.
        InterfaceFlags = (InterfaceFlags & ~kIfScreenCodeMask) | 0x22u << 8;
        CGameInterface::Reset(kModeNoGame, 1);
    }
    void TearDown() override
    {
        // The interface object goes first and the shared data after it, both while the test's
        // flags and mode are still in force; the saved values return last.
        gameInterface.reset();
        ReleaseInterfaceData();
        InterfaceFlags = savedFlags;
        GetSessionTables().gameMode = savedMode;
    }
    static CSelectCampaignDialog* Choice()
    {
        // The cast gives null both for an empty slot and for a window of another type, so a null
        // answer means only that no campaign choice stands there.
        return dynamic_cast<CSelectCampaignDialog*>(InterfaceData().windows[kWinScreen]);
    }
    static CGameMenuWindow* Background()
    {
        for (CWindow* window : TopLevelWindows())
            if (auto* background = dynamic_cast<CGameMenuWindow*>(window))
                return background;
        return nullptr;
    }
    static std::string Text(CDialog* dialog, int32_t id)
    {
        CString text;
        dialog->GetItemText(id, text);
        return text.c_str();
    }

    static inline std::string folder;
    static inline std::string made;
    // Declared before gameInterface, so it is built earlier and destroyed later than the interface
    // object.
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    uint32_t savedFlags = 0;
    int32_t savedMode = 0;
};

TEST_F(CampaignChoice, SeveralCampaignsAreOfferedWithTheirDescriptionsOverABackground)
{
    ASSERT_EQ(FrontEndMenuResult(257), 1);
    CSelectCampaignDialog* choice = Choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetKind(), 24);
    EXPECT_TRUE(choice->HasDescriptionBox());
    EXPECT_EQ(Text(choice, kSelectCampaignTitle), "translateSelectCampaignTitleCampaign");
    auto* list = dynamic_cast<CListBox*>(choice->GetItem(kSelectCampaignList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetCurSel(), -1);
    CString first;
    list->GetItemText(0, first);
    EXPECT_EQ(std::string(first.c_str()), "The first war");
    CGameMenuWindow* background = Background();
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->IsOpen());
    // This reference keeps the window object alive after it is closed, so that IsOpen can still be
    // asked below; the Release at the end of the test pairs with it.
    background->AddRef();

    list->SetCurSel(0);
    // The test sends the selection message itself after each SetCurSel, with the list's id and the
    // chosen row, and then reads the description box.
    choice->SendMessage(kMsgSelectionChanged, kSelectCampaignList, 0);
    EXPECT_EQ(Text(choice, kSelectCampaignDescription), "Where it all began.");
    list->SetCurSel(1);
    choice->SendMessage(kMsgSelectionChanged, kSelectCampaignList, 1);
    // The second campaign has no description, so the first one's text must be cleared and not left
    // standing.
    EXPECT_EQ(Text(choice, kSelectCampaignDescription), "");
    // No choice without a selection.
    list->SetCurSel(-1);
    // Both ways to confirm are tried, the command with id 1 and a double click on the list;
    // neither may close the dialog or set a name.
    choice->SendMessage(kMsgCommand, 1, 0);
    choice->SendMessage(kMsgLButtonDblClk, kSelectCampaignList, 0);
    EXPECT_TRUE(choice->IsOpen());
    EXPECT_TRUE(choice->ChosenName().IsEmpty());

    // Closed without a campaign: the background goes and the main menu comes.
    choice->AddRef();
    choice->EndDialog(-1);
    EXPECT_FALSE(background->IsOpen());
    // SetUp had put 0x22 here, so zero shows that the side's menu was really left.
    EXPECT_EQ(FrontEndScreenCode(), 0);
    EXPECT_NE(InterfaceData().windows[kWinMenu], nullptr);
    choice->Release();
    background->Release();
}

TEST_F(CampaignChoice, TutorialsWithoutDescriptionsUseTheSmallTemplate)
{
    ASSERT_EQ(FrontEndMenuResult(260), 1);
    CSelectCampaignDialog* choice = Choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(choice->HasDescriptionBox());
    EXPECT_EQ(Text(choice, kSelectCampaignTitle), "translateSelectCampaignTitleTutorial");
    EXPECT_EQ(choice->GetItem(2), nullptr) << "the choice has no Cancel button";
    choice->EndDialog(-1);
}

TEST_F(CampaignChoice, ASideWithoutCampaignsStartsNothing)
{
    // The suite adds campaign files under AUR alone, so this menu result finds nothing to offer
    // and must leave the screen slot without a choice.
    EXPECT_EQ(FrontEndMenuResult(258), 0);
    EXPECT_EQ(Choice(), nullptr);
}

} // namespace campaign_choice_test
