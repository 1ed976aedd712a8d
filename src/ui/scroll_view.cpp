/*
 * Keeps a view's scroll bars in step with its content and sends the mouse to the bar being
 * dragged. UpdateBar makes, disables or removes a bar from the range it is given; making or
 * removing one also rebuilds the other, whose length depends on it. A bar reports its position
 * through NotifyPosition to OnScroll, which picks the scroll method for that direction. The bar
 * that takes focus becomes the counted capturing child and receives pointer moves and button
 * releases until it is dropped. Bars and corner point back to the view uncounted, so Forget has to
 * come before Release.
 */
#include "ui/scroll_view.h"

#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/tool_tip.h"

#include <algorithm>

CWindow* CViewScrollBar::GetParent()
{
    return view;
}

int32_t CViewScrollBar::TakeFocus(int32_t capture)
{
    if (view != nullptr)
        view->SetFocusChild(this, capture);
    return 1;
}

void CViewScrollBar::ReleaseMouse()
{
    // A bar that is no longer the capturing child must not clear the capture, which may belong to
    // the other bar by now.
    if (view != nullptr && view->CapturingChild() == this)
        view->SetFocusChild(nullptr, 0);
}

void CViewScrollBar::NotifyPosition(int32_t p, int32_t)
{
    if (view != nullptr)
        view->OnScroll(this, p);
}

CWindow* CScrollCorner::GetParent()
{
    return view;
}

CScrollView::~CScrollView()
{
    // Another holder of a reference can keep a bar alive after the view is gone; Forget clears its
    // back pointer, so its later calls find null and do nothing.
    for (CViewScrollBar* bar : {hBar, vBar})
        if (bar != nullptr) {
            bar->Forget();
            bar->Release();
        }
    if (corner != nullptr) {
        corner->Forget();
        corner->Release();
    }
    if (capturing != nullptr)
        capturing->Release();
}

int32_t CScrollView::Create(uint32_t newState, const UiRect& r, CScheme* look, CDialog* newParent, int32_t newId,
                            uint32_t creationFlags)
{
    return CControl::Create(newState, r, look, newParent, newId, creationFlags);
}

void CScrollView::OnScroll(CViewScrollBar* bar, int32_t position)
{
    // A null bar would otherwise compare equal to a missing vBar. A replacement that MakeBar is
    // still filling matches neither member, so a report from it scrolls nothing.
    if (bar == nullptr)
        return;
    if (bar == vBar)
        ScrollVertical(position);
    else if (bar == hBar)
        ScrollHorizontal(position);
}

UiRect CScrollView::BaseClient()
{
    UiRect r;
    // The qualified call bypasses the override below, which takes the bars off; MakeBar and
    // PlaceCorner need the area with the bars included.
    CWindow::GetClientRect(r);
    return r;
}

void CScrollView::GetClientRect(UiRect& out)
{
    out = BaseClient();
    // The max keeps the rectangle from turning inside out when a bar is wider or higher than the
    // view.
    if (vBar != nullptr)
        out.right = std::max(out.left, vBar->GetRect().left);
    if (hBar != nullptr)
        out.bottom = std::max(out.top, hBar->GetRect().top);
}

int32_t CScrollView::Thickness(bool vertical)
{
    const CScheme* look = GetInterfaceScheme(vertical ? kLookVScrollBar : kLookHScrollBar);
    const int32_t fixed = look == nullptr ? 0 : vertical ? look->width : look->height;
    // A look without a fixed size, or no look at all, gives 16 units scaled to the interface.
    return fixed > 0 ? fixed : (vertical ? InterfaceScaledX(16.0f) : InterfaceScaledY(16.0f));
}

// Builds a bar along the right or bottom edge, shortened when the crossing bar exists, so hBar and
// vBar must be up to date before the call. With a base of 200 by 100 and a thickness of 16, a
// vertical bar spans x 184 to 200 and y 0 to 100, or y 0 to 84 beside a horizontal one. Answers
// null when creation fails; the caller stores the result.
CViewScrollBar* CScrollView::MakeBar(bool vertical, const CViewScrollBar* old)
{
    const UiRect base = BaseClient();
    UiRect r;
    if (vertical)
        r = UiRect{base.right - Thickness(true), base.top, base.right,
                   base.bottom - (hBar != nullptr ? Thickness(false) : 0)};
    else
        r = UiRect{base.left, base.bottom - Thickness(false), base.right - (vBar != nullptr ? Thickness(true) : 0),
                   base.bottom};
    auto* bar = new CViewScrollBar(this);
    const uint32_t style = kStylePopup | (state & kControlHidden ? 0 : kStyleVisible) | (vertical ? 1u : 0u);
    if (!bar->Create(style, r, nullptr, -1, nullptr)) {
        bar->Forget();
        bar->Release();
        return nullptr;
    }
    // A replacement takes over range, position and the disabled and hidden states, so a change of
    // length does not lose the scroll position.
    if (old != nullptr) {
        bar->SetRange(old->Minimum(), old->Maximum(), 0);
        bar->SetPos(old->GetPos(), 0);
        if (old->GetState() & kControlDisabled)
            bar->Enable(0);
        if (old->GetState() & kControlHidden)
            bar->ShowItem(0);
    }
    return bar;
}

void CScrollView::RemoveBar(CViewScrollBar*& bar)
{
    if (bar == nullptr)
        return;
    // The capture holds its own reference; it has to go too, or the mouse would still be sent to a
    // removed bar.
    if (capturing == bar)
        DropCapturing();
    bar->Forget();
    bar->Release();
    bar = nullptr;
}

// Rebuilds the corner from the bars' present rectangles, so it must run after both have their
// final length. With one bar missing it just removes the old corner.
void CScrollView::PlaceCorner()
{
    if (corner != nullptr) {
        corner->Forget();
        corner->Release();
        corner = nullptr;
    }
    if (vBar == nullptr || hBar == nullptr)
        return;
    const UiRect base = BaseClient();
    const UiRect r{vBar->GetRect().left, hBar->GetRect().top, base.right, base.bottom};
    corner = new CScrollCorner(this);
    if (!corner->Create(r, GetInterfaceScheme(kLookVScrollBar)))
        corner->Create(r, nullptr);
    if (!(state & kControlHidden))
        corner->UpdateLook();
}

int32_t CScrollView::UpdateBar(bool vertical, int32_t first, int32_t range)
{
    // References to the members, so the code below works for either direction and its assignments
    // reach vBar and hBar.
    CViewScrollBar*& bar = vertical ? vBar : hBar;
    CViewScrollBar*& other = vertical ? hBar : vBar;
    const bool scrollable = first < range;
    const bool always = (state & (vertical ? kViewVBarAlways : kViewHBarAlways)) != 0;
    const bool never = (state & (vertical ? kViewNoVBar : kViewNoHBar)) != 0;
    if (bar == nullptr) {
        if (!(scrollable || always) || never)
            return 1;
        bar = MakeBar(vertical, nullptr);
        if (bar == nullptr)
            return 1;
        ++barChanges;
        // The new bar is already stored, so MakeBar now computes the shorter length for the other
        // one. If that fails, the old bar stays in place.
        if (other != nullptr) {
            CViewScrollBar* shorter = MakeBar(!vertical, other);
            if (shorter != nullptr) {
                RemoveBar(other);
                other = shorter;
            }
        }
        PlaceCorner();
        if (!scrollable) {
            bar->Enable(0);
            bar->SetRange(first, range, 0);
            return 1;
        }
    }
    if (scrollable) {
        bar->Enable(1);
        bar->ShowItem(5);
        bar->SetRange(first, range, 1);
        return 1;
    }
    // A bar that must stay visible is greyed and put back to 0 instead of being removed.
    if (always) {
        bar->Enable(0);
        bar->SetRange(first, range, 0);
        bar->SetPos(0, 1);
        return 1;
    }
    RemoveBar(bar);
    ++barChanges;
    if (corner != nullptr) {
        corner->Forget();
        corner->Release();
        corner = nullptr;
    }
    // RemoveBar has set this bar to null, so the other one is rebuilt at full length.
    if (other != nullptr) {
        CViewScrollBar* longer = MakeBar(!vertical, other);
        if (longer != nullptr) {
            RemoveBar(other);
            other = longer;
        }
    }
    return 1;
}

int32_t CScrollView::UpdateVScrollBar(int32_t first, int32_t range)
{
    return UpdateBar(true, first, range);
}

int32_t CScrollView::UpdateHScrollBar(int32_t first, int32_t range)
{
    return UpdateBar(false, first, range);
}

CWindow* CScrollView::ChildFromPoint(int32_t x, int32_t y)
{
    if ((state & (kControlHidden | kControlDisabled)) || !HitTest(x, y))
        return nullptr;
    // The bar itself is answered, not what its own test found. The corner is not tested, so a
    // point there belongs to the view.
    for (CViewScrollBar* bar : {vBar, hBar})
        if (bar != nullptr && bar->ChildFromPoint(x, y) != nullptr)
            return bar;
    return this;
}

CWindow* CScrollView::GetChild(int32_t index)
{
    // Missing parts take no index: with just a horizontal bar, index 0 is that bar and index 1
    // answers null.
    for (CWindow* w : {static_cast<CWindow*>(vBar), static_cast<CWindow*>(hBar), static_cast<CWindow*>(corner)})
        if (w != nullptr && index-- == 0)
            return w;
    return nullptr;
}

void CScrollView::DropCapturing()
{
    CWindow* old = capturing;
    // Cleared before Release, so code run by the release no longer finds the old child here.
    capturing = nullptr;
    if (old != nullptr)
        old->Release();
}

void CScrollView::SetFocusChild(CWindow* child, int32_t capture)
{
    // The new child is counted before the old one is let go. When the child is unchanged, just the
    // focus request is passed on.
    if (child != capturing) {
        if (child != nullptr)
            child->AddRef();
        DropCapturing();
        capturing = child;
    }
    TakeFocus(child != nullptr ? capture : 0);
}

CWindow* CScrollView::GetFocusChild(int32_t* capture)
{
    if (capture != nullptr)
        *capture = capturing != nullptr ? 1 : 0;
    return capturing;
}

int32_t CScrollView::TakeFocus(int32_t capture)
{
    if (owner != nullptr) {
        owner->SetFocusChild(this, capture);
        return 1;
    }
    return CControl::TakeFocus(capture);
}

void CScrollView::ReleaseCapture(bool keepFocus)
{
    CWindow* focusOwner = owner != nullptr ? static_cast<CWindow*>(owner) : static_cast<CWindow*>(parent);
    if (focusOwner == nullptr)
        return;
    // Keeping the focus means asking for it again with capture 0. Otherwise it is cleared, but not
    // if it has already moved to another control.
    if (keepFocus)
        focusOwner->SetFocusChild(this, 0);
    else if (focusOwner->GetFocusChild(nullptr) == this)
        focusOwner->SetFocusChild(nullptr, 0);
}

int32_t CScrollView::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    if (capturing != nullptr) {
        CWindow* child = capturing;
        // The handler can end the drag through ReleaseMouse, which drops the capturing reference;
        // this extra one keeps the child alive until the call returns.
        child->AddRef();
        const int32_t answer = child->OnMouseMove(x, y, flags);
        child->Release();
        return answer;
    }
    return CControl::OnMouseMove(x, y, flags);
}

int32_t CScrollView::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    if (capturing != nullptr) {
        CWindow* child = capturing;
        child->AddRef();
        const int32_t answer = child->OnLButtonUp(x, y, flags);
        child->Release();
        return answer;
    }
    ReleaseCapture(true);
    return 1;
}

int32_t CScrollView::OnFocus(int32_t gained)
{
    // The child hears of the loss before its reference is dropped, so a drag ends together with
    // the focus.
    if (capturing != nullptr) {
        capturing->OnFocus(gained);
        if (!gained)
            DropCapturing();
    }
    if (gained && !(state & kControlDisabled))
        state |= kViewFocus;
    else if (!gained)
        state &= ~kViewFocus;
    UpdateLook();
    if (state & kControlHidden)
        HideToolTip();
    return 1;
}
