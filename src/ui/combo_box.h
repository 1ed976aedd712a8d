// CComboBox: an edit part, a list part and, for the drop-down kinds, a button part, combined into one control
// that routes input to its parts and reports to the dialog (5 when the selection or the text changed).
#pragma once
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"

class CComboBox;

// Combo kinds (window style & 3) in the control state.
constexpr uint32_t kComboKindMask = 0x30000;
constexpr uint32_t kComboSimple = 0x10000;
constexpr uint32_t kComboDropDown = 0x20000;
constexpr uint32_t kComboDropDownList = 0x30000;

constexpr uint32_t kMsgComboChanged = 5;

class CComboEdit : public CEdit
{
public:
    explicit CComboEdit(CComboBox* owner);
    int32_t Notify(uint32_t code, int32_t value) override;
    void Forget()
    {
        combo = nullptr;
        owner = nullptr;
    }

private:
    CComboBox* combo; // not counted
};

class CComboListBox : public CListBox
{
public:
    explicit CComboListBox(CComboBox* owner);
    int32_t Notify(uint32_t code, int32_t value) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    void Forget()
    {
        combo = nullptr;
        owner = nullptr;
    }

private:
    CComboBox* combo; // not counted
    bool fromClick = false;
};

class CComboButton : public CButton
{
public:
    explicit CComboButton(CComboBox* owner) : combo(owner) {}
    CWindow* GetParent() override;
    int32_t TakeFocus(int32_t capture) override;
    int32_t Notify(uint32_t message, int32_t lparam) override;
    void Forget() { combo = nullptr; }

private:
    CComboBox* combo; // not counted
};

class CComboBox : public CControl
{
public:
    ~CComboBox() override;

    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    void UpdateLook() override;
    void Draw(uint32_t drawFlags) override;
    CWindow* GetChild(int32_t index) override;
    CWindow* ChildFromPoint(int32_t x, int32_t y) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnClick(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    int32_t OnKeyUp(int32_t key, uint32_t flags) override;
    int32_t OnFocus(int32_t gained) override;
    void SetFocusChild(CWindow* child, int32_t capture) override;
    CWindow* GetFocusChild(int32_t* capture) override;
    const char* GetText() override;
    int32_t SetText(const char* text) override;
    int32_t ShowItem(int32_t command) override;
    int32_t Enable(int32_t on) override;
    void OnClose() override;
    int32_t IsDrawnOnTop() override { return Kind() != kComboSimple && IsListOpen() ? 1 : 0; }

    int32_t SetCurSel(int32_t index);
    void ToggleList();
    // From the list part: 17 with the index (bit-inverted when a key chose it), 515 for Enter.
    void OnListNotify(uint32_t code, int32_t value);
    // From the edit part: its messages, passed on with the combo's id.
    int32_t OnEditNotify(uint32_t code, int32_t value);

    CComboEdit* Edit() const { return edit; }
    CComboListBox* List() const { return list; }
    CComboButton* Button() const { return button; }
    uint32_t Kind() const { return state & kComboKindMask; }
    bool IsListOpen() const;

private:
    void CloseList();
    void PlaceList();
    CControl* PartAt(int32_t x, int32_t y);
    void SetCapturing(CControl* part);
    template <typename Handler> int32_t ToCapturing(Handler handler)
    {
        if (capturing == nullptr)
            return 0;
        CControl* part = capturing;
        part->AddRef();
        const int32_t answer = handler(part);
        part->Release();
        return answer;
    }

    CComboEdit* edit = nullptr;
    CComboListBox* list = nullptr;
    CComboButton* button = nullptr;
    CControl* capturing = nullptr; // counted
    int32_t lineHeight = 0;
    bool listBelow = false; // the list was made under the line, not over it
};
