// The interface options the options dialog reads and sets, each a bit of the settings' interface flags word; the
// values here are the live ones that the game view, the placement, the designer and the research dialogs read.
// Temperature and clock share the message window's first item, so turning one on turns the other off.
#pragma once
#include <cstdint>

// Bit 8 (0x100, the isometric selection band) is the placement view's (GetInterfaceOptionBit8 in
// gameview/placement_view.h).
int32_t GetShowTemperature();
void SetShowTemperature(int32_t on);
int32_t GetShowClock();
void SetShowClock(int32_t on);
// The designer's pause (0x4000) and the refit's (0x10000).
int32_t GetPauseOnFullScreenDialog();
void SetPauseOnFullScreenDialog(int32_t on);
// The research dialogs' pause (0x8000).
int32_t GetInterfaceOptionBit15();
void SetInterfaceOptionBit15(int32_t on);
int32_t GetPauseOnFullScreenDialog2();
void SetPauseOnFullScreenDialog2(int32_t on);
// The hover tool-tip over own buildings (0x1000000).
int32_t GetInterfaceOptionBit24();
void SetInterfaceOptionBit24(int32_t on);
// The word of all seven bits (0x100, 0x40000, 0x20000, 0x4000, 0x8000, 0x10000, 0x1000000), and setting them all
// from one.
uint32_t GetInterfaceOptionFlags();
void SetInterfaceOptionFlags(uint32_t flags);
// The start values: the clock, both designer pauses and the building tool-tips on, the isometric band.
constexpr uint32_t kInterfaceOptionDefaults = 0x100 | 0x20000 | 0x4000 | 0x10000 | 0x1000000;
