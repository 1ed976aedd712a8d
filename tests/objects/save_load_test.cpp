/*
 * Takes what a saved game holds through a write and a read: type names, unit designs, game
 * objects, player references and the parameter database file itself. Types are stored by name and
 * looked up again in the database present at loading, so several tests change that database
 * between the two steps. Mission files switch object positions and player references to other
 * stored forms through a process-wide setting, which a test must turn off again. The database
 * tests mount a file, or write one to an output folder, and clear the global file system before
 * and after.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/mounted_file.h"
#include "fixtures/object_fixture.h"
#include "fixtures/par_fixture.h"
#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/file_system.h"
#include "foundation/memory_stream.h"
#include "foundation/vfs_file.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/par_source.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "objects/unit_design.h"
#include "platform/file.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace save_load_test {

TEST(TypeNames, TravelAsNames)
{
    InstallTestWorld();
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    WriteTypeName(out, -1);
    WriteTypeName(out, ParDatabase().FindId("Cannon"));
    WriteTypeName(out, 0x00010063); // beyond the section: its first entry's name
    WriteTypeName(out, 0x00630000); // no such section: none
    CDwordArray written;
    written.Add(uint32_t(ParDatabase().FindId("Tank")));
    written.Add(uint32_t(-1));
    WriteTypeIdArray(out, written);
    WriteTypeIdArray(out, CDwordArray());
    CArchive& in = memory.Reader();
    // No type is a bare length of 0; a name is a 4-byte length and its characters, with no closing
    // zero.
    const uint8_t expected[] = {0, 0, 0, 0, 6, 0, 0, 0, 'C', 'a', 'n', 'n', 'o', 'n'};
    ASSERT_GE(memory.Size(), int32_t(sizeof expected));
    EXPECT_EQ(std::memcmp(memory.Bytes(), expected, sizeof expected), 0);

    // Starts at a value that is neither a type nor -1, so the -1 below must come from the read.
    int32_t id = 5;
    EXPECT_TRUE(ReadTypeName(in, id));
    EXPECT_EQ(id, -1);
    ReadTypeName(in, id);
    EXPECT_EQ(id, ParDatabase().FindId("Cannon"));
    ReadTypeName(in, id);
    // The id 0x00010063 asked for entry 99 of class 1, so it does not come back as written but as
    // that class's first entry.
    EXPECT_EQ(id, ParDatabase().FindId("Cannon"));
    ReadTypeName(in, id);
    EXPECT_EQ(id, -1);
    CDwordArray ids;
    EXPECT_TRUE(ReadTypeIdArray(in, ids));
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(int32_t(ids[0]), ParDatabase().FindId("Tank"));
    EXPECT_EQ(int32_t(ids[1]), -1);
    // The array still holds two ids, so reading an empty one must replace its content and not add
    // to it.
    EXPECT_TRUE(ReadTypeIdArray(in, ids));
    EXPECT_EQ(ids.GetSize(), 0);
}

TEST(TypeNames, OverlongOrUnknownNamesGiveNone)
{
    InstallTestWorld();
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    out.WriteI32(7).Write("Nothing", 7);
    // Nine bytes: four letters, a zero and four letters again. Treated as a C string it would
    // match "Tank".
    out.WriteI32(9).Write("Tank\0Tank", 9);
    // A length with no characters behind it.
    out.WriteI32(0x7FFFFFF0);
    CArchive& in = memory.Reader();
    int32_t id = 0;
    ReadTypeName(in, id);
    EXPECT_EQ(id, -1);
    // An unknown name has still been read to its end, so the stream stays in step and the next
    // value can follow.
    EXPECT_TRUE(in.IsUsable());
    ReadTypeName(in, id);
    EXPECT_EQ(id, -1) << "a zero inside a name does not make it the name before the zero";
    EXPECT_TRUE(in.IsUsable());
    EXPECT_FALSE(ReadTypeName(in, id));
    EXPECT_EQ(id, -1);
    // After an overlong length there is no telling where the next value begins, so the stream
    // itself is put into a failed state.
    EXPECT_EQ(in.GetState(), kStreamMisuse);
}

TEST(UnitDesign, SavedFormKeepsEverythingAndNamesTypes)
{
    InstallTestWorld();
    CUnitDesign design;
    design.number = 12;
    design.chassis = ParDatabase().FindId("Tank");
    design.further[0] = 1, design.further[1] = 2, design.further[2] = 3;
    design.shieldGenerator = 4;
    design.scriptIdentity[5] = 0x55;
    // Places 0 and 3 are filled and those between are not, so a place written or read out of turn
    // would show.
    design.places[0] = {ParDatabase().FindId("Radar"), ParDatabase().FindId("Cannon")};
    design.places[3] = {ParDatabase().FindId("Crane"), -1};
    design.name = "Anvil";
    MemoryArchive memory;
    EXPECT_TRUE(design.Save(memory.Writer()));
    CArchive& in = memory.Reader();
    CUnitDesign loaded;
    EXPECT_TRUE(loaded.Load(in));
    EXPECT_TRUE(in.IsUsable());
    EXPECT_TRUE(loaded.IsEqual(design));
    // The members checked one by one do not depend on which ones IsEqual compares.
    EXPECT_EQ(loaded.number, 12);
    EXPECT_EQ(loaded.further[2], 3);
    EXPECT_STREQ(loaded.name.c_str(), "Anvil");
}

TEST(UnitDesign, ATypeThatNoLongerExistsComesBackAsNone)
{
    InstallTestWorld();
    CUnitDesign design;
    design.chassis = ParDatabase().FindId("Tank");
    design.places[1].equipment = ParDatabase().FindId("Grabber");
    MemoryArchive memory;
    design.Save(memory.Writer());
    InstallTestWorld(); // the same database again, then one without the grabber
    ParDatabase().Clear();
    std::string source = TestParSource();
    // Both names have seven letters and the record keeps its position, so "Gripper" has the id
    // that "Grabber" had. A design saved by number would now hold the gripper; saved by name, it
    // finds nothing.
    source.replace(source.find("record \"Grabber\""), 16, "record \"Gripper\"");
    CompileTestPar(source, ParDatabase());
    CUnitDesign loaded;
    loaded.Load(memory.Reader());
    EXPECT_EQ(loaded.chassis, ParDatabase().FindId("Tank"));
    // A missing part becomes none and the rest of the design still loads.
    EXPECT_EQ(loaded.places[1].equipment, -1);
}

TEST(GameObject, SaveAndLoadThroughTheArchive)
{
    InstallTestWorld();
    CGameObject* object = CreateObjectByType(ParDatabase().FindId("Wreck"));
    ASSERT_NE(object, nullptr);
    object->stateFlags = 0x21;
    object->stamp1 = 100;
    object->stamp2 = 200;
    object->position = CPoint3{300, 400, 2048 + 8192};
    object->orientation[0] = 1, object->orientation[1] = 2, object->orientation[2] = 3;
    object->scale = 1.5f;
    object->animation[0] = 2, object->animation[3] = 9;
    object->alpha = 77;
    MemoryArchive memory;
    memory.Writer().WriteObject(object);
    CArchive& in = memory.Reader();
    CGameObject* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(in.IsUsable());
    EXPECT_EQ(loaded->typeId, ParDatabase().FindId("Wreck"));
    // Both must lead to the same record in the database, which the loaded object has to find again
    // through its type name.
    EXPECT_EQ(loaded->GetTypeRecord(), object->GetTypeRecord());
    EXPECT_EQ(loaded->GetMesh(), object->GetMesh());
    EXPECT_EQ(loaded->flags, object->flags);
    EXPECT_EQ(loaded->stateFlags, 0x21);
    EXPECT_EQ(loaded->stamp1, 100u);
    EXPECT_EQ(loaded->stamp2, 200u);
    EXPECT_EQ(loaded->position, object->position);
    EXPECT_EQ(loaded->orientation[2], 3);
    EXPECT_EQ(loaded->scale, 1.5f);
    EXPECT_EQ(loaded->animation[3], 9);
    EXPECT_EQ(loaded->alpha, 77);
    // The read handed over a reference of its own, so the loaded object and the original are
    // released separately.
    loaded->Release();
    object->Release();
}

// A counted object that is no game object, as a damaged save may put in a game object's slot.
class CNotAGameObject : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x7E300000;
    ~CNotAGameObject() override { ++destroyed; }
    uint32_t GetClassId() const override { return kClassId; }
    bool Save(CStream& stream) override { return CRefPersistentObject::Save(stream); }
    bool Load(CStream& stream) override { return CRefPersistentObject::Load(stream); }
    // Counts destructor calls across all instances, so a test must set it to 0 before the part it
    // measures.
    static inline int destroyed = 0;
};
REGISTER_CLASS(CNotAGameObject, CNotAGameObject::kClassId);

// A slot refuses an object of another class, whether the file brings it there or names one read before: the
// read fails, the slot gets nothing, and no reference is left to leak (the archive frees what it made).
TEST(GameObject, ASlotRefusesAnObjectOfAnotherClass)
{
    for (bool readBefore : {false, true}) {
        auto* stranger = new CNotAGameObject;
        MemoryArchive memory;
        // The second write of the same object is stored as a mention of the first, which gives the
        // slot something already read to refer to.
        memory.Writer().WriteObject(stranger).WriteObject(stranger);
        stranger->Release();
        // The original is gone after the release above; counting from 0 here leaves only the
        // object that reading makes.
        CNotAGameObject::destroyed = 0;
        {
            // The inner block ends the use of the archive before the count of destroyed objects is
            // checked.
            CArchive& in = memory.Reader();
            CStreamable* holder = nullptr;
            if (readBefore) {
                EXPECT_TRUE(ReadObjectRef(in, holder));
            }
            CGameObject* slot = nullptr;
            EXPECT_FALSE(ReadObjectRefAs(in, slot)) << readBefore;
            EXPECT_EQ(slot, nullptr) << readBefore;
            if (holder) {
                // The refused read must hand back any reference it took, or the count would be 2
                // and the object would outlive its holder.
                EXPECT_EQ(static_cast<CNotAGameObject*>(holder)->refCount, 1) << "its own holder's alone";
                static_cast<CNotAGameObject*>(holder)->Release();
            }
            EXPECT_FALSE(in.Close());
        }
        // Exactly one: 0 would be a leak and 2 a double release. Without a holder the archive
        // frees the object, with one the holder's release does.
        EXPECT_EQ(CNotAGameObject::destroyed, 1) << readBefore;
    }
}

TEST(GameObject, MissionFilesStorePositionsFromTheWorldsOrigin)
{
    InstallTestWorld();
    CWorld world;
    // The world's left edge counts in steps of 256 position units: 64 * 256 = 16384.
    world.left = 64;
    GetSessionTables().worlds[1] = &world;
    // Names world slot 1 as the origin for both writing and reading. The setting is process-wide,
    // so it must stay on until the read is done and be off before the test ends.
    SetMissionFile(true, 1);
    CGameObject* object = CreateObjectByType(ParDatabase().FindId("Wreck"));
    object->position = CPoint3{20000, 500, 2048};
    MemoryArchive memory;
    memory.Writer().WriteObject(object);
    CArchive& in = memory.Reader();
    // Object id, class id, flags, count, name length and name, flags byte, two stamps: then x.
    const int xOffset = 4 + 4 + 4 + 4 + 4 + 5 + 1 + 4 + 4;
    ASSERT_GT(memory.Size(), xOffset + 2);
    // 20000 - 16384 = 3616, which fits in the two low bytes read here: 0x20, then 0x0E.
    EXPECT_EQ(memory.Bytes()[xOffset] | memory.Bytes()[xOffset + 1] << 8, 20000 - 16384);
    CGameObject* loaded = nullptr;
    in.ReadObjectAs(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->position, object->position);
    SetMissionFile(false, 0);
    // The world is on the stack, so its slot must be emptied before the test ends.
    GetSessionTables().worlds[1] = nullptr;
    loaded->Release();

    // A mission whose world is not there: the position travels as it is and the stream stays in order.
    SetMissionFile(true, 2);
    MemoryArchive noWorld;
    noWorld.Writer().WriteObject(object);
    CArchive& again = noWorld.Reader();
    loaded = nullptr;
    again.ReadObjectAs(loaded);
    SetMissionFile(false, 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(again.IsUsable());
    EXPECT_EQ(loaded->position, object->position);
    loaded->Release();
    object->Release();
}

TEST(GameObject, AnUnknownTypeNameFailsTheLoad)
{
    InstallTestWorld();
    CGameObject* object = CreateObjectByType(ParDatabase().FindId("Grabber"));
    MemoryArchive memory;
    memory.Writer().WriteObject(object);
    object->Release();
    ParDatabase().Clear();
    // The nine characters replaced are the name with its quotes.
    CompileTestPar(TestParSource().replace(TestParSource().find("\"Grabber\""), 9, "\"Gripper\""), ParDatabase());
    CArchive& in = memory.Reader();
    CGameObject* loaded = nullptr;
    in.ReadObjectAs(loaded);
    // Unlike a part of a unit design, an object cannot go without its type, so the slot stays
    // empty and the stream is marked as failed.
    EXPECT_EQ(loaded, nullptr);
    EXPECT_NE(in.GetState(), kStreamOk);
}

TEST(PlayerRefs, MissionFilesNamePlayersByNumber)
{
    CPlayer seven;
    CWorldPlayer onWorld0;
    onWorld0.owner = &seven;
    onWorld0.index = 7;
    seven.worldPlayers[0] = &onWorld0;
    GetSessionTables().players[7] = &seven;
    SetMissionFile(true, 0);
    MemoryArchive memory;
    CArchive& out = memory.Writer();
    EXPECT_TRUE(WritePlayerRef(out, &onWorld0));
    // The answer is false, yet -1 is written, so the file holds four numbers: 7, -1, 99 and 7.
    EXPECT_FALSE(WritePlayerRef(out, nullptr));
    out.WriteI32(99);
    out.WriteI32(7);
    CArchive& in = memory.Reader();
    // Its address stands in the reference before a read, which shows whether the read left the
    // reference alone.
    CWorldPlayer marker;
    CWorldPlayer* player = &marker;
    ReadPlayerRef(in, player);
    EXPECT_EQ(player, &onWorld0);
    player = &marker;
    ReadPlayerRef(in, player);
    EXPECT_EQ(player, &marker) << "-1 leaves the reference";
    ReadPlayerRef(in, player);
    EXPECT_EQ(player, &marker) << "no player 99";
    // The same number 7 is now looked up on another world, where that player has no part.
    SetMissionFile(true, 1);
    ReadPlayerRef(in, player);
    EXPECT_EQ(player, &marker) << "player 7 has no part on world 1";
    SetMissionFile(false, 0);
    GetSessionTables().players[7] = nullptr;
    seven.worldPlayers[0] = nullptr; // the part lives on the stack; a player deletes the parts it owns
}

// The database file as the program finds it: "Parameters\VANTREL.par" in a mounted data folder.
class DatabaseFile : public testing::Test
{
protected:
    // The file system is shared by the whole process, so mounts left by an earlier test would
    // otherwise take part in the search.
    void SetUp() override { CFileSystem::Global().Clear(); }
    void TearDown() override { CFileSystem::Global().Clear(); }

    void Mount(const std::vector<uint8_t>& bytes) { MountTestFile("Parameters\\VANTREL.par", bytes); }
};

TEST_F(DatabaseFile, LoadsFindsTypesAndSavesBackTheSameBytes)
{
    CParDatabase source;
    ASSERT_TRUE(CompileTestPar(TestParSource(), source));
    std::vector<uint8_t> bytes = source.SaveBytes();
    Mount(bytes);
    CParDatabase db;
    ASSERT_TRUE(db.LoadFromFile());
    EXPECT_EQ(db.SaveBytes(), bytes);
    ASSERT_EQ(db.LoadedFileNames().size(), 1u);
    EXPECT_EQ(db.LoadedFileNames()[0], "VANTREL.par");
    EXPECT_EQ(db.FindId("cannon"), source.FindId("Cannon"));
    // LoadFromFile also indexes the names and resolves the special links, so these lookups work
    // without further calls.
    EXPECT_EQ(db.SpecialRecordId(), source.FindId("__SPECIAL_UPDATES_FIRST__"));
    EXPECT_EQ(db.GetSpecialValue(0), db.FindId("Tank"));
    EXPECT_EQ(db.Link1(), db.FindId("Level0"));

    MemoryArchive memory;
    EXPECT_TRUE(db.Save(memory.Writer()));
    // Called only for its effect: changing to reading ends the writing, so the bytes compared next
    // are the complete save.
    memory.Reader();
    EXPECT_EQ(std::vector<uint8_t>(memory.Bytes(), memory.Bytes() + memory.Size()), bytes);
}

// Stored like any data file: compressed under a data-file header that gives it a kind tag and an identity,
// which the saved-game writer reads back by the stored file name.
TEST_F(DatabaseFile, LoadsCompressedUnderAHeaderAndReportsItsIdentity)
{
    std::string root = testing::TempDir() + "vantrel_objects_par_out_" + std::to_string(::getpid());
    // The file system takes paths with a drive letter and backslashes, so /tmp/x is passed as
    // Z:\tmp\x.
    std::string folder = "Z:" + root;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CFileSystem::Global().SetOutputFolder(folder);
    CParDatabase source;
    ASSERT_TRUE(CompileTestPar(TestParSource(), source));
    std::vector<uint8_t> bytes = source.SaveBytes();
    const uint8_t identity[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    const plat::Guid guid = plat::Guid::FromBytes(identity);
    CVfsFile out;
    ASSERT_TRUE(out.Open("Parameters\\VANTREL.par", 0x6000 | kStreamWrite));
    WriteFileHeader(out, &guid, "Parameters", 0x00524150, true);
    out.Write(bytes.data(), int32_t(bytes.size()));
    // The file has to be complete on disk before the load below opens it.
    ASSERT_TRUE(out.Close());

    CParDatabase db;
    ASSERT_TRUE(db.LoadFromFile());
    // Neither the header nor the compression may reach the database: it saves back the plain
    // bytes.
    EXPECT_EQ(db.SaveBytes(), bytes);
    uint8_t found[16] = {};
    uint32_t tag = 0;
    ASSERT_EQ(db.LoadedFileNames().size(), 1u);
    EXPECT_TRUE(GetParFileInfo(db.LoadedFileNames()[0].c_str(), found, tag));
    EXPECT_EQ(tag, 0x00524150u);
    EXPECT_EQ(std::memcmp(found, identity, 16), 0);
}

// The program loads once; a second load starts the arrays afresh but keeps the first load's name index, whose
// first name already being present stops the new indexing at once.
TEST_F(DatabaseFile, ASecondLoadKeepsTheFirstLoadsNames)
{
    CParDatabase first;
    ASSERT_TRUE(CompileTestPar(TestParSource(), first));
    Mount(first.SaveBytes());
    CParDatabase db;
    ASSERT_TRUE(db.LoadFromFile());
    const int32_t copter = db.FindId("Copter");
    // Class 0, position 1. The swap below trades its name with that of position 0.
    ASSERT_EQ(copter, 0x00000001);

    std::string swapped = TestParSource();
    // The swap goes through a third name. Renaming the copter straight to "Tank" would leave two
    // records of that name, and the next search would hit the wrong one.
    swapped.replace(swapped.find("record \"Tank\""), 13, "record \"Tmp\"");
    swapped.replace(swapped.find("record \"Copter\""), 15, "record \"Tank\"");
    swapped.replace(swapped.find("record \"Tmp\""), 12, "record \"Copter\"");
    CParDatabase second;
    ASSERT_TRUE(CompileTestPar(swapped, second));
    ASSERT_EQ(second.FindId("Copter"), 0x00000000);
    CFileSystem::Global().Clear();
    Mount(second.SaveBytes());
    ASSERT_TRUE(db.LoadFromFile());
    // The second file has its copter at position 0, but the name still leads to 1, where that file
    // has its tank.
    EXPECT_EQ(db.FindId("Copter"), copter);
    EXPECT_STREQ(db.GetRecord(copter)->GetName(), "Tank") << "the records are the second file's";
}

TEST_F(DatabaseFile, RefusesFilesTheGameCouldNotUse)
{
    std::string noSpecial = TestParSource();
    noSpecial.replace(noSpecial.find("__SPECIAL_UPDATES_FIRST__"), 25, "NotSpecial");
    CParDatabase partial;
    ParSourceResult ignored;
    CompileParSource(noSpecial, "t", partial, ignored);
    std::vector<uint8_t> cases[5];
    cases[0] = partial.SaveBytes();
    CParDatabase good;
    CompileTestPar(TestParSource(), good);
    cases[1] = good.SaveBytes();
    // The only case that breaks the format itself; the others are well-formed files whose content
    // is refused.
    cases[1].resize(cases[1].size() - 9);
    // A vehicle shortened by one word.
    CParDatabase shortened;
    CompileTestPar(TestParSource(), shortened);
    CTypeRecord& tank = shortened.RecordClasses()[0].records[0];
    CTypeRecord cut;
    cut.SetName(tank.Name());
    // Copies the first 48 of a vehicle's 49 words. GetText gives null for an empty text, so that
    // is turned back into "" to keep the word a text.
    for (int i = 0; i < 48; ++i)
        tank.IsText(i) ? cut.AddText(tank.GetText(i) ? tank.GetText(i) : "") : cut.AddNumber(tank.Word(i));
    tank = cut;
    cases[2] = shortened.SaveBytes();
    // Research indexes past the research records, on a type record and on a research record.
    CParDatabase dangling;
    CompileTestPar(TestParSource(), dangling);
    // With two research records, 2 is the first index past the end.
    dangling.RecordClasses()[0].records[1].research.push_back(2);
    cases[3] = dangling.SaveBytes();
    // Takes the previous case's fault out again, so that the last case can fail only on the
    // research record.
    dangling.RecordClasses()[0].records[1].research.clear();
    dangling.ResearchRecords()[0].Required.push_back(-1);
    // The count is stored separately from the list, so it is set along with it.
    dangling.ResearchRecords()[0].RequiredCount = 1;
    cases[4] = dangling.SaveBytes();
    for (const auto& bytes : cases) {
        CFileSystem::Global().Clear();
        Mount(bytes);
        CParDatabase db;
        EXPECT_FALSE(db.LoadFromFile());
        // Several of these files are refused only after their records have been read, so a refusal
        // has to remove the records and the names again.
        EXPECT_TRUE(db.RecordClasses().empty());
        EXPECT_EQ(db.FindId("Tank"), -1);
    }
    CFileSystem::Global().Clear();
    CParDatabase db;
    EXPECT_FALSE(db.LoadFromFile()) << "no file at all";
}

} // namespace
