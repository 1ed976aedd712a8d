// Menu items: placing one item window and the tracking of the mouse through a menu.
#include "ui/interface_tables.h"
#include "ui/menu.h"
#include "ui/scheme.h"
#include "ui/window_manager.h"

namespace {

// Keeps an object alive for one scope. The mouse and focus handlers call the menu procedure and
// move the focus, either of which may release the menu they are running in. Copying is barred
// because a copy would release a reference it had not added.
class MenuItemHold
{
public:
    explicit MenuItemHold(CRefObject* object) : object_(object)
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    ~MenuItemHold()
    {
        if (object_ != nullptr)
            object_->Release();
    }
    MenuItemHold(const MenuItemHold&) = delete;
    MenuItemHold& operator=(const MenuItemHold&) = delete;

private:
    CRefObject* object_;
};

} // namespace

int32_t DefaultMenuProc(CMenuBar*, uint32_t, int32_t, int32_t)
{
    return 1;
}

// The end of the owner chain is cast without a check, so an item may use this only while it
// belongs to a menu.
CMenuBar* CMenuItem::GetRoot()
{
    CMenuItem* item = this;
    while (item->owner != nullptr)
        item = item->owner;
    return static_cast<CMenuBar*>(item);
}

// The look is rebuilt only for a placed item whose bits really changed, so repeated mouse moves
// over one item cost nothing here.
void CMenuItem::SetStateBits(uint32_t bits, bool on)
{
    const uint32_t before = state;
    if (on)
        state |= bits;
    else
        state &= ~bits;
    if (state != before && (state & kMenuPlaced))
        UpdateLook();
}

// Clearing the placed bit takes the item out of hit testing and stops a later Destroy from
// removing it from the window list again.
int32_t CMenuItem::Close()
{
    EmptyLookCache();
    state &= ~kMenuPlaced;
    return 1;
}

void CMenuItem::Destroy()
{
    if (state & kMenuPlaced)
        RemoveTopLevelWindow(this);
}

// Placing again first takes the old window off the list, so the item is not listed twice. The
// hidden and group bits are replaced by those in flags.
int32_t CMenuItem::PlaceWindow(const UiRect& r, uint32_t flags, CScheme* scheme)
{
    if (state & kMenuPlaced)
        RemoveTopLevelWindow(this);
    if (scheme == nullptr)
        scheme = GetInterfaceScheme(1);
    // For a submenu kMenuChecked also comes from flags. ColumnRect reads it to tell a bar title,
    // whose items drop below it, from an entry whose items open beside it.
    const uint32_t taken = (state & kMenuSubmenu) ? (kMenuHidden | kMenuGroupLast | kMenuGroupFirst | kMenuChecked)
                                                  : (kMenuHidden | kMenuGroupLast | kMenuGroupFirst);
    state = (state & ~(kMenuHidden | kMenuGroupLast | kMenuGroupFirst | kMenuChecked)) | (flags & taken);
    UiRect fitted = r;
    if (scheme != nullptr && (scheme->width > 0 || scheme->height > 0)) {
        const int32_t size[2] = {scheme->width, scheme->height};
        AlignRect(fitted, size, state & 0x3FFF);
    }
    if (!CWindow::Create(fitted, scheme))
        return 0;
    AddTopLevelWindow(this);
    // Set after creation has succeeded and before UpdateLook, since hit testing, look updates and
    // Destroy all depend on this bit.
    state |= kMenuPlaced;
    UpdateLook();
    return 1;
}

int32_t CMenuItem::Place(UiRect& r, uint32_t flags, CScheme* scheme)
{
    return PlaceWindow(r, flags, scheme);
}

// The owner goes first because it clears the old path, which may include this very item; setting
// the bit earlier would let that wipe it.
void CMenuItem::Highlight(CMenuItem* /*item*/)
{
    if (owner != nullptr)
        owner->Highlight(this);
    SetStateBits(kMenuHighlighted, true);
}

void CMenuItem::Unhighlight(CMenuItem* stop)
{
    SetStateBits(kMenuHighlighted, false);
    if (owner != nullptr)
        owner->Unhighlight(stop);
}

// The first press starts tracking, and a later press or move opens a submenu. A press off the
// items closes the menu; one on another item is passed to that item, which then finds itself under
// the point.
int32_t CMenuItem::OnLButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    CMenuBar* root = GetRoot();
    MenuItemHold holdRoot(root);
    MenuItemHold hold(this);
    if (root->active == nullptr) {
        root->active = this;
        SetFocusWindow(this, 1);
        root->active = root; // tracking, nothing highlighted
        return 1;
    }
    CMenuItem* hit = root->ItemFromPoint(x, y);
    if (hit == nullptr) {
        root->HideOpenItems();
        if (root->active != nullptr)
            root->active->Unhighlight(nullptr);
        root->active = nullptr;
        root->SendMenuMessage(kMenuMsgClosed, 0, 0);
        // Focus is read again after the message, as the procedure may have moved it, and is
        // dropped only if it still lies in this menu.
        if (GetFocusWindow() != nullptr && dynamic_cast<CMenuItem*>(GetFocusWindow()) != nullptr &&
            static_cast<CMenuItem*>(GetFocusWindow())->GetRoot() == root)
            SetFocusWindow(nullptr, 0);
        return 1;
    }
    root->active = hit;
    if (hit != this)
        return hit->OnLButtonDown(x, y, flags);
    if (state & kMenuSubmenu)
        static_cast<CMenuBar*>(this)->ShowItems();
    return 1;
}

// Does nothing until a press has started tracking. Leaving the items clears the highlighted path
// but keeps tracking, with the root as the active item.
int32_t CMenuItem::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    CMenuBar* root = GetRoot();
    if (root->active == nullptr)
        return 0;
    MenuItemHold holdRoot(root);
    MenuItemHold hold(this);
    CMenuItem* hit = root->ItemFromPoint(x, y);
    if (hit != nullptr && hit != this)
        return hit->OnMouseMove(x, y, flags);
    if (hit == this) {
        Highlight(this);
        SetStateBits(kMenuHighlighted, true);
        // Set after Highlight, which needs the previous active item to find the path it must
        // clear.
        root->active = this;
        if (state & kMenuSubmenu)
            static_cast<CMenuBar*>(this)->ShowItems();
        return 1;
    }
    if (root->active != nullptr)
        root->active->Unhighlight(nullptr);
    SetStateBits(kMenuHighlighted, false);
    root->active = root;
    return 1;
}

// Releasing over a submenu or outside the items leaves the menu open. Over a plain item the menu
// is closed first, then a toggle flips, and the command goes last, so the procedure sees the new
// check state and no active item.
int32_t CMenuItem::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    CMenuBar* root = GetRoot();
    MenuItemHold holdRoot(root);
    MenuItemHold hold(this);
    CMenuItem* hit = root->ItemFromPoint(x, y);
    if (hit != nullptr && hit != this)
        return hit->OnLButtonUp(x, y, flags);
    if (hit == nullptr || (state & kMenuSubmenu))
        return 1;
    root->HideOpenItems();
    if (root->active != nullptr)
        root->active->Unhighlight(nullptr);
    root->active = nullptr;
    SetFocusWindow(nullptr, 0); // the focus owner's loss tells the procedure the menu closed
    if (state & kMenuToggle)
        SetStateBits(kMenuChecked, !(state & kMenuChecked));
    root->SendMenuMessage(kMenuMsgCommand, commandId, 0);
    return 1;
}

// Losing the focus closes the menu from whichever item held it: items are hidden, the path is
// cleared and active is null before the procedure hears of it.
int32_t CMenuItem::OnFocus(int32_t gained)
{
    CMenuBar* root = GetRoot();
    MenuItemHold holdRoot(root);
    if (gained) {
        root->active = root;
        return 1;
    }
    root->HideOpenItems();
    if (root->active != nullptr)
        root->active->Unhighlight(nullptr);
    root->active = nullptr;
    root->SendMenuMessage(kMenuMsgClosed, 0, 0);
    return 1;
}
