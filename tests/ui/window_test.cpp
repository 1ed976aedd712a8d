// The window base: frame looks built from schemes (piece goldens), the look cache, text pieces and their
// colours, drawing order and blinking, placement and the edit-look caret and hit mapping.
#include "fixtures/interface_fixture.h"
#include "render/recording_back_end.h"
#include "scene/texture/texture.h"
#include "test_window.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <gtest/gtest.h>

namespace window_test {

struct PieceGolden
{
    UiRect dest;
    UiRect source; // texture pixels of a 64 by 64 texture
};

UiRect SourceOf(const CImagePiece& piece)
{
    return UiRect{int32_t(piece.tu0 * 64 + 0.5f), int32_t(piece.tv0 * 64 + 0.5f), int32_t(piece.tu1 * 64 + 0.5f),
                  int32_t(piece.tv1 * 64 + 0.5f)};
}

void ExpectPieces(const ImagePieceList& pieces, const std::vector<PieceGolden>& golden, const char* what)
{
    ASSERT_EQ(pieces.size(), golden.size()) << what;
    for (size_t i = 0; i < golden.size(); ++i) {
        EXPECT_EQ(pieces[i]->rect, golden[i].dest) << what << " piece " << i;
        EXPECT_EQ(SourceOf(*pieces[i]), golden[i].source) << what << " piece " << i;
        EXPECT_NE(pieces[i]->GetTexture(), nullptr);
    }
}

class WindowLooks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fixture.LoadTestLookSet()); }

    // Loads a look set whose scheme 0 is the given scheme (the test set's other schemes follow).
    void LoadScheme(uint32_t flags, bool separateCentre)
    {
        InterfaceDataSpec spec = MakeTestLookSet();
        spec.schemes[0].flags = flags;
        if (separateCentre)
            for (auto& state : spec.schemes[0].states) {
                state.rects[0][0] = 32;
                state.rects[0][1] = 32;
                state.rects[0][2] = 40;
                state.rects[0][3] = 40;
            }
        static int n = 0;
        const std::string name = "UiLook" + std::to_string(n++);
        MountLookSet(name, spec);
        ASSERT_EQ(LoadInterfaceData(("Interface\\" + name + ".dat").c_str()), 1);
    }

    CWindowLook& Build(TestWindow& window, const UiRect& rect, int32_t scheme = kTestFrameScheme)
    {
        EXPECT_EQ(window.Create(rect, GetInterfaceScheme(scheme)), 1);
        window.UpdateLook();
        return *window.Looks().front();
    }

    InterfaceFixture fixture;
};

TEST_F(WindowLooks, ContiguousBlockOfExactSizeIsOnePiece)
{
    TestWindow window;
    ExpectPieces(Build(window, {10, 20, 26, 36}).framePieces, {{{10, 20, 26, 36}, {0, 0, 16, 16}}}, "exact");
}

TEST_F(WindowLooks, SeparateCentreLeavesColumnsThatTakeInTheirCorners)
{
    // At its own size no part is tiled or stretched; the centre comes from elsewhere, so nothing joins it, but
    // the corners lie above and below the side edges in the texture and become part of the columns.
    LoadScheme(0, true);
    TestWindow window;
    ExpectPieces(Build(window, {0, 0, 16, 16}).framePieces,
                 {{{4, 4, 12, 12}, {32, 32, 40, 40}},
                  {{0, 0, 4, 16}, {0, 0, 4, 16}},
                  {{12, 0, 16, 16}, {12, 0, 16, 16}},
                  {{4, 0, 12, 4}, {4, 0, 12, 4}},
                  {{4, 12, 12, 16}, {4, 12, 12, 16}}},
                 "separate");
}

TEST_F(WindowLooks, ContiguousBlockTilesInRowsWithItsBorders)
{
    TestWindow window;
    const CWindowLook& look = Build(window, {0, 0, 40, 24});
    std::vector<PieceGolden> golden;
    const int32_t rows[3][4] = {{0, 12, 0, 12}, {12, 20, 4, 12}, {20, 24, 12, 16}}; // dest top, bottom, source
    for (const auto& r : rows) {
        golden.push_back({{0, r[0], 12, r[1]}, {0, r[2], 12, r[3]}});
        for (int x = 12; x < 36; x += 8)
            golden.push_back({{x, r[0], x + 8, r[1]}, {4, r[2], 12, r[3]}});
        golden.push_back({{36, r[0], 40, r[1]}, {12, r[2], 16, r[3]}});
    }
    ExpectPieces(look.framePieces, golden, "tiled");
}

TEST_F(WindowLooks, StretchedCentreTakesInTheCornersOfItsColumns)
{
    LoadScheme(kSchemeStretchX, false);
    TestWindow window;
    ExpectPieces(Build(window, {0, 0, 40, 16}).framePieces,
                 {{{4, 0, 36, 16}, {4, 0, 12, 16}}, {{0, 0, 4, 16}, {0, 0, 4, 16}}, {{36, 0, 40, 16}, {12, 0, 16, 16}}},
                 "stretched");
}

TEST_F(WindowLooks, CreateChecksBordersAndFixedSizes)
{
    TestWindow window;
    EXPECT_EQ(window.Create({0, 0, 7, 20}, GetInterfaceScheme(kTestFrameScheme)), 0); // one pixel too narrow
    EXPECT_EQ(window.Create({0, 0, 8, 8}, GetInterfaceScheme(kTestFrameScheme)), 1);
    UiRect client;
    window.GetClientRect(client);
    EXPECT_EQ(client, (UiRect{4, 4, 4, 4}));
    LoadScheme(kSchemeFixedWidth, false);
    TestWindow fixed;
    EXPECT_EQ(fixed.Create({0, 0, 40, 16}, GetInterfaceScheme(kTestFrameScheme)), 0);
    EXPECT_EQ(fixed.Create({0, 0, 16, 40}, GetInterfaceScheme(kTestFrameScheme)), 1);
}

TEST_F(WindowLooks, WithoutSchemeNothingIsBuiltDrawnOrHit)
{
    TestWindow window, child;
    window.children.push_back(&child);
    ASSERT_EQ(child.Create({0, 0, 20, 20}, GetInterfaceScheme(kTestFrameScheme)), 1);
    ASSERT_EQ(window.Create({0, 0, 20, 20}, nullptr), 1);
    window.UpdateLook();
    EXPECT_TRUE(window.Looks().empty());
    EXPECT_TRUE(child.Looks().empty()); // children are not visited
    EXPECT_EQ(window.HitTest(5, 5), 0);
    window.state = -1;
    window.UpdateLook();
    EXPECT_TRUE(window.IsHidden());
}

TEST_F(WindowLooks, CacheKeepsFourMostRecentLooks)
{
    TestWindow window;
    ASSERT_EQ(window.Create({0, 0, 120, 30}, GetInterfaceScheme(kTestFrameScheme)), 1);
    for (const char* caption : {"one", "two", "three", "four", "five"}) {
        window.SetCaption(caption);
        window.UpdateLook();
    }
    ASSERT_EQ(window.Looks().size(), 4u);
    EXPECT_STREQ(window.Looks().front()->text.c_str(), "five");
    EXPECT_STREQ(window.Looks().back()->text.c_str(), "two");
    const CWindowLook* five = window.Looks().front();
    window.UpdateLook();
    EXPECT_EQ(window.Looks().front(), five); // nothing rebuilt
    window.SetCaption("three");
    const CWindowLook* three = window.Looks()[2];
    window.UpdateLook();
    EXPECT_EQ(window.Looks().front(), three); // moved to the front
    EXPECT_EQ(window.Looks().size(), 4u);
}

TEST_F(WindowLooks, OtherStateRecoloursTheGlyphsAndReusesNothingElse)
{
    TestWindow window;
    ASSERT_EQ(window.Create({0, 0, 120, 30}, GetInterfaceScheme(kTestFrameScheme)), 1);
    window.SetCaption("Hello");
    window.UpdateLook();
    const CWindowLook& normal = *window.Looks().front();
    ASSERT_EQ(normal.glyphPieces.size(), 6u); // the line's separator keeps its place as a space
    EXPECT_EQ(normal.glyphPieces[0]->colour, 0xFFFFFFFFu);
    window.state = 1;
    window.UpdateLook();
    const CWindowLook& red = *window.Looks().front();
    ASSERT_EQ(red.glyphPieces.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(red.glyphPieces[i]->colour, 0xFF0000FFu);
        EXPECT_EQ(red.glyphPieces[i]->rect, window.Looks()[1]->glyphPieces[i]->rect);
    }
    // frame pieces come from the state's own part of the texture
    EXPECT_EQ(SourceOf(*red.framePieces[0]).left, 16);
}

// A text look with elements for states 0 and 1 only, on a window in state 2 (an edit with the focus): every new
// text must still reach the look, drawn with state 0's element, or the screen keeps showing the old text.
TEST_F(WindowLooks, AStateTheLookLacksIsDrawnWithStateZerosElement)
{
    TestWindow window;
    ASSERT_EQ(window.Create({0, 0, 120, 30}, GetInterfaceScheme(kTestTextScheme)), 1);
    window.state = 2;
    window.SetCaption("ab");
    window.UpdateLook();
    ASSERT_FALSE(window.Looks().empty()) << "the window is not drawn at all";
    EXPECT_STREQ(window.Looks().front()->text.c_str(), "ab");
    EXPECT_EQ(window.Looks().front()->state, 2);
    window.SetCaption("abc");
    window.UpdateLook();
    const CWindowLook& typed = *window.Looks().front();
    EXPECT_STREQ(typed.text.c_str(), "abc");
    ASSERT_EQ(typed.glyphPieces.size(), 4u); // three glyphs and the line's separator
    EXPECT_EQ(typed.glyphPieces[0]->colour, 0xFFFFFFFFu) << "state 0's colour";
}

TEST_F(WindowLooks, TagsColourTheWordAndAmpersandUnderlines)
{
    TestWindow window;
    ASSERT_EQ(window.Create({0, 0, 200, 30}, GetInterfaceScheme(kTestTextScheme)), 1);
    window.textFlags = kTextTags | kTextLeft | kTextTop;
    window.SetCaption("<r255><g0><b0>Red<*> &Fine");
    window.UpdateLook();
    const auto& glyphs = window.Looks().front()->glyphPieces;
    // R e d, space, _ F i n e, the separator
    ASSERT_EQ(glyphs.size(), 10u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(glyphs[size_t(i)]->colour, 0xFF0000FFu);
    EXPECT_EQ(glyphs[3]->colour, 0xFFFFFFFFu);
    EXPECT_EQ(glyphs[3]->GetTexture(), nullptr); // a space keeps its place without texture
    const CBitmapFont* font = GetInterfaceFont(0);
    ASSERT_NE(font, nullptr);
    // the underscore comes first, under the F
    const int32_t w = std::max(font->Width('F'), font->Width('_'));
    EXPECT_EQ(glyphs[4]->rect.left, glyphs[3]->rect.left + font->SpaceWidth() + (w - font->Width('_')) / 2);
    EXPECT_EQ(glyphs[5]->rect.left, glyphs[3]->rect.left + font->SpaceWidth() + (w - font->Width('F')) / 2);

    window.SetCaption("a<b");
    window.UpdateLook();
    EXPECT_EQ(window.Looks().front()->glyphPieces.size(), 1u); // the unclosed tag hides the rest, separator too
    window.textFlags |= kTextNoAccelerators;
    window.SetCaption("<<>&");
    window.UpdateLook();
    EXPECT_EQ(window.Looks().front()->glyphPieces.size(), 3u);
}

TEST_F(WindowLooks, EditLookMapsPointsToCharactersAndPlacesTheCaret)
{
    TestWindow window;
    ASSERT_EQ(window.Create({0, 0, 200, 40}, GetInterfaceScheme(kTestFrameScheme)), 1);
    window.textFlags = kTextEdit | kTextLeft | kTextTop;
    window.SetCaption("abc");
    window.caret = 1 | 0u << 10 | 2u << 20; // caret before b, selection a..b
    window.UpdateLook();
    const CWindowLook& look = *window.Looks().front();
    ASSERT_EQ(look.lineRecords.size(), 1u);
    ASSERT_EQ(look.glyphPieces.size(), 4u); // a b c and the trailing separator
    const uint32_t record = look.lineRecords[0];
    EXPECT_EQ(record >> 10 & 0x3FF, 0u);
    EXPECT_EQ(record >> 20 & 0x3FF, 3u);
    EXPECT_TRUE(record & 0x40000000u);
    EXPECT_EQ(record & 0x3FF, 4u);
    ASSERT_TRUE(look.caretPiece);
    EXPECT_EQ(look.caretPiece->rect.left, look.glyphPieces[1]->rect.left);
    EXPECT_EQ(look.caretPiece->blink, 10 << 8);
    ASSERT_EQ(look.selectionPieces.size(), 1u);
    EXPECT_EQ(look.selectionPieces[0]->rect.left, look.glyphPieces[0]->rect.left);
    EXPECT_EQ(look.selectionPieces[0]->rect.right, look.glyphPieces[2]->rect.left);

    const UiRect& b = look.glyphPieces[1]->rect;
    const int32_t y = look.textTop + 2;
    EXPECT_EQ(window.CharFromPoint(b.left, y), 1);
    EXPECT_EQ(window.CharFromPoint(5, y), 0);   // left of the first piece
    EXPECT_EQ(window.CharFromPoint(190, y), 3); // past the last piece
    EXPECT_EQ(window.CharFromPoint(b.left, look.textTop + 30), -1);
    EXPECT_EQ(window.CharFromPoint(300, y), -1);
}

TEST(WindowDrawing, PiecesDrawInOrderAndBlinkEveryElevenDraws)
{
    RecordingBackEnd::Open({});
    CImagePiece piece;
    CTexture* texture = CTexture::Create(8, 8, 1, 128, nullptr);
    piece.SetTexture(texture);
    texture->Release();
    piece.rect = {0, 0, 8, 8};
    piece.blink = 10 << 8;
    std::string pattern;
    for (int i = 0; i < 44; ++i) {
        RecordingBackEnd::ClearLog();
        piece.Draw(0);
        pattern += RecordingBackEnd::CountCalls(RendererSlot::DrawQuad2D) ? '1' : '0';
    }
    // the first phase is one draw short: the counter starts at 0
    EXPECT_EQ(pattern, std::string(10, '1') + std::string(11, '0') + std::string(11, '1') + std::string(11, '0') + "1");
    RecordingBackEnd::ClearLog();
    piece.blink = 0;
    piece.flags = 0;
    piece.Draw(kDrawNear);
    ASSERT_EQ(RecordingBackEnd::Calls().back().slot, RendererSlot::DrawQuad2D);
    EXPECT_FLOAT_EQ(float(RecordingBackEnd::Calls().back().args[9]), 0.0005f);
    RecordingBackEnd::Close();
}

TEST(WindowPlacement, AlignRectTable)
{
    struct Case
    {
        UiRect rect;
        int32_t size[2];
        uint32_t alignment;
        UiRect expected;
        int32_t unchanged;
    } cases[] = {
        {{0, 0, 100, 50}, {20, 10}, 0, {40, 20, 60, 30}, 0},      {{0, 0, 100, 50}, {20, 10}, 4 | 1, {0, 0, 20, 10}, 0},
        {{0, 0, 100, 50}, {20, 10}, 8 | 2, {80, 40, 100, 50}, 0}, {{0, 0, 100, 50}, {0, 0}, 0, {0, 0, 100, 50}, 1},
        {{-5, 0, 0, 10}, {2, 0}, 0, {-3, 0, -1, 10}, 0}, // (-5 + 0 - 2) / 2 rounds towards zero
    };
    for (const Case& c : cases) {
        UiRect r = c.rect;
        EXPECT_EQ(AlignRect(r, c.size, c.alignment), c.unchanged);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(WindowPlacement, MoveByMovesLooksAndChildren)
{
    InterfaceFixture fixture;
    ASSERT_TRUE(fixture.LoadTestLookSet());
    TestWindow window, child;
    window.children.push_back(&child);
    ASSERT_EQ(window.Create({0, 0, 40, 40}, GetInterfaceScheme(kTestFrameScheme)), 1);
    ASSERT_EQ(child.Create({4, 4, 20, 20}, GetInterfaceScheme(kTestFrameScheme)), 1);
    window.UpdateLook();
    ASSERT_FALSE(child.Looks().empty());
    EXPECT_EQ(window.MoveBy(5, 7), 1);
    EXPECT_EQ(window.GetRect(), (UiRect{5, 7, 45, 47}));
    EXPECT_EQ(child.GetRect(), (UiRect{9, 11, 25, 27}));
    EXPECT_EQ(child.Looks().front()->framePieces[0]->rect.left, 9);
    EXPECT_EQ(child.GetTopLevel(), &child); // no parent link in the test window
}

} // namespace

namespace window_test {

TEST(TextureLooks, TilesOfAGridCoverTheWindow)
{
    CTexture* texture = CTexture::Create(64, 64, 2, 128, nullptr);
    TestWindow window;
    ASSERT_EQ(window.Create({10, 10, 110, 60}, nullptr), 1);
    window.BuildTextureLook(texture, 0.0f, 1.0f, 0.0f, 1.0f, 2, 1, 1, 0, 1);
    ASSERT_EQ(window.Looks().size(), 1u);
    const CWindowLook& look = *window.Looks().front();
    EXPECT_EQ(look.state, -1);
    ASSERT_EQ(look.framePieces.size(), 2u);
    EXPECT_EQ(look.framePieces[0]->rect, (UiRect{10, 10, 60, 60}));
    EXPECT_EQ(look.framePieces[1]->rect, (UiRect{60, 10, 110, 60}));
    EXPECT_EQ(look.framePieces[1]->flags, 1 | kPieceAlpha | kPieceUnfiltered);
    EXPECT_FLOAT_EQ(look.framePieces[1]->tu1, 1.0f);
    // the right half only: one tile, the second image
    window.BuildTextureLook(texture, 0.5f, 1.0f, 0.0f, 1.0f, 2, 1, 1, 0, 0);
    ASSERT_EQ(window.Looks().front()->framePieces.size(), 1u);
    EXPECT_EQ(window.Looks().front()->framePieces[0]->flags, 1 | kPieceUnfiltered);
    texture->Release();
}

} // namespace
