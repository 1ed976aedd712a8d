// Texture classes given by altitude: sand low down, grass in the middle, soil on the heights, with ragged bands
// between them, patches of the second sand and grass, and variation tiles scattered one to a block.
#pragma once

class CWorld;

// Classes by height in five bands of the world's span, the variation, lone cells joined to their upper-left
// neighbour; the world is then rederived with auto texturing on. A flat world gets soil (class 0) everywhere.
void EditorAddTexturesByAltitude(CWorld& world);
// A spectral field of exponent h turns sand above its middle into the second sand and grass below it into the
// second grass; then one cell of every 8 by 8 block gets the variation bit, the others lose it.
void EditorVaryTextures(CWorld& world, float h);
