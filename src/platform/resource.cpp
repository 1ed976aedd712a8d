/*
 * Finds entries in the compiled resource table by linear scan and turns string entries into UTF-8.
 * LoadString maps an id to a block and a slot, fetches the block through FindResource, and
 * DecodeStringBlock walks its length-prefixed UTF-16 texts up to that slot. The finders hand out
 * pointers into the table's own bytes rather than copies.
 */
#include "platform/resource.h"

#include "platform/resource_table.h"

#include <cstdlib>
#include <strings.h>

namespace plat {

namespace {

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool FindResource(uint32_t type, uint32_t id, ResourceBytes& out)
{
    for (size_t i = 0; i < detail::kCompiledResourceCount; ++i) {
        const auto& r = detail::kCompiledResources[i];
        // An entry that has a name is passed over even when its id matches; FindResourceByName
        // reaches those.
        if (r.type == type && r.id == id && r.name == nullptr) {
            out = {r.data, r.size};
            return true;
        }
    }
    out = {};
    return false;
}

bool FindResourceByName(uint32_t type, const char* name, ResourceBytes& out)
{
    out = {};
    if (name == nullptr)
        return false;
    if (name[0] == '#') {
        char* end = nullptr;
        const unsigned long id = std::strtoul(name + 1, &end, 10);
        // At least one digit must follow '#' and the number must run to the end of the name, so
        // "#" and "#12x" fail, as does "#65536".
        return end != name + 1 && *end == 0 && id <= 0xFFFF && FindResource(type, uint32_t(id), out);
    }
    for (size_t i = 0; i < detail::kCompiledResourceCount; ++i) {
        const auto& r = detail::kCompiledResources[i];
        if (r.type == type && r.name != nullptr && strcasecmp(r.name, name) == 0) {
            out = {r.data, r.size};
            return true;
        }
    }
    return false;
}

bool DecodeStringBlock(const ResourceBytes& block, uint32_t index, std::string& out)
{
    out.clear();
    if (index >= 16)
        return false;
    size_t pos = 0;
    auto readUnit = [&](uint32_t& unit) {
        // Testing the size first keeps size - 2 from wrapping on a block of 0 or 1 bytes.
        if (block.size < 2 || pos > block.size - 2)
            return false;
        unit = block.data[pos] | uint32_t(block.data[pos + 1]) << 8;
        pos += 2;
        return true;
    };
    for (uint32_t i = 0;; ++i) {
        uint32_t length = 0;
        if (!readUnit(length))
            return false;
        if (i < index) {
            // pos never passes block.size, so the subtraction can't wrap; length is at most 65535,
            // so doubling it can't overflow.
            if (length * 2 > block.size - pos)
                return false;
            pos += length * 2;
            continue;
        }
        for (uint32_t k = 0; k < length; ++k) {
            uint32_t unit = 0;
            if (!readUnit(unit)) {
                out.clear();
                return false;
            }
            if (unit >= 0xD800 && unit < 0xDC00 && k + 1 < length) {
                uint32_t low = 0;
                if (!readUnit(low)) {
                    out.clear();
                    return false;
                }
                ++k;
                // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600.
                unit = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
            }
            AppendUtf8(out, unit);
        }
        return true;
    }
}

bool LoadString(uint32_t id, std::string& out)
{
    out.clear();
    ResourceBytes block;
    // Blocks hold 16 strings and are numbered from 1: id 100 is slot 4 of block 7.
    if (id > 0xFFFF || !FindResource(kResourceString, id / 16 + 1, block))
        return false;
    return DecodeStringBlock(block, id % 16, out) && !out.empty();
}

std::string LoadString(uint32_t id)
{
    std::string text;
    LoadString(id, text);
    return text;
}

} // namespace plat
