// The cheat codes of single-player games. The first switches cheat mode on; the others act only while the
// debug commands may (cheat mode, no network game, a game view) and answer 0 otherwise.
#include "shell/cheat_switches.h"

#include "foundation/console_entry.h"
#include "gameview/game_view_services.h"
#include "gameview/placement_view.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/object_lines.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/tech_record.h"
#include "players/area_operations.h"
#include "players/object_list.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "vehicles/platoon.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kAreaRadius = 8;
constexpr int32_t kMineReach = 12;
// Word indexes into a type's record. Their meaning depends on the type: 25 is read as ammunition
// on a weapon and as the shield section on a unit.
constexpr int kWeaponAmmunitionWord = 25;
constexpr int kSapperFullLoadWord = 52;
constexpr int kShieldSectionWord = 25;
constexpr int kShieldTopWord = 26;
constexpr uint32_t kKindPlatoon = 0x20101;
constexpr uint32_t kKindActiveObject = 0x101;

// Null stands for both a closed cheat gate and a missing local player, so commands that start from
// this need no gate test of their own.
CWorldPlayer* LocalPart()
{
    return CheatCommandsAllowed() ? GetGameViewCurrentPlayer() : nullptr;
}

// Folds every nonzero layer to 1, because callers use the result as a shift count and compare it
// with a layer number taken from a height.
int32_t ViewLayer()
{
    return GetCurrentViewLayer() == 0 ? 0 : 1;
}

// The cell the current camera looks at, clamped to the current world; false without a world or a camera.
bool CameraCell(int32_t& x, int32_t& y)
{
    CWorld* world = GetSessionTables().currentWorld;
    const CameraState* camera = GetViewCameraState(-1);
    if (!world || !camera)
        return false;
    // The right and bottom edges are exclusive. In a world whose left is 0 and right is 128, a
    // camera x of 130.6 is cut to 130 and then clamped to 127.
    x = std::clamp<int32_t>(int32_t(camera->x), world->left, world->right - 1);
    y = std::clamp<int32_t>(int32_t(camera->y), world->top, world->bottom - 1);
    return true;
}

// The live objects of the current selection; dead entries are dropped on the way.
void LiveSelection(CObjectArray& live)
{
    // This is a reference, so dropping dead entries changes the player's real selection. The
    // survivors are copied, which lets callers act on them without walking the selection itself.
    CObjectArray& selection = GetCurrentSelection();
    DropDeadObjects(selection);
    for (int32_t i = 0; i < selection.GetSize(); ++i)
        AppendObject(live, selection[i]);
}

// Sets the mode even in a network game or without a game view; those conditions are tested afresh
// by each later command.
int32_t EnableCheats()
{
    CheatMode = 1;
    return 1;
}

int32_t CreateCheat(const char* text)
{
    return CheatCommandsAllowed() && CreateObjectFromLineV1(text) ? 1 : 0;
}

// Fills a weapon to its capacity with the ammunition version that the owner's research makes available (its own
// when none is).
void RefillWeapon(CWeapon& weapon, const CPlayerTechnology* technology)
{
    // -1 covers both an owner without technology and a search that finds nothing; in either case
    // the weapon keeps its present ammunition type.
    const int32_t available = technology ? technology->FindAvailableType(weapon.Word(kWeaponAmmunitionWord)) : -1;
    const int32_t missing = weapon.GetMaxAmmo() - weapon.GetAmmo();
    // A full weapon still passes when a different version is available: with 10 of 10 rounds,
    // AddAmmunition is called with the new type and an amount of 0.
    if (missing > 0 || (available != -1 && available != weapon.ammunitionType))
        weapon.AddAmmunition(available != -1 ? available : weapon.ammunitionType, std::max(missing, 0));
}

// The unit reaches the highest experience level, the repair is finished, disabling ends, the shield is whole,
// every weapon and the weapon mounted on it is full, a vehicle that carries a load of charges has its whole load
// again, and a type with a shield family gets its best generator.
void Refill(CActive& active)
{
    // The level comes first so that GetMaxHP is asked only after the unit has been promoted.
    active.ApplyLevelBonus();
    active.hitPoints = active.GetMaxHP();
    active.EndDisable();
    if (active.hasShield)
        active.shield = active.maxShield;
    const CWorldPlayer* part = active.GetPlayer();
    const CPlayerTechnology* technology = part && part->owner ? part->owner->GetTechnology() : nullptr;
    for (CGameObject* item : active.equipment) {
        if (!item)
            continue;
        // Both tests run for each item: a weapon is refilled, and so is a weapon in its slot 0. An
        // item that is no weapon can still carry one there.
        if (auto* weapon = dynamic_cast<CWeapon*>(item))
            RefillWeapon(*weapon, technology);
        if (auto* mounted = dynamic_cast<CWeapon*>(item->GetEquipment(0)))
            RefillWeapon(*mounted, technology);
    }
    if (auto* sapper = dynamic_cast<CVehicle8C00101*>(&active)) {
        const CRecordField* record = sapper->GetTypeRecord();
        // Without a record the full load counts as 0, so nothing is added. With a full load of 8
        // and 5 on board, the call below adds 3.
        const int32_t full = record ? record->Word(kSapperFullLoadWord) : 0;
        if (full > sapper->load)
            sapper->AddLoad(-1, full - sapper->load);
    }
    // -1 in the section word marks a type without a shield family; the top word is read only past
    // that test.
    if (const CRecordField* record = active.GetTypeRecord(); record && record->Word(kShieldSectionWord) != -1)
        active.UpgradeShieldTo(record->Word(kShieldTopWord));
}

// Selected objects that are not CActive are passed over, and the answer is 1 even when nothing was
// refilled.
int32_t RefillSelection()
{
    if (!CheatCommandsAllowed())
        return 0;
    CObjectArray live;
    LiveSelection(live);
    for (int32_t i = 0; i < live.GetSize(); ++i)
        if (auto* active = dynamic_cast<CActive*>(live[i]))
            Refill(*active);
    return 1;
}

int32_t LayMines()
{
    CWorldPlayer* part = LocalPart();
    CWorld* world = GetSessionTables().currentWorld;
    const int32_t mineType = ParDatabase().FindId("KORMINE");
    int32_t cx = 0, cy = 0;
    // All conditions are settled before the first mine is made, including a type name that the
    // database does not know, which gives -1.
    if (!part || !world || mineType == -1 || !CameraCell(cx, cy))
        return 0;
    const int32_t layer = ViewLayer();
    // The square reaches 12 cells each way, at most 25 by 25 = 625 cells, and is clipped at the
    // world's edges.
    for (int32_t y = std::max(cy - kMineReach, world->top); y <= std::min(cy + kMineReach, world->bottom - 1); ++y)
        for (int32_t x = std::max(cx - kMineReach, world->left); x <= std::min(cx + kMineReach, world->right - 1);
             ++x) {
            // The tested bit is 8 for layer 0 and 16 for layer 1; a cell that already has it gets
            // no mine.
            if (EffectGrid.Get(x, y) & (8 << layer))
                continue;
            auto* mine = new CCellWatcher;
            mine->flags |= kGameObjectInitialized;
            if (mine->InitFromType(mineType)) {
                mine->SetOwner(part);
                mine->MoveToCell(x, y, layer, 0, 1);
            }
            // Gives up this function's reference whether or not the type was accepted, so the
            // pointer must not be used afterwards.
            mine->Release();
        }
    return 1;
}

int32_t AddMoney(int32_t amount)
{
    CWorldPlayer* part = LocalPart();
    if (!part)
        return 0;
    // The amount is passed on unchecked, so a negative number reaches AddIncome as it was typed.
    part->AddIncome(amount, 1);
    return 1;
}

int32_t SetUnitsLimit(const char* text)
{
    CWorldPlayer* part = LocalPart();
    int32_t value = 0;
    // The null test must stand before sscanf. Parsing stops at the first character that does not
    // fit: "50x" sets 50, while text without a leading number changes nothing and answers 0.
    if (!part || !part->GetOwner() || !text || std::sscanf(text, "%d", &value) != 1)
        return 0;
    part->GetOwner()->SetMilitaryUnitsLimit(value);
    return 1;
}

// Common gate for the commands that only store a number; the target stays untouched when cheats
// are not allowed.
int32_t SetSwitch(int32_t& target, int32_t value)
{
    if (!CheatCommandsAllowed())
        return 0;
    target = value;
    return 1;
}

// The typed number is stored as it is, so 0 turns the switch off again.
int32_t InstantAll(int32_t on)
{
    return SetSwitch(InstantResearchAll, on);
}
int32_t InstantHuman(int32_t on)
{
    return SetSwitch(InstantResearchHuman, on);
}
// Takes no argument, and no command here restores the divisor; ResetCheatState puts it back to 1.
int32_t FastResearch()
{
    return SetSwitch(ResearchTimeDivisor, 10);
}
int32_t CheapResearch()
{
    return SetSwitch(ResearchCostDivisor, 10);
}
int32_t ShowEverything()
{
    return SetSwitch(ShowAllObjects, 1);
}

// The area commands act on the surface around the camera cell, whatever layer the view shows.
template <class Operation> int32_t AreaCommand(Operation operation)
{
    CWorldPlayer* part = LocalPart();
    int32_t x = 0, y = 0;
    if (!part || !CameraCell(x, y))
        return 0;
    // The world is looked up from the cell, and a cell without one ends the command before the
    // operation runs.
    CWorld* world = FindWorldAt(x, y);
    if (!world)
        return 0;
    operation(world, *part, x, y);
    return 1;
}

int32_t KillEnemiesAround()
{
    return AreaCommand([](CWorld* world, CWorldPlayer& part, int32_t x, int32_t y) {
        // The mask selects the sides to hit. With friends 0x0003 the inverted value is 0x7FFC:
        // friends are spared, and so is bit 15. The cast drops the upper bits that the inversion
        // sets in a wider integer.
        WorldKillArea(world, uint16_t(~(part.friends | 0x8000)), x, y, 0, kAreaRadius);
    });
}
int32_t KillEverythingAround()
{
    return AreaCommand([](CWorld* world, CWorldPlayer&, int32_t x, int32_t y) {
        // All sixteen bits are set, so the local player's own objects and those of bit 15 are hit
        // too.
        WorldKillArea(world, 0xFFFF, x, y, 0, kAreaRadius);
    });
}
int32_t DamageEnemiesAround()
{
    return AreaCommand([](CWorld* world, CWorldPlayer& part, int32_t x, int32_t y) {
        // Uses the same mask as KillEnemiesAround, but with a damage amount of 50 instead of a
        // kill.
        WorldDamageArea(world, uint16_t(~(part.friends | 0x8000)), x, y, 0, kAreaRadius, 50);
    });
}
int32_t UncoverAround()
{
    return AreaCommand([](CWorld* world, CWorldPlayer& part, int32_t x, int32_t y) {
        // Here the friends mask is not inverted: it names the sides that the area is shown to.
        WorldShowArea(world, part.friends, x, y, 0, kAreaRadius);
    });
}
int32_t CoverAround()
{
    return AreaCommand([](CWorld* world, CWorldPlayer& part, int32_t x, int32_t y) {
        WorldHideArea(world, part.friends, x, y, 0, kAreaRadius);
    });
}

int32_t DestroySelection()
{
    if (!CheatCommandsAllowed())
        return 0;
    // Works on a copy, since kills may alter the selection while the loop runs.
    CObjectArray live;
    LiveSelection(live);
    for (int32_t i = 0; i < live.GetSize(); ++i) {
        auto* object = dynamic_cast<CGameObject*>(live[i]);
        if (!object)
            continue;
        if (auto* platoon = dynamic_cast<CPlatoon*>(object); platoon && IsKindOf(platoon->GetClassId(), kKindPlatoon)) {
            // A unit that will not leave its platoon would keep the loop going: each is destroyed once.
            for (int32_t left = platoon->GetUnitCount(); left > 0 && platoon->GetUnitCount() > 0; --left) {
                // The front member is taken in each round, because a killed unit is expected to
                // leave the platoon and the next one to move up.
                CGameObject* unit = platoon->members[0].unit;
                if (!unit)
                    break;
                // The extra reference keeps the unit valid until Release, even if Kill drops the
                // others.
                unit->AddRef();
                unit->Kill(0, 0);
                unit->Release();
            }
        } else {
            object->Kill(0, 0);
        }
    }
    // Leaves the selection empty, so none of the destroyed objects stays selected.
    SelectObjects(CObjectArray());
    return 1;
}

// Bit 1 or 2 of the visibility byte of the object's cell or of the cells right, below and below-right of it.
bool OnShownCells(const CMapObject& object)
{
    // A cell is 256 position units wide: x = 0x0580 gives cell 5, and cells 5 and 6 are then
    // tested in both rows. One shown cell of the four is enough.
    const int32_t x = object.position.x >> 8, y = object.position.y >> 8;
    return ((CellVisibility.Get(x, y) | CellVisibility.Get(x + 1, y) | CellVisibility.Get(x, y + 1) |
             CellVisibility.Get(x + 1, y + 1)) &
            6) != 0;
}

int32_t DestroyVisibleEnemies()
{
    CWorldPlayer* part = LocalPart();
    CPlayer* local = part ? part->GetOwner() : nullptr;
    if (!local)
        return 0;
    const int32_t layer = ViewLayer();
    int32_t rect[4];
    // The rectangle holds first x, first y, last x and last y; both ends are inclusive, as the
    // loops show.
    GetVisibleSectors(rect);
    // Targets are collected first and killed after the walk, so that kills do not disturb the
    // sector lists while they are being read.
    CObjectArray found;
    for (int32_t sy = rect[1]; sy <= rect[3]; ++sy)
        for (int32_t sx = rect[0]; sx <= rect[2]; ++sx) {
            if (!IsSectorVisible(sx, sy))
                continue;
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                auto* object = dynamic_cast<CMapObject*>(entry);
                CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
                // Seen: in sight of a side of the local player's (the detection mask is what a shadower sets).
                if (object && IsKindOf(object->GetClassId(), kKindActiveObject) &&
                    object->IsVisibleTo(local->sideMask) && owner && owner->GetOwner() &&
                    (owner->GetOwner()->sideMask & local->enemies) && (object->position.z >> 13) == layer &&
                    OnShownCells(*object))
                    AppendObject(found, object);
                return true;
            });
        }
    // The in-play flag is tested again at this point because an earlier kill in this loop may
    // already have taken a later target out of play.
    for (int32_t i = 0; i < found.GetSize(); ++i)
        if (auto* object = dynamic_cast<CGameObject*>(found[i]); object && (object->flags & kGameObjectInPlay))
            object->Kill(0, 0);
    return 1;
}

int32_t UncoverWorld()
{
    CWorldPlayer* part = LocalPart();
    if (!part || !part->GetOwner())
        return 0;
    // Only the layer in view is uncovered, and the world is the local player's own rather than the
    // session's current one.
    part->GetOwner()->UncoverWorld(part->GetWorld(), ViewLayer());
    return 1;
}

int32_t MeteorRain()
{
    // Tests the gate directly instead of using LocalPart, so it needs no local player, only a
    // current world and a camera.
    CWorld* world = CheatCommandsAllowed() ? GetSessionTables().currentWorld : nullptr;
    int32_t x = 0, y = 0;
    if (!world || !CameraCell(x, y))
        return 0;
    world->MeteorRain(x, y, 12, 100, 500, 100, 10, 10, 32, 53);
    return 1;
}

// Initialising this constant registers the commands at program start. The && chain stops at the
// first Register that fails, leaving later ones unregistered. Each Init variant has to match its
// handler's parameter: none, an integer or a text.
const bool cheatCommandsRegistered =
    CConsoleEntry::InitCommandInt("Q_gotta_blink", EnableCheats).Register() &&
    CConsoleEntry::InitCommandIntString("Two_less_thanks", CreateCheat).Register() &&
    CConsoleEntry::InitCommandInt("Y-fog_tank", RefillSelection).Register() &&
    CConsoleEntry::InitCommandInt("Gullwinds", LayMines).Register() &&
    CConsoleEntry::InitCommandIntInt("U_dig_those_maps", AddMoney).Register() &&
    CConsoleEntry::InitCommandIntString("O_miss_bounds", SetUnitsLimit).Register() &&
    CConsoleEntry::InitCommandIntInt("Dorfmann", InstantAll).Register() &&
    CConsoleEntry::InitCommandIntInt("Save_us_quickly??", InstantHuman).Register() &&
    CConsoleEntry::InitCommandInt("Wind_as_constant", FastResearch).Register() &&
    CConsoleEntry::InitCommandInt("Gold_spare_pantries", CheapResearch).Register() &&
    CConsoleEntry::InitCommandInt("Our_sickle_at_Vrem", KillEnemiesAround).Register() &&
    CConsoleEntry::InitCommandInt("Cobbling", KillEverythingAround).Register() &&
    CConsoleEntry::InitCommandInt("ask_her_last_week", DestroySelection).Register() &&
    CConsoleEntry::InitCommandInt("Guten_ta_morgen_bruds", DestroyVisibleEnemies).Register() &&
    CConsoleEntry::InitCommandInt("Wet_road_wet_shoes", DamageEnemiesAround).Register() &&
    CConsoleEntry::InitCommandInt("Hound_nos", UncoverAround).Register() &&
    CConsoleEntry::InitCommandInt("Got_no_sunshine", CoverAround).Register() &&
    CConsoleEntry::InitCommandInt("Ya_all_seeks", ShowEverything).Register() &&
    CConsoleEntry::InitCommandInt("Is_some_riddles", UncoverWorld).Register() &&
    CConsoleEntry::InitCommandInt("Cloudburst", MeteorRain).Register();

} // namespace
