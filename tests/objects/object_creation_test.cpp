/*
 * Checks how a unit design, meaning a chassis with equipment places, becomes a class id, a default
 * script identity and finally a live unit. The fixture installs a test world and registers the
 * default scripts first, because creating a unit fails when neither its own script nor the default
 * can be loaded. Designs are written by record name, turned into units, and then read back through
 * the unit's equipment, script GUID and name. The tests hold the units they create and release
 * them themselves.
 */
#include "fixtures/object_fixture.h"
#include "fixtures/unit_script_fixture.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "script/script_services.h"
#include "vehicles/vehicle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace object_creation_test {

// The answer depends on the database installed at the time of the call, so ids have to be looked
// up after InstallTestWorld, not kept across it.
int32_t Id(const char* name)
{
    return ParDatabase().FindId(name);
}

// The position in the list is the place number, and nullptr becomes -1, an empty slot. So
// {{"Radar", "Cannon"}, {nullptr, nullptr}, {"Cannon", nullptr}} fills places 0 and 2 and keeps
// place 1 empty between them. Places beyond the list keep what CUnitDesign's constructor gave
// them.
CUnitDesign Design(const char* chassis, std::initializer_list<std::pair<const char*, const char*>> places)
{
    CUnitDesign design;
    design.chassis = Id(chassis);
    int i = 0;
    for (const auto& [equipment, sub] : places) {
        design.places[i].equipment = equipment ? Id(equipment) : -1;
        design.places[i].subEquipment = sub ? Id(sub) : -1;
        ++i;
    }
    return design;
}

// GoogleTest builds a new fixture object for each test, so the fake script host below exists
// before SetUp runs and TearDown deletes it before the registered scripts are cleared.
class Creation : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallTestWorld();
        ClearTestScripts();
        // Both script tables are registered, table 0 by passing true as the last argument.
        // Combinations without a default return false and are skipped, so identity is read only
        // after it has been filled.
        for (int table = 0; table < 2; ++table)
            for (uint32_t classId : {0xC00101u, 0x10C00101u, 0x20C00101u, 0x2C00101u})
                for (bool armed : {false, true})
                    for (bool flying : {false, true}) {
                        uint8_t identity[16];
                        if (GetDefaultUnitScript(classId, armed, flying, identity, table == 0))
                            AddTestScript(identity, ScriptKindForClass(classId, armed, flying));
                    }
    }
    void TearDown() override
    {
        delete scripts;
        ClearTestScripts();
    }

    // Vehicles run their scripts on a fake host; the module loader stays the fixture's.
    FakeUnitScripts* scripts = new FakeUnitScripts(false);
};

// The file GUID of the unit's running script.
std::vector<uint8_t> ScriptOf(CGameObject* unit)
{
    // Zeros stay in place when the unit is not a CScriptedActive, so a unit without a script
    // cannot match a default identity, which starts with 0xEA.
    uint8_t guid[16] = {};
    if (auto* scripted = dynamic_cast<CScriptedActive*>(unit))
        scripted->GetScriptGuid(guid);
    return std::vector<uint8_t>(guid, guid + 16);
}

// The name is copied into the returned string, so the result stays valid after the unit is
// released. An empty result can mean either an empty name or a unit that is not scripted.
std::string NameOf(CGameObject* unit)
{
    auto* scripted = dynamic_cast<CScriptedActive*>(unit);
    return scripted ? scripted->GetName().c_str() : "";
}

TEST_F(Creation, ClassifiesDesignsByTheirEquipment)
{
    // The cases fix how places are weighed. A Cannon as sub-equipment arms the unit when Radar
    // fills the same place, but not when that place has no equipment. The Grabber in place 2 still
    // changes the class although a Cannon comes before it, and the Cannon keeps the unit armed. On
    // the Builder chassis a Cannon changes neither the class nor the armed flag.
    struct Case
    {
        const char* what;
        CUnitDesign design;
        uint32_t classId;
        bool armed;
        bool flying;
    } cases[] = {
        {"bare tank", Design("Tank", {}), 0xC00101, false, false},
        {"armed tank", Design("Tank", {{"Cannon", nullptr}}), 0xC00101, true, false},
        {"radar is no weapon", Design("Tank", {{"Radar", nullptr}, {nullptr, "Cannon"}}), 0xC00101, false, false},
        {"nor is it carried", Design("Tank", {{"Radar", "Radar"}}), 0xC00101, false, false},
        {"weapon kind 2 is no weapon", Design("Tank", {{"Jammer", "Jammer"}}), 0xC00101, false, false},
        {"equipment 0x202 decides the class", Design("Tank", {{"Crane", nullptr}}), 0x20C00101, false, false},
        {"weapon carried on a weapon", Design("Tank", {{"Radar", "Cannon"}}), 0xC00101, true, false},
        {"held equipment wins", Design("Tank", {{"Cannon", nullptr}, {nullptr, nullptr}, {"Grabber", nullptr}}),
         0x10C00101, true, false},
        {"armed flyer", Design("Copter", {{"Cannon", nullptr}}), 0xC00101, true, true},
        {"builder keeps its class", Design("Builder", {{"Cannon", nullptr}}), 0x2C00101, false, false},
    };
    for (const Case& c : cases) {
        // Both start as true, so a case expecting false passes only if ClassifyDesign writes the
        // flag instead of leaving it alone.
        bool armed = true, flying = true;
        EXPECT_EQ(ClassifyDesign(c.design, armed, flying), c.classId) << c.what;
        EXPECT_EQ(armed, c.armed) << c.what;
        EXPECT_EQ(flying, c.flying) << c.what;
    }
}

TEST_F(Creation, DefaultScriptIdentitiesFollowTheirPattern)
{
    uint8_t identity[16];
    // Passing false selects the second table, which shows as 1 in byte 14; byte 15 holds the
    // entry, 8 for an armed flyer. The loop below passes true and therefore expects 0 in byte 14.
    ASSERT_TRUE(GetDefaultUnitScript(0xC00101, true, true, identity, false));
    const uint8_t expected[16] = {0xEA, 0xEA, 0xEA, 0xEA, 0x50, 0x21, 0x50, 0x21, 0, 0, 0, 0, 0, 0, 1, 8};
    EXPECT_EQ(std::memcmp(identity, expected, 16), 0);
    struct Case
    {
        uint32_t classId;
        bool armed, flying;
        int entry;
    } cases[] = {{0xC00101, true, false, 0},   {0xC00101, false, true, 1},   {0x10C00101, false, false, 2},
                 {0x2C00101, false, false, 3}, {0x4C00101, false, false, 4}, {0x20C00101, false, false, 5},
                 {0x8C00101, false, false, 6}, {0x1C00101, false, false, 7}};
    for (const Case& c : cases) {
        ASSERT_TRUE(GetDefaultUnitScript(c.classId, c.armed, c.flying, identity, true));
        EXPECT_EQ(identity[14], 0);
        EXPECT_EQ(identity[15], c.entry) << std::hex << c.classId;
    }
    // Class 0x10101 has no default script, and the caller learns this from the return value.
    EXPECT_FALSE(GetDefaultUnitScript(0x10101, false, false, identity, true));
}

TEST_F(Creation, ObjectOfTypeIsBoundAndCreated)
{
    CGameObject* object = CreateObjectOfType(Id("Crane"), nullptr, true);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), 0x202u);
    EXPECT_EQ(object->GetTypeId(), Id("Crane"));
    // Comparing the masked value with 3 requires both low flag bits; testing for non-zero would
    // accept either one alone.
    EXPECT_EQ(object->flags & 3u, 3u);
    object->Release();

    EXPECT_EQ(CreateObjectOfType(-1, nullptr, true), nullptr);
    EXPECT_EQ(CreateObjectOfType(0x00630000, nullptr, true), nullptr) << "an id outside the database";
    EXPECT_EQ(CreateObjectOfType(Id("Shield1"), nullptr, true), nullptr) << "a data record is no object type";
}

TEST_F(Creation, MissingMeshFailsAndLeavesNothingBehind)
{
    InstallTestWorld("class 1 5\nrecord \"Ghost\"\n" + std::string("word 0x102 \"Meshes\\Missing\" ") +
                     "0 0 0 0 none -1 none -1 none -1 none -1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    // Counted after the new world is installed, so a difference can only come from the failed
    // creation.
    int32_t before = CGameObject::InstanceCount();
    EXPECT_EQ(CreateObjectOfType(Id("Ghost"), nullptr, false), nullptr);
    EXPECT_EQ(CGameObject::InstanceCount(), before);
}

TEST_F(Creation, DesignBecomesAUnitWithEquipmentAndDefaultScript)
{
    CUnitDesign design = Design("Tank", {{"Radar", "Cannon"}, {nullptr, nullptr}, {"Cannon", nullptr}});
    design.number = 7;
    design.shieldGenerator = 0;
    design.name = "Hammer";
    CGameObject* unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr);
    auto* vehicle = dynamic_cast<CVehicle*>(unit);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->GetClassId(), 0xC00101u);
    EXPECT_EQ(vehicle->designNumber, 7);
    ASSERT_NE(vehicle->GetEquipment(0), nullptr);
    EXPECT_EQ(vehicle->GetEquipment(0)->GetTypeId(), Id("Radar"));
    ASSERT_NE(vehicle->GetEquipment(0)->GetEquipment(0), nullptr) << "the sub-equipment is mounted on the radar";
    EXPECT_EQ(vehicle->GetEquipment(0)->GetEquipment(0)->GetTypeId(), Id("Cannon"));
    EXPECT_EQ(vehicle->GetEquipment(1), nullptr);
    EXPECT_EQ(vehicle->GetEquipment(2)->GetTypeId(), Id("Cannon"));
    uint8_t expected[16];
    // The armed entry is expected because of the Cannons, and the first table because the unit was
    // created without an owner.
    GetDefaultUnitScript(0xC00101, true, false, expected, true);
    EXPECT_EQ(ScriptOf(unit), std::vector<uint8_t>(expected, expected + 16));
    EXPECT_EQ(NameOf(unit), "Hammer");
    EXPECT_EQ(scripts->CallKeys(unit).back(), "e3") << "creation ends with the script's start event";

    // The design it is compared with has no number or name, so the round trip must come out equal
    // even though the unit was built with number 7 and the name Hammer.
    CUnitDesign round;
    round.InitFromObject(unit);
    EXPECT_TRUE(round.IsEqual(Design("Tank", {{"Radar", "Cannon"}, {nullptr, nullptr}, {"Cannon", nullptr}})));
    unit->Release();
}

TEST_F(Creation, SecondTableForOtherRaces)
{
    CPlayer owner;
    owner.race = 2;
    // This part lives on the stack and is not entered in owner.worldPlayers, since a player owns
    // the parts listed there. Owner and part must outlive the units that refer to them.
    CWorldPlayer part;
    part.owner = &owner;
    CGameObject* unit = CreateObjectFromDesign(Design("Tank", {}), &part);
    ASSERT_NE(unit, nullptr);
    // Byte 14 is the table chosen by race 2, byte 15 the entry for an unarmed ground unit.
    EXPECT_EQ(ScriptOf(unit)[14], 1);
    EXPECT_EQ(ScriptOf(unit)[15], 1);
    EXPECT_EQ(NameOf(unit), "translateTank") << "a design without number or name shows its type's name";
    unit->Release();

    // A numbered design without a name leaves the unit's name to its registration.
    CUnitDesign numbered = Design("Tank", {});
    numbered.number = 3;
    unit = CreateObjectFromDesign(numbered, &part);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(NameOf(unit), "");
    unit->Release();
}

TEST_F(Creation, DesignScriptMustFitTheUnitsKind)
{
    uint8_t own[16] = {1, 2, 3};
    uint8_t platoonScript[16] = {4, 5, 6};
    // The two scripts differ in kind: 10 is accepted for an unarmed Tank, 11 is not.
    AddTestScript(own, 10);
    AddTestScript(platoonScript, 11);
    CUnitDesign design = Design("Tank", {});
    std::memcpy(design.scriptIdentity, own, 16);
    CGameObject* unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(ScriptOf(unit), std::vector<uint8_t>(own, own + 16));
    unit->Release();

    // A script of another kind, as a design from another player might name, is not loaded.
    std::memcpy(design.scriptIdentity, platoonScript, 16);
    unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr);
    // The refused script starts with 4, so 0xEA here shows that the default took its place.
    EXPECT_EQ(ScriptOf(unit)[0], 0xEA);
    unit->Release();

    // Not installed: the default; default missing too: no unit.
    uint8_t absent[16] = {9};
    std::memcpy(design.scriptIdentity, absent, 16);
    unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr);
    uint8_t unarmedDefault[16];
    GetDefaultUnitScript(0xC00101, false, false, unarmedDefault, true);
    EXPECT_EQ(ScriptOf(unit), std::vector<uint8_t>(unarmedDefault, unarmedDefault + 16));
    unit->Release();
    // This removes the defaults as well, while the design still names the absent script. Creation
    // then has nothing to fall back on and must also destroy whatever it had already built.
    ClearTestScripts();
    int32_t before = CGameObject::InstanceCount();
    EXPECT_EQ(CreateObjectFromDesign(design, nullptr), nullptr);
    EXPECT_EQ(CGameObject::InstanceCount(), before);
}

TEST_F(Creation, DesignsNamingForeignTypesAreRefused)
{
    CUnitDesign design = Design("Tank", {});
    // One unknown equipment id refuses the whole design; the unit is not created with that place
    // left empty.
    design.places[1].equipment = 0x00FF0001;
    EXPECT_EQ(CreateObjectFromDesign(design, nullptr), nullptr);
    design = Design("Tank", {});
    design.chassis = -1;
    EXPECT_EQ(CreateObjectFromDesign(design, nullptr), nullptr);
}

} // namespace
