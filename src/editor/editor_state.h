// Editor switches that the terrain derivation reads; they outlive one editor view.
#pragma once
#include <cstdint>

// Steep cells get rock painted on their corners, and the feet of cliffs a second class, while this is on.
extern int32_t EditorAutoTexture;
// One flag per texture class: 1 = corners of that class may be painted over.
extern int32_t EditorTextureHold[8];

// The defaults: auto texture off, every class may be painted over.
void ResetEditorTerrainState();
