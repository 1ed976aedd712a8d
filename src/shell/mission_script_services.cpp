#include "shell/mission_script_services.h"

#include "foundation/class_registry.h"
#include "players/player.h"
#include "shell/session_services.h"

REGISTER_CLASS(CMissionScript, CMissionScript::kClassId);

void CMissionScript::RecordPlayerParts()
{
    SessionTables& session = GetSessionTables();
    int index = -1;
    for (int w = 0; w < 4; ++w)
        if (session.worlds[w] == world)
            index = w;
    for (int i = 0; i < 16; ++i)
        playerParts[i] = index >= 0 && session.players[i] ? session.players[i]->GetWorldPlayer(index) : nullptr;
}

void CMissionScript::ForgetPlayerParts()
{
    for (CWorldPlayer*& part : playerParts)
        part = nullptr;
}

void CMissionScript::EnableEndMissionButton(bool on)
{
    missionFlags = on ? missionFlags | kEndMissionButton : missionFlags & ~kEndMissionButton;
}

namespace {

CMissionScript::ArtefactAnswerer& Answerer()
{
    static CMissionScript::ArtefactAnswerer answerer = nullptr;
    return answerer;
}

} // namespace

int32_t CMissionScript::AskArtefact(int32_t number, int32_t playerNumber)
{
    return Answerer() ? Answerer()(*this, number, playerNumber) : 0;
}

void CMissionScript::SetArtefactAnswerer(ArtefactAnswerer answerer)
{
    Answerer() = answerer;
}
