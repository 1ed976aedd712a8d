// A dialog with one control of every kind, made from a template of the sample look set, drawn through the
// OpenGL back end under Xvfb and compared with a stored picture. A new control kind is one more line in the
// table of items (and, when it shows nothing without content, one more line where the content is filled in).
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "foundation/file_system.h"
#include "golden_picture.h"
#include "opengl_window.h"
#include "render/renderer_interface.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/window_manager.h"

#include <unistd.h>

namespace control_dialog_test {

constexpr uint32_t kShown = 0x90000000; // visible, rectangle in pixels

TemplateItemSpec Item(uint16_t atom, const char* className, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h,
                      uint32_t id, const char* text = "")
{
    TemplateItemSpec item;
    item.atom = atom;
    if (className != nullptr)
        item.className = className;
    item.style = kShown | style;
    // Pixel rectangles are screen positions: inside the dialog's 8-pixel frame at (0, 0).
    item.x = int16_t(x + 10);
    item.y = int16_t(y + 10);
    item.cx = w;
    item.cy = h;
    item.id = id;
    item.text = text;
    return item;
}

TemplateItemSpec WithExStyle(TemplateItemSpec item, uint32_t exStyle)
{
    item.exStyle = exStyle;
    return item;
}

// One line a control kind.
const std::vector<TemplateItemSpec>& EveryKind()
{
    static const std::vector<TemplateItemSpec> items = {
        Item(0x82, nullptr, 0, 10, 10, 190, 22, 100, "A static text"),
        Item(0x80, nullptr, 0, 10, 40, 110, 24, 101, "&Push"),
        Item(0x80, nullptr, 3, 10, 72, 120, 64, 102, "Check"),
        Item(0x80, nullptr, 9, 10, 144, 120, 16, 103, "Radio"),
        Item(0x80, nullptr, 7, 10, 170, 190, 60, 104, "Group"),
        Item(0x81, nullptr, 0, 220, 10, 180, 26, 105),
        Item(0x83, nullptr, 0x200000, 220, 44, 180, 110, 106),
        Item(0x84, nullptr, 0, 10, 240, 190, 16, 107),
        Item(0x84, nullptr, 1, 410, 10, 16, 150, 108),
        Item(0x85, nullptr, 2, 220, 164, 180, 110, 109),
        Item(0, "msctls_trackbar32", 0, 10, 266, 190, 16, 110),
        Item(0, "msctls_progress32", 0, 10, 292, 190, 16, 111),
        Item(0, "SysTabControl32", 0, 436, 10, 160, 150, 112),
        // The whole texture over the picture (source window 0..1 both ways).
        WithExStyle(Item(0, "Tex", 0, 436, 170, 48, 48, 113, "Interface\\Compass.tex"), 0x0000FFFF),
        Item(0, "Video", 0, 494, 170, 64, 48, 114),
        Item(0, "AnimButton", 0, 436, 230, 100, 40, 115),
    };
    return items;
}

// What the kinds that show nothing by themselves are given to show.
void FillIn(CDialog* dialog)
{
    if (auto* edit = dynamic_cast<CEdit*>(dialog->GetItem(105)))
        edit->SetText("Edit text");
    if (auto* list = dynamic_cast<CListBox*>(dialog->GetItem(106))) {
        for (int32_t i = 0; i < 8; ++i)
            list->InsertItem(i, ("List item " + std::to_string(i)).c_str(), i % 4);
        list->SetCurSel(1);
    }
    if (auto* bar = dynamic_cast<CScrollBar*>(dialog->GetItem(107)))
        bar->SetPos(30, 1);
    if (auto* bar = dynamic_cast<CScrollBar*>(dialog->GetItem(108)))
        bar->SetPos(70, 1);
    if (auto* combo = dynamic_cast<CComboBox*>(dialog->GetItem(109))) {
        for (const char* t : {"First", "Second"})
            combo->List()->InsertItem(combo->List()->GetCount(), t, 0);
        combo->SetCurSel(1);
    }
    if (auto* slider = dynamic_cast<CSlider*>(dialog->GetItem(110)))
        slider->SetPos(50);
    if (auto* progress = dynamic_cast<CProgressBar*>(dialog->GetItem(111)))
        progress->SetPos(40);
    if (auto* tabs = dynamic_cast<CTabCtrl*>(dialog->GetItem(112)))
        for (const char* title : {"&One", "&Two"}) {
            auto* page = new CDialog;
            page->Create(kDialogStylePixels | kDialogStyleFrameless, UiRect{0, 0, 150, 100}, nullptr);
            tabs->AddPage(tabs->GetCount(), page, title);
            page->Release();
        }
}

class ControlDialogGui : public OpenGLWindowTest
{
};

TEST_F(ControlDialogGui, EveryControlKindIsDrawn)
{
    const std::string out = testing::TempDir() + "vantrel_controls_gui_" + std::to_string(::getpid());
    ASSERT_EQ(MakeSampleInterfaceData(VANTREL_BINARY_DIR, out), "");
    OpenDevice();
    ASSERT_EQ(LoadInterfaceData("Interface\\Standard.dat"), 1);

    TemplateSpec spec;
    spec.extended = true;    // the picture's source window is an item's extended style
    spec.style = 0x10400001; // visible, frameless, pixels
    spec.cx = 640;
    spec.cy = 340;
    spec.items = EveryKind();
    const std::vector<uint8_t> bytes = BuildDialogTemplate(spec);
    auto* dialog = new CDialog;
    ASSERT_EQ(dialog->CreateFromTemplateBytes(bytes.data(), bytes.size(), nullptr), 1);
    for (const TemplateItemSpec& item : spec.items)
        EXPECT_NE(dialog->GetItem(int32_t(item.id)), nullptr) << "no control made for item " << item.id;
    FillIn(dialog);
    ASSERT_EQ(dialog->Run(nullptr, 0, 0, 0), 1);
    dialog->Release();

    constexpr int kWidth = 640, kHeight = 340;
    const float clear[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    ASSERT_EQ(Renderer.BeginFrame(clear, 1), 1);
    DrawWindows();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    Renderer.ReadPixels(0, 0, kWidth - 1, kHeight - 1, pixels.data());
    Renderer.EndFrame(1);
    RemoveAllTopLevelWindows();
    ClearFocusWindow();
    golden::ExpectMatchesGolden("control_dialog", kWidth, kHeight, golden::ToRgb(pixels));
}

} // namespace
