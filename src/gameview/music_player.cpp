/*
 * Chooses and requests the game's music. In a game, Tick decides about once every sixty ticks
 * whether a new track is due, picks a mood from recent attacks and the time of day, and PlayNext
 * takes the next name from that mood's list in the race's record. Menu and end music go past the
 * player object and use the file's static variables. Both ways meet in PlayTrack, and the
 * musicEnabled switch holds back both.
 */
#include "gameview/music_player.h"

#include "foundation/console_entry.h"
#include "foundation/stream.h"
#include "gameview/game_view.h"
#include "objects/par_database.h"
#include "shell/session_tables.h"
#include "shell/tick_services.h"
#include "sound/music_request.h"

namespace {

int32_t musicEnabled = 1;
int32_t menuRace = -1;
int32_t menuTrackStarted = 0;
std::string lastFile;

int32_t ConsolePlayMusic(int32_t value)
{
    SoundPlayMusic(value);
    return 1;
}

const bool musicPlayerRegistered = CConsoleEntry::InitCommandIntInt("Sound.PlayMusic", ConsolePlayMusic).Register();

// Missing record, missing text and empty text all become nullptr, so callers need one test.
const char* TrackName(const CRecordField* record, int32_t word)
{
    const char* name = record ? record->GetText(word) : nullptr;
    return name && *name ? name : nullptr;
}

void PlayTrack(const char* name)
{
    // A name "abc" becomes Music\abc.mp2.
    lastFile = std::string("Music\\") + name + ".mp2";
    RequestMusicTrack(lastFile.c_str());
}

// The step that the menu and end music share: the menu track counts as started even without a name.
void StartMenuTrack(const char* name)
{
    menuTrackStarted = 1;
    if (name)
        PlayTrack(name);
}

} // namespace

const CRecordField* FindMusicRecord(int32_t entry)
{
    const int32_t section = ParDatabase().GetSpecialValue(kMusicSpecialValue);
    if (section == -1 || entry < 0 || entry > 0xFFFF)
        return nullptr;
    // The upper half comes from the section and the lower from the entry: section 0x00120000 with
    // entry 2 gives 0x00120002. The range check above keeps an entry out of the upper half.
    return ParDatabase().GetRecord(int32_t((uint32_t(section) & 0xFFFF0000u) | uint32_t(entry)));
}

const CRecordField* GeneralMusicRecord()
{
    const int32_t id = ParDatabase().GetSpecialValue(kMusicSpecialValue);
    return id == -1 ? nullptr : ParDatabase().GetRecord(id);
}

CMusicPlayer::~CMusicPlayer()
{
    StopMusicTrack();
}

void CMusicPlayer::LoadTrackLists()
{
    // A race from a saved game may be any number; only 1 to 3 have music records.
    record = FindMusicRecord(race > 0 ? race - 1 : -1);
    static const int32_t firstWords[3] = {kMusicDayTracks, kMusicNightTracks, kMusicCombatTracks};
    for (int32_t list = 0; list < 3; ++list) {
        counts[list] = 0;
        // Counting stops at the first missing name, so names after a gap are not played.
        while (counts[list] < kMusicListLength && TrackName(record, firstWords[list] + counts[list]))
            ++counts[list];
    }
}

void CMusicPlayer::SetRace(int32_t newRace)
{
    // Cleared even when the race stays the same, so the next menu music starts afresh.
    menuTrackStarted = 0;
    if (newRace == race)
        return;
    race = newRace;
    LoadTrackLists();
    playingMood = 0;
    attacked = 0;
    attackTick = -1;
    currentMood = 0;
    currentTrack = -1;
    // Not above zero, so the next Tick chooses at once.
    countdown = -1;
    lastIndex[0] = lastIndex[1] = lastIndex[2] = -1;
    combatRepeats = 0;
}

// The flag lets the next check interrupt other music; the tick keeps combat the preferred mood for
// some seconds.
void CMusicPlayer::OnAttacked(uint32_t tick)
{
    attacked = 1;
    attackTick = int32_t(tick);
}

void CMusicPlayer::Tick()
{
    if (!musicEnabled)
        return;
    if (countdown > 0) {
        --countdown;
        return;
    }
    // The next 60 ticks only count down, so the part below runs on every 61st.
    countdown = 60;
    if (!MusicTrackPlaying())
        playingMood = 0;
    // An attack cuts into day or night music, but does not restart combat music already playing.
    if (attacked && playingMood != kMoodCombat)
        PlayNext(kMoodCombat);
    attacked = 0;
    if (playingMood != 0)
        return;
    const uint32_t t = GetSessionTables().tickCounter;
    // The fallback also prevents a division by zero below.
    const int32_t rate = GetGameRate() > 0 ? GetGameRate() : 20;
    int32_t mood;
    const int32_t seconds = attackTick == -1 ? -1 : int32_t((t - uint32_t(attackTick)) / uint32_t(rate));
    // At 20 ticks a second, an attack 100 ticks ago is 5 seconds old and gives combat.
    if (attackTick != -1 && seconds >= 1 && seconds <= 19) {
        mood = kMoodCombat;
    } else {
        // A day lasts 256 * 64 = 16384 ticks. Tick 6400 gives 100, which is day; tick 13440 gives
        // 210, which is night.
        const uint32_t d = (t / 64) % 256;
        mood = d < 64 || d > 202 ? kMoodNight : kMoodDay;
    }
    PlayNext(mood);
}

void CMusicPlayer::PlayNext(int32_t mood)
{
    static const int32_t firstWords[3] = {kMusicDayTracks, kMusicNightTracks, kMusicCombatTracks};
    if (mood < kMoodDay || mood > kMoodCombat)
        return;
    const int32_t list = mood - 1;
    // A mood whose list has no names plays nothing (and no index is taken modulo its empty count).
    if (counts[list] <= 0)
        return;
    int32_t index;
    if (mood == kMoodCombat && currentMood == kMoodCombat && combatRepeats < 1 && currentTrack >= 0 &&
        currentTrack < counts[list]) {
        index = currentTrack;
        ++combatRepeats;
    } else {
        combatRepeats = mood == kMoodCombat ? 1 : 0;
        // A saved index outside the list (any number, from a damaged save) starts the list again.
        const int32_t last = lastIndex[list] >= 0 && lastIndex[list] < counts[list] ? lastIndex[list] : -1;
        // With three names, last 2 wraps to 0, and -1 also starts at 0.
        index = (last + 1) % counts[list];
    }
    currentMood = mood;
    currentTrack = lastIndex[list] = index;
    if (const char* name = TrackName(record, firstWords[list] + index)) {
        PlayTrack(name);
        playingMood = mood;
    }
}

bool CMusicPlayer::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    // Load must read these values in the same order.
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
    // The lists are not saved, so they are rebuilt from the loaded race.
    LoadTrackLists();
    // No track counts as playing after a load, so Tick chooses a new one.
    playingMood = 0;
    menuTrackStarted = 0;
    return stream.GetState() == kStreamOk;
}

void SoundPlayMusic(int32_t value)
{
    musicEnabled = value;
    SessionTables& session = GetSessionTables();
    if (session.gameMode < kModeEditor && session.gameView) {
        if (value)
            session.gameView->music.ChooseSoon();
        else
            StopMusicTrack();
        session.gameView->music.ForgetPlaying();
        return;
    }
    // In the editor only the switch is stored.
    if (session.gameMode == kModeEditor)
        return;
    if (value) {
        PlayMenuMusic(menuRace);
    } else {
        // Without this, the menu track would still count as started.
        menuTrackStarted = 0;
        StopMusicTrack();
    }
}

int32_t IsMusicEnabled()
{
    return musicEnabled;
}

void PlayMenuMusic(int32_t race)
{
    if (!musicEnabled)
        return;
    // Coming back to the same menu lets its track play on.
    if (MusicTrackPlaying() && !MusicTrackPending() && menuTrackStarted && race == menuRace)
        return;
    const char* name;
    if (race >= 1 && race <= 3) {
        menuRace = race;
        name = TrackName(FindMusicRecord(race - 1), kMusicRaceMenuTrack);
    } else {
        menuRace = 0;
        name = TrackName(GeneralMusicRecord(), kMusicMenuTrack);
    }
    StartMenuTrack(name);
}

void PlayEndMusic(int32_t race, int32_t flag)
{
    if (!musicEnabled)
        return;
    const char* name;
    if (race >= 1 && race <= 3) {
        // No valid race matches -1, so the next menu does not take the end track for its own.
        menuRace = -1;
        name = TrackName(FindMusicRecord(race - 1), flag ? kMusicFirstEndTrack : kMusicSecondEndTrack);
    } else {
        name = TrackName(GeneralMusicRecord(), kMusicMenuTrack);
    }
    StartMenuTrack(name);
}

const std::string& LastMusicFile()
{
    return lastFile;
}
