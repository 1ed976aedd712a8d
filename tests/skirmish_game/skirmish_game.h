// A skirmish of four computer sides on the sample data's "Frontier" mission, run headless by the game's own
// start, step, save and load: what the end-to-end test program and the skirmish benchmark share. One skirmish a
// process; the process holds the frame semaphore, so the game-tick thread never steps on its own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Mounts the data folder that datakit made, puts the output folder (saves) in place and sets the session up.
// Empty when done, else what went wrong.
std::string InitSkirmishProcess(const std::string& dataFolder, const std::string& outputFolder);
// Stops the game-tick thread and lets the semaphore go, so that the process can end.
void FinishSkirmishProcess();
// Starts the Frontier mission with a computer side in each of its four slots, each with 20,000 in money and the
// sample computer-player script loaded, and the shared random generator at `seed`. Empty when done, else what
// went wrong.
std::string StartSkirmish(uint32_t seed);
// Puts `perSide` combat units of each race's design on the map for each of the four sides of StartSkirmish, in
// the side's quarter from the map's corner inwards and clear of its base; answers how many were placed. For the
// benchmark of a crowded game.
int32_t AddSkirmishUnits(int32_t perSide);
// Starts the Outpost mission as the set-up screen does for a person against one computer side: the game type
// the screen offers first with its "Start units" option (-1: as it comes), the person in the first slot (the
// middle of the map) and a computer side of the same race in the second, which takes the computer-player script
// of that name (none when empty), handed to the game by the screen's own start. The shared random generator is
// at `seed` when the game starts: 1 is what the first game of a program run has. Empty when done, else what went
// wrong.
std::string StartOutpost(uint32_t seed, const std::string& computerScript, int32_t startUnits);
// Loads the start-of-game save over the running game, as the game menu's Restart does. Empty when done.
std::string RestartSkirmish();
// Starts the first side's first campaign ("Outpost Watch") as the race menu does: the person in the first slot
// in the middle of Outpost, the three warlords of its corners played by the computer, and the shared random
// generator at `seed`. Empty when done, else what went wrong.
std::string StartOutpostCampaign(uint32_t seed);
// The person's armed units (first slot) are ordered to attack the computer side's first building; how many went.
int32_t RaidComputerBase();
// The person of the first slot as a player who sets up a defence and keeps it at home, a step of its plan a tick
// (call after each game step): its builder raises a refinery by its start cell, then a military factory; the
// factory makes the design help's combat design for as long as the money lasts, and each unit made drives to a
// post beside the headquarters on the side of the enemy at `enemySlot` and waits there. What it did so far, one
// line an event, for the caller to print.
std::vector<std::string> PlayActivePerson(int32_t enemySlot);
// The person as a new player plays, who does what the briefing says and no more: the same refinery, harvester
// and factory, but four units only, gathered on the four sides of the headquarters, since he knows not yet
// where the enemies will come from.
std::vector<std::string> PlayNewPerson();
// Whether the mission has ended in the person's defeat (its closing message), which may come while its side still
// has something: the first campaign mission is lost with the headquarters.
bool PersonLostMission();
// Whether two sides are allies of each other.
bool SidesAllied(int32_t a, int32_t b);
// The hit points of everything a side has on the map, and how many of the computer side's units (slot) are in
// platoons on an attack.
int32_t SideHitPoints(int32_t slot);
int32_t UnitsOnAttack(int32_t slot);
// One game step.
void StepSkirmish();
// A digest of every map object's class, position, hit points and flags in the order of the sector lists: two
// plays of the same game agree on it tick by tick.
uint64_t SkirmishStateDigest();
// The game clock, and the ticks run since the game started (a loaded game goes on counting from its save).
uint32_t SkirmishTick();
uint32_t SkirmishTicksPlayed();

// The state hash of one tick: the game's play state (HashPlayState: every side's money, counters, research and
// designs and its computer player's switches and lists, every map object's class, type, position, orientation,
// hit points and ammunition) and the shared random generator.
uint64_t SkirmishStateHash();
// On every 25th tick of the clock (true), the hash of everything a save holds: orders, platoons, computer players
// and scripts in full. A game just loaded differs here from the game it was saved from in what loading rebuilds
// by design: the terrain's diagonal bits, which a load draws anew over the whole map (what is shown only).
bool SkirmishSavedFormHash(uint64_t& hash);
// The same state, one line an item, for finding the first item that differs between two runs; with a body file
// named, the saved form of the session is written to it too.
void DumpSkirmishState(std::FILE* out, const std::string& bodyFile = {});

// Saves the running game under a name in the output folder ("Saves\a.sav"); the shared generator's state is
// not part of a saved game, so it is answered for the caller to keep. Empty when done, else why not.
std::string SaveSkirmish(const std::string& name, uint32_t& randomState);
// Loads a save made by SaveSkirmish (in this or an earlier process on the same output folder) and sets the
// shared generator to the state kept at the save. Empty when done, else why not.
std::string LoadSkirmish(const std::string& name, uint32_t randomState);

// Loads damaged copies of a fresh save of the running game into it: the save's body cut at `cuts` places and,
// at `fields` places, with a 32-bit field set to 0xFFFFFFFF and to 0x7FFFFFFF. A load either goes through (the
// good save is loaded again after it) or is refused and leaves the running game as it was. Answers how many
// were refused, or what went wrong: a refused load that changed the running game.
std::string LoadDamagedSaves(int32_t cuts, int32_t fields, int32_t& refused);

// What the sides have done so far.
struct SkirmishSide
{
    int32_t race = 0;
    int32_t money = 0;
    int32_t income = 0; // money earned from resources
    int32_t spent = 0;
    int32_t buildings = 0;       // standing now
    int32_t buildingsPlaced = 0; // counter
    int32_t buildingsLost = 0;
    int32_t units = 0;     // standing now
    int32_t unitsMade = 0; // counter
    int32_t unitsLost = 0;
    int32_t platoons = 0;
    int32_t researchDone = 0;
    int32_t designs = 0;
    int32_t enemyBuildingsDestroyed = 0;
    int32_t enemyUnitsDestroyed = 0;
    int32_t carriers = 0; // container carriers standing now
    int32_t carried = 0;  // containers they handed over, as NoteSkirmishCarriers saw it
};
std::vector<SkirmishSide> SkirmishSides();
// Looks at the container carriers once a tick and counts a hand-over whenever one that held a container holds
// none: the game keeps no such count. Outside the step, so that the benchmark does not pay for it.
void NoteSkirmishCarriers();
// The live map objects by class id (those on the map and in a sector list), and how many sector-list entries
// belong to objects no longer on the map.
struct SkirmishObjectCount
{
    std::map<uint32_t, int32_t> byClass;
    int32_t offMap = 0;
    int32_t instances = 0; // every game object alive in the process
};
SkirmishObjectCount CountSkirmishObjects();
void PrintSkirmishReport(std::FILE* out);
// The computer sides' armies: each platoon group's platoons with their unit counts ("A" on an attack), the
// attack point and the listed attackers; then every armed unit of every side with its cell and hit points.
void PrintArmyReport(std::FILE* out);

// Problem lines since the last call: log lines and script errors the text console showed.
std::vector<std::string> TakeSkirmishProblems();
