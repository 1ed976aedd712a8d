// CButton in all its forms: push and default push buttons, check boxes, radio buttons with their groups, image
// buttons, push-like checks and radios, and group boxes. Buttons take their hotkey from "&" in the text, play
// the interface sound of their look on press and click, and tell the outermost dialog of a click (message 0).
#pragma once
#include "ui/text_control.h"

// Button kinds in the control state.
constexpr uint32_t kButtonKindMask = 0x70000;
constexpr uint32_t kButtonGroupBox = 0x0;
constexpr uint32_t kButtonPush = 0x10000;
constexpr uint32_t kButtonDefaultPush = 0x20000;
constexpr uint32_t kButtonCheckBox = 0x30000;
constexpr uint32_t kButtonRadio = 0x40000;
constexpr uint32_t kButtonAutomatic = 0x80000;

// Button style bits.
constexpr uint32_t kButtonStyleLeftText = 0x20;
constexpr uint32_t kButtonStyleImage = 0x40;
constexpr uint32_t kButtonStylePushLike = 0x1000;

// The kind bits of a button style word (its low four bits).
uint32_t ButtonKindFromStyle(uint32_t style);

class CButton : public CTextControl
{
public:
    ~CButton() override;

    int32_t Create(const char* text, uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    CWindow* GetChild(int32_t index) override;
    int32_t HitTest(int32_t x, int32_t y) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;
    void OnClose() override;
    int32_t HandleHotkey(int32_t character) override;
    const char* GetText() override;
    int32_t SetText(const char* text) override;
    int32_t ShowItem(int32_t command) override;
    int32_t IsRadio() override { return (state & kButtonKindMask) == kButtonRadio ? 1 : 0; }
    int32_t Enable(int32_t on) override;
    virtual int32_t Notify(uint32_t message, int32_t lparam) { return NotifyTopLevel(message, lparam); }

    int32_t IsChecked() const { return (state & kControlChecked) ? 1 : 0; }
    void SetCheck(int32_t on);
    uint32_t Kind() const { return state & kButtonKindMask; }
    int32_t Hotkey() const { return hotkey; }
    CTextControl* GetLabel() const { return label; }
    CWindow* GetPart(int32_t index) const { return index >= 0 && index < 4 ? parts[index] : nullptr; }

private:
    // Sets or clears bits on the button and its label, rebuilding both looks.
    void SetBothBits(uint32_t bits, bool on);
    void PlayStateSound();
    int32_t CreateGroupBox(const char* text, uint32_t style, const UiRect& rect, CDialog* parent, int32_t id,
                           CScheme* frameLook);

    CTextControl* label = nullptr;
    CWindow* parts[4] = {};
    int32_t hotkey = -1;
};
