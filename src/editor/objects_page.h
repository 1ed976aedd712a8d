// The objects page: the race and kind boxes, the list of what they offer, the start points (one per player slot)
// and numbered mark points placed on the map, and the removal of players and buildings with what hangs on them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CEditorView;
class CGameObject;
class CWorldPlayer;

constexpr int32_t kStartPointSlots = 15; // the panel steps start points 0..14
constexpr int32_t kMarkPointCount = 64;  // mark points 0..63

// Item 1322 (race) or 1323 (kind) of the page changed: its selection is handled.
void EditorOnListChoice(CEditorView& view, int32_t page, int32_t item);
// The same by value: race 0..3 (AUR, KOR, SEL, neutral) and the kind of the current category.
void EditorChooseRace(CEditorView& view, int32_t race);
void EditorChooseKind(CEditorView& view, int32_t kind);
// The texts of list 1320 for a kind and category, and the refill of the list with them.
std::vector<std::string> EditorObjectListTexts(const CEditorView& view, int32_t kind, int32_t category);
void EditorFillObjectList(CEditorView& view, int32_t kind, int32_t category);
// Places the start point of the start-point player (start-point mode) or the mark point of the point index
// (mark-point mode) at cell = y * 65536 + x; 1 when placed.
int32_t EditorPlacePoint(CEditorView& view, int32_t cell, int32_t z);
// A marker on every mark point of the world.
void EditorShowMarkPoints(CEditorView& view);
// 1 when the player keeps or gets a start point, 0 when it was dropped.
int32_t EditorFixStartPoint(CEditorView& view, int32_t player);
void EditorRecheckPlayerLinks(CEditorView& view, CWorldPlayer* part);
// Bit 1 passive objects, 2 vehicles, 8 buildings whose cell lies in x0..x1 - 1, y0..y1 - 1 on the layer.
int32_t EditorObjectKindsInRect(CEditorView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t layer);
// Whether a start point may stand on the cell: dry, not kind 11 or 12, one passage open.
bool EditorStartPointFits(int32_t x, int32_t y);
