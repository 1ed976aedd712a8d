// The interface as the frame routine draws it over the scene, once a frame.
#pragma once

// Draws the interface windows layer by layer. (The rotated minimap and the animation value of the model views
// join it with the in-game interface object.)
void DrawInterface();
