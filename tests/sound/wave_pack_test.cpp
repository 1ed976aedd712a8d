/*
 * Exercises sound packs on three levels: the bytes of a pack file, the shared pack with its
 * samples, and the handle that gathers the packs of a type. The first tests feed raw or encoded
 * bytes to the reader and look at the parsed entries. The later ones mount waves and packs, obtain
 * objects by name or id and release them again. Handles hold packs and packs hold samples, so the
 * registered counts at the end reveal a reference left over.
 */
#include "sound_test_support.h"

#include "fixtures/mounted_file.h"
#include "foundation/byte_reader.h"
#include "foundation/memory_stream.h"
#include "objects/par_database.h"

#include <set>

namespace wave_pack_test {

WavePackReadResult ReadBytes(std::vector<uint8_t> bytes, WavePackFile& out)
{
    void* block = bytes.data();
    int32_t size = int32_t(bytes.size());
    CMemoryStream stream(&block, &size, kStreamRead);
    return ReadWavePackFile(stream, out);
}

// Writes the six words unchecked, 24 bytes in all, so that a test can announce counts and block
// sizes with no matching data behind them.
std::vector<uint8_t> Header(uint32_t magic, uint32_t zero, uint32_t g0, uint32_t g1, uint32_t g2, uint32_t block)
{
    CByteWriter w;
    for (uint32_t v : {magic, zero, g0, g1, g2, block})
        w.WriteU32(v);
    return w.bytes();
}

TEST(WavePackFile, RoundTripKeepsGroupsValuesAndNames)
{
    const std::vector<WavePackEntry> groups[3] = {{{100, "a\\one.wav"}, {80, "a\\two.wav"}}, {{55, "b.wav"}}, {}};
    WavePackFile pack;
    ASSERT_EQ(ReadBytes(EncodeWavePackFile(groups), pack), WavePackReadResult::Ok);
    EXPECT_EQ(pack.groupCount[0], 2u);
    EXPECT_EQ(pack.groupCount[1], 1u);
    EXPECT_EQ(pack.groupCount[2], 0u);
    ASSERT_EQ(pack.entries.size(), 3u);
    EXPECT_EQ(pack.entries[1].value, 80u);
    EXPECT_EQ(pack.entries[1].name, "a\\two.wav");
    // The entries form one flat list in group order: group 0 has two, so group 1 begins at index
    // 2.
    EXPECT_EQ(pack.entries[2].name, "b.wav");
}

TEST(WavePackFile, HeaderAndSizeTable)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        WavePackReadResult expected;
    };
    // In 32 bits 0x80000000 + 0x80000000 + 1 wraps to 1, so a limit tested only on such a sum
    // would let it through. The oversized block has no bytes behind it either, yet TooLarge is
    // expected, not ShortBlock: the limit comes before the length of the file.
    const Case cases[] = {
        {"short header", {0x57, 0x50, 0x4B, 0}, WavePackReadResult::BadHeader},
        {"wrong magic", Header(0x004B5058, 0, 0, 0, 0, 0), WavePackReadResult::BadHeader},
        {"second word not 0", Header(kWavePackMagic, 1, 0, 0, 0, 0), WavePackReadResult::BadHeader},
        {"a count beyond the limit", Header(kWavePackMagic, 0, 0xFFFFFFFF, 1, 0, 0), WavePackReadResult::TooLarge},
        {"counts that only wrap to a small sum", Header(kWavePackMagic, 0, 0x80000000, 0x80000000, 1, 0),
         WavePackReadResult::TooLarge},
        {"block beyond the limit", Header(kWavePackMagic, 0, 1, 0, 0, kMaxWavePackBlock + 1),
         WavePackReadResult::TooLarge},
        {"block longer than the file", Header(kWavePackMagic, 0, 1, 0, 0, 100), WavePackReadResult::ShortBlock},
        {"empty pack", Header(kWavePackMagic, 0, 0, 0, 0, 0), WavePackReadResult::Ok},
    };
    for (const Case& c : cases) {
        WavePackFile pack;
        EXPECT_EQ(ReadBytes(c.bytes, pack), c.expected) << c.what;
    }
}

TEST(WavePackFile, ParsingStopsAtTheEndOfTheBlock)
{
    // Three entries announced, the block holds one and a half: a cut-off name ends at the block's end.
    CByteWriter block;
    block.WriteU32(90);
    // Six bytes take in the literal's closing zero, which ends the name; the three of "cut" below
    // leave it out. The block comes to 4 + 6 + 4 + 3 = 17 bytes.
    block.WriteBytes("x.wav", 6);
    block.WriteU32(70);
    block.WriteBytes("cut", 3);
    std::vector<uint8_t> bytes = Header(kWavePackMagic, 0, 3, 0, 0, uint32_t(block.bytes().size()));
    bytes.insert(bytes.end(), block.bytes().begin(), block.bytes().end());
    WavePackFile pack;
    ASSERT_EQ(ReadBytes(bytes, pack), WavePackReadResult::Ok);
    ASSERT_EQ(pack.entries.size(), 3u);
    EXPECT_EQ(pack.entries[0].name, "x.wav");
    EXPECT_EQ(pack.entries[1].value, 70u);
    EXPECT_EQ(pack.entries[1].name, "cut");
    // The announced count still sets the number of entries, so the third exists although no bytes
    // were left for it.
    EXPECT_EQ(pack.entries[2].name, "");
}

using WavePackTest = SoundTest;

TEST_F(WavePackTest, PicksStayInsideTheirGroupAndAnEmptyGroupGivesNothing)
{
    std::vector<WavePackEntry> groups[3];
    for (int i = 0; i < 5; ++i) {
        std::string name = "pick\\s" + std::to_string(i) + ".wav";
        MountWave(name, Ramp(8));
        // Values 10 to 12 go to group 0, 13 and 14 to group 1, so a picked value tells which group
        // it came from.
        groups[i < 3 ? 0 : 1].push_back({uint32_t(10 + i), name});
    }
    MountPack("picks", groups);
    CWavePack* pack = CWavePack::Get("picks");
    ASSERT_NE(pack, nullptr);
    std::set<uint32_t> seen[3];
    for (int n = 0; n < 200; ++n) {
        for (int g = 0; g < 3; ++g) {
            // Starts at 99 so that the 0 expected for the empty group must have been written by
            // Pick.
            uint32_t value = 99;
            CSoundSample* sample = pack->Pick(value, g);
            if (g == 2) {
                EXPECT_EQ(sample, nullptr);
                EXPECT_EQ(value, 0u);
                continue;
            }
            ASSERT_NE(sample, nullptr);
            seen[g].insert(value);
        }
    }
    EXPECT_EQ(seen[0], (std::set<uint32_t>{10, 11, 12}));
    EXPECT_EQ(seen[1], (std::set<uint32_t>{13, 14}));
    uint32_t value = 0;
    // Group 7 does not exist, yet unlike the empty group it yields the pack's first entry.
    EXPECT_EQ(pack->Pick(value, 7), pack->Entries()[0].sample);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(pack->Release(), 0);
    EXPECT_EQ(CWavePack::RegisteredCount(), 0);
}

TEST_F(WavePackTest, SharedByNameAndReloadedInPlace)
{
    int32_t samplesBefore = CSoundSample::RegisteredCount();
    MountWave("reload\\old.wav", Ramp(8));
    MountWave("reload\\new.wav", Ramp(16));
    const std::vector<WavePackEntry> before[3] = {{{100, "reload\\old.wav"}}, {}, {}};
    MountPack("reload", before);
    CWavePack* a = CWavePack::Get("reload");
    CWavePack* b = CWavePack::Get("RELOAD");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->RefCount(), 2);
    CSoundSample* old = a->Entries()[0].sample;
    ASSERT_NE(old, nullptr);
    // The extra reference keeps this sample alive through the reload, so the pointer comparison
    // below cannot be met by a new object at a reused address.
    old->AddRef();

    const std::vector<WavePackEntry> after[3] = {{{60, "reload\\new.wav"}}, {{40, "reload\\old.wav"}}, {}};
    MountPack("reload", after);
    // The pack object stays the same for both holders and only its contents change. Group 0 again
    // has one entry, so the old wave, now in group 1, moves to index 1.
    CWavePack::ReloadAll();
    EXPECT_EQ(a->GroupCount(0), 1);
    EXPECT_EQ(a->GroupCount(1), 1);
    EXPECT_EQ(a->Entries()[0].sample->length, 16u);
    EXPECT_EQ(a->Entries()[1].sample, old); // still named, so shared through the sample registry
    old->Release();
    b->Release();
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(CSoundSample::RegisteredCount(), samplesBefore);
    EXPECT_EQ(CWavePack::Get("no-such-pack"), nullptr);
    EXPECT_EQ(CWavePack::RegisteredCount(), 0);
}

TEST_F(WavePackTest, HandlesOfOneTypeShareTheirPacksAndGoWithTheLast)
{
    int32_t samplesBefore = CSoundSample::RegisteredCount();
    MountWave("handle\\hit.wav", Ramp(8));
    const std::vector<WavePackEntry> groups[3] = {{{100, "handle\\hit.wav"}}, {}, {}};
    MountPack("handlehit", groups);
    // A sound-pack record: word n names the pack of entry n; an empty word leaves the entry empty.
    CParDatabase& db = ParDatabase();
    db.Clear();
    CRecordClass packs;
    packs.category = 8;
    CTypeRecord record;
    record.SetName("TestSoundPack");
    record.AddText("handlehit");
    record.AddText("");
    record.AddText("handlehit");
    packs.records.push_back(record);
    db.RecordClasses().push_back(packs);
    int32_t id = 0x00000000;

    // Acquire gets only the id and finds the record through the shared database, so the record has
    // to be in place first.
    CSoundHandle* first = CSoundHandle::Acquire(id);
    CSoundHandle* second = CSoundHandle::Acquire(id);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 2);
    ASSERT_EQ(first->PackCount(), 3);
    EXPECT_NE(first->GetPack(0), nullptr);
    EXPECT_EQ(first->GetPack(1), nullptr);
    EXPECT_EQ(first->GetPack(0), first->GetPack(2));
    // Entries 0 and 2 each hold a reference to the one pack; the second Acquire adds none, since
    // it shares the handle.
    EXPECT_EQ(first->GetPack(0)->RefCount(), 2);
    EXPECT_EQ(first->GetPack(99), nullptr);
    EXPECT_EQ(first->GetPack(-1), nullptr);

    // An id that leads to no packs still gives a handle, which needs its own release for LiveCount
    // to reach 0.
    CSoundHandle* empty = CSoundHandle::Acquire(0x00070001);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->PackCount(), 0);
    empty->Release();

    second->Release();
    // The last handle reference lets go of both pack references, and the pack in turn of its
    // sample, as the counts below confirm.
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(CSoundHandle::LiveCount(), 0);
    EXPECT_EQ(CWavePack::RegisteredCount(), 0);
    EXPECT_EQ(CSoundSample::RegisteredCount(), samplesBefore);
    db.Clear();
}

} // namespace
