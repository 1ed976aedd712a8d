// The editor's tool panel: seven tab pages in the side panel's tab control (textures, altitudes, objects and
// players, special, tunnels, generator, view), the button table that gives their buttons captions and ids, the
// grid that lays a group of buttons out in a rectangle, and the object palette block of the special page.
#pragma once
#include "ui/text_layout.h"

#include <cstdint>

class CDialog;
class CEditorView;
class CTabCtrl;

// The pages in tab order.
enum : int32_t {
    kPageTextures = 0,
    kPageAltitudes = 1,
    kPageObjects = 2,
    kPageSpecial = 3,
    kPageTunnels = 4,
    kPageGenerator = 5,
    kPageView = 6,
    kToolPanelPages = 7,
};

struct ToolPanelButton
{
    const char* key;
    int32_t id;
};
constexpr int32_t kToolPanelButtons = 64;
extern const ToolPanelButton ToolPanelButtonTable[kToolPanelButtons];

// Button kinds of a grid.
enum : int32_t {
    kGridPush = 0,
    kGridToggle = 1,
    kGridRadio = 2,
};

struct GridSize
{
    int32_t width = -1;
    int32_t height = -1;
};

// Lays count buttons out in the rectangle (screen pixels) and creates them in the parent: ids and captions from
// the table rows firstId.. and firstText.., or ids firstId + i and captions printed with format from 1. The used
// size, or (-1, -1) with nothing created when they do not fit.
GridSize EditorLayoutButtonGrid(CDialog* parent, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                int32_t count, int32_t style, bool idsFromTable, int32_t firstId, bool textsFromTable,
                                int32_t firstText, bool rowsFirst, bool balance, const char* label, const char* format,
                                int32_t gap);

// Builds the seven pages into the tab control (the side panel's when none is given): 1 when all were added.
// A wide page whose controls do not fit even in the compact form is split into sub-pages, turned by two arrow
// buttons at its right end.
int32_t EditorBuildToolPanel(CEditorView& view, CTabCtrl* tabs = nullptr);

// The arrow buttons of a page split into sub-pages: kIdSubPageArrows + 2 x page turns back, + 1 forward.
constexpr int32_t kIdSubPageArrows = 1400;
// The number of sub-pages of a page: 1 when it shows all its controls at once, 0 when it does not exist.
int32_t EditorToolSubPages(const CEditorView& view, int32_t page);
// Shows a sub-page of a page (clamped to those it has) and hides the others; the arrows follow.
void EditorShowToolSubPage(CEditorView& view, int32_t page, int32_t subPage);

class CControl;
// An item of a tool page; none when the page or the item is missing.
CControl* EditorPanelItem(const CEditorView& view, int32_t page, int32_t id);
// The size of a text in the font of a look (8 pixels a character, 16 high without one).
TextSize EditorMeasureText(const char* text, int32_t look);
void EditorSetCheck(const CEditorView& view, int32_t page, int32_t id, bool on);
bool EditorIsChecked(const CEditorView& view, int32_t page, int32_t id);

// A button of a tool page was pressed: the choices of textures, brushes and palette groups here, the rest through
// EditorOnPanelCommand; id 0 rebuilds the palette preview.
void EditorOnPanelButton(CEditorView& view, int32_t page, int32_t id);
void EditorOnPanelCommand(CEditorView& view, int32_t page, int32_t id);
// The tab control shows another page: its tool is chosen and the preview follows.
void EditorOnTabChange(CEditorView& view, int32_t page, int32_t tab);
// Sets the freshly built panel's controls from the editor's state.
void EditorRestoreToolPanel(CEditorView& view, CTabCtrl* tabs = nullptr);
