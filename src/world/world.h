// A world on the shared map space, as far as the object code reads it so far: its rectangle of cells.
// The world code completes the class.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CWorld : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0x4004; }

    // The world's rectangle on the map, in cells; left and top are its origin.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
