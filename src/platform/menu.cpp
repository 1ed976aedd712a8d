/*
 * Turns a binary menu template into a tree of MenuData and answers questions about its items.
 * LoadMenu finds the resource and passes it to ParseMenuTemplate, which checks the header and lets
 * ReadLevel recurse once per submenu. The caller owns the returned handle and ends it with
 * DestroyMenu, which frees the submenus too.
 */
#include "platform/menu.h"

#include "platform/resource.h"
#include "platform/resource_reader.h"

namespace plat {

namespace {

constexpr uint16_t kFlagGrey = 0x1;
constexpr uint16_t kFlagInactive = 0x2;
constexpr uint16_t kFlagChecked = 0x8;
constexpr uint16_t kFlagPopup = 0x10;
constexpr uint16_t kFlagBarBreak = 0x20;
constexpr uint16_t kFlagBreak = 0x40;
constexpr uint16_t kFlagEnd = 0x80;
constexpr uint16_t kFlagSeparator = 0x800;
constexpr int kMaxDepth = 16;

// Reads items until one carries kFlagEnd, which is itself still added. On false the menu may be
// half filled; the caller drops it.
bool ReadLevel(ResourceReader& r, MenuData& menu, int depth)
{
    // The top level is depth 0, so 17 levels pass and the next is refused, which bounds the
    // recursion on bad data.
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        uint16_t flags = 0;
        if (!r.U16(flags))
            return false;
        MenuData::Entry entry;
        MenuItemInfo& info = entry.info;
        uint16_t id = 0;
        // A popup has no id in the template, so reading one would shift everything after it; its
        // id stays 0.
        if (!(flags & kFlagPopup) && !r.U16(id))
            return false;
        if (!r.Text(info.text))
            return false;
        info.id = id;
        if (flags & (kFlagGrey | kFlagInactive))
            info.state |= kMenuStateGrey;
        if (flags & kFlagChecked)
            info.state |= kMenuStateChecked;
        if (flags & kFlagBarBreak)
            info.type |= kMenuTypeBarBreak;
        if (flags & kFlagBreak)
            info.type |= kMenuTypeBreak;
        // A separator is flagged, or written as a command with id 0 and no text.
        if ((flags & kFlagSeparator) || (!(flags & kFlagPopup) && id == 0 && info.text.empty()))
            info.type |= kMenuTypeSeparator;
        if (flags & kFlagPopup) {
            entry.submenu = std::make_unique<MenuData>();
            if (!ReadLevel(r, *entry.submenu, depth + 1))
                return false;
            // Stays valid when the entry moves into the vector, because the MenuData itself does
            // not move.
            info.submenu = entry.submenu.get();
        }
        menu.entries.push_back(std::move(entry));
        if (flags & kFlagEnd)
            return true;
    }
}

} // namespace

MenuHandle ParseMenuTemplate(const uint8_t* data, size_t size)
{
    if (data == nullptr)
        return nullptr;
    ResourceReader r(data, size);
    uint16_t version = 0, headerSize = 0;
    if (!r.U16(version) || !r.U16(headerSize) || version != 0 || headerSize != 0)
        return nullptr;
    auto menu = std::make_unique<MenuData>();
    // A template that ends after its header is an empty menu.
    if (!r.AtEnd() && (!ReadLevel(r, *menu, 0) || !r.AtEnd()))
        return nullptr;
    return menu.release();
}

MenuHandle LoadMenu(uint32_t id)
{
    ResourceBytes bytes;
    if (!FindResource(kResourceMenu, id, bytes))
        return nullptr;
    return ParseMenuTemplate(bytes.data, bytes.size);
}

void DestroyMenu(MenuHandle menu)
{
    delete menu;
}

int32_t GetMenuItemCount(MenuHandle menu)
{
    return menu != nullptr ? int32_t(menu->entries.size()) : -1;
}

bool GetMenuItemInfo(MenuHandle menu, int32_t position, MenuItemInfo& out)
{
    if (menu == nullptr || position < 0 || size_t(position) >= menu->entries.size())
        return false;
    out = menu->entries[size_t(position)].info;
    return true;
}

} // namespace plat
