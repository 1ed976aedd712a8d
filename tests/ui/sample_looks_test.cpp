// The sample look set as a player meets it: the check box and the pointer.
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "scene/texture/texture_file.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sample_looks_test {

class SampleLooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string out = testing::TempDir() + "vantrel_sample_looks_" + std::to_string(::getpid());
        ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
        ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);
    }
    InterfaceFixture fixture;
};

uint32_t SampleLooksAlpha(const CTextureImage& image, int32_t x, int32_t y)
{
    return image.Texels()[size_t(y) * size_t(image.width) + size_t(x)] >> 24;
}

// Look 4 is the dialog unit as well as the check box: 20 by 20, so that a unit is 2.5 pixels and scales exactly at
// 1024 by 768; everything outside a small box is clear, so it covers no neighbour.
TEST_F(SampleLooks, TheCheckBoxIsASmallBoxInTheDialogUnitLook)
{
    const CScheme* look = GetInterfaceScheme(4);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->width, 20);
    EXPECT_EQ(look->height, 20);
    TextureImageArray frames;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(frames, "Interface\\Frames.tex", counts), 1);
    const CTextureImage& image = *frames[0];
    EXPECT_TRUE(image.HasAlpha()) << "without it the back ends draw the clear texels black";
    for (int32_t key : {0, 8}) { // unchecked, checked
        SCOPED_TRACE(key);
        const UiRect box = look->GetPartRect(key, 0);
        EXPECT_LE(box.Width(), 20);
        EXPECT_LE(box.Height(), 20);
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                ASSERT_EQ(SampleLooksAlpha(image, x, y), 255u) << x << "," << y;
        for (int32_t part = 1; part < 9; ++part) {
            const UiRect r = look->GetPartRect(key, part);
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    ASSERT_EQ(SampleLooksAlpha(image, x, y), 0u) << "part " << part << " at " << x << "," << y;
        }
    }
    EXPECT_NE(look->GetPartRect(0, 0).left, look->GetPartRect(8, 0).left); // the checked box looks different
}

// The look is far taller than a dialog's row of check boxes, so each box's look reaches into its neighbours'
// rows: a click on a row, on the box or on its label, changes that row's box alone.
TEST_F(SampleLooks, AClickOnACheckBoxsRowChangesThatBoxAlone)
{
    auto* dialog = new CDialog;
    ASSERT_EQ(dialog->Create(0x10400001, UiRect{0, 0, 400, 300}, nullptr), 1);
    ASSERT_EQ(dialog->Run(RecordingProc, 0, 0, 0), 1);
    dialog->Release();
    // Rows as the options dialog lays them out: 15 pixels high, one pixel shared with the next.
    std::vector<CButton*> boxes;
    for (int32_t row = 0; row < 4; ++row) {
        auto* box = new CButton;
        const int32_t top = 100 + row * 14;
        ASSERT_EQ(box->Create("Rain", 0x90000003, UiRect{46, top, 177, top + 15}, dialog, 9240 + row, nullptr), 1);
        box->Release();
        boxes.push_back(box);
    }
    auto checked = [&] {
        std::vector<bool> on;
        for (CButton* box : boxes)
            on.push_back(box->IsChecked());
        return on;
    };
    for (size_t row = 0; row < boxes.size(); ++row) {
        const UiRect label = boxes[row]->GetLabel()->GetRect();
        for (const int32_t x : {boxes[row]->GetRect().right - 8, label.left + 10}) {
            std::vector<bool> expected = checked();
            expected[row] = !expected[row];
            DispatchLButtonDown(x, (label.top + label.bottom) / 2, 1);
            DispatchLButtonUp(x, (label.top + label.bottom) / 2, 0);
            EXPECT_EQ(checked(), expected) << "row " << row << " at x " << x;
        }
    }
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
}

// The close buttons (look 45) are made with no text, so their centre must carry a mark: the plain frame's centre
// left an empty square. The mark is a cross, so the middle and the diagonals differ from the ground at the
// centre's corner and the middle of its edge does not; the looks keep their size.
TEST_F(SampleLooks, TheCloseButtonsCentreShowsACross)
{
    TextureImageArray frames;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(frames, "Interface\\Frames.tex", counts), 1);
    const CTextureImage& image = *frames[0];
    auto texel = [&](int32_t x, int32_t y) { return image.Texels()[size_t(y) * size_t(image.width) + size_t(x)]; };
    for (const char* set : {"Interface\\Standard.dat", "Interface\\Game.dat"}) {
        SCOPED_TRACE(set);
        ASSERT_EQ(LoadInterfaceData(set), 1);
        const CScheme* look = GetInterfaceScheme(45);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->height, 24) << "a fixed height, taken from the centre";
        for (int32_t key : {0, 2, 4}) { // plain, highlighted, pressed
            SCOPED_TRACE(key);
            const UiRect c = look->GetPartRect(key, 0);
            ASSERT_GE(c.Width(), 8);
            ASSERT_GE(c.Height(), 8);
            const uint32_t ground = texel(c.left, c.top);
            EXPECT_NE(texel(c.left + c.Width() / 2, c.top + c.Height() / 2), ground) << "the crossing";
            EXPECT_NE(texel(c.left + c.Width() / 4, c.top + c.Height() / 4), ground) << "a diagonal";
            EXPECT_NE(texel(c.right - 1 - c.Width() / 4, c.top + c.Height() / 4), ground) << "the other diagonal";
            EXPECT_EQ(texel(c.left + c.Width() / 2, c.top + 1), ground) << "no mark between the arms";
        }
    }
}

// Relative luminance of a colour's red, green and blue channels, for the contrast ratio of two colours.
double SampleLooksLuminance(uint32_t r, uint32_t g, uint32_t b)
{
    auto linear = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double SampleLooksContrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The results screen writes each side's numbers in its colour (look 50, the state of the colour field) over the
// bars (look 17, the filled part look 18). A number must read about as well where the bar is filled as where it is
// empty: on a bright fill the light colours vanished. The fill must still show against the empty part.
TEST_F(SampleLooks, ASidesNumberReadsOnTheFilledPartOfAResultsBarAsOnTheEmptyPart)
{
    TextureImageArray frames;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(frames, "Interface\\Frames.tex", counts), 1);
    const CTextureImage& image = *frames[0];
    auto luminance = [&](int32_t x, int32_t y) { // texels are 0xAARRGGBB
        const uint32_t t = image.Texels()[size_t(y) * size_t(image.width) + size_t(x)];
        return SampleLooksLuminance(t >> 16 & 0xFF, t >> 8 & 0xFF, t & 0xFF);
    };
    const CScheme* bar = GetInterfaceScheme(17);
    const CScheme* fill = GetInterfaceScheme(18);
    const CScheme* numbers = GetInterfaceScheme(50);
    ASSERT_TRUE(bar && fill && numbers);
    const UiRect empty = bar->GetPartRect(0, 0);
    const UiRect filled = fill->GetPartRect(0, 0);
    ASSERT_GT(empty.Height(), 0);
    ASSERT_GE(filled.Height(), 4);
    const double emptyLight = luminance(empty.left + empty.Width() / 2, empty.top + empty.Height() / 2);
    double brightest = 0;
    for (int32_t y = filled.top; y < filled.bottom; ++y)
        brightest = std::max(brightest, luminance(filled.left, y));
    EXPECT_GE(SampleLooksContrast(brightest, emptyLight), 3.0) << "the filled part shows";
    int32_t sides = 0;
    for (int32_t colour = 0; colour < 64; ++colour) {
        const CSchemeState* state = numbers->GetState((colour + 1) << 8);
        if (!state || state == numbers->GetState(0))
            continue;
        ++sides;
        const uint32_t c = state->TextColour(); // text colours are 0xAABBGGRR
        const double text = SampleLooksLuminance(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
        const double onEmpty = SampleLooksContrast(text, emptyLight);
        // The middle half of the fill's rows, where the digits stand.
        double onFilled = 1e9;
        for (int32_t y = filled.top + filled.Height() / 4; y < filled.bottom - filled.Height() / 4; ++y)
            onFilled = std::min(onFilled, SampleLooksContrast(text, luminance(filled.left + filled.Width() / 2, y)));
        EXPECT_GE(onFilled, 0.7 * onEmpty) << "colour " << colour << " (0x" << std::hex << c << ")";
    }
    EXPECT_GE(sides, 8) << "a state for every side's colour";
}

// The cursor cell is drawn from the pointer position, so the click lands on the cell's top-left corner: the
// arrow's tip (its texel farthest from the arrow's middle, clearly farther than any other end) must be there, in
// every cell of every frame. A shape with two ends as far out, like a triangle pointing sideways, has no tip.
TEST_F(SampleLooks, ThePointersTipIsWhereItClicks)
{
    TextureImageArray frames;
    int32_t counts[3];
    ASSERT_EQ(LoadTextureFile(frames, "Interface\\Cursor.tex", counts), 1);
    ASSERT_FALSE(frames.empty());
    for (size_t f = 0; f < frames.size(); ++f)
        for (int32_t cell = 0; cell < 4; ++cell) {
            SCOPED_TRACE(testing::Message() << "frame " << f << " cell " << cell);
            const CTextureImage& image = *frames[f];
            const int32_t ox = (cell % 2) * 32, oy = (cell / 2) * 32;
            double sx = 0, sy = 0;
            int count = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    if (SampleLooksAlpha(image, ox + x, oy + y) != 0) {
                        sx += x;
                        sy += y;
                        ++count;
                    }
            ASSERT_GT(count, 20);
            const double cx = sx / count, cy = sy / count;
            double farthest = -1;
            int32_t tipX = 0, tipY = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    if (SampleLooksAlpha(image, ox + x, oy + y) != 0 && std::hypot(x - cx, y - cy) > farthest) {
                        farthest = std::hypot(x - cx, y - cy);
                        tipX = x;
                        tipY = y;
                    }
            EXPECT_LE(tipX, 2);
            EXPECT_LE(tipY, 2);
            for (int32_t y = 0; y < 32; ++y) {
                for (int32_t x = 0; x < 32; ++x) {
                    if (SampleLooksAlpha(image, ox + x, oy + y) != 0 &&
                        std::max(std::abs(x - tipX), std::abs(y - tipY)) > 3) {
                        ASSERT_LT(std::hypot(x - cx, y - cy), farthest - 1) << "a second end at " << x << "," << y;
                    }
                }
            }
        }
}

} // namespace sample_looks_test
