// Setting the objects of a rectangle back onto the ground after its heights changed, levelling the ground under
// buildings.
#pragma once
#include <cstdint>

class CWorld;

// The word of a vehicle's type record whose bits 3-5 give its movement: 16 on the liquid surface, 8 on ground or
// liquid.
constexpr int kVehicleMoveWord = 38;

// Every live active or passive object on the surface in the sectors over the rectangle (grown by one cell and
// cut to the world; right and bottom exclusive) takes the height of the ground, the liquid or the higher of the
// two by its kind; a building first levels the corners of its footprint cells to their mean height and gives them
// texture class 3. Passive objects whose type is marked not to be moved stay. When a building was levelled the
// rectangle grows to whole sectors with one more sector on each side. 1 when a building was levelled.
int32_t EditorReseatObjects(CWorld& world, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
