// CControl: the base of every item a dialog holds. It adds to the window an owning dialog, an id, a tool-tip and
// a state word; it is created inside the dialog's client area in dialog units or pixels, and turns raw input into
// messages for the outermost dialog, so that a dialog procedure sees every click and key with the control's id.
#pragma once
#include "foundation/string.h"
#include "foundation/window_styles.h"
#include "ui/window.h"

#include <cstdint>

class CDialog;
class CToolTip;

// Control state word.
constexpr uint32_t kControlVisualMask = 0x3FFF;
constexpr uint32_t kControlDisabled = 0x1;
constexpr uint32_t kControlPressed = 0x4;
constexpr uint32_t kControlChecked = 0x8;
constexpr uint32_t kControlHidden = 0x4000;
constexpr uint32_t kControlOpen = 0x8000;
constexpr uint32_t kControlBorder = 0x01000000;
constexpr uint32_t kControlGroup = 0x80000000;

// Creation flags: alignment in a fixed-size look (4 keep left, 8 keep right, 1 keep top, 2 keep bottom) and
// pixels relative to the screen instead of dialog units relative to the parent's client area.
constexpr uint32_t kCreateKeepTop = 0x1;
constexpr uint32_t kCreateKeepBottom = 0x2;
constexpr uint32_t kCreateKeepLeft = 0x4;
constexpr uint32_t kCreateKeepRight = 0x8;
constexpr uint32_t kCreatePixels = 0x10;

// Window style bits the controls read (with those of foundation/window_styles.h).
constexpr uint32_t kStylePopup = 0x80000000;
constexpr uint32_t kStyleBorder = 0x00800000;

// Messages the controls send to their dialog.
constexpr uint32_t kMsgCommand = 0;
constexpr uint32_t kMsgInit = 1;
constexpr uint32_t kMsgEnded = 2;
constexpr uint32_t kMsgSlideDone = 20;
constexpr uint32_t kMsgKeyDown = 256;
constexpr uint32_t kMsgKeyUp = 257;
constexpr uint32_t kMsgChar = 258;
constexpr uint32_t kMsgTimer = 275;
constexpr uint32_t kMsgMouseMove = 512;
constexpr uint32_t kMsgLButtonDown = 513;
constexpr uint32_t kMsgLButtonUp = 514;
constexpr uint32_t kMsgLButtonDblClk = 515;
constexpr uint32_t kMsgRButtonDown = 516;
constexpr uint32_t kMsgRButtonUp = 517;
constexpr uint32_t kMsgClick = 528;

inline int32_t PointParam(int32_t x, int32_t y)
{
    return int32_t(uint32_t(y) << 16 | (uint32_t(x) & 0xFFFF));
}

class CControl : public CWindow
{
public:
    CControl() = default;
    ~CControl() override;

    int32_t Create(uint32_t state, const UiRect& rect, CScheme* look, CDialog* parent, int32_t id,
                   uint32_t creationFlags);

    int32_t IsOpen() override { return (state & kControlOpen) ? 1 : 0; }
    CWindow* GetParent() override;
    int32_t GetVisualState() override { return (state & kControlHidden) ? -1 : int32_t(state & kControlVisualMask); }
    CWindow* ChildFromPoint(int32_t x, int32_t y) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnClick(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;

    // Closing: out of the dialog (which drops its reference).
    virtual void OnClose();
    virtual CControl* FindById(int32_t wanted) { return wanted == id ? this : nullptr; }
    virtual int32_t HandleHotkey(int32_t /*character*/) { return 0; }
    virtual const char* GetText() { return ""; }
    virtual int32_t SetText(const char* /*text*/) { return 0; }
    // 0 hides, anything else shows; answers whether it was visible.
    virtual int32_t ShowItem(int32_t command);
    virtual int32_t IsRadio() { return 0; }
    // Answers the old disabled bit.
    virtual int32_t Enable(int32_t on);
    virtual int32_t TakeFocus(int32_t capture);

    void SetToolTip(CToolTip* tip);
    CToolTip* GetToolTip() const { return toolTip; }
    int32_t GetId() const { return id; }
    uint32_t GetState() const { return state; }
    void SetStateBits(uint32_t bits, int32_t on);
    void GetTextString(CString& out) { out = GetText(); }
    void SetTextChars(const char* text) { SetText(text); }
    void SetTextString(const CString& text) { SetText(text.c_str()); }
    CDialog* GetDialog() const { return parent; }
    // Sends a message with this control's id to the outermost dialog; 0 when there is none.
    int32_t NotifyTopLevel(uint32_t message, int32_t lparam);

    static uint32_t StateFromStyle(uint32_t style);

protected:
    void HideToolTip();

    CDialog* parent = nullptr; // not counted
    CToolTip* toolTip = nullptr;
    int32_t id = 0;
    uint32_t state = 0;

    friend class CDialog;
};

// The lower-cased character after the first "&", or -1 (empty text, or no "&" before the last character).
int32_t GetHotkeyChar(const char* text);
