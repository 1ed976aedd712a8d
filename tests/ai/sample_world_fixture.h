// Scenario tests that play a whole session on the sample data: datakit writes the data set into a folder of the
// test process, the session reads the parameters, models, levels and scripts from it by the game's own readers,
// and the script natives and order forms are there as a started session has them.
#pragma once
#include "building_site.h"
#include "fixtures/saved_game_fixture.h"
#include "foundation/array.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameObject;
class CWorldPlayer;

// The data set datakit makes with these steps ("--only"), once a test process for each list of steps. Empty when
// datakit failed.
const std::string& SampleDataFolder(const std::string& steps);
// The files right in a folder of the data set ("Scripts/Units"), named from the data set's root.
std::vector<std::string> SampleFolderFiles(const std::string& data, const std::string& folder);
// Adds the unit and computer-player scripts and the meshes of the data set to `names`: what every played session
// reads beside its level and game type.
void AddScriptAndMeshFiles(const std::string& data, std::vector<std::string>& names);
// The name of an object's type in the parameter database; empty for a type it does not hold.
std::string SampleTypeName(const CGameObject* object);
// The race a type is made for, by the sample data's names: "AUR" or "AI" (the first race's vehicles) 1, "KOR" 2,
// "SEL" 3; 0 for any other.
int32_t SampleTypeRace(const CGameObject* object);
// Every file of the data set but the parameters (which the database reads, not the file system).
std::vector<std::string> AllSampleFiles(const std::string& data);

class SampleWorldTest : public SavedGameTest
{
protected:
    // The datakit steps the suite's data set needs, and the files of it the session reads ('/'-separated).
    virtual std::string SampleSteps() const = 0;
    virtual std::vector<std::string> SampleFiles(const std::string& data) const = 0;

    void SetUp() override;
    void TearDown() override;

    // The sides of a skirmish start: the slot, computer or not, the race.
    struct Side
    {
        int32_t slot;
        bool computer;
        int32_t race;
    };
    // Starts the sample mission whose GUID ends in `missionNumber` under a single-player game type (by default the
    // first), as the set-up screen starts it; `startUnits` is the "Start units" option (-1: as it comes).
    static void StartSkirmish(uint8_t missionNumber, const std::vector<Side>& sides, int32_t startUnits = -1,
                              const char* gameType = "Outposts");
    // Steps the game until `done` holds or the ticks run out; whether it held.
    template <class F> static bool StepUntil(int32_t ticks, F&& done)
    {
        for (int32_t t = 0; t < ticks; ++t) {
            if (done())
                return true;
            Step(1);
        }
        return done();
    }
    static void Step(int32_t ticks);
    // The objects of a list that are on the map.
    static std::vector<CGameObject*> Live(CObjectArray** list);

    std::string data;
};

// A world made of the whole sample data set: every step that a played game needs, every file.
class FullSampleWorldTest : public SampleWorldTest
{
protected:
    std::string SampleSteps() const override
    {
        return "parameters,levels,skirmish mission,game types,unit scripts,computer-player scripts,meshes,race models";
    }
    std::vector<std::string> SampleFiles(const std::string& data) const override { return AllSampleFiles(data); }
};

// A session on the Outpost level under the single-player game types, with the scripts and models a played session
// reads.
class OutpostWorldTest : public FullSampleWorldTest
{
protected:
    std::vector<std::string> SampleFiles(const std::string& data) const override
    {
        std::vector<std::string> names = {"Terrains/Zezoz1.dat", "Levels/Outpost.lnd", "Levels/Outpost.mis",
                                          "Scripts/GameTypes/Single/Outposts.eco"};
        AddScriptAndMeshFiles(data, names);
        return names;
    }
};
