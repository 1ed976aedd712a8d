// Creating dialogs: from a style and rectangle, or from a DIALOG template with its items made by the control
// factory; the window rectangle from the template's rectangle and style.
#include "gameview/interface_mode.h"
#include "platform/log.h"
#include "platform/resource.h"
#include "ui/animated_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/control_factory.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/video_control.h"

#include <cstdlib>

namespace {

// The system metrics of a sizing frame and a thin border.
constexpr int32_t kSizingFrame = 4;
constexpr int32_t kThinBorder = 1;

// Moves all four edges inward, so the size falls by twice the amount: a width of 100 shrunk by 4
// becomes 92.
void Shrink(UiRect& r, int32_t dx, int32_t dy)
{
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
}

// Makes one template item; nothing for classes the factory does not make.
void MakeItem(CDialog* dialog, const DialogResourceItem& item)
{
    // The sums are done in int, so a 16-bit position plus a 16-bit size cannot wrap before it
    // reaches the rectangle.
    const UiRect r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    const int32_t id = item.id;
    switch (item.classCode) {
    case kItemButton: {
        CString text;
        if (!item.text.empty())
            TranslateHook(text, item.text.c_str());
        auto* button = new CButton;
        button->Create(text.c_str(), item.style, r, dialog, id, nullptr);
        button->Release(); // the dialog holds it when it was made
        break;
    }
    case kItemStatic: {
        CString text;
        if (!item.text.empty())
            TranslateHook(text, item.text.c_str());
        auto* label = new CStatic;
        label->Create(text.c_str(), item.style, r, dialog, id, nullptr);
        label->Release();
        break;
    }
    case kItemPicture: {
        auto* picture = new CPicture;
        // The text goes in as it stands in the template, whereas a button's or label's caption
        // passes through TranslateHook first.
        picture->Create(item.text.c_str(), item.style, item.exStyle, r, dialog, id);
        picture->Release();
        break;
    }
    case kItemVideo: {
        auto* video = new CVideoControl;
        video->Create(item.text.c_str(), item.style, item.exStyle, r, dialog, id);
        video->Release();
        break;
    }
    case kItemAnimButton: {
        auto* button = new CAnimButton;
        button->Create(item.style, r, dialog, id, nullptr);
        button->Release();
        break;
    }
    default:
        // Track, list and text-entry controls; other classes are left out.
        MakeTrackOrListItem(dialog, item, r);
        break;
    }
}

} // namespace

// Reads the style member, so a caller must store the style first. The full-screen style wins over
// everything; otherwise the frame styles settle the size and the centring styles then replace the
// position.
UiRect CDialog::WindowRectFromTemplate(const UiRect& source, CScheme* look) const
{
    UiRect r = source;
    const int32_t screenW = InterfaceTables.screenWidth, screenH = InterfaceTables.screenHeight;
    if (style & kDialogStyleScreen)
        return UiRect{0, 0, screenW, screenH};
    const bool scale = !(style & kDialogStylePixels);
    if (style & kDialogStyleSizingFrame) {
        // The frame comes off before scaling, so the 4 counts in dialog units unless the style
        // says pixels.
        Shrink(r, kSizingFrame, kSizingFrame);
        if (scale)
            r = DialogUnitsToPixels(r);
    } else if (!(style & kDialogStyleFrameless)) {
        if (style & kDialogStyleBorder)
            Shrink(r, kThinBorder, kThinBorder);
        if (scale)
            r = DialogUnitsToPixels(r);
        // The look's borders are added outside the rectangle, after scaling, because they are not
        // in dialog units. Without a look or its state 0 the rectangle stays as scaled.
        if (const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr) {
            r.left -= s0->BorderLeft();
            r.top -= s0->BorderTop();
            r.right += s0->BorderRight();
            r.bottom += s0->BorderBottom();
        }
    } else if (scale) {
        r = DialogUnitsToPixels(r);
    }
    UiRect area{0, 0, screenW, screenH};
    // With both centring styles set this one wins, and the area stays the whole screen.
    if (style & kDialogStyleCentreSize) {
    } else if (style & kDialogStyleCentre) {
        UiRect view;
        if ((InterfaceFlags & 0xF) == 4 && GetInterfaceMainViewArea(view))
            area = view;
    } else {
        return r;
    }
    // The size is kept and only the position changes: 200 wide in a 640 wide area starting at 0
    // gives left 220 and right 420. A dialog larger than the area sticks out equally on both
    // sides.
    const int32_t w = r.Width(), h = r.Height();
    r.left = area.left + (area.Width() - w) / 2;
    r.top = area.top + (area.Height() - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// Runs once the window exists. The slide is set up while the dialog is still marked hidden, and
// Show comes last. An edge of -1 means that the creator named none.
void CDialog::FinishCreate(int32_t edge)
{
    const uint32_t* table = nullptr;
    int32_t n = 0;
    if ((style & kDialogStyleSlide) && SlideTable(table, n))
        state |= kDialogSlides;
    state |= kDialogOpen | kDialogHidden;
    if (style & kDialogStyleVisible) {
        // The visible bit is a request used up here; from now on visibility is told by the hidden
        // bit in state.
        style &= ~kDialogStyleVisible;
        if (state & kDialogSlides)
            SlideTo(rect.left, rect.top, edge);
        Show(5);
    }
}

int32_t CDialog::Create(uint32_t newStyle, const UiRect& r, CScheme* look)
{
    // A nonzero style or a held item refuses creation.
    if (style != 0 || !items.empty())
        return 0;
    if (look == nullptr)
        look = GetInterfaceScheme(kLookDialog);
    style = newStyle;
    // The style had to be stored before this call, since the rectangle depends on it. On failure
    // it goes back to 0 so that the check at the top lets another attempt through.
    if (!CWindow::Create(WindowRectFromTemplate(r, look), look)) {
        style = 0;
        return 0;
    }
    FinishCreate(-1);
    return 1;
}

int32_t CDialog::CreateFromTemplate(const TemplateName& name, CScheme* look)
{
    if (style != 0 || !items.empty())
        return 0;
    plat::ResourceBytes bytes;
    // A text name takes precedence; the number counts only when the name is null.
    const bool found = name.name != nullptr ? plat::FindResourceByName(plat::kResourceDialog, name.name, bytes)
                                            : plat::FindResource(plat::kResourceDialog, name.id, bytes);
    if (!found)
        return 0;
    return CreateFromTemplateBytes(bytes.data, bytes.size, look);
}

int32_t CDialog::CreateFromTemplateBytes(const uint8_t* data, size_t size, CScheme* look)
{
    if (style != 0 || !items.empty())
        return 0;
    if (look == nullptr)
        look = GetInterfaceScheme(kLookDialog);
    DialogResource t;
    // The whole template is parsed into a local record before the dialog changes, so a bad one
    // leaves the style and title untouched.
    if (!ReadDialogResource(data, size, t)) {
        plat::Log("a dialog template of %zu bytes is cut short or points outside itself", size);
        return 0;
    }
    // Templates that name a menu or window class are refused; the reader stops at that field, so
    // there would be no items to make.
    if (t.menuAndClass != 0)
        return 0;
    style = t.style & ~kDialogStyleRun;
    if (!t.title.empty())
        title = t.title.c_str();
    const UiRect source{t.x, t.y, t.x + t.cx, t.y + t.cy};
    if (!CWindow::Create(WindowRectFromTemplate(source, look), look)) {
        style = 0;
        return 0;
    }
    // The window comes before its items because each is created with this dialog as its parent. An
    // unknown class leaves before FinishCreate, which would set the open bit.
    for (const DialogResourceItem& item : t.items) {
        if (item.classCode == kItemUnknownName) {
            style = 0; // the items made so far stay
            return 0;
        }
        MakeItem(this, item);
    }
    // Extended style 0x2000 says that an edge is given; 0x10 then adds 1 and 0x10000 adds 2. So
    // 0x12010 gives edge 3, and 0x2000 alone gives edge 0.
    int32_t edge = -1;
    if (t.exStyle & 0x2000)
        edge = ((t.exStyle & 0x10) ? 1 : 0) + ((t.exStyle & 0x10000) ? 2 : 0);
    FinishCreate(edge);
    return IsOpen();
}
