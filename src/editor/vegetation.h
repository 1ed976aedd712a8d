// The editor's tools for trees, stones and wrecks standing on the map.
#pragma once
#include <cstdint>

class CEditorView;

// The first passive object (a tree, stone or wreck) standing on the cell leaves the map; 1 when one did.
int32_t EditorRemoveVegetationAt(CEditorView& view, int32_t x, int32_t y);
