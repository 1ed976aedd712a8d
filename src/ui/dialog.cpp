// The dialog core: items and focus, input routing, running and ending, showing and sliding.
#include "ui/dialog.h"

#include "gameview/interface_mode.h"
#include "shell/game_mode_link.h"
#include "sound/play_requests.h"
#include "ui/control.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Holds a reference for the length of a call that may drop the last one.
class Hold
{
public:
    explicit Hold(CRefObject* object) : object_(object)
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    ~Hold()
    {
        if (object_ != nullptr)
            object_->Release();
    }
    // A copy would release the same reference twice.
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    CRefObject* object_;
};

int32_t ScreenWidth()
{
    return InterfaceTables.screenWidth;
}
int32_t ScreenHeight()
{
    return InterfaceTables.screenHeight;
}

} // namespace

void PlayLookSound(CScheme* look, int32_t visualState)
{
    const CSchemeState* s = look != nullptr ? look->GetState(visualState) : nullptr;
    if (s == nullptr)
        return;
    if (CSoundSample* sample = GetInterfaceSound(s->SoundNumber()))
        PlayInterfaceSound(sample);
}

void GetDialogUnit(int32_t& w, int32_t& h)
{
    const CScheme* look = GetInterfaceScheme(kLookCheckBox);
    // Each axis falls back to 8 by itself, which makes one dialog unit one pixel in
    // DialogUnitsToPixels.
    w = look != nullptr && look->width > 0 ? look->width : 8;
    h = look != nullptr && look->height > 0 ? look->height : 8;
}

UiRect DialogUnitsToPixels(const UiRect& r)
{
    int32_t w = 8, h = 8;
    GetDialogUnit(w, h);
    // Edges are scaled one by one and truncated, so neighbouring items that share an edge still
    // meet. With a unit width of 12, left 1 and right 2 become 1 and 3: a width of 2, where
    // scaling the width alone would give 1.
    return UiRect{r.left * w / 8, r.top * h / 8, r.right * w / 8, r.bottom * h / 8};
}

CDialog::CDialog(const TemplateName& name, CScheme* look)
{
    CreateFromTemplate(name, look);
}

CDialog::CDialog(uint32_t newStyle, const UiRect& r, CScheme* look)
{
    Create(newStyle, r, look);
}

CDialog::~CDialog()
{
    for (CControl* item : items)
        if (item != nullptr) {
            // An item may outlive the dialog if someone else holds it, so its uncounted parent
            // pointer is cleared before the release.
            item->parent = nullptr;
            item->Release();
        }
    items.clear();
    // The focus item carries a second reference besides the one of the item list.
    if (focusItem != nullptr)
        focusItem->Release();
    focusItem = nullptr;
}

int32_t CDialog::Close()
{
    state &= ~kDialogOpen;
    return 1;
}

CWindow* CDialog::GetChild(int32_t index)
{
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

CWindow* CDialog::ChildFromPoint(int32_t x, int32_t y)
{
    // The reverse of the drawing order: an item drawn over the others (an open drop-down list) is asked first,
    // or a later item under it takes the click meant for it.
    for (const bool onTop : {true, false})
        for (size_t i = items.size(); i-- > 0;)
            if ((items[i]->IsDrawnOnTop() != 0) == onTop)
                if (CWindow* hit = items[i]->ChildFromPoint(x, y))
                    return hit;
    return nullptr;
}

int32_t CDialog::SendMessage(uint32_t message, int32_t wparam, int32_t lparam)
{
    // The procedure may end the dialog and drop its last reference while the call is still
    // running.
    Hold hold(this);
    return (procedure != nullptr ? procedure : DefaultProc)(this, message, wparam, lparam);
}

int32_t CDialog::RouteMouse(uint32_t message, int32_t x, int32_t y, uint32_t flags,
                            int32_t (CWindow::*handler)(int32_t, int32_t, uint32_t))
{
    Hold hold(this);
    // While the dialog slides, its items get no mouse input; the procedure alone sees it.
    if (SlidePhase() != 0)
        return SendMessage(message, 0, PointParam(x, y));
    // With capture the focus item receives the event even when the point lies outside it, as a
    // drag needs.
    CWindow* target = (focusItem != nullptr && (state & kDialogCapture)) ? focusItem : ChildFromPoint(x, y);
    if (target != nullptr) {
        Hold holdTarget(target);
        return (target->*handler)(x, y, flags);
    }
    const int32_t handled = SendMessage(message, 0, PointParam(x, y));
    if (message == kMsgMouseMove)
        return 1;
    // A press on bare dialog ground takes the focus from the item, but only if the procedure
    // answered 0. DefaultProc answers 1, so a dialog without its own procedure keeps its focus
    // item.
    if (!handled && (message == kMsgLButtonDown || message == kMsgRButtonDown)) {
        state |= kDialogFocusRequest;
        SetFocusChild(nullptr, 0);
    } else if (!handled && (message == kMsgLButtonUp || message == kMsgRButtonUp) && (flags & 0xFF) == 0) {
        SetFocusChild(nullptr, 0);
    }
    return handled;
}

int32_t CDialog::OnMouseMove(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgMouseMove, x, y, f, &CWindow::OnMouseMove);
}
int32_t CDialog::OnLButtonDown(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgLButtonDown, x, y, f, &CWindow::OnLButtonDown);
}
int32_t CDialog::OnLButtonUp(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgLButtonUp, x, y, f, &CWindow::OnLButtonUp);
}
int32_t CDialog::OnRButtonDown(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgRButtonDown, x, y, f, &CWindow::OnRButtonDown);
}
int32_t CDialog::OnRButtonUp(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgRButtonUp, x, y, f, &CWindow::OnRButtonUp);
}
int32_t CDialog::OnClick(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgClick, x, y, f, &CWindow::OnClick);
}
int32_t CDialog::OnLButtonDblClk(int32_t x, int32_t y, uint32_t f)
{
    return RouteMouse(kMsgLButtonDblClk, x, y, f, &CWindow::OnLButtonDblClk);
}

int32_t CDialog::OnKeyDown(int32_t key, uint32_t flags)
{
    Hold hold(this);
    if (SlidePhase() != 0)
        return SendMessage(kMsgKeyDown, 0, key);
    // With either of these bits set the focus item is passed over and the key goes straight to the
    // hotkeys.
    const bool alt = (uint32_t(key) & 0x03000000) != 0;
    if (!alt && focusItem != nullptr) {
        Hold holdItem(focusItem);
        // A key the focus item leaves alone may still be a hotkey of another item.
        if (int32_t handled = focusItem->OnKeyDown(key, flags))
            return handled;
    }
    // The character sits in bits 8 to 23: 0x4100 gives 0x41, 'A', lowered to 'a' to match what
    // GetHotkeyChar returns. Values from 256 up are left alone because tolower is not defined for
    // them.
    int32_t character = int32_t(uint32_t(key) >> 8 & 0xFFFF);
    if (character < 256)
        character = std::tolower(character);
    if (HandleHotkey(character))
        return 1;
    if (int32_t handled = SendMessage(kMsgKeyDown, 0, key))
        return handled;
    // Nobody wanted the key, so the dialog gives up the window focus. Its focus item stays set for
    // when the focus returns.
    state |= kDialogFocusRequest;
    if (GetFocusWindow() == this)
        ClearFocusWindow();
    return 0;
}

int32_t CDialog::OnKeyUp(int32_t key, uint32_t flags)
{
    Hold hold(this);
    if (SlidePhase() != 0)
        return SendMessage(kMsgKeyUp, 0, key);
    if (focusItem != nullptr) {
        Hold holdItem(focusItem);
        // The item's answer is final here; unlike a key press, a release is not offered to anyone
        // else.
        return focusItem->OnKeyUp(key, flags);
    }
    const int32_t handled = SendMessage(kMsgKeyUp, 0, key);
    if (!handled && (flags & 0xFF) == 0)
        SetFocusChild(nullptr, 0);
    return handled;
}

int32_t CDialog::OnFocus(int32_t gained)
{
    if (focusItem != nullptr) {
        Hold holdItem(focusItem);
        focusItem->OnFocus(gained);
    }
    return 1;
}

int32_t CDialog::OnTimer(uint32_t frame)
{
    // DefaultProc advances a running slide on this message. A procedure that neither passes it on
    // nor calls SlideStep itself leaves the slide standing still.
    SendMessage(kMsgTimer, 0, int32_t(frame));
    return 0;
}

CWindow* CDialog::GetFocusChild(int32_t* capture)
{
    if (capture != nullptr)
        *capture = (state & kDialogCapture) ? 1 : 0;
    return focusItem;
}

// Moves the focus between items and keeps the window focus in step. The focus item is counted
// separately from the item list, and kDialogCapture records the capture that the item asked for.
void CDialog::SetFocusChild(CWindow* child, int32_t capture)
{
    Hold hold(this);
    // A child that is not a CControl becomes null here and so clears the focus.
    auto* item = dynamic_cast<CControl*>(child);
    // A modal dialog captures at window level whatever the item asks; the item's own wish still
    // goes into kDialogCapture.
    const int32_t windowCapture = (state & kDialogModal) ? 1 : capture;
    // Same item again: only the capture can change, and no OnFocus is sent. If both are null, the
    // window focus is renewed only when this dialog already has it.
    if (item == focusItem) {
        SetState(kDialogCapture, capture != 0);
        if (item != nullptr || GetFocusWindow() == this)
            SetFocusWindow(this, windowCapture);
        return;
    }
    CControl* old = focusItem;
    // The old item is told while focusItem still points to it, and its reference is dropped only
    // after the switch.
    if (old != nullptr)
        old->OnFocus(0);
    if (item == nullptr) {
        focusItem = nullptr;
        state &= ~kDialogCapture;
        if (old != nullptr) {
            // A modal dialog keeps the window focus even with no item focused, so input cannot
            // pass to the windows behind it.
            if (state & kDialogModal) {
                state |= kDialogFocusRequest;
                SetFocusWindow(this, 1);
            } else if (GetFocusWindow() == this) {
                // Only this dialog's own focus is given up; another window's stays.
                ClearFocusWindow();
            }
            old->Release();
        }
        return;
    }
    SetState(kDialogCapture, capture != 0);
    item->AddRef();
    focusItem = item;
    if (old != nullptr)
        old->Release();
    SetFocusWindow(this, windowCapture);
    // The new item is told last, when the item, the capture and the window focus are all in place.
    item->OnFocus(1);
}

int32_t CDialog::HandleHotkey(int32_t character)
{
    if (character == 0)
        return 0;
    Hold hold(this);
    for (size_t i = items.size(); i-- > 0;) {
        // A handler may remove items. If five items shrink to two while index 4 is handled,
        // indices 3 and 2 are skipped here instead of being read past the end.
        if (i >= items.size())
            continue;
        CControl* item = items[i];
        Hold holdItem(item);
        if (item->HandleHotkey(character))
            return 1;
    }
    return 0;
}

CControl* CDialog::GetItem(int32_t id)
{
    // With duplicate ids the item added first wins. FindById is virtual, so a control can also
    // answer for more than its own id.
    for (CControl* item : items)
        if (CControl* hit = item->FindById(id))
            return hit;
    return nullptr;
}

int32_t CDialog::AddItem(CControl* control)
{
    // A control listed twice would be counted twice, while RemoveItem takes out a single entry.
    if (control == nullptr || std::find(items.begin(), items.end(), control) != items.end())
        return 0;
    control->AddRef();
    items.push_back(control);
    if ((style & kDialogStyleSlide) && (state & kDialogSlides)) {
        // An item added while the dialog stands away from its rest position is shifted by the same
        // distance. With rest at 100 and the dialog at 40, it moves by -60 along the slide axis.
        const int32_t offset = AxisPosition() - restPosition;
        if (offset != 0)
            control->MoveBy((state & kDialogVertical) ? 0 : offset, (state & kDialogVertical) ? offset : 0);
    }
    return 1;
}

void CDialog::RemoveItem(CControl* control)
{
    for (size_t i = items.size(); i-- > 0;)
        if (items[i] == control) {
            // The entry leaves the list before any release, since a release may delete the
            // control. A focused item loses two references, one for the focus and one for the
            // list. No OnFocus is sent from here; CControl::OnClose gives up the focus beforehand.
            items.erase(items.begin() + std::ptrdiff_t(i));
            if (focusItem == control) {
                focusItem = nullptr;
                state &= ~kDialogCapture;
                control->Release();
            }
            control->Release();
            return;
        }
}

void CDialog::AdoptItems(CDialog& other)
{
    for (CControl*& item : other.items) {
        if (item == nullptr)
            continue;
        // The reference moves along with the pointer, so there is no AddRef. Clearing the old slot
        // leaves the other dialog nothing to release.
        item->parent = this;
        items.push_back(item);
        item = nullptr;
    }
    other.items.clear();
}

CControl* CDialog::FindGroupStart(CControl* control, int32_t* indexOut)
{
    int32_t index = 0;
    for (size_t i = items.size(); i-- > 0;)
        if (items[i] == control) {
            index = int32_t(i);
            break;
        }
    // Walks back to the nearest item that starts a group, or to the first item. With group starts
    // at 0 and 3, a control at 5 gives 3. An empty dialog gives null and index 0.
    while (index > 0 && size_t(index) < items.size() && !(items[size_t(index)]->state & kControlGroup))
        --index;
    if (indexOut != nullptr)
        *indexOut = index;
    return size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

void CDialog::CloseItems()
{
    Hold hold(this);
    // OnClose takes the item out of this list, so the loop runs from the back and checks the index
    // again. The hold keeps the item alive until its OnClose has returned.
    for (size_t i = items.size(); i-- > 0;) {
        if (i >= items.size())
            continue;
        CControl* item = items[i];
        Hold holdItem(item);
        item->OnClose();
    }
}

int32_t CDialog::GetItemTextBuf(int32_t id, char* buffer, int32_t length)
{
    CControl* item = GetItem(id);
    const char* text = item != nullptr ? item->GetText() : "";
    const int32_t n = int32_t(std::strlen(text));
    if (buffer != nullptr && length > 0) {
        // At most length characters, always terminated inside the buffer.
        const int32_t copy = std::min(n, length - 1);
        std::memcpy(buffer, text, size_t(copy));
        buffer[copy] = 0;
    }
    // The full length is returned even when the copy was cut: "Hello" with a length of 4 stores
    // "Hel" and answers 5.
    return n;
}

int32_t CDialog::GetItemText(int32_t id, CString& out)
{
    CControl* item = GetItem(id);
    out = item != nullptr ? item->GetText() : "";
    return int32_t(std::strlen(out.c_str()));
}

void CDialog::SetItemText(int32_t id, const char* text)
{
    if (CControl* item = GetItem(id))
        item->SetText(text);
}

void CDialog::SetItemTextString(int32_t id, const CString& text)
{
    SetItemText(id, text.c_str());
}

int32_t CDialog::DefaultProc(CDialog* dialog, uint32_t message, int32_t /*wparam*/, int32_t /*lparam*/)
{
    if (message == kMsgTimer && dialog != nullptr && dialog->SlidePhase() != 0)
        dialog->SlideStep();
    // The answer 1 counts as handled, and for kMsgInit it lets Run carry on.
    return 1;
}

void CDialog::UpdateInterfaceMode()
{
    if (!(state & kDialogInterfaceMode) || CurrentGameMode() >= 4)
        return;
    // The mode is on only while the dialog is shown and at rest; during a slide it is off.
    SetInterfaceMode(!(state & kDialogHidden) && SlidePhase() == 0 ? 1 : 0);
}

// Starts the dialog and returns at once, without waiting for it to end: 1 when it was started, 2
// when its style is 0 or the procedure refused kMsgInit.
int32_t CDialog::Run(DialogProc newProcedure, int32_t parameter, int32_t modal, int32_t interfaceMode)
{
    if (style == 0)
        return 2;
    Hold hold(this);
    procedure = newProcedure != nullptr ? newProcedure : DefaultProc;
    if (modal) {
        // A modal dialog replaces a focus dialog that carries the menu-window item.
        CWindow* focus = GetFocusWindow();
        auto* focusDialog = dynamic_cast<CDialog*>(focus);
        if (focusDialog != nullptr && focusDialog != this && focusDialog->GetItem(8480) != nullptr)
            RemoveTopLevelWindow(focusDialog);
    }
    // The procedure prepares the dialog before it takes the focus or becomes a top-level window,
    // so a refusal stops it ahead of both.
    if (SendMessage(kMsgInit, 0, parameter) == 0)
        return 2;
    if (modal) {
        state |= kDialogModal | kDialogFocusRequest;
        SetFocusWindow(this, 1);
    }
    if (interfaceMode)
        state |= kDialogInterfaceMode;
    AddTopLevelWindow(this);
    UpdateLook();
    UpdateInterfaceMode();
    style |= kDialogStyleRun;
    return 1;
}

// Ending a visible sliding dialog takes two passes. The first starts the slide out, stores the
// result and answers 0; SlideStep calls again when the dialog has gone, and that pass does the
// real ending.
int32_t CDialog::EndDialog(int32_t endResult)
{
    if (!(state & kDialogOpen))
        return 0;
    if ((state & kDialogSlides) && !(state & kDialogHidden)) {
        Show(0);
        result = endResult;
        // Cleared only after Show, which needs the bit to start the slide. Its absence then tells
        // SlideStep that an end is pending.
        state &= ~kDialogSlides;
        return 0;
    }
    // Cleared first, so that a nested call from one of the handlers below returns at once.
    state &= ~kDialogOpen;
    SetFocusChild(nullptr, 0);
    Hold hold(this);
    // Needed even after the focus item is gone, because SetFocusChild gives a modal dialog the
    // window focus again when it drops an item.
    if (GetFocusWindow() == this)
        ClearFocusWindow();
    RemoveTopLevelWindow(this);
    if (procedure != nullptr)
        SendMessage(kMsgEnded, 0, endResult);
    if ((state & kDialogInterfaceMode) && CurrentGameMode() < 4)
        SetInterfaceMode(0);
    return 1;
}

// Reads the slide steps from the look: a count n, then n + 1 percentages. On failure the outputs
// stay untouched, so callers that use the count set it to 0 beforehand.
bool CDialog::SlideTable(const uint32_t*& percentages, int32_t& count) const
{
    const CSchemeState* s0 = scheme != nullptr ? scheme->GetState(0) : nullptr;
    int32_t length = 0;
    const uint32_t* record = s0 != nullptr ? s0->FindRecord(3, &length) : nullptr;
    if (record == nullptr || length < 1)
        return false;
    const uint32_t n = record[0];
    // The count must leave room for its n + 1 percentages inside the record.
    if (n > 250 || int64_t(n) + 2 > length)
        return false;
    count = int32_t(n);
    percentages = record + 1;
    return true;
}

int32_t CDialog::SlidePosition(int32_t percentage) const
{
    // 0 is the away position and 100 the rest position: away -200 and rest 100 at 25 percent give
    // -125. The 64-bit product keeps a long distance from overflowing.
    return awayPosition + int32_t(int64_t(restPosition - awayPosition) * percentage / 100);
}

void CDialog::MoveAxisTo(int32_t position)
{
    const int32_t d = position - AxisPosition();
    if (d != 0)
        MoveBy((state & kDialogVertical) ? 0 : d, (state & kDialogVertical) ? d : 0);
}

// The visible style bit holds what is wanted, kDialogHidden what is so now. They differ during a
// slide out, when the dialog must still be drawn until SlideStep finishes.
int32_t CDialog::Show(int32_t command)
{
    if (!(windowFlags & kWindowCreated))
        return 0;
    Hold hold(this);
    const bool wasVisible = (style & kDialogStyleVisible) != 0;
    const bool showing = command != 0;
    if (showing && wasVisible)
        return 1;
    if (!showing && !wasVisible)
        return 0;
    if (showing)
        style |= kDialogStyleVisible;
    else
        style &= ~kDialogStyleVisible;
    const int32_t phase = SlidePhase();
    auto plainChange = [&] {
        if (showing)
            state &= ~kDialogHidden;
        else if (phase == 0)
            state |= kDialogHidden;
    };
    if (!(state & kDialogSlides)) {
        plainChange();
    } else {
        const uint32_t* table = nullptr;
        int32_t n = 0;
        SlideTable(table, n);
        if (phase >= 2 && phase != n + 3) {
            plainChange(); // the running slide turns round at its next step
        } else {
            state &= ~kDialogHidden;
            // Phases 2 to n + 2 stand for table entries 0 to n, and each slide starts one entry
            // past the end it leaves. With n = 4, showing runs through 3, 4, 5, 6 and is over at
            // 7; hiding runs through 5, 4, 3, 2 and is over at 1. Without a table n is 0 and the
            // phase merely marks the slide as running.
            SetPhase(showing ? 3 : n + 1);
            PlayLookSound(scheme, showing ? 0 : 1);
        }
    }
    // This reads both the phase and the hidden bit, so it follows their change.
    UpdateInterfaceMode();
    UpdateLook();
    return wasVisible ? 1 : 0;
}

void CDialog::SlideStep()
{
    Hold hold(this);
    const int32_t phase = SlidePhase();
    const bool showing = (style & kDialogStyleVisible) != 0;
    const uint32_t* table = nullptr;
    int32_t n = 0;
    bool over = false;
    if (SlideTable(table, n)) {
        // The direction comes from the visible style at each step, which is how Show can turn a
        // running slide round without touching the phase.
        if ((!showing && phase <= 1) || (showing && phase >= n + 3)) {
            over = true;
        } else {
            const int32_t index = std::clamp(phase - 2, 0, n);
            MoveAxisTo(SlidePosition(int32_t(table[index])));
            SetPhase(showing ? phase + 1 : phase - 1);
        }
    } else {
        const int32_t d = (showing ? restPosition : awayPosition) - AxisPosition();
        if (d == 0)
            over = true;
        else
            MoveAxisTo(AxisPosition() + d / 10 + (d > 0 ? 1 : -1));
    }
    if (!over)
        return;
    SetPhase(0);
    if (!showing) {
        state |= kDialogHidden;
        // Sliding was switched off by EndDialog, so the ending it put off is completed now with
        // the stored result.
        if (!(state & kDialogSlides)) {
            EndDialog(result);
        } else {
            UpdateLook();
        }
    } else {
        UpdateLook();
    }
    UpdateInterfaceMode();
    // A dialog that has just ended gets no slide message after its kMsgEnded.
    if (state & kDialogOpen)
        SendMessage(kMsgSlideDone, result, 0);
}

void CDialog::SetSlide(int32_t vertical, int32_t rest, int32_t away)
{
    // Equal positions leave no way to travel, so sliding is switched off and the old positions
    // stay as they were.
    if (rest == away) {
        state &= ~kDialogSlides;
        return;
    }
    state |= kDialogSlides;
    SetState(kDialogVertical, vertical != 0);
    restPosition = rest;
    awayPosition = away;
}

void CDialog::SlideTo(int32_t x, int32_t y, int32_t edge)
{
    if (!(state & kDialogSlides)) {
        MoveBy(x - rect.left, y - rect.top);
        return;
    }
    const int32_t w = rect.Width(), h = rect.Height();
    const UiRect target{x, y, x + w, y + h};
    // In game modes up to 3 the low two bits of InterfaceFlags name an edge that may not be used,
    // even when the caller asks for it.
    const int32_t excluded = CurrentGameMode() <= 3 ? int32_t(InterfaceFlags & 3) : -1;
    if (edge < 0 || edge > 3 || edge == excluded) {
        // Distance to travel until the dialog is off the screen, for top, bottom, left and right.
        // On an 800 by 600 screen, a 100 by 50 dialog at (10, 200) gives 250, 400, 110 and 790, so
        // it leaves to the left with an away position of -100. On a tie the lower edge number
        // wins.
        const int32_t distances[4] = {target.bottom, ScreenHeight() - target.top, target.right,
                                      ScreenWidth() - target.left};
        edge = -1;
        for (int32_t e = 0; e < 4; ++e) {
            if (e == excluded)
                continue;
            if (edge < 0 || distances[e] < distances[edge])
                edge = e;
        }
    }
    const bool vertical = edge <= 1;
    SetState(kDialogVertical, vertical);
    switch (edge) {
    case 0:
        awayPosition = -h;
        break;
    case 1:
        awayPosition = ScreenHeight();
        break;
    case 2:
        awayPosition = -w;
        break;
    default:
        awayPosition = ScreenWidth();
        break;
    }
    restPosition = vertical ? y : x;
    // The dialog goes to its full target first, which also sets the axis it does not slide along.
    // A hidden one is then moved out to where its slide in begins.
    MoveBy(x - rect.left, y - rect.top);
    if (state & kDialogHidden) {
        const uint32_t* table = nullptr;
        int32_t n = 0;
        MoveAxisTo(SlideTable(table, n) ? SlidePosition(int32_t(table[0])) : awayPosition);
    }
}

UiRect CDialog::GetRestRect()
{
    UiRect r = rect;
    if (!(state & kDialogSlides))
        return r;
    // Gives the place the dialog will have at rest, even in the middle of a slide, by undoing its
    // present offset along the slide axis.
    const int32_t d = restPosition - AxisPosition();
    if (state & kDialogVertical)
        r.Offset(0, d);
    else
        r.Offset(d, 0);
    return r;
}
