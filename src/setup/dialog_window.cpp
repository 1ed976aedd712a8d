/*
 * Runs a dialog model as a modal window: it turns input into model changes and commands, and
 * paints the controls into its own pixel buffer. RunModal first lets the dialog procedure fill the
 * model, then creates the window and loops, routing messages until the model is marked as ended.
 * Handle finds the control under the pointer, updates it and calls the procedure, which sees the
 * new state. Changes set a dirty flag, and the loop redraws the whole dialog when it finds it set.
 * Layout comes from the base units, which must be set before anything is measured or drawn.
 */
#include "setup/dialog_window.h"

#include "platform/font.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "setup/setup_dialog.h"
#include "setup/setup_program.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kGreyInk = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kSelection = 0x0A246A;
constexpr int32_t kScrollWidth = 16;
constexpr int32_t kBoxSize = 13;

constexpr uint32_t kScanReturn = 40;
constexpr uint32_t kScanKeypadEnter = 88;
constexpr uint32_t kScanDown = 81;
constexpr uint32_t kScanUp = 82;
constexpr uint32_t kListSelectionChanged = 1;
constexpr uint32_t kCommandCancel = 2;

uint32_t Blend(uint32_t under, uint32_t over, uint32_t coverage)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // Each of the three colour bytes is mixed on its own. Coverage 0 keeps the byte beneath
        // and 255 replaces it exactly; black over white at 128 gives 255 * 127 / 255 = 127.
        const uint32_t a = under >> shift & 0xFF, b = over >> shift & 0xFF;
        out |= ((a * (255 - coverage) + b * coverage) / 255) << shift;
    }
    return out;
}

void DialogWindowHandler(const plat::WindowMessage& message, void* context)
{
    static_cast<DialogWindow*>(context)->Handle(message);
}

DialogWindow*& RunningDialogWindow()
{
    static DialogWindow* running = nullptr;
    return running;
}

} // namespace

DialogWindow::DialogWindow(DialogModel& dialog, DialogProcedure procedure) : dialog_(dialog), procedure_(procedure)
{
    plat::font::Spec spec;
    spec.face = dialog.faceName.c_str();
    // A size of 8 points gives 13 pixels, and smaller sizes never go below 8 pixels.
    spec.pixelHeight = std::max(8, dialog.pointSize * 13 / 8);
    font_ = plat::font::Font::Create(spec);
    if (font_) {
        // The classic base unit: the average width of the 52 letters, and the character height.
        int32_t sum = 0;
        for (int c = 'A'; c <= 'Z'; ++c)
            sum += font_->CharWidth(static_cast<uint8_t>(c)) + font_->CharWidth(static_cast<uint8_t>(c + 32));
        // The sum over 26 is twice the average letter width, so adding 1 before halving rounds it:
        // a sum of 338 gives 13, then 14 / 2 = 7.
        SetBaseUnits((sum / 26 + 1) / 2, font_->GetMetrics().height);
    } else {
        // Without a font the dialog still gets a usable layout, though DrawText then draws
        // nothing.
        SetBaseUnits(6, 13);
    }
}

DialogWindow::~DialogWindow()
{
    // The handler was registered with this object as its context, so it must not remain once the
    // object is gone.
    if (window_)
        RemoveWindowHandler(window_->Id());
}

void DialogWindow::SetBaseUnits(int32_t x, int32_t y)
{
    // Both units stay at 1 or more because line heights are used as divisors. The pixel buffer is
    // sized here from the units and the dialog's size, and drawing relies on neither changing
    // without another call.
    baseX_ = std::max(1, x);
    baseY_ = std::max(1, y);
    pixels_.assign(static_cast<size_t>(PixelWidth()) * static_cast<size_t>(PixelHeight()), kFace);
    dirty_ = true;
}

int32_t DialogWindow::PixelWidth() const
{
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height: 200 units at a base width of 6 make 300 pixels.
    return std::max(1, dialog_.width * baseX_ / 4);
}

int32_t DialogWindow::PixelHeight() const
{
    return std::max(1, dialog_.height * baseY_ / 8);
}

DialogWindow::Rect DialogWindow::ControlRect(const DialogControl& c) const
{
    const int32_t left = c.x * baseX_ / 4, top = c.y * baseY_ / 8;
    // Position and size are scaled separately, so equal controls stay equally wide wherever they
    // stand. At a base width of 6, x 5 and cx 5 give left 7 and right 14, where scaling their sum
    // would give 15.
    return {left, top, left + c.cx * baseX_ / 4, top + c.cy * baseY_ / 8};
}

int32_t DialogWindow::RunModal()
{
    // The procedure runs before the window exists, so its texts, checks and hidden controls are in
    // place for the first drawing. If it ends the dialog here, the window is drawn once and the
    // loop is skipped.
    procedure_(dialog_, kMessageInitDialog, 0, 0);
    window_ = std::make_unique<plat::Window>();
    if (!window_->Create(dialog_.caption.c_str(), PixelWidth(), PixelHeight(), 0)) {
        window_.reset();
        return -1;
    }
    SetWindowHandler(window_->Id(), DialogWindowHandler, this);
    // A dialog started from another dialog's procedure replaces it as the running one; the outer
    // is put back after the loop.
    DialogWindow* const outer = std::exchange(RunningDialogWindow(), this);
    Draw();
    while (!dialog_.ended) {
        plat::WindowMessage message;
        // The wait is bounded, so the loop also comes round without a message and notices a dialog
        // that was ended or marked dirty meanwhile.
        if (plat::WaitWindowMessage(message, 100)) {
            // Only the dialog's own window can be closed by the player; the program's quit ends it as Cancel.
            if (message.kind == plat::MessageKind::Quit) {
                dialog_.End(-1);
                break;
            }
            RouteSetupMessage(message);
        }
        if (dirty_)
            Draw();
    }
    RunningDialogWindow() = outer;
    // The handler is removed while the window still exists, since its id is needed for that.
    RemoveWindowHandler(window_->Id());
    window_.reset();
    return dialog_.result;
}

int32_t DialogWindow::HitTest(int32_t x, int32_t y) const
{
    // Later controls lie over earlier ones (group boxes come first in the templates).
    const auto& controls = dialog_.Controls();
    for (size_t i = controls.size(); i-- > 0;) {
        const DialogControl& c = controls[i];
        // Frames and labels let clicks through to what lies beneath. Disabled controls are still
        // found, so they cover what is under them.
        if (!c.visible || c.kind == ControlKind::GroupBox || c.kind == ControlKind::Text)
            continue;
        const Rect r = ControlRect(c);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return c.id;
    }
    return -1;
}

void DialogWindow::Command(uint32_t id, uint32_t code)
{
    // The code goes in the high 16 bits and the id in the low 16: code 1 for id 1000 gives
    // 0x000103E8.
    procedure_(dialog_, kMessageCommand, (code << 16) | (id & 0xFFFF), 0);
    dirty_ = true;
}

void DialogWindow::Activate(DialogControl& c)
{
    const uint16_t id = c.id;
    switch (c.kind) {
    case ControlKind::CheckBox:
        c.checked = !c.checked;
        break;
    case ControlKind::RadioButton:
        dialog_.CheckRadio(id);
        break;
    default:
        break;
    }
    // The command comes after the check state has changed, so the procedure reads the new state.
    Command(id, 0);
}

int32_t DialogWindow::VisibleLines(const DialogControl& c) const
{
    const Rect r = ControlRect(c);
    // Four pixels go to the borders above and below. A list 100 pixels high with 13-pixel lines
    // shows 96 / 13 = 7, and the minimum of 1 keeps paging from standing still.
    return std::max(1, (r.bottom - r.top - 4) / baseY_);
}

void DialogWindow::ScrollList(DialogControl& c, int32_t lines)
{
    // With 20 lines and 7 visible, the top line can reach 13. A list that fits gives 0, which also
    // keeps the clamp's bounds in order.
    const int32_t last = std::max(0, static_cast<int32_t>(c.lines.size()) - VisibleLines(c));
    c.topLine = std::clamp(c.topLine + lines, 0, last);
    dirty_ = true;
}

void DialogWindow::ClickList(DialogControl& c, int32_t y, const Rect& r)
{
    const int32_t line = c.topLine + (y - r.top - 2) / baseY_;
    if (line < 0 || line >= static_cast<int32_t>(c.lines.size()))
        return;
    c.selection = line;
    Command(c.id, kListSelectionChanged);
}

void DialogWindow::Handle(const plat::WindowMessage& message)
{
    using plat::MessageKind;
    // Repaint requests are taken before the enabled test, so a disabled dialog can still be
    // redrawn.
    if (message.kind == MessageKind::Paint || message.kind == MessageKind::Size) {
        dirty_ = true;
        return;
    }
    // A disabled dialog (a test is drawing) takes no input.
    if (!dialog_.enabled || dialog_.ended)
        return;
    switch (message.kind) {
    case MessageKind::ButtonDown: {
        if (message.button != 1)
            return;
        // A button press is only remembered here; the control acts on release, if the pointer is
        // still over it.
        pressed_ = HitTest(message.x, message.y);
        DialogControl* c = pressed_ >= 0 ? dialog_.Find(static_cast<uint16_t>(pressed_)) : nullptr;
        if (c != nullptr && c->kind == ControlKind::ListBox) {
            const Rect r = ControlRect(*c);
            const int32_t shown = VisibleLines(*c);
            // The strip at the right edge acts as a scroll bar only when lines overflow: its upper
            // half pages up and its lower half down.
            if (static_cast<int32_t>(c->lines.size()) > shown && message.x >= r.right - kScrollWidth)
                ScrollList(*c, message.y < (r.top + r.bottom) / 2 ? -shown : shown);
            else
                ClickList(*c, message.y, r);
            // A list box has already acted on the press, so the release must not activate it
            // again.
            pressed_ = -1;
        }
        dirty_ = true;
        return;
    }
    case MessageKind::ButtonUp: {
        if (message.button != 1 || pressed_ < 0)
            return;
        const int32_t id = pressed_;
        // Cleared before Activate, because the procedure may redraw the dialog and the button
        // should then appear raised.
        pressed_ = -1;
        dirty_ = true;
        DialogControl* c = dialog_.Find(static_cast<uint16_t>(id));
        if (c != nullptr && c->enabled && HitTest(message.x, message.y) == id)
            Activate(*c);
        return;
    }
    case MessageKind::Wheel: {
        const int32_t id = HitTest(message.x, message.y);
        DialogControl* c = id >= 0 ? dialog_.Find(static_cast<uint16_t>(id)) : nullptr;
        // A positive wheel step moves towards the start of the list, three lines for each unit.
        if (c != nullptr && c->kind == ControlKind::ListBox)
            ScrollList(*c, -3 * message.y);
        return;
    }
    case MessageKind::KeyDown: {
        if (message.key == kScanReturn || message.key == kScanKeypadEnter) {
            Command(1, 0); // the default button
        } else if (message.key == plat::kScanEscape) {
            Command(kCommandCancel, 0);
        } else if (message.key == kScanUp || message.key == kScanDown) {
            // No keyboard focus is kept: the arrow keys go to the first visible list box that has
            // lines.
            for (DialogControl& c : dialog_.Controls()) {
                if (c.kind != ControlKind::ListBox || !c.visible || c.lines.empty())
                    continue;
                const int32_t last = static_cast<int32_t>(c.lines.size()) - 1;
                c.selection = std::clamp(c.selection + (message.key == kScanUp ? -1 : 1), 0, last);
                if (c.selection < c.topLine)
                    c.topLine = c.selection;
                else if (c.selection >= c.topLine + VisibleLines(c))
                    c.topLine = c.selection - VisibleLines(c) + 1;
                Command(c.id, kListSelectionChanged);
                break;
            }
        }
        return;
    }
    default:
        return;
    }
}

// ---- drawing

void DialogWindow::FillRect(const Rect& r, uint32_t colour)
{
    // Clipping to the dialog here lets callers pass rectangles that reach outside it; an empty or
    // inverted one draws nothing.
    const int32_t w = PixelWidth(), h = PixelHeight();
    for (int32_t y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
        for (int32_t x = std::max(0, r.left); x < std::min(w, r.right); ++x)
            pixels_[static_cast<size_t>(y) * w + x] = colour;
}

void DialogWindow::Frame(const Rect& r, uint32_t topLeft, uint32_t bottomRight)
{
    FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // Bottom and right are drawn last, so the top right and bottom left corners take their colour.
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

int32_t DialogWindow::TextWidth(const std::string& text) const
{
    int32_t width = 0;
    if (font_)
        for (char ch : text)
            width += font_->CharWidth(static_cast<uint8_t>(ch));
    return width;
}

void DialogWindow::DrawText(const std::string& text, const Rect& clip, int32_t x, int32_t y, uint32_t colour)
{
    if (!font_)
        return;
    const int32_t cellHeight = font_->GetMetrics().height;
    const int32_t w = PixelWidth(), h = PixelHeight();
    for (char ch : text) {
        const auto byte = static_cast<uint8_t>(ch);
        const int32_t advance = font_->CharWidth(byte);
        // The cell is four pixels wider than the advance, leaving room for a glyph that overhangs.
        // Neighbouring cells overlap, which blending allows for.
        const int32_t cellWidth = advance + 4;
        // The buffer is cleared for each character, or the previous glyph's coverage would show
        // through.
        glyph_.assign(static_cast<size_t>(cellWidth) * cellHeight, 0);
        font_->DrawChar(byte, glyph_.data(), cellWidth, cellHeight, cellWidth);
        for (int32_t gy = 0; gy < cellHeight; ++gy) {
            const int32_t py = y + gy;
            if (py < std::max(0, clip.top) || py >= std::min(h, clip.bottom))
                continue;
            for (int32_t gx = 0; gx < cellWidth; ++gx) {
                const int32_t px = x + gx;
                const uint8_t coverage = glyph_[static_cast<size_t>(gy) * cellWidth + gx];
                if (coverage == 0 || px < std::max(0, clip.left) || px >= std::min(w, clip.right))
                    continue;
                uint32_t& pixel = pixels_[static_cast<size_t>(py) * w + px];
                pixel = Blend(pixel, colour, coverage);
            }
        }
        x += advance;
    }
}

void DialogWindow::DrawListBox(const DialogControl& c, const Rect& r)
{
    FillRect(r, kWhite);
    Frame(r, kShadow, kLight);
    Frame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDark, kFace);
    const int32_t shown = VisibleLines(c);
    const bool scroll = static_cast<int32_t>(c.lines.size()) > shown;
    const Rect inside{r.left + 2, r.top + 2, r.right - 2 - (scroll ? kScrollWidth : 0), r.bottom - 2};
    // Only the first tab stop is used, with 32 dialog units as the default, which is 48 pixels at
    // a base width of 6.
    const int32_t tab = c.tabStops.empty() ? 32 * baseX_ / 4 : c.tabStops[0] * baseX_ / 4;
    for (int32_t i = 0; i < shown && c.topLine + i < static_cast<int32_t>(c.lines.size()); ++i) {
        const int32_t index = c.topLine + i;
        const std::string& line = c.lines[static_cast<size_t>(index)];
        const int32_t y = inside.top + i * baseY_;
        const Rect row{inside.left, y, inside.right, std::min(inside.bottom, y + baseY_)};
        const bool selected = index == c.selection;
        if (selected)
            FillRect(row, kSelection);
        const uint32_t ink = selected ? kWhite : kInk;
        const size_t tabAt = line.find('\t');
        // Without a tab the position is npos and the whole line is drawn here.
        DrawText(line.substr(0, tabAt), row, row.left + 2, y, ink);
        if (tabAt != std::string::npos)
            DrawText(line.substr(tabAt + 1), row, row.left + 2 + tab, y, ink);
    }
    if (scroll) {
        const Rect bar{inside.right, inside.top, r.right - 2, inside.bottom};
        FillRect(bar, 0xE8E8E8);
        const int32_t track = bar.bottom - bar.top;
        const auto total = static_cast<int32_t>(c.lines.size());
        const int32_t thumbTop = bar.top + track * c.topLine / total;
        const int32_t thumbBottom = bar.top + track * std::min(total, c.topLine + shown) / total;
        FillRect({bar.left, thumbTop, bar.right, thumbBottom}, kFace);
        Frame({bar.left, thumbTop, bar.right, thumbBottom}, kLight, kDark);
    }
}

void DialogWindow::DrawControl(const DialogControl& c)
{
    const Rect r = ControlRect(c);
    const bool enabled = c.enabled && dialog_.enabled;
    const uint32_t ink = enabled ? kInk : kGreyInk;
    const int32_t textTop = (r.top + r.bottom - baseY_) / 2;
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        // The button stays drawn as pressed until release, even if the pointer leaves it.
        const bool down = pressed_ == c.id;
        FillRect(r, kFace);
        if (c.kind == ControlKind::DefaultPushButton)
            Frame(r, kInk, kInk);
        const Rect inner =
            c.kind == ControlKind::DefaultPushButton ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r;
        Frame(inner, down ? kDark : kLight, down ? kLight : kDark);
        const int32_t shift = down ? 1 : 0;
        DrawText(c.text, inner, (r.left + r.right - TextWidth(c.text)) / 2 + shift, textTop + shift, ink);
        break;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        const int32_t boxTop = (r.top + r.bottom - kBoxSize) / 2;
        const Rect box{r.left, boxTop, r.left + kBoxSize, boxTop + kBoxSize};
        if (c.kind == ControlKind::CheckBox) {
            FillRect(box, kWhite);
            Frame(box, kShadow, kLight);
            if (c.checked)
                for (int32_t i = 0; i < 7; ++i) {
                    // The tick falls for two columns and then rises: the seven offsets from the
                    // box's top are 6, 7, 8, 7, 6, 5 and 4, each three pixels tall.
                    const int32_t x = box.left + 3 + i, y = box.top + 6 + (i < 2 ? i : 4 - i);
                    FillRect({x, y, x + 1, y + 3}, ink);
                }
        } else {
            const int32_t cx = box.left + kBoxSize / 2, cy = box.top + kBoxSize / 2;
            for (int32_t y = box.top; y < box.bottom; ++y)
                for (int32_t x = box.left; x < box.right; ++x) {
                    // Squared distance avoids a root: up to 36 is the disc of radius 6, from 25
                    // its grey rim, and up to 4 the dot of a checked button.
                    const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                    if (d <= 36)
                        FillRect({x, y, x + 1, y + 1}, d >= 25 ? kShadow : (c.checked && d <= 4) ? ink : kWhite);
                }
        }
        DrawText(c.text, r, r.left + kBoxSize + 4, textTop, ink);
        break;
    }
    case ControlKind::GroupBox: {
        const int32_t lineY = r.top + baseY_ / 2;
        Frame({r.left, lineY, r.right, r.bottom}, kShadow, kLight);
        // A second frame, one pixel further in and with the colours swapped, makes the line look
        // engraved.
        Frame({r.left + 1, lineY + 1, r.right - 1, r.bottom - 1}, kLight, kShadow);
        const int32_t width = TextWidth(c.text);
        // This erases the frame line behind the caption, so it must come after both frames and
        // before the text.
        FillRect({r.left + 6, r.top, r.left + 10 + width, r.top + baseY_}, kFace);
        DrawText(c.text, r, r.left + 8, r.top, ink);
        break;
    }
    case ControlKind::Text: {
        const int32_t width = TextWidth(c.text);
        const int32_t x = c.align == TextAlign::Right    ? r.right - width
                          : c.align == TextAlign::Centre ? (r.left + r.right - width) / 2
                                                         : r.left;
        // Two extra rows below the control keep the lowest parts of letters from being cut off.
        DrawText(c.text, {r.left, r.top, r.right, r.bottom + 2}, x, r.top, ink);
        break;
    }
    case ControlKind::ListBox:
        DrawListBox(c, r);
        break;
    case ControlKind::Other:
        break;
    }
}

void DialogWindow::Draw()
{
    std::fill(pixels_.begin(), pixels_.end(), kFace);
    // Group boxes go first whatever their place in the template, as their frames and caption
    // backgrounds would otherwise paint over the controls inside.
    for (const DialogControl& c : dialog_.Controls())
        if (c.visible && c.kind == ControlKind::GroupBox)
            DrawControl(c);
    for (const DialogControl& c : dialog_.Controls())
        if (c.visible && c.kind != ControlKind::GroupBox)
            DrawControl(c);
    dirty_ = false;
    Present();
}

void DialogWindow::RedrawRunning()
{
    // Draws at once instead of setting the dirty flag, because the modal loop does not turn while
    // a procedure is still running.
    if (DialogWindow* running = RunningDialogWindow())
        running->Draw();
}

void DialogWindow::Present()
{
    // There is no window before RunModal creates it or after it returns, and drawing then only
    // fills the buffer.
    if (window_)
        plat::PresentWindowPixels(*window_, pixels_.data(), PixelWidth(), PixelHeight(), PixelWidth());
}
