// The save-as dialog and the writing of a map: the level file first, then the mission file that names it.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/map_dialogs.h"
#include "foundation/translation.h"
#include "platform/log.h"
#include "shell/mission_file.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/message_box.h"
#include "world/world.h"

namespace {

constexpr int32_t kIdName = 1132;
constexpr uint32_t kSaveMessageOk = 0;
constexpr const char* kSaveFailedText = "translateSaveLoadErrorSaveMessage";

void SaveUnderTypedName(CDialog* dialog)
{
    CString text;
    dialog->GetItemText(kIdName, text);
    const std::string name = text.c_str();
    // A refused name shows the refusal in the box, which itself begins with "!": Save again is refused again.
    if ((!EditorSingleplayer && !name.empty() && name[0] == '!') || !EditorMapNameUsable(name)) {
        CString refusal;
        refusal.Format("!%s", Translate(kInvalidNameText));
        dialog->SetItemText(kIdName, refusal.c_str());
        return;
    }
    if (!name.empty())
        EditorWriteMap(name);
    dialog->EndDialog(-1);
}

} // namespace

int32_t EditorWriteMap(const std::string& name)
{
    CWorld* world = EditorEditedWorld();
    // The mission's descriptor carries the name that lists of maps show.
    if (world)
        world->descriptor.name = world->name;
    // The level goes first under the name, so that the mission names this level and not the one it came from.
    const bool written = world && EditorMapNameUsable(name) && !name.empty() &&
                         world->SaveLevel(name.c_str(), plat::Guid{}, 0) && SaveMission(name.c_str(), plat::Guid{}, 0);
    if (!written) {
        plat::Log("Editor: the map \"%s\" could not be written", name.c_str());
        ShowMessageBox(Translate(kSaveFailedText), kSaveMessageOk, nullptr, nullptr, nullptr, nullptr, 0);
    }
    return written ? 1 : 0;
}

int32_t EditorSaveMap(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    if ((message == 0 && id == 2))
        dialog->EndDialog(-1);
    else if ((message == 0 && id == 1) || (message == kMsgEditEnter && id == kIdName && value == 1))
        SaveUnderTypedName(dialog);
    return CDialog::DefaultProc(dialog, message, id, value);
}
