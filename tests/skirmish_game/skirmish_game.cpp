/*
 * Runs a game session from a test process: it starts a mission, steps it tick by tick, plays a
 * simple scripted person, and hashes, dumps, saves and reloads the state. InitSkirmishProcess
 * comes first and takes the frame semaphore, which FinishSkirmishProcess gives back; between them
 * come one of the start functions and then StepSkirmish for each tick. Log lines and console text
 * gather in one locked list until TakeSkirmishProblems empties it. The person's plan and the
 * carriers' last state live in statics, so they carry over from one call to the next.
 */
#include "skirmish_game.h"
#include "building_site.h"

#include "ai/ai_analysis.h"
#include "ai/ai_player.h"
#include "buildings/building.h"
#include "foundation/archive.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "net/net_setup.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/thread.h"
#include "players/player.h"
#include "players/player_counters.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/session_scene_services.h"
#include "scene/text_console.h"
#include "script/runtime_natives.h"
#include "script/script_module.h"
#include "script/script_object.h"
#include "shell/campaign_services.h"
#include "shell/game_start.h"
#include "shell/game_tick.h"
#include "shell/mission_script_services.h"
#include "shell/saved_game.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/container_carrier.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "vehicles/scripted_active.h"
#include "vehicles/vehicle.h"
#include "world/path_regions.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The sample data's Frontier mission and the races of its four slots.
constexpr uint8_t kFrontierMission[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
constexpr int32_t kSideRaces[4] = {1, 2, 3, 1};
const char* const kComputerScript = "Raider";
// The game type, which the set-up screen loads for a game against the computer: it pays the sides their start
// money and picks their enemies.
const char* const kGameType = "Scripts\\GameTypes\\Single\\Skirmish.eco";
// Ticks between two hashes of the whole saved form of the session.
constexpr uint32_t kFullHashPeriod = 25;

// Held around each use of the list from Problems(): by the log sink, by StepSkirmish and by
// TakeSkirmishProblems. It is not recursive, so code that may write to the log must not be called
// while it is held.
std::mutex problemLock;
std::vector<std::string>& Problems()
{
    // Built at the first call, so a log line that comes early already finds a list to go to.
    static std::vector<std::string> lines;
    return lines;
}

void KeepLogLine(const char* line)
{
    std::lock_guard guard(problemLock);
    Problems().push_back(std::string("log: ") + (line ? line : ""));
}

// Turns "/srv/data" into "Z:\srv\data\", the form the file system's calls are given. The drive
// prefix is put on first, so back() has a character to look at even for an empty folder, which
// gives "Z:\".
std::string WindowsFolder(const std::string& folder)
{
    std::string path = "Z:" + folder;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.back() != '\\')
        path += '\\';
    return path;
}

// The 64-bit FNV-1a hash, fed eight bytes for each word, lowest byte first. The bytes are taken by
// shifting, so the result does not depend on how the machine stores a word, but it does depend on
// the order in which words are added.
struct Hash
{
    uint64_t value = 0xCBF29CE484222325ull;
    void Add(uint64_t word)
    {
        for (int i = 0; i < 8; ++i) {
            value = (value ^ (word & 0xFF)) * 0x100000001B3ull;
            word >>= 8;
        }
    }
};

// Visits the sides' parts in slot order.
template <class F> void ForEachPart(F&& visit)
{
    // A player with parts in several worlds is visited once for each of them, with the world's
    // index as the third argument. Totals kept per player therefore have to expect repeated calls
    // for one player.
    for (CPlayer* player : GetSessionTables().players)
        if (player)
            for (int32_t w = 0; w < 4; ++w)
                if (CWorldPlayer* part = player->GetWorldPlayer(w))
                    visit(*player, *part, w);
}

// Visits the objects of every sector list, sector by sector and in list order: the order the game keeps them.
template <class F> void ForEachMapObject(F&& visit)
{
    for (int sy = 0; sy < kSectorGridSize; ++sy)
        for (int sx = 0; sx < kSectorGridSize; ++sx)
            if (CObjectArray* list = SectorGrid.Get(sx, sy))
                for (int32_t i = 0; i < list->GetSize(); ++i)
                    if (auto* object = dynamic_cast<CGameObject*>((*list)[i]))
                        visit(*object);
}

int32_t DesignCount(const CPlayer& player)
{
    const CPlayerTechnology* technology = player.GetTechnology();
    if (!technology)
        return 0;
    int32_t count = 0;
    // Walks the list numbers from military to water, both included, so it relies on the design
    // lists between them having consecutive numbers.
    for (int list = CPlayerTechnology::kMilitaryDesigns; list <= CPlayerTechnology::kWaterDesigns; ++list)
        count += int32_t(technology->designLists[list].designs.size());
    return count;
}

// A region as "layer/column,row/label", with "!" for one no longer in the graph.
std::string RegionName(const CPathRegion* region)
{
    if (!region)
        return "none";
    // Layer 0, block column 3, row 5 and label 2 give "0/3,5/2", or "0/3,5/2!" once the region is
    // no longer valid.
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d,%d/%d%s", region->GetLayer(), region->GetBlockColumn(),
                  region->GetBlockRow(), region->label, region->IsValid() ? "" : "!");
    return text;
}

// The active person's plan holds objects of the session: it lets them go before the session ends.
void ForgetActivePerson();

// The side's lists are reached through a pointer to a pointer, and either may be null; both cases
// count as an empty list.
int32_t Count(CObjectArray** list)
{
    return list && *list ? (*list)->GetSize() : 0;
}

} // namespace

// Returns an empty text on success and otherwise the first thing found missing. The files are
// checked before the grids and tables are made and before the semaphore is taken, so after an
// error there is nothing for FinishSkirmishProcess to undo, and it belongs only after a success.
std::string InitSkirmishProcess(const std::string& dataFolder, const std::string& outputFolder)
{
    // Set before the file system is touched, so that lines logged during the folder scan are kept
    // as well.
    plat::SetLogSink(&KeepLogLine);
    CFileSystem& fs = CFileSystem::Global();
    fs.Clear();
    fs.SetOutputFolder(WindowsFolder(outputFolder));
    fs.ScanFolder(WindowsFolder(dataFolder), ">");
    CFileEntry entry;
    if (!fs.FindFile("Levels\\Frontier.mis", entry))
        return "the data folder " + dataFolder + " has no Levels\\Frontier.mis";
    if (!fs.FindFile(std::string("Scripts\\AIPlayers\\") + kComputerScript + ".eco", entry))
        return std::string("the data folder has no computer-player script ") + kComputerScript;
    if (!fs.FindFile(kGameType, entry))
        return std::string("the data folder has no game type ") + kGameType;
    // As the program's start does: the texts the game prints (the autosave's message) come translated.
    if (!LoadLanguages())
        return "the data folder has no language file";
    InitWorldGrids();
    InitSessionTables();
    // Game modes start the tick thread; holding the semaphore keeps its steps out, so this process steps alone.
    FrameSemaphore().Wait(plat::kInfinite);
    return {};
}

void FinishSkirmishProcess()
{
    // The plan's holders still point at session objects, so they are emptied while the session
    // tables exist.
    ForgetActivePerson();
    // Called while the semaphore is still held, so the tick thread gets no step in before this
    // call returns; only then is the semaphore given back, and the tables go last.
    StartGameTickThread(0);
    FrameSemaphore().Release();
    // What the program's shut-down does after its last display pass.
    DoneSessionTables();
    ClearMeshCache();
    DoneWorldGrids();
}

// Starts the Frontier mission with four computer sides and gives each of them the same script. An
// empty text means success. Any other return names the first step that failed and leaves the
// session as it stands at that point.
std::string StartSkirmish(uint32_t seed)
{
    GameStartSettings settings;
    SetGameStartMission(settings, plat::Guid::FromBytes(kFrontierMission), 15, 0, false, false);
    // The sixteen slots are first marked empty and then the first four are filled, so slots 4 to
    // 15 are set explicitly and do not depend on the defaults of the settings.
    for (int32_t slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 0, 0, nullptr, nullptr);
    for (int32_t slot = 0; slot < 4; ++slot)
        SetGameStartSlot(settings, slot, kSlotComputer, kSideRaces[slot], 0,
                         ("Computer " + std::to_string(slot + 1)).c_str(), nullptr);
    // As the set-up screen does: the game type's instance, told at once that it was made.
    CScriptModule* module = CScriptModule::Load(kGameType);
    if (!module)
        return std::string("the game type ") + kGameType + " does not load";
    settings.gameType = CScriptObject::Create(module, nullptr);
    // This function's own reference to the module ends here, ahead of the test for an instance, so
    // success and failure both let it go.
    module->Release();
    if (!settings.gameType)
        return std::string("the game type ") + kGameType + " has no instance";
    settings.gameType->CallEvent(2);
    if (StartMultiplayerGame(settings) != 1)
        return "the Frontier mission did not start";
    // A started mission is not enough: each of the four slots must have a part in world 0 with a
    // computer controller, and the script must load for it. A side without its script would
    // otherwise stand idle and the run would tell little.
    for (int32_t slot = 0; slot < 4; ++slot) {
        CPlayer* player = GetSessionTables().players[slot];
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        CAIPlayer* ai = part ? part->GetController() : nullptr;
        if (!ai || !ai->IsComputerSide())
            return "slot " + std::to_string(slot) + " has no computer player";
        if (ai->LoadScript(kComputerScript) != CAIPlayer::EScriptLoad::Loaded)
            return "slot " + std::to_string(slot) + " did not load its script";
    }
    // Set last, after the start and the script loading, so whatever they drew from the generator
    // has no effect and the first tick begins at exactly this seed. StartOutpost sets its seed
    // before the start instead.
    GameRandomSeed() = seed;
    return {};
}

// Places up to perSide armed units for each of the four sides and returns how many came to stand.
// The sum can be below four times perSide, when a side has no start point or its quarter of the
// map runs out of usable cells.
int32_t AddSkirmishUnits(int32_t perSide)
{
    // Each race's combat design, as the battle frame benchmark fields them.
    static const char* const kDesigns[4] = {"AIRaider # AIGun", "KORRaider # KORGun", "SELRaider # SELGun",
                                            "AIRaider # AIGun"};
    SessionTables& session = GetSessionTables();
    CWorld* world = session.worlds[0];
    if (!world || perSide <= 0)
        return 0;
    // Lines of objects go to the session's current world, which the ticks set only while they run.
    session.currentWorld = world;
    // The right and bottom edges are exclusive, so a world from 0 to 128 is 128 cells wide and its
    // last column is 127.
    const int32_t width = world->right - world->left, height = world->bottom - world->top;
    int32_t placed = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        int32_t startX = 0, startY = 0;
        if (!world->GetStartPoint(slot, startX, startY))
            continue;
        // The side's quarter of the map, walked from the map's corner inwards: the units stand behind their base,
        // away from the others, and leave the base's ground free for its buildings.
        const bool east = startX - world->left >= width / 2, south = startY - world->top >= height / 2;
        // The division rounds down, so in a world 101 cells wide each side walks 50 columns and
        // the middle one belongs to neither. Quarters thus cannot overlap.
        const int32_t halfW = width / 2, halfH = height / 2;
        int32_t count = 0;
        // Ring 0 is the corner cell and ring n adds 2n + 1 cells around it. The rings run to the
        // longer half of the map, and both loops end as soon as the side has its number.
        for (int32_t ring = 0; ring < std::max(halfW, halfH) && count < perSide; ++ring)
            for (int32_t k = 0; k <= 2 * ring && count < perSide; ++k) {
                // The ring's cells: along its row, then up its column.
                const int32_t along = k <= ring ? k : ring, across = k <= ring ? ring : 2 * ring - k;
                // In a quarter that is not square the later rings stick out over the shorter half;
                // those cells are skipped rather than ending the walk.
                if (along >= halfW || across >= halfH)
                    continue;
                // Distances from the corner become map cells here. An eastern side counts back
                // from right - 1, the last column, and a southern one likewise from the last row.
                const int32_t x = east ? world->right - 1 - along : world->left + along;
                const int32_t y = south ? world->bottom - 1 - across : world->top + across;
                // Keeps a square of 21 by 21 cells around the start point clear, since the larger
                // of the two distances must exceed 10.
                if (std::max(std::abs(x - startX), std::abs(y - startY)) <= 10)
                    continue;
                // The object is described in the text form of a map's object line. A western side
                // in slot 0 at cell 5,7 gives "5, 7, 0, 64, 0, 100, 0, 0, -1 AIRaider # AIGun"; an
                // eastern side has 192 where this has 64.
                const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, " +
                                         std::to_string(east ? 192 : 64) + ", " + std::to_string(slot) +
                                         ", 100, 0, 0, -1 " + kDesigns[slot];
                int32_t linkX = 0, linkY = 0, linkLayer = 0;
                // A cell where no object could be made does not count towards perSide, and the
                // walk simply goes on to the next one.
                if (CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer) != nullptr)
                    ++count;
            }
        placed += count;
    }
    return placed;
}

// Starts the Outpost mission with a person in slot 0 and a computer in slot 1. A negative
// startUnits keeps the game type's own choice, and an empty computerScript leaves the setup
// without a script for the computer side. Returns an empty text on success.
std::string StartOutpost(uint32_t seed, const std::string& computerScript, int32_t startUnits)
{
    constexpr uint8_t kOutpostMission[16] = {0x5A, 0x7E, 0x44, 0x4B, 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const char* const gameType = "Scripts\\GameTypes\\Single\\Outposts.eco";
    // The set-up screen's steps from Start on, with the values its boxes hold by default: the game type made and
    // each of its option rows told its state, the player's choice of start units, the mission's flags from the
    // game type's functions 8 and 9, the person in the first slot and the computer in the second with the map's
    // races (1 and 1), and then the screen's own hand-over of the start, the game type and the computer's script.
    CScriptModule* module = CScriptModule::Load(gameType);
    if (!module)
        return std::string("the game type ") + gameType + " does not load";
    CScriptObject* type = CScriptObject::Create(module, nullptr);
    if (!type) {
        module->Release();
        return std::string("the game type ") + gameType + " has no instance";
    }
    type->CallEvent(2);
    // Only rows 4 to 9 that have a handler and report a state of 0 or more are told their state; a
    // negative state means the event is not sent.
    for (uint32_t row = 4; row <= 9; ++row)
        if (module->GetEventHandler(row))
            if (const int32_t current = module->GetCommandState(row, type->GetData()); current >= 0)
                type->CallEvent1(row, uint32_t(current));
    module->Release();
    // Sent after the loop, because the loop may already have told row 5 its default; the caller's
    // choice has to be the later of the two.
    if (startUnits >= 0)
        type->CallEvent1(5, uint32_t(startUnits));
    // Both functions are asked only after the option events, so their answers can take the chosen
    // options into account.
    const int32_t f9 = int32_t(type->CallFunction(9));
    const int32_t f8 = int32_t(type->CallFunction(8));

    GameSetupState& setup = TheGameSetupState();
    // The setup is shared by the whole process, so it is emptied and given fresh settings before
    // anything is filled in. A second start then does not inherit slots or scripts from the first.
    setup.EmptyStart();
    setup.start.settings = GameStartSettings{};
    GameStartSettings& settings = setup.start.settings;
    // An answer of 0 from function 8 puts 15 in the fourth argument and any other answer puts 0;
    // function 9 only matters as zero or not zero.
    SetGameStartMission(settings, plat::Guid::FromBytes(kOutpostMission), 15, f8 == 0 ? 15 : 0, f9 != 0, false);
    for (int32_t slot = 0; slot < 16; ++slot)
        SetGameStartSlot(settings, slot, kSlotEmpty, 1, 0, nullptr, nullptr);
    SetGameStartSlot(settings, 0, 0, 1, 1, "Person", nullptr);
    SetGameStartSlot(settings, 1, kSlotComputer, 1, 0, "Computer", nullptr);
    // From here the setup carries the game type, which is why the later returns do not release it.
    // The early return above, before there was an instance, had only the module to let go.
    setup.start.gameType = type;
    if (!computerScript.empty()) {
        CScriptModule* script = CScriptModule::Load(("Scripts\\AIPlayers\\" + computerScript + ".eco").c_str());
        if (!script)
            return "no computer-player script " + computerScript;
        // Index 1 matches the computer's slot set above; the two have to change together.
        setup.start.computer[1] = CScriptObject::Create(script, nullptr);
        script->Release();
        if (!setup.start.computer[1])
            return "the computer-player script " + computerScript + " has no instance";
    }
    // A skirmish started from the front end draws from the generator as the program left it: 1 in the first game
    // of a program run, since nothing before the game draws from it.
    GameRandomSeed() = seed;
    if (setup.StartBuiltGame() != 1)
        return "the Outpost mission did not start";
    CPlayer* player = GetSessionTables().players[1];
    CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    CAIPlayer* ai = part ? part->GetController() : nullptr;
    if (!ai || !ai->IsComputerSide())
        return "slot 1 has no computer player";
    // A missing script is an error only when one was asked for by name.
    if (!computerScript.empty() && !ai->GetScript())
        return "the computer side did not take its script";
    return {};
}

std::string RestartSkirmish()
{
    // As the game menu's Restart: the start-of-game save, loaded over the running game.
    if (RestartFromStartSave() != 1)
        return "the start of the game did not load";
    return {};
}

// Starts the campaign and accepts it only when world 0 has its mission script, slot 0 has a
// player, and slots 1 to 3 have scripted computer sides. Returns an empty text on success.
std::string StartOutpostCampaign(uint32_t seed)
{
    // The three steps that follow call GameStep directly and not StepSkirmish, so console text
    // printed during them is not collected here.
    StartCampaign("AUR\\CampaignAUR");
    // The mission's script pays the sides and hands the warlords their computer player on its first steps.
    for (int32_t t = 0; t < 3; ++t)
        GameStep(0);
    CWorld* world = GetSessionTables().worlds[0];
    if (!world || !world->missionScript || !GetSessionTables().players[0])
        return "the campaign's first mission did not start";
    // These sides get their controller from the mission's script, not from the start, so testing
    // them before the first steps would fail a campaign that is in order.
    for (int32_t slot = 1; slot <= 3; ++slot) {
        CPlayer* player = GetSessionTables().players[slot];
        CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
        CAIPlayer* ai = part ? part->GetController() : nullptr;
        if (!ai || !ai->IsComputerSide() || !ai->GetScript())
            return "warlord " + std::to_string(slot) + " has no computer player";
    }
    // Set after the opening steps, so those draw from the generator's earlier state and the seed
    // governs what is played from here on.
    GameRandomSeed() = seed;
    return {};
}

// Sends the armed units of slot 0 against the first building in slot 1's list and returns how many
// got the order. It is 0 when the computer has no buildings or the person's side has no unit list.
int32_t RaidComputerBase()
{
    CPlayer* person = GetSessionTables().players[0];
    CPlayer* computer = GetSessionTables().players[1];
    CWorldPlayer* own = person ? person->GetWorldPlayer(0) : nullptr;
    CWorldPlayer* other = computer ? computer->GetWorldPlayer(0) : nullptr;
    CObjectArray* buildings = other ? *other->GetBuildingList() : nullptr;
    CObjectArray* units = own ? *own->GetUnitList() : nullptr;
    if (!buildings || buildings->IsEmpty() || !units)
        return 0;
    auto* target = dynamic_cast<CGameObject*>((*buildings)[0]);
    int32_t sent = 0;
    COrder* attack = COrder::COrderWithCode(8);
    attack->SetTarget(target);
    // The raiders are gathered first and ordered afterwards, so that an order which changes the
    // side's unit list cannot disturb the walk through it. The holders keep hold of the units in
    // between.
    std::vector<CObjectHolder> raiders;
    // A unit counts as armed when its equipment slot 0 holds a weapon; PlayPerson and
    // PrintArmyReport use the same test.
    for (CRefPersistentObject* entry : *units)
        if (auto* unit = dynamic_cast<CActive*>(entry);
            unit && (unit->flags & kGameObjectOnMap) && dynamic_cast<CWeapon*>(unit->GetEquipment(0)))
            raiders.emplace_back(unit);
    for (CObjectHolder& raider : raiders) {
        // One order object serves all raiders. It is released once, after the last of them has
        // received it.
        static_cast<CActive*>(raider.Get())->ExecuteOrder(attack);
        ++sent;
    }
    attack->Release();
    return sent;
}

namespace {

// What the scripted person remembers between calls. The stage only moves forward, one step at a
// time, and a step that cannot be done yet leaves it where it is, to be tried again at the next
// call.
struct ActivePlan
{
    int32_t stage = 0; // 0 refinery to order, 1 refinery rising, 2 factory rising, 3 producing
    int32_t orderedAt = 0;
    CObjectHolder factory;
    std::vector<CObjectHolder> posted; // units sent to the post
    // Counts units posted, not production orders, so armed units the side had from the start are
    // included. It numbers the posts and also limits further production.
    int32_t made = 0;
};

// There is one plan for the process, shared by PlayActivePerson and PlayNewPerson. It lasts until
// ForgetActivePerson replaces it.
ActivePlan& Plan()
{
    static ActivePlan plan;
    return plan;
}

// Assigning a fresh plan drops the holders for the factory and the posted units and puts the stage
// back to 0.
void ForgetActivePerson()
{
    Plan() = ActivePlan{};
}

// Returns the first object in list order that is of the class T, stands on the map and passes the
// test, or null. The test runs last, so it may rely on the other two.
template <class T, class F> T* FindIn(CObjectArray** list, F&& test)
{
    if (!list || !*list)
        return nullptr;
    for (int32_t i = 0; i < (*list)->GetSize(); ++i)
        if (auto* object = dynamic_cast<T*>((**list)[i]); object && (object->flags & kGameObjectOnMap) && test(*object))
            return object;
    return nullptr;
}

// True means that the order was given, not that anything has been built. An unknown name, no
// builder on the map or no free site gives false without side effects on the plan, so the caller
// can just try again later.
bool OrderBuilding(CWorldPlayer& part, const char* name, int32_t from)
{
    const int32_t type = ParDatabase().FindId(name);
    CActive* builder = FirstBuilder(part);
    int32_t x = -1, y = -1;
    // The site search makes a preview object and may test many cells, so it runs only once the
    // type and the builder are known. It covers the rings from the given one up to 15.
    if (type == -1 || !builder || !FreeSiteNearStart(&part, type, from, 16, x, y))
        return false;
    OrderBuild(*builder, type, x, y);
    return true;
}

// Looks for a building of this type on the map while passing over those in work state 19.
// PlayPerson moves on to its next stage only when this finds one.
CBuilding* StandingBuilding(CWorldPlayer& part, const char* name)
{
    const int32_t type = ParDatabase().FindId(name);
    return FindIn<CBuilding>(part.GetBuildingList(),
                             [&](CBuilding& b) { return b.GetTypeId() == type && b.workState != 19; });
}

} // namespace

namespace {

// Makes one move of the plan for the side in slot 0, then posts newly found armed units, and
// returns a line for each thing done. It is meant to be called again and again as the game runs. A
// negative mostUnits sets no limit on production, and a negative enemySlot posts the units around
// the side's own start cell.
std::vector<std::string> PlayPerson(int32_t enemySlot, int32_t mostUnits)
{
    std::vector<std::string> events;
    CPlayer* person = GetSessionTables().players[0];
    CWorldPlayer* part = person ? person->GetWorldPlayer(0) : nullptr;
    if (!part)
        return events;
    ActivePlan& plan = Plan();
    const int32_t tick = int32_t(SkirmishTicksPlayed());
    auto note = [&](const std::string& what) {
        events.push_back("person: " + what + " at tick " + std::to_string(tick));
    };
    switch (plan.stage) {
    case 0:
        // The stage changes only when the order went out, so a refusal is repeated at the next
        // call. The refinery may stand from ring 3 on, the factory below only from ring 5.
        if (OrderBuilding(*part, "AURBRF", 3)) {
            note("refinery ordered");
            plan.stage = 1;
        }
        break;
    case 1:
        if (StandingBuilding(*part, "AURBRF")) {
            note("refinery stands");
            // As a person clicks the harvester onto the field by the base: the nearest resource cell.
            int32_t startX = -1, startY = -1;
            // The masked type word must equal the whole mask: a unit with just some of these bits
            // is not taken. FirstBuilder tests its own mask in the same way.
            auto* harvester = FindIn<CActive>(part->GetUnitList(), [](CGameObject& unit) {
                return (uint32_t(ParDatabase().GetRecordWord(unit.GetTypeId(), 0)) & 0x4C00101u) == 0x4C00101u;
            });
            // Searches squares of growing size from the start cell itself up to 11 cells away.
            // Each square covers the smaller ones again, but those held nothing, so the first hit
            // lies on the nearest ring. Setting found ends all three loops, which means at most
            // one order.
            if (harvester && part->GetController() && part->GetController()->GetStartCell(startX, startY))
                for (int32_t r = 0, found = 0; r < 12 && !found; ++r)
                    for (int32_t dy = -r; dy <= r && !found; ++dy)
                        for (int32_t dx = -r; dx <= r && !found; ++dx)
                            if (DetailGrid.Get(startX + dx, startY + dy) > 0) {
                                COrder* point = COrder::COrderWithCode(13);
                                point->args[0] = uint8_t(startX + dx);
                                point->args[1] = uint8_t(startY + dy);
                                harvester->ExecuteOrder(point);
                                point->Release();
                                found = 1;
                                note("harvester sent to " + std::to_string(startX + dx) + "," +
                                     std::to_string(startY + dy));
                            }
            if (OrderBuilding(*part, "AURBFA", 5)) {
                note("military factory ordered");
                plan.stage = 2;
            }
        }
        break;
    case 2:
        if (CBuilding* factory = StandingBuilding(*part, "AURBFA")) {
            note("military factory stands");
            // Held in the plan so that the last stage can go on using this factory in later calls
            // without searching the building list again.
            plan.factory = CObjectHolder(factory);
            plan.stage = 3;
        }
        break;
    default: {
        // This stage stays with the one factory it was given. When that factory is gone or off the
        // map no more units are ordered, but the posting below still goes on.
        auto* factory = static_cast<CBuilding*>(plan.factory.Get());
        CAIAnalysis* analysis = person->GetAIAnalysis();
        const int32_t design = analysis ? analysis->GetDesign(8, 0) : -1;
        // Work state 0 is required, so a new order waits until the factory has returned to it.
        // There must also be a design and some money, and once plan.made reaches a limit of 4, for
        // example, no further unit is asked for.
        if (factory && (factory->flags & kGameObjectOnMap) && factory->workState == 0 && design != -1 &&
            part->GetMoney() > 0 && (mostUnits < 0 || plan.made < mostUnits)) {
            COrder* produce = COrder::COrderWithCode(261);
            produce->args[0] = 1;
            produce->value = design;
            factory->ExecuteOrder(produce);
            produce->Release();
        }
        break;
    }
    }
    // Each armed unit of the side that is not yet posted drives to the post: four cells from the start cell
    // towards the enemy's, or, with no enemy named, around the headquarters, a unit on each side in turn.
    int32_t startX = -1, startY = -1, enemyX = -1, enemyY = -1;
    CPlayer* enemy = enemySlot >= 0 && enemySlot < 16 ? GetSessionTables().players[enemySlot] : nullptr;
    CWorldPlayer* enemyPart = enemy ? enemy->GetWorldPlayer(0) : nullptr;
    const bool aroundHeadquarters = enemySlot < 0;
    // Nobody is posted while the side's own start cell is unknown. With an enemy slot named, that
    // side must have a start cell too; without one, the first half of the test is enough.
    if (part->GetController() && part->GetController()->GetStartCell(startX, startY) &&
        (aroundHeadquarters ||
         (enemyPart && enemyPart->GetController() && enemyPart->GetController()->GetStartCell(enemyX, enemyY)))) {
        // A start at 20,30 and an enemy at 50,30 give the post 24,30: four cells along each axis
        // on which the two differ. Around the headquarters this value is replaced for each unit in
        // the loop.
        int32_t postX = startX + (enemyX > startX ? 4 : enemyX < startX ? -4 : 0);
        int32_t postY = startY + (enemyY > startY ? 4 : enemyY < startY ? -4 : 0);
        if (CObjectArray** units = part->GetUnitList(); units && *units)
            for (CRefPersistentObject* entry : **units) {
                auto* unit = dynamic_cast<CActive*>(entry);
                if (!unit || !(unit->flags & kGameObjectOnMap) || !dynamic_cast<CWeapon*>(unit->GetEquipment(0)))
                    continue;
                bool known = false;
                // Compares against every unit posted so far. The holders keep those units, so an
                // equal address means the same unit and not a new one in its place.
                for (const CObjectHolder& held : plan.posted)
                    known = known || held.Get() == unit;
                if (known)
                    continue;
                // Noted before the order is given, and not removed later, so a unit is sent to its
                // post once and is left alone afterwards.
                plan.posted.emplace_back(unit);
                ++plan.made;
                if (aroundHeadquarters) {
                    static const int32_t sides[4][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
                    // plan.made has already been raised, so the first unit takes entry 1, four
                    // cells down in y; the second goes left, the third up, the fourth right, and
                    // then it starts over.
                    postX = startX + sides[plan.made % 4][0];
                    postY = startY + sides[plan.made % 4][1];
                }
                COrder* move = COrder::COrderWithCode(7);
                // Spreads the units over a block of 3 by 3 cells around the post, so they are not
                // all sent to one cell. Unit 1 gets the offset 0,-1 and unit 5 gets 1,0; after
                // nine units the offsets repeat.
                move->args[0] = uint8_t(postX + int32_t(plan.made % 3) - 1);
                move->args[1] = uint8_t(postY + int32_t(plan.made / 3 % 3) - 1);
                unit->ExecuteOrder(move);
                move->Release();
                note("unit " + std::to_string(plan.made) + " posted");
            }
    }
    return events;
}

} // namespace

// The person that keeps producing: no limit on units, which go to a post on the side facing the
// named enemy.
std::vector<std::string> PlayActivePerson(int32_t enemySlot)
{
    return PlayPerson(enemySlot, -1);
}

// The cautious person: it stops ordering once four units are posted, and it spreads them around
// its own headquarters.
std::vector<std::string> PlayNewPerson()
{
    return PlayPerson(-1, 4);
}

// Only a result of exactly 0 counts as lost. Without a world or a mission script the answer is
// false.
bool PersonLostMission()
{
    CWorld* world = GetSessionTables().worlds[0];
    return world && world->missionScript && world->missionScript->result == 0;
}

// The alliance has to be mutual: each side's bit must be set in the other's mask of allies. A slot
// outside 0 to 15 or without a player gives false.
bool SidesAllied(int32_t a, int32_t b)
{
    const CPlayer* first = a >= 0 && a < 16 ? GetSessionTables().players[a] : nullptr;
    const CPlayer* second = b >= 0 && b < 16 ? GetSessionTables().players[b] : nullptr;
    return first && second && (first->allies & second->sideMask) && (second->allies & first->sideMask);
}

// Adds up the hit points of a side's units and buildings in world 0, leaving out those off the
// map. An unknown slot or a side without a part gives 0, the same as a side that has lost
// everything.
int32_t SideHitPoints(int32_t slot)
{
    CPlayer* player = slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
    CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    int32_t sum = 0;
    if (part)
        for (CObjectArray** list : {part->GetUnitList(), part->GetBuildingList()})
            if (list && *list)
                for (CRefPersistentObject* entry : **list)
                    if (auto* object = dynamic_cast<CGameObject*>(entry); object && (object->flags & kGameObjectOnMap))
                        sum += object->GetHP();
    return sum;
}

// Counts the units of platoons in the computer side's groups that have the flag 0x10, the one
// PrintArmyReport marks with an A. A side without a controller gives 0.
int32_t UnitsOnAttack(int32_t slot)
{
    CPlayer* player = slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
    CWorldPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
    const CAIPlayer* ai = part ? part->GetController() : nullptr;
    int32_t units = 0;
    if (ai)
        for (const CObjectArray& group : ai->groups)
            for (CRefPersistentObject* entry : group)
                if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && (platoon->platoonFlags & 0x10))
                    units += platoon->GetUnitCount();
    return units;
}

// Plays one tick and then moves any text on the game's console into the list of problems, so that
// messages a player would see on the screen are reported by the test.
void StepSkirmish()
{
    GameStep(0);

    // Reading the whole grid costs more than many a tick: only when something was printed since the last look.
    static uint32_t seenWrites = 0;
    if (TextConsoleWrites() == seenWrites)
        return;
    std::vector<std::string> lines = GetTextConsoleLines();
    bool any = false;
    for (const std::string& line : lines)
        if (!line.empty()) {
            any = true;
            // Locked for one line at a time and not around the console calls: if one of those
            // wrote to the log, KeepLogLine would wait for a lock this thread already holds.
            std::lock_guard guard(problemLock);
            Problems().push_back("console: " + line);
        }
    if (any)
        ClearTextConsole();
    // Read again after the clearing, so that writes made by the clearing itself, if it counts as
    // any, do not cause another full read at the next tick.
    seenWrites = TextConsoleWrites();
}

uint32_t SkirmishTick()
{
    return GetSessionTables().tickCounter;
}

// Turns the session's counter into ticks since the start: 6169 gives 25. The result is unsigned,
// so it has meaning only once a game has set the counter to its starting value.
uint32_t SkirmishTicksPlayed()
{
    // Game modes start the clock here (EnterGameMode), and a saved game keeps it.
    return GetSessionTables().tickCounter - 6144;
}

// Joins the hash of the play state with the random generator's state, since two games that look
// alike but would draw different numbers are not in step. LoadDamagedSaves uses it to tell whether
// a refused load left a trace.
uint64_t SkirmishStateHash()
{
    Hash hash;
    hash.Add(HashPlayState());
    hash.Add(GameRandomSeed());
    return hash.value;
}

// Fills in the hash and returns true only when the raw tick counter divides by 25; otherwise the
// caller's value stays untouched. As the counter starts at 6144, the first such tick is 6150, the
// sixth one played.
bool SkirmishSavedFormHash(uint64_t& hash)
{
    // It writes the worlds' grids each time, many times a tick's cost: now and then.
    if (GetSessionTables().tickCounter % kFullHashPeriod != 0)
        return false;
    hash = HashSessionState();
    return true;
}

// Writes the session as text, one fact group to a line and in a fixed order, so the dumps of two
// runs can be compared line by line. A non-empty bodyFile also receives the raw saved form.
void DumpSkirmishState(std::FILE* out, const std::string& bodyFile)
{
    std::fprintf(out, "tick %u random %u\n", GetSessionTables().tickCounter, GameRandomSeed());
    ForEachPart([&](CPlayer& player, CWorldPlayer& part, int32_t world) {
        std::fprintf(out, "side %d world %d money %d buildings %d units %d platoons %d research %d/%d designs %d\n",
                     player.index, world, part.GetMoney(), Count(part.GetBuildingList()), Count(part.GetUnitList()),
                     Count(part.GetPlatoonList()), player.currentResearch, player.researchCountdown,
                     DesignCount(player));
        // Counters at zero are left out, so a counter that differs from zero in only one of two
        // dumps shows up as an extra line.
        for (int i = 0; i < CPlayerCounters::kWords; ++i)
            if (part.counters.words[i] != 0)
                std::fprintf(out, "side %d world %d counter %d = %d\n", player.index, world, i, part.counters.words[i]);
        if (const CAIPlayer* ai = part.GetController())
            std::fprintf(out, "side %d world %d computer features %08x status %x enemy %d attack %d lists %d %d %d\n",
                         player.index, world, ai->features, ai->status, ai->enemy, ai->attackPeriod,
                         ai->buildList.GetSize(), ai->productionRequests.GetSize(), ai->deferredOrders.GetSize());
    });
    // Numbers the objects in the order they are visited. It is a position in this dump and not an
    // identity, so one object more or less shifts the numbers after it.
    int32_t n = 0;
    ForEachMapObject([&](CGameObject& object) {
        auto* scripted = dynamic_cast<CScriptedActive*>(&object);
        // Whether the object stands in its side's unit list.
        int32_t listed = 0;
        if (CWorldPlayer* part = object.GetPlayer())
            if (CObjectArray** units = part->GetUnitList(); units && *units)
                for (int32_t i = 0; i < (*units)->GetSize(); ++i)
                    listed |= (**units)[i] == &object ? 1 : 0;
        // An object without a side prints side -1, and one that is not a scripted active prints
        // state -1.
        CWorldPlayer* owner = object.GetPlayer();
        std::fprintf(out,
                     "object %d side %d class %x type %d at %d,%d,%d facing %u,%u,%u hp %d shield %d ammo %d "
                     "state %d listed %d\n",
                     n++, owner && owner->GetOwner() ? owner->GetOwner()->index : -1, object.GetClassId(),
                     object.typeId, object.position.x, object.position.y, object.position.z, object.orientation[0],
                     object.orientation[1], object.orientation[2], object.GetHP(), object.GetShield(), object.GetAmmo(),
                     scripted ? scripted->GetState() : -1, listed);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (auto* weapon = dynamic_cast<CWeapon*>(object.GetEquipment(slot)))
                std::fprintf(out, "  weapon %d type %d state %u auto %u flags %x ammunition %d/%d kind %d range %d\n",
                             slot, weapon->typeId, weapon->state, weapon->autoFire, weapon->weaponFlags,
                             weapon->ammunitionType, weapon->ammunition, weapon->Kind(), weapon->GetRange());
        if (auto* building = dynamic_cast<CBuilding*>(&object))
            std::fprintf(out, "  building type %u work %d\n", building->buildingType, building->GetWorkState());
        if (auto* vehicle = dynamic_cast<CVehicle*>(&object))
            std::fprintf(out,
                         "  vehicle flags %x goal %u,%u,%x path %llx saved %llx altitude %llx step %u/%u to %d,%d "
                         "curve %u\n",
                         vehicle->flags, vehicle->goalCellX, vehicle->goalCellY, vehicle->goalFlags,
                         static_cast<unsigned long long>(vehicle->pathQueue),
                         static_cast<unsigned long long>(vehicle->savedPathQueue),
                         static_cast<unsigned long long>(vehicle->altitudeQueue), vehicle->stepTicksLeft,
                         vehicle->stepTicks, vehicle->stepEnd.x, vehicle->stepEnd.y, vehicle->stepCurve);
        if (auto* vehicle = dynamic_cast<CVehicle*>(&object)) {
            std::fprintf(out, "  route goal %u,%u regions", vehicle->routeGoalX, vehicle->routeGoalY);
            for (const CPathRegion* region : vehicle->routeRegions)
                std::fprintf(out, " %s", RegionName(region).c_str());
            std::fprintf(out, "\n");
        }
    });
    // The map's grids, a hash a row of world 0, for finding a grid that a load gives back otherwise.
    if (CWorld* world = GetSessionTables().worlds[0]) {
        // Gives each row its own hash, so a difference is narrowed down to one grid and one y
        // without printing every cell.
        auto rows = [&](const char* name, auto value) {
            for (int32_t y = world->top; y < world->bottom; ++y) {
                Hash row;
                for (int32_t x = world->left; x < world->right; ++x)
                    row.Add(uint64_t(value(x, y)));
                std::fprintf(out, "grid %s row %d %016llx\n", name, y, static_cast<unsigned long long>(row.value));
            }
        };
        rows("height", [](int32_t x, int32_t y) { return HeightGrid.Get(x, y); });
        rows("tunnel", [](int32_t x, int32_t y) { return TunnelGrid.Get(x, y); });
        rows("terrain", [](int32_t x, int32_t y) { return TerrainGrid.Get(x, y); });
        rows("liquid", [](int32_t x, int32_t y) { return LiquidGrid.Get(x, y); });
        rows("detail", [](int32_t x, int32_t y) { return DetailGrid.Get(x, y); });
    }
    // The region graph: the order of each region's links decides between routes of equal cost.
    for (int32_t block = 0; block < kRegionBlockCount; ++block) {
        const CRegionArray& list = GetRegionBlockByIndex(block);
        for (const CPathRegion* region : list) {
            std::fprintf(out, "region %s flags %x centre %d,%d box %d,%d-%d,%d links", RegionName(region).c_str(),
                         region->flags, region->centreX, region->centreY, region->left, region->top, region->right,
                         region->bottom);
            // The link costs are kept in a second array with the same index as the links, so the
            // two are printed as pairs, in their stored order.
            for (int32_t i = 0; i < region->links.GetSize(); ++i)
                std::fprintf(out, " %s:%x", RegionName(region->links[i]).c_str(), region->linkCosts[size_t(i)]);
            std::fprintf(out, "\n");
        }
    }
    // Last: the lines above name what differs, when they can; the saved form itself goes to the body file.
    if (!bodyFile.empty()) {
        void* block = nullptr;
        int32_t size = 0;
        {
            // The archive writes through the stream into block and size. The inner scope closes
            // and destroys it before the block is used, so both values are final when the file is
            // written.
            CArchive archive(new CMemoryStream(&block, &size, kStreamWrite));
            WriteSessionBody(archive);
            archive.Close();
        }
        if (std::FILE* body = std::fopen(bodyFile.c_str(), "wb")) {
            std::fwrite(block, 1, size_t(size), body);
            std::fclose(body);
        }
        // Outside the test for an open file, so the block is given back even when the body file
        // cannot be created.
        std::free(block);
    }
    std::fprintf(out, "saved form %016llx\n", static_cast<unsigned long long>(HashSessionState()));
}

// Hands the generator's state back to the caller, read before the save is made. Passing it to
// LoadSkirmish lets the loaded game go on with the same draws as the game that was saved.
std::string SaveSkirmish(const std::string& name, uint32_t& randomState)
{
    randomState = GameRandomSeed();
    if (SaveGame(name.c_str(), "skirmish", 0) != 1)
        return "the game was not saved as " + name;
    return {};
}

std::string LoadSkirmish(const std::string& name, uint32_t randomState)
{
    CFileSystem& fs = CFileSystem::Global();
    // The save was written after the data folder was scanned, so it is made known to the file
    // system by name before the load looks for it.
    fs.MountFile(fs.GetOutputFolder(), name);
    if (LoadGame(name.c_str(), 0) != 1)
        return "the save " + name + " did not load";
    // Set after the load, so that numbers drawn while loading do not shift the sequence.
    GameRandomSeed() = randomState;
    return {};
}

namespace {

// The body of a save (after its data-file header) as the archive reads it, expanded.
std::vector<uint8_t> ReadSaveBody(const std::string& name)
{
    // Stays empty when the file cannot be opened. The end of the data and a read error both just
    // end the loop, so the caller judges the result by its length.
    std::vector<uint8_t> bytes;
    CVfsFile file;
    if (!file.Open(name.c_str(), kStreamRead))
        return bytes;
    uint8_t byte = 0;
    while (file.ReadByte(byte).GetState() == kStreamOk)
        bytes.push_back(byte);
    return bytes;
}

// Puts a complete new header in front of the given bytes, so the damage lies in the body alone and
// a load gets past the header to meet it. The result is that of closing the file.
bool WriteSaveBody(const std::string& name, const std::vector<uint8_t>& body)
{
    CVfsFile file;
    if (!file.Open(name.c_str(), 0x6000 | kStreamWrite))
        return false;
    plat::Guid guid;
    plat::NewGuid(guid);
    WriteFileHeader(file, &guid, "damaged", kCurrentSaveVersion, true);
    file.Write(body.data(), int32_t(body.size()));
    return file.Close();
}

} // namespace

// Tries shortened and altered copies of a good save on the running game. A damaged save may load
// or be refused, but a refusal must leave the game as it was. Returns the first error, or an empty
// text, and counts the refusals in refused. With zero cuts and fields it only makes and reads back
// the good save.
std::string LoadDamagedSaves(int32_t cuts, int32_t fields, int32_t& refused)
{
    refused = 0;
    const std::string good = "Saves\\damage-good.sav", damaged = "Saves\\damage.sav";
    CFileSystem& fs = CFileSystem::Global();
    if (SaveGame(good.c_str(), "good", 0) != 1)
        return "the running game was not saved";
    fs.MountFile(fs.GetOutputFolder(), good);
    const std::vector<uint8_t> body = ReadSaveBody(good);
    // Also makes sure that the four bytes subtracted for the field offsets below do not go under
    // zero.
    if (body.size() < 64)
        return "the save's body cannot be read";
    const uint32_t random = GameRandomSeed();
    // One trial. It ends with a game to go on from: the untouched one after a refusal, or the good
    // save loaded again after the damaged one got through.
    auto tryLoad = [&](const std::vector<uint8_t>& bytes, const std::string& what) -> std::string {
        if (!WriteSaveBody(damaged, bytes))
            return "cannot write the damaged save (" + what + ")";
        fs.MountFile(fs.GetOutputFolder(), damaged);
        // Taken just before the load, so a difference afterwards can only come from the load
        // itself.
        const uint64_t before = SkirmishStateHash();
        const uint32_t tick = SkirmishTick();
        const int32_t mode = GetSessionTables().gameMode;
        if (LoadGame(damaged.c_str(), 0) == 1) {
            // What went through is played on; the next damage starts from the good game again.
            StepSkirmish();
            if (LoadGame(good.c_str(), 0) != 1)
                return "the good save did not load after " + what;
            GameRandomSeed() = random;
            // Empties the whole list of problems, as messages about a damaged save are expected
            // here. Lines gathered before the trial go with them, so a caller who needs those has
            // to take them first.
            TakeSkirmishProblems();
            return {};
        }
        ++refused;
        TakeSkirmishProblems();
        // The mode and the tick are compared by themselves as well as the hash, which covers the
        // play state and the random state.
        if (GetSessionTables().gameMode != mode || SkirmishTick() != tick || SkirmishStateHash() != before)
            return "a refused load changed the running game: " + what;
        return {};
    };
    for (int32_t i = 0; i < cuts; ++i) {
        // With 4 cuts a body of 1000 bytes is tried at lengths 0, 250, 500 and 750: an empty body
        // is among them, the full length is not.
        const size_t cut = body.size() * size_t(i) / size_t(cuts);
        const std::string error = tryLoad(std::vector<uint8_t>(body.begin(), body.begin() + std::ptrdiff_t(cut)),
                                          "cut at " + std::to_string(cut) + " of " + std::to_string(body.size()));
        if (!error.empty())
            return error;
    }
    // Read as a signed 32-bit number these are -1 and the largest value, two extremes for a count
    // or an index.
    for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu})
        for (int32_t i = 0; i < fields; ++i) {
            std::vector<uint8_t> bytes = body;
            // Spreads the offsets from the first byte to the last place where four bytes fit: 5
            // fields in a body of 1004 bytes give 0, 250, 500, 750 and 1000. The max avoids a
            // division by zero for a single field.
            const size_t at = (body.size() - 4) * size_t(i) / size_t(std::max(fields - 1, 1));
            // Copied bytewise because the offset need not be a multiple of four.
            std::memcpy(&bytes[at], &value, 4);
            const std::string error =
                tryLoad(bytes, "field at " + std::to_string(at) + " set to " + std::to_string(value));
            if (!error.empty())
                return error;
        }
    return {};
}

namespace {

// Hand-overs by side index, and whether each carrier held a container at the last look.
int32_t carriedBySide[16] = {};
// The address serves as a key and is not followed, so an entry for a carrier that no longer exists
// does no harm until the next look drops it.
std::map<const CGameObject*, bool> carrierHeld;

// Visits the container carriers in the sides' unit lists.
template <class F> void ForEachCarrier(F&& visit)
{
    ForEachPart([&](CPlayer& player, CWorldPlayer& part, int32_t) {
        if (CObjectArray** units = part.GetUnitList(); units && *units)
            for (CRefPersistentObject* entry : **units)
                if (auto* carrier = dynamic_cast<CVehicle10C00101*>(entry);
                    carrier && (carrier->flags & kGameObjectOnMap))
                    visit(player, *carrier);
    });
}

} // namespace

// Counts a hand-over when a carrier held a container at the last look and holds none now. Looks of
// held, held, empty, held, empty count two. A container put down and another taken up between two
// looks goes unseen, so it has to be called often.
void NoteSkirmishCarriers()
{
    std::map<const CGameObject*, bool> now;
    ForEachCarrier([&](CPlayer& player, CVehicle10C00101& carrier) {
        const bool held = carrier.IsHolding() != 0;
        const auto before = carrierHeld.find(&carrier);
        // A carrier seen for the first time has no earlier state and cannot count. One that has
        // left the map is not visited, so losing it with its load is no hand-over either.
        if (before != carrierHeld.end() && before->second && !held && player.index >= 0 && player.index < 16)
            ++carriedBySide[player.index];
        now[&carrier] = held;
    });
    // Replaces the old record as a whole, which also forgets carriers that were not met this time.
    carrierHeld.swap(now);
}

// Builds one entry for each part that ForEachPart visits, in its order. Most values come from the
// part, but carriers and carried are kept per player, so a player with parts in two worlds shows
// the same two numbers in both entries.
std::vector<SkirmishSide> SkirmishSides()
{
    std::map<int32_t, int32_t> carriers;
    ForEachCarrier([&](CPlayer& player, CVehicle10C00101&) { ++carriers[player.index]; });
    std::vector<SkirmishSide> sides;
    ForEachPart([&](CPlayer& player, CWorldPlayer& part, int32_t) {
        SkirmishSide side;
        const CPlayerCounters& c = part.counters;
        side.race = player.race;
        side.money = part.GetMoney();
        side.income = c.Word(CPlayerCounters::kMoneyIncome);
        side.spent = c.Word(CPlayerCounters::kMoneySpent);
        side.buildings = Count(part.GetBuildingList());
        side.buildingsPlaced = c.Word(CPlayerCounters::kBuildingsPlaced);
        side.buildingsLost = c.Word(CPlayerCounters::kBuildingsLost);
        side.units = Count(part.GetUnitList());
        side.unitsMade = c.Word(CPlayerCounters::kUnitsRegistered);
        // Removed units are split over three counters, and the loss is their sum.
        side.unitsLost = c.Word(CPlayerCounters::kUnitsRemoved0) + c.Word(CPlayerCounters::kUnitsRemoved1) +
                         c.Word(CPlayerCounters::kUnitsRemoved2);
        side.platoons = Count(part.GetPlatoonList());
        side.researchDone = c.Word(CPlayerCounters::kResearchesFinished);
        side.designs = DesignCount(player);
        // The totals are only summed for the statistics screen: the counters by victim are the live ones.
        for (int32_t victim = 0; victim < 16; ++victim) {
            side.enemyBuildingsDestroyed += c.Word(CPlayerCounters::kBuildingsDestroyed + victim);
            side.enemyUnitsDestroyed += c.Word(CPlayerCounters::kUnitsDestroyed + victim);
        }
        side.carriers = carriers[player.index];
        if (player.index >= 0 && player.index < 16)
            side.carried = carriedBySide[player.index];
        sides.push_back(side);
    });
    return sides;
}

// Objects on the map are counted by class from the sector lists, with entries for objects off the
// map counted apart. The number of instances is the class's own count and not a sum of these, so
// comparing them can show objects that are in no sector list.
SkirmishObjectCount CountSkirmishObjects()
{
    SkirmishObjectCount count;
    ForEachMapObject([&](CGameObject& object) {
        if (!(object.flags & kGameObjectOnMap))
            ++count.offMap;
        else
            ++count.byClass[object.GetClassId()];
    });
    count.instances = CGameObject::InstanceCount();
    return count;
}

// A quick fingerprint of the objects in the sector lists: class, place, hit points and flags, in
// visiting order. Money, counters and the random state are not part of it. It mixes whole words
// and not bytes, so its values cannot be compared with those of Hash.
uint64_t SkirmishStateDigest()
{
    uint64_t digest = 1469598103934665603ull;
    const auto mix = [&](uint64_t value) { digest = (digest ^ value) * 1099511628211ull; };
    ForEachMapObject([&](CGameObject& object) {
        mix(object.GetClassId());
        // Packs the place into one word with x in the low 16 bits, y above it and z from bit 32
        // on; x 1, y 2, z 0 gives 131073.
        mix(uint64_t(object.position.x) | uint64_t(object.position.y) << 16 | uint64_t(object.position.z) << 32);
        mix(uint32_t(object.GetHP()));
        mix(object.flags);
    });
    return digest;
}

void PrintSkirmishReport(std::FILE* out)
{
    const SkirmishObjectCount objects = CountSkirmishObjects();
    std::fprintf(out, "tick %u: %d objects alive, %d sector entries off the map; on the map by class:",
                 SkirmishTicksPlayed(), objects.instances, objects.offMap);
    for (const auto& [classId, n] : objects.byClass)
        std::fprintf(out, " %x:%d", classId, n);
    std::fprintf(out, "\n");
    // Numbers the entries as SkirmishSides returns them, so this is a position in that list and
    // not the player's index.
    int32_t slot = 0;
    for (const SkirmishSide& s : SkirmishSides())
        std::fprintf(out,
                     "  side %d race %d: money %d (income %d, spent %d), buildings %d (placed %d, lost %d), units %d "
                     "(made %d, lost %d), platoons %d, research %d, designs %d, destroyed %d buildings %d units, "
                     "carriers %d (carried %d)\n",
                     slot++, s.race, s.money, s.income, s.spent, s.buildings, s.buildingsPlaced, s.buildingsLost,
                     s.units, s.unitsMade, s.unitsLost, s.platoons, s.researchDone, s.designs,
                     s.enemyBuildingsDestroyed, s.enemyUnitsDestroyed, s.carriers, s.carried);
}

// Prints for each computer side its groups, a platoon as its unit count with an A when flag 0x10
// is set, as in "[ 4A 2 ]". Then it lists, for people's sides too, the armed units on the map.
void PrintArmyReport(std::FILE* out)
{
    ForEachPart([&](CPlayer& player, CWorldPlayer& part, int32_t) {
        if (const CAIPlayer* ai = part.GetController(); ai && ai->IsComputerSide()) {
            std::fprintf(out, "  side %d groups:", player.index);
            for (const CObjectArray& group : ai->groups) {
                std::fprintf(out, " [");
                for (CRefPersistentObject* entry : group)
                    if (auto* platoon = dynamic_cast<CPlatoon*>(entry))
                        std::fprintf(out, " %d%s", platoon->GetUnitCount(), (platoon->platoonFlags & 0x10) ? "A" : "");
                std::fprintf(out, " ]");
            }
            std::fprintf(out, " attack point %d,%d attackers %d requests %d ordered %d\n", ai->attackPoint[0],
                         ai->attackPoint[1], ai->lists[CAIPlayer::kAttackers].GetSize(),
                         ai->productionRequests.GetSize(), ai->orderedProductions.GetSize());
        }
        std::fprintf(out, "  side %d armed:", player.index);
        if (CObjectArray** units = part.GetUnitList(); units && *units)
            for (CRefPersistentObject* entry : **units)
                if (auto* unit = dynamic_cast<CGameObject*>(entry);
                    unit && (unit->flags & kGameObjectOnMap) && dynamic_cast<CWeapon*>(unit->GetEquipment(0)))
                    std::fprintf(out, " %d,%d(%d)", unit->position.x >> 8, unit->position.y >> 8, unit->GetHP());
        std::fprintf(out, "\n");
    });
}

// Swaps the gathered lines out under the lock and leaves an empty list, so each line is handed out
// once and new ones start afresh.
std::vector<std::string> TakeSkirmishProblems()
{
    std::lock_guard guard(problemLock);
    std::vector<std::string> lines;
    lines.swap(Problems());
    return lines;
}
