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
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    bool hasFont = false;
    uint16_t pointSize = 0;
    std::string faceName;
    std::vector<DialogControl> controls;
};

struct ResourceScript
{
    std::map<uint32_t, std::string> strings; // id -> UTF-8 text
    std::map<uint32_t, Dialog> dialogs;      // id -> classic dialog template
    VersionInfo version;
};

} // namespace rescomp
