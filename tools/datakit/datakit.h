// datakit: makes the sample data folder from nothing. Each kind of data file has a step file of its own in
// this folder that registers itself with DATAKIT_STEP; steps run by rank, then by name, so a step that packs
// or indexes what others wrote takes a higher rank.
#pragma once
#include "platform/guid.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TerrainSet;

namespace datakit {

struct Context
{
    std::string dataDir; // Linux path of the data folder being made
    // The data set of a network game's client that lacks files the host has (--network-client).
    bool networkClient = false;
};

// Writes a file under the data folder. The name keeps the game's form ("Textures\Default.tex"); missing
// folders are made. A file that a network client's data set lacks is left out of it. Returns false with a
// message in error.
bool WriteDataFile(const Context& ctx, std::string_view name, const void* data, size_t size, std::string& error);
bool WriteDataFile(const Context& ctx, std::string_view name, const std::vector<uint8_t>& bytes, std::string& error);

// Linux path of a name under the data folder (no file is touched); empty with a message on a bad name.
std::string DataPath(const Context& ctx, std::string_view name, std::string& error);

// The fixed identity of a sample file, so the data set is the same on every run and files find each other by it
// (levels.cpp). Kinds in use: 'T' terrains, 'L' levels, 'M' missions, 'G' game types, 'V' and 'E' the editor's
// maps; each step keeps to numbers of its own.
plat::Guid SampleGuid(uint8_t kind, uint8_t number);

// One of the sixteen side colours, around the colour wheel, as the side-colour code picks it: 0xAARRGGBB with
// each channel scaled by dim / 255 (scene_globals.cpp).
uint32_t SideColour(uint32_t code, uint32_t dim);

// A fixed speckle in [-1, 1] of a texel and a seed, so that flat colours look worn (model_textures.cpp).
float Grain(int x, int y, uint32_t seed);

// The editor's brush lets any two terrain types meet (and falls back on soil, type 3, beside any of them): where
// a pair has no tile pattern its repair spreads type 0 over the map. Adds a pattern for every arrangement of two
// types on a cell's corners that the set lacks, after its own, whose numbers (the maps' cells) stay.
void AddEveryPairOfTypes(TerrainSet& set);
// A texture file of one image per tile pattern of the set, `size` texels square: the grounds of the pattern's
// corners (one image of 0xRRGGBB texels per terrain type) blended across the cell along a wandering line that
// is straight at the cell's edges, so that neighbouring cells meet (surface_textures.cpp).
std::vector<uint8_t> PatternTextures(const TerrainSet& set, const std::array<std::vector<uint32_t>, 8>& grounds,
                                     int size, uint32_t seed);

// The editor's surface type 1..8 ("Terrains\teren<n>"): a terrain set on the given set's tile patterns and
// those of every pair of types it lacks, with the surface's climate and colours, and its texture file, one image
// per tile pattern (surface_textures.cpp).
TerrainSet SurfaceTerrain(int surface, const TerrainSet& patterns);
std::vector<uint8_t> SurfaceTextures(int surface, const TerrainSet& set);

// Writes a model as "Meshes\<name>.aod" (its text) and "Meshes\<name>.msh" (what the game's reader makes of the
// text); false with a message when the text does not read back (meshes.cpp).
bool WriteModelFiles(const Context& ctx, const std::string& name, std::string text, std::string& error);

// A side of a sample mission: its race (1-3) and start cell.
struct MissionSide
{
    uint32_t race;
    uint8_t x, y;
};
// Writes the mission "Levels\<name>.mis" ('M' number `missionNumber`) on the level 'L' `levelNumber` of size by
// size cells: the set-up screen lists it as `title`; its sides (at most 16), the resources its fields hold, and
// its start objects, object-list lines "x, y, layer, direction, player, hp, kills, electronics, shield type" and
// the type (mission_file.cpp).
bool WriteMissionFile(const Context& ctx, const char* name, const char* title, uint8_t levelNumber,
                      uint8_t missionNumber, uint16_t size, uint32_t totalResources,
                      const std::vector<MissionSide>& sides, const std::vector<std::string>& objectLines,
                      std::string& error);
// The start objects of a mission on the outpost level: side 0 holds a headquarters at (28, 32) with its
// vehicles in a row east of it, from (31, 29) two cells apart; every other side a headquarters by its corner with
// its vehicles towards the middle (mission_file.cpp).
std::vector<std::string> OutpostStartObjects(const std::vector<MissionSide>& sides);

// A race's (1-3) name: the one set that the race menu, the set-up screens' race lists, the sides' default names
// (results, messages) and the units named after their race all write (language.cpp).
std::string RaceName(int race);

// The model of a race's (1-3) building of a building type (word 31), and of its vehicle of a role ("Dozer",
// "Harvester", "Tank") (race_models.cpp).
std::string RaceBuildingModel(int race, int buildingType);
std::string RaceVehicleModel(int race, const char* role);

// The missile types, impact effects, spawner, trail and cell watcher of the sample database (missiles.cpp).
std::string MissileParSource();
// The race-1 buildings of the computer player's build list (computer_player.cpp).
std::string ComputerPlayerParSource();
// The second and third races' buildings of the build list (computer_player.cpp).
std::string OtherRacesParSource();
// The defence buildings' guns (computer_player.cpp), after every other section.
std::string DefenceWeaponParSource();
// Scenery, a container, the wall and bridge kinds, the editor's placeholders and the wall link (passives.cpp).
std::string PassiveParSource();
// The computer player's role chassis, weapons, ammunition, equipment and research chain (ai_designs.cpp).
std::string AIDesignParSource();
// The second and third races' construction and combat designs and their research (ai_designs.cpp).
std::string AIOtherRacesDesignParSource();
// The types of the map editor's catalogue that the other sources lack (editor_catalogue.cpp).
std::string EditorCatalogueParSource();
// The music records of the races and the general menu music (front_end.cpp).
std::string MusicParSource();
// The construction site of the buildings that vehicles raise (construction_sites.cpp).
std::string BuildingSiteParSource();
// The second race's hold equipment and the third race's start gun, after every other section (ai_designs.cpp).
std::string AILateDesignParSource();
// The research of the research list and tree, after everything else (research_records.cpp).
std::string ResearchParSource();
// The whole source of the sample parameter database (parameters.cpp).
std::string SampleParSource();
// The third race's carrier equipment, which gives its sides a design at the start (third_race_designs.cpp).
std::string ThirdRaceDesignParSource();
// The effects of a fight: muzzle flash, the impact section the guns' shots name, and the blast and scorch a
// destroyed unit or building leaves (combat_effects.cpp).
std::string CombatEffectParSource();
// The debris a blast throws (combat_effects.cpp): pieces that fly off with a random spread and smoulder where they
// land, in sections of their own after every other record.
std::string DebrisEffectParSource();
// A unit's or building's record words with the blast it leaves when destroyed (combat_effects.cpp).
std::map<int, std::string> WithDeathEffect(std::map<int, std::string> words);
// The sound sets that effects and units name: a gun's shot, a shot's impact, a blast, and the replies a unit
// gives when it is selected and ordered (sounds.cpp).
std::string SoundSetParSource();
// The source with every vehicle type that has no voice given the sample replies (sounds.cpp).
std::string WithUnitVoices(const std::string& source);
// The view records of the model buttons and the terrain works' models, last of all (view_records.cpp).
std::string ModelViewParSource();
// The refit mode's weapons, shield families and refittable tower, after the research (designer_parts.cpp).
std::string DesignerPartsParSource();
// One building of each building kind 1-35 and each race's units of every selection category, in sections of no
// side, after the refit parts (status_samples.cpp).
std::string StatusSampleParSource();
// The add-ons of the first two races' long-range weapon buildings, last of the buildings (computer_player.cpp).
std::string LongRangeAddOnParSource();
// The first race's tunnel entrance, a passage pair of the surface and the tunnels below (computer_player.cpp).
std::string PassageParSource();
// The sites under which construction vehicles put up wall and bridge pieces, after every other section
// (passives.cpp).
std::string PieceSiteParSource();

// The mouse cursor sheet, animated frames with their records (cursor_sheet.cpp).
std::vector<uint8_t> CursorSheetBytes();
// "Textures\\Symbolic.tex": the placement marks' pictures, 64 frames.
std::vector<uint8_t> PlacementSymbols();
// "Interface\\Compass.tex": the dial drawn turned with the camera (compass_picture.cpp).
std::vector<uint8_t> CompassPicture();
// The game screen's compass: an upright ring (frame 0) and the card that turns with the camera (frame 1).
std::vector<uint8_t> CompassDialPicture();

// The texts of the game-setup screens, for the language file (game_setup.cpp).
void AddGameSetupTexts(std::vector<std::pair<std::string, std::string>>& pairs);
// The texts of the connection and session screens (net_join_texts.cpp).
void AddNetJoinTexts(std::vector<std::pair<std::string, std::string>>& pairs);
// The texts of the setup exchange between host and clients (net_setup_exchange_texts.cpp).
void AddNetSetupExchangeTexts(std::vector<std::pair<std::string, std::string>>& pairs);
// The texts of the online service's lines (online_texts.cpp).
void AddOnlineTexts(std::vector<std::pair<std::string, std::string>>& pairs);
// The texts of the connection to the online service (online_texts.cpp).
void AddOnlineConnectionTexts(std::vector<std::pair<std::string, std::string>>& pairs);
void AddOnlineScreenTexts(std::vector<std::pair<std::string, std::string>>& pairs);
// The names of the sample levels, shown as world names (level_names.cpp).
void AddLevelNameTexts(std::vector<std::pair<std::string, std::string>>& pairs);

using StepFunction = bool (*)(const Context& ctx, std::string& error);

struct StepRegistration
{
    StepRegistration(const char* name, int rank, StepFunction function);
};

} // namespace datakit

#define DATAKIT_CONCAT2(a, b) a##b
#define DATAKIT_CONCAT(a, b) DATAKIT_CONCAT2(a, b)
// Registers a step: DATAKIT_STEP("sounds", 30, WriteSounds); numbered by __COUNTER__, not the line, as two files
// of one unity batch may register on the same line.
#define DATAKIT_STEP(name, rank, function)                                                                             \
    static const datakit::StepRegistration DATAKIT_CONCAT(datakitStep_, __COUNTER__)(name, rank, function)
