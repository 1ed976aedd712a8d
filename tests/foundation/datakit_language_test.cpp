// Every text key the programs name in their sources has a text in the sample data's language files, so that no
// player ever reads a bare key such as "translateUnknownCommand".
#include "fixtures/child_process.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "gameview/view_text.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "shell/saved_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#ifdef VANTREL_DATAKIT

namespace datakit_language_test {

// Runs datakit's named steps into the scratch folder's "data" and loads the language files it wrote.
::testing::AssertionResult MakeTexts(const TempFolder& scratch, const char* steps,
                                     std::initializer_list<const char*> files, CTranslationMap& texts)
{
    const std::string folder = scratch / "data";
    ChildProcess datakit;
    if (!datakit.Start({VANTREL_DATAKIT, "--only", steps, folder}, {}, scratch / "datakit.log"))
        return ::testing::AssertionFailure() << "datakit did not start";
    if (datakit.Wait(120000) != 0)
        return ::testing::AssertionFailure() << datakit.Output();
    for (const char* file : files) {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(folder + file, bytes))
            return ::testing::AssertionFailure() << "no " << file;
        CMemoryLanguageSource source(bytes.data(), bytes.size());
        if (!LoadLanguageFile(source, texts))
            return ::testing::AssertionFailure() << file << " does not load";
    }
    return ::testing::AssertionSuccess();
}

// Adds the first group of every match of `pattern` in the file's lines. Every pattern here matches a key, so a line
// without "translate" is passed over before the (slow) regular expression sees it.
void AddMatches(const std::filesystem::path& file, const std::regex& pattern, std::set<std::string>& keys)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find("translate") != std::string::npos)
            for (std::sregex_iterator it(line.begin(), line.end(), pattern), end; it != end; ++it)
                keys.insert((*it)[1]);
}

// Keys written as whole literals in the sources (program code, headers and resources). A literal that is joined
// to a name ("translateShortcut" + row) is a prefix, not a key; comments are left out.
std::set<std::string> KeysInSources()
{
    std::set<std::string> keys;
    const std::regex literal("\"(translate[A-Z][A-Za-z0-9_]*)\"(\\)?\\s*\\+)?");
    // Resource scripts name keys bare.
    const std::regex bare("\\b(translate[A-Z][A-Za-z0-9_]*)\\b");
    const std::filesystem::path root(VANTREL_SOURCE_DIR);
    for (const char* folder : {"src", "resources"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                if (const size_t comment = line.find("//"); comment != std::string::npos)
                    line.erase(comment);
                if (line.find("translate") == std::string::npos)
                    continue; // no key here: the regular expressions are slow
                if (folder == std::string("resources")) {
                    for (std::sregex_iterator it(line.begin(), line.end(), bare), end; it != end; ++it)
                        keys.insert((*it)[1]);
                    continue;
                }
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                    if (!(*it)[2].matched)
                        keys.insert((*it)[1]);
            }
        }
    return keys;
}

// A building's command panel names its entries by label: "translateCommand" and the label, and the label's
// description, "translateCommand", the label and "Description". Every other capitalised word there is a label.
std::set<std::string> BuildingCommandKeys()
{
    std::set<std::string> keys;
    const std::regex label("\"([A-Z][A-Za-z]+)\"");
    std::ifstream in(std::filesystem::path(VANTREL_SOURCE_DIR) / "src" / "buildings" / "building_commands.cpp");
    std::string line;
    while (std::getline(in, line)) {
        if (const size_t comment = line.find("//"); comment != std::string::npos)
            line.erase(comment);
        for (std::sregex_iterator it(line.begin(), line.end(), label), end; it != end; ++it)
            if ((*it)[1] != "Description") {
                keys.insert("translateCommand" + (*it)[1].str());
                keys.insert("translateCommand" + (*it)[1].str() + "Description");
            }
    }
    return keys;
}

// The kit's levels store their names as keys, and the interface bar shows them as world names.
std::set<std::string> LevelNameKeys()
{
    std::set<std::string> keys;
    AddMatches(std::filesystem::path(VANTREL_SOURCE_DIR) / "tools" / "datakit" / "levels.cpp",
               std::regex("\"(translate[A-Z][A-Za-z0-9_]*)\""), keys);
    return keys;
}

TEST(DatakitLanguage, EveryKeyTheProgramsNameHasAText)
{
    TempFolder scratch;
    CTranslationMap texts;
    ASSERT_TRUE(MakeTexts(scratch, "language,setup", {"/Language/English.lan", "/Language/Setup.lan"}, texts));

    std::set<std::string> keys = KeysInSources();
    ASSERT_GT(keys.size(), 200u) << "the scan of the sources found too few keys";
    const std::set<std::string> levelNames = LevelNameKeys();
    EXPECT_TRUE(levelNames.count("translateLevelOutpost")) << "the scan of the levels found no names";
    keys.insert(levelNames.begin(), levelNames.end());
    const std::set<std::string> commands = BuildingCommandKeys();
    EXPECT_TRUE(commands.count("translateCommandSetDestinationDescription")) << "the scan found no command labels";
    keys.insert(commands.begin(), commands.end());
    EXPECT_TRUE(keys.count("translateUnknownCommand"));
    EXPECT_FALSE(keys.count("translateShortcut")) << "a prefix, not a key";
    std::string missing;
    for (const std::string& key : keys) {
        const CString* text = texts.Find(key.c_str());
        if (!text || text->IsEmpty())
            missing += key + "\n";
    }
    EXPECT_EQ(missing, "") << "keys without a text in the sample data";
    ASSERT_NE(texts.Find("translateShortcutCameraZoomIn"), nullptr);
    EXPECT_STREQ(texts.Find("translateShortcutCameraZoomIn")->c_str(), "Camera zoom in");
    EXPECT_STREQ(texts.Find("translateShortcutBuildSDIDefence")->c_str(), "Build SDI defence");
    EXPECT_STREQ(texts.Find("translateShortcutCreateGroup10")->c_str(), "Create group 10");
    EXPECT_STREQ(texts.Find("translateShortcutBuildHeadquater")->c_str(), "Build headquarters");
    // The Keyboard page names keys as they are printed on them, not by the input system's words.
    const std::pair<const char*, const char*> keyNames[] = {
        {"translateKeyLMENU", "Alt"},
        {"translateKeyPRIOR", "Page Up"},
        {"translateKeyNEXT", "Page Down"},
        {"translateKeyF2", "F2"},
        {"translateKeyA", "A"},
        {"translateKeyNUMPADENTER", "Num Enter"},
        {"translateKeyBACK", "Backspace"},
        {"translateKeyCAPITAL", "Caps Lock"},
        {"translateKeyKANA", "KANA"},
    };
    for (const auto& [key, name] : keyNames) {
        ASSERT_NE(texts.Find(key), nullptr) << key;
        EXPECT_STREQ(texts.Find(key)->c_str(), name) << key;
    }
}

// The panels, the list window and the tool-tips show a type as "translate" + its record's name, a design's name
// ends with "translateShort" + the name of its first equipment's section head: the sample data names them all.
TEST(DatakitLanguage, EveryVehicleBuildingAndEquipmentTypeHasAName)
{
    TempFolder scratch;
    CTranslationMap texts;
    ASSERT_TRUE(MakeTexts(scratch, "language,parameters", {"/Language/English.lan"}, texts));
    std::vector<uint8_t> text;
    ASSERT_TRUE(plat::ReadWholeFile(scratch / "data" + "/Parameters/VANTREL.txt", text));
    CParDatabase database;
    ParSourceResult result;
    ASSERT_TRUE(CompileParSource(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), "sample",
                                 database, result));

    std::string missing;
    int named = 0;
    for (const CRecordClass& records : database.RecordClasses())
        for (size_t i = 0; i < records.records.size(); ++i) {
            const CTypeRecord& record = records.records[i];
            const uint32_t classId = uint32_t(record.Word(0));
            const bool active = (classId & 0x101) == 0x101, equipment = (classId & 0xFF) == 0x02;
            if ((records.category >= 7 && records.category <= 10) || !record.HasName() || !(active || equipment))
                continue;
            ++named;
            const CString* name = texts.Find(("translate" + record.Name()).c_str());
            if (name == nullptr || name->IsEmpty())
                missing += record.Name() + "\n";
            if (equipment && i == 0 && texts.Find(("translateShort" + record.Name()).c_str()) == nullptr)
                missing += "Short" + record.Name() + "\n";
            // A vehicle that goes only by air (terrain times: 31 and 32 ground, 35 water, 37 air) is not called
            // by a ground vehicle's word.
            const bool fliesOnly = (classId & 0xC00101) == 0xC00101 && record.Word(37) > 0 && record.Word(31) == 0 &&
                                   record.Word(32) == 0 && record.Word(35) == 0;
            if (fliesOnly && name != nullptr)
                for (const char* ground : {"truck", "Truck", "tank", "Tank", "lorry", "Lorry"})
                    if (std::string(name->c_str()).find(ground) != std::string::npos)
                        missing += record.Name() + " flies but is a " + ground + "\n";
        }
    EXPECT_GT(named, 50) << "the sample database holds its vehicles, buildings and equipment";
    EXPECT_EQ(missing, "") << "types without a name in the sample data";
    ASSERT_NE(texts.Find("translateAIBuilder"), nullptr);
    EXPECT_STREQ(texts.Find("translateAIBuilder")->c_str(), "Builder");
    EXPECT_STREQ(texts.Find("translateSELBBF")->c_str(), "Factory");
}

// The message window's short texts through the sample English file's own formats: every value lands where the
// format wants it, and no format asks for more values than the view passes.
TEST(DatakitLanguage, TheHudFormatsTakeTheViewsValues)
{
    TempFolder scratch;
    CTranslationMap texts;
    ASSERT_TRUE(MakeTexts(scratch, "language", {"/Language/English.lan"}, texts));
    const char* keys[] = {"translateWindFormat",      "translateWindDirectionS",  "translateWindDirectionSW",
                          "translateWindDirectionW",  "translateWindDirectionNW", "translateWindDirectionN",
                          "translateWindDirectionNE", "translateWindDirectionE",  "translateWindDirectionSE",
                          "translateClockTimeAM",     "translateClockTimePM"};
    for (const char* key : keys) {
        ASSERT_NE(texts.Find(key), nullptr) << key;
        TheTranslationMap().Set(key, *texts.Find(key));
    }
    EXPECT_EQ(FormatWindText(7, -2, 1), "Wind 7 NE");
    EXPECT_EQ(FormatWindText(12, 0, -1), "Wind 12 S");
    EXPECT_EQ(FormatWindText(3, 1, 1), "Wind 3 NW");
    EXPECT_EQ(FormatClockText(0, 0), "0:00 AM");
    EXPECT_EQ(FormatClockText(9, 5), "9:05 AM");
    EXPECT_EQ(FormatClockText(12, 0), "12:00 PM");
    EXPECT_EQ(FormatClockText(23, 50), "11:50 PM");
    const struct
    {
        const char* key;
        int32_t value;
        const char* shown;
    } counts[] = {
        {"translateEndMissionQuestionGoodResources", 250, "End the mission? You take 250 resources along."},
        {"translateEndMissionQuestionResourcesNotSecure", 40,
         "End the mission? 40 resources are not secured and will be lost."},
        {"translateBuildingCopulaMoneyShort", 1200, "$1200"},
    };
    for (const auto& c : counts) {
        ASSERT_NE(texts.Find(c.key), nullptr) << c.key;
        EXPECT_EQ(FormatViewValues(texts.Find(c.key)->c_str(), {c.value}), c.shown);
    }
    // The default name of a save: the play time's values come unpadded, so the text must not read as a clock.
    const char* playTimeKeys[] = {"translateSaveLoadMinSecFormat", "translateSaveLoadHourMinSecFormat"};
    for (const char* key : playTimeKeys) {
        ASSERT_NE(texts.Find(key), nullptr) << key;
        TheTranslationMap().Set(key, *texts.Find(key));
    }
    SetTranslateHook(&TranslateFromMapHook);
    EXPECT_STREQ(FormatPlayTime(3 * 1200 + 6 * 20).c_str(), "3 min 6 s");
    EXPECT_STREQ(FormatPlayTime(72000 + 5 * 20).c_str(), "1 h 0 min 5 s");
    SetTranslateHook(&DefaultTranslateHook);
    // Keys stand for themselves again for the other tests.
    for (const char* key : keys)
        TheTranslationMap().Set(key, key);
    for (const char* key : playTimeKeys)
        TheTranslationMap().Set(key, key);
}

// Keys whose texts the programs fill through FormatTranslated, which knows only the "<%N>" placeholders.
std::set<std::string> PlaceholderKeysInSources()
{
    std::set<std::string> keys;
    const std::regex call("FormatTranslated(?:Args)?\\(\\s*\\w+\\s*,\\s*\"(translate[A-Z][A-Za-z0-9_]*)\"");
    const std::filesystem::path root(VANTREL_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src"))
        if (entry.is_regular_file())
            AddMatches(entry.path(), call, keys);
    return keys;
}

// A printf conversion in such a text is shown as it stands (the wait line of a network game read "Waiting for
// %s (%d s)" when a player dropped out), so these texts name their values by "<%N>" alone.
TEST(DatakitLanguage, TextsFilledByPlaceholderUseNoPrintfConversions)
{
    TempFolder scratch;
    CTranslationMap texts;
    ASSERT_TRUE(MakeTexts(scratch, "language", {"/Language/English.lan"}, texts));

    const std::set<std::string> keys = PlaceholderKeysInSources();
    ASSERT_TRUE(keys.count("translateWaitingForPlayer_s_i")) << "the scan found no FormatTranslated call";
    const std::regex placeholder("<%[0-9]+>"), conversion("%[-+ #0-9.]*[a-zA-Z]");
    std::string wrong;
    for (const std::string& key : keys) {
        const CString* text = texts.Find(key.c_str());
        if (!text)
            continue; // a missing text is the first test's finding
        const std::string rest = std::regex_replace(std::string(text->c_str()), placeholder, "");
        if (std::regex_search(rest, conversion))
            wrong += key + ": " + text->c_str() + "\n";
    }
    EXPECT_EQ(wrong, "") << "texts that FormatTranslated would show with their printf conversions";

    // The wait line as a dropped player's machine shows it, through the sample text.
    TheTranslationMap().Set("translateWaitingForPlayer_s_i", *texts.Find("translateWaitingForPlayer_s_i"));
    TheTranslationMap().Set("translateWaitingForInitialisation_i", *texts.Find("translateWaitingForInitialisation_i"));
    SetTranslateHook(&TranslateFromMapHook);
    CString line;
    FormatTranslated(line, "translateWaitingForPlayer_s_i", "<0x00ff0000>", "Bea", "41",
                     static_cast<const char*>(nullptr));
    EXPECT_STREQ(line.c_str(), "Waiting for <0x00ff0000>Bea<*> (41 s)");
    FormatTranslated(line, "translateWaitingForInitialisation_i", "170", static_cast<const char*>(nullptr));
    EXPECT_STREQ(line.c_str(), "Waiting for the other players (170 s)");
    SetTranslateHook(&DefaultTranslateHook);
    for (const char* key : {"translateWaitingForPlayer_s_i", "translateWaitingForInitialisation_i"})
        TheTranslationMap().Set(key, key);
}

} // namespace datakit_language_test

#endif
