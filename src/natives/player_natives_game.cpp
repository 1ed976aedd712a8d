// The player natives of the side itself: its number, side mask, race and name, its start point and what it
// sees, victory and defeat, research and buildings, and the cameras of the local side.
#include "ai/ai_player.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "natives/player_native_calls.h"
#include "natives/player_natives.h"
#include "net/net_services.h"
#include "objects/par_database.h"
#include "online/online_services.h"
#include "players/player.h"
#include "script/native_registration.h"
#include "script/script_error.h"
#include "shell/mission_script_services.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cstring>

using namespace player_natives;

namespace {

// ForwardCamera looks these numbers up in the native table. The call goes ahead only if the entry
// found there takes as many words as were built for it.
constexpr uint32_t kSetCameraNative = 364;
constexpr uint32_t kMoveCameraNative = 362;

// The side part the game view follows: the local side on the shown world.
CWorldPlayer* LocalPart()
{
    // The session's own view is asked first. GetGameViewCurrentPlayer answers only when the tables
    // hold no view.
    const CGameView* view = GetSessionTables().gameView;
    return view ? view->GetCurrentPlayer() : GetGameViewCurrentPlayer();
}

uint32_t NativeGetNumber(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("GetNumber", 0), 0;
    return static_cast<uint32_t>(part->index);
}

uint32_t NativeGetIFF(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("GetIFF", 0), 0;
    return part->GetOwner()->sideMask;
}

uint32_t NativeGetRace(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part || !part->GetOwner())
        return ScriptError("GetRace", 0), 0;
    return static_cast<uint32_t>(part->GetOwner()->race);
}

uint32_t NativeGetName(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError("GetName", 0), 0;
    // A missing part is reported as an error, but a part without an owner quietly answers 0.
    CPlayer* owner = part->GetOwner();
    return owner ? WritePlayerNameForScripts(part->index, owner->GetNameText()) : 0;
}

uint32_t NativeSetName(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    std::string name;
    // The result of Text is kept apart from the string, so the error report can pass null for a
    // missing name and still show an empty one as empty.
    const bool hasName = Text(call, 1, name);
    if (!part || !hasName)
        return ScriptErrorS("SetName", Word(call, 0), hasName ? name.c_str() : nullptr), 0;
    CPlayer* owner = part->GetOwner();
    if (!owner)
        return 0;
    // A text key gives its translation; any other text is the name itself.
    CString translated;
    owner->SetName(TryTranslate(translated, name.c_str()) ? translated.c_str() : name.c_str());
    // Rewriting the block at once lets a script that kept the address from an earlier GetName read
    // the new name, as long as it fits the block's capacity.
    WritePlayerNameForScripts(part->index, owner->GetNameText());
    return 0;
}

// X picks the axis and Name is the native's name for the error report. A missing world answers 0,
// while a side without a usable start slot answers -1.
template <bool X, const char* Name> uint32_t NativeStartingPoint(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    if (!part)
        return ScriptError(Name, 0), 0;
    CWorld* world = part->GetWorld();
    if (!world)
        return 0;
    // The player number indexes the slots directly, so it has to lie in 0 to 15 before the lookup.
    if (part->index < 0 || part->index >= 16)
        return static_cast<uint32_t>(-1);
    const LevelSlot& slot = world->descriptor.slots[size_t(part->index)];
    // The slot's coordinates count only when bit 0 of its word is set.
    if ((slot.word & 1) == 0)
        return static_cast<uint32_t>(-1);
    // Slot coordinates are relative to the world's corner: with left 8 and slot.x 20, the script
    // gets 28.
    return static_cast<uint32_t>(X ? world->left + slot.x : world->top + slot.y);
}
constexpr char kGetStartingPointX[] = "GetStartingPointX";
constexpr char kGetStartingPointY[] = "GetStartingPointY";

// Shared by both IsPointLocated forms. The layer and the point are checked before the fog lookup,
// so only sectors inside the world are asked for.
uint32_t IsPointLocated(const SScriptNativeCall& call, int32_t x, int32_t y, int32_t layer)
{
    CWorldPlayer* part = Self(call);
    CWorld* world = part ? part->GetWorld() : nullptr;
    if (!part || !part->GetOwner() || !world || (layer != 0 && layer != 1) || !world->Contains(x, y))
        return ScriptErrorIII("IsPointLocated", Word(call, 0), x, y, layer), 0;
    // The mask is asked for by row, then column, and a set bit means hidden from that side. With a
    // mask of 0x5, side 0x4 gets 0 and side 0x2 gets 1.
    const uint16_t hidden = SectorFogMask(layer, y / kSectorSize, x / kSectorSize);
    return (hidden & part->GetOwner()->sideMask) == 0 ? 1 : 0;
}

uint32_t NativeIsPointLocated2(const SScriptNativeCall& call)
{
    // The form without a layer always asks about layer 0.
    return IsPointLocated(call, Int(call, 1), Int(call, 2), 0);
}

uint32_t NativeIsPointLocated3(const SScriptNativeCall& call)
{
    return IsPointLocated(call, Int(call, 1), Int(call, 2), Int(call, 3));
}

// The closing message of the local side: to the other players in a network game, else on this screen.
void PostFinalMessage(const char* key)
{
    const CString text = TranslateKey(key);
    if (GetSessionTables().gameMode == kModeNetwork)
        NetPostScriptMessage(text.c_str());
    else
        ShowFinalMessage(text.c_str());
}

// The part must have a controller, which is used here unchecked; both callers get their part from
// SideInGame, which guarantees it. The result is 1 for victory and 0 for defeat.
void EndForLocalSide(CWorldPlayer* part, int32_t result, const char* key)
{
    CWorld* world = part->GetWorld();
    if (world && world->missionScript)
        world->missionScript->result = result;
    CAIPlayer* ai = part->GetController();
    if (ai->controls & CAIPlayer::kSendOnlineResult) {
        // The flag is cleared before sending, so another ending call does not send a second result
        // unless the flag is set again. The message is still posted.
        ai->controls &= ~CAIPlayer::kSendOnlineResult;
        OnlineSendGameResult(result);
    }
    PostFinalMessage(key);
}

// A side that has left the game can neither win nor lose again.
CWorldPlayer* SideInGame(const SScriptNativeCall& call, const char* name)
{
    CWorldPlayer* part = Self(call);
    // Defeat clears kFeatureOn, so a later Victory or Defeat for that side ends here with an
    // error.
    if (!part || !part->GetController() || (part->GetController()->features & CAIPlayer::kFeatureOn) == 0) {
        ScriptError(name, Word(call, 0));
        return nullptr;
    }
    return part;
}

uint32_t NativeVictory(const SScriptNativeCall& call)
{
    CWorldPlayer* part = SideInGame(call, "Victory");
    // Victory leaves kFeatureOn set, and for a side other than the local one it has no effect.
    if (part && part == LocalPart())
        EndForLocalSide(part, 1, "translateVictoryMessage");
    return 0;
}

uint32_t NativeDefeat(const SScriptNativeCall& call)
{
    CWorldPlayer* part = SideInGame(call, "Defeat");
    if (!part)
        return 0;
    // The bit is cleared before the local side is told apart, so every defeated side counts as out
    // of the game.
    part->GetController()->features &= ~CAIPlayer::kFeatureOn;
    if (part == LocalPart())
        EndForLocalSide(part, 0, "translateDefeatMessage");
    else
        part->GetController()->ShowEliminatedMessage();
    return 0;
}

uint32_t NativeEnableResearch(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    std::string name;
    const bool hasName = Text(call, 1, name);
    if (!part || !part->GetOwner())
        return ScriptErrorSI("EnableResearch", 0, hasName ? name.c_str() : nullptr, Int(call, 2)), 0;
    // A missing name is passed over without a report; only a missing part or owner is an error.
    if (hasName)
        part->GetOwner()->EnableResearch(name.c_str(), Int(call, 2));
    return 0;
}

uint32_t NativeEnableBuilding(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    std::string name;
    const bool hasName = Text(call, 1, name);
    if (!part || !part->GetOwner())
        return ScriptErrorSI("EnableBuilding", 0, hasName ? name.c_str() : nullptr, Int(call, 2)), 0;
    // Buildings are enabled for the part's own world, so the world index goes along; research is
    // enabled for the owner as a whole.
    if (hasName)
        part->GetOwner()->EnableBuilding(part->GetWorldIndex(), name.c_str(), Int(call, 2));
    return 0;
}

uint32_t NativeAddResearch(const SScriptNativeCall& call)
{
    CWorldPlayer* part = Self(call);
    std::string name;
    const bool hasName = Text(call, 1, name);
    if (!part || !part->GetOwner())
        return ScriptErrorS("AddResearch", 0, hasName ? name.c_str() : nullptr), 0;
    // A missing name becomes -1 and takes the same silent way out as a negative search result.
    const int32_t research = hasName ? ParDatabase().FindResearch(name.c_str()) : -1;
    if (research < 0)
        return 0;
    CPlayer* owner = part->GetOwner();
    owner->CompleteResearch(research);
    // The recompute has to follow CompleteResearch, so that it works on a state that already
    // includes the new research.
    if (owner->kind == 2 && owner->GetAIAnalysis())
        owner->GetAIAnalysis()->RecomputeStatistics();
    return 0;
}

// The campaign's camera native with this side's world inserted after the layer flag.
void ForwardCamera(const SScriptNativeCall& call, uint32_t native, uint32_t before, uint32_t after)
{
    CWorldPlayer* part = Self(call);
    if (!part || part != LocalPart())
        return;
    const SScriptNativeEntry* entry = ScriptNativeTable().Get(native);
    if (!entry || !entry->function)
        return;
    // before + 1 + after must not exceed these 16 words, as the loops do not check it.
    uint32_t args[16] = {};
    uint32_t n = 0;
    for (uint32_t i = 0; i < before; ++i)
        args[n++] = Word(call, 1 + i);
    args[n++] = static_cast<uint32_t>(SessionWorldIndex(part->GetWorld()));
    for (uint32_t i = 0; i < after; ++i)
        args[n++] = Word(call, 1 + before + i);
    // The target reads its arguments by position, so a count that differs from its registered one
    // cancels the call.
    if (n == entry->argWords)
        entry->function(SScriptNativeCall{call.cpu, native, args, n});
}

uint32_t PlayerNativesGameNativeSetCamera(const SScriptNativeCall& call)
{
    ForwardCamera(call, kSetCameraNative, 6, 0);
    return 0;
}

uint32_t PlayerNativesGameNativeMoveCamera(const SScriptNativeCall& call)
{
    ForwardCamera(call, kMoveCameraNative, 6, 2);
    return 0;
}

SCRIPT_NATIVE_BINDING(425, NativeGetRace);
SCRIPT_NATIVE_BINDING(427, NativeEnableBuilding);
SCRIPT_NATIVE_BINDING(428, NativeAddResearch);
SCRIPT_NATIVE_BINDING(429, NativeEnableResearch);
SCRIPT_NATIVE_BINDING(430, NativeGetNumber);
SCRIPT_NATIVE_BINDING(431, NativeGetIFF);
SCRIPT_NATIVE_BINDING(443, NativeGetName);
SCRIPT_NATIVE_BINDING(444, NativeSetName);
SCRIPT_NATIVE_BINDING(445, PlayerNativesGameNativeMoveCamera);
SCRIPT_NATIVE_BINDING(446, PlayerNativesGameNativeSetCamera);
SCRIPT_NATIVE_BINDING(447, NativeVictory);
SCRIPT_NATIVE_BINDING(448, NativeDefeat);
SCRIPT_NATIVE_BINDING(449, NativeIsPointLocated2);
SCRIPT_NATIVE_BINDING(450, NativeIsPointLocated3);
// The extra parentheses keep the comma between the template arguments from splitting the macro's
// argument.
SCRIPT_NATIVE_BINDING(451, (NativeStartingPoint<false, kGetStartingPointY>));
SCRIPT_NATIVE_BINDING(452, (NativeStartingPoint<true, kGetStartingPointX>));

// One guest block per player number holds the name scripts read; it grows when a longer name comes.
struct SNameBlock
{
    uint32_t address = 0;
    // Zero means no block has been allocated yet.
    uint32_t capacity = 0;
};
SNameBlock nameBlocks[16];

} // namespace

uint32_t WritePlayerNameForScripts(int32_t playerNumber, const char* name)
{
    if (playerNumber < 0 || playerNumber >= 16)
        return 0;
    const std::string text = name ? name : "";
    const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
    SNameBlock& block = nameBlocks[playerNumber];
    CScriptCpu& cpu = ScriptCpu();
    // The size is at least 1 for the closing zero, so an unused block with capacity 0 never
    // passes. A failed write falls through to a new block.
    if (block.capacity >= size && cpu.Write(block.address, text.c_str(), size))
        return block.address;
    // Rounds up to a multiple of 64, leaving room for longer names later: size 10 gives 64, size
    // 65 gives 128.
    const uint32_t capacity = (size + 63) & ~63u;
    const uint32_t address = cpu.AllocData(capacity);
    // Failure returns before the record changes, so the former block stays registered for this
    // player.
    if (address == 0 || !cpu.Write(address, text.c_str(), size))
        return 0;
    // Scripts may still hold the old block's address; it goes once no script call can be reading it.
    if (block.address != 0)
        FreeScriptMemory(block.address);
    block = SNameBlock{address, capacity};
    return address;
}
