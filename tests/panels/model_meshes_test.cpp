/*
 * Checks how building types, unit designs, plain types and special items are turned into a set of
 * model slots plus the view record that goes with them. SetUp fills the global parameter database
 * by hand and swaps the mesh loader for one that needs no files, so a slot can be checked by its
 * mesh's name. The tests share one slot array and often fill it twice, because a builder has to
 * deal with what an earlier build left there. TearDown undoes the global changes, so the order of
 * the tests does not matter.
 */
#include "fixtures/panel_fixture.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "panels/model_meshes.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace model_meshes_test {

// Any name loads but "Missing".
CMesh* LoadByName(const char* name)
{
    return std::strcmp(name, "Missing") == 0 ? nullptr : new CMesh(name);
}

class ModelMeshes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CMesh::SetLoader(&LoadByName);
        ParDatabase().Clear();
        ParBuilder par(ParDatabase());
        types = par.AddSection();
        const int32_t views = par.AddSection(7);
        // A decoy at index 0: a builder that ignored the view index would return these nines
        // instead of the record below, which is index 1.
        par.AddViewRecord(views, 9, 9, 9, 9, 9);
        view = par.AddViewRecord(views, 0.25f, 0.5f, 3.0f, 0.75f, 1.25f);
        std::vector<int32_t> building(42, 0);
        building[0] = 0x10101;
        building[3] = 1;
        gun = par.AddRecord(types, "Gun", {0x102, 0, 0, 0});
        turret = par.AddRecord(types, "Turret", {0x102, 0, 0, 0});
        missing = par.AddRecord(types, "Missing", {0x102, 0, 0, 0});
        // Words 35, 37, 39 and 41 feed slots 1 to 4, and -1 leaves a slot empty: Gun in word 35
        // lands in slot 1, Turret in word 39 in slot 3.
        building[35] = gun, building[37] = -1, building[39] = turret, building[41] = -1;
        factory = par.AddRecord(types, "Factory", building);
        chassis = par.AddRecord(types, "Chassis", {0xC00101, 0, 0, 1});
        // A chassis drawn with a model of another name (word 1), as the objects on the map are.
        truck = par.AddRecord(types, "Truck", {0xC00101});
        par.Record(truck).AddText("TruckBody");
        // This fills word 2, so that the next number lands in word 3, the view index, as in
        // Chassis.
        par.Record(truck).AddNumber(0);
        par.Record(truck).AddNumber(1);
        plain = par.AddRecord(types, "", {0, 0, 0});
        par.Record(plain).AddText("Rock"); // word 3 names the model, word 4 the view record
        par.Record(plain).AddNumber(1);
        par.AddSpecialSection({{"NewDesign", 1}, {"", 0}, {"", 0}, {"", views << 16}, {"", views << 16}});
        par.Finish();
        // Must follow Finish, since the sets are read from the completed database.
        ReadViewParameterSets();
    }
    void TearDown() override
    {
        ReleaseModelSlots(slots);
        ParDatabase().Clear();
        ReadViewParameterSets();
        CMesh::SetLoader(&CMesh::LoadMeshFile);
    }
    std::string Name(int32_t slot) const { return slots[slot] != nullptr ? slots[slot]->Name() : "-"; }

    ModelSlots slots = {};
    int32_t types = 0, view = 0, gun = 0, turret = 0, missing = 0, factory = 0, chassis = 0, truck = 0, plain = 0;
};

TEST_F(ModelMeshes, ABuildingTypeShowsItsExtraModelsAndItsViewRecord)
{
    const CTypeRecord* record = BuildTypeMeshes(factory, slots, 1);
    ASSERT_EQ(record, ParDatabase().GetRecord(view));
    const ViewRecordValues v = ReadViewRecord(record);
    EXPECT_FLOAT_EQ(v.x, 0.25f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    EXPECT_FLOAT_EQ(v.beta, 1.25f);
    const char* expected[] = {"Factory", "Gun", "-", "Turret", "-", "-", "-", "-", "-"};
    for (int32_t i = 0; i < kModelSlots; ++i)
        EXPECT_EQ(Name(i), expected[i]) << i;
    // No record: the fixed view values.
    EXPECT_FLOAT_EQ(ReadViewRecord(nullptr).z, 2.0f);
}

TEST_F(ModelMeshes, BuildersReleaseWhatTheSlotsHeld)
{
    BuildTypeMeshes(factory, slots, 1);
    CMesh* body = slots[0];
    // Our own reference keeps the mesh alive, so its count can still be read once the slot has let
    // go.
    body->AddRef();
    BuildTypeMeshes(chassis, slots, 1);
    EXPECT_EQ(body->RefCount(), 1); // only ours is left
    body->Release();
    EXPECT_EQ(Name(0), "Chassis");
    EXPECT_EQ(Name(1), "-");
    ReleaseModelSlots(slots);
    // Nothing stays cached once the last reference is gone.
    EXPECT_EQ(CMesh::CachedCount(), 0u);
}

TEST_F(ModelMeshes, AFailedLoadStopsTheFillAndKeepsTheRest)
{
    BuildTypeMeshes(factory, slots, 1); // slots 1 and 3 hold Gun and Turret
    CUnitDesign design;
    design.chassis = chassis;
    // Place i fills slot 1 + i with its first id and slot 5 + i with its second, one place after
    // another. So Turret and Gun reach slots 1 and 5 before Missing fails at slot 2.
    design.places[0] = {turret, gun};
    design.places[1] = {missing, gun};
    design.places[2] = {gun, -1};
    EXPECT_NE(BuildDesignMeshes(design, slots, 1), nullptr);
    EXPECT_EQ(Name(0), "Chassis");
    EXPECT_EQ(Name(1), "Turret");
    EXPECT_EQ(Name(5), "Gun");
    EXPECT_EQ(Name(2), "-");      // the failed load left it
    EXPECT_EQ(Name(3), "Turret"); // and everything after it
    // Without a chassis there is no view record, yet the old models are still released.
    design.chassis = -1;
    EXPECT_EQ(BuildDesignMeshes(design, slots, 1), nullptr);
    for (int32_t i = 0; i < kModelSlots; ++i)
        EXPECT_EQ(Name(i), "-");
}

TEST_F(ModelMeshes, ATypeWhoseRecordNamesItsModelShowsThatModel)
{
    EXPECT_EQ(BuildTypeMeshes(truck, slots, 1), ParDatabase().GetRecord(view));
    EXPECT_EQ(Name(0), "TruckBody");
    CUnitDesign design;
    design.chassis = truck;
    design.places[0] = {gun, -1};
    BuildDesignMeshes(design, slots, 1);
    EXPECT_EQ(Name(0), "TruckBody");
    EXPECT_EQ(Name(1), "Gun");
}

TEST_F(ModelMeshes, PlainTypesAndItemsTakeTheirModelByName)
{
    // Puts Gun in slot 1 first, so the empty slot below proves that the plain builder clears the
    // extras.
    BuildTypeMeshes(factory, slots, 0);
    EXPECT_EQ(BuildPlainTypeMeshes(plain, slots, 0), ParDatabase().GetRecord(view));
    EXPECT_EQ(Name(0), "Rock");
    EXPECT_EQ(Name(1), "-");
    EXPECT_EQ(BuildItemMeshes(0, slots, 1), ParDatabase().GetRecord(view));
    EXPECT_EQ(Name(0), "NewDesign");
    EXPECT_EQ(BuildItemMeshes(99, slots, 1), nullptr);
}

} // namespace model_meshes_test
