// Colour values of the graphics console commands and the effects: parsing "r,g,b" and "r,g,b,a" texts, and
// widening a three-float colour to a fully opaque four-float colour of the open back end.
#pragma once

// "%f,%f,%f": exactly three numbers are stored (1); anything else leaves the destination alone (0).
int ParseColour3(float* destination, const char* text);
// "%f,%f,%f,%f": four numbers are stored; three are stored with 1.0 as the fourth; otherwise 0 and unchanged.
int ParseColour4(float* destination, const char* text);
// Copies the three components, the fourth is the open back end's ColourMaximum; returns the destination.
float* MakeColor4(float* destination, const float* source);
