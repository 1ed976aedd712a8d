// Scroll bars, sliders and progress bars: track parts, snapping, the 276/277 reports of clicks and drags, line
// steps at the ends, empty ranges, and the template items of every track, list and text-entry control.
#include "fixtures/control_fixture.h"
#include "fixtures/interface_fixture.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scroll_bar_test {

// Places scroll bars, sliders and progress bars in a test dialog and checks their geometry in
// exact pixels. Mouse input is dispatched at screen points; the controls turn it into positions
// and report these to the dialog, whose messages PositionReports filters for the tests. The
// snapping functions are also tested alone, without a dialog. A last test builds the controls from
// a dialog template.
constexpr uint32_t kPixelsVisible = 0x90000000;

// Keeps the order of arrival and takes the position from lparam. The sender is not kept, so a test
// with several controls must know which one it moved.
std::vector<std::pair<uint32_t, int32_t>> PositionReports()
{
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const RecordedMessage& m : RecordedMessages)
        if (m.message == kMsgScrollTrack || m.message == kMsgScrollFinal)
            out.emplace_back(m.message, m.lparam);
    return out;
}

class ScrollBarTest : public ControlDialogTest
{
protected:
    // A horizontal bar at (10, 10)-(110, 26): line parts 4 pixels, client 14-106, thumb 16 wide, travel 76.
    CScrollBar* AddBar(int32_t id = 7)
    {
        auto* bar = new CScrollBar;
        EXPECT_EQ(bar->Create(kPixelsVisible, UiRect{10, 10, 110, 26}, dialog, id, nullptr), 1);
        // The dialog keeps the bar alive after this, so the returned pointer stays usable as long
        // as the dialog holds it.
        bar->Release();
        // One hundred steps over 76 pixels of travel, so neighbouring positions can share a pixel.
        bar->SetRange(0, 100, 1);
        return bar;
    }
    InterfaceFixture fixture;
};

TEST_F(ScrollBarTest, GeometryAndTrackParts)
{
    CScrollBar* bar = AddBar();
    EXPECT_EQ(bar->TrackStart(), 14);
    EXPECT_EQ(bar->ThumbSize(), 16);
    EXPECT_EQ(bar->Travel(), 76);
    // The points sit on both sides of each border: the thumb covers 14 to 29, the page part runs
    // from 30 to 105, and 106 is the first pixel of the line part.
    const std::pair<int32_t, int32_t> atStart[] = {{12, kPartLineBack},     {14, kPartThumb},
                                                   {29, kPartThumb},        {30, kPartPageForward},
                                                   {105, kPartPageForward}, {106, kPartLineForward}};
    for (const auto& [x, part] : atStart)
        EXPECT_EQ(bar->HitPart(x), part) << x;
    ASSERT_EQ(bar->SetPos(50, 1), 1);
    // Half of the 76 pixels of travel; the thumb now covers 52 to 67, so 40 lies before it, 55 on
    // it and 80 after it.
    EXPECT_EQ(bar->ThumbPosition(), 14 + 38);
    EXPECT_EQ(bar->HitPart(40), kPartPageBack);
    EXPECT_EQ(bar->HitPart(55), kPartThumb);
    EXPECT_EQ(bar->HitPart(80), kPartPageForward);
    // The same two points now count as line parts, so the areas beside the thumb step instead of
    // jumping.
    bar->SetStateBits(kScrollPagesAsLines, 1);
    EXPECT_EQ(bar->HitPart(40), kPartLineBack);
    EXPECT_EQ(bar->HitPart(80), kPartLineForward);
    // Moving the control moves its track.
    bar->MoveBy(5, 0);
    EXPECT_EQ(bar->TrackStart(), 19);
    EXPECT_EQ(bar->ThumbPosition(), 19 + 38);
}

TEST(ScrollSnapping, RoundsAndStepsWithinTheRange)
{
    struct Case
    {
        float f;
        int32_t step;
        int32_t position;
    };
    // Without a step the nearest position wins: 50.4 gives 50 and 50.6 gives 51. A step of 1 moves
    // towards the minimum and -1 towards the maximum, and neither leaves the range.
    const Case cases[] = {{0.504f, 0, 50}, {0.506f, 0, 51}, {0.5f, 1, 49},     {0.5f, -1, 51},
                          {0.0f, 1, 0},    {1.0f, -1, 100}, {0.999f, -1, 100}, {0.001f, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PositionOf(SnapFraction(c.f, c.step, 0, 100), 0, 100), c.position) << c.f << " " << c.step;
    EXPECT_FLOAT_EQ(FractionOf(75, 50, 100), 0.5f);
    // An empty range gives 0 rather than a division by zero.
    EXPECT_FLOAT_EQ(FractionOf(3, 3, 3), 0.0f);
}

TEST_F(ScrollBarTest, TrackClickJumpsAndReportsOnceFinal)
{
    CScrollBar* bar = AddBar();
    DispatchLButtonDown(80, 18, 1);
    DispatchLButtonUp(80, 18, 0);
    // (80 - 8 - 14) / 76 of 100, rounded.
    const int32_t expected = int32_t(std::floor(58.0 / 76.0 * 100.0 + 0.5));
    EXPECT_EQ(PositionReports(), (std::vector<std::pair<uint32_t, int32_t>>{{kMsgScrollFinal, expected}}));
    EXPECT_EQ(bar->GetPos(), expected);
    // The thumb is placed from the snapped position and cut to whole pixels: 76% of 76 is 57.76,
    // so it stands at 14 + 57 = 71, one pixel short of the click.
    EXPECT_EQ(bar->ThumbPosition(), 14 + int32_t(float(expected) / 100.0f * 76.0f));
}

TEST_F(ScrollBarTest, DraggingReportsEveryMoveThenFinal)
{
    CScrollBar* bar = AddBar();
    DispatchLButtonDown(20, 18, 1); // on the thumb
    // Pressing the thumb alone changes no position, so nothing is reported yet.
    EXPECT_TRUE(PositionReports().empty());
    // The thumb centres on the pointer and does not keep the distance at which it was gripped: 60
    // - 8 - 14 = 38 of 76 gives 50.
    DispatchMouseMove(60, 18, 1);  // thumb at 52: half way
    DispatchMouseMove(200, 18, 1); // past the end
    DispatchMouseMove(0, 18, 1);   // before the start
    DispatchLButtonUp(0, 18, 0);
    EXPECT_EQ(PositionReports(),
              (std::vector<std::pair<uint32_t, int32_t>>{
                  {kMsgScrollTrack, 50}, {kMsgScrollTrack, 100}, {kMsgScrollTrack, 0}, {kMsgScrollFinal, 0}}));
    EXPECT_EQ(bar->ThumbPosition(), 14);
    EXPECT_EQ(dialog->GetFocusChild(nullptr), nullptr); // the mouse is given back
}

TEST_F(ScrollBarTest, LineStepsStopAtTheEnds)
{
    CScrollBar* bar = AddBar();
    // The bar already stands at its maximum, so holding the forward part must leave it there.
    ASSERT_EQ(bar->SetPos(100, 1), 1);
    DispatchLButtonDown(108, 18, 1);
    DispatchMouseMove(108, 18, 1);
    DispatchMouseMove(109, 18, 1);
    DispatchLButtonUp(108, 18, 0);
    EXPECT_EQ(bar->GetPos(), 100);
    // Only the backward steps are to be compared below.
    RecordedMessages.clear();
    DispatchLButtonDown(11, 18, 1);
    DispatchMouseMove(11, 18, 1);
    DispatchMouseMove(12, 18, 1);
    DispatchMouseMove(40, 18, 1); // off the part: no step
    DispatchLButtonUp(40, 18, 0);
    // Two single steps from 100 are reported as they happen, and the release repeats the last
    // position as final.
    EXPECT_EQ(PositionReports(), (std::vector<std::pair<uint32_t, int32_t>>{
                                     {kMsgScrollTrack, 99}, {kMsgScrollTrack, 98}, {kMsgScrollFinal, 98}}));
}

TEST_F(ScrollBarTest, RangesPositionsAndSilentId)
{
    CScrollBar* bar = AddBar(-1);
    // A position outside the range is refused with 0 and the old one stays; it is not clamped.
    EXPECT_EQ(bar->SetPos(101, 1), 0);
    EXPECT_EQ(bar->SetPos(-1, 1), 0);
    EXPECT_EQ(bar->GetPos(), 0);
    DispatchLButtonDown(80, 18, 1);
    DispatchLButtonUp(80, 18, 0);
    EXPECT_TRUE(PositionReports().empty()); // id -1 reports nothing
    bar->SetRange(5, 5, 1);
    EXPECT_TRUE(bar->GetState() & kControlHidden);
    CScrollBar* disabled = AddBar();
    // Disabling must come before the empty range: an enabled bar is hidden by it, a disabled one
    // stays visible and refuses clicks.
    disabled->Enable(0);
    disabled->SetRange(5, 5, 1);
    EXPECT_FALSE(disabled->GetState() & kControlHidden);
    EXPECT_EQ(disabled->OnLButtonDown(80, 18, 1), 0);
}

TEST_F(ScrollBarTest, VerticalBarTakesItsDefaultLook)
{
    auto* bar = new CScrollBar;
    // Style bit 1 makes the bar vertical; no look is passed, so it picks the vertical one itself.
    ASSERT_EQ(bar->Create(kPixelsVisible | 1, UiRect{200, 10, 216, 110}, dialog, 3, nullptr), 1);
    bar->Release();
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ(bar->GetScheme(), GetInterfaceScheme(kLookVScrollBar));
    EXPECT_EQ(bar->TrackStart(), 14);
    EXPECT_EQ(bar->Travel(), 92 - 16);
    // 100 - 8 - 14 = 78 is past the 76 pixels of travel, so the thumb goes to the end. No range
    // was set, so the check below relies on the default one.
    DispatchLButtonDown(208, 100, 1);
    DispatchLButtonUp(208, 100, 0);
    ASSERT_EQ(PositionReports().size(), 1u);
    EXPECT_EQ(PositionReports()[0].first, kMsgScrollFinal);
    EXPECT_GT(PositionReports()[0].second, 80);
}

TEST_F(ScrollBarTest, SliderKeepsAnyPositionAndClampsOnRange)
{
    auto* slider = new CSlider;
    ASSERT_EQ(slider->Create(kPixelsVisible, UiRect{10, 40, 110, 56}, dialog, 9, nullptr), 1);
    slider->Release();
    EXPECT_EQ(slider->GetScheme(), GetInterfaceScheme(kLookSlider));
    // Unlike the scroll bar, the slider accepts this; the value is brought into range only by the
    // next SetRange.
    slider->SetPos(150);
    EXPECT_EQ(slider->GetPos(), 150);
    EXPECT_GT(slider->ThumbPosition(), slider->TrackStart() + slider->Travel()); // outside its track
    slider->SetRange(0, 100, 1);
    EXPECT_EQ(slider->GetPos(), 100);
    // Adding half the thumb's width puts its left edge at half the travel, hence 50. The slider
    // reports this as final on the press, with no release needed.
    DispatchLButtonDown(slider->TrackStart() + slider->Travel() / 2 + 8, 48, 1);
    ASSERT_EQ(PositionReports().size(), 1u);
    EXPECT_EQ(PositionReports()[0], (std::pair<uint32_t, int32_t>{kMsgScrollFinal, 50}));

    // A line step moves by the line size, stopping at the ends; the size outlives a new range.
    slider->SetLineSize(5);
    slider->SetRange(5, 50, 0);
    // Turns the position into a fraction of 5 to 50, filters it and turns it back. As in snapping,
    // -1 raises the position: 20 becomes 25, while 48 stops at 50 and 7 going down stops at 5.
    const auto step = [&](int32_t from, int32_t direction) {
        return PositionOf(slider->FilterFraction(FractionOf(from, 5, 50), direction), 5, 50);
    };
    EXPECT_EQ(step(20, -1), 25);
    EXPECT_EQ(step(20, 1), 15);
    EXPECT_EQ(step(48, -1), 50);
    EXPECT_EQ(step(7, 1), 5);
    EXPECT_EQ(step(22, 0), 22);
    slider->SetLineSize(0);
    // A size of 0 would make line steps do nothing, so it becomes 1.
    EXPECT_EQ(slider->LineSize(), 1);
    EXPECT_EQ(step(20, -1), 21);
}

TEST_F(ScrollBarTest, ProgressBarFillsByTheFractionOfItsRange)
{
    auto* progress = new CProgressBar;
    ASSERT_EQ(progress->Create(kPixelsVisible, UiRect{10, 60, 110, 72}, dialog, 4, nullptr), 1);
    progress->Release();
    EXPECT_EQ(progress->Bar(), nullptr); // position 0: empty
    progress->SetRange(50, 100);
    progress->SetPos(75);
    // (75 - 50) / (100 - 50): the minimum counts as empty, not zero.
    EXPECT_FLOAT_EQ(progress->Fraction(), 0.5f);
    ASSERT_NE(progress->Bar(), nullptr);
    UiRect client;
    progress->GetClientRect(client);
    EXPECT_EQ(progress->Bar()->GetRect().left, client.left);
    EXPECT_EQ(progress->Bar()->GetRect().Width(), client.Width() / 2);
    // Comparing the window's address shows whether an unchanged position rebuilds the bar.
    const CWindow* before = progress->Bar();
    progress->SetPos(75); // unchanged: the same bar
    EXPECT_EQ(progress->Bar(), before);
    progress->SetPos(500); // never wider than the client area
    EXPECT_EQ(progress->Bar()->GetRect().Width(), client.Width());
}

TEST_F(ScrollBarTest, TemplateItemsOfEveryKind)
{
    TemplateSpec spec;
    spec.style = 0x10400001; // visible, frameless, pixels
    spec.cx = 400;
    spec.cy = 300;
    // Windows control classes are named either by atom or by text. Items with atom 0 carry a class
    // name; the others pass null and leave className unset.
    auto item = [](uint16_t atom, const char* name, uint32_t style, int16_t y, int16_t h, uint32_t id) {
        TemplateItemSpec i;
        i.atom = atom;
        if (name != nullptr)
            i.className = name;
        i.style = 0x90000000 | style;
        i.x = 10;
        i.y = y;
        i.cx = 200;
        i.cy = h;
        i.id = id;
        return i;
    };
    // 0x81, 0x83, 0x84 and 0x85 are the standard dialog template atoms for edit, list box, scroll
    // bar and combo box. Style 2 on the last makes it a drop-down.
    spec.items = {item(0, "msctls_trackbar32", 0, 10, 16, 1), item(0, "msctls_progress32", 0, 30, 12, 2),
                  item(0, "SysTabControl32", 0, 50, 60, 3),   item(0x81, nullptr, 0, 120, 20, 4),
                  item(0x83, nullptr, 0, 150, 60, 5),         item(0x84, nullptr, 0, 220, 16, 6),
                  item(0x85, nullptr, 2, 240, 50, 7)};
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* made = new CDialog;
    ASSERT_EQ(made->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    ASSERT_EQ(made->Items().size(), 7u);
    auto* slider = dynamic_cast<CSlider*>(made->GetItem(1));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), 0);
    EXPECT_NE(dynamic_cast<CProgressBar*>(made->GetItem(2)), nullptr);
    EXPECT_NE(dynamic_cast<CTabCtrl*>(made->GetItem(3)), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(made->GetItem(4)), nullptr);
    EXPECT_NE(dynamic_cast<CListBox*>(made->GetItem(5)), nullptr);
    auto* bar = dynamic_cast<CScrollBar*>(made->GetItem(6));
    ASSERT_NE(bar, nullptr);
    // The template holds no range, so this is the scroll bar's default.
    EXPECT_EQ(bar->Maximum(), 100);
    auto* combo = dynamic_cast<CComboBox*>(made->GetItem(7));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Kind(), kComboDropDown);
    // The items are closed while the dialog still exists, before its reference is given up.
    made->CloseItems();
    made->Release();
}

} // namespace
