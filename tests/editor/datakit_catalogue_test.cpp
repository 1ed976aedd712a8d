// The sample data's editor catalogue: datakit's objdef.txt read against datakit's database fills every list and
// group the editor places from, and the eight surface types have their terrain files.
#include "editor/height_bitmap.h"
#include "editor/object_catalogue.h"
#include "fixtures/child_process.h"
#include "foundation/memory_stream.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "platform/temp_folder.h"
#include "scene/texture/texture_file.h"
#include "scene/texture/texture_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_catalogue_test {

// Carries the database to LookUpSample, whose signature has no room for it. ReadSampleCatalogue
// sets it just before the catalogue is read and clears it right after, so it is null the rest of
// the time.
CParDatabase* sampleDatabase = nullptr;

// Adapts LookUpCatalogueTypeIn to the callback ReadObjectCatalogue takes. It dereferences
// sampleDatabase unchecked, so it may run only while ReadSampleCatalogue has the pointer set.
bool LookUpSample(const std::string& name, CatalogueTypeInfo& info)
{
    return LookUpCatalogueTypeIn(*sampleDatabase, name, info);
}

// Runs datakit's steps into the folder and reads the database it wrote.
void MakeSampleData(TempFolder& scratch, const std::string& folder, const char* steps, CParDatabase& database)
{
    ChildProcess datakit;
    // The steps travel as one comma-separated argument, so a step name may contain a space, as
    // "marker model" does. The log lies beside the data folder, not in it.
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", steps, folder}, {}, scratch / "log"));
    // The child must have ended with exit code 0 before its files are read; on failure its output
    // becomes the test's message.
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/VANTREL.par", bytes));
    std::string error;
    ASSERT_TRUE(database.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
    // Done once the records are loaded, and before the tests look types up by name with FindId.
    ASSERT_TRUE(database.BuildNameIndex());
}

// Makes the sample data the catalogue needs and reads datakit's objdef.txt against its database.
void ReadSampleCatalogue(TempFolder& scratch, const std::string& folder, CParDatabase& database,
                         CObjectCatalogue& catalogue)
{
    // A failed ASSERT leaves only the function it stands in, so each caller wraps the helper in
    // this macro to stop as well. Without it the catalogue would be read against a database that
    // never loaded.
    ASSERT_NO_FATAL_FAILURE(MakeSampleData(scratch, folder, "parameters,levels,editor", database));
    std::vector<uint8_t> text;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Parameters/objdef.txt", text));
    // The pointer must be set before the call, since LookUpSample reads it on each lookup.
    sampleDatabase = &database;
    ReadObjectCatalogue(catalogue, text.data(), text.size(), LookUpSample);
    sampleDatabase = nullptr;
}

TEST(DatakitCatalogue, EveryListAndGroupOfTheCatalogueIsFilled)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    CParDatabase database;
    CObjectCatalogue catalogue;
    ASSERT_NO_FATAL_FAILURE(ReadSampleCatalogue(scratch, folder, database, catalogue));
    std::vector<uint8_t> bytes;

    // Goes by kCatalogueLists, so a list added to the catalogue is checked here too and fails
    // until the sample data fills it.
    for (int32_t list = 0; list < kCatalogueLists; ++list)
        EXPECT_FALSE(catalogue.lists[size_t(list)].empty()) << "list " << list;
    EXPECT_EQ(catalogue.trees[0].count, 1);
    EXPECT_EQ(catalogue.trees[1].count, 1);
    EXPECT_EQ(catalogue.stones[0].names[0], "Ruin 10");
    EXPECT_EQ(catalogue.stones[1].count, 1);
    for (const CatalogueGroup& wrecks : catalogue.wrecks)
        EXPECT_EQ(wrecks.count, 1);
    EXPECT_EQ(catalogue.bridges[0], "BridgeStraight");
    EXPECT_EQ(catalogue.startPointType, database.FindId("StartPoint"));
    EXPECT_EQ(catalogue.markPointType, database.FindId("NumberedPoint"));
    EXPECT_EQ(catalogue.refusedLines, 0);
    // The preview's parts: a building with default parts, and a line with a model carried after "@".
    const auto& aur = catalogue.lists[kListBuildings1];
    EXPECT_NE(std::find(aur.begin(), aur.end(), "AURGunTower # Cannon@Radar"), aur.end());
    const int32_t tower = database.FindId("AURGunTower");
    // The record's word holds a type id, not a name, so the expected value is looked up too and
    // the test survives a renumbering of the types. Word 37 holds -1 instead of an id.
    EXPECT_EQ(database.GetRecordWord(tower, 35), database.FindId("Cannon"));
    EXPECT_EQ(database.GetRecordWord(tower, 37), -1);

    // The files count from 1, teren1.dat to teren8.dat. They only have to be readable here: each
    // read reuses the buffer and nothing looks at the contents.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(plat::ReadWholeFile(folder + "/Terrains/teren" + std::to_string(n) + ".dat", bytes)) << n;
}

// A map for a skirmish or a mission needs each race's base and start units: the lists offer its headquarters,
// the buildings that make its units and money, its working vehicles and an armed one.
TEST(DatakitCatalogue, EachRaceOffersItsBaseAndItsVehicles)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    CParDatabase database;
    CObjectCatalogue catalogue;
    ASSERT_NO_FATAL_FAILURE(ReadSampleCatalogue(scratch, folder, database, catalogue));
    EXPECT_EQ(catalogue.refusedLines, 0);

    struct Race
    {
        std::vector<std::string> buildings, units;
    };
    // Each string is compared with a whole catalogue line, so the spaces around "#" count. The
    // order follows the list constants: the first entry belongs to kListBuildings1 and
    // kListUnits1.
    const Race races[3] = {
        {{"AURBHQ", "AURBPP", "AURBRF", "AURBBA", "AURBFA", "AURBRC"},
         {"AIBuilder # AICrane", "AIHarvester # AIDrill", "AIRaider # AIGun"}},
        {{"KORBHQ", "KORBPP", "KORBMI", "KORBRE", "KORBBA", "KORBFA", "KORBRC"},
         {"KORBuilder", "KORHarvester", "KORRaider # KORGun"}},
        {{"SELBHQ", "SELBPP", "SELBMR", "SELBBF", "SELBRC"}, {"SELRaider # SELGun"}},
    };
    for (int32_t race = 0; race < 3; ++race) {
        // The three races' lists must stay consecutive: race 2 reads kListBuildings1 + 2 and
        // kListUnits1 + 2, and the messages call it race 3.
        const auto& buildings = catalogue.lists[size_t(kListBuildings1 + race)];
        const auto& units = catalogue.lists[size_t(kListUnits1 + race)];
        // Only presence is tested, so the sample data may offer further lines in any order.
        for (const std::string& line : races[race].buildings)
            EXPECT_NE(std::find(buildings.begin(), buildings.end(), line), buildings.end())
                << "race " << race + 1 << " building " << line;
        for (const std::string& line : races[race].units)
            EXPECT_NE(std::find(units.begin(), units.end(), line), units.end())
                << "race " << race + 1 << " unit " << line;
    }
}

TEST(DatakitCatalogue, HeightMapsAreEightBitBitmapsOfTheMapSize)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    ChildProcess datakit;
    // Height maps need neither the database nor the catalogue, so this test runs the one step
    // directly instead of going through MakeSampleData.
    ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "heightmaps", folder}, {}, scratch / "log"));
    ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
    // The names begin with a slash because they are appended straight to the folder; both files
    // lie at its root.
    for (const char* name : {"/hills.bmp", "/ridge.bmp"}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder + name, bytes)) << name;
        HeightBitmap bitmap;
        ASSERT_TRUE(ReadHeightBitmap(bytes.data(), bytes.size(), bitmap)) << name;
        EXPECT_EQ(bitmap.width, 96);
        EXPECT_EQ(bitmap.height, 96);
    }
}

TEST(DatakitCatalogue, TheStartAndNumberedPointsHaveAModelInATextureOfTheirOwn)
{
    TempFolder scratch;
    const std::string folder = scratch / "data";
    CParDatabase database;
    ASSERT_NO_FATAL_FAILURE(MakeSampleData(scratch, folder, "parameters,marker model", database));
    std::vector<uint8_t> bytes;
    for (const char* type : {"StartPoint", "NumberedPoint"}) {
        const auto* record = database.GetRecord(database.FindId(type));
        // Fatal, because the next line dereferences the record.
        ASSERT_NE(record, nullptr) << type;
        ASSERT_NE(record->GetText(1), nullptr) << type;
        EXPECT_STREQ(record->GetText(1), "PointMarker") << type;
    }

    std::vector<uint8_t> model;
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Meshes/PointMarker.aod", model));
    // The string is built from the whole byte range, so a zero byte in the model file does not end
    // the search early.
    EXPECT_NE(std::string(model.begin(), model.end()).find("Texture Marker.tex"), std::string::npos);
    // The mesh only has to be readable; it overwrites the .aod bytes, which are no longer needed.
    EXPECT_TRUE(plat::ReadWholeFile(folder + "/Meshes/PointMarker.msh", model));

    // Its texture is a file of its own, so the lookup never falls back to the default checker board.
    ASSERT_TRUE(plat::ReadWholeFile(folder + "/Textures/Marker.tex", bytes));
    // The stream is given the addresses of these two locals, so they and the bytes must stay in
    // place until the texture has been read.
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    TextureImageArray images;
    int32_t counts[3] = {1, 1, 1};
    ASSERT_TRUE(ReadTextureStream(images, stream, counts));
    // Fatal, so that images[0] below is there to be read.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 32);
}

} // namespace datakit_catalogue_test

#endif
