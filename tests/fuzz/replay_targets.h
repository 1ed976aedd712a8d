// The fuzz targets that the replay program holds, by name (the name of the target's source file). The build
// writes the table, renaming each target's entry point as it compiles the targets together.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReplayTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzReplayTarget kFuzzReplayTargets[];
extern const size_t kFuzzReplayTargetCount;
