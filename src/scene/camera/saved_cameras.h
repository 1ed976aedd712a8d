// The camera states in a saved game (little-endian): the count, then per state its world index, its ordinal
// among the states of that world (-1 without a world), the tunnel flag, x, y, heading, zoom, requested tilt
// (floats) and the followed object as an object reference of the archive.
//
// Loading gives each record to the state that has the same world and ordinal, so the views may have been made
// in another order. A record whose world is not one of the session's worlds 0 to 3 refuses the whole load:
// it is reported and no camera changes.
#pragma once
#include <cstdint>

class CStream;

int32_t SaveCameras(CStream& stream);
// Must follow the creation of the views. 0 when the stream fails or a record is refused.
int32_t LoadCameras(CStream& stream);
