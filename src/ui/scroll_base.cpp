/*
 * Places a thumb on a track and turns mouse input into a fraction of the thumb's travel. Create
 * comes first, as it sets trackStart, thumbSize and travel, on which the later arithmetic rests. A
 * press either grabs a part or jumps to the clicked place; moves drag or step while the grab
 * lasts, and the release reports the final value. Derived classes shape the fraction in
 * FilterFraction and receive it in Changed.
 */
#include "ui/scroll_base.h"

#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"

#include <algorithm>

CScheme* LookNamedBy(const CScheme* look, int32_t entry)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    int32_t length = 0;
    const uint32_t* record = s0 != nullptr ? s0->FindRecord(2, &length) : nullptr;
    if (record == nullptr || entry < 0 || entry >= length)
        return nullptr;
    return GetInterfaceScheme(int32_t(record[entry]));
}

ScrollBase::~ScrollBase()
{
    if (thumb != nullptr) {
        // Another holder may keep the thumb alive, so its pointer back to this control is cleared
        // first.
        thumb->Forget();
        thumb->Release();
    }
}

int32_t ScrollBase::Create(uint32_t newState, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look,
                           CScheme* thumbLook, uint32_t creationFlags)
{
    if (thumb == nullptr)
        thumb = new CScrollThumb(this);
    // The control's look is built at creation and shows the thumb through GetChild, so the thumb needs its
    // place first: it is made once the control's rectangle is known, below, and the look rebuilt then.
    if (!CControl::Create(newState | kControlHidden, r, look, newParent, newId, creationFlags))
        return 0;
    UiRect client;
    CWindow::GetClientRect(client);
    const bool vertical = IsVertical();
    const int32_t length = vertical ? client.Height() : client.Width();
    const int32_t cross = vertical ? client.Width() : client.Height();
    int32_t along = thumbLook != nullptr ? (vertical ? thumbLook->height : thumbLook->width) : 0;
    int32_t across = thumbLook != nullptr ? (vertical ? thumbLook->width : thumbLook->height) : 0;
    // A look without a fixed size gives zero or less, and the thumb becomes square where the track
    // allows. A vertical client 16 wide and 200 high then has a thumb of 16 and a travel of 184.
    if (along <= 0)
        along = std::min(cross, length);
    if (across <= 0)
        across = cross;
    thumbSize = along;
    trackStart = vertical ? client.top : client.left;
    travel = std::max(0, length - along);
    UiRect t = vertical ? UiRect{client.left + (cross - across) / 2, trackStart, 0, trackStart + along}
                        : UiRect{trackStart, client.top + (cross - across) / 2, trackStart + along, 0};
    if (vertical)
        t.right = t.left + across;
    else
        t.bottom = t.top + across;
    if (!thumb->Create(t, thumbLook))
        thumb->Create(t, nullptr);
    fraction = 0.0f;
    state = (state & ~kControlHidden) | (newState & kControlHidden);
    if (!(state & kControlHidden))
        UpdateLook();
    return 1;
}

int32_t ScrollBase::ThumbPosition() const
{
    if (thumb == nullptr)
        return trackStart;
    return IsVertical() ? thumb->GetRect().top : thumb->GetRect().left;
}

void ScrollBase::PlaceThumbAt(int32_t position)
{
    if (thumb == nullptr)
        return;
    const int32_t d = position - ThumbPosition();
    if (d != 0)
        thumb->MoveBy(IsVertical() ? 0 : d, IsVertical() ? d : 0);
}

void ScrollBase::SetFraction(float f)
{
    // Comparing the fraction alone is not enough: a drag stores the snapped fraction while the
    // thumb stands at the mouse.
    if (f == fraction && ThumbPosition() == trackStart + int32_t(f * float(travel)))
        return;
    fraction = f;
    PlaceThumbAt(trackStart + int32_t(f * float(travel)));
}

int32_t ScrollBase::HitPart(int32_t c) const
{
    // With trackStart 20, travel 100, thumbSize 10 and the thumb at 50: 20 to 49 is page back, 50
    // to 59 the thumb, 60 to 129 page forward, and anything outside a line part.
    const int32_t thumbAt = ThumbPosition();
    int32_t part;
    if (c < trackStart)
        part = kPartLineBack;
    else if (c < thumbAt)
        part = kPartPageBack;
    else if (c < thumbAt + thumbSize)
        part = kPartThumb;
    else if (c < trackStart + travel + thumbSize)
        part = kPartPageForward;
    else
        part = kPartLineForward;
    if ((state & kScrollPagesAsLines) && (part == kPartPageBack || part == kPartPageForward))
        part = part == kPartPageBack ? kPartLineBack : kPartLineForward;
    return part;
}

int32_t ScrollBase::OnLButtonDown(int32_t x, int32_t y, uint32_t)
{
    if (state & kControlDisabled)
        return 0;
    const int32_t c = Axis(x, y);
    grabbedPart = HitPart(c);
    if (grabbedPart == kPartThumb || grabbedPart == kPartLineBack || grabbedPart == kPartLineForward) {
        grabbed = true;
        TakeFocus(1);
        return 1;
    }
    // Centres the thumb on the click: with trackStart 20, travel 100 and thumbSize 10, a click at
    // 75 gives 0.5. Near the track's ends the value leaves 0 to 1, hence the clamp below.
    float f = travel > 0 ? float(c - thumbSize / 2 - trackStart) / float(travel) : 0.0f;
    f = FilterFraction(std::clamp(f, 0.0f, 1.0f), 0);
    SetFraction(f);
    Changed(f, 1);
    return 1;
}

int32_t ScrollBase::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!grabbed)
        return 0;
    const int32_t c = Axis(x, y);
    if (grabbedPart == kPartThumb) {
        const int32_t wanted = c - thumbSize / 2;
        float f;
        if (wanted <= trackStart) {
            PlaceThumbAt(trackStart);
            f = 0.0f;
        } else if (wanted >= trackStart + travel) {
            PlaceThumbAt(trackStart + travel);
            f = 1.0f;
        } else {
            PlaceThumbAt(wanted);
            // With a travel of 0 one of the branches above is taken, so this never divides by
            // zero.
            f = FilterFraction(float(wanted - trackStart) / float(travel), 0);
        }
        fraction = f;
        Changed(f, 0);
        return 0;
    }
    // Each move over the grabbed end steps once more; the part numbers 1 and -1 double as the
    // step. Off the part nothing changes, but the grab stays.
    if (HitPart(c) == grabbedPart) {
        const float f = FilterFraction(fraction, grabbedPart);
        SetFraction(f);
        Changed(f, 0);
    }
    return 0;
}

int32_t ScrollBase::OnLButtonUp(int32_t, int32_t, uint32_t)
{
    if (!grabbed)
        return 1;
    grabbed = false;
    AddRef(); // the report may close the dialog that holds this control
    if (grabbedPart == kPartThumb) {
        const float raw = travel > 0 ? float(ThumbPosition() - trackStart) / float(travel) : 0.0f;
        const float f = FilterFraction(std::clamp(raw, 0.0f, 1.0f), 0);
        fraction = f;
        PlaceThumbAt(trackStart + int32_t(f * float(travel)));
    }
    Changed(fraction, 1);
    ReleaseMouse();
    Release();
    return 1;
}

void ScrollBase::ReleaseMouse()
{
    // The report may have given the focus to another item, which must keep it.
    if (parent != nullptr && parent->GetFocusChild(nullptr) == this)
        parent->SetFocusChild(nullptr, 0);
}

int32_t ScrollBase::OnMoved(int32_t dx, int32_t dy)
{
    // trackStart shares the coordinates of the thumb's rectangle, so it has to follow when the
    // control moves.
    trackStart += IsVertical() ? dy : dx;
    return 0;
}
