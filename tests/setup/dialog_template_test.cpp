// Dialog templates as the resource compiler lays them out and as the setup reads them back, and the dialog
// window's layout and input on a drawn page (no display needed).
#include "fixtures/setup_fixture.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "setup/dialog_model.h"
#include "setup/dialog_template.h"
#include "setup/dialog_window.h"
#include "setup/setup_dialog.h"

#include <gtest/gtest.h>

namespace dialog_template_test {

plat::ResourceBytes Dialog202()
{
    plat::ResourceBytes bytes;
    EXPECT_TRUE(plat::FindResource(plat::kResourceDialog, 202, bytes));
    return bytes;
}

TEST(DialogTemplate, TheSetupLayoutReadsBackAsWritten)
{
    DialogTemplate t;
    const plat::ResourceBytes bytes = Dialog202();
    std::string error;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data, bytes.size, t, &error)) << error;
    // In a Win32 template the bit 0x40 is DS_SETFONT, which says that a point size and a face name
    // follow the caption; the font checks below depend on it.
    EXPECT_EQ(t.style, 0x80000000u | 0x00C00000u | 0x80u | 0x40u);
    EXPECT_EQ(t.caption, "translateSetupCaption");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.faceName, "MS Sans Serif");
    EXPECT_EQ(t.cx, 428);
    EXPECT_EQ(t.cy, 167);
    ASSERT_EQ(t.items.size(), 27u);
    const DialogItemTemplate* ok = nullptr;
    const DialogItemTemplate* list = nullptr;
    for (const DialogItemTemplate& item : t.items) {
        if (item.id == 1)
            ok = &item;
        if (item.id == 1001)
            list = &item;
    }
    ASSERT_TRUE(ok && list);
    EXPECT_EQ(ok->classAtom, kClassButton);
    EXPECT_EQ(ok->style & 0xF, 1u) << "the default push button";
    EXPECT_EQ(ok->text, "translateDialogButtonOK");
    EXPECT_EQ(ok->x, 14);
    EXPECT_EQ(ok->y, 140);
    EXPECT_EQ(ok->cx, 50);
    EXPECT_EQ(ok->cy, 14);
    EXPECT_EQ(list->classAtom, kClassListBox);
    EXPECT_EQ(list->style & 0x80u, 0x80u) << "tab stops";
    EXPECT_EQ(list->text, "");
}

TEST(DialogTemplate, EveryTruncationIsRefused)
{
    const plat::ResourceBytes bytes = Dialog202();
    DialogTemplate t;
    // Cuts the resource at every length from 0 to one byte short, so the parser has to hold its
    // reads against the size it is given. The same template object takes all the refused parses
    // and must still accept the whole resource afterwards.
    for (size_t size = 0; size < bytes.size; ++size)
        EXPECT_FALSE(ParseDialogTemplate(bytes.data, size, t)) << size;
    EXPECT_TRUE(ParseDialogTemplate(bytes.data, bytes.size, t));

    // The little-endian words 1 and 0xFFFF at the start mark the extended Win32 template format.
    // The error text has to name it, so a refusal for some other reason would not pass.
    const uint8_t extended[] = {1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string error;
    EXPECT_FALSE(ParseDialogTemplate(extended, sizeof extended, t, &error));
    EXPECT_NE(error.find("extended"), std::string::npos);
    EXPECT_FALSE(ParseDialogTemplate(nullptr, 0, t));
}

TEST(DialogTemplate, RadioButtonsCheckWithinTheirGroup)
{
    DialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(202, t));
    DialogModel d(t);
    // 1002 and 1005 share one group, 102 and 104 another: checking 104 clears 102 but leaves 1002,
    // which goes when 1005 is checked.
    d.CheckRadio(1002);
    d.CheckRadio(102);
    d.CheckRadio(104);
    EXPECT_TRUE(d.IsChecked(1002)) << "another group";
    EXPECT_FALSE(d.IsChecked(102));
    EXPECT_TRUE(d.IsChecked(104));
    d.CheckRadio(1005);
    EXPECT_FALSE(d.IsChecked(1002));
    EXPECT_TRUE(d.IsChecked(104));
    d.SetChecked(9999, true); // a control the layout lacks
    EXPECT_FALSE(d.IsChecked(9999));
    EXPECT_EQ(d.GetText(9999), "");
}

int32_t g_commands[8];
int32_t g_commandCount = 0;

// The whole wparam is kept, so the notification code in the high word can be checked along with
// the control id. Commands past the eighth are dropped to stay within the array.
int32_t RecordingProc(DialogModel&, uint32_t message, uint32_t wparam, intptr_t)
{
    if (message == kMessageCommand && g_commandCount < 8)
        g_commands[g_commandCount++] = static_cast<int32_t>(wparam);
    return 1;
}

plat::WindowMessage Mouse(plat::MessageKind kind, int32_t x, int32_t y)
{
    plat::WindowMessage m;
    m.kind = kind;
    m.button = 1;
    m.x = x;
    m.y = y;
    return m;
}

TEST(DialogWindowInput, ClicksBecomeCommandsInDialogUnits)
{
    DialogTemplate t;
    ASSERT_TRUE(LoadDialogTemplate(202, t));
    DialogModel d(t);
    d.AddLine(1001, "640x480x16\tOK");
    d.AddLine(1001, "800x600x16\tOK");
    DialogWindow window(d, RecordingProc);
    // A dialog unit is a quarter of the base width and an eighth of the base height: 8 / 4 = 2 and
    // 16 / 8 = 2. So 428 by 167 units become 856 by 334 pixels, and the OK button's left edge at
    // unit 14 lies at pixel 28.
    window.SetBaseUnits(8, 16); // 2 pixels a unit each way
    EXPECT_EQ(window.PixelWidth(), 856);
    EXPECT_EQ(window.PixelHeight(), 334);
    g_commandCount = 0;

    // The OK button spans (28, 280) to (128, 308).
    EXPECT_EQ(window.HitTest(30, 285), 1);
    window.Handle(Mouse(plat::MessageKind::ButtonDown, 30, 285));
    window.Handle(Mouse(plat::MessageKind::ButtonUp, 30, 285));
    // Released elsewhere: no command.
    window.Handle(Mouse(plat::MessageKind::ButtonDown, 30, 285));
    window.Handle(Mouse(plat::MessageKind::ButtonUp, 500, 10));
    // The full-screen box toggles, then reports.
    window.Handle(Mouse(plat::MessageKind::ButtonDown, 450, 288));
    window.Handle(Mouse(plat::MessageKind::ButtonUp, 450, 288));
    EXPECT_TRUE(d.IsChecked(301));
    // The second line of the list: 2 pixels of frame, then 16 pixels a line.
    window.Handle(Mouse(plat::MessageKind::ButtonDown, 400, 68 + 2 + 16 + 4));
    EXPECT_EQ(d.GetSelection(1001), 1);
    // A disabled dialog takes nothing.
    d.enabled = false;
    window.Handle(Mouse(plat::MessageKind::ButtonDown, 30, 285));
    window.Handle(Mouse(plat::MessageKind::ButtonUp, 30, 285));
    // The OK click, the check box and the list selection; the release elsewhere and the disabled
    // click add nothing.
    ASSERT_EQ(g_commandCount, 3);
    EXPECT_EQ(g_commands[0], 1);
    EXPECT_EQ(g_commands[1], 301);
    EXPECT_EQ(g_commands[2], 1 << 16 | 1001);

    // Drawing marks the checked box and the selected line.
    window.Draw();
    const auto& pixels = window.Pixels();
    EXPECT_EQ(pixels[0], 0xD4D0C8u);
    bool selectionDrawn = false;
    // Pixels are stored row by row, 856 to a row. Row 94 runs through the middle of the second
    // line, and one pixel in the selection colour is enough, so text drawn over it does no harm.
    for (int32_t x = 364; x < 600; ++x)
        selectionDrawn |= pixels[static_cast<size_t>(68 + 2 + 16 + 8) * 856 + x] == 0x0A246Au;
    EXPECT_TRUE(selectionDrawn);
}

} // namespace
