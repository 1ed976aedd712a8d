// The sample English texts say what the dialogs and lines that show them do: the save and load dialogs' middle
// button deletes saves, the factory's limit line counts points, and the set-up screen names each race as the
// results and the game name a side that has no name of its own.
#include "dialogs/save_load_dialog.h"
#include "fixtures/child_process.h"
#include "fixtures/control_fixture.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace dialog_texts_test {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

class DialogTexts : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<TempFolder>();
        const std::string folder = *scratch / "data";
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_DATAKIT, "--only", "language", folder}, {}, *scratch / "datakit.log") ||
            datakit.Wait(120000) != 0) {
            made = "datakit failed: " + datakit.Output();
            return;
        }
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(folder + "/Language/English.lan", bytes)) {
            made = "no English.lan";
            return;
        }
        CMemoryLanguageSource source(bytes.data(), bytes.size());
        if (!LoadLanguageFile(source, texts))
            made = "English.lan did not load";
    }
    static void TearDownTestSuite()
    {
        texts.Clear();
        scratch.reset();
    }
    void SetUp() override { ASSERT_EQ(made, ""); }
    void TearDown() override
    {
        ReleaseInterfaceData();
        ClearFocusWindow();
    }
    static std::string Text(const char* key)
    {
        const CString* text = texts.Find(key);
        return text ? text->c_str() : "";
    }

    static inline std::unique_ptr<TempFolder> scratch;
    static inline std::string made;
    static inline CTranslationMap texts;
};

TEST_F(DialogTexts, TheSaveAndLoadDialogsDeleteButtonSpeaksOfNoPlayer)
{
    ASSERT_TRUE(LoadControlLookSet());
    for (int32_t id : {kSaveDialogTemplate, kLoadDialogTemplate}) {
        auto* dialog = new CDialog;
        ASSERT_EQ(dialog->CreateFromTemplate(id, nullptr), 1) << id;
        CString key;
        ASSERT_GT(dialog->GetItemText(kDeleteSaveButton, key), 0) << id;
        const std::string shown = Text(key.c_str());
        EXPECT_NE(shown, "") << key.c_str();
        EXPECT_NE(Lower(shown).find("delete"), std::string::npos) << shown;
        EXPECT_EQ(Lower(shown).find("player"), std::string::npos) << id << ": " << shown;
        dialog->Release();
    }
}

// The number is the limit's points left (a unit takes its price from them), so the line must not read as a
// count of units.
TEST_F(DialogTexts, TheFactorysLimitLineCountsPoints)
{
    const std::string format = Text("translateBuildingUnitsLimitLeftLong");
    ASSERT_NE(format, "");
    char line[128];
    std::snprintf(line, sizeof line, format.c_str(), 150000);
    EXPECT_NE(Lower(line).find("points"), std::string::npos) << line;
    EXPECT_NE(std::string(line).find("150000"), std::string::npos) << line;
}

// The set-up screen's race box and the default name of a side without a name (the results, the diplomacy
// dialogs, the game's messages) must name a race the same way.
TEST_F(DialogTexts, TheSetUpRacesAreTheSidesDefaultNames)
{
    std::vector<std::string> races;
    std::istringstream items(Text("translateInterfaceRaces"));
    for (std::string item; std::getline(items, item, ';');)
        races.push_back(item);
    ASSERT_GE(races.size(), 4u);
    const char* names[] = {"translatePlayerNameAUR", "translatePlayerNameKOR", "translatePlayerNameSEL"};
    for (int32_t race = 1; race <= 3; ++race)
        EXPECT_EQ(races[size_t(race)], Text(names[race - 1])) << race;
}

} // namespace dialog_texts_test

#endif
