// What the video screen needs of the player profile before the profile keeps it: the videos the player has seen,
// in the order they were first seen. Until profiles are written with it the list lives for the run.
#pragma once
#include "foundation/string.h"

#include <vector>

std::vector<CString>& ProfileSeenVideos();
// Adds the name unless the list has it (exact compare); answers its index.
int32_t AddSeenVideo(const char* name);
