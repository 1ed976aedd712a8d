// The controller's own script: loaded by name from the computer players' folder, run once a tick by the think
// step.
#include "ai/ai_player.h"
#include "players/world_player.h"
#include "script/script_module.h"
#include "script/script_object.h"

bool CAIPlayer::IsScriptNameInsideFolder(const std::string& name)
{
    // The name comes from mission scripts and the console; anything that could leave the folder is refused
    // rather than cleaned up, so that a bad name never loads some other file.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

CAIPlayer::EScriptLoad CAIPlayer::LoadScript(const std::string& name)
{
    if (!IsScriptNameInsideFolder(name))
        return EScriptLoad::BadName;
    const std::string path = "Scripts\\AIPlayers\\" + name + ".eco";
    CScriptModule* module = CScriptModule::Load(path.c_str());
    if (!module)
        return EScriptLoad::NotFound;
    CScriptObject* instance = CScriptObject::Create(module, worldPlayer);
    module->Release(); // the instance holds its own reference
    if (!instance)
        return EScriptLoad::NotFound;
    SetScript(instance);
    instance->RunState();
    return EScriptLoad::Loaded;
}

void CAIPlayer::ResizeGroup(int32_t group, int32_t count)
{
    if (group >= 0 && group < kGroups && count >= 0 && count < 32)
        ResizePlatoonGroup(group, count);
}
