// The least of the game view's music player: the side's race, the combat mark and its saved fields. The choice
// of tracks comes with the music player's own code.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CMusicPlayer : public CPersistentObject
{
public:
    uint32_t GetClassId() const override { return 0; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void SetRace(int32_t newRace);
    void OnAttacked(uint32_t tick);
    void Tick() {}

    int32_t race = 0;
    int32_t currentTrack = -1;
    int32_t currentMood = 0;
    int32_t lastIndex[3] = {-1, -1, -1}; // day, night, combat
    int32_t combatRepeats = 0;
    int32_t attacked = 0;
    int32_t attackTick = -1;
    int32_t countdown = 0;
};
