// The check of a map before it is saved: no building or vehicle may stand where it cannot stay (a building in
// water, a land vehicle in water or on a steep or closed cell). Found objects are reported once; the answer,
// taken by the view's tick, removes them.
#pragma once
#include <cstdint>

class CEditorView;
class CGameObject;

// The wrong-objects question's text key.
constexpr const char* kWrongObjectsText = "translateEditorWrongObjects";

// 1 when nothing stands wrong or remove is set (then the wrong objects are gone); 0 when wrong objects were
// found and reported, or a report is still unanswered.
int32_t EditorCheckObjects(CEditorView& view, int32_t remove);
// Takes a building and the add-ons attached to it off the map; other objects are left.
void EditorRemoveBuilding(CEditorView& view, CGameObject* object);
