// The window that shows a DialogModel: the controls laid out from dialog units (the font's average character
// width / 4 and height / 8), drawn in pixels of our own with the program's fonts, and driven by mouse and
// keyboard. Pressing a control changes it as an automatic control does and sends its command to the procedure.
#pragma once
#include "setup/dialog_model.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class Window;
struct WindowMessage;
namespace font {
class Font;
}
} // namespace plat

using DialogProcedure = int32_t (*)(DialogModel& dialog, uint32_t message, uint32_t wparam, intptr_t lparam);

class DialogWindow
{
public:
    DialogWindow(DialogModel& dialog, DialogProcedure procedure);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // Sends WM_INITDIALOG, then shows the window and runs its messages until the dialog ends; the result.
    int32_t RunModal();
    // Draws the dialog that runs modally now, if any, as it stands. A message box over it runs a loop of its own in
    // which the dialog draws nothing: what another window left on it (the test window, gone just before) would
    // stay there until the box closes.
    static void RedrawRunning();

    // Layout and drawing, also without a window (tests draw into the pixel buffer).
    void SetBaseUnits(int32_t x, int32_t y);
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;
    void Draw();
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    // Handles one message meant for this window.
    void Handle(const plat::WindowMessage& message);
    // The id of the control under a client point (visible ones), or -1.
    int32_t HitTest(int32_t x, int32_t y) const;

private:
    struct Rect
    {
        int32_t left, top, right, bottom;
    };
    Rect ControlRect(const DialogControl& c) const;
    void Activate(DialogControl& c);
    void Command(uint32_t id, uint32_t code);
    void ClickList(DialogControl& c, int32_t y, const Rect& r);
    void ScrollList(DialogControl& c, int32_t lines);
    int32_t VisibleLines(const DialogControl& c) const;
    void FillRect(const Rect& r, uint32_t colour);
    void Frame(const Rect& r, uint32_t topLeft, uint32_t bottomRight);
    void DrawText(const std::string& text, const Rect& clip, int32_t x, int32_t y, uint32_t colour);
    int32_t TextWidth(const std::string& text) const;
    void DrawControl(const DialogControl& c);
    void DrawListBox(const DialogControl& c, const Rect& r);
    void Present();

    DialogModel& dialog_;
    DialogProcedure procedure_;
    std::unique_ptr<plat::font::Font> font_;
    std::unique_ptr<plat::Window> window_;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> glyph_;
    int32_t baseX_ = 6, baseY_ = 13;
    int32_t pressed_ = -1;
    bool dirty_ = true;
};
