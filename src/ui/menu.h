// Menus drawn with the interface's looks, their content taken from the program's MENU resources: one CMenuItem
// window per command and one nested CMenuBar per pop-up. The owner opens the root as a bar (a row of titles) or
// a pop-up (columns of items); every item is a top-level window, submenu items appear while the user tracks
// through the menu with the mouse, and a chosen command reaches the owner through the menu procedure.
#pragma once
#include "foundation/string.h"
#include "platform/menu.h"
#include "ui/window.h"

#include <cstdint>
#include <vector>

class CMenuBar;

// Item state word (bits 0-13 are also the visual state).
constexpr uint32_t kMenuDisabled = 0x1;
constexpr uint32_t kMenuHighlighted = 0x2;
constexpr uint32_t kMenuToggle = 0x4;
constexpr uint32_t kMenuChecked = 0x8;
constexpr uint32_t kMenuGroupFirst = 0x10;
constexpr uint32_t kMenuGroupLast = 0x20;
constexpr uint32_t kMenuHidden = 0x4000;
constexpr uint32_t kMenuPlaced = 0x8000;
constexpr uint32_t kMenuSubmenu = 0x10000;
constexpr uint32_t kMenuSeparator = 0x20000;

// Layout flags.
constexpr uint32_t kMenuRightToLeft = 0x1;
constexpr uint32_t kMenuUpward = 0x2;
constexpr uint32_t kMenuSeveralColumns = 0x4;
constexpr uint32_t kMenuPopup = 0x8;

// Resource flags of an item read from a menu handle.
constexpr uint32_t kMenuResChecked = 0x08;
constexpr uint32_t kMenuResSubmenu = 0x10;
constexpr uint32_t kMenuResBarBreak = 0x20;
constexpr uint32_t kMenuResSeparator = 0x800;

// Menu messages.
constexpr uint32_t kMenuMsgOpened = 1;
constexpr uint32_t kMenuMsgClosed = 16;
constexpr uint32_t kMenuMsgCommand = 273;

using MenuProc = int32_t (*)(CMenuBar* menu, uint32_t message, int32_t first, int32_t second);
int32_t DefaultMenuProc(CMenuBar* menu, uint32_t message, int32_t first, int32_t second);

class CMenuItem : public CWindow
{
public:
    CMenuItem(CMenuBar* itemOwner, int32_t id) : commandId(id), owner(itemOwner) {}

    virtual void Destroy();
    virtual int32_t Place(UiRect& rect, uint32_t flags, CScheme* scheme);
    virtual void Highlight(CMenuItem* item);
    virtual void Unhighlight(CMenuItem* stop);

    int32_t Close() override;
    int32_t GetVisualState() override { return (state & kMenuHidden) ? -1 : int32_t(state & 0x3FFF); }
    const char* GetCaption() override { return text.c_str(); }
    void Draw(uint32_t) override { CWindow::Draw(0); }
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnFocus(int32_t gained) override;

    CMenuBar* GetRoot();
    // Sets or clears state bits and rebuilds the look of a placed item.
    void SetStateBits(uint32_t bits, bool on);

    uint32_t state = 0;
    CString text;
    int32_t commandId = 0;
    CMenuBar* owner = nullptr; // not counted

protected:
    // The item window itself: fitted to the scheme, listed, looked.
    int32_t PlaceWindow(const UiRect& rect, uint32_t flags, CScheme* scheme);
};

class CMenuBar : public CMenuItem
{
public:
    CMenuBar() : CMenuItem(nullptr, 0) {}
    explicit CMenuBar(plat::MenuHandle menu);
    ~CMenuBar() override;

    int32_t BuildFromMenu(plat::MenuHandle menu);
    // submenu: a menu to insert (the menu takes the caller's reference), or none for a command with that id.
    int32_t InsertItem(int32_t index, uint32_t flags, CMenuBar* submenu, int32_t id, const char* text);
    int32_t Open(UiRect& rect, MenuProc procedure, uint32_t flags, int32_t value);

    void Destroy() override;
    int32_t Place(UiRect& rect, uint32_t flags, CScheme* scheme) override;
    void Highlight(CMenuItem* item) override;
    void Unhighlight(CMenuItem* stop) override;

    CMenuItem* ItemFromPoint(int32_t x, int32_t y);
    void HideOpenItems();
    // Shows this submenu's items.
    void ShowItems();
    int32_t SendMenuMessage(uint32_t message, int32_t first, int32_t second);

    int32_t PlanColumns(uint32_t& flags, int32_t& width);
    int32_t CountFitting(size_t start, uint32_t flags, int32_t limit);
    UiRect ColumnRect(int32_t column, int32_t width, uint32_t flags);
    int32_t StepItem(size_t index, size_t first, size_t last, uint32_t& flags, UiRect& rect);

    const std::vector<CMenuItem*>& Items() const { return items; }
    CMenuItem* Active() const { return active; }

    std::vector<CMenuItem*> items; // counted, in resource order
    MenuProc procedure = nullptr;
    uint32_t openWord = 0;
    CMenuItem* active = nullptr; // on the root: none, the root itself, or the highlighted item

    // The height of a bar's title and of a pop-up's row.
    int32_t RowHeight() const;

private:
    // The width a bar gives each of its titles.
    static int32_t MenuBarTitleWidth();
    void HideItemsOf(CMenuBar& menu, bool includeSelf);
};
