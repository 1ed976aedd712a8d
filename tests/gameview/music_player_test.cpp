// The music player's choices over a database with music records: the day and night boundaries, the combat mood,
// the rotation of each list, a race change, "Sound.PlayMusic", the menu and end music, an empty list, and the
// saved record.
#include "fixtures/par_fixture.h"
#include "foundation/console.h"
#include "foundation/memory_stream.h"
#include "gameview/music_player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace music_player_test {

std::string MusicSource()
{
    std::string s = TestParSource();
    s += "record \"Special15\"\nword \"MusicMenu\" 0\n";
    s += "class 0 10\n";
    s += "record \"MusicA\"\nword \"Menu\" \"MenuA\" \"WinA\" \"LoseA\" \"DayA0\" \"DayA1\" \"DayA2\" 0 0 \"NightA0\" "
         "0 0 0 0 "
         "\"FightA0\" \"FightA1\" 0 0 0\n";
    s += "record \"MusicB\"\nword \"Menu\" \"MenuB\" 0 0 \"DayB0\" 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    s += "record \"MusicC\"\nword 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    s += "record \"MusicMenu\"\nword \"General\" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    return s;
}

std::string File(const char* name)
{
    return std::string("Music\\") + name + ".mp2";
}

class MusicPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        ParDatabase().Clear();
        ASSERT_TRUE(CompileTestPar(MusicSource(), ParDatabase()));
        SoundPlayMusic(1);
        GetSessionTables().tickCounter = 0;
    }
    void TearDown() override
    {
        SoundPlayMusic(1);
        ParDatabase().Clear();
    }

    // One choice: the countdown runs out and the player picks, as if the last track had ended.
    std::string Choose(CMusicPlayer& player)
    {
        player.countdown = 0;
        player.playingMood = 0;
        const std::string before = LastMusicFile();
        player.Tick();
        return LastMusicFile() == before && player.playingMood == 0 ? std::string() : LastMusicFile();
    }
};

TEST_F(MusicPlayer, TheTimeOfDayChoosesNightOrDayAtItsBoundaries)
{
    const struct
    {
        uint32_t d; // the time of day, 0 to 255
        int32_t mood;
    } cases[] = {{0, kMoodNight}, {63, kMoodNight},  {64, kMoodDay},
                 {202, kMoodDay}, {203, kMoodNight}, {255, kMoodNight}};
    for (const auto& c : cases) {
        CMusicPlayer player;
        player.SetRace(1);
        // The last tick of the day's part: 16384 k + 64 d + 63.
        GetSessionTables().tickCounter = 16384u * 3 + c.d * 64 + 63;
        Choose(player);
        EXPECT_EQ(player.currentMood, c.mood) << "d = " << c.d;
        EXPECT_EQ(player.playingMood, c.mood);
    }
}

TEST_F(MusicPlayer, EachListRotatesAndARaceChangeStartsItAgain)
{
    CMusicPlayer player;
    player.SetRace(1);
    GetSessionTables().tickCounter = 100 * 64;
    EXPECT_EQ(Choose(player), File("DayA0"));
    EXPECT_EQ(Choose(player), File("DayA1"));
    EXPECT_EQ(Choose(player), File("DayA2"));
    EXPECT_EQ(Choose(player), File("DayA0")) << "three names: 0, 1, 2, 0";
    GetSessionTables().tickCounter = 10 * 64;
    EXPECT_EQ(Choose(player), File("NightA0"));
    EXPECT_EQ(Choose(player), File("NightA0")) << "one name plays again";

    GetSessionTables().tickCounter = 100 * 64;
    player.SetRace(2);
    EXPECT_EQ(Choose(player), File("DayB0"));
    player.SetRace(1);
    EXPECT_EQ(Choose(player), File("DayA0")) << "the race's lists start again at their first name";
    EXPECT_EQ(player.lastIndex[0], 0);
}

TEST_F(MusicPlayer, AnAttackSwitchesToCombatAtOnceAndCombatRepeatsOnce)
{
    CMusicPlayer player;
    player.SetRace(1);
    GetSessionTables().tickCounter = 100 * 64;
    Choose(player);
    ASSERT_EQ(player.playingMood, kMoodDay);
    player.OnAttacked(GetSessionTables().tickCounter);
    player.countdown = 0;
    player.Tick(); // the day track still plays: the attack switches all the same
    EXPECT_EQ(LastMusicFile(), File("FightA0"));
    EXPECT_EQ(player.attacked, 0);
    EXPECT_EQ(player.combatRepeats, 1);

    // Within 1 to 19 seconds of the attack the combat mood is chosen again: a fresh combat track counts as
    // played once already, so the list goes on.
    GetSessionTables().tickCounter += 5 * 20;
    EXPECT_EQ(Choose(player), File("FightA1"));
    EXPECT_EQ(player.combatRepeats, 1);
    EXPECT_EQ(Choose(player), File("FightA0"));
    // Combat that goes on after a loaded game repeats its track once.
    player.combatRepeats = 0;
    EXPECT_EQ(Choose(player), File("FightA0"));
    EXPECT_EQ(player.combatRepeats, 1);
    EXPECT_EQ(Choose(player), File("FightA1"));

    // 20 seconds after, or in the first second, the time of day decides.
    CMusicPlayer late;
    late.SetRace(1);
    GetSessionTables().tickCounter = 100 * 64 + 20 * 20;
    late.attackTick = 100 * 64;
    Choose(late);
    EXPECT_EQ(late.currentMood, kMoodDay);
    late.attackTick = int32_t(GetSessionTables().tickCounter) - 10;
    Choose(late);
    EXPECT_EQ(late.currentMood, kMoodDay) << "half a second after the attack";
}

TEST_F(MusicPlayer, AMoodWithoutNamesPlaysNothing)
{
    CMusicPlayer player;
    player.SetRace(3); // a record without any name
    GetSessionTables().tickCounter = 100 * 64;
    EXPECT_EQ(Choose(player), "");
    player.OnAttacked(GetSessionTables().tickCounter);
    player.countdown = 0;
    player.Tick();
    EXPECT_EQ(player.playingMood, 0);
    player.SetRace(0); // no record at all
    EXPECT_EQ(Choose(player), "");
}

TEST_F(MusicPlayer, TheChoiceComesEvery61stTick)
{
    CMusicPlayer player;
    player.SetRace(1);
    GetSessionTables().tickCounter = 100 * 64;
    player.countdown = 0;
    player.Tick();
    EXPECT_EQ(player.countdown, 60);
    for (int i = 0; i < 60; ++i)
        player.Tick();
    EXPECT_EQ(player.countdown, 0);
}

TEST_F(MusicPlayer, PlayMusicSwitchesTheGameViewsChoiceAndTheMenuMusic)
{
    SessionTables& session = GetSessionTables();
    const int32_t savedMode = session.gameMode;
    session.gameMode = kModeNoGame;
    PlayMenuMusic(2);
    EXPECT_EQ(LastMusicFile(), File("MenuB"));
    PlayMenuMusic(7);
    EXPECT_EQ(LastMusicFile(), File("General")) << "any other race: the general record's menu track";
    PlayEndMusic(1, 1);
    EXPECT_EQ(LastMusicFile(), File("WinA"));
    PlayEndMusic(1, 0);
    EXPECT_EQ(LastMusicFile(), File("LoseA"));

    TheConsole().Execute("Sound.PlayMusic 0");
    EXPECT_EQ(IsMusicEnabled(), 0);
    PlayMenuMusic(1);
    EXPECT_EQ(LastMusicFile(), File("LoseA")) << "off: nothing new plays";
    CMusicPlayer player;
    player.SetRace(1);
    player.countdown = 0;
    player.Tick();
    EXPECT_EQ(player.countdown, 0) << "off: the player does not count";
    TheConsole().Execute("Sound.PlayMusic 1");
    EXPECT_EQ(IsMusicEnabled(), 1);
    EXPECT_EQ(LastMusicFile(), File("General")) << "after the end music no race's menu music: the general one";
    session.gameMode = savedMode;
}

TEST_F(MusicPlayer, TheSavedRecordRoundTripsAndTheNextChoiceIsFresh)
{
    CMusicPlayer player;
    player.SetRace(1);
    GetSessionTables().tickCounter = 100 * 64;
    Choose(player);
    Choose(player);
    player.OnAttacked(1234);
    void* block = nullptr;
    int32_t size = 0;
    {
        CMemoryStream out(&block, &size, kStreamWrite);
        ASSERT_TRUE(player.Save(out));
        out.Close();
    }
    EXPECT_EQ(size, 4 + 10 * 4) << "the base's flags and ten values";
    CMusicPlayer loaded;
    {
        CMemoryStream in(&block, &size, kStreamRead);
        ASSERT_TRUE(loaded.Load(in));
    }
    std::free(block);
    EXPECT_EQ(loaded.race, 1);
    EXPECT_EQ(loaded.currentTrack, 1);
    EXPECT_EQ(loaded.currentMood, kMoodDay);
    EXPECT_EQ(loaded.lastIndex[0], 1);
    EXPECT_EQ(loaded.lastIndex[1], -1);
    EXPECT_EQ(loaded.attacked, 1);
    EXPECT_EQ(loaded.attackTick, 1234);
    EXPECT_EQ(loaded.countdown, player.countdown);
    EXPECT_EQ(loaded.playingMood, 0);
    EXPECT_EQ(loaded.counts[0], 3) << "the lists are loaded for the race";
}

// A saved race or list index may be any number: none overflows, and an index outside its list starts it again.
TEST_F(MusicPlayer, SavedNumbersOutOfRangeStartTheListAgain)
{
    GetSessionTables().tickCounter = 100 * 64;
    const struct
    {
        int32_t race, lastIndex;
        const char* next; // none: the race has no music
    } cases[] = {{INT32_MIN, INT32_MAX, nullptr}, {INT32_MAX, 0, nullptr}, {1, INT32_MAX, "DayA0"},
                 {1, 3, "DayA0"},         {1, -5, "DayA0"},          {1, 1, "DayA2"}};
    for (const auto& c : cases) {
        CMusicPlayer player;
        player.race = c.race;
        player.lastIndex[0] = c.lastIndex;
        void* block = nullptr;
        int32_t size = 0;
        {
            CMemoryStream out(&block, &size, kStreamWrite);
            ASSERT_TRUE(player.Save(out));
            out.Close();
        }
        CMusicPlayer loaded;
        {
            CMemoryStream in(&block, &size, kStreamRead);
            ASSERT_TRUE(loaded.Load(in));
        }
        std::free(block);
        EXPECT_EQ(Choose(loaded), c.next ? File(c.next) : std::string()) << c.race << " " << c.lastIndex;
    }
}

} // namespace music_player_test
