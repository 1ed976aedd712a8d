/*
 * Runs a pickup from creation to removal. A touch by an active object either asks the mission
 * script or applies the effect bits of the type record; if that succeeds, the artefact may queue
 * its own return and leaves the map, unless its respawn word is 0. Separately, sight calls add
 * sides to visibilityMask, and for an artefact that follows a player a periodic refresh moves that
 * mask to previousMask and starts again from the player's friends.
 */
#include "objectclasses/artefact.h"

#include "foundation/class_registry.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/mission_script_services.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "world/minimap_services.h"
#include "world/world.h"

namespace {

constexpr int kEffectWord = 24;
constexpr int kAmountWord = 25;
constexpr int kRespawnWord = 26;
enum : int32_t {
    kHitPoints = 0x01,
    kTemperature = 0x02,
    kElectronics = 0x04,
    kShield = 0x08,
    kSuppliedAmmunition = 0x10,
    kMadeAmmunition = 0x20,
    kShieldGenerator = 0x40,
    kMoney = 0x80,
    kSectorBits = 0x100,
    kMissionArtefact = 0x8000,
};
constexpr int32_t kArtefactIncome = 2;
constexpr int32_t kTalkSighted = 17;
constexpr int32_t kTalkTaken = 18;

// The side's part on the current world, or none.
CWorldPlayer* PartOnCurrentWorld(CPlayer* player)
{
    const SessionTables& session = GetSessionTables();
    if (!player || !session.currentWorld)
        return nullptr;
    // worldPlayers runs parallel to the session's worlds, so the index of the current world also
    // picks the side's part.
    for (int32_t i = 0; i < 4; ++i)
        if (session.worlds[i] == session.currentWorld)
            return player->worldPlayers[i];
    return nullptr;
}

} // namespace

int32_t CArtefact::Tick(int32_t tickFlags)
{
    CGameObject::Tick(tickFlags);
    return CPassive20201::Tick(tickFlags);
}

uint16_t CArtefact::GetVisibilityMask()
{
    // When a player is followed, the previous period's sides still count, so a side dropped from
    // visibilityMask at a refresh keeps its sight until the next one.
    return visibilityPlayer != -1 ? uint16_t(visibilityMask | previousMask) : visibilityMask;
}

void CArtefact::UpdateVisibility(int32_t force)
{
    // From 30, 29 unforced calls only count down and the 30th refreshes. When no player is found
    // the countdown stays at 0, so the next call tries again.
    if (!force) {
        if (maskCountdown > 0)
            --maskCountdown;
        if (maskCountdown != 0)
            return;
    }
    CPlayer* player = FindPlayer(visibilityPlayer);
    if (!player)
        return;
    maskCountdown = kMaskPeriod;
    const uint16_t local = WorldMapPlayerMask;
    // Compares the two masks before they shift: the dot goes only when a local side was in the
    // older mask and none is in the newer. With local 2, previous 2 and current 1 it is erased.
    if ((previousMask & local) && !(visibilityMask & local))
        ShowOnMinimap(0);
    previousMask = visibilityMask;
    visibilityMask = player->friends;
    NoteSightChange();
}

void CArtefact::AddVisibleTo(uint16_t mask)
{
    const uint16_t local = WorldMapPlayerMask;
    // With a followed player the dot is entered only if the previous period lacks the local sides
    // given here; without one, each call that includes a local side enters it.
    const bool show = (mask & local) && (visibilityPlayer == -1 || !(previousMask & mask & local));
    visibilityMask = uint16_t(visibilityMask | mask);
    if (show)
        ShowOnMinimap(1);
    if (visibilityPlayer != -1)
        return;
    for (int32_t side = 0; side < 16; ++side)
        if (mask & (1u << side))
            if (CWorldPlayer* part = PartOnCurrentWorld(FindPlayer(side)))
                PlayTalkAt(*part, kTalkSighted, position, 0);
}

bool CArtefact::ApplyEffects(CActive& toucher)
{
    // typeRecord must be set; OnTouched checks it. The bits are tested independently, so one
    // artefact can combine effects, and a single effect that changed something is enough to count
    // as taken.
    const int32_t bits = typeRecord->Word(kEffectWord);
    const int32_t amount = typeRecord->Word(kAmountWord);
    bool taken = false;
    if (bits & kHitPoints)
        taken |= toucher.RegenerateHP() != 0;
    if (bits & kTemperature)
        taken |= toucher.RegenerateTemperature() != 0;
    if (bits & kElectronics)
        taken |= toucher.RegenerateElectronics() != 0;
    if (bits & kShield)
        taken |= toucher.RegenerateShield() != 0;
    if (bits & kSuppliedAmmunition)
        taken |= toucher.RegenerateAmmoLimited() != 0;
    if (bits & kMadeAmmunition)
        taken |= toucher.RegenerateAmmoUnlimited() != 0;
    if (bits & kShieldGenerator)
        taken |= toucher.UpgradeShieldTo(amount) != 0;
    CWorldPlayer* owner = toucher.GetPlayer();
    // Money and sector bits count as taken even when the toucher has no owner to receive them,
    // unlike the refills above, which must report a change.
    if (bits & kMoney) {
        if (owner)
            owner->AddIncome(amount, kArtefactIncome);
        taken = true;
    }
    if (bits & kSectorBits) {
        // The world index comes from the database: only a world of the session counts.
        const SessionTables& session = GetSessionTables();
        if (owner && owner->owner && amount >= 0 && amount < 4 && session.worlds[amount])
            ClearSectorBits(*owner->owner, session.worlds[amount]);
        taken = true;
    }
    return taken;
}

int32_t CArtefact::OnTouched(CGameObject* object)
{
    auto* toucher = dynamic_cast<CActive*>(object);
    if (!toucher || !IsKindOf(object->GetClassId(), kKindActive) || !typeRecord)
        return 1;
    CWorld* world = GetSessionTables().currentWorld;
    // The mission bit excludes the rest: ApplyEffects is not run, and a refusal by the script
    // leaves the artefact lying.
    if (typeRecord->Word(kEffectWord) & kMissionArtefact) {
        if (!world || !world->missionScript)
            return 1;
        CWorldPlayer* owner = toucher->GetPlayer();
        if (!world->missionScript->AskArtefact(artefactValue, owner ? owner->index : -1))
            return 1;
        if (artefactParam == 1 || artefactParam == 2)
            toucher->PlayerTalk(artefactParam == 1 ? 19 : 20, 1);
    } else {
        if (!ApplyEffects(*toucher))
            return 1;
        toucher->PlayerTalkAt(kTalkTaken, position, 0);
    }
    const int32_t respawn = typeRecord->Word(kRespawnWord);
    if (respawn == 0)
        return 1;
    const int32_t divide = ArtefactRespawnDivide();
    // Queued before the removal, from the artefact's own place and values. The divisor shortens
    // the wait only when positive: 600 with 4 gives 150, with 0 it stays 600. A -1 in either means
    // no return.
    if (respawn != -1 && divide != -1 && world)
        world->AddPendingCreation(typeId, position.x >> kCellShift, position.y >> kCellShift, position.z >> kLayerShift,
                                  artefactValue, artefactParam, divide > 0 ? respawn / divide : respawn);
    RemoveFromMap(0);
    return 0;
}

bool CArtefact::Save(CStream& stream)
{
    if (!CPassive20201::Save(stream))
        return false;
    WriteInt32(stream, artefactValue);
    WriteInt32(stream, artefactParam);
    WriteInt32(stream, visibilityPlayer);
    WriteBytes(stream, &previousMask, 2);
    WriteUInt8(stream, maskCountdown);
    return StreamOk(stream);
}

bool CArtefact::Load(CStream& stream)
{
    if (!CPassive20201::Load(stream))
        return false;
    ReadInt32(stream, artefactValue);
    ReadInt32(stream, artefactParam);
    if (IsSaveVersionAtLeast(0, 10)) {
        ReadInt32(stream, visibilityPlayer);
        ReadBytes(stream, &previousMask, 2);
        ReadUInt8(stream, maskCountdown);
    } else {
        visibilityPlayer = -1;
        previousMask = 0;
        maskCountdown = 0;
    }
    return StreamOk(stream);
}

int32_t SpawnArtefactByName(const char* name, int32_t x, int32_t y, int32_t layer, int32_t value, int32_t param,
                            int32_t player)
{
    const int32_t typeId = name ? ParDatabase().FindId(name) : -1;
    if (typeId == -1)
        return 0;
    return SpawnArtefact(typeId, x, y, layer, value, param, player);
}

int32_t SpawnArtefact(int32_t typeId, int32_t x, int32_t y, int32_t layer, int32_t value, int32_t param, int32_t player)
{
    CGameObject* object = CreateObjectOfType(typeId, nullptr, true);
    if (!object)
        return 0;
    if (auto* artefact = dynamic_cast<CArtefact*>(object)) {
        artefact->artefactValue = value;
        artefact->artefactParam = param;
        // An unknown player number becomes -1, so the artefact follows nobody.
        artefact->visibilityPlayer = player == -1 || FindPlayer(player) ? player : -1;
    }
    object->MoveToCell(x, y, layer, 0, 1);
    object->Release();
    return 1;
}

REGISTER_CLASS(CArtefact, CArtefact::kClassId);
