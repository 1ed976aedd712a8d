// Interface data files: the type word check, the tables, numbers that name nothing the file brought, the
// font caches, and the sample look set that datakit writes.
#include "fixtures/child_process.h"
#include "fixtures/interface_fixture.h"
#include "fixtures/mounted_file.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "platform/file.h"
#include "platform/log.h"
#include "scene/texture/texture.h"
#include "scene/texture/texture_file_writer.h"
#include "test_window.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/window.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace interface_tables_test {

class PlainWindow : public CWindow
{
public:
    int32_t closed = 0;
    int32_t Close() override
    {
        ++closed;
        return 1;
    }
};

std::string MountSpec(const std::string& name, const InterfaceDataSpec& spec)
{
    MountLookSet(name, spec);
    return "Interface\\" + name + ".dat";
}

TEST(InterfaceTables, LoadsTheTablesAndRefusesOtherTypeWords)
{
    InterfaceFixture fixture;
    ASSERT_TRUE(fixture.LoadTestLookSet());
    EXPECT_EQ(InterfaceTables.textures.size(), 1u);
    EXPECT_EQ(InterfaceTables.fonts.size(), 1u);
    EXPECT_FALSE(InterfaceTables.glyphPages.empty());
    ASSERT_NE(GetInterfaceScheme(kTestFrameScheme), nullptr);
    EXPECT_EQ(GetInterfaceScheme(kTestFrameScheme)->width, -8);
    EXPECT_EQ(GetInterfaceScheme(99), nullptr);
    EXPECT_EQ(GetInterfaceFont(1), nullptr);
    EXPECT_EQ(GetInterfaceTexture(-1), nullptr);

    // A level file under an interface name is refused before anything is closed.
    auto* window = new PlainWindow;
    AddTopLevelWindow(window);
    DataFileHeader header;
    header.tag = kTagLevel;
    header.flags = MakeHeaderFlags(false, false, "", kTagLevel, false);
    auto bytes = EncodeDataFileHeader(header);
    const auto content = EncodeInterfaceContent(MakeTestLookSet());
    bytes.insert(bytes.end(), content.begin(), content.end());
    MountTestFile("Interface\\NotUi.dat", bytes);
    EXPECT_EQ(LoadInterfaceData("Interface\\NotUi.dat"), 0);
    EXPECT_EQ(LoadInterfaceData("Interface\\Missing.dat"), 0);
    EXPECT_EQ(window->closed, 0);
    EXPECT_EQ(TopLevelWindows().size(), 1u);
    EXPECT_EQ(InterfaceTables.fonts.size(), 1u);

    // A good load removes every window first.
    ASSERT_TRUE(fixture.LoadTestLookSet());
    EXPECT_EQ(window->closed, 1);
    EXPECT_TRUE(TopLevelWindows().empty());
    window->Release();
}

TEST(InterfaceTables, SoundsKeepTheirSlotsAndLaterSchemesWin)
{
    InterfaceFixture fixture;
    InterfaceDataSpec spec = MakeTestLookSet();
    spec.sounds = {"NoSuchSound", "NorThisOne"};
    InterfaceSchemeSpec again = spec.schemes[0];
    again.flags = kSchemeFixedWidth;
    spec.schemes.push_back(again);
    ASSERT_EQ(LoadInterfaceData(MountSpec("UiSounds", spec).c_str()), 1);
    EXPECT_EQ(InterfaceTables.sounds.size(), 2u);
    EXPECT_EQ(GetInterfaceSound(1), InterfaceTables.sounds[1]);
    // the fixed-width flag adds horizontal stretching and the width comes from state 0 times the scale
    const CScheme* scheme = GetInterfaceScheme(kTestFrameScheme);
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->flags, kSchemeFixedWidth | kSchemeStretchX);
    EXPECT_EQ(scheme->width, 16);
}

// A scheme whose texture or font number names nothing the file brought loads: that part is drawn without a
// texture and that state shows no text, and the load says so.
TEST(InterfaceTables, NumbersThatNameNothingLoadAndAnswerNone)
{
    InterfaceFixture fixture;
    InterfaceDataSpec spec = MakeTestLookSet();
    spec.schemes[0].states[0].codes[3] = 7;
    spec.schemes[1].states[0].properties[0] = 5;
    static std::string log;
    log.clear();
    plat::SetLogSink([](const char* line) { log += line; });
    const int32_t loaded = LoadInterfaceData(MountSpec("UiDangling", spec).c_str());
    plat::SetLogSink(nullptr);
    ASSERT_EQ(loaded, 1) << log;
    EXPECT_NE(log.find("scheme 0 state 0 part 3 names texture 7 of 1"), std::string::npos) << log;
    EXPECT_NE(log.find("scheme 1 state 0 names font 5 of 1"), std::string::npos) << log;

    const CScheme* frame = GetInterfaceScheme(kTestFrameScheme);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPartTexture(0, 3), nullptr);
    EXPECT_NE(frame->GetPartTexture(0, 0), nullptr);
    TestWindow framed;
    ASSERT_EQ(framed.Create(UiRect{0, 0, 40, 40}, GetInterfaceScheme(kTestFrameScheme)), 1);
    framed.UpdateLook();
    ASSERT_FALSE(framed.Looks().empty());
    size_t untextured = 0;
    for (const auto& piece : framed.Looks()[0]->framePieces)
        untextured += piece->GetTexture() == nullptr;
    EXPECT_GT(untextured, 0u) << "the left border has no texture";
    EXPECT_LT(untextured, framed.Looks()[0]->framePieces.size()) << "the other parts keep theirs";

    TestWindow text;
    text.SetCaption("Hello");
    ASSERT_EQ(text.Create(UiRect{0, 0, 80, 20}, GetInterfaceScheme(kTestTextScheme)), 1);
    text.UpdateLook();
    ASSERT_FALSE(text.Looks().empty());
    EXPECT_TRUE(text.Looks()[0]->glyphPieces.empty()) << "a state without a font shows no text";
    ReleaseInterfaceData();
}

TEST(InterfaceTables, AMissingStateOrTextureOrACutFileRefusesTheFile)
{
    InterfaceFixture fixture;
    struct Case
    {
        const char* name;
        void (*spoil)(InterfaceDataSpec&);
    } cases[] = {
        {"UiNoState0", [](InterfaceDataSpec& s) { s.schemes[1].states[0].key = 9; }},
        {"UiMissingTexture", [](InterfaceDataSpec& s) { s.textures.push_back("NeverWritten"); }},
        {"UiCutShort", [](InterfaceDataSpec& s) { s.schemes[0].states[0].properties.assign(3, 0); }},
    };
    for (const Case& c : cases) {
        InterfaceDataSpec spec = MakeTestLookSet();
        c.spoil(spec);
        MountLookSet(c.name, MakeTestLookSet());
        MountTestFile(std::string("Interface\\") + c.name + ".dat", EncodeInterfaceDataFile(spec));
        // A missing texture falls back to the default texture; without that one too the load must fail. Whatever
        // another test mounted, this case runs without it (and puts it back).
        std::unique_ptr<CFileEntry> defaultTexture;
        if (std::string(c.name) == "UiMissingTexture") {
            CFileEntry entry;
            if (CFileSystem::Global().FindFile("Textures\\Default.tex", entry)) {
                defaultTexture = std::make_unique<CFileEntry>(entry);
                CFileSystem::Global().RemoveEntry("Textures\\Default.tex");
            }
            // A default texture an earlier test loaded stays registered while the kept list holds it.
            PurgeKeptTextures();
        }
        if (std::string(c.name) == "UiCutShort") {
            // The same bytes cut in the middle of the scheme list.
            auto bytes = EncodeInterfaceDataFile(spec);
            ASSERT_GT(bytes.size(), 40u);
            bytes.erase(bytes.end() - 40, bytes.end());
            MountTestFile("Interface\\UiCutShort.dat", bytes);
        }
        EXPECT_EQ(LoadInterfaceData((std::string("Interface\\") + c.name + ".dat").c_str()), 0) << c.name;
        if (defaultTexture)
            CFileSystem::Global().SetEntry("Textures\\Default.tex", *defaultTexture);
    }
}

// With the default texture present a texture the file names but nobody wrote is drawn with the default one.
TEST(InterfaceTables, AMissingTextureTakesTheDefaultOneWhenThereIsOne)
{
    InterfaceFixture fixture;
    InterfaceDataSpec spec = MakeTestLookSet();
    MountLookSet("UiFallback", spec);
    spec.textures.push_back("NeverWrittenEither");
    TextureFileImage image;
    image.width = image.height = 8;
    image.texels.assign(64, 0xFF808080u);
    CFileEntry before;
    const bool hadDefault = CFileSystem::Global().FindFile("Textures\\Default.tex", before) != nullptr;
    // An earlier test that looked up a missing texture without the default file (a dialog's picture, say) leaves
    // an imageless default registered in the kept list, which only a frame purges; it would stand in for the file.
    PurgeKeptTextures();
    ASSERT_EQ(FindTextureIndex(kDefaultTextureName), -1) << "an earlier test still holds the default texture";
    MountTestFile("Textures\\Default.tex", WriteTextureFileBytes(image));
    MountTestFile("Interface\\UiFallback.dat", EncodeInterfaceDataFile(spec));
    EXPECT_EQ(LoadInterfaceData("Interface\\UiFallback.dat"), 1);
    EXPECT_EQ(InterfaceTables.textures.size(), 2u);
    ReleaseInterfaceData();
    // Nor does this test leave its default texture behind for the next.
    PurgeKeptTextures();
    if (hadDefault)
        CFileSystem::Global().SetEntry("Textures\\Default.tex", before);
    else
        CFileSystem::Global().RemoveEntry("Textures\\Default.tex");
}

// The tables' scale: the screen over the file's design size, times the file's own factor; a design size that is
// not positive keeps the factor as it stands.
TEST(InterfaceTables, TheScaleIsTheScreenOverTheDesignSizeTimesTheFilesFactor)
{
    InterfaceFixture fixture;
    struct Case
    {
        int32_t screenWidth, screenHeight;
        int16_t designWidth, designHeight;
        float fileX, fileY;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {640, 480, 640, 480, 1.0f, 1.0f, 1.0f, 1.0f},
        {1024, 768, 640, 480, 1.0f, 1.0f, 1.6f, 1.6f},
        {800, 600, 400, 300, 0.5f, 2.0f, 1.0f, 4.0f},
        {1280, 1024, 640, 480, 1.0f, 1.0f, 2.0f, 1024.0f / 480.0f},
        {1024, 768, 0, 0, 1.25f, 0.75f, 1.25f, 0.75f},
        {1024, 768, -32768, -1, 1.5f, 0.5f, 1.5f, 0.5f},
    };
    const int32_t savedWidth = InterfaceTables.screenWidth, savedHeight = InterfaceTables.screenHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " over " << c.designWidth << "x"
                                        << c.designHeight);
        InterfaceTables.screenWidth = c.screenWidth;
        InterfaceTables.screenHeight = c.screenHeight;
        InterfaceDataSpec spec = MakeTestLookSet();
        spec.designWidth = c.designWidth;
        spec.designHeight = c.designHeight;
        spec.scaleX = c.fileX;
        spec.scaleY = c.fileY;
        ASSERT_EQ(LoadInterfaceData(MountSpec("UiScale", spec).c_str()), 1);
        EXPECT_FLOAT_EQ(InterfaceTables.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(InterfaceTables.scaleY, c.scaleY);
    }
    InterfaceTables.screenWidth = savedWidth;
    InterfaceTables.screenHeight = savedHeight;
}

TEST(PackedRecords, WalkStaysInsideTheTable)
{
    const std::vector<uint32_t> table = {0, 0, 0u << 16 | 3, 1, 2, 3, 1u << 16 | 1, 42, 5u << 16 | 0, kPropertyEnd};
    int32_t length = -1;
    const uint32_t* record = FindPackedRecord(table, 1, &length);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 42u);
    EXPECT_EQ(length, 1);
    EXPECT_NE(FindPackedRecord(table, 0), nullptr);
    EXPECT_NE(FindPackedRecord(table, 5), nullptr);
    EXPECT_EQ(FindPackedRecord(table, 3), nullptr);
    EXPECT_EQ(FindPackedRecord(table, 6), nullptr);
    // A length that runs past the table, and a table without its end word.
    EXPECT_EQ(FindPackedRecord({0, 0, 0u << 16 | 200, 1}, 0), nullptr);
    EXPECT_EQ(FindPackedRecord({0, 0, 0u << 16 | 1, 7}, 1), nullptr);
    EXPECT_EQ(FindPackedRecord({}, 0), nullptr);
}

TEST(FontCaches, AllFontsAtStartBuildsEachFontOnce)
{
    InterfaceFixture fixture;
    const std::string name = MountSpec("UiCached", MakeTestLookSet());
    const int32_t saved = AllFontsAtStart;
    AllFontsAtStart = 1;
    ASSERT_EQ(ReadInterfaceFonts(name.c_str()), 1);
    EXPECT_TRUE(InterfaceTables.glyphPages.empty()); // the cache took the pages made
    ASSERT_EQ(LoadInterfaceData(name.c_str()), 1);
    ASSERT_EQ(InterfaceTables.fonts.size(), 1u);
    const CBitmapFont* first = InterfaceTables.fonts[0];
    const size_t pages = InterfaceTables.glyphPages.size();
    const int32_t created = CreatedTextureCounter;
    ASSERT_EQ(LoadInterfaceData(name.c_str()), 1);
    EXPECT_EQ(InterfaceTables.fonts[0], first);
    EXPECT_EQ(InterfaceTables.glyphPages.size(), pages);
    EXPECT_EQ(CreatedTextureCounter, created); // no new glyph page
    ReleaseInterfaceData();
    FreeFontCaches();
    EXPECT_EQ(AllFontsAtStart, 0);
    AllFontsAtStart = saved;
}

TEST(SampleData, DatakitLookSetLoads)
{
    const std::string out = testing::TempDir() + "vantrel_ui_datakit_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    InterfaceFixture fixture;
    // Each number the sample schemes take names a texture and font the file brings: the loads tell of none.
    static std::string log;
    log.clear();
    plat::SetLogSink([](const char* line) { log += line; });
    const int32_t game = LoadInterfaceData("Interface\\Game.dat");
    const int32_t standard = LoadInterfaceData("Interface\\Standard.dat");
    plat::SetLogSink(nullptr);
    EXPECT_EQ(game, 1) << log;
    ASSERT_EQ(standard, 1) << log;
    EXPECT_EQ(log.find(" names "), std::string::npos) << log;
    EXPECT_EQ(InterfaceTables.fonts.size(), 4u); // text, bold, fixed, and the smaller face of the box labels
    EXPECT_EQ(InterfaceTables.sounds.size(), 2u);
    // The looks dialogs, controls and menus use by number, and the selection look.
    // Also the tool-tip, animated button and pop-up page looks.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 16, 19, 20, 21})
        EXPECT_NE(GetInterfaceScheme(id), nullptr) << id;
    EXPECT_GT(GetInterfaceScheme(4)->width, 0);
    EXPECT_GT(GetInterfaceScheme(3)->height, 0); // message boxes size their buttons by it
    for (int key = 0; key < 64; ++key)
        EXPECT_NE(GetInterfaceScheme(1)->GetState(key), nullptr) << key; // every menu item state
}

} // namespace

namespace interface_tables_test {

TEST(FontCaches, PreloadFollowsSelectionFiles)
{
    InterfaceFixture fixture;
    const std::string name = MountSpec("UiPreload", MakeTestLookSet());
    const std::string selection = "UiPreload\r\nCursor\r\nCompass\r\n";
    MountTestFile("Interface\\UiPreload.int", std::vector<uint8_t>(selection.begin(), selection.end()));
    const int32_t saved = AllFontsAtStart;
    AllFontsAtStart = 1;
    PreloadInterfaceFonts();
    std::vector<CBitmapFont*>* fonts = nullptr;
    std::vector<CTexture*>* pages = nullptr;
    ASSERT_TRUE(FindCachedFonts("interface\\uipreload.DAT", fonts, pages));
    EXPECT_EQ(fonts->size(), 1u);
    EXPECT_FALSE(pages->empty());
    FreeFontCaches();
    EXPECT_FALSE(FindCachedFonts(name.c_str(), fonts, pages));
    AllFontsAtStart = saved;
}

} // namespace
