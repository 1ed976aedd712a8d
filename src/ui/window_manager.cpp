/*
 * Keeps the top-level windows in a list ordered from bottom to top and passes mouse, keys, timer
 * ticks and drawing to them. The list and the focus each hold their own counted reference. Mouse
 * input goes to the focus window while it has the capture, otherwise to the topmost window hit;
 * keys go to the focus window alone or, without one, down the list until a window takes them.
 * Handlers may remove windows, even themselves, so calls into them are made under a temporary
 * reference. Drawing runs the other way, by ascending layer and then list order, starting at the
 * last exclusive window.
 */
#include "ui/window_manager.h"

#include "render/renderer_interface.h"
#include "scene/mesh_draw_settings.h"
#include "ui/text_layout.h"
#include "ui/window.h"

#include <algorithm>

uint32_t InterfaceModelTint = 0xFFFFFFFF;

namespace {

// The vector is allocated once and not deleted, so it stays usable while static objects are being
// destroyed.
std::vector<CWindow*>& List()
{
    static auto* list = new std::vector<CWindow*>;
    return *list;
}

// Counted separately from the list, so a window can have the focus without being listed. The
// capture has an effect only while there is a focus window.
CWindow* s_focus = nullptr;
int32_t s_capture = 0;

// Holds a reference for the duration of a call into a window.
class WindowManagerHold
{
public:
    explicit WindowManagerHold(CWindow* window) : window_(window)
    {
        if (window_ != nullptr)
            window_->AddRef();
    }
    ~WindowManagerHold()
    {
        if (window_ != nullptr)
            window_->Release();
    }
    // A copy would release a reference it never took.
    WindowManagerHold(const WindowManagerHold&) = delete;
    WindowManagerHold& operator=(const WindowManagerHold&) = delete;

private:
    CWindow* window_;
};

CWindow* MouseTarget(int32_t x, int32_t y)
{
    if (s_focus != nullptr && s_capture)
        return s_focus;
    return WindowFromPoint(x, y);
}

// The target is held because a click may remove the window, and its handler would otherwise go on
// running in a deleted object.
template <typename Call> int32_t DispatchMouse(int32_t x, int32_t y, Call call)
{
    CWindow* target = MouseTarget(x, y);
    if (target == nullptr)
        return 0;
    WindowManagerHold hold(target);
    return call(*target);
}

ptrdiff_t IndexOf(CWindow* window)
{
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == window)
            return ptrdiff_t(i);
    return -1;
}

} // namespace

const std::vector<CWindow*>& TopLevelWindows()
{
    return List();
}

CWindow* GetFocusWindow()
{
    return s_focus;
}

int32_t GetFocusCapture()
{
    return s_capture;
}

// The list takes its own reference and puts the window on top. Nothing checks for duplicates:
// adding a window twice makes two entries with a reference each.
void AddTopLevelWindow(CWindow* window)
{
    if (window == nullptr)
        return;
    window->AddRef();
    List().push_back(window);
}

// Searches from the top, so the window seen in front wins. The pointer returned carries no added
// reference.
CWindow* WindowFromPoint(int32_t x, int32_t y)
{
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->HitTest(x, y))
            return list[i];
    return nullptr;
}

CWindow* ChildWindowFromPoint(int32_t x, int32_t y)
{
    CWindow* window = WindowFromPoint(x, y);
    if (window == nullptr)
        return nullptr;
    CWindow* child = window->ChildFromPoint(x, y);
    return child != nullptr ? child : window;
}

int32_t DispatchMouseMove(int32_t x, int32_t y, uint32_t inputFlags)
{
    CWindow* target = MouseTarget(x, y);
    if (target == nullptr)
        return kCursorNoWindow;
    WindowManagerHold hold(target);
    return target->OnMouseMove(x, y, inputFlags) == kMouseMoveWantsCursor ? kCursorWindowAsks : 0;
}

int32_t DispatchLButtonDown(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnLButtonDown(x, y, f); });
}

int32_t DispatchLButtonUp(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnLButtonUp(x, y, f); });
}

int32_t DispatchLButtonDblClk(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnLButtonDblClk(x, y, f); });
}

int32_t DispatchRButtonDown(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnRButtonDown(x, y, f); });
}

int32_t DispatchRButtonUp(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnRButtonUp(x, y, f); });
}

int32_t DispatchClick(int32_t x, int32_t y, uint32_t f)
{
    return DispatchMouse(x, y, [&](CWindow& w) { return w.OnClick(x, y, f); });
}

namespace {

// A focus window gets the key exclusively: its answer is final, even when it is 0. Without one,
// windows with a negative visual state are passed over.
template <typename Call> int32_t DispatchKey(Call call)
{
    if (s_focus != nullptr) {
        CWindow* focus = s_focus;
        WindowManagerHold hold(focus);
        return call(*focus);
    }
    // A copy: a window that takes the key may change the list.
    const std::vector<CWindow*> list = List();
    // The copy alone would hold bare pointers, so each window is also counted until the loop is
    // over.
    for (CWindow* w : list)
        w->AddRef();
    int32_t result = 0;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->GetVisualState() < 0)
            continue;
        if (call(*list[i]) != 0) {
            result = 1;
            break;
        }
    }
    for (CWindow* w : list)
        w->Release();
    return result;
}

} // namespace

int32_t DispatchKeyDown(int32_t key, uint32_t f)
{
    return DispatchKey([&](CWindow& w) { return w.OnKeyDown(key, f); });
}

int32_t DispatchKeyUp(int32_t key, uint32_t f)
{
    return DispatchKey([&](CWindow& w) { return w.OnKeyUp(key, f); });
}

// Setting the window that already has the focus changes only the capture and sends no OnFocus.
void SetFocusWindow(CWindow* window, int32_t capture)
{
    if (window == s_focus) {
        s_capture = capture;
        return;
    }
    CWindow* old = s_focus;
    if (old != nullptr) {
        WindowManagerHold hold(old);
        old->OnFocus(0);
    }
    if (window != nullptr)
        window->AddRef();
    // The old window is released only after s_focus has moved on, so code run by its destruction
    // does not find it as the focus. The capture is set before OnFocus(1), which lets the handler
    // change it.
    s_focus = window;
    if (old != nullptr)
        old->Release();
    s_capture = capture;
    if (window != nullptr)
        window->OnFocus(1);
}

// Drops the focus without telling the window. The pointer is cleared before Release, so a
// destructor that comes back here finds nothing to do.
void ClearFocusWindow()
{
    if (CWindow* old = s_focus) {
        s_focus = nullptr;
        old->Release();
    }
}

void RemoveTopLevelWindow(CWindow* window)
{
    const ptrdiff_t index = IndexOf(window);
    if (index < 0)
        return;
    auto& list = List();
    // Keeps the window valid until the end of the function, since the list's reference and the
    // focus may be the last ones.
    WindowManagerHold hold(window);
    window->Close();
    // Close may have changed the list: take the entry out where it is now.
    const ptrdiff_t now = IndexOf(window);
    if (now < 0)
        return;
    list.erase(list.begin() + now);
    window->Release();
    if (window == s_focus)
        ClearFocusWindow();
    if (!list.empty()) {
        CWindow* top = list.back();
        const UiRect& r = top->GetRect();
        // The window that is now on top takes focus and capture if it is open, is hit at its own
        // centre and has the auto-focus flag. OnFocus is not called on this path.
        if (top->IsOpen() && top->HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2) &&
            (top->GetTextFlags() & kTextAutoFocus)) {
            if (top != s_focus) {
                // Counted before ClearFocusWindow, whose Release may run other code.
                top->AddRef();
                ClearFocusWindow();
                s_focus = top;
            }
            s_capture = 1;
        }
    }
}

void RemoveAllTopLevelWindows()
{
    while (!List().empty()) {
        // A Close that adds a window can leave the list as long as before; comparing the sizes
        // catches that.
        const size_t before = List().size();
        RemoveTopLevelWindow(List().back());
        if (List().size() >= before) { // a window that refuses to leave is taken off anyway
            CWindow* stuck = List().back();
            List().pop_back();
            stuck->Release();
        }
    }
}

// The entry is moved with its reference, so no counts change. The reference window is looked up
// after the erase because positions shift: in A B C, moving A above B leaves B C, finds B at 0 and
// inserts at 1, giving B A C. An unlisted reference sends the window to the bottom.
void InsertWindowAbove(CWindow* window, CWindow* reference)
{
    const ptrdiff_t index = IndexOf(window);
    if (index < 0)
        return; // only listed windows move
    auto& list = List();
    list.erase(list.begin() + index);
    const ptrdiff_t at = IndexOf(reference);
    list.insert(list.begin() + (at < 0 ? 0 : at + 1), window);
}

void InsertWindowBelow(CWindow* window, CWindow* reference)
{
    const ptrdiff_t index = IndexOf(window);
    if (index < 0)
        return;
    auto& list = List();
    list.erase(list.begin() + index);
    const ptrdiff_t at = IndexOf(reference);
    // A reference that is not listed puts the window back where it was.
    list.insert(list.begin() + (at < 0 ? index : at), window);
}

void TickWindows(uint32_t frame)
{
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;) {
        // A timer may shorten the list by several entries; positions past the new end are skipped
        // until i is valid again.
        if (i >= list.size())
            continue;
        CWindow* window = list[i];
        WindowManagerHold hold(window);
        window->OnTimer(frame);
    }
}

void DrawWindows()
{
    // The cast makes the phase wrap at 256: 250 + 22 becomes 16.
    MeshDrawSettings.animationPhase = static_cast<uint8_t>(MeshDrawSettings.animationPhase + 22);
    MeshDrawSettings.modelTint = InterfaceModelTint;
    MeshDrawSettings.overlayCode = 0;
    try {
        const auto& list = List();
        // Without an exclusive window both stay 0 and drawing starts at the bottom. With A in
        // layer 0, B exclusive in layer 2, C in layer 0 and D in layer 2, it starts at B and draws
        // B and D.
        uint32_t startLayer = 0;
        size_t startIndex = 0;
        // The last exclusive window in drawing order (layer, then list index) hides everything drawn before it.
        // Layers are walked in ascending order, from one in use to the next one in use.
        for (uint32_t layer = 0;;) {
            bool higher = false;
            uint32_t next = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const uint32_t l = list[i]->GetLayer();
                if (l == layer && list[i]->IsExclusive()) {
                    startLayer = layer;
                    startIndex = i;
                }
                if (l > layer && (!higher || l < next)) {
                    higher = true;
                    next = l;
                }
            }
            if (!higher)
                break;
            layer = next;
        }
        for (uint32_t layer = startLayer;;) {
            bool higher = false;
            uint32_t next = 0;
            // The start index counts only in the first layer drawn; later layers are walked from
            // the bottom of the list.
            for (size_t i = layer == startLayer ? startIndex : 0; i < list.size(); ++i) {
                const uint32_t l = list[i]->GetLayer();
                if (l == layer) {
                    // A window may end itself while it draws (a video that reaches its end).
                    CWindow* window = list[i];
                    WindowManagerHold hold(window);
                    window->Draw(0);
                } else if (l > layer && (!higher || l < next)) {
                    higher = true;
                    next = l;
                }
            }
            if (!higher)
                break;
            layer = next;
        }
    } catch (...) {
        // a fault ends the pass; the filter is restored below
    }
    if (Renderer.SetTextureFilter)
        Renderer.SetTextureFilter(1, 0);
}
