// The options dialog on the sample data's look set and language at 640 by 480: the texts of its labels, check
// boxes, radio buttons and group boxes fit the room the pages give them, or the player reads "Low resolution te".
#include "dialogs/options_dialog.h"

#include "dialogs/live_settings_guard.h"
#include "fixtures/interface_fixture.h"
#include "foundation/string.h"
#include "foundation/translation.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace options_labels_test {

class OptionsLabels : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_options_labels_" + std::to_string(::getpid());
        made = MakeSampleData(VANTREL_BINARY_DIR, "interface,language", folder,
                              {"Interface\\Standard.dat", "Interface\\Frames.tex", "Language\\English.lan"});
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::remove(folder + ".log", ignored);
    }
    void SetUp() override
    {
        ASSERT_EQ(made, "");
        InterfaceTables.screenWidth = 640;
        InterfaceTables.screenHeight = 480;
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
        ASSERT_TRUE(LoadLanguages());
        savedMode = GetSessionTables().gameMode;
    }
    void TearDown() override
    {
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        GetSessionTables().gameMode = savedMode;
        ReleaseInterfaceData();
        SetTranslateHook(DefaultTranslateHook);
        TheTranslationMap().Clear();
    }

    // A one-line text against its control's client width in the control's own look.
    static void ExpectFits(CTextControl* text, const std::string& where)
    {
        if (text == nullptr || text->GetText()[0] == 0 || text->GetScheme() == nullptr)
            return;
        const CSchemeState* state = text->GetScheme()->GetState(0);
        const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
        ASSERT_NE(font, nullptr) << where;
        UiRect client;
        text->GetClientRect(client);
        const int32_t width = LayoutText(text->GetText(), kTextNoAccelerators, *font, -1).width;
        EXPECT_LE(width, client.Width()) << where << ": \"" << text->GetText() << "\"";
    }

    static inline std::string folder;
    static inline std::string made;
    LiveSettingsGuard guard;
    int32_t savedMode = 0;
};

TEST_F(OptionsLabels, EveryLabelOfEveryPageFitsItsRoom)
{
    GetSessionTables().gameMode = kModeNetwork; // every page
    COptionsDialog::Show();
    CDialog* dialog = OptionsState().dialog;
    ASSERT_NE(dialog, nullptr);
    auto* tabs = dynamic_cast<CTabCtrl*>(dialog->GetItem(kOptionsTabs));
    ASSERT_NE(tabs, nullptr);
    int32_t checked = 0;
    for (int32_t i = 0; i < tabs->GetCount(); ++i) {
        CDialog* page = tabs->GetPage(i);
        for (CControl* item : page->Items()) {
            const std::string where = "page " + std::to_string(i) + " item " + std::to_string(item->GetId());
            EXPECT_EQ(std::string(item->GetText()).find("translate"), std::string::npos) << where;
            auto* button = dynamic_cast<CButton*>(item);
            const bool boxed = button && (button->Kind() == kButtonCheckBox || button->Kind() == kButtonRadio);
            // A box's text set at run time (the autosave interval) shows only in a label; without one it is drawn
            // inside the box's own look and cut to a few letters.
            if (boxed && button->GetText()[0] != 0) {
                EXPECT_NE(button->GetLabel(), nullptr) << where << ": \"" << button->GetText() << "\" has no label";
            }
            if (button && button->GetLabel() != nullptr) {
                ExpectFits(button->GetLabel(), where);
                ++checked;
            } else if (auto* text = dynamic_cast<CStatic*>(item)) {
                ExpectFits(text, where);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 30);
    dialog->SendMessage(kMsgCommand, 2, 0);
}

} // namespace options_labels_test
