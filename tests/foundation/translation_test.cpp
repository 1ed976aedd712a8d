/*
 * Follows translated texts from their source to their use: key and text pairs are written as
 * language file bytes, loaded into a translation map, looked up and filled into placeholders. The
 * global map and the translate hook are shared state, so the fixture resets both around its tests,
 * and the LoadLanguages test, which stands outside the fixture, does so by hand. Other tests cover
 * the text form that people edit, the lantool program that turns it into a language file, and the
 * loading of several files through the global file system.
 */
#include "foundation/file_system.h"
#include "foundation/language_file.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace translation_test {

// Every test starts from an empty map and the map's hook, and leaves the default hook behind.
class TranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TheTranslationMap().Clear();
        SetTranslateHook(TranslateFromMapHook);
    }
    // GoogleTest also calls this after a failed ASSERT, so the global map and hook are reset even
    // when a test stops early.
    void TearDown() override
    {
        TheTranslationMap().Clear();
        SetTranslateHook(DefaultTranslateHook);
    }

    // Feeds the bytes to the loader from memory. Entries are added to what the global map already
    // holds, which lets a test load one file over another.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        CMemoryLanguageSource source(bytes.data(), bytes.size());
        return LoadLanguageFile(source, TheTranslationMap());
    }
};

TEST_F(TranslationTest, FormatTranslatedFillsPlaceholders)
{
    // The first three rows look up this key. The other texts have no entry and are formatted as
    // they stand.
    TheTranslationMap().Set("translateUnits", "Player <%0> has <%1> units");
    // The index may have several digits: <%10> picks the eleventh argument. An index without an
    // argument, even one too large for an integer, gives <null>. A placeholder cut off by the end
    // of the text vanishes from its < on, and a < not followed by % is plain text.
    struct Case
    {
        const char* text;
        std::vector<const char*> args;
        const char* expected;
    } cases[] = {
        {"translateUnits", {"Anna", "12"}, "Player Anna has 12 units"},
        {"translateUnits", {"Anna"}, "Player Anna has <null> units"},
        {"translateUnits", {}, "Player <null> has <null> units"},
        {"a<b", {"x"}, "a<b"},
        {"<%x>", {"x"}, "<%x>"},
        {"<%1x", {"x", "y"}, "<x"},
        {"end <%1", {"x", "y"}, "end "},
        {"end <%", {}, "end "},
        {"end <", {}, "end "},
        {"<<%0>", {"x"}, "<<%0>"},
        {"<%10>", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        {"<%99999999999999999999999>", {"x"}, "<null>"},
        {"<%0><%0>", {"ab"}, "abab"},
    };
    for (const auto& c : cases) {
        CString out;
        FormatTranslatedArgs(out, c.text, c.args.data(), c.args.size());
        EXPECT_STREQ(out.c_str(), c.expected) << c.text;
    }
    CString out;
    // This form takes no argument count; the closing nullptr ends the list and must not be left
    // out.
    FormatTranslated(out, "translateUnits", "Bo", "3", nullptr);
    EXPECT_STREQ(out.c_str(), "Player Bo has 3 units");
    // A null in the middle ends the list.
    const char* args[] = {nullptr, "later"};
    FormatTranslatedArgs(out, "<%1>", args, 2);
    EXPECT_STREQ(out.c_str(), "<null>");
}

TEST_F(TranslationTest, LookupsAddMissingKeysOnlyWhenAsked)
{
    CString out;
    // TryTranslate only looks: a miss empties the output and leaves the count at 0.
    EXPECT_FALSE(TryTranslate(out, "translateNever"));
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_EQ(TheTranslationMap().Count(), 0u);

    // Translate answers a miss with the key and also enters it with itself as the text. The next
    // lookup, in capitals, therefore succeeds and returns the first spelling.
    EXPECT_STREQ(Translate("translateMissing"), "translateMissing");
    EXPECT_TRUE(TryTranslate(out, "TRANSLATEMISSING"));
    EXPECT_STREQ(out.c_str(), "translateMissing");

    // A miss returns false but still enters the key, so the same call in another case returns true
    // the second time.
    EXPECT_FALSE(TranslateFromMap(out, "translateOther"));
    EXPECT_TRUE(TranslateFromMap(out, "translateother"));
    EXPECT_STREQ(out.c_str(), "translateOther");
    EXPECT_STREQ(TranslateKey("translateOTHER").c_str(), "translateOther");
}

TEST_F(TranslationTest, LanguageFilesLoadAndLaterTextsWin)
{
    ASSERT_TRUE(Load(WriteLanguageFile({{"translateYes", "Yes"}, {"translateNo", "No"}})));
    // Keys ignore case, so TRANSLATEYES replaces the text of translateYes instead of adding a
    // pair. That leaves three entries, and the one with an empty text counts as found.
    ASSERT_TRUE(Load(WriteLanguageFile({{"TRANSLATEYES", "Ja"}, {"translateEmpty", ""}})));
    EXPECT_STREQ(Translate("translateyes"), "Ja");
    EXPECT_STREQ(Translate("translateNo"), "No");
    CString out;
    EXPECT_TRUE(TryTranslate(out, "translateEmpty"));
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_EQ(TheTranslationMap().Count(), 3u);
}

TEST_F(TranslationTest, BadAndTruncatedFiles)
{
    auto good = WriteLanguageFile({{"translateA", "A"}, {"translateB", "B"}});

    // The file starts with four magic bytes, L A N 0, then a four-byte version and a four-byte
    // pair count, low byte first. Index 3 is thus the last magic byte, 4 the version and 8 to 11
    // the count.
    auto badMagic = good;
    badMagic[3] = 1;
    EXPECT_FALSE(Load(badMagic));
    auto badVersion = good;
    badVersion[4] = 2;
    EXPECT_FALSE(Load(badVersion));
    EXPECT_FALSE(Load({}));
    EXPECT_EQ(TheTranslationMap().Count(), 0u);

    // Cut inside the second text: the first pair stays, and no empty key is entered for the missing rounds.
    auto cut = good;
    cut.resize(cut.size() - 1);
    cut[8] = 0xFF; // claims about four billion pairs
    cut[9] = cut[10] = cut[11] = 0xFF;
    // Once the magic and version are accepted, running out of data is no failure: the load returns
    // true and keeps the pairs read so far.
    EXPECT_TRUE(Load(cut));
    EXPECT_EQ(TheTranslationMap().Count(), 1u);
    EXPECT_NE(TheTranslationMap().Find("translateA"), nullptr);
    EXPECT_EQ(TheTranslationMap().Find(""), nullptr);

    // A length far beyond the data is refused without allocating it.
    std::vector<uint8_t> huge = {'L', 'A', 'N', 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF};
    // The last four bytes are a length of 0xFFFFFFF0 with nothing behind it. The count of 1 is
    // still translateA from the cut file.
    EXPECT_TRUE(Load(huge));
    EXPECT_EQ(TheTranslationMap().Count(), 1u);
}

TEST(LanguageText, ParsesKeyTextLines)
{
    LanguagePairs pairs;
    std::string error;
    ASSERT_TRUE(ParseLanguageText("# comment\n\ntranslateA = Text with = sign\r\n  translateB=Line\\nbreak\\\\ \n",
                                  pairs, error));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"translateA", "Text with = sign"}));
    EXPECT_EQ(pairs[1].second, "Line\nbreak\\");
    // Lines count from 1, and the first one without = stops the parse with an error.
    EXPECT_FALSE(ParseLanguageText("ok = 1\nno sign here\n", pairs, error));
    EXPECT_EQ(error, "line 2: expected key = text");
    EXPECT_FALSE(ParseLanguageText(" = x", pairs, error));
}

TEST(LanTool, WrittenFileLoads)
{
    // The suite runs from <build>/tests; the tools sit in <build>/tools.
    const std::string binary = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
    // The process id keeps test runs at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("lantool_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(dir / "texts.txt") << "translateHello = Hello <%0>\ntranslateTab = a\\tb\n";
    std::string command = binary + "/tools/lantool " + (dir / "texts.txt").string() + " " +
                          (dir / "English.lan").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "English.lan", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // An output that is not a regular file is refused, not replaced by one.
    ASSERT_EQ(::mkfifo((dir / "fifo.lan").c_str(), 0600), 0);
    std::string refused = binary + "/tools/lantool " + (dir / "texts.txt").string() + " " +
                          (dir / "fifo.lan").string() + " 2>" + (dir / "says.txt").string();
    // Nothing reads from the fifo, so a tool that simply opened it for writing would block here.
    int rc = std::system(refused.c_str());
    // std::system returns a wait status, not the exit code, so it has to be decoded before it is
    // compared with 1.
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.lan"));
    std::ifstream says(dir / "says.txt");
    std::string message((std::istreambuf_iterator<char>(says)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    std::filesystem::remove_all(dir);

    // A map of its own keeps this test away from the global one. The bytes were read into memory
    // before the folder was removed.
    CTranslationMap map;
    CMemoryLanguageSource source(bytes.data(), bytes.size());
    ASSERT_TRUE(LoadLanguageFile(source, map));
    ASSERT_NE(map.Find("translatehello"), nullptr);
    EXPECT_STREQ(map.Find("translateHello")->c_str(), "Hello <%0>");
    EXPECT_STREQ(map.Find("translateTab")->c_str(), "a\tb");
}

} // namespace

namespace translation_test {

// Language files reach the program through its file system: plain ones from a data folder and one written
// compressed under a data-file header into the output folder.
TEST(LoadLanguages, EveryLanguageFileLoadsInSearchOrder)
{
    auto dir = std::filesystem::temp_directory_path() / ("languages_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CFileSystem& fs = CFileSystem::Global();
    const std::string oldOutput = fs.GetOutputFolder();
    TheTranslationMap().Clear();

    // Writes a language file to disk and registers it by hand under Language\, so no folder scan
    // is needed. The captured `fs` is the global file system, so these entries outlive the test
    // unless removed.
    auto plain = [&](const std::string& name, const LanguagePairs& pairs) {
        auto path = dir / name;
        auto bytes = WriteLanguageFile(pairs);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CFileEntry entry;
        entry.source = fs.AddSource("Z:" + path.string(), 1);
        fs.SetEntry("Language\\" + name, entry);
    };
    plain("A.lan", {{"translateShared", "from A"}, {"translateOnlyA", "A"}});
    plain("B.lan", {{"translateShared", "from B"}});
    // Written as a good file first so that it gets an entry; the block below then replaces its
    // contents on disk.
    plain("Broken.lan", {{"translateBroken", "x"}});
    {
        // Not a language file: another magic.
        std::ofstream(dir / "Broken.lan", std::ios::binary) << "NAL";
    }
    fs.SetOutputFolder("Z:" + dir.string());
    {
        CVfsFile writer;
        ASSERT_TRUE(writer.Open("Language\\Packed.lan", kStreamWrite | 0x6000));
        WriteFileHeader(writer, nullptr, "Packed texts", 0, true);
        auto bytes = WriteLanguageFile({{"translatePacked", "unpacked"}});
        writer.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Closing is what registers the written file, so it must happen before the search below.
        ASSERT_TRUE(writer.Close());
    }

    std::vector<std::string> order;
    std::string name;
    // Records the order in which the search returns the files, since the expectations below depend
    // on it. A nonzero FindNext means the end, and the handle is then closed.
    for (int h = fs.FindFirst("Language\\*.lan", name); h >= 0 && !name.empty();) {
        order.push_back(name);
        if (fs.FindNext(h, name) != 0) {
            fs.FindClose(h);
            break;
        }
    }
    ASSERT_EQ(order.size(), 4u);
    size_t a = std::find(order.begin(), order.end(), "Language\\A.lan") - order.begin();
    size_t b = std::find(order.begin(), order.end(), "Language\\B.lan") - order.begin();

    bool lastWasBroken = order.back() == "Language\\Broken.lan";
    // The result is that of the last file in search order: a broken file earlier on does not make
    // it false, nor does it stop the files after it from loading.
    EXPECT_EQ(LoadLanguages(), !lastWasBroken);
    // The later file wins. With A at index 0 and B at 1, a > b is false and the text is "from B".
    EXPECT_STREQ(Translate("TRANSLATESHARED"), a > b ? "from A" : "from B");
    EXPECT_STREQ(Translate("translateOnlyA"), "A");
    EXPECT_STREQ(Translate("translatePacked"), "unpacked");
    EXPECT_EQ(TheTranslationMap().Find("translateBroken"), nullptr);
    // LoadLanguages installed the map as the hook.
    EXPECT_STREQ(TranslateKey("translateOnlyA").c_str(), "A");

    // The global file system outlives this test, so entries that point into the folder are taken
    // out before it is deleted.
    for (const char* n : {"Language\\A.lan", "Language\\B.lan", "Language\\Broken.lan", "Language\\Packed.lan"})
        fs.RemoveEntry(n);
    fs.SetOutputFolder(oldOutput);
    TheTranslationMap().Clear();
    SetTranslateHook(DefaultTranslateHook);
    std::filesystem::remove_all(dir);
}

} // namespace
