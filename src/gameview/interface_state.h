// The in-game interface's block of a saved game: the cameras, the world each view shows and the three window
// switches (CGameInterface::SaveState). Without the interface object the block is empty. Both answer 1 while
// the stream is usable.
#pragma once
#include <cstdint>

class CArchive;

int32_t SaveInterfaceState(CArchive& archive);
int32_t LoadInterfaceState(CArchive& archive);
