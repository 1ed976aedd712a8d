// The sample data's labels on the game screen fit where they stand: every command a building, a transporter or a
// unit offers on its command button of the units page, every object name on an icon of the side panel's list
// pages, every category row of the Selection tab in its list, at the screen sizes a player meets.
#include "buildings/building.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/panel_fixture.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/startup_services.h"
#include "objects/par_database.h"
#include "panels/interface_panel.h"
#include "panels/interface_settings.h"
#include "panels/list_window.h"
#include "panels/selection_tab.h"
#include "panels/side_panel.h"
#include "platform/file.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "vehicles/builder_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace interface_labels_test {

// The (key, text) pairs of a language file in their order; empty when it does not read.
std::vector<std::pair<std::string, std::string>> LanguagePairsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        if (bytes.size() - at < 4)
            return false;
        v = bytes[at] | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
        at += 4;
        return true;
    };
    auto text = [&](std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || bytes.size() - at < n)
            return false;
        s.assign(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        return true;
    };
    uint32_t magic = 0, version = 0, count = 0;
    if (!u32(magic) || !u32(version) || !u32(count))
        return {};
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!text(key) || !text(value))
            return {};
        pairs.emplace_back(key, value);
    }
    return pairs;
}

bool EndsWith(const std::string& s, const char* end)
{
    const std::string e = end;
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// The width a look needs for a text in its widest state, its frame included.
int32_t NeededWidth(const std::string& text, int32_t look)
{
    const CScheme* scheme = GetInterfaceScheme(look);
    int32_t width = 0;
    for (const auto& [key, state] : scheme->states) {
        const CBitmapFont* font = state != nullptr ? GetInterfaceFont(state->FontNumber()) : nullptr;
        if (font != nullptr)
            width = std::max(width, LayoutText(text.c_str(), kTextNoAccelerators, *font, -1).width +
                                        state->BorderLeft() + state->BorderRight());
    }
    return width;
}

// What a left-aligned label of the look draws of a text: the letters, from half a blank in; the half blank and the
// shadow that a measure counts after them may run past the label's edge.
int32_t DrawnWidthIn(const std::string& text, int32_t look)
{
    const CScheme* scheme = GetInterfaceScheme(look);
    const CBitmapFont* font = scheme != nullptr ? GetInterfaceFont(scheme->GetState(0)->FontNumber()) : nullptr;
    if (font == nullptr)
        return 0;
    return LayoutText(text.c_str(), 0, *font, -1).width - (font->SpaceWidth() - font->SpaceWidth() / 2) -
           font->ShadowX();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class InterfaceLabels : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_iface_labels_" + std::to_string(::getpid());
        made = MakeSampleData(VANTREL_BINARY_DIR, "interface,parameters,language", folder,
                              {"Interface\\Standard.int", "Interface\\Standard.dat", "Interface\\Frames.tex",
                               "Interface\\Game.int", "Interface\\Game.dat", "Interface\\Interface.int"});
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
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Language/English.lan", bytes));
        pairs = LanguagePairsOf(bytes);
        ASSERT_FALSE(pairs.empty());
        TheTranslationMap().Clear();
        CMemoryLanguageSource source(bytes.data(), bytes.size());
        ASSERT_TRUE(LoadLanguageFile(source, TheTranslationMap()));
        SetTranslateHook(&TranslateFromMapHook);
        savedFlags = InterfaceFlags;
        InterfaceFlags = kInterfaceFlagsStart | kIfSidePanel;
        gameInterface = std::make_unique<CGameInterface>();
        side.race = 1;
        part.SetOwner(&side);
        view = new CGameView;
        view->currentPlayer = &part;
        GetSessionTables().gameView = view;
    }
    void TearDown() override
    {
        CGameInterface::CloseWindows(0);
        GetSessionTables().gameView = nullptr;
        view->currentPlayer = nullptr;
        delete view;
        part.SetOwner(nullptr);
        gameInterface.reset();
        ReleaseInterfaceData();
        InterfaceFlags = savedFlags;
        SetTranslateHook(&DefaultTranslateHook);
        TheTranslationMap().Clear();
    }

    // The game screen at the size as a game starts: the map shown and the side panel along the bottom beside it,
    // with the pages of the side's race.
    void ListWindowTabsWhole(int32_t w, int32_t h);

    void Open(int32_t w, int32_t h, int32_t race)
    {
        CGameInterface::CloseWindows(0);
        side.race = race;
        CGameInterface::SetScreenSize(w, h);
        CGameInterface::Reset(kModeSkirmish, 0);
        InterfaceFlags |= kIfSidePanel | kIfMap;
        ASSERT_EQ(CGameInterface::Create(w, h, "Game", 0), 1);
        ASSERT_NE(GetInterfacePanel(), nullptr);
    }

    // What command buttons show: the commands' labels of the language file, and the unit scripts' own.
    std::vector<std::string> CommandLabels() const
    {
        std::vector<std::string> labels = {"Move", "Stop", "Attack"};
        for (const auto& [key, text] : pairs)
            if (key.rfind("translateCommand", 0) == 0 && !EndsWith(key, "Description") &&
                key.find("Format") == std::string::npos && key != "translateCommandDefault")
                labels.push_back(text);
        return labels;
    }

    static inline std::string folder;
    static inline std::string made;
    std::vector<std::pair<std::string, std::string>> pairs;
    InterfaceFixture fixture;
    std::unique_ptr<CGameInterface> gameInterface;
    CPlayer side;
    CWorldPlayer part;
    CGameView* view = nullptr;
    uint32_t savedFlags = 0;
};

// "Show destination" lost its last letter and "Lights: automatic" both ends: the buttons were as wide as the
// language's width text, "Command name", while the names were wider. Every name now fits with the button's frame,
// and the width text stays narrow enough that a building's area beside the map at 640 by 480 still shows more than
// one command at once (two columns of the thin panel of old, one column of three rows since the panel holds its
// full page height).
TEST_F(InterfaceLabels, EveryCommandLabelFitsItsButton)
{
    const std::vector<std::string> labels = CommandLabels();
    ASSERT_GT(labels.size(), 50u);
    for (const auto& [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Open(w, h, 1);
        CInterfacePanel* panel = GetInterfacePanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->wide, 1);
        for (const std::string& label : labels)
            EXPECT_LE(NeededWidth(label, 3), panel->buttonWidth) << "\"" << label << "\"";
        const int32_t gap = InterfaceScaledX(4.0f) / 2;
        const int32_t columns = panel->frameYRect.Width() / (panel->buttonWidth + gap);
        const int32_t rows = panel->frameYRect.Height() / (panel->buttonHeight + gap);
        EXPECT_GE(columns, 1);
        EXPECT_GE(columns * rows, 2) << "more than one of a building's commands at once";
    }
}

// "Headquarters" read "Headquar" on its icon: a name word wider than the icon is broken inside it, and every name
// of the sample database fits the four lines of an icon's label on every list page of the side panel. A word
// whose letters fit is not broken: "Harvester" read "Harves-" and "ter" on an icon it fits.
TEST_F(InterfaceLabels, EveryObjectNameFitsItsIconOnTheListPages)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", bytes));
    std::string error;
    ParDatabase().Clear();
    ASSERT_TRUE(ParDatabase().LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    std::vector<std::string> names;
    for (const CRecordClass& section : ParDatabase().RecordClasses())
        for (const CTypeRecord& record : section.records)
            if (record.HasName())
                if (const CString* name = TheTranslationMap().Find(("translate" + record.Name()).c_str()))
                    names.emplace_back(name->c_str());
    ParDatabase().Clear();
    ASSERT_GT(names.size(), 100u);
    ASSERT_NE(std::find(names.begin(), names.end(), "Headquarters"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "Harvester"), names.end());

    for (const auto& [w, h] : {std::pair{640, 480}, {1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        Open(w, h, 3);
        CTabCtrl* tabs = SidePanelTabs();
        ASSERT_NE(tabs, nullptr);
        // A page of the list pages' size in the side panel's own tab control, showing one name at a time.
        auto* page = new FixtureIconPage;
        page->a.nameInTip = 0;
        ASSERT_EQ(page->Create(tabs, tabs->GetCount(), "Names", "Names"), 1);
        page->Release();
        for (const std::string& name : names) {
            page->ClearItems();
            page->AddItem(CString(name.c_str()), CString(), CString(), CString(), -1, -1);
            ASSERT_EQ(page->nameLabels.size(), 1u);
            const std::string shown = page->nameLabels[0]->GetText();
            const std::vector<std::string> lines = Lines(shown);
            EXPECT_LE(lines.size(), 4u) << name;
            for (const std::string& line : lines)
                EXPECT_LE(DrawnWidthIn(line, 52), page->labelWidth) << name << ": \"" << line << "\"";
            std::istringstream words(name);
            for (std::string word; words >> word;) {
                if (DrawnWidthIn(word, 52) <= page->labelWidth) {
                    EXPECT_NE(shown.find(word), std::string::npos) << name << ": \"" << word << "\" fits whole";
                }
            }
        }
    }
}

// The list window beside a panel along the bottom is tall and narrow: its pages' tabs carry their short captions
// (one letter for a construction vehicle's four pages), so that all of a factory's or a construction vehicle's
// tabs stand whole in the window's width at every size (at 1024 by 768 the last tabs were cut), and a tip over
// each tab names its page.
TEST_F(InterfaceLabels, TheListWindowHoldsItsPagesTabsWholeWithTipsNamingThem)
{
    const InterfaceSwitches savedSettings = InterfaceSettings;
    InterfaceSettings.showTabToolTips = 1;
    for (const auto& [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        SetInterfaceScreenSize(w, h); // as the program does at start: the look set's scale follows it
        ListWindowTabsWhole(w, h);
        if (HasFatalFailure())
            break;
    }
    SetInterfaceScreenSize(640, 480);
    InterfaceSettings = savedSettings;
}

void InterfaceLabels::ListWindowTabsWhole(int32_t w, int32_t h)
{
    Open(w, h, 1);
    CGameInterface::ShowListPanel(1);
    auto* list = dynamic_cast<CListWindow*>(CGameInterface::GetWindow(3));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetRect().Height(), list->GetRect().Width());
    CBuilding factory, shipyard, combined;
    factory.buildingType = 1;
    shipyard.buildingType = kShipyard;
    combined.buildingType = kCombinedFactory;
    CBuilderVehicle vehicle;
    const struct
    {
        const char* what;
        std::function<void()> show;
        std::vector<std::string> captions, tips;
    } contents[] = {
        {"factory", [&] { list->ShowFactory(&factory); }, {"Lnd", "Air"}, {"Land units", "Air units"}},
        {"shipyard", [&] { list->ShowFactory(&shipyard); }, {"Wtr"}, {"Water units"}},
        {"combined", [&] { list->ShowFactory(&combined); }, {"Mil", "Civ"}, {"Military units", "Civil units"}},
        {"vehicle",
         [&] { list->ShowConstructionVehicle(&vehicle); },
         {"P", "E", "D", "O"},
         {"Production", "Economy", "Defense", "Other"}},
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content.what);
        content.show();
        CTabCtrl* tabs = list->GetTabs();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->GetCount(), int32_t(content.captions.size()));
        const UiRect inside = tabs->GetRect();
        for (int32_t i = 0; i < tabs->GetCount(); ++i) {
            const CTabButton* tab = tabs->GetTab(i);
            const UiRect r = tab->GetRect();
            EXPECT_EQ(std::string(tab->title.c_str()), content.captions[size_t(i)]);
            EXPECT_GE(r.Width(), NeededWidth(content.captions[size_t(i)], 40)) << "the caption whole";
            EXPECT_GE(r.left, inside.left);
            EXPECT_LE(r.right, inside.right) << content.captions[size_t(i)] << " within the window";
            EXPECT_GE(r.top, list->GetRect().top);
            EXPECT_LE(r.right, list->GetRect().right);
            ASSERT_LT(size_t(i), list->tabTips.size());
            ASSERT_NE(list->tabTips[size_t(i)], nullptr);
            const std::string tip = list->tabTips[size_t(i)]->Text().c_str();
            EXPECT_NE(tip.find(content.tips[size_t(i)]), std::string::npos) << tip;
        }
    }
    list->ClearPages();
    CListWindow::ReleaseShared(); // before the objects shown go
    CGameInterface::CloseWindows(0);
}

} // namespace interface_labels_test
