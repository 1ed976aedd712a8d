#include "gameview/music_player.h"

#include "foundation/stream.h"

void CMusicPlayer::SetRace(int32_t newRace)
{
    if (newRace == race)
        return;
    race = newRace;
    attacked = 0;
    attackTick = -1;
    currentMood = 0;
    currentTrack = -1;
    countdown = -1;
    lastIndex[0] = lastIndex[1] = lastIndex[2] = -1;
    combatRepeats = 0;
}

void CMusicPlayer::OnAttacked(uint32_t tick)
{
    attacked = 1;
    attackTick = int32_t(tick);
}

bool CMusicPlayer::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    stream.WriteI32(race).WriteI32(currentTrack).WriteI32(currentMood);
    for (int32_t index : lastIndex)
        stream.WriteI32(index);
    stream.WriteI32(combatRepeats).WriteI32(attacked).WriteI32(attackTick).WriteI32(countdown);
    return stream.GetState() == kStreamOk;
}

bool CMusicPlayer::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    stream.ReadI32(race).ReadI32(currentTrack).ReadI32(currentMood);
    for (int32_t& index : lastIndex)
        stream.ReadI32(index);
    stream.ReadI32(combatRepeats).ReadI32(attacked).ReadI32(attackTick).ReadI32(countdown);
    return stream.GetState() == kStreamOk;
}
