// What the objects page places and shows: the held placement object made from the chosen row, its footprint and
// placement outline, and the preview window whose model button turns the chosen object's models (or those of the
// chosen palette groups of the special page).
#pragma once
#include <array>
#include <cstdint>
#include <string>

class CAnimButton;
class CDialog;
class CEditorView;
class CMesh;

// The preview window's model button.
constexpr int32_t kPreviewButtonId = 1000;

// An object line read as "%s # %s %s %s %s": the type name and up to four further names (empty when absent).
// A further name may carry a second name after "@".
struct ObjectLineFields
{
    std::array<std::string, 5> names;
};
ObjectLineFields ReadObjectLineFields(const std::string& line);

// The counted model of a database type; none when it cannot be had.
CMesh* EditorModelOfType(int32_t typeId);

// Makes the object the objects tool will place and shows its models: 1 when made and shown.
int32_t EditorCreateCursorObject(CEditorView& view);
// The held object's footprint and placement outline; in the units tool the chosen unit's models.
void EditorUpdatePreview(CEditorView& view);

// The preview window: made anew (any old one closed) with the flags, shown or hidden, its button emptied.
void EditorCreatePreview(CEditorView& view, uint32_t extraFlags);
void EditorRefreshToolPanel(CEditorView& view);
void EditorShowPreview(CEditorView& view, int32_t show);
int32_t EditorPreviewProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
CAnimButton* EditorPreviewButton();
void EditorActivatePreview(int32_t show);
void EditorBlankPreview();
// The palette preview of the special page: the first names of the chosen trees or stones groups, the chosen
// wreck group or bridge.
void EditorPalettePreview(CEditorView& view);
// The preview's viewing distance for a type: word 2 of its preview record, farther for big neutral objects.
float EditorPreviewDistance(int32_t typeId, bool neutral);
