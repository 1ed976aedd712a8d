// What a resource script describes, before it is laid out in the binary forms the program reads.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace rescomp {

struct VersionInfo
{
    bool present = false;
    std::array<uint16_t, 4> fileVersion{};
    std::array<uint16_t, 4> productVersion{};
};

struct ResourceScript
{
    std::map<uint32_t, std::string> strings; // id -> UTF-8 text
    VersionInfo version;
};

} // namespace rescomp
