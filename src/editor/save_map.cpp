// The save-as dialog and the writing of a map: the level file first, then the mission file that names it.
#include "editor/editor_state.h"
#include "editor/editor_view.h"
#include "editor/map_dialogs.h"
#include "foundation/translation.h"
#include "gameview/interface_calls.h"
#include "platform/log.h"
#include "shell/mission_file.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/message_box.h"
#include "world/world.h"

namespace {

constexpr int32_t kIdName = 1132;
constexpr uint32_t kSaveMessageOk = 0;

// The skirmish set-up offers only maps with this many start points or more.
constexpr int32_t kSkirmishStartPoints = 2;

int32_t CountStartPoints(const CWorld& world)
{
    int32_t count = 0;
    for (int32_t slot = 0; slot < 16; ++slot) {
        int32_t x = 0, y = 0;
        count += world.GetStartPoint(slot, x, y) ? 1 : 0;
    }
    return count;
}

// The translated text with the map's name in place of its "%s" (after it when the text has none).
std::string WithMapName(const char* key, const std::string& name)
{
    std::string text = Translate(key);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    else
        text += " " + name;
    return text;
}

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
    // The saved copy becomes the map being edited: a later plain Save must not write the changed map over the
    // file it was opened from, which the player kept by saving under another name.
    if (!name.empty() && EditorWriteMap(name))
        EditorFileName = name;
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
        ShowMessageBox(WithMapName(kMapNotSavedText, name).c_str(), kSaveMessageOk, nullptr, nullptr, nullptr, nullptr,
                       0);
        return 0;
    }
    // A save changes nothing on the screen: the message line tells the player it happened, and under which name,
    // and why a multiplayer map will not be offered for a skirmish when it is so.
    std::string told = WithMapName(kMapSavedText, name);
    if (name[0] != '!' && CountStartPoints(*world) < kSkirmishStartPoints)
        told += std::string(" ") + Translate(kMapNotForSkirmishText);
    InterfacePrintMessage(told.c_str());
    return 1;
}

int32_t EditorSaveMap(CDialog* dialog, uint32_t message, int32_t id, int32_t value)
{
    if ((message == 0 && id == 2))
        dialog->EndDialog(-1);
    else if ((message == 0 && id == 1) || (message == kMsgEditEnter && id == kIdName && value == 1))
        SaveUnderTypedName(dialog);
    return CDialog::DefaultProc(dialog, message, id, value);
}
