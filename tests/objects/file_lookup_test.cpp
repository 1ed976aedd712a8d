/*
 * Mounts small data files in the global file system and checks how parameter databases and unit
 * scripts are found by name, identity and kind. AddFile writes a header and an empty module, and
 * the lookups then work from the tag, identity and title in that header. The file system is shared
 * by the whole process, so the fixture clears it before and after each test.
 */
#include "fixtures/mounted_file.h"
#include "fixtures/object_fixture.h"
#include "foundation/data_file_header.h"
#include "foundation/file_system.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "script/module_builder.h"
#include "script/script_services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace file_lookup_test {

// Writes a data file with a header carrying the tag, identity and title, and mounts it in the global file
// system under its name.
void AddFile(const char* name, uint32_t tag, const uint8_t* identity, const char* title = "")
{
    DataFileHeader header;
    header.title = title;
    header.tag = tag;
    // Without an identity the header keeps its default guid, and the flags below record that none
    // is present.
    if (identity)
        header.guid = plat::Guid::FromBytes(identity);
    // The flags are worked out from the title, tag and identity, so they have to be computed after
    // those are set and before the header is encoded.
    header.flags = MakeHeaderFlags(false, false, header.title, tag, identity != nullptr);
    std::vector<uint8_t> bytes = EncodeDataFileHeader(header);
    // The body is a module with nothing in it, so script loaders can read the file as a real module.
    CScriptImage body;
    body.instanceSize = 8;
    std::vector<uint8_t> eco = CModuleBuilder::WriteEco(body);
    bytes.insert(bytes.end(), eco.begin(), eco.end());
    MountTestFile(name, bytes);
}

class FileLookup : public testing::Test
{
protected:
    void SetUp() override { CFileSystem::Global().Clear(); }
    void TearDown() override { CFileSystem::Global().Clear(); }
};

TEST_F(FileLookup, ParFileInfoFindsTheDatabaseWithOrWithoutItsExtension)
{
    const uint8_t identity[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    AddFile("Parameters\\VANTREL.par", 0x52415000, identity);
    // The folder and the extension are added when they are left out, and the case of the letters
    // does not matter.
    for (const char* name : {"VANTREL", "VANTREL.par", "vantrel.PAR"}) {
        uint8_t guid[16] = {};
        uint32_t tag = 0;
        EXPECT_TRUE(GetParFileInfo(name, guid, tag)) << name;
        EXPECT_EQ(tag, 0x52415000u);
        EXPECT_EQ(std::memcmp(guid, identity, 16), 0);
    }
    uint8_t guid[16];
    // Both outputs start with junk, so the zeros below prove that a failed lookup overwrites them
    // and that a caller cannot go on with old values.
    std::memset(guid, 0xCC, 16);
    uint32_t tag = 7;
    EXPECT_FALSE(GetParFileInfo("Other", guid, tag));
    EXPECT_EQ(tag, 0u);
    EXPECT_EQ(std::memcmp(guid, std::string(16, '\0').data(), 16), 0);
}

TEST_F(FileLookup, UnitScriptChoicesPutTheDefaultFirst)
{
    uint8_t armedDefault[16];
    // Asks for the default identity instead of writing it down, so Armed.eco below is recognised
    // as the default whatever that identity is.
    GetDefaultUnitScript(0xC00101, true, false, armedDefault, true);
    // The remaining bytes are zero; one differing byte is enough to keep the identities apart.
    const uint8_t custom[16] = {7};
    const uint8_t builder[16] = {8};
    AddFile("Scripts\\Units\\Custom.eco", 2, custom, "translateCustom");
    AddFile("Scripts\\Units\\Armed.eco", 2, armedDefault);
    AddFile("Scripts\\Units\\Builder.eco", 8, builder);
    EXPECT_EQ(ListUnitScripts().size(), 3u);
    EXPECT_EQ(ListUnitScriptFiles().size(), 3u);

    std::vector<UnitScriptFile> choices;
    // Of the three files Builder.eco drops out, as its tag 8 does not suit an armed unit of this
    // class. The returned path and the first choice both belong to the default script.
    EXPECT_EQ(GetUnitScriptChoices(0xC00101, true, false, choices), "Scripts\\Units\\Armed.eco");
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(std::memcmp(choices[0].identity, armedDefault, 16), 0);
    EXPECT_EQ(choices[1].name, "translateCustom") << "a title goes through the translation";
    // With the second argument false no file here suits: the path is empty, and the two choices of
    // the call before are cleared from the list.
    EXPECT_EQ(GetUnitScriptChoices(0xC00101, false, false, choices), "");
    EXPECT_TRUE(choices.empty());
}

TEST_F(FileLookup, ScriptKindsDecideWhichUnitsAScriptSuits)
{
    InstallTestWorld();
    CScriptModule::SetLoader(nullptr); // the stand-in that reads the file system
    const uint8_t unarmed[16] = {3};
    AddFile("Scripts\\Units\\Worker.eco", 10, unarmed);
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Tank");
    std::memcpy(design.scriptIdentity, unarmed, 16);
    // The design names its script by identity alone, so the file has to be mounted before the unit
    // is created.
    CGameObject* unit = CreateObjectFromDesign(design, nullptr);
    ASSERT_NE(unit, nullptr) << "the registered file of the right kind serves as the unit's script";
    EXPECT_TRUE(IsUnitScriptFor(unit, unarmed));
    // Kind 10, the tag of the mounted file, suits this unit and kind 2 does not. An identity that
    // belongs to no mounted file is refused as well.
    EXPECT_TRUE(IsScriptKindFor(unit, 10));
    EXPECT_FALSE(IsScriptKindFor(unit, 2));
    const uint8_t unknown[16] = {99};
    EXPECT_FALSE(IsUnitScriptFor(unit, unknown));
    unit->Release();
}

} // namespace
