// The map editor's view: the session's game view while the editor runs (game mode 3). It keeps the tool state,
// the object catalogue, the tool panel's pages, its own menu bar and the start-point markers of the edited map,
// and its tick runs the queued map commands on the tick thread.
#pragma once
#include "editor/object_catalogue.h"
#include "editor/tool_panel.h"
#include "gameview/game_view.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CDialog;
class CGameObject;
class CMenuBar;
class CWindow;
class CWorld;

class CEditorView : public CGameView
{
public:
    // The menu resource of the editor's menu bar.
    static constexpr int32_t kMenuId = 126;

    CEditorView();
    ~CEditorView() override;

    // The Uninit slot: the tool panel's pages out of the interface, the menu bar and a line placement gone.
    void Uninit() override;
    void ReleaseTools();
    // The tick: follows the cursor and runs the first queued command (editor_tick.cpp).
    void Tick(uint32_t flags) override;
    // A map entering the session gets its sides and start points; one leaving takes markers and sides along
    // (editor_worlds.cpp).
    void OnWorldAdded(CWorld* world) override;
    void OnWorldRemoved(CWorld* world, int32_t keepState) override;
    // The editor rows of the shortcut table (editor_keys.cpp): 1 when the key was the editor's, 0 when no editor
    // row has it. Escape cancels the tool.
    int32_t OnKeyDown(int32_t key, uint32_t flags) override;
    // Key-up events never reach the tools.
    int32_t OnKeyUp(int32_t /*key*/) override { return 0; }
    // Escape: a new line of the bridge or tunnel tool, else the picked object let go.
    void CancelTool();
    // The game view's object click and cell action (map_actions.cpp).
    int32_t ClickObject(CGameObject* object) override;
    int32_t ClickCell(int32_t x, int32_t y) override;
    // Takes the reference it is given. With Shift a click deletes (never a start point's marker); without, it
    // picks or unpicks an active object and links two towers or two linked buildings of one player.
    void PickObject(CGameObject* object);
    // The left button released over the cell: the held-button edits refreshed, then, for a press of the left
    // button alone, the placement, the trash click, the bridge line or the tunnel line.
    void ApplyToolAt(int32_t x, int32_t y);
    // A unit, or an object other than a passive one or a mark point, placed for the start-point player whose
    // slot is free: that player is made with its start point at the cell (place_object.cpp). False when the
    // slot is taken or not one of the sixteen.
    bool MakePlayerForPlacement(CWorld& world, int32_t x, int32_t y);
    CMenuBar* GetMenuBar() const override { return editorMenuBar; }
    // The map start: tool state of a fresh map, the catalogue, the menu bar, player 0 and the map-ready command.
    // createWorld 0 uses the current world. Answers 1.
    virtual int32_t InitMap(int32_t width, int32_t height, int32_t createWorld);

    // The tool operations the tick and the map start use (editor_tools.cpp).
    void SetToolMode(uint32_t mode);
    // 0 one size larger, 1 one size smaller, another value keeps the index; a negative step leaves the panel.
    void StepBrushSize(int32_t step);
    // 0 up, 1 down, 2 the current level again.
    void StepTunnelRange(int32_t step);
    void StepTexture(int32_t code);
    void SelectTexture(int32_t textureClass);
    void SelectAltitudeBrush(int32_t brush);
    void BuildBrushMask();
    // Moves the cursor marks to the cells x0..x1 - 1, y0..y1 - 1.
    void MarkBrushCursor(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The altitude brush over the cells x0..x1 - 1, y0..y1 - 1 (brush_tools.cpp): buttons bit 0 raises, bit 1
    // lowers.
    void ApplyAltitudeBrush(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t buttons);
    // Paints the texture class (left button) or soil (right button), or adds and removes trash tiles.
    void PaintTexture(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t buttons);
    // The left button held over the map point (1/256 cell): the terrain tool of the mode works around its cell
    // (mouse_tools.cpp). The game view's held-button call comes here. Answers 1.
    // Only while a press over the map is held (flags bit 0): the pointer moving without the button, or after the
    // release that ended the stroke, leaves the map alone.
    int32_t OnDragMove(int32_t x, int32_t y, uint32_t flags) override;
    virtual int32_t OnMouseHeld(int32_t pointX, int32_t pointY, uint32_t flags);
    // The press takes its button (with Shift or not) for the stroke and the click; the release ends the stroke.
    int32_t OnLButtonDown(int32_t x, int32_t y) override;
    int32_t OnLButtonUp(int32_t x, int32_t y) override;
    // The editor has no selection rectangle: the pointer crossing cells with the button held does nothing.
    int32_t OnDrag(uint32_t buttons, int32_t startX, int32_t startY, int32_t x, int32_t y) override;
    // A right click over the map lets the picked object go.
    int32_t OnRightClick(int32_t x, int32_t y) override;

    // The side panel's messages: the tool pages' buttons, boxes, list, sliders and tabs, and the panel's opening
    // (panel_procedure.cpp). Always 1.
    int32_t OnPanelMessage(CWindow* window, uint32_t message, int32_t id, int32_t value);
    int32_t MenuProc(CWindow* window, uint32_t message, int32_t id, int32_t value) override;
    // The editor menu's commands (menu_commands.cpp): the map dialogs, and the save with its checks. Commands
    // that are not the editor's answer 0.
    int32_t OnMenuCommand(int32_t command);
    // A row of the objects page's list was chosen.
    void OnListRow(int32_t row);
    // A brush slider moved to the position.
    void OnSlider(int32_t id, int32_t position);

    // The start-point marker of a slot (counted), none when absent.
    CGameObject* GetStartMarker(int32_t slot) const
    {
        return slot >= 0 && slot < 16 ? startMarkers[size_t(slot)] : nullptr;
    }
    void SetStartMarker(int32_t slot, CGameObject* marker);
    // Holds the object (one reference) in place of the held one.
    void SetHeldObject(CGameObject* object);
    void SetPickedObject(CGameObject* object);
    void SetPickedLinkPartner(CGameObject* object);
    // The start-point marker of a slot (made for the slot's side when it has none) moved onto a cell of the map
    // space; none when there is no marker type or side.
    CGameObject* PlaceStartMarker(int32_t slot, int32_t x, int32_t y);

    // Fields, in order.
    int32_t redrawRequest = 1;
    int32_t linePlacementActive = 0;
    int32_t brushIndex = 4;
    int32_t brushSize = 3;
    int32_t rangeFar = 15;
    int32_t previewRect[4] = {};
    int32_t altitudeBrush = 0;
    int32_t altitudeSize = 8;
    int32_t brushForce = 0;
    int32_t altitudeSizeIndex = 0;
    int32_t slopeCheckPending = 0;
    int32_t textureClass = 4;
    int32_t paintSize = 3;
    int32_t textureSizeIndex = 0;
    int32_t objectSizeIndex = 0;
    int32_t objectCategory = 0;
    // The kind box's choice (objects page): buildings or units of a race; start points, buildings, artefacts or
    // markers of the neutral category.
    int32_t objectKind = 0;
    uint32_t cursorObjectSetting = 0;
    int32_t rotation = 0;
    int32_t paletteEntry = -1;
    int32_t secondEntry = -1;
    int32_t placementRestart = 0;
    int32_t startPointPlayer = 0;
    int32_t hitPoints = 0;
    int32_t disabled = 0;
    CGameObject* heldObject = nullptr; // counted
    int32_t rangeNear = 10;
    uint32_t resourceTotal = 0;
    int32_t depositAmount = 0;
    int32_t stonesMask = 0;
    int32_t treesMask = 0;
    CGameObject* pickedLinkPartner = nullptr; // counted
    int32_t wreckGroup = 0;
    int32_t tunnelRace = 0;
    int32_t tunnelTextureMask = 0;
    int32_t tunnelWidth = 0;
    int32_t tunnelsShown = 0;
    int32_t tunnelView = 0;
    int32_t tunnelsRock = 0;
    int32_t bridgeIndex = 0;
    CGameObject* pickedObject = nullptr; // counted
    // The lists, groups, bridges and marker types.
    CObjectCatalogue catalogue;
    std::array<CGameObject*, 16> startMarkers{}; // counted
    int32_t pointIndex = 0;
    int32_t cursorCellX = 0;
    int32_t cursorCellY = 0;
    // 1 left button, 2 left button with Shift, 0 otherwise.
    int32_t buttons = 0;
    // The button of the press over the map that is still held, as above; 0 once it is released. A click acts with
    // it, so a press and release that both fall between two ticks still count.
    int32_t pressedButtons = 0;
    int32_t cursorMarkRect[4] = {};
    int8_t brushMask[30][30] = {};
    std::array<CDialog*, 9> panelPages{}; // counted
    int32_t currentPage = 0;
    // A tool page too small for its controls shows them a sub-page at a time: where each sub-page's items begin
    // in the page's item list (empty for a page that shows everything at once), and the sub-page shown.
    std::array<std::vector<size_t>, kToolPanelPages> panelSubPageStarts{};
    std::array<int32_t, kToolPanelPages> panelSubPage{};
    CMenuBar* editorMenuBar = nullptr;
    // The answer of the wrong-objects question, -1 while none is pending.
    int32_t objectCheckAnswer = -1;
    // The Crack brush's last point (none while x is -1) and the Constance brush's kept level (none while 0).
    int32_t crackX = -1;
    int32_t crackY = -1;
    int32_t constanceLevel = 0;

private:
    void ReleasePanelPages();
    // The rotate key: a picked vehicle turns a quarter, else the placement tools turn what they place.
    void RotateTool();
    // Shows a tab of the tool panel and lets its tool follow, as the tab keys do.
    void ShowToolTab(int32_t tab);
    // The bridge line ended at the cell is built; false while it has only its start.
    bool FinishBridgeLine(int32_t x, int32_t y);
    // A mark point's marker goes with its point.
    void RemoveMarkPoint(CGameObject* marker);
    void DestroyMenuBar();
    void RunCommand(uint16_t code, int32_t value, const std::vector<uint8_t>& block);
    void MapReady();
    void NewMap(const std::vector<uint8_t>& block);
    void OpenMap(const std::vector<uint8_t>& block);
    // Command 4100: the surface, then the liquid captions whatever became of it.
    void SetSurface(int32_t index);
    void DeletePlayers(uint32_t slots);
    // The least of a player's deletion: its start point and marker gone, then the side itself.
    void EditorDeletePlayer(int32_t slot);
};

// Puts the object of the placement tool (objects, units or wrecks) on the cell: 1 when something was placed, 0
// when the held building does not fit, no line or group entry is chosen or the type is unknown.
int32_t EditorPlaceObject(CEditorView& view, int32_t x, int32_t y, int32_t layer);

// The surface index 0..7 of a terrain file name ("Terrains\teren5.dat" gives 4), -1 when it has none.
int32_t EditorSurfaceIndexOf(const std::string& terrainFileName);

// The editor view when it is the session's game view, else none.
CEditorView* GetEditorView();
// The map the tools work on: the current world, else the first.
CWorld* EditorEditedWorld();
// Every side shares its view with every other one.
void EditorShareSides();
// The dead objects leave the world's sector lists; those of no side see which sides see them again.
void EditorRefreshOwnerlessVisibility(const CWorld& world);
