// CScrollView: the base of the list box and the edit box. It owns up to two scroll bars and the corner box
// between them, creates, resizes, disables and removes them as the content changes, and lends the mouse to the
// part being dragged (the capturing child).
#pragma once
#include "ui/scroll_bar.h"

class CScrollView;

// View flags.
constexpr uint32_t kViewVBarAlways = 0x10000;
constexpr uint32_t kViewHBarAlways = 0x20000;
constexpr uint32_t kViewNoVBar = 0x40000;
constexpr uint32_t kViewNoHBar = 0x80000;
constexpr uint32_t kViewFocus = 0x2;

// A scroll bar of a view: its parent is the view, and it reports every position change to the view.
class CViewScrollBar : public CScrollBar
{
public:
    explicit CViewScrollBar(CScrollView* owner) : view(owner) {}
    CWindow* GetParent() override;
    int32_t TakeFocus(int32_t capture) override;
    void ReleaseMouse() override;
    void NotifyPosition(int32_t position, int32_t final) override;
    void Forget() { view = nullptr; }

private:
    CScrollView* view; // not counted
};

// The square where the two bars meet.
class CScrollCorner : public CWindow
{
public:
    explicit CScrollCorner(CScrollView* owner) : view(owner) {}
    CWindow* GetParent() override;
    void Forget() { view = nullptr; }

private:
    CScrollView* view; // not counted
};

class CScrollView : public CControl
{
public:
    CScrollView() = default;
    ~CScrollView() override;

    int32_t Create(uint32_t state, const UiRect& rect, CScheme* look, CDialog* parent, int32_t id,
                   uint32_t creationFlags);

    // Called by the view's bars with a new position.
    virtual void OnScroll(CViewScrollBar* bar, int32_t position);
    virtual void ScrollVertical(int32_t /*position*/) {}
    virtual void ScrollHorizontal(int32_t /*position*/) {}

    // Bars for a range [first, range]; scrollable when first < range. Answer 1.
    int32_t UpdateVScrollBar(int32_t first, int32_t range);
    int32_t UpdateHScrollBar(int32_t first, int32_t range);

    void GetClientRect(UiRect& out) override;
    CWindow* ChildFromPoint(int32_t x, int32_t y) override;
    CWindow* GetChild(int32_t index) override;
    void SetFocusChild(CWindow* child, int32_t capture) override;
    CWindow* GetFocusChild(int32_t* capture) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnFocus(int32_t gained) override;
    int32_t TakeFocus(int32_t capture) override;

    // A view that is a part of another control (the combo box): its parent and focus go there.
    void SetOwner(CControl* newOwner) { owner = newOwner; }
    CWindow* GetParent() override { return owner != nullptr ? static_cast<CWindow*>(owner) : CControl::GetParent(); }

    CViewScrollBar* VScrollBar() const { return vBar; }
    CViewScrollBar* HScrollBar() const { return hBar; }
    CScrollCorner* Corner() const { return corner; }
    CWindow* CapturingChild() const { return capturing; }
    bool HasFocusFlag() const { return (state & kViewFocus) != 0; }

protected:
    // Scroll state changes counted since the caller last looked: bars made or removed.
    int32_t barChanges = 0;
    // Gives up the mouse (keeps the dialog's focus when keepFocus).
    void ReleaseCapture(bool keepFocus);
    void DropCapturing();
    CControl* owner = nullptr; // not counted

private:
    int32_t UpdateBar(bool vertical, int32_t first, int32_t range);
    CViewScrollBar* MakeBar(bool vertical, const CViewScrollBar* old);
    void RemoveBar(CViewScrollBar*& bar);
    void PlaceCorner();
    UiRect BaseClient();
    int32_t Thickness(bool vertical);

    CViewScrollBar* hBar = nullptr;
    CViewScrollBar* vBar = nullptr;
    CScrollCorner* corner = nullptr;
    CWindow* capturing = nullptr; // counted
};
