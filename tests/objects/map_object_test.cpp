/*
 * Tests how a map object lives on the grid of sectors: how it is placed, moved, hit, saved,
 * numbered for network play and turned into a wreck. Each test opens a map space, installs a world
 * built from the type records below, creates objects by type name, then drives them and reads back
 * the object's fields and the shared sector grids. The types must be installed before the first
 * object is created, since names resolve through the type database. Sector lists, presence counts,
 * the id table, the tick counter and the effect callback are shared state, so a test undoes what
 * it changes there.
 */
#include "fixtures/active_fixture.h"
#include "fixtures/map_fixture.h"
#include "fixtures/memory_archive.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "net/net_services.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/missile.h"
#include "objectclasses/scatter_effect.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_id_table.h"
#include "objects/par_database.h"
#include "players/player.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace map_object_test {

int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// Map object types: a hut with armour and a damage effect, a rock of full armour, a hall that stands on a
// footprint, a ruin (a passive object), debris (a scatter effect), and things that leave them as wrecks.
std::string MapTypes()
{
    // The numbered pairs set single words of a record. As the tests show, word 8 names the damage
    // effect, 12 the wreck left behind, 14 the hit points and 16 the armour in percent. Names are
    // quoted inside the string, numbers are not. Changing a value here shifts the expected hit
    // points in the tests below.
    std::string s = "class 0 6\n";
    s += "record \"Hut\"\n" + ParTypeWords(0x1, 21, "Meshes\\Hut", {{8, "\"Wreck\""}, {14, "100"}, {16, "20"}});
    // A unit: an active object, placed and moved as a plain map object.
    s += "record \"Rig\"\n" + ParTypeWords(0x101, 31, "Meshes\\Rig", {{14, "100"}});
    s += "record \"Rock\"\n" + ParTypeWords(0x1, 21, "Meshes\\Rock", {{14, "50"}, {16, "100"}});
    s += "record \"Hall\"\n" + ParTypeWords(0x1, 21, "Meshes\\Hall", {{14, "300"}});
    s += "record \"Ruin\"\n" + ParTypeWords(0x201, 24, "Meshes\\Ruin", {{14, "100"}});
    s += "record \"Debris\"\n" + ParTypeWords(0x40401, 38, "Meshes\\Debris", {});
    s += "record \"Shed\"\n" + ParTypeWords(0x1, 21, "Meshes\\Shed", {{12, "\"Ruin\""}, {14, "10"}});
    s += "record \"Cart\"\n" + ParTypeWords(0x1, 21, "Meshes\\Cart", {{12, "\"Debris\""}, {14, "10"}});
    s += "record \"Crate\"\n" + ParTypeWords(0x1, 21, "Meshes\\Crate", {{12, "\"Wreck\""}, {14, "10"}});
    return s;
}

// Hands the creation reference to the caller, which has to Release it. The check is an EXPECT
// because gtest's ASSERT macros work only in functions returning void; after a failure the null
// pointer is still returned.
CMapObject* Make(const char* type)
{
    CMapObject* object = dynamic_cast<CMapObject*>(CreateObjectByType(Id(type)));
    EXPECT_NE(object, nullptr) << type;
    return object;
}

// Counts the filled slots of sectorProxies. Empty slots are null and may lie between filled ones,
// so the whole array is walked.
int ProxyCount(const CMapObject& object)
{
    int count = 0;
    for (CMapObject* proxy : object.sectorProxies)
        count += proxy != nullptr;
    return count;
}

// Reports neutral presence without having a player, which leads to the separate presence slot 15
// checked below.
class CNeutral : public CMapObject
{
public:
    int32_t IsNeutralPresence() override { return 1; }
};

TEST(MapObject, InitialisesFromItsType)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    CMapObject* hut = Make("Hut");
    EXPECT_EQ(hut->GetClassId(), 0x1u);
    EXPECT_EQ(hut->GetHP(), 100);
    EXPECT_EQ(hut->GetMaxHP(), 100);
    EXPECT_EQ(hut->GetVisibilityMask(), 0xFFFF);
    EXPECT_EQ(hut->singleCell, 1);
    EXPECT_EQ(hut->objectId, -1);
    EXPECT_EQ(hut->IsSolid(), 1);
    EXPECT_EQ(hut->IsStructure(), 0);
    // The answer is the object's mask ANDed with the asked one: 0xFFFF & 0x0F0F gives 0x0F0F here,
    // and 0x0003 & 0x0F0F gives 0x0003 below.
    EXPECT_EQ(hut->IsVisibleTo(0x0F0F), 0x0F0F);
    hut->SetVisibilityMask(0x0003);
    EXPECT_EQ(hut->IsVisibleTo(0x0F0F), 0x0003);
    hut->Release();
}

// A sector is 4 by 4 cells, so cell (10, 9) falls in sector (2, 2). Placing an object has three
// effects there: an entry in the sector's list, a count for its side, and the side's bit in the
// sector mask.
TEST(MapObject, RegistersInItsSectorWithItsSidesPresence)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    CPlayer side;
    side.sideMask = 1 << 3;
    CWorldPlayer part;
    part.owner = &side;
    part.index = 3;
    CMapObject* tank = Make("Rig");
    tank->SetPlayer(&part);
    EXPECT_EQ(tank->MoveToCell(10, 9, 0, 64, 1), 1);
    // A cell is 256 units wide and the object stands at its centre, hence the 128.
    EXPECT_EQ(tank->position, (CPoint3{10 * 256 + 128, 9 * 256 + 128, 0}));
    EXPECT_EQ(tank->orientation[0], 64);
    EXPECT_TRUE(tank->flags & kGameObjectOnMap);
    CObjectArray* list = SectorGrid.Get(2, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSize(), 1);
    EXPECT_EQ(SectorPlayerGrid.Get(2, 2).counts[3], 1);
    EXPECT_EQ(SectorMaskGrid.Get(2, 2), 1 << 3);

    // Within the sector the entry and the presence stay.
    EXPECT_EQ(tank->Relocate(11, 8, 0, 0), 1);
    EXPECT_EQ(SectorGrid.Get(2, 2), list);
    EXPECT_EQ(list->GetSize(), 1);
    EXPECT_EQ(SectorPlayerGrid.Get(2, 2).counts[3], 1);

    // Into the next sector: both move.
    tank->Relocate(12, 8, 0, 0);
    // The list of a sector that has lost its last entry is gone altogether, so Get gives null and
    // not an empty array.
    EXPECT_EQ(SectorGrid.Get(2, 2), nullptr);
    ASSERT_NE(SectorGrid.Get(3, 2), nullptr);
    EXPECT_EQ(SectorMaskGrid.Get(2, 2), 0);
    EXPECT_EQ(SectorMaskGrid.Get(3, 2), 1 << 3);
    // The return value is the sector's index, row * 64 + column: sector (3, 2) gives 131. This
    // extra registration raises the count to 2, and RemovePresence below has to take it back so
    // that leaving the map can bring it to 0.
    EXPECT_EQ(tank->RegisterPresence(), 2 * 64 + 3);
    EXPECT_EQ(SectorPlayerGrid.Get(3, 2).counts[3], 2);
    tank->RemovePresence();

    tank->RemoveFromMap(0);
    EXPECT_FALSE(tank->flags & (kGameObjectOnMap | kGameObjectInPlay));
    EXPECT_EQ(SectorGrid.Get(3, 2), nullptr);
    EXPECT_EQ(SectorPlayerGrid.Get(3, 2).counts[3], 0);
    EXPECT_EQ(SectorMaskGrid.Get(3, 2), 0);
    // The sector list has given its reference back, leaving the one from creation.
    EXPECT_EQ(tank->refCount, 1);
    tank->Release();

    CNeutral* neutral = new CNeutral;
    // Type -1 stands for no type record, and the object can still be placed on the map.
    ASSERT_TRUE(neutral->InitFromType(-1));
    neutral->MoveToCell(0, 0, 0, 0, 1);
    // Neutral presence is counted in slot 15, whose mask bit is 1 << 15, or 0x8000.
    EXPECT_EQ(SectorPlayerGrid.Get(0, 0).counts[15], 1);
    EXPECT_EQ(SectorMaskGrid.Get(0, 0), 0x8000);
    neutral->RemoveFromMap(0);
    EXPECT_EQ(SectorMaskGrid.Get(0, 0), 0);
    neutral->Release();
}

TEST(MapObject, FootprintsReachingNeighbourSectorsGetProxies)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    CMapObject* hall = Make("Hall");
    hall->singleCell = 0;
    // Each hex digit is one row of four cells, highest bit leftmost: C is 1100, so two rows of C
    // make 2 by 2. The entry is picked by orientation, 0 using the first and 64 the second.
    hall->mesh->footprint[0] = 0xCC00; // 2 by 2, anchored at its top left
    hall->mesh->footprint[1] = 0x8800; // 1 wide, 2 deep
    // From (3, 3) the 2 by 2 footprint covers cells 3 to 4 both ways. That crosses a sector border
    // on each axis, so it touches sectors (0, 0), (1, 0), (0, 1) and (1, 1); the object itself is
    // listed in the first and needs proxies in the other three.
    hall->MoveToCell(3, 3, 0, 0, 1);
    EXPECT_EQ(ProxyCount(*hall), 3) << "east, south and south-east";
    for (auto [sx, sy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
        CObjectArray* list = SectorGrid.Get(sx, sy);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetSize(), 1);
        auto* proxy = dynamic_cast<CGameObject*>((*list)[0]);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->GetClassId(), 0x80000000u);
        EXPECT_EQ(proxy->GetCarrier(), hall);
        EXPECT_EQ(proxy->holder, hall);
    }
    CMapObject* south = nullptr;
    // Of the three proxies only the southern one lies in sector column 0, so its x position
    // identifies it whatever slot it has.
    for (CMapObject* proxy : hall->sectorProxies)
        if (proxy && SectorOf(proxy->position.x) == 0)
            south = proxy;
    ASSERT_NE(south, nullptr);

    // Turned, it reaches only south: the proxy there stays, the others go.
    hall->Relocate(3, 3, 0, 64);
    EXPECT_EQ(ProxyCount(*hall), 1);
    // The surviving proxy must be the same object, but its slot is not part of the rule.
    EXPECT_EQ(hall->sectorProxies[0] == south || hall->sectorProxies[1] == south || hall->sectorProxies[2] == south,
              true);
    EXPECT_EQ(SectorGrid.Get(1, 0), nullptr);
    EXPECT_EQ(SectorGrid.Get(1, 1), nullptr);
    ASSERT_NE(SectorGrid.Get(0, 1), nullptr);

    // The cell queries find the hall through the proxy of its neighbouring sector.
    hall->SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
    CMapObject* found = nullptr;
    // Cell (3, 4) is in sector (0, 1), where only the proxy is listed. The query still yields the
    // hall itself, with a reference that has to be released.
    GetFirstObjectInCell(3, 4, 0, found);
    EXPECT_EQ(found, hall);
    ReleaseRef(found);

    // Inside one sector it needs none.
    hall->Relocate(1, 1, 0, 0);
    EXPECT_EQ(ProxyCount(*hall), 0);
    // Cells 7 to 8 straddle the next border on both axes, so three proxies are needed again.
    hall->Relocate(7, 7, 0, 0);
    EXPECT_EQ(ProxyCount(*hall), 3);
    hall->RemoveFromMap(0);
    EXPECT_EQ(ProxyCount(*hall), 0);
    for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx)
            EXPECT_EQ(SectorGrid.Get(sx, sy), nullptr);
    hall->Release();
}

// Collects the effect requests. Static storage lets the callback reach the list without capturing
// anything; it outlives a test, so it has to be cleared before use.
std::vector<AttachedEffectRequest>& Effects()
{
    static std::vector<AttachedEffectRequest> effects;
    return effects;
}

TEST(MapObject, DamageCountsArmourAndShowsEffectsAtMostEvery100Ticks)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    Effects().clear();
    SetAttachedEffectMaker([](const AttachedEffectRequest& request) { Effects().push_back(request); });
    CMapObject* hut = Make("Hut");
    hut->MoveToCell(20, 20, 0, 0, 1);
    hut->SetVisibilityMask(0x0011);
    EXPECT_EQ(hut->TakeDamage(hut->position, 0, 10, 0), 0);
    // Armour takes 20 percent off the 10 points, so 8 are lost: 100 - 8 = 92.
    EXPECT_EQ(hut->GetHP(), 92) << "20 percent armour";
    EXPECT_EQ(hut->TakeDamage(hut->position, 0, 10, 1), 0);
    EXPECT_EQ(hut->GetHP(), 82) << "flags bit 0 ignores armour";

    GetSessionTables().tickCounter = 1000;
    hut->SetHitPoints(60);
    hut->TakeDamage(hut->position, 2, 20, 1);
    EXPECT_EQ(hut->GetHP(), 40);
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0].typeId, Id("Wreck"));
    EXPECT_EQ(Effects()[0].visibilityMask, 0x0011);
    EXPECT_EQ(Effects()[0].follow, nullptr) << "a hut is neither a vehicle nor airborne";
    // Exactly 100 ticks after the effect at 1000 is still too soon; at 1101 the gap is 101 and the
    // next one appears. The damage itself is taken in both cases.
    GetSessionTables().tickCounter = 1100;
    hut->TakeDamage(hut->position, 2, 5, 1);
    EXPECT_EQ(Effects().size(), 1u);
    GetSessionTables().tickCounter = 1101;
    hut->TakeDamage(hut->position, -1, 5, 1);
    EXPECT_EQ(Effects().size(), 2u);

    CMapObject* rock = Make("Rock");
    EXPECT_EQ(rock->TakeDamage(rock->position, 0, 1000, 0), 0);
    EXPECT_EQ(rock->GetHP(), 50) << "full armour takes nothing";

    // Destroyed: it leaves play and the map.
    hut->AddRef();
    EXPECT_EQ(hut->TakeDamage(hut->position, 0, 1000, 1), 1);
    EXPECT_EQ(hut->GetHP(), 0);
    EXPECT_FALSE(hut->flags & (kGameObjectInPlay | kGameObjectOnMap));
    EXPECT_EQ(SectorGrid.Get(5, 5), nullptr);
    hut->Release();
    hut->Release();
    rock->Release();
    // The callback and the tick counter are global, so they are put back for the tests that
    // follow.
    SetAttachedEffectMaker(nullptr);
    GetSessionTables().tickCounter = 0;
}

TEST(MapObject, HitsByDamageType)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes() + DamageMissileTypes());
    CMapObject* hut = Make("Hut");
    CMissile* pulse = MakeDamageMissile("Pulse");
    CMissile* laser = MakeDamageMissile("Laser");
    // Starts at a value other than 0 to show that Hit writes the result even when no damage is
    // done.
    int32_t out = 9;
    hut->snow = 5;
    EXPECT_EQ(hut->Hit(pulse, hut->position, 0, 50, 1, &out, 1), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(hut->GetHP(), 100) << "type 12 does not damage map objects";
    EXPECT_EQ(hut->snow, 5);
    hut->Hit(laser, hut->position, 0, 50, 1, &out, 0);
    EXPECT_EQ(hut->snow, 5) << "only a notifying laser melts snow";
    hut->Hit(laser, hut->position, 0, 10, 1, &out, 1);
    EXPECT_EQ(hut->snow, 0);
    // Both laser hits count in full, without armour: 100 - 50 - 10 = 40. The hit that did not
    // notify therefore still did its damage.
    EXPECT_EQ(hut->GetHP(), 40);
    EXPECT_EQ(hut->HitByLaserWall(10), 0);
    // The laser wall does respect armour: 10 less 20 percent is 8, and 40 - 8 = 32.
    EXPECT_EQ(hut->GetHP(), 32);
    laser->Release();
    pulse->Release();
    hut->Release();
}

// Argument 0 follows the scene counter and 1 the sound counter, each on its own. An object and its
// proxies share one answer per pass, so something listed in several sectors is handled once,
// whichever entry is met first.
TEST(MapObject, VisitOnceAnswersOncePerPass)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    uint32_t scenePass = 5, soundPass = 9;
    // The counters are read through these pointers at each visit, which is why raising scenePass
    // below starts a new pass. They point at locals and must be cleared before the test returns.
    SetViewCounters(&scenePass, &soundPass);
    CMapObject* hall = Make("Hall");
    hall->singleCell = 0;
    hall->mesh->footprint[0] = 0xCC00;
    hall->MoveToCell(3, 3, 0, 0, 1);
    CMapObject* proxy = hall->sectorProxies[0];
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(hall->VisitOnce(0), hall);
    EXPECT_EQ(proxy->VisitOnce(0), nullptr) << "the proxy answers for its holder, already visited";
    EXPECT_EQ(proxy->VisitOnce(1), hall);
    EXPECT_EQ(hall->VisitOnce(1), nullptr);
    scenePass = 6;
    EXPECT_EQ(proxy->VisitOnce(0), hall);
    EXPECT_EQ(hall->VisitOnce(0), nullptr);
    hall->RemoveFromMap(0);
    hall->Release();
    SetViewCounters(nullptr, nullptr);
}

TEST(MapObject, NetworkGamesNumberTheirObjects)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    CMapObject* hut = Make("Hut");
    hut->MoveToCell(1, 1, 0, 0, 1);
    EXPECT_EQ(hut->objectId, -1) << "no session, no id";
    hut->RemoveFromMap(1);

    NetSessionFlags = kNetGameOpen;
    ResetObjectIds();
    // Ids are given on placing, not on creation: the rock exists before the hut is placed, yet the
    // hut gets 1.
    CMapObject* rock = Make("Rock");
    hut->MoveToCell(1, 1, 0, 0, 1);
    rock->MoveToCell(2, 1, 0, 0, 1);
    EXPECT_EQ(hut->objectId, 1);
    EXPECT_EQ(rock->objectId, 2);
    EXPECT_EQ(FindObjectById(2), rock);
    EXPECT_EQ(ObjectIdTableCount(), 2);
    EXPECT_EQ(rock->refCount, 3) << "the creator, the sector list and the table";

    // Removal with 1 takes the hut out of the table but leaves its id on the object, so placing it
    // again restores the same entry and uses up no new number.
    hut->RemoveFromMap(1);
    EXPECT_EQ(FindObjectById(1), nullptr);
    hut->MoveToCell(5, 5, 0, 0, 1);
    EXPECT_EQ(hut->objectId, 1) << "placed again under its id";
    EXPECT_EQ(FindObjectById(1), hut);

    // Proxies take no ids.
    CMapObject* hall = Make("Hall");
    hall->singleCell = 0;
    hall->mesh->footprint[0] = 0xCC00;
    hall->MoveToCell(3, 3, 0, 0, 1);
    // Hut, rock and hall make three entries. The hall's three proxies add none, and the next free
    // id is 4.
    EXPECT_EQ(ObjectIdTableCount(), 3);
    EXPECT_EQ(NextObjectId(), 4);

    hut->RemoveFromMap(0);
    rock->RemoveFromMap(0);
    hall->RemoveFromMap(0);
    EXPECT_EQ(ObjectIdTableCount(), 0);
    ResetObjectIds();
    EXPECT_EQ(NextObjectId(), 1);
    hut->Release();
    rock->Release();
    hall->Release();
}

TEST(MapObject, SavesAndLoadsItsFields)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());
    CMapObject* hut = Make("Hut");
    hut->SetHitPoints(70);
    hut->viewStamps[0] = 11;
    hut->viewStamps[1] = 12;
    hut->SetVisibilityMask(0x00F0);
    hut->lastDamageEffectTick = 999;
    hut->snow = 3;
    // Set by hand so that the -1 after loading shows the id was left out and not merely unset.
    hut->objectId = 44;
    MemoryArchive memory;
    memory.Writer().WriteObject(hut);
    CArchive& in = memory.Reader();
    CMapObject* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(loaded->GetHP(), 70);
    EXPECT_EQ(loaded->GetMaxHP(), 100);
    EXPECT_EQ(loaded->viewStamps[1], 12u);
    EXPECT_EQ(loaded->singleCell, 1);
    EXPECT_EQ(loaded->GetVisibilityMask(), 0x00F0);
    EXPECT_EQ(loaded->lastDamageEffectTick, 999u);
    EXPECT_EQ(loaded->snow, 3);
    EXPECT_EQ(loaded->objectId, -1) << "ids are not saved";
    loaded->Release();
    hut->Release();

    // A footprint object brings its proxies along, each held by the object.
    CMapObject* hall = Make("Hall");
    hall->singleCell = 0;
    hall->mesh->footprint[0] = 0xCC00;
    hall->MoveToCell(3, 3, 0, 0, 1);
    MemoryArchive withProxies;
    withProxies.Writer().WriteObject(hall);
    CArchive& back = withProxies.Reader();
    CMapObject* copy = nullptr;
    back.ReadObjectAs(copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ProxyCount(*copy), 3);
    // Each proxy has the copy's reference alone: the saved counts (which include the sector lists' references)
    // are not taken.
    for (CMapObject* proxy : copy->sectorProxies)
        if (proxy) {
            EXPECT_EQ(proxy->holder, copy);
            EXPECT_EQ(proxy->refCount, 1);
        }
    // Once the proxies are gone only the test's reference is left, so the Release below is the
    // last one.
    copy->DropSectorProxies();
    EXPECT_EQ(copy->refCount, 1) << "the test's reference";
    copy->Release();
    hall->RemoveFromMap(0);
    hall->Release();
}

TEST(MapObject, WrecksTakeTheVisibilityAndArePlacedByTheirKind)
{
    ScopedMapSpace map;
    InstallTestWorld(MapTypes());

    // A passive wreck stands on the cell under the place and takes the damage.
    CMapObject* shed = Make("Shed");
    shed->MoveToCell(30, 40, 0, 64, 1);
    shed->SetVisibilityMask(0x0005);
    CMapObject* ruin = dynamic_cast<CMapObject*>(shed->SpawnWreck(30, 1));
    ASSERT_NE(ruin, nullptr);
    EXPECT_EQ(ruin->GetVisibilityMask(), 0x0005);
    EXPECT_TRUE(ruin->flags & kGameObjectOnMap);
    EXPECT_EQ(ruin->position, (CPoint3{30 * 256 + 128, 40 * 256 + 128, 2048})) << "on the ground";
    EXPECT_EQ(ruin->orientation[0], 64);
    // The 30 points of damage passed to SpawnWreck come off the ruin's own 100.
    EXPECT_EQ(ruin->GetHP(), 70);
    CMapObject* whole = dynamic_cast<CMapObject*>(shed->SpawnWreck(0, 1));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetHP(), 100) << "no damage, no loss";

    // A scatter piece is thrown from the place: placed there, its flight set up.
    CMapObject* cart = Make("Cart");
    cart->MoveToCell(31, 40, 0, 0, 1);
    // Moves the cart off its cell centre, so the check below can tell the exact place from the
    // centre a passive wreck is put on.
    cart->position.x += 17;
    auto* debris = dynamic_cast<CScatterEffect*>(cart->SpawnWreck(0, 0));
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->position, cart->position);
    EXPECT_TRUE(debris->flags & kGameObjectOnMap);
    // With the divisor taken as 1 this is 384 + 1 = 385 ticks.
    EXPECT_EQ(debris->groundTicks, 384 / 1 + 1) << "a spread divisor of 0 counts as 1";
    shed->Release();
    cart->Release();
}

} // namespace
