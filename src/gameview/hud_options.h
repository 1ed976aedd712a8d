// The interface options the options dialog reads and sets, each a bit of the settings' interface flags word.
// Temperature and clock share the message window's first item, so turning one on turns the other off.
#pragma once
#include <cstdint>

// Bit 8 (0x100) is the placement view's (GetInterfaceOptionBit8 in gameview/placement_view.h).
int32_t GetShowTemperature();
void SetShowTemperature(int32_t on);
int32_t GetShowClock();
void SetShowClock(int32_t on);
int32_t GetPauseOnFullScreenDialog();
void SetPauseOnFullScreenDialog(int32_t on);
int32_t GetInterfaceOptionBit15();
void SetInterfaceOptionBit15(int32_t on);
int32_t GetPauseOnFullScreenDialog2();
void SetPauseOnFullScreenDialog2(int32_t on);
int32_t GetInterfaceOptionBit24();
void SetInterfaceOptionBit24(int32_t on);
// The word of all seven bits (0x100, 0x40000, 0x20000, 0x4000, 0x8000, 0x10000, 0x1000000), and setting them all
// from one.
uint32_t GetInterfaceOptionFlags();
void SetInterfaceOptionFlags(uint32_t flags);
