// The debug console commands and variables for testing and tuning a running game. Those that change the game
// work only in cheat mode, never in a network game: the other machines would lose step.
#include "shell/cheat_switches.h"

#include "buildings/building.h"
#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "gameview/game_view.h"
#include "gameview/game_view_services.h"
#include "gameview/music_player.h"
#include "gameview/placement_view.h"
#include "objects/object_creation.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "shell/saved_game.h"
#include "shell/session_console.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Answers -1 for null as well as for a world that is not in the session's four slots.
int32_t WorldIndexOf(const CWorld* world)
{
    const SessionTables& session = GetSessionTables();
    for (int32_t i = 0; i < 4; ++i)
        if (world && session.worlds[i] == world)
            return i;
    return -1;
}

// Checks the slot before it indexes the table. A bad slot and an empty one both give null, so
// callers need only one test.
CPlayer* PlayerInSlot(int32_t slot)
{
    return slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
}

// Null means either that cheats are not allowed or that there is no current world; the commands
// below refuse in both cases.
CWorld* CheatWorld()
{
    return CheatCommandsAllowed() ? GetSessionTables().currentWorld : nullptr;
}

// The rate keeps its value; the call is there for what SetGameRate does with it.
void InitTimerCommand()
{
    SetGameRate(GameRate.load());
}

// Looks for an add-on building whose link to its host is broken and shows the first one found. It
// changes only the view and the selection, and returns 0 only when there is no current world.
int32_t CheckSubBuildingsCommand()
{
    CWorld* world = GetSessionTables().currentWorld;
    if (!world)
        return 0;
    CBuilding* bad = nullptr;
    // A sector is 4 cells wide. The right and bottom edges lie outside the world, hence the - 1:
    // with right at 96 the last sector is 95 / 4 = 23, where 96 / 4 would step into sector 24.
    for (int32_t sy = world->top / 4; sy <= (world->bottom - 1) / 4 && !bad; ++sy)
        for (int32_t sx = world->left / 4; sx <= (world->right - 1) / 4 && !bad; ++sx)
            ForEachInSector(sx, sy, [&](CGameObject* object) {
                auto* addOn = dynamic_cast<CBuilding*>(object);
                if (!addOn || addOn->buildingType < kSiloAddOn || addOn->buildingType > kSolarAddOn)
                    return true;
                auto* host = dynamic_cast<CBuilding*>(addOn->hostBuilding);
                // The link must hold from both ends: the add-on names a host, and that host lists
                // the add-on.
                if (host && FindObject(host->addOns, addOn) >= 0)
                    return true;
                bad = addOn;
                return false;
            });
    if (!bad) {
        TheConsole().Print("OK... no bad buildings");
        return 1;
    }
    // Positions have 256 units to a cell and the layer above bit 12 of z, so an x of 4736 is cell
    // 18.
    LookAtCell(bad->position.x >> 8, bad->position.y >> 8, bad->position.z >> 13);
    CObjectArray selection;
    AppendObject(selection, bad);
    SelectObjects(selection);
    return 1;
}

// Shows the game as another player. The world in the active pane decides which of the player's
// world parts is used, and everything is looked up before the first change, so a refusal leaves
// the view as it was.
int32_t SwitchToPlayerCommand(int32_t slot)
{
    CPlayer* player = PlayerInSlot(slot);
    int32_t worldIndex = -1;
    if (!CheatCommandsAllowed() || !player || !GetViewPaneWorldIndex(GetActiveViewPane(), worldIndex))
        return 0;
    CWorldPlayer* part = player->GetWorldPlayer(worldIndex);
    if (!part)
        return 0;
    // The selection was made as the former player, so it is dropped before the view changes hands.
    SelectObjects(CObjectArray());
    GetSessionTables().gameView->SetCurrentPlayer(part);
    SetGameViewCurrentPlayer(part);
    WorldMapForgetPlayer();
    WorldMapSetPlayer(player);
    WorldMapRedraw(0, 0, 255, 255, 0, 1);
    return 1;
}

int32_t CreateCommand(const char* text)
{
    return CheatCommandsAllowed() && CreateObjectFromLineV1(text) ? 1 : 0;
}

// Creates one object for a named player in the current world. All checks on the line, the type,
// the player and the cell come before the creation, so a refused line leaves nothing to undo.
int32_t CreateIFFCommand(const char* text)
{
    CWorld* world = CheatWorld();
    ObjectLine line;
    if (!world || !ParseObjectLineWithPlayer(text, line) || line.type.empty())
        return 0;
    const int32_t typeId = ParDatabase().FindId(line.type.c_str());
    if (typeId == -1 || line.player < 0 || line.player > 15)
        return 0;
    CUnitDesign design;
    FillLineDesign(line, typeId, design);
    CPlayer* player = PlayerInSlot(line.player);
    CWorldPlayer* part = player ? player->GetWorldPlayer(WorldIndexOf(world)) : nullptr;
    // The right and bottom edges are exclusive: in a world from 0 to 96, cell 95 is accepted and
    // 96 is not.
    if (!part || line.x < world->left || line.x >= world->right || line.y < world->top || line.y >= world->bottom)
        return 0;
    const CRecordClass* section = ParDatabase().GetRecordClass(typeId);
    // A type without a side is created with no owner, though the line must still name an existing
    // player.
    CGameObject* object = CreateObjectFromDesign(design, section && section->side != 0 ? part : nullptr);
    if (!object)
        return 0;
    if (auto* mapObject = dynamic_cast<CMapObject*>(object)) {
        // Any view layer other than 0 counts as layer 1.
        const int32_t layer = GetCurrentViewLayer() == 0 ? 0 : 1;
        mapObject->MoveToCell(line.x, line.y, layer, uint8_t(line.direction), 1);
    }
    // Gives up this function's hold on the object, so it must stay after the last use.
    object->Release();
    return 1;
}

// Takes the amount, then the slot: "500 3" gives 500 to the player in slot 3, in the current world
// only. Both numbers are required.
int32_t MoneyIFFCommand(const char* text)
{
    CWorld* world = CheatWorld();
    int32_t amount = 0, slot = 0;
    if (!world || !text || std::sscanf(text, "%d %d", &amount, &slot) != 2)
        return 0;
    CPlayer* player = PlayerInSlot(slot);
    CWorldPlayer* part = player ? player->GetWorldPlayer(WorldIndexOf(world)) : nullptr;
    if (!part)
        return 0;
    part->AddIncome(amount, 1);
    return 1;
}

// The comma must directly follow the first number: "30, 40" is read, "30 40" is refused.
int32_t SetWindCommand(const char* text)
{
    CWorld* world = CheatWorld();
    int32_t x = 0, y = 0;
    if (!world || !text || std::sscanf(text, "%d, %d", &x, &y) != 2)
        return 0;
    // The squares are formed as doubles, so large values cannot overflow an int. The fraction is
    // cut off; 30 and 40 give exactly 50.
    const int32_t strength = int32_t(std::sqrt(double(x) * x + double(y) * y));
    world->wind[0] = world->wind[3] = x;
    world->wind[1] = world->wind[4] = y;
    world->wind[2] = world->wind[5] = strength;
    return 1;
}

// Adds to the first wind triple but writes only the second. After SetWind "30, 40", an AddWind of
// "0, 40" leaves 30, 40, 50 in the first and puts 30, 80, 85 in the second. Repeated calls do not
// add up while the first triple stays unchanged.
int32_t AddWindCommand(const char* text)
{
    CWorld* world = CheatWorld();
    int32_t x = 0, y = 0;
    if (!world || !text || std::sscanf(text, "%d, %d", &x, &y) != 2)
        return 0;
    const int32_t tx = world->wind[0] + x, ty = world->wind[1] + y;
    world->wind[3] = tx;
    world->wind[4] = ty;
    world->wind[5] = int32_t(std::sqrt(double(tx) * tx + double(ty) * ty));
    return 1;
}

// The player of the current view, which SwitchToPlayer can change; null when the view has none.
CPlayer* LocalPlayer()
{
    CWorldPlayer* part = GetGameViewCurrentPlayer();
    return part ? part->GetOwner() : nullptr;
}

int32_t EnableResearchCommand(const char* text)
{
    char name[256] = {};
    int32_t on = 0;
    CPlayer* player = CheatCommandsAllowed() ? LocalPlayer() : nullptr;
    // The width 255 leaves room for the closing zero in the buffer. A name ends at the first
    // blank, so one that contains blanks cannot be given.
    if (!player || !text || std::sscanf(text, "%255s %d", name, &on) != 2)
        return 0;
    player->EnableResearch(name, on);
    return 1;
}

int32_t EnableBuildingCommand(const char* text)
{
    char name[256] = {};
    int32_t worldIndex = 0, on = 0;
    CPlayer* player = CheatCommandsAllowed() ? LocalPlayer() : nullptr;
    // The world index comes first, then the name and the switch; all three are required.
    if (!player || !text || std::sscanf(text, "%d %255s %d", &worldIndex, name, &on) != 3)
        return 0;
    player->EnableBuilding(worldIndex, name, on);
    return 1;
}

int32_t EnableUnitsLimitCommand(const char* text)
{
    int32_t on = 0;
    CPlayer* player = CheatCommandsAllowed() ? LocalPlayer() : nullptr;
    if (!player || !text || std::sscanf(text, "%d", &on) != 1)
        return 0;
    player->EnableMilitaryUnitsLimit(on);
    return 1;
}

void ArtefactRespawnDivideCommand(int32_t value)
{
    // Zero is stored as 1, so the divisor cannot become 0.
    ArtefactRespawnDivide() = value == 0 ? 1 : value;
}

void PlayMusicCommand(int32_t on)
{
    SoundPlayMusic(on);
}

// Registration runs while the program's statics are set up. The && chain stops at the first
// failure, leaving the entries after it unregistered. The range of 0 to 15 matches the player
// slots.
const bool debugCommandsRegistered =
    CConsoleEntry::InitCommand("InitTimer", InitTimerCommand).Register() &&
    CConsoleEntry::InitCommandInt("Editor.CheckSubBuildings", CheckSubBuildingsCommand).Register() &&
    CConsoleEntry::InitCommandIntInt("SwitchToPlayer", SwitchToPlayerCommand).SetRange(0, 15).Register() &&
    CConsoleEntry::InitCommandIntInt("AI.local", SwitchToPlayerCommand).SetRange(0, 15).Register() &&
    CConsoleEntry::InitCommandIntString("Create", CreateCommand).Register() &&
    CConsoleEntry::InitCommandIntString("CreateIFF", CreateIFFCommand).Register() &&
    CConsoleEntry::InitCommandIntString("MoneyIFF", MoneyIFFCommand).Register() &&
    CConsoleEntry::InitCommandIntString("world.SetWind", SetWindCommand).Register() &&
    CConsoleEntry::InitCommandIntString("world.AddWind", AddWindCommand).Register() &&
    CConsoleEntry::InitCommandIntString("enableResearch", EnableResearchCommand).Register() &&
    CConsoleEntry::InitCommandIntString("enableBuilding", EnableBuildingCommand).Register() &&
    CConsoleEntry::InitCommandIntString("enableUnitsLimit", EnableUnitsLimitCommand).Register() &&
    CConsoleEntry::InitCommandVoidInt("artefactRespawnDivide", ArtefactRespawnDivideCommand).Register() &&
    CConsoleEntry::InitIntVar("building.resourcesPerContainer", &ResourcesPerContainer()).Register() &&
    CConsoleEntry::InitIntVar("building.moneyPerContainer", &MoneyPerContainer()).Register() &&
    CConsoleEntry::InitCommandVoidInt("playMusic", PlayMusicCommand).Register();

} // namespace

