// Resources compiled into the program (string tables, dialogs, menus, the version block), found by type and
// id, or by name without regard to case, the way the program's code asks for them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum ResourceType : uint32_t {
    kResourceMenu = 4,
    kResourceDialog = 5,
    kResourceString = 6,
    kResourceVersion = 16,
};

struct ResourceBytes
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The bytes of a resource; false when the program has none of that type and id.
bool FindResource(uint32_t type, uint32_t id, ResourceBytes& out);

// The bytes of a named resource ("#123" names id 123); false when there is none.
bool FindResourceByName(uint32_t type, const char* name, ResourceBytes& out);

// The text of string `id` in UTF-8. False (and `out` empty) when the string is missing or empty, as the
// classic string loader answers 0 for both.
bool LoadString(uint32_t id, std::string& out);
// The same as a value: empty when missing.
std::string LoadString(uint32_t id);

// Reads string `index` (0..15) of one string block; bounds-checked, false for a truncated block.
bool DecodeStringBlock(const ResourceBytes& block, uint32_t index, std::string& out);

} // namespace plat
