/*
 * Turns a style word and a look into a button, then turns mouse, key and hotkey input into a
 * pressed bit, a check bit and a command message. Creation gives a single captioned control, a box
 * with a separate label beside it, or a frame with a caption and edge strips. A press sets the
 * pressed bit and takes the focus, and the release clears both and decides whether the click
 * counts. Keys run through the same release path as the mouse. The label is a control of its own,
 * so state changes must reach it as well as the button.
 */
#include "ui/button.h"

#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Entry `entry` of record 2 of a look's state-0 element: the number of a further look.
CScheme* NamedLook(const CScheme* look, int32_t entry)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    int32_t length = 0;
    const uint32_t* record = s0 != nullptr ? s0->FindRecord(2, &length) : nullptr;
    // A missing look, state, record or entry gives null, so callers can treat every further look
    // as optional. Group boxes use entry 0 for the caption, 1 for the edge, 2 and 3 for the left
    // and right corners.
    if (record == nullptr || entry >= length)
        return nullptr;
    return GetInterfaceScheme(int32_t(record[entry]));
}

// Labels mirror the button's visual state and its hidden bit.
constexpr uint32_t kMirrored = kControlVisualMask | kControlHidden;

} // namespace

// Style 3, for example, gives 0x30000 | 0x80000 = 0xB0000. Values without a case become group
// boxes, whose kind bits are 0, so a kind must be compared through kButtonKindMask and not tested
// as a flag.
uint32_t ButtonKindFromStyle(uint32_t style)
{
    switch (style & 0xF) {
    case 0:
        return kButtonPush;
    case 1:
        return kButtonDefaultPush;
    case 2:
        return kButtonCheckBox;
    case 3:
        return kButtonCheckBox | kButtonAutomatic;
    case 4:
        return kButtonRadio;
    case 9:
        return kButtonRadio | kButtonAutomatic;
    default:
        return kButtonGroupBox;
    }
}

// The button owns one reference to its label and one to each part. OnClose may have released the
// label already, in which case it left the field null.
CButton::~CButton()
{
    if (label != nullptr)
        label->Release();
    for (CWindow*& part : parts)
        if (part != nullptr) {
            part->Release();
            part = nullptr;
        }
}

int32_t CButton::Create(const char* text, uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId,
                        CScheme* look)
{
    if (text == nullptr)
        text = "";
    const uint32_t kind = ButtonKindFromStyle(style);
    const uint32_t s = StateFromStyle(style) | kind;
    const uint32_t kindOnly = kind & kButtonKindMask;
    bool separateLabel = false;
    CScheme* labelLook = nullptr;
    bool image = false;
    if (style & kButtonStyleImage) {
        // For an image button the text is the number of a look, so it is never passed on as a
        // caption.
        look = GetInterfaceScheme(std::atoi(text));
        image = true;
    } else if (style & kButtonStylePushLike) {
        // A push-like check box or radio keeps its kind, and so its check behaviour, but wears the
        // push button look and carries its own caption.
        if (look == nullptr)
            look = GetInterfaceScheme(kLookButton);
    } else if (look == nullptr) {
        if (kindOnly == kButtonPush || kindOnly == kButtonDefaultPush) {
            look = GetInterfaceScheme(kLookButton);
        } else {
            look = GetInterfaceScheme(kindOnly == kButtonCheckBox ? kLookCheckBox
                                      : kindOnly == kButtonRadio  ? kLookRadio
                                                                  : kLookGroupBox);
            // A separate label is considered only here, when the caller gave no look and the
            // default look names one for labels. With a look from the caller the caption stays in
            // the control itself.
            labelLook = NamedLook(look, 0);
            separateLabel = labelLook != nullptr;
        }
    }
    if (look == nullptr)
        return 0;
    if (kindOnly == kButtonGroupBox)
        return CreateGroupBox(text, style, r, newParent, newId, look);

    // Taken from the full text, because the control may be created with an empty caption below.
    hotkey = GetHotkeyChar(text);
    const uint32_t pixels = (style & kStylePopup) ? kCreatePixels : 0;
    const uint32_t flags = pixels | ((style & kButtonStyleLeftText) ? kCreateKeepRight : kCreateKeepLeft);
    const bool labelNeeded = separateLabel && text[0] != 0;
    if (!CTextControl::Create(labelNeeded || image ? "" : text, s | 0x48000000, r, look, newParent, newId, flags))
        return 0;
    if (labelNeeded) {
        UiRect lr = r;
        // The label is created with kCreatePixels, so the conversion from dialog units and the
        // shift into the parent's client area have to be done here.
        if (!pixels) {
            lr = DialogUnitsToPixels(r);
            if (newParent != nullptr) {
                UiRect client;
                newParent->GetClientRect(client);
                lr.Offset(client.left, client.top);
            }
        }
        // The label gets what the box leaves of the template's width, less a one pixel gap. With a
        // template from 10 to 110 and a box ending at 26, it runs from 27 to 110. If nothing is
        // left, no label is made.
        if (style & kButtonStyleLeftText)
            lr.right = rect.left - 1;
        else
            lr.left = rect.right + 1;
        if (lr.Width() > 0) {
            uint32_t align = 0;
            // Alignment is a two-bit field, not two flags: centre is both bits set, so the whole
            // field must be compared. The vertical field below works the same way.
            switch (style & 0x300) {
            case 0x300:
                align |= kTextStateCentreX;
                break;
            case 0x200:
                align |= kTextStateRight;
                break;
            default:
                break;
            }
            switch (style & 0xC00) {
            case 0x800:
                align |= kTextStateBottom;
                break;
            case 0xC00:
                align |= kTextStateCentreY;
                break;
            default:
                break;
            }
            auto* made = new CTextControl;
            if (made->Create(text, (state & kMirrored) | align, lr, labelLook, newParent, 0, kCreatePixels)) {
                // The button holds its label; the dialog does not list it.
                made->AddRef();
                if (newParent != nullptr)
                    newParent->RemoveItem(made);
                label = made;
            }
            // Gives up the reference from new. On success the one added above stays with the label
            // field; after a failed Create nothing holds the control.
            made->Release();
        }
    }
    if (label != nullptr && !(label->GetState() & kControlHidden))
        label->UpdateLook();
    return 1;
}

int32_t CButton::CreateGroupBox(const char* text, uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId,
                                CScheme* frameLook)
{
    // OnKeyDown forms characters from 0 to 0xFFFF, so -1 matches no key.
    hotkey = -1;
    UiRect given = r;
    if (!(style & kStylePopup)) {
        given = DialogUnitsToPixels(r);
        if (newParent != nullptr) {
            UiRect client;
            newParent->GetClientRect(client);
            given.Offset(client.left, client.top);
        }
    }
    CScheme* labelLook = NamedLook(frameLook, 0);
    CScheme* edgeLook = NamedLook(frameLook, 1);
    int32_t tw = 0, th = 0;
    const CSchemeState* ls = labelLook != nullptr ? labelLook->GetState(0) : nullptr;
    const CBitmapFont* font = ls != nullptr ? GetInterfaceFont(ls->FontNumber()) : nullptr;
    // Without a font or text the caption size stays 0 by 0, and the frame then moves down only by
    // the edge height.
    if (font != nullptr && text[0] != 0) {
        const TextSize size = LayoutText(text, kTextNoAccelerators, *font, -1);
        tw = size.width;
        th = size.height;
    }
    const int32_t ht = edgeLook != nullptr && edgeLook->height > 0 ? edgeLook->height : 0;
    UiRect box = given;
    // Makes room for the caption to straddle the top edge. With top 100, text height 16 and edge
    // height 4 the frame starts at 112; the label then spans 112 - 4 - 8 = 100 to 116, back at the
    // given top, and the edge strip spans 106 to 110, centred on the text.
    box.top = given.top + th / 2 + ht;
    if (!CTextControl::Create("", StateFromStyle(style), box, frameLook, newParent, newId, kCreatePixels))
        return 0;
    UiRect client;
    GetClientRect(client);
    const CSchemeState* fs = frameLook->GetState(0);
    const int32_t borderLeft = fs != nullptr ? fs->BorderLeft() : 0,
                  borderRight = fs != nullptr ? fs->BorderRight() : 0;
    UiRect lr{0, rect.top - ht - th / 2, 0, rect.top - ht - th / 2 + th};
    if (text[0] != 0 && labelLook != nullptr) {
        switch (style & 0x300) {
        case 0x300:
            lr.left = (rect.left + rect.right - tw) / 2;
            break;
        case 0x200:
            lr.left = rect.right - 2 * borderRight - tw;
            break;
        default:
            // The caption starts two border widths in from the frame's side, so that a piece of
            // the top edge shows before it.
            lr.left = rect.left + 2 * borderLeft;
            break;
        }
        lr.right = lr.left + tw;
        auto* made = new CTextControl;
        if (made->Create(text, (state & kMirrored) | kTextStateCentreX | kTextStateCentreY, lr, labelLook, newParent, 0,
                         kCreatePixels)) {
            made->AddRef();
            if (newParent != nullptr)
                newParent->RemoveItem(made);
            label = made;
        }
        made->Release();
    }
    if (edgeLook != nullptr && ht > 0) {
        const int32_t middle = label != nullptr ? (lr.top + lr.bottom) / 2 : rect.top;
        const int32_t edgeTop = middle - ht / 2;
        // An absent look or an empty width leaves the slot null, which GetChild and the destructor
        // skip. A created part keeps its reference from new in the slot.
        auto part = [&](int32_t index, CScheme* partLook, int32_t left, int32_t right) {
            if (partLook == nullptr || right <= left)
                return;
            auto* w = new CWindow;
            if (w->Create(UiRect{left, edgeTop, right, edgeTop + ht}, partLook))
                parts[index] = w;
            else
                w->Release();
        };
        // The top edge is broken around the caption: one strip up to the label and a second after
        // it. Without a label the first strip spans the whole client width.
        part(0, edgeLook, client.left, label != nullptr ? label->GetRect().left : client.right);
        if (label != nullptr)
            part(1, edgeLook, label->GetRect().right, client.right);
        CScheme* leftCorner = NamedLook(frameLook, 2);
        CScheme* rightCorner = NamedLook(frameLook, 3);
        // Corners lie outside the client area, next to the ends of the strips, and take the
        // strips' top and height.
        if (leftCorner != nullptr && leftCorner->width > 0)
            part(2, leftCorner, client.left - leftCorner->width, client.left);
        if (rightCorner != nullptr && rightCorner->width > 0)
            part(3, rightCorner, client.right, client.right + rightCorner->width);
    }
    UpdateLook();
    return 1;
}

// Children are numbered without gaps, so a caller can count up from 0 until null. With no label
// and only parts 0 and 2 present, index 1 gives part 2.
CWindow* CButton::GetChild(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (label != nullptr) {
        if (index == 0)
            return label;
        --index;
    }
    for (CWindow* part : parts)
        if (part != nullptr && index-- == 0)
            return part;
    return nullptr;
}

void CButton::SetBothBits(uint32_t bits, bool on)
{
    if (label != nullptr)
        label->SetStateBits(bits, on ? 1 : 0);
    SetStateBits(bits, on ? 1 : 0);
}

// The sound depends on the visual state at the moment of the call, so callers change the state
// bits first.
void CButton::PlayStateSound()
{
    PlayLookSound(scheme, GetVisualState());
}

int32_t CButton::HitTest(int32_t x, int32_t y)
{
    if ((state & kControlDisabled) || Kind() == kButtonGroupBox)
        return 0;
    if (label != nullptr && (Kind() == kButtonCheckBox || Kind() == kButtonRadio)) {
        if (state & kControlHidden)
            return 0;
        const UiRect& l = label->GetRect();
        // Box and label act as one target across, including the gap between them.
        const int32_t left = std::min(l.left, rect.left), right = std::max(l.right, rect.right);
        // The label keeps the template's row; the look may be far taller than it and reach into the rows of the
        // neighbouring boxes, which must keep their own clicks.
        return x >= left && x < right && y >= l.top && y < l.bottom && !(windowFlags & kWindowHidden) ? 1 : 0;
    }
    return CWindow::HitTest(x, y);
}

int32_t CButton::OnLButtonDown(int32_t, int32_t, uint32_t)
{
    // A button already held down, by its hotkey for instance, takes the press without a second
    // sound.
    if (state & kControlPressed)
        return 1;
    SetBothBits(kControlPressed, true);
    PlayStateSound();
    TakeFocus(1);
    return 1;
}

int32_t CButton::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    int32_t capture = 0;
    // Only a press that captured the mouse follows the pointer. A hotkey press takes the focus
    // without capture and stays pressed wherever the pointer goes.
    if (parent == nullptr || parent->GetFocusChild(&capture) != this || !capture)
        return 0;
    const bool inside = HitTest(x, y) != 0;
    // The bit changes only when the pointer crosses the edge, which avoids rebuilding the looks on
    // each move.
    if (inside != ((state & kControlPressed) != 0))
        SetBothBits(kControlPressed, inside);
    return 1;
}

int32_t CButton::OnLButtonUp(int32_t x, int32_t y, uint32_t)
{
    AddRef(); // the click may close the dialog that holds this button
    SetBothBits(kControlPressed, false);
    if (parent != nullptr)
        parent->SetFocusChild(nullptr, 0);
    int32_t answer = 1;
    // A release outside the button cancels the click: the press is cleared, but no check changes
    // and no command goes out.
    if (HitTest(x, y)) {
        bool notify = true;
        // Without the automatic bit the check is left alone and only the command is sent, so
        // whoever receives it has to call SetCheck.
        if (state & kButtonAutomatic) {
            if (Kind() == kButtonCheckBox) {
                SetCheck(IsChecked() ? 0 : 1);
            } else if (Kind() == kButtonRadio) {
                // Clicking the radio that is already chosen changes nothing and sends no command.
                if (IsChecked()) {
                    notify = false;
                } else if (parent != nullptr) {
                    int32_t index = 0;
                    parent->FindGroupStart(this, &index);
                    const auto& items = parent->Items();
                    for (size_t i = size_t(index); i < items.size(); ++i) {
                        // The first item is exempt because it may carry the group bit itself. If
                        // items 4 and 7 carry it and the group starts at 4, radios 4 to 6 are
                        // cleared. This button is among them and is set again after the loop.
                        if (i > size_t(index) && (items[i]->GetState() & kControlGroup))
                            break;
                        if (items[i]->IsRadio())
                            if (auto* radio = dynamic_cast<CButton*>(items[i]))
                                radio->SetCheck(0);
                    }
                    SetCheck(1);
                } else {
                    SetCheck(1);
                }
            }
        }
        // A button with id -1 stays silent. The check is already updated here, so the receiver of
        // the command reads the new value.
        if (notify && id != -1) {
            PlayStateSound();
            Notify(kMsgCommand, 0);
        }
    }
    // May destroy the button, so no member may be used after it; the answer is a local.
    Release();
    return answer;
}

int32_t CButton::OnKeyDown(int32_t key, uint32_t)
{
    // The character of the key code (bits 8 and up) is what a hotkey is compared with.
    int32_t character = int32_t(uint32_t(key) >> 8 & 0xFFFF);
    // Brings both cases of a letter together: key 0x4100 gives 0x41, which becomes 0x61.
    if (character < 256)
        character = std::tolower(character);
    return HandleHotkey(character);
}

int32_t CButton::OnKeyUp(int32_t, uint32_t)
{
    // Replays the release at the middle of the button, so a key press ends like a click as long as
    // HitTest accepts that point.
    return OnLButtonUp((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0);
}

void CButton::OnClose()
{
    if (label != nullptr) {
        CTextControl* old = label;
        // The field is cleared before the release, so nothing called from it can reach the label
        // through the button.
        label = nullptr;
        old->Release();
    }
    CTextControl::OnClose();
}

int32_t CButton::HandleHotkey(int32_t character)
{
    if (state & (kControlHidden | kControlDisabled))
        return 0;
    // Return, character 13, also presses a default push button, whatever its hotkey.
    if (character != hotkey && !(character == 13 && Kind() == kButtonDefaultPush))
        return 0;
    // Key repeat while the button is held is answered as handled without playing the sound again.
    if (state & kControlPressed)
        return 1;
    SetBothBits(kControlPressed, true);
    PlayStateSound();
    TakeFocus(0);
    return 1;
}

const char* CButton::GetText()
{
    // With a separate label the button's own caption was created empty.
    return label != nullptr ? label->GetText() : caption.c_str();
}

int32_t CButton::SetText(const char* text)
{
    // A group box keeps -1, so a new caption cannot give it a hotkey.
    if (Kind() != kButtonGroupBox)
        hotkey = GetHotkeyChar(text);
    if (label != nullptr)
        return label->SetText(text);
    return CTextControl::SetText(text);
}

int32_t CButton::ShowItem(int32_t command)
{
    if (label != nullptr)
        label->ShowItem(command);
    return CControl::ShowItem(command);
}

int32_t CButton::Enable(int32_t on)
{
    // Enabling and disabling both abandon a press under way: the focus goes and the pressed bit is
    // cleared without a command.
    if (parent != nullptr && parent->GetFocusChild(nullptr) == this)
        parent->SetFocusChild(nullptr, 0);
    state &= ~kControlPressed;
    if (label != nullptr) {
        label->SetStateBits(kControlPressed, 0);
        label->Enable(on);
    }
    return CControl::Enable(on);
}

// Sends no command and leaves the other radios of the group alone; only a click in OnLButtonUp
// clears those.
void CButton::SetCheck(int32_t on)
{
    SetBothBits(kControlChecked, on != 0);
}
