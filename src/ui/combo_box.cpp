#include "ui/combo_box.h"

#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/window_manager.h"

#include <algorithm>
#include <climits>

CComboEdit::CComboEdit(CComboBox* newOwner) : combo(newOwner)
{
    SetOwner(newOwner);
}

int32_t CComboEdit::Notify(uint32_t code, int32_t value)
{
    return combo != nullptr ? combo->OnEditNotify(code, value) : 1;
}

CComboListBox::CComboListBox(CComboBox* newOwner) : combo(newOwner)
{
    SetOwner(newOwner);
}

int32_t CComboListBox::Notify(uint32_t code, int32_t value)
{
    if (combo == nullptr)
        return 1;
    // The combo learns how the item was chosen from the index: as it is after a click, inverted after a key.
    combo->OnListNotify(code, code == kMsgSelectionChanged && !fromClick ? ~value : value);
    return 1;
}

int32_t CComboListBox::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    fromClick = true;
    return CListBox::OnLButtonDown(x, y, flags);
}

int32_t CComboListBox::OnKeyDown(int32_t key, uint32_t flags)
{
    fromClick = false;
    return CListBox::OnKeyDown(key, flags);
}

CWindow* CComboButton::GetParent()
{
    return combo;
}

int32_t CComboButton::TakeFocus(int32_t capture)
{
    if (combo != nullptr)
        combo->SetFocusChild(this, capture);
    return 1;
}

int32_t CComboButton::Notify(uint32_t message, int32_t)
{
    if (combo != nullptr && message == kMsgCommand)
        combo->ToggleList();
    return 1;
}

CComboBox::~CComboBox()
{
    if (edit != nullptr) {
        edit->Forget();
        edit->Release();
    }
    if (list != nullptr) {
        list->Forget();
        list->Release();
    }
    if (button != nullptr) {
        button->Forget();
        button->Release();
    }
    if (capturing != nullptr)
        capturing->Release();
}

int32_t CComboBox::Create(uint32_t style, const UiRect& r, CDialog* newParent, int32_t newId, CScheme* look)
{
    if (look == nullptr)
        look = GetInterfaceScheme(kLookEdit);
    if (look == nullptr || edit != nullptr)
        return 0;
    UiRect placed = r;
    if (!(style & kStylePopup)) {
        placed = DialogUnitsToPixels(r);
        if (newParent != nullptr) {
            UiRect client;
            newParent->GetClientRect(client);
            placed.Offset(client.left, client.top);
        }
    }
    uint32_t kind = (style & 3) << 16;
    if (kind == 0)
        kind = kComboSimple;
    if (!CControl::Create(StateFromStyle(style) | kind, placed, nullptr, newParent, newId, kCreatePixels))
        return 0;
    const CSchemeState* s0 = look->GetState(0);
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    // One text line inside the edit look's frame.
    const int32_t line =
        (font != nullptr ? font->height : 16) + (s0 != nullptr ? s0->BorderTop() + s0->BorderBottom() : 0);
    const bool dropDown = kind != kComboSimple;
    const uint32_t visible = (state & kControlHidden) ? 0 : kStyleVisible;
    const uint32_t disabled = (state & kControlDisabled) ? kStyleDisabled : 0;

    // Items may carry colour codes; the parts show them as codes only when the combo asks for coded text.
    const uint32_t coded = style & kStyleBorder;
    edit = new CComboEdit(this);
    const uint32_t editStyle = kStylePopup | visible | disabled | coded | (kind == kComboDropDownList ? 0x800u : 0u) |
                               ((style & 0x400) ? 0x80u : 0u);
    const UiRect editRect{placed.left, placed.top, placed.right - (dropDown ? line : 0), placed.top + line};
    if (!edit->Create(editStyle, editRect, nullptr, newId, look))
        return 0;
    // The edit is a single line with no room for a scroll bar: a bar for a long text would cover the text.
    edit->SetMode(1);
    if (dropDown) {
        button = new CComboButton(this);
        if (!button->Create("", kStylePopup | visible | disabled,
                            UiRect{placed.right - line, placed.top, placed.right, placed.top + line}, nullptr, newId,
                            nullptr)) {
            button->Forget();
            button->Release();
            button = nullptr;
        }
    }
    list = new CComboListBox(this);
    const int32_t rowHeight = font != nullptr && font->height > 0 ? font->height : 16;
    const int32_t frame = s0 != nullptr ? s0->BorderTop() + s0->BorderBottom() : 0;
    const int32_t below = placed.bottom - (placed.top + line);
    UiRect listRect{placed.left, placed.top + line, placed.right, placed.bottom};
    bool fits = below >= rowHeight + frame;
    listBelow = fits;
    lineHeight = line;
    if (!fits && dropDown && placed.top - below >= 0 && below > 0) {
        listRect = UiRect{placed.left, placed.top - below, placed.right, placed.top};
        fits = true;
    }
    const uint32_t listStyle = kStylePopup | (dropDown ? 0u : visible) | disabled | coded;
    if (!fits || !list->Create(listStyle, listRect, nullptr, newId, look)) {
        list->Forget();
        list->Release();
        list = nullptr;
    }
    UpdateLook();
    return 1;
}

void CComboBox::UpdateLook()
{
    CWindow::UpdateLook();
    if (GetVisualState() < 0)
        return;
    for (int32_t i = 0;; ++i) {
        CWindow* child = GetChild(i);
        if (child == nullptr)
            break;
        child->UpdateLook();
    }
}

void CComboBox::Draw(uint32_t drawFlags)
{
    if (windowFlags & kWindowHidden)
        return;
    for (int32_t i = 0;; ++i) {
        CWindow* child = GetChild(i);
        if (child == nullptr)
            break;
        child->Draw(drawFlags);
    }
}

CWindow* CComboBox::GetChild(int32_t index)
{
    for (CWindow* w : {static_cast<CWindow*>(edit), static_cast<CWindow*>(button), static_cast<CWindow*>(list)})
        if (w != nullptr && index-- == 0)
            return w;
    return nullptr;
}

bool CComboBox::IsListOpen() const
{
    return list != nullptr && !(list->GetState() & kControlHidden);
}

CControl* CComboBox::PartAt(int32_t x, int32_t y)
{
    // An open list pushed over its own line (no room over or under it) is drawn over the line's parts.
    if (IsListOpen() && list->GetRect().top < rect.top + lineHeight && list->GetRect().bottom > rect.top &&
        list->ChildFromPoint(x, y) != nullptr)
        return list;
    if (button != nullptr && button->ChildFromPoint(x, y) != nullptr)
        return button;
    if (edit != nullptr && edit->ChildFromPoint(x, y) != nullptr)
        return edit;
    if (IsListOpen() && list->ChildFromPoint(x, y) != nullptr)
        return list;
    return nullptr;
}

CWindow* CComboBox::ChildFromPoint(int32_t x, int32_t y)
{
    if (state & (kControlHidden | kControlDisabled))
        return nullptr;
    return PartAt(x, y) != nullptr ? this : nullptr;
}

void CComboBox::SetCapturing(CControl* part)
{
    if (part == capturing)
        return;
    if (part != nullptr)
        part->AddRef();
    CControl* old = capturing;
    capturing = part;
    if (old != nullptr) {
        old->OnFocus(0);
        old->Release();
    }
    if (part != nullptr)
        part->OnFocus(1);
}

void CComboBox::SetFocusChild(CWindow* child, int32_t capture)
{
    SetCapturing(dynamic_cast<CControl*>(child));
    TakeFocus(capture);
}

CWindow* CComboBox::GetFocusChild(int32_t* capture)
{
    if (capture != nullptr) {
        int32_t c = 0;
        *capture = parent != nullptr && parent->GetFocusChild(&c) == this ? c : 0;
    }
    return capturing;
}

void CComboBox::CloseList()
{
    if (Kind() == kComboSimple || !IsListOpen())
        return;
    AddRef();
    list->ShowItem(0);
    if (capturing == list)
        SetCapturing(nullptr);
    if (parent != nullptr && parent->GetFocusChild(nullptr) == this)
        parent->SetFocusChild(this, 0);
    Release();
}

void CComboBox::ToggleList()
{
    if (list == nullptr || edit == nullptr || (edit->GetState() & kControlDisabled))
        return;
    if (IsListOpen()) {
        CloseList();
        return;
    }
    PlaceList();
    list->ShowItem(5);
    SetCapturing(list);
    TakeFocus(1);
    if (list->GetCount() > 0 && (list->GetCurSel() < 0 || list->Mode() != 0))
        list->SetCurSel(0);
}

namespace {

// Whether a rectangle lies on the screen and under none of the top-level windows drawn over the given one (a bar
// at the foot of the screen drawn over a panel hid the lower rows of a list that opened down into it).
bool SeenWhole(const UiRect& r, CWindow* top)
{
    const int32_t screenWidth = InterfaceTables.screenWidth, screenHeight = InterfaceTables.screenHeight;
    if (r.top < 0 || r.left < 0 || (screenHeight > 0 && r.bottom > screenHeight) ||
        (screenWidth > 0 && r.right > screenWidth))
        return false;
    const std::vector<CWindow*>& windows = TopLevelWindows();
    const auto at = std::find(windows.begin(), windows.end(), top);
    if (at == windows.end())
        return true;
    for (auto it = at + 1; it != windows.end(); ++it) {
        const UiRect& w = (*it)->GetRect();
        if (!(*it)->IsHidden() && w.left < r.right && r.left < w.right && w.top < r.bottom && r.top < w.bottom)
            return false;
    }
    return true;
}

} // namespace

void CComboBox::PlaceList()
{
    // A list made under the line opens there when it is seen whole and can take its clicks: on the screen, inside
    // the windows that hold the box (a click beside them falls through to what lies under them) and under no
    // window drawn over them (the bar at the foot of the screen over a panel). Else over the line when it is seen
    // whole there; else at the foot of the holding windows, over its own line, when it fits in them; else under
    // the line unless it would run past the screen's bottom and there is room over the line.
    if (list == nullptr || !listBelow || Kind() == kComboSimple)
        return;
    const UiRect& at = list->GetRect();
    const int32_t lineTop = rect.top, lineBottom = rect.top + lineHeight, height = at.Height();
    const int32_t screenHeight = InterfaceTables.screenHeight;
    CWindow* top = GetTopLevel();
    UiRect area{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (CWindow* holder = GetParent(); holder != nullptr; holder = holder->GetParent()) {
        const UiRect& r = holder->GetRect();
        area = UiRect{std::max(area.left, r.left), std::max(area.top, r.top), std::min(area.right, r.right),
                      std::min(area.bottom, r.bottom)};
    }
    const auto fits = [&](int32_t listTop) {
        const UiRect r{at.left, listTop, at.right, listTop + height};
        return r.top >= area.top && r.bottom <= area.bottom && SeenWhole(r, top);
    };
    int32_t placed = lineBottom;
    if (fits(lineBottom))
        placed = lineBottom;
    else if (fits(lineTop - height))
        placed = lineTop - height;
    else if (area.bottom - height >= area.top && fits(std::min(lineBottom, area.bottom - height)))
        placed = std::min(lineBottom, area.bottom - height);
    else if (screenHeight > 0 && lineBottom + height > screenHeight && lineTop - height >= 0)
        placed = lineTop - height;
    if (placed != at.top)
        list->MoveBy(0, placed - at.top);
}

int32_t CComboBox::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    AddRef();
    CControl* part = (state & kControlDisabled) ? nullptr : PartAt(x, y);
    int32_t answer = 1;
    if (part == nullptr) {
        CloseList();
        SetCapturing(nullptr);
    } else {
        if (part == edit)
            SetCapturing(edit);
        else
            SetCapturing(part);
        CWindow* target = part->ChildFromPoint(x, y);
        if (target == nullptr)
            target = part;
        target->AddRef();
        answer = target->OnLButtonDown(x, y, flags);
        target->Release();
        // A pick closes the list under the pointer: the combo keeps the press until the button goes up, or the
        // release lands on the item the list covered and presses it.
        if (part == list && !IsListOpen())
            TakeFocus(1);
    }
    Release();
    return answer;
}

int32_t CComboBox::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    return ToCapturing([&](CControl* part) { return part->OnMouseMove(x, y, flags); });
}
int32_t CComboBox::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    if (capturing == nullptr) {
        int32_t capture = 0;
        if (parent != nullptr && parent->GetFocusChild(&capture) == this && capture)
            TakeFocus(0); // the release of a pick: the press ends here
        return 0;
    }
    return ToCapturing([&](CControl* part) { return part->OnLButtonUp(x, y, flags); });
}
int32_t CComboBox::OnClick(int32_t x, int32_t y, uint32_t flags)
{
    return ToCapturing([&](CControl* part) { return part->OnClick(x, y, flags); });
}
int32_t CComboBox::OnKeyDown(int32_t key, uint32_t flags)
{
    return ToCapturing([&](CControl* part) { return part->OnKeyDown(key, flags); });
}
int32_t CComboBox::OnKeyUp(int32_t key, uint32_t flags)
{
    return ToCapturing([&](CControl* part) { return part->OnKeyUp(key, flags); });
}

int32_t CComboBox::OnLButtonDblClk(int32_t x, int32_t y, uint32_t flags)
{
    CControl* part = PartAt(x, y);
    return part != nullptr ? part->OnLButtonDblClk(x, y, flags) : 0;
}

int32_t CComboBox::OnFocus(int32_t gained)
{
    if (!gained) {
        CloseList();
        if (capturing != nullptr)
            capturing->OnFocus(0);
    } else if (capturing != nullptr) {
        capturing->OnFocus(1);
    }
    return 1;
}

const char* CComboBox::GetText()
{
    return edit != nullptr ? edit->GetText() : "";
}

int32_t CComboBox::SetText(const char* text)
{
    return edit != nullptr ? edit->SetText(text) : 0;
}

int32_t CComboBox::SetCurSel(int32_t index)
{
    if (list == nullptr)
        return -1;
    const int32_t answer = list->SetCurSel(index);
    if (edit != nullptr) {
        CString text;
        if (answer >= 0 && list->GetItemText(answer, text) >= 0)
            edit->SetText(text.c_str());
        else if (index == -1)
            edit->SetText("");
    }
    return answer;
}

void CComboBox::OnListNotify(uint32_t code, int32_t value)
{
    AddRef();
    if (code == kMsgSelectionChanged) {
        const bool fromKey = value < 0;
        const int32_t index = fromKey ? ~value : value;
        CString text;
        if (edit != nullptr && list != nullptr && list->GetItemText(index, text) >= 0)
            edit->SetText(text.c_str());
        if (!fromKey)
            CloseList();
        NotifyTopLevel(kMsgComboChanged, 0);
    } else if (code == kMsgLButtonDblClk) {
        OnLButtonDown(-1, -1, 0);
    }
    Release();
}

int32_t CComboBox::OnEditNotify(uint32_t code, int32_t value)
{
    if (code == kMsgClick) {
        // Only the drop-down list has nothing to type into; an editable drop-down's edit keeps the caret and the
        // keys, so a click there closes an open list rather than opening it.
        if (Kind() == kComboDropDownList)
            ToggleList();
        else
            CloseList();
        return 1;
    }
    if (code == kMsgEditChanged)
        return NotifyTopLevel(kMsgComboChanged, 0);
    return NotifyTopLevel(code, value);
}

int32_t CComboBox::ShowItem(int32_t command)
{
    if (command == 0)
        CloseList();
    if (edit != nullptr)
        edit->ShowItem(command);
    if (button != nullptr)
        button->ShowItem(command);
    if (list != nullptr && (command == 0 || Kind() == kComboSimple))
        list->ShowItem(command);
    return CControl::ShowItem(command);
}

int32_t CComboBox::Enable(int32_t on)
{
    if (!on)
        CloseList();
    for (CControl* part : {static_cast<CControl*>(edit), static_cast<CControl*>(list), static_cast<CControl*>(button)})
        if (part != nullptr)
            part->Enable(on);
    return CControl::Enable(on);
}

void CComboBox::OnClose()
{
    SetCapturing(nullptr);
    CControl::OnClose();
}
