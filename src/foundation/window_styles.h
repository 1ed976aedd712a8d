// Window style bits that both the game's controls and the setup program's dialog templates read, in one place so
// that both headers can be included together.
#pragma once
#include <cstdint>

constexpr uint32_t kStyleVisible = 0x10000000;
constexpr uint32_t kStyleDisabled = 0x08000000;
constexpr uint32_t kStyleGroup = 0x00020000;
