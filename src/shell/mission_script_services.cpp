/*
 * Passes what happens in a world to its mission script as calls to numbered functions, and keeps
 * and saves the mission's state. Functions 0 to 7 serve the timers, 10 to 13 artefacts, removed
 * units, removed buildings and the mission's end, and 14 to 22 free events. Game objects go to the
 * script as handles. A script can end itself during a call, so the script field is tested before
 * each function call. Save and Load go through the same fields in one fixed order and must change
 * together.
 */
#include "shell/mission_script_services.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "objects/game_object.h"
#include "players/player.h"
#include "players/world_player.h"
#include "script/campaign_calls.h"
#include "script/script_handles.h"
#include "script/script_object.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <utility>

REGISTER_CLASS(CMissionScript, CMissionScript::kClassId);

namespace {

constexpr uint32_t kFunctionArtefact = 10;
constexpr uint32_t kFunctionUnitRemoved = 11;
constexpr uint32_t kFunctionBuildingRemoved = 12;
constexpr uint32_t kFunctionMissionEnd = 13;
constexpr uint32_t kFunctionEvent0 = 14;
// What CWorld::GetClassId answers.
constexpr uint32_t kWorldClassId = 0x4004;
// Mission instances carry this in their second data word.
constexpr uint32_t kMissionDataWord1 = 65536;

uint32_t HandleOf(const CStreamable* object)
{
    return ScriptHandles().FromObject(object);
}

// One answerer serves every mission object in the process; the returned reference lets
// SetArtefactAnswerer replace it.
CMissionScript::ArtefactAnswerer& Answerer()
{
    static CMissionScript::ArtefactAnswerer answerer = nullptr;
    return answerer;
}

} // namespace

int32_t SessionWorldIndex(const CWorld* world)
{
    const SessionTables& session = GetSessionTables();
    // Without the null test a null world would match the first empty slot.
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            return i;
    return -1;
}

void MissionGoalKind::WriteItem(CStream& stream, const Item& item)
{
    WriteString(stream, item.text);
    stream.WriteI32(item.state).WriteI32(item.enabled);
}

void MissionGoalKind::ReadItem(CStream& stream, Item& item)
{
    ReadString(stream, item.text);
    stream.ReadI32(item.state).ReadI32(item.enabled);
}

// The timers are switched off here because the array starts as zeros; an object made by the class
// registry keeps the zeros until Load reads the saved periods.
CMissionScript::CMissionScript(CWorld* owner, CScriptObject* instance) : world(owner)
{
    for (uint32_t& period : timerPeriods)
        period = kTimerOff;
    TakeScript(instance);
}

CMissionScript::~CMissionScript()
{
    CScriptObject::Destroy(std::exchange(script, nullptr));
}

void CMissionScript::Uninit()
{
    objects.SetSize(0);
    CRefPersistentObject::Uninit();
}

void CMissionScript::TakeScript(CScriptObject* instance)
{
    // Handing over the instance already held must do nothing: the exchange below would return that
    // same instance and destroy it while the field still points to it.
    if (instance == script)
        return;
    CScriptObject::Destroy(std::exchange(script, instance));
    if (script) {
        script->SetDataWord1(kMissionDataWord1);
        script->SetOwner(this);
    }
}

int32_t CMissionScript::Tick()
{
    if (!script)
        return 0;
    script->RunState();
    // Read once, after the state has run, so that all eight timers are tested against the same
    // tick. Timer 3, when due, calls function 3.
    const uint32_t time = world ? uint32_t(world->tickCounter) : 0;
    // The script may end itself from any call: it is looked up again before each.
    for (uint32_t k = 0; k < 8 && script; ++k)
        if (IsScriptTimerDue(time, int32_t(timerPeriods[k])))
            script->CallFunction(k);
    return 0;
}

// Only fills slots: one whose player or part is gone keeps its old pointer until ForgetPlayerParts
// clears the table.
void CMissionScript::RecordPlayerParts()
{
    const SessionTables& session = GetSessionTables();
    const int32_t index = SessionWorldIndex(world);
    if (index < 0)
        return;
    for (int32_t k = 0; k < 16; ++k) {
        CPlayer* player = session.players[k];
        if (!player || (!player->persistent && index != 0))
            continue;
        if (CWorldPlayer* part = player->GetWorldPlayer(index))
            playerParts[k] = part;
    }
}

void CMissionScript::ForgetPlayerParts()
{
    for (CWorldPlayer*& part : playerParts)
        part = nullptr;
}

void CMissionScript::AddPlayerPart(CPlayer* player)
{
    const int32_t index = SessionWorldIndex(world);
    if (!player || index < 0 || (!player->persistent && index != 0))
        return;
    // The slot is the part's own index, so its range is checked before it selects one of the 16
    // entries.
    if (CWorldPlayer* part = player->GetWorldPlayer(index); part && part->index >= 0 && part->index < 16)
        playerParts[part->index] = part;
}

// The slot is found through the player's part, so this must run while the player still has it;
// later the old pointer would stay in the table.
void CMissionScript::RemovePlayerPart(CPlayer* player)
{
    const int32_t index = SessionWorldIndex(world);
    if (!player || index < 0)
        return;
    if (CWorldPlayer* part = player->GetWorldPlayer(index); part && part->index >= 0 && part->index < 16)
        playerParts[part->index] = nullptr;
}

int32_t CMissionScript::OnArtefact(int32_t number, int32_t playerSlot)
{
    if (!script || playerSlot < 0 || playerSlot >= 16)
        return 0;
    CPlayer* player = GetSessionTables().players[playerSlot];
    if (!player)
        return 0;
    CWorldPlayer* part = player->GetWorldPlayer(SessionWorldIndex(world));
    return int32_t(script->CallFunction2(kFunctionArtefact, uint32_t(number), HandleOf(part)));
}

void CMissionScript::OnUnitRemoved(CGameObject* unit)
{
    if (script)
        script->CallFunction1(kFunctionUnitRemoved, HandleOf(unit));
}

void CMissionScript::OnBuildingRemoved(CGameObject* building)
{
    if (script)
        script->CallFunction1(kFunctionBuildingRemoved, HandleOf(building));
}

void CMissionScript::OnMissionEnd()
{
    if (script)
        script->CallFunction(kFunctionMissionEnd);
}

void CMissionScript::OnScriptEvent(int32_t k, int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The lower bound matters as much as the upper: k = -1 would give 13, the mission end
    // function, while k = 8 gives 22, the last event function.
    if (script && k >= 0 && k <= 8)
        script->CallFunction4(kFunctionEvent0 + uint32_t(k), uint32_t(a), uint32_t(b), uint32_t(c), uint32_t(d));
}

void CMissionScript::EnableEndMissionButton(bool on)
{
    missionFlags = on ? missionFlags | kEndMissionButton : missionFlags & ~kEndMissionButton;
}

// A script's 0 is final: the answerer is not asked after it.
int32_t CMissionScript::AskArtefact(int32_t number, int32_t playerNumber)
{
    if (script)
        return OnArtefact(number, playerNumber);
    return Answerer() ? Answerer()(*this, number, playerNumber) : 0;
}

void CMissionScript::SetArtefactAnswerer(ArtefactAnswerer answerer)
{
    Answerer() = answerer;
}

bool CMissionScript::Save(CStream& stream)
{
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    // Empty slots are written too: no slot numbers are stored, and Load refills the 16 entries by
    // position.
    for (CWorldPlayer* part : playerParts)
        archive->WriteObject(part);
    if (!CScriptObject::Save(*archive, script))
        return false;
    archive->WriteObject(world);
    goals.Save(stream);
    briefings.Save(stream);
    stream.WriteU32(missionFlags);
    objects.Save(stream);
    stream.WriteI32(result);
    for (uint32_t period : timerPeriods)
        stream.WriteU32(period);
    return stream.GetState() == kStreamOk;
}

bool CMissionScript::Load(CStream& stream)
{
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    // The references name objects the saved game holds elsewhere; only their own kinds are taken.
    for (CWorldPlayer*& part : playerParts)
        archive->ReadObjectAs<CWorldPlayer>(part, CWorldPlayer::kClassId);
    // The old instance goes first and the field becomes null, so it does not point at a destroyed
    // instance while the new one is read.
    CScriptObject::Destroy(std::exchange(script, nullptr));
    // A script that cannot be read ends the load here, with the fields after it left as they were.
    if (!CScriptObject::Load(*archive, script, this))
        return false;
    archive->ReadObjectAs<CWorld>(world, kWorldClassId);
    // A damaged list marks the archive and the rest is still read, as the saved game expects.
    if (!goals.Load(stream))
        stream.SetState(kStreamMisuse);
    if (!briefings.Load(stream))
        stream.SetState(kStreamMisuse);
    stream.ReadU32(missionFlags);
    if (!objects.Load(stream))
        stream.SetState(kStreamMisuse);
    stream.ReadI32(result);
    for (uint32_t& period : timerPeriods)
        stream.ReadU32(period);
    return stream.GetState() == kStreamOk;
}
