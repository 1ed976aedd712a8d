// The rectangles of the interface windows and the three views for all 16 layout nibbles at two screen sizes,
// with every window shown and with every window hidden, against a golden text (VANTREL_WRITE_GOLDEN=1 writes it
// again); and the rules the golden cannot show at a glance.
#include "gameview/game_interface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace interface_layout_test {

// Runs ComputeInterfaceLayout on chosen flag words and screen sizes and checks the rectangles it
// returns. The first test turns each layout into a line of text through Describe and Text, checks
// geometric rules with Inside and Overlap on the way, and compares the collected text with the
// golden file at the end. The other tests pin single results as numbers, with InterfaceMetrics
// either left at its defaults or changed in one field.
const char* const kGolden = VANTREL_SOURCE_DIR "/tests/gameview/golden/interface_layout.txt";
// These bits are ORed onto the layout nibble, so they must lie clear of the low four bits, or a
// shown pass would compute another nibble than the one it prints.
constexpr uint32_t kAllShown =
    kIfSidePanel | kIfListPanel | kIfMap | kIfExtraViews | kIfSideBesideMap | kIfListBesideSide;

std::string Text(const UiRect& r)
{
    // The longest result fits: four numbers of at most 11 characters, five of punctuation and the
    // terminator make 50.
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

// The field order and labels are part of the golden text, so a change here means writing the
// golden again. The v or ^ straight after the message rectangle is its growth direction.
std::string Describe(const InterfaceLayout& l)
{
    return "bar=" + Text(l.bar) + " map=" + Text(l.map) + " side=" + Text(l.sidePanel) + " list=" + Text(l.listPanel) +
           " frame1=" + Text(l.firstFrame) + " frame2=" + Text(l.secondFrame) + " message=" + Text(l.message) +
           (l.messageGrowsDown ? "v" : "^") + " view0=" + Text(l.views[0]) + " view1=" + Text(l.views[1]) +
           " view2=" + Text(l.views[2]);
}

bool Inside(const UiRect& inner, const UiRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: a view
// ending at 456 is clear of a bar starting at 456. An empty rectangle lying strictly inside
// another still counts as overlapping.
bool Overlap(const UiRect& a, const UiRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(InterfaceLayout, EveryNibbleAtTwoScreenSizesMatchesTheGolden)
{
    const InterfaceMetrics metrics;
    std::ostringstream out;
    for (const auto& size : {std::pair{640, 480}, std::pair{1024, 768}})
        for (uint32_t nibble = 0; nibble < 16; ++nibble)
            for (const uint32_t shown : {0u, kAllShown}) {
                // Two sizes, 16 nibbles and two visibilities give 64 golden lines.
                const InterfaceLayout l = ComputeInterfaceLayout(nibble | shown, size.first, size.second, metrics);
                out << size.first << "x" << size.second << " " << nibble << (shown ? " shown " : " hidden ")
                    << Describe(l) << "\n";
                const UiRect screen{0, 0, size.first, size.second};
                // What holds in every layout: the views stay on the screen, off the bar and off each other.
                for (const UiRect& view : l.views) {
                    EXPECT_TRUE(Inside(view, screen)) << nibble;
                    EXPECT_FALSE(Overlap(view, l.bar)) << nibble;
                    // A hidden panel or frame may lie under a view; its rectangle is then held by
                    // the golden alone.
                    if (shown) {
                        EXPECT_FALSE(Overlap(view, l.sidePanel)) << nibble;
                        EXPECT_FALSE(Overlap(view, l.listPanel)) << nibble;
                        EXPECT_FALSE(Overlap(view, l.firstFrame)) << nibble;
                    }
                }
                if (shown) {
                    EXPECT_FALSE(Overlap(l.views[0], l.views[1])) << nibble;
                    EXPECT_FALSE(Overlap(l.views[1], l.views[2])) << nibble;
                    EXPECT_FALSE(Overlap(l.sidePanel, l.map)) << nibble << ": the side panel leaves room for the map";
                    EXPECT_EQ(l.message.Height(), metrics.messageLine);
                } else {
                    EXPECT_FALSE(Overlap(l.map, l.views[0])) << nibble << ": a hidden map lies off the view";
                    EXPECT_EQ(l.views[0], l.views[1]);
                }
            }
    // The variable counts as soon as it is set, whatever its value. The rules above have been
    // checked by now even in a writing run, and the skip leaves the test before the comparison.
    if (std::getenv("VANTREL_WRITE_GOLDEN")) {
        std::ofstream(kGolden) << out.str();
        GTEST_SKIP() << "golden written";
    }
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(out.str(), golden.str());
}

TEST(InterfaceLayout, TheStartLayoutLeavesTheScreenAboveTheBarToTheMainView)
{
    const InterfaceLayout l = ComputeInterfaceLayout(kInterfaceFlagsStart, 640, 480, InterfaceMetrics{});
    EXPECT_EQ(l.bar, (UiRect{0, 456, 640, 480}));
    for (const UiRect& view : l.views)
        EXPECT_EQ(view, (UiRect{0, 0, 640, 456}));
    EXPECT_TRUE(l.messageGrowsDown) << "bar at the bottom: the strip at the top, lines growing down";
    EXPECT_EQ(l.message.top, 0);
}

TEST(InterfaceLayout, TheMapIsTwiceAsLargeFromAScaleOfTwoAndTheVerticalPanelFollowsWideVertPanel)
{
    InterfaceMetrics m;
    const uint32_t map = 1 | kIfMap; // a horizontal panel is thinner than the map
    EXPECT_EQ(ComputeInterfaceLayout(map, 1280, 960, m).map.Width(), 128 + m.mapFrameWidth);
    m.scaleX = 2.0f;
    // Only the map's own 128 pixels double; the frame width is added unscaled.
    EXPECT_EQ(ComputeInterfaceLayout(map, 1280, 960, m).map.Width(), 256 + m.mapFrameWidth);

    InterfaceMetrics narrow;
    narrow.wideVertPanel = 0;
    const uint32_t side = 3 | kIfSidePanel;
    const int32_t wide = ComputeInterfaceLayout(side, 640, 480, InterfaceMetrics{}).sidePanel.Width();
    EXPECT_EQ(wide - ComputeInterfaceLayout(side, 640, 480, narrow).sidePanel.Width(), narrow.iconCellWidth)
        << "five icons wide instead of four";
}

TEST(InterfaceLayout, ShowingTheSidePanelAfterTheMapShortensItByTheMap)
{
    const InterfaceMetrics m;
    const InterfaceLayout alone = ComputeInterfaceLayout(1 | kIfSidePanel, 640, 480, m);
    const InterfaceLayout beside = ComputeInterfaceLayout(1 | kIfSidePanel | kIfMap | kIfSideBesideMap, 640, 480, m);
    EXPECT_EQ(alone.sidePanel.Width(), 640);
    // The two widths add up to the full 640, and the overlap check then shows that the panel gave
    // way on the map's side.
    EXPECT_EQ(beside.sidePanel.Width(), 640 - beside.map.Width());
    EXPECT_FALSE(Overlap(beside.sidePanel, beside.map));
}

} // namespace interface_layout_test
