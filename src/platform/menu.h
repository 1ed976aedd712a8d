// Menus from the program's MENU resources, read the way the system's menu functions answer them: a handle to
// a loaded menu, its item count, and per position the item's type, state, id, submenu and text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Item types and states as the menu item information reports them.
constexpr uint32_t kMenuTypeBarBreak = 0x20;
constexpr uint32_t kMenuTypeBreak = 0x40;
constexpr uint32_t kMenuTypeSeparator = 0x800;
constexpr uint32_t kMenuStateGrey = 0x3;
constexpr uint32_t kMenuStateChecked = 0x8;

struct MenuData;
using MenuHandle = MenuData*;

struct MenuItemInfo
{
    uint32_t type = 0;
    uint32_t state = 0;
    uint32_t id = 0;
    MenuHandle submenu = nullptr; // owned by the menu it belongs to
    std::string text;             // at most 259 characters, Latin-1
};

struct MenuData
{
    struct Entry
    {
        MenuItemInfo info;
        std::unique_ptr<MenuData> submenu;
    };
    std::vector<Entry> entries;
};

// Reads a menu template; none when it is cut short, nests too deep or has bytes left over.
MenuHandle ParseMenuTemplate(const uint8_t* data, size_t size);
// The MENU resource of that id; none when the program has none or it does not read.
MenuHandle LoadMenu(uint32_t id);
void DestroyMenu(MenuHandle menu);
// -1 for no menu.
int32_t GetMenuItemCount(MenuHandle menu);
// The item at a position; false past the end.
bool GetMenuItemInfo(MenuHandle menu, int32_t position, MenuItemInfo& out);

} // namespace plat
