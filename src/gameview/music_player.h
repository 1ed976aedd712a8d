// The music player: which track plays. In a game it follows the local side's race and the situation (day, night,
// combat), a choice every 61st tick; in the front end and on the end-of-game window it plays the race's menu or
// end tracks. It only chooses names: the sound layer plays the track files ("Music\<name>.mp2").
#pragma once
#include "foundation/object_base.h"

#include <cstdint>
#include <string>

class CRecordField;

enum MusicMood : int32_t {
    kMoodNone = 0,
    kMoodDay = 1,
    kMoodNight = 2,
    kMoodCombat = 3,
};

// The words of a music record (type code 10, nineteen text references).
enum : int32_t {
    kMusicMenuTrack = 0,
    kMusicRaceMenuTrack = 1,
    kMusicFirstEndTrack = 2,
    kMusicSecondEndTrack = 3,
    kMusicDayTracks = 4,
    kMusicNightTracks = 9,
    kMusicCombatTracks = 14,
    kMusicListLength = 5,
};
// The special value of the database that names the music section.
constexpr int32_t kMusicSpecialValue = 15;

class CMusicPlayer : public CPersistentObject
{
public:
    CMusicPlayer() = default;
    ~CMusicPlayer() override;

    uint32_t GetClassId() const override { return 0; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void SetRace(int32_t newRace);
    void OnAttacked(uint32_t tick);
    // Once a game tick.
    void Tick();
    void PlayNext(int32_t mood);
    // A choice on the next tick ("Sound.PlayMusic" 1 in a game).
    void ChooseSoon() { countdown = 0; }
    void ForgetPlaying() { playingMood = 0; }

    int32_t race = 0;
    int32_t currentTrack = -1;
    int32_t currentMood = 0;
    int32_t lastIndex[3] = {-1, -1, -1}; // day, night, combat
    int32_t combatRepeats = 0;
    int32_t attacked = 0;
    int32_t attackTick = -1;
    int32_t countdown = 0;
    // Not saved: the race's record, its list lengths and the mood of the track started last.
    const CRecordField* record = nullptr;
    int32_t counts[3] = {};
    int32_t playingMood = 0;

private:
    void LoadTrackLists();
};

// The music record of an entry of the music section (0 to 2 the races), or none.
const CRecordField* FindMusicRecord(int32_t entry);
// The record whose menu track is the general one: the entry the special value itself names.
const CRecordField* GeneralMusicRecord();

// "Sound.PlayMusic" (also the console's "playMusic" and the options): music on (non-zero) or off.
void SoundPlayMusic(int32_t value);
int32_t IsMusicEnabled();
// The front end's menu music of a race (1 to 3; anything else the general menu music).
void PlayMenuMusic(int32_t race);
// The end-of-game music: a race's first end track when flag is set, else its second.
void PlayEndMusic(int32_t race, int32_t flag);
// The file the player last asked the sound layer to play ("Music\<name>.mp2"), empty before the first.
const std::string& LastMusicFile();
