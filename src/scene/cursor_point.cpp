/*
 * Defines the shared cursor coordinates, both zero until first written.
 */
#include "scene/cursor_point.h"

float CursorScreenX = 0.0f;
float CursorScreenY = 0.0f;
