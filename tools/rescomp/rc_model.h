// What a resource script describes, before it is laid out in the binary forms the program reads.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rescomp {

struct VersionInfo
{
    bool present = false;
    std::array<uint16_t, 4> fileVersion{};
    std::array<uint16_t, 4> productVersion{};
};

struct DialogControl
{
    uint32_t helpId = 0;
    std::string text;
    uint32_t id = 0;
    uint16_t classAtom = 0; // 0: the class is named by className
    std::string className;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog
{
    bool extended = false; // DIALOGEX: the extended template
    uint32_t helpId = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool hasFont = false;
    uint16_t pointSize = 0;
    std::string faceName;
    std::vector<DialogControl> controls;
};

// One entry of a MENU: a command, a separator, or a pop-up with its own entries.
struct MenuEntry
{
    std::string text;
    uint32_t id = 0;
    uint16_t flags = 0; // GRAYED 0x1, INACTIVE 0x2, CHECKED 0x8, MENUBARBREAK 0x20, MENUBREAK 0x40
    bool separator = false;
    bool popup = false;
    std::vector<MenuEntry> entries;
};

struct ResourceScript
{
    std::map<uint32_t, std::string> strings;    // id -> UTF-8 text
    std::map<uint32_t, Dialog> dialogs;         // id -> dialog template
    std::map<std::string, Dialog> namedDialogs; // upper-case name -> dialog template
    std::map<uint32_t, std::vector<MenuEntry>> menus;
    VersionInfo version;
};

} // namespace rescomp
