// Lays resources out in their binary forms and writes them as a C++ source of byte arrays.
#pragma once
#include "rc_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct BinaryResource
{
    uint32_t type = 0;
    uint32_t id = 0;
    std::string name; // empty: found by id
    std::vector<uint8_t> bytes;
};

// String blocks of 16 strings each (block id = string id / 16 + 1), each string a 16-bit length and that many
// UTF-16 code units; then the dialog templates (classic, or extended for DIALOGEX), numbered then named; then
// the menu templates; then the version block when the script declares one.
// False with a message for text that is not valid UTF-8 or too long.
bool BuildResources(const ResourceScript& script, std::vector<BinaryResource>& out, std::string& error);

std::string GenerateSource(const std::vector<BinaryResource>& resources);

} // namespace rescomp
