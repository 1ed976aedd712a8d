// A fight on the sample data, as the player should see it: the computer player's gun fires at an enemy, and its
// shot, the flash at its muzzle and the impacts are objects whose models are effect descriptions of the kinds
// that draw them; a destroyed unit leaves a blast and then a scorch on the ground, and the blast throws debris that
// smoulders where it lands.
#include "fixtures/child_process.h"
#include "fixtures/effect_fixture.h"
#include "fixtures/mounted_file.h"
#include "fixtures/weapon_fixture.h"
#include "objectclasses/effect_random.h"
#include "objectclasses/flying_object.h"
#include "objectclasses/missile.h"
#include "objectclasses/weapon.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "platform/file.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_fight_effects_test {

const char* const kEffectModels[] = {"FxLaser",  "FxFlash", "FxExplosion", "FxFlat",
                                     "FxSphere", "FxBlast", "FxScorch",    "FxSmoke"};

// The effect descriptions from the files datakit wrote; every other model a plain mesh, as the suite's own.
CMesh* LoadFightMesh(const char* name)
{
    if (std::string(name).rfind("Fx", 0) == 0)
        return CMesh::LoadMeshFile(name);
    CMesh* mesh = new CMesh(name);
    mesh->word5 = 1u << 24;
    return mesh;
}

struct SeenEffect
{
    int32_t lifetime = 0, lifetimeStart = 0, kind = -1;
    CPoint3 position;
};

class DatakitFight : public WeaponTest
{
protected:
    static void SetUpTestSuite()
    {
        folder = testing::TempDir() + "vantrel_datakit_fight_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "parameters,effects", folder}, {}, folder + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    }

    void SetUp() override
    {
        WeaponTest::SetUp();
        std::vector<uint8_t> par;
        ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", par));
        std::string error;
        ParDatabase().Clear();
        ASSERT_TRUE(ParDatabase().LoadBytes(par.data(), par.size(), &error)) << error;
        ASSERT_TRUE(ParDatabase().BuildNameIndex());
        LoadExperienceTable();
        Allow("AIShell", 5);
        for (const char* model : kEffectModels)
            ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, std::string("Meshes\\") + model + ".aod"));
        for (const char* texture : {"Blast", "Burnt", "Ring", "Shield", "Bolt", "Puff"})
            ASSERT_NO_FATAL_FAILURE(MountCopyOf(folder, std::string("Textures\\Effects\\") + texture + ".tex"));
        CMesh::SetLoader(&LoadFightMesh);
    }
    void TearDown() override
    {
        WeaponTest::TearDown();
        CMesh::ClearMeshCache();
    }

    // The effect description kind of an object's model; -1 when it is not one.
    static int32_t DrawnKind(CGameObject* object)
    {
        auto* effect = dynamic_cast<CEffectObject*>(object->GetMesh());
        return effect != nullptr ? effect->kind : -1;
    }

    // The effects on the map by type name.
    std::map<std::string, SeenEffect> Effects() const
    {
        std::map<std::string, SeenEffect> seen;
        for (CGameObject* object : ObjectsOnMap(0x20401)) {
            auto* effect = dynamic_cast<CFlyingObject*>(object);
            if (effect == nullptr)
                continue;
            const CTypeRecord* record = ParDatabase().GetRecord(effect->GetTypeId());
            seen[record != nullptr ? record->Name() : std::string("?")] = {effect->lifetime, effect->lifetimeStart,
                                                                           DrawnKind(effect), effect->position};
        }
        return seen;
    }

    static inline std::string folder;
};

TEST_F(DatakitFight, AGunShotShowsALaserAFlashAndImpactsThatLast)
{
    CArmedActive* own = PlaceArmed("AIRaider", firstPart, 10, 10);
    CArmedActive* enemy = PlaceArmed("AIRaider", secondPart, 13, 10);
    CWeapon* gun = MountWeapon(own, "AIGun");
    gun->SetTarget(enemy, 1, 0);
    int32_t tick = 0;
    while (Missiles().empty() && ++tick < 60)
        Run({own}, 1);
    ASSERT_EQ(Missiles().size(), 1u) << "the gun fired";
    CMissile* shot = Missiles()[0];
    EXPECT_EQ(DrawnKind(shot), kEffectLaser) << "the shot is drawn as a beam";
    EXPECT_EQ(shot->lifetime, 8) << "and lasts long enough to be seen";
    EXPECT_EQ(shot->lifetimeStart, 8);
    EXPECT_EQ(shot->GetTarget(), enemy);

    std::map<std::string, SeenEffect> effects = Effects();
    ASSERT_EQ(effects.count("GunFlash"), 1u) << "a flash at the muzzle";
    EXPECT_EQ(effects["GunFlash"].kind, kEffectExplosion);
    EXPECT_EQ(effects["GunFlash"].lifetime, 4);
    EXPECT_LE(std::abs(effects["GunFlash"].position.x - own->position.x), 256) << "at the gun";
    // The beam's launch marks the point it aims at: the enemy stands above the ground, so the air entry.
    ASSERT_EQ(effects.count("ShotAir"), 1u);
    EXPECT_EQ(effects["ShotAir"].kind, kEffectExplosion);
    EXPECT_EQ(effects["ShotAir"].lifetime, 10);
    EXPECT_LE(std::abs(effects["ShotAir"].position.x - enemy->position.x), 256) << "at the enemy";

    // The beam's first pulse strikes the enemy and leaves the entry for a struck object on it.
    TickMap(0);
    effects = Effects();
    ASSERT_EQ(effects.count("ShotHit"), 1u);
    EXPECT_EQ(effects["ShotHit"].kind, kEffectExplosion);
    EXPECT_EQ(effects["ShotHit"].lifetimeStart, 14);
    EXPECT_EQ(effects["GunFlash"].lifetime, 3) << "the effects count down with the ticks";
    for (int i = 0; i < 14; ++i)
        TickMap(0);
    EXPECT_TRUE(Missiles().empty()) << "the beam ended";
    effects = Effects();
    for (const char* name : {"GunFlash", "ShotAir", "ShotHit"})
        EXPECT_EQ(effects.count(name), 0u) << name << " is over";
}

TEST_F(DatakitFight, ADestroyedUnitLeavesABlastAndThenAScorch)
{
    CArmedActive* enemy = PlaceArmed("KORRaider", secondPart, 13, 10);
    const CPoint3 where = enemy->position;
    enemy->Kill(0, 0);
    std::map<std::string, SeenEffect> effects = Effects();
    ASSERT_EQ(effects.count("DeathBlast"), 1u);
    EXPECT_EQ(effects["DeathBlast"].kind, kEffectExplosion);
    EXPECT_EQ(effects["DeathBlast"].lifetime, 30);
    EXPECT_EQ(effects["DeathBlast"].position.x, where.x);
    EXPECT_EQ(effects["DeathBlast"].position.y, where.y);
    TickMap(0);
    effects = Effects();
    ASSERT_EQ(effects.count("DeathScorch"), 1u) << "the scorch comes with the blast's first tick";
    EXPECT_EQ(effects["DeathScorch"].kind, kEffectMappedExplosion) << "laid on the ground";
    EXPECT_EQ(effects["DeathScorch"].lifetime, 400);
    for (int i = 0; i < 30; ++i)
        TickMap(0);
    effects = Effects();
    EXPECT_EQ(effects.count("DeathBlast"), 0u);
    EXPECT_EQ(effects.count("DeathScorch"), 1u) << "the scorch outlasts the blast";
}

// Pieces fly off with a drawn spread, land as embers (an entry of their section, drawn), throw two sparks each,
// and the embers leave fumes (drawn again) when they go out.
TEST_F(DatakitFight, TheBlastThrowsDebrisThatSmouldersWhereItLands)
{
    CArmedActive* enemy = PlaceArmed("KORRaider", secondPart, 13, 10);
    const CPoint3 where = enemy->position;
    enemy->Kill(0, 0);
    const uint32_t before = EffectRandomSeed();
    TickMap(0);
    const std::vector<CGameObject*> thrown = ObjectsOnMap(0x40401);
    ASSERT_EQ(thrown.size(), 1u) << "the blast threw a piece as it started";
    EXPECT_NE(EffectRandomSeed(), before) << "its flight was drawn";
    std::map<std::string, int32_t> seen;
    int32_t farthest = 0;
    for (int tick = 0; tick < 400; ++tick) {
        for (CGameObject* object : ObjectsOnMap(0x401)) {
            const CTypeRecord* record = ParDatabase().GetRecord(object->GetTypeId());
            ++seen[record ? record->Name() : "?"];
            if (IsKindOf(object->GetClassId(), 0x40401))
                farthest = std::max(farthest, std::max(std::abs(object->position.x - where.x),
                                                       std::abs(object->position.y - where.y)));
        }
        TickMap(0);
    }
    EXPECT_GT(seen["Debris"], 0);
    EXPECT_GT(seen["Spark"], 0) << "the piece threw sparks where it landed";
    EXPECT_GT(seen["Embers"] + seen["EmbersLow"], 0) << "pieces leave embers";
    EXPECT_GT(seen["Fumes"] + seen["FumesThin"], 0) << "embers leave fumes";
    EXPECT_GE(farthest, 256) << "the pieces fly a cell at least";
    EXPECT_TRUE(ObjectsOnMap(0x40401).empty()) << "every piece came down";
    for (const char* name : {"Embers", "EmbersLow", "Fumes", "FumesThin"}) {
        const CTypeRecord* record = ParDatabase().GetRecord(ParDatabase().FindId(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->Word(22) & 0x10, 0x10) << name << " holds its cell";
    }
}

TEST_F(DatakitFight, EveryRaceSUnitsAndBuildingsLeaveTheBlast)
{
    const int32_t blast = ParDatabase().FindId("DeathBlast");
    ASSERT_NE(blast, -1);
    for (const char* name :
         {"AIRaider", "AIHeavy", "AIHarvester", "AIScout", "AIBuilder", "KORRaider", "KORBuilder", "KORHarvester",
          "SELRaider", "AURUBU1", "KORUBU1", "SELUOB1", "AURBHQ", "KORBPP", "SELBPP"}) {
        const CTypeRecord* record = ParDatabase().GetRecord(ParDatabase().FindId(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->Word(11), blast) << name;
    }
    // Every gun of the designs flashes, and every shot of theirs is a beam with the impacts.
    for (const char* name : {"AIGun", "AIRocket", "KORGun", "KORCannon", "SELGun", "SELSOB1"}) {
        const CTypeRecord* record = ParDatabase().GetRecord(ParDatabase().FindId(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->Word(36), ParDatabase().FindId("GunFlash")) << name;
    }
    for (const char* name : {"AIShell", "AIShell2"}) {
        const CTypeRecord* record = ParDatabase().GetRecord(ParDatabase().FindId(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->Word(35), ParDatabase().FindId("ShotGround")) << name;
        EXPECT_GT(record->Word(28), 0) << name << ": the beam lasts";
    }
}

} // namespace datakit_fight_effects_test

#endif
