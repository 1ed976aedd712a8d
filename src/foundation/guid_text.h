// The text form of file GUIDs: hidden names (">" + text), link targets and the program stamp use it.
#pragma once
#include "platform/guid.h"

#include <string>
#include <string_view>

// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", lower-case digits.
std::string GuidToString(const plat::Guid& guid);
// The same layout, digits of either case; all zero unless all eleven fields parse.
plat::Guid StringToGuid(std::string_view text);

// Field-by-field 16-byte form used in files: data1 u32, data2 u16, data3 u16, data4 8 bytes, little-endian.
void GuidToBytes(const plat::Guid& guid, uint8_t out[16]);
plat::Guid GuidFromBytes(const uint8_t in[16]);
bool GuidIsZero(const plat::Guid& guid);
