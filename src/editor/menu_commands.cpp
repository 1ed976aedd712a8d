// The editor menu's commands: the map dialogs, and the save, which checks the map first (start points, objects
// that cannot stay) and asks for a name when the map has none.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/height_range.h"
#include "editor/map_dialogs.h"
#include "editor/object_check.h"
#include "editor/players_dialog.h"
#include "foundation/translation.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace {

constexpr int32_t kMenuNew = 40352, kMenuOpen = 40353, kMenuSave = 40324, kMenuSaveAs = 40359, kMenuProperties = 40355;
constexpr uint32_t kMenuMessageOk = 0;

void RunMapDialog(int32_t resource, DialogProc procedure)
{
    auto* dialog = new CDialog(TemplateName{resource}, nullptr);
    if (dialog->IsOpen())
        dialog->Run(procedure, 0, 1, 0);
    dialog->Release();
}

// The checks before any save; false when the map may not be saved yet.
bool MapReadyToSave(CEditorView& view)
{
    return EditorCheckStartPoints(view, 1) && EditorCheckObjects(view, 0);
}

} // namespace

int32_t CEditorView::OnMenuCommand(int32_t command)
{
    switch (command) {
    case kMenuNew:
        RunMapDialog(kNewMapDialogId, EditorNewMapDialog);
        return 1;
    case kMenuOpen:
        RunMapDialog(kOpenMapDialogId, EditorOpenMapDialog);
        return 1;
    case kMenuProperties:
        RunMapDialog(kPropertiesDialogId, EditorPropertiesDialog);
        return 1;
    case kMenuSaveAs:
        if (MapReadyToSave(*this))
            RunMapDialog(kSaveAsDialogId, EditorSaveMap);
        return 1;
    case kMenuSave: {
        if (CWorld* world = EditorEditedWorld())
            EditorFitHeightRange(*world, 0);
        if (!MapReadyToSave(*this))
            return 1;
        if (EditorFileName.empty()) {
            RunMapDialog(kSaveAsDialogId, EditorSaveMap);
            return 1;
        }
        if (!EditorSingleplayer && EditorFileName[0] == '!') {
            ShowMessageBox(Translate(kInvalidNameText), kMenuMessageOk, nullptr, nullptr, nullptr, nullptr, 0);
            return 1;
        }
        EditorWriteMap(EditorFileName);
        return 1;
    }
    default:
        return 0;
    }
}
