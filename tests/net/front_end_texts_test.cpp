// Every text the front end's screens show fits the control that shows it, on the sample data's look set, fonts
// and language at 640 by 480 and at 1024 by 768: labels and buttons as their templates name them, and every entry
// of the set-up screens' lists and boxes (game types, levels, options, players, races) as the screens fill them.
// A text wider than its box is cut, and the player reads "Aurelia" for "Aurelian". On a larger screen the screens
// grow as their fonts do and keep their place.
#include "dialogs/player_names.h"
#include "dialogs/player_profile.h"
#include "fixtures/child_process.h"
#include "fixtures/script_fixture.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "net/net_setup.h"
#include "net/setup_controls.h"
#include "platform/temp_folder.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace front_end_texts_test {

// The scroll position bits of the text flags: the test measures the whole text, not what is scrolled in view.
constexpr uint32_t kScrollBits = 0xFFFFF000u & ~kTextAutoFocus;

std::string WindowsFolder(const std::string& folder)
{
    std::string path = "Z:" + folder + "/";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The fonts a window may draw its text in: its resting look's and the look of the state it is in now (a
// disabled box may draw in another font).
std::vector<const CBitmapFont*> FontsOf(CWindow* window)
{
    std::vector<const CBitmapFont*> fonts;
    CScheme* scheme = window->GetScheme();
    if (scheme == nullptr)
        return fonts;
    for (const CSchemeState* state : {scheme->GetState(0), scheme->GetDrawnState(window->GetVisualState())})
        if (state != nullptr)
            if (const CBitmapFont* font = GetInterfaceFont(state->FontNumber()))
                fonts.push_back(font);
    return fonts;
}

class Texts
{
public:
    explicit Texts(std::string screen) : screen_(std::move(screen)) {}

    // A text as `window` lays it out in its client area: one line as wide as the area at most, or, when the
    // window wraps, lines that the area holds.
    void Check(CWindow* window, const std::string& text, uint32_t flags, const std::string& what)
    {
        if (window == nullptr || text.empty())
            return;
        ++checked;
        EXPECT_EQ(text.find("translate"), std::string::npos) << screen_ << " " << what << ": no text for the key";
        UiRect area;
        window->GetClientRect(area);
        const std::vector<const CBitmapFont*> fonts = FontsOf(window);
        EXPECT_FALSE(fonts.empty()) << screen_ << " " << what << ": no font";
        flags &= ~kScrollBits;
        for (const CBitmapFont* font : fonts) {
            if (flags & kTextWrap) {
                // Wrapped: no word wider than the area, and no more lines than it holds (one at least: a label
                // may be a little lower than the font's line).
                std::vector<TextLineLayout> lines;
                const TextSize size = BreakTextLines(text.c_str(), flags, *font, area.Width(), lines);
                const int32_t room = std::max(1, area.Height() / std::max(1, int32_t(font->height)));
                if (size.width > area.Width() || int32_t(lines.size()) > room)
                    Cut(what, text,
                        std::to_string(lines.size()) + " lines of " + std::to_string(size.width) + " in " +
                            std::to_string(room) + " of " + std::to_string(area.Width()));
            } else {
                const int32_t width = LayoutText(text.c_str(), flags, *font, -1).width;
                if (width > area.Width())
                    Cut(what, text, std::to_string(width) + " in " + std::to_string(area.Width()));
            }
        }
    }

    void CheckList(CListBox* list, const std::string& what)
    {
        if (list == nullptr || list->GetCount() == 0)
            return;
        // Every entry in the room of a row, in the rows' look.
        ASSERT_FALSE(list->Rows().empty()) << screen_ << " " << what << ": a list with entries and no rows";
        CListRow* row = list->Rows().front();
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetItemText(i, text);
            Check(row, text.c_str(), row->GetTextFlags(), what + " entry " + std::to_string(i));
        }
    }

    void CheckItem(CControl* item)
    {
        const std::string what = "item " + std::to_string(item->GetId());
        if (auto* combo = dynamic_cast<CComboBox*>(item)) {
            // A chosen entry shows in the edit part, beside the drop button.
            if (combo->Edit() != nullptr && combo->List() != nullptr)
                for (int32_t i = 0; i < combo->List()->GetCount(); ++i) {
                    CString text;
                    combo->List()->GetItemText(i, text);
                    Check(combo->Edit(), text.c_str(), combo->Edit()->GetTextFlags(),
                          what + " entry " + std::to_string(i));
                }
            CheckList(combo->List(), what + " list");
        } else if (auto* list = dynamic_cast<CListBox*>(item)) {
            CheckList(list, what);
        } else if (auto* button = dynamic_cast<CButton*>(item)) {
            CTextControl* label = button->GetLabel();
            if (label != nullptr)
                Check(label, label->GetText(), label->GetTextFlags(), what + " label");
            else
                Check(button, button->GetText(), button->GetTextFlags(), what);
        } else if (dynamic_cast<CEdit*>(item) == nullptr) {
            // Edit boxes hold what the player types; static texts show what the screen sets.
            if (auto* text = dynamic_cast<CTextControl*>(item))
                Check(text, text->GetText(), text->GetTextFlags(), what);
        }
    }

    void CheckDialog(CDialog* dialog)
    {
        // Hidden items too: a level or a connection type shows them.
        for (CControl* item : dialog->Items())
            CheckItem(item);
    }

    int32_t checked = 0;
    // What does not fit, once each: "screen item: text (needs in has)".
    std::set<std::string> cuts;

private:
    void Cut(const std::string& what, const std::string& text, const std::string& sizes)
    {
        cuts.insert(screen_ + " " + what + ": \"" + text + "\" (" + sizes + ")");
    }

    std::string screen_;
};

class FrontEndTexts : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        data = std::make_unique<TempFolder>();
        ChildProcess datakit;
        if (!datakit.Start({VANTREL_DATAKIT, "--only",
                            "interface,language,levels,skirmish mission,game setup,computer-player scripts,game types",
                            data->path()},
                           {}, *data / "datakit.log") ||
            datakit.Wait(180000) != 0)
            made = "datakit failed: " + datakit.Output();
    }
    static void TearDownTestSuite() { data.reset(); }

    void SetUp() override
    {
        ASSERT_EQ(made, "");
        CFileSystem& fs = CFileSystem::Global();
        fs.Clear();
        fs.SetOutputFolder(WindowsFolder(output.path()));
        fs.ScanFolder(WindowsFolder(data->path()), ">");
        LoadLooksAt(640, 480);
        ASSERT_TRUE(LoadLanguages());
        InstallScriptTestNatives();
        PlayerProfile = PlayerProfileState();
        // A name longer than most that players choose (the set-up's player boxes once cut one of ten letters).
        PlayerProfile.playerName = "Commander Vale";
    }
    void TearDown() override
    {
        TheGameSetupState().EmptyLists();
        TheGameSetupState().ReleaseGameType();
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        ReleaseInterfaceData();
        SetTranslateHook(DefaultTranslateHook);
        TheTranslationMap().Clear();
        CFileSystem::Global().Clear();
        PlayerProfile = PlayerProfileState();
    }

    static void LoadLooksAt(int32_t width, int32_t height)
    {
        ReleaseInterfaceData();
        InterfaceTables.screenWidth = width;
        InterfaceTables.screenHeight = height;
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
    }

    static inline std::unique_ptr<TempFolder> data;
    static inline std::string made;
    TempFolder output;
};

// The set-up screens as they are filled: every game type with its options, every level with its facts.
void FillSetUp(CDialog* dialog, int32_t network, Texts& texts)
{
    GameSetupState& state = TheGameSetupState();
    ASSERT_EQ(state.FillLists(dialog, network), 1);
    for (size_t type = 0; type < state.gameTypes.size(); ++type) {
        state.SelectGameType(dialog, int32_t(type));
        for (int32_t option = 0; option < 6; ++option)
            texts.CheckItem(dialog->GetItem(kSetupFirstOptionLabel + option));
        for (size_t level = 0; level < state.levels.size(); ++level) {
            state.SelectLevel(dialog, int32_t(level));
            // A player reads the surface's name there, not its terrain file's.
            CString surface;
            dialog->GetItemText(kSetupSurfaceText, surface);
            EXPECT_NE(surface.c_str(), SetupFileText(state.currentLevel.terrainName.c_str(), CFileEntry{}))
                << "level " << level;
            for (int32_t id : {kSetupSurfaceText, kSetupSizeText, kSetupResourcesText})
                texts.CheckItem(dialog->GetItem(id));
            for (int32_t option = 0; option < 6; ++option)
                texts.CheckItem(dialog->GetItem(kSetupFirstOptionCombo + option));
            // The race boxes that the map decides are disabled and may draw in another look.
            for (int32_t slot = 0; slot < kSetupSlots; ++slot)
                texts.CheckItem(dialog->GetItem(kSetupFirstRaceCombo + slot));
        }
    }
}

struct Screen
{
    const char* name;
    TemplateName id;
    int32_t look;
    std::function<void(CDialog*, Texts&)> fill;
};

std::vector<Screen> FrontEndScreens()
{
    auto frontEnd = [](const char* name) { return Screen{name, TemplateName(name), kLookDialog, nullptr}; };
    return {
        frontEnd("DIALOG00"),
        frontEnd("DIALOG20"),
        frontEnd("DIALOG40"),
        frontEnd("DIALOG60"),
        frontEnd("DIALOG80"),
        frontEnd("DIALOGA0"), // main menu
        frontEnd("DIALOG02"),
        frontEnd("DIALOG82"),
        frontEnd("DIALOGA2"), // race choice
        frontEnd("DIALOG22"),
        frontEnd("DIALOG42"),
        frontEnd("DIALOG62"), // a race's menu
        frontEnd("DIALOG01"),
        frontEnd("DIALOG21"),
        frontEnd("DIALOG41"),
        frontEnd("DIALOG61"),
        frontEnd("DIALOG81"),
        frontEnd("DIALOGA1"), // player screens
        Screen{"DIALOGA3", TemplateName("DIALOGA3"), kLookDialog,
               [](CDialog* dialog, Texts& texts) { FillSetUp(dialog, 0, texts); }},
        Screen{"DIALOG86", TemplateName("DIALOG86"), kLookDialog,
               [](CDialog* dialog, Texts& texts) { FillSetUp(dialog, 1, texts); }},
        Screen{"DIALOG87", TemplateName("DIALOG87"), kLookDialog,
               [](CDialog* dialog, Texts&) {
                   const std::vector<std::string> races = SetupRaceItems();
                   for (int32_t slot = 0; slot < kSetupSlots; ++slot)
                       SetComboItems(SetupCombo(dialog, kSetupFirstRaceCombo + slot), races);
               }},
        frontEnd("DIALOG84"),
        frontEnd("DIALOG85"),
        frontEnd("DIALOG8F"), // connection, sessions, lobby wait
        frontEnd("DIALOG8A"),
        frontEnd("DIALOG8B"),
        frontEnd("DIALOG8E"), // online service
        Screen{"online user information", TemplateName(15533), kLookDialog, nullptr},
        Screen{"online ladder", TemplateName(15538), kLookDialog, nullptr},
        Screen{"campaign choice", TemplateName(165), kLookDialog, nullptr},
        Screen{"campaign choice with descriptions", TemplateName(15534), kLookDialog, nullptr},
        Screen{"load", TemplateName(15530), -1, nullptr},
        Screen{"save", TemplateName(157), -1, nullptr},
        // The options dialog and its pages (the Keyboard page's button once read "efault key").
        Screen{"options", TemplateName(15520), kLookDialog, nullptr},
        Screen{"options graphics", TemplateName(1108), -1, nullptr},
        Screen{"options interface", TemplateName(15521), -1, nullptr},
        Screen{"options selection", TemplateName(15519), -1, nullptr},
        Screen{"options speed", TemplateName(15522), -1, nullptr},
        Screen{"options sound", TemplateName(15524), -1, nullptr},
        Screen{"options network", TemplateName(15523), -1, nullptr},
        Screen{"options keyboard", TemplateName(15529), -1, nullptr},
    };
}

struct ScreenSize
{
    int32_t width, height;
};
constexpr ScreenSize kScreenSizes[] = {{640, 480}, {1024, 768}};

TEST_F(FrontEndTexts, EveryTextOfEveryScreenFitsItsControl)
{
    for (const ScreenSize size : kScreenSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        LoadLooksAt(size.width, size.height);
        for (const Screen& screen : FrontEndScreens()) {
            SCOPED_TRACE(screen.name);
            auto* dialog = new CDialog;
            ASSERT_EQ(
                dialog->CreateFromTemplate(screen.id, screen.look < 0 ? nullptr : GetInterfaceScheme(screen.look)), 1);
            Texts texts(screen.name);
            if (screen.fill)
                screen.fill(dialog, texts);
            texts.CheckDialog(dialog);
            EXPECT_GT(texts.checked, 0);
            std::string cut;
            for (const std::string& line : texts.cuts)
                cut += "\n  " + line;
            EXPECT_TRUE(texts.cuts.empty()) << texts.cuts.size() << " texts do not fit:" << cut;
            TheGameSetupState().EmptyLists();
            TheGameSetupState().ReleaseGameType();
            dialog->Close();
            dialog->Release();
        }
    }
}

// The place of a screen's client area (its frame is drawn in pixels) and of each of its items.
std::vector<UiRect> ScreenRects(const Screen& screen)
{
    std::vector<UiRect> rects;
    auto* dialog = new CDialog;
    if (dialog->CreateFromTemplate(screen.id, screen.look < 0 ? nullptr : GetInterfaceScheme(screen.look)) == 1) {
        UiRect client;
        dialog->GetClientRect(client);
        rects.push_back(client);
        for (CControl* item : dialog->Items())
            rects.push_back(item->GetRect());
    }
    dialog->Close();
    dialog->Release();
    return rects;
}

// The screens were laid out in pixels: on a larger screen they kept their 640 by 480 boxes in the top left while
// their fonts grew, and the main menu left the middle. Every client area and item at 1024 by 768 is where 1.6 times its
// 640 by 480 place puts it (a pixel or two of rounding and of fixed-size looks aside), and the menu is centred.
TEST_F(FrontEndTexts, TheScreensGrowWithTheScreenAndKeepTheirPlace)
{
    std::vector<std::vector<UiRect>> small;
    for (const Screen& screen : FrontEndScreens())
        small.push_back(ScreenRects(screen));
    LoadLooksAt(1024, 768);
    const std::vector<Screen> screens = FrontEndScreens();
    for (size_t s = 0; s < screens.size(); ++s) {
        SCOPED_TRACE(screens[s].name);
        const std::vector<UiRect> large = ScreenRects(screens[s]);
        ASSERT_FALSE(large.empty());
        ASSERT_EQ(large.size(), small[s].size());
        for (size_t i = 0; i < large.size(); ++i) {
            SCOPED_TRACE(i == 0 ? std::string("client area") : "item " + std::to_string(i));
            const UiRect& a = small[s][i];
            const UiRect& b = large[i];
            EXPECT_NEAR(b.left, a.left * 1.6, 3.0);
            EXPECT_NEAR(b.top, a.top * 1.6, 3.0);
            EXPECT_NEAR(b.right, a.right * 1.6, 3.0);
            EXPECT_NEAR(b.bottom, a.bottom * 1.6, 3.0);
        }
    }
    for (const ScreenSize size : kScreenSizes) {
        SCOPED_TRACE(size.width);
        LoadLooksAt(size.width, size.height);
        const std::vector<UiRect> menu = ScreenRects(FrontEndScreens().front());
        ASSERT_GT(menu.size(), 1u);
        UiRect buttons = menu[1];
        for (size_t i = 2; i < menu.size(); ++i) {
            buttons.left = std::min(buttons.left, menu[i].left);
            buttons.right = std::max(buttons.right, menu[i].right);
        }
        EXPECT_NEAR((buttons.left + buttons.right) / 2.0, size.width / 2.0, 1.0) << "the main menu is centred";
        EXPECT_NEAR(buttons.Width(), size.width * 180 / 640, 2) << "its buttons grow with the screen";
    }
}

// The campaign's race menu read "Aurora", the skirmish set-up and the results "Aurelian": a player who chose a
// race met another name for it on the next screen. Each screen's word for a race is the same.
TEST_F(FrontEndTexts, EveryScreenNamesTheRacesAlike)
{
    auto* menu = new CDialog;
    ASSERT_EQ(menu->CreateFromTemplate(TemplateName("DIALOG02"), GetInterfaceScheme(kLookDialog)), 1);
    auto* setup = new CDialog;
    ASSERT_EQ(setup->CreateFromTemplate(TemplateName("DIALOGA3"), GetInterfaceScheme(kLookDialog)), 1);
    ASSERT_EQ(TheGameSetupState().FillLists(setup, 0), 1);
    CComboBox* raceBox = SetupCombo(setup, kSetupFirstRaceCombo);
    ASSERT_NE(raceBox, nullptr);
    ASSERT_NE(raceBox->List(), nullptr);
    ASSERT_GE(raceBox->List()->GetCount(), 4);

    const int32_t menuButtons[] = {33, 65, 97}; // the race menu's three races
    for (int32_t race = 1; race <= 3; ++race) {
        SCOPED_TRACE(race);
        auto* button = dynamic_cast<CButton*>(menu->GetItem(menuButtons[race - 1]));
        ASSERT_NE(button, nullptr);
        const std::string onMenu = button->GetLabel() ? button->GetLabel()->GetText() : button->GetText();
        CString inList;
        raceBox->List()->GetItemText(race, inList); // item r is race r
        CString onResults;
        ApplyDefaultPlayerName(onResults, race); // a side without a name, as the results and messages write it
        EXPECT_FALSE(onMenu.empty());
        EXPECT_EQ(onMenu.find("translate"), std::string::npos);
        EXPECT_EQ(onMenu, inList.c_str());
        EXPECT_EQ(onMenu, onResults.c_str());
        // The pairs of the list ("Kor or Sel") shorten the same names.
        const std::string brief = onMenu.substr(0, 3);
        int32_t pairs = 0;
        for (int32_t item = 4; item < raceBox->List()->GetCount(); ++item) {
            CString pair;
            raceBox->List()->GetItemText(item, pair);
            pairs += std::string(pair.c_str()).find(brief) != std::string::npos;
        }
        EXPECT_EQ(pairs, 2) << brief;
    }
    menu->Close();
    menu->Release();
    setup->Close();
    setup->Release();
}

// A name wider than its slot box is cut there: the box that holds the person tells the name whole in its tip, and
// the tip goes with the person to another slot.
TEST_F(FrontEndTexts, ANameTooLongForItsSlotShowsWholeInTheSlotsTip)
{
    PlayerProfile.playerName = "Commander Maximilian Stone of the Northern Plains";
    auto* setup = new CDialog;
    ASSERT_EQ(setup->CreateFromTemplate(TemplateName("DIALOGA3"), GetInterfaceScheme(kLookDialog)), 1);
    GameSetupState& state = TheGameSetupState();
    NetSetupScreenProc(setup, 1, 0, 0);
    ASSERT_EQ(state.SetupFlags, 0);
    ASSERT_GT(state.slotValues[1], 0) << "the first level has a second slot";
    auto tip = [&](int32_t slot) -> std::string {
        CControl* box = setup->GetItem(kSetupFirstSlotCombo + slot);
        CToolTip* t = box ? box->GetToolTip() : nullptr;
        return t ? t->Text().c_str() : "";
    };
    EXPECT_EQ(tip(0), PlayerProfile.playerName.c_str());
    EXPECT_EQ(tip(1), "") << "a computer player's slot";

    state.SetSkirmishSlot(setup, 1, state.computerCount + 1);
    EXPECT_EQ(tip(0), "");
    EXPECT_EQ(tip(1), PlayerProfile.playerName.c_str());
    setup->Close();
    setup->Release();
}

} // namespace front_end_texts_test

#endif
