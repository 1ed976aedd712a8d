// The units page's layout: golden rectangles for a wide and a tall page at scales 1 and 1.6, a square page laid
// out tall, the layout without the command list, and a button-width text wider than a tall page.
#include "dialogs/game_options.h"
#include "fixtures/panel_fixture.h"
#include "foundation/translation.h"
#include "gameview/interface_mode.h"
#include "panels/interface_panel.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/tab_control.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace interface_panel_layout_test {

struct Rect
{
    int32_t l, t, r, b;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.l << ", " << r.t << ", " << r.r << ", " << r.b << ")";
}

Rect Of(const UiRect& r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

Rect Of(const CWindow* w)
{
    return w != nullptr ? Of(w->GetRect()) : Rect{0, 0, 0, 0};
}

// A look of a fixed size keeps its size inside the rectangle it is given, at its left and centred up and down:
// compare the left edges and the middles.
std::pair<int32_t, int32_t> Anchor(const Rect& r)
{
    return {r.l, (r.t + r.b) / 2};
}

class InterfacePanelLayout : public PanelPageTest
{
protected:
    void SetUp() override
    {
        PanelPageTest::SetUp();
        UseFixedFontForLook(3);
        savedFlags = InterfaceFlags;
        InterfaceFlags = 0;
        // Seven characters of 6 pixels and the measure's 6 at the end: command buttons 48 wide.
        TheTranslationMap().Set("translateInterfaceButtonWidth", CString("WWWWWWW"));
        SetTranslateHook(&TranslateFromMapHook);
    }
    void TearDown() override
    {
        InterfaceFlags = savedFlags;
        InterfaceTables.scaleX = 1.0f;
        PanelPageTest::TearDown();
    }
    CInterfacePanel* Make(int32_t left, int32_t top, int32_t width, int32_t height)
    {
        CTabCtrl* tabs = MakeTabs(left, top, width, height);
        if (tabs == nullptr)
            return nullptr;
        auto* panel = new CInterfacePanel;
        const int32_t made = panel->Create(tabs, 0);
        panel->Release();
        return made ? panel : nullptr;
    }

    uint32_t savedFlags = 0;
};

struct LayoutCase
{
    const char* name;
    int32_t left, top, width, height;
    float scale;
    int32_t commandList;
    int32_t wide;
    Rect model, frameX, frameY, rectX, rectY, textArea, orderList, record0, record3, previous, next;
    int32_t shiftX, shiftY;
};

// Frame look 7 has a border of 4, the scroll looks are 20 by 20 with 12-pixel images (the strip takes whole
// images), the recording looks 16 by 16, command buttons 48 by 20.
const LayoutCase kCases[] = {
    {"wide", 20, 340, 600, 120, 1.0f, 1, 1,
     /* model */ {20, 340, 140, 460}, /* X */ {144, 340, 424, 460}, /* Y */ {144, 340, 374, 460},
     /* rectX */ {148, 344, 400, 456}, /* rectY */ {148, 344, 350, 456}, /* C */ {378, 340, 620, 460},
     /* orders */ {446, 340, 620, 460}, /* record */ {428, 340, 444, 356}, /* execute */ {428, 442, 444, 458},
     /* previous */ {400, 400, 420, 456}, /* next */ {400, 344, 420, 400}, -50, 0},
    {"tall", 500, 40, 140, 400, 1.0f, 1, 0,
     /* model */ {500, 40, 640, 180}, /* X */ {500, 184, 640, 302}, /* Y */ {500, 184, 640, 346},
     /* rectX */ {504, 188, 636, 278}, /* rectY */ {504, 188, 636, 322}, /* C */ {500, 350, 640, 440},
     /* orders */ {500, 324, 640, 440}, /* record */ {500, 306, 516, 322}, /* execute */ {623, 306, 639, 322},
     /* previous */ {570, 278, 626, 298}, /* next */ {514, 278, 570, 298}, 0, 44},
    // Scale 1.6: gaps of 6 (half 3), insets of 3; the looks keep their sizes.
    {"wide at 1.6", 20, 340, 600, 120, 1.6f, 1, 1,
     /* model */ {20, 340, 140, 460}, /* X */ {146, 340, 432, 460}, /* Y */ {146, 340, 381, 460},
     /* rectX */ {150, 344, 408, 456}, /* rectY */ {150, 344, 357, 456}, /* C */ {387, 340, 620, 460},
     /* orders */ {457, 340, 620, 460}, /* record */ {438, 340, 454, 356}, /* execute */ {438, 442, 454, 458},
     /* previous */ {408, 400, 428, 456}, /* next */ {408, 344, 428, 400}, -51, 0},
    {"tall at 1.6", 500, 40, 140, 400, 1.6f, 1, 0,
     /* model */ {500, 40, 640, 180}, /* X */ {500, 186, 640, 309}, /* Y */ {500, 186, 640, 355},
     /* rectX */ {504, 190, 636, 285}, /* rectY */ {504, 190, 636, 331}, /* C */ {500, 361, 640, 440},
     /* orders */ {500, 334, 640, 440}, /* record */ {500, 315, 516, 331}, /* execute */ {623, 315, 639, 331},
     /* previous */ {570, 285, 626, 305}, /* next */ {514, 285, 570, 305}, 0, 46},
    // Without the command list area X runs to the far side and there is no order list.
    {"wide, no command list", 20, 340, 600, 120, 1.0f, 0, 1,
     /* model */ {20, 340, 140, 460}, /* X */ {144, 340, 620, 460}, /* Y */ {144, 340, 374, 460},
     /* rectX */ {148, 344, 596, 456}, /* rectY */ {148, 344, 350, 456}, /* C */ {378, 340, 620, 460},
     /* orders */ {0, 0, 0, 0}, /* record */ {0, 0, 0, 0}, /* execute */ {0, 0, 0, 0},
     /* previous */ {596, 400, 616, 456}, /* next */ {596, 344, 616, 400}, -246, 0},
};

TEST_F(InterfacePanelLayout, RectanglesMatchTheGoldenValues)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        InterfaceTables.scaleX = c.scale;
        GameOptions.commandList = c.commandList;
        CInterfacePanel* panel = Make(c.left, c.top, c.width, c.height);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->wide, c.wide);
        EXPECT_EQ(Of(panel->model), c.model);
        EXPECT_EQ(Of(panel->selectionList), c.model) << "the selection list shares the model's square";
        EXPECT_EQ(Of(panel->frameXRect), c.frameX);
        EXPECT_EQ(Of(panel->frameYRect), c.frameY);
        EXPECT_EQ(Of(panel->rectX), c.rectX);
        EXPECT_EQ(Of(panel->rectY), c.rectY);
        EXPECT_EQ(Of(panel->rectC), c.textArea);
        EXPECT_EQ(Of(panel->orderList), c.orderList);
        EXPECT_EQ(Of(panel->recordButtons[0]), c.record0);
        EXPECT_EQ(Of(panel->recordButtons[3]), c.record3);
        EXPECT_EQ(Anchor(Of(panel->prevButton)), Anchor(c.previous));
        EXPECT_EQ(Anchor(Of(panel->nextButton)), Anchor(c.next));
        EXPECT_EQ(panel->scrollWidth, c.previous.r - c.previous.l);
        EXPECT_EQ(panel->scrollHeight, c.previous.b - c.previous.t);
        EXPECT_EQ(panel->frameShift[0], c.shiftX);
        EXPECT_EQ(panel->frameShift[1], c.shiftY);
        EXPECT_EQ(panel->buttonWidth, 48);
        EXPECT_EQ(panel->mode, kPanelNothing) << "nothing selected";
        RemoveAllTopLevelWindows();
        host = MakePanelHost();
        ASSERT_NE(host, nullptr);
    }
}

TEST_F(InterfacePanelLayout, ASquarePageIsLaidOutTall)
{
    CInterfacePanel* panel = Make(100, 100, 200, 200);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->wide, 0);
    EXPECT_EQ(Of(panel->model), (Rect{100, 100, 300, 300}));
}

TEST_F(InterfacePanelLayout, WithoutTheCommandListTheRecordingButtonsDoNothing)
{
    GameOptions.commandList = 0;
    CInterfacePanel* panel = Make(20, 340, 600, 120);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->orderList, nullptr);
    for (CButton* button : panel->recordButtons)
        EXPECT_EQ(button, nullptr);
    EXPECT_EQ(panel->SetModeButton1(1), 0);
    EXPECT_EQ(panel->SetModeButton2(1), 0);
    EXPECT_EQ(panel->OnMessage(0, kIdPanelRecord, 0), 1);
    EXPECT_TRUE(FakeGameView::calls.empty()) << "no recording without the command list";
}

TEST_F(InterfacePanelLayout, TheRecordingButtonsExcludeEachOther)
{
    FakeGameView::recording = 2;
    CInterfacePanel* panel = Make(20, 340, 600, 120);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->recordButtons[0]->IsChecked());
    EXPECT_TRUE(panel->recordButtons[1]->IsChecked()) << "quick recording was on when the page was made";
    EXPECT_EQ(panel->SetModeButton1(1), 1);
    EXPECT_TRUE(panel->recordButtons[0]->IsChecked());
    EXPECT_FALSE(panel->recordButtons[1]->IsChecked());
    panel->recordButtons[1]->SetCheck(1);
    EXPECT_EQ(panel->OnMessage(0, kIdPanelQuickRecord, 0), 1);
    EXPECT_EQ(FakeGameView::calls, (std::vector<PanelViewCall>{{"QuickRecord", 1}}));
    EXPECT_FALSE(panel->recordButtons[0]->IsChecked()) << "quick recording clears recording";
    EXPECT_EQ(panel->OnMessage(0, kIdPanelExecute, 0), 1);
    EXPECT_FALSE(panel->recordButtons[1]->IsChecked()) << "execute ends both";
}

TEST_F(InterfacePanelLayout, ATallPageNarrowerThanTheButtonTextGetsButtonsAsWideAsItsInside)
{
    TheTranslationMap().Set("translateInterfaceButtonWidth", CString("WWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    CInterfacePanel* panel = Make(500, 40, 140, 400);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->buttonWidth, 140 - 8 - 4);
}

} // namespace interface_panel_layout_test
