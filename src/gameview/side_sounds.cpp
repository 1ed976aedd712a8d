// The sounds of the local side's unit types, held loaded for the whole game.
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "players/world_player.h"
#include "sound/sound_handle.h"

#include <set>

namespace {

constexpr int kSoundSetWord = 7;
constexpr int kMoveWord = 38;

} // namespace

void CGameView::PreloadSideSounds()
{
    sideSounds.Clear();
    const CPlayer* side = currentPlayer ? currentPlayer->GetOwner() : nullptr;
    if (!side)
        return;
    std::set<int32_t> taken;
    for (const CRecordClass& section : ParDatabase().RecordClasses()) {
        if (section.side != side->race || section.category != 1 || section.records.empty())
            continue;
        const CTypeRecord& first = section.records.front();
        // A type that waits for a research is not the side's yet; its sounds load when it is built.
        if (!first.research.empty())
            continue;
        if ((first.Word(kMoveWord) & 0x38) == 0x10)
            continue;
        const int32_t sound = first.Word(kSoundSetWord);
        if (sound == -1 || !taken.insert(sound).second)
            continue;
        if (CSoundHandle* handle = CSoundHandle::Acquire(sound))
            sideSounds.Add(handle);
    }
}
