// The in-game interface's block of a saved game. The interface keeps nothing of its own in saves yet: both
// write and read an empty block and answer 1 while the stream is usable.
#pragma once
#include <cstdint>

class CArchive;

int32_t SaveInterfaceState(CArchive& archive);
int32_t LoadInterfaceState(CArchive& archive);
