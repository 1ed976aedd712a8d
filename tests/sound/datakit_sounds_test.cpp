// The sample data's sounds as a player meets them: the effects of a fight name sound sets whose packs hold
// samples that play, and every vehicle answers with a voice that has a reply for being picked, sent off and
// sent to attack, in each of the three health groups.
#include "fixtures/child_process.h"
#include "foundation/memory_stream.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "platform/file.h"
#include "sound/wave_file.h"
#include "sound/wave_pack_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace datakit_sounds_test {

class DatakitSounds : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder_ = testing::TempDir() + "vantrel_datakit_sounds_" + std::to_string(::getpid());
        ChildProcess datakit;
        ASSERT_TRUE(datakit.Start({VANTREL_DATAKIT, "--only", "sounds,parameters", folder_}, {}, folder_ + ".log"));
        ASSERT_EQ(datakit.Wait(120000), 0) << datakit.Output();
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(folder_ + "/Parameters/VANTREL.par", bytes));
        std::string error;
        ASSERT_TRUE(database_.LoadBytes(bytes.data(), bytes.size(), &error)) << error;
        ASSERT_TRUE(database_.BuildNameIndex());
    }

    // The pack's groups, read as the game reads them; false when the file is missing or unreadable.
    static bool ReadPack(const std::string& name, WavePackFile& pack)
    {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(folder_ + "/sounds/" + name + ".wpk", bytes))
            return false;
        void* block = bytes.data();
        int32_t size = int32_t(bytes.size());
        CMemoryStream stream(&block, &size, kStreamRead);
        return ReadWavePackFile(stream, pack) == WavePackReadResult::Ok;
    }

    // The loudest sample of a pack entry at both output rates; -1 when it does not load.
    static int Loudest(const std::string& sample)
    {
        int loudest = -1;
        for (const auto& [folder, rate] : {std::pair{"Wave22KH", 22050u}, {"Wave44KH", 44100u}}) {
            std::string path = folder_ + "/" + folder + "/" + sample;
            std::replace(path.begin(), path.end(), '\\', '/');
            std::vector<uint8_t> bytes;
            if (!plat::ReadWholeFile(path, bytes))
                return -1;
            void* block = bytes.data();
            int32_t size = int32_t(bytes.size());
            CMemoryStream stream(&block, &size, kStreamRead);
            WaveData wave;
            if (ReadWaveFile(stream, rate, wave) != WaveReadResult::Ok || wave.samples.empty())
                return -1;
            for (int16_t s : wave.samples)
                loudest = std::max(loudest, std::abs(int(s)));
        }
        return loudest;
    }

    // What a sound set or voice record names in word n: its pack, or "" for none.
    static std::string PackName(int32_t recordId, int n)
    {
        const CTypeRecord* record = database_.GetRecord(recordId);
        const char* name = record && n < record->FieldCount() ? record->GetText(n) : nullptr;
        return name ? name : "";
    }

    // Every entry of the given groups loads and is heard (neither silent nor a whisper).
    static void ExpectGroupsPlay(const std::string& pack, std::initializer_list<int> groups)
    {
        SCOPED_TRACE(pack);
        WavePackFile file;
        ASSERT_TRUE(ReadPack(pack, file));
        size_t first = 0;
        for (int g = 0; g < 3; ++g) {
            const bool wanted = std::find(groups.begin(), groups.end(), g) != groups.end();
            if (wanted)
                EXPECT_GT(file.groupCount[g], 0u) << "group " << g << " is empty: nothing would play";
            for (size_t i = first; i < first + file.groupCount[g] && i < file.entries.size(); ++i) {
                EXPECT_GT(file.entries[i].value, 0u) << file.entries[i].name;
                EXPECT_GT(Loudest(file.entries[i].name), 8000) << file.entries[i].name;
            }
            first += file.groupCount[g];
        }
    }

    static std::string folder_;
    static CParDatabase database_;
};

std::string DatakitSounds::folder_;
CParDatabase DatakitSounds::database_;

// Word 7 of an object type is its sound set; an effect plays the pack of its word 0 as it starts.
TEST_F(DatakitSounds, ShotsImpactsAndBlastsAreHeard)
{
    for (const char* effect :
         {"GunFlash", "ShotGround", "ShotSplash", "ShotAir", "ShotHit", "ShotShield", "DeathBlast"}) {
        SCOPED_TRACE(effect);
        const CTypeRecord* record = database_.GetRecord(database_.FindId(effect));
        ASSERT_NE(record, nullptr);
        const std::string pack = PackName(record->Word(7), 0);
        ASSERT_FALSE(pack.empty()) << "no sound set, or one without a pack for the start";
        ExpectGroupsPlay(pack, {0});
    }
}

// Word 23 of a unit type is its voice: reports 0 (picked), 1 (sent off) and 2 (attacking) pick from the group of
// the unit's health, so each of the three groups must hold a reply.
TEST_F(DatakitSounds, EveryVehicleRepliesInEachHealth)
{
    int vehicles = 0;
    for (const CRecordClass& section : database_.RecordClasses())
        for (const CTypeRecord& record : section.records) {
            if (record.FieldCount() < 24 || record.IsText(0) || (uint32_t(record.Word(0)) & 0xC00101u) != 0xC00101u)
                continue;
            ++vehicles;
            const char* name = record.GetText(22);
            SCOPED_TRACE(name ? name : "(no voice)");
            ASSERT_NE(record.Word(23), -1) << "a vehicle without a voice never answers";
            for (int report = 0; report < 3; ++report)
                ExpectGroupsPlay(PackName(record.Word(23), report), {0, 1, 2});
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    EXPECT_GT(vehicles, 10);
}

} // namespace datakit_sounds_test

#endif
