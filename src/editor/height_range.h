// The band the editor keeps terrain heights in, and the fit of a height field into it.
#pragma once
#include <cstdint>

class CWorld;

constexpr int32_t kEditorLowestHeight = 768;
constexpr int32_t kEditorHighestHeight = 6719;

// how 2: every height is clamped to the band; answers 1. how 0 or 1: the field is shifted so that its span is
// centred in the band (with 0 nothing happens while it lies inside); a span wider than the band sets the
// clamp bit of the tool flags. The surface heights follow, set liquid levels move along and the sea level
// follows the middle of the span. 1 when heights changed.
int32_t EditorFitHeightRange(CWorld& world, int32_t how);
// The cameras of the three interface views put their ground level on a changed field at once instead of gliding
// to it.
void EditorRefreshViewCameras();
