// Safe looks at memory that may not be there, for reports written after a fault.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Copies `size` bytes from `address` in this process; false when any of them cannot be read.
bool ReadMemory(uint64_t address, void* out, size_t size);
// True when the address lies in readable memory of this process.
bool IsMappedAddress(uint64_t address);
// The file of the module (program or shared library) that holds the address; false (and `out` empty) when
// the address belongs to no module.
bool ModuleOfAddress(uint64_t address, char* out, size_t size);

} // namespace plat
