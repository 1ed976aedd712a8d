// The keyboard's keys by scan code: their text keys ("translateKey" and the key's name), the keys that can
// never be bound, and the modifier keys in the order they are looked for.
#pragma once
#include <cstdint>

constexpr int32_t kKeyNameCount = 120;

// The text key of a scan code; nullptr when the table lacks it.
const char* FindKeyName(uint32_t code);
// The table's row `index` (0 to 119, sorted by code): its scan code and text key.
uint32_t KeyNameCode(int32_t index);

// Escape, Backspace, Return, the system request key and the Alt, Control, Shift and Windows keys.
int32_t IsReservedKey(uint32_t code);
// The first held modifier (left Alt, right Alt, left Control, right Control, left Shift, right Shift) by the
// game's key-state table; 0 when none is held.
uint32_t FindFirstHeldModifier();

// Scan codes the program names.
constexpr uint32_t kScanEscape = 0x01;
constexpr uint32_t kScanBack = 0x0E;
constexpr uint32_t kScanReturn = 0x1C;
constexpr uint32_t kScanLControl = 0x1D;
constexpr uint32_t kScanLShift = 0x2A;
constexpr uint32_t kScanRShift = 0x36;
constexpr uint32_t kScanLMenu = 0x38;
constexpr uint32_t kScanRControl = 0x9D;
constexpr uint32_t kScanSysRq = 0xB7;
constexpr uint32_t kScanRMenu = 0xB8;
constexpr uint32_t kScanLWin = 0xDB;
constexpr uint32_t kScanRWin = 0xDC;
