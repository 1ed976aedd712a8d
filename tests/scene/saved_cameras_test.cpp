// Camera states in saved games: the bytes, the ordinals that find each record's view again, and the refusal of a
// record whose world the game does not have. The disabled test writes the fuzz target's seeds:
//   VANTREL_SEED_DIR=tests/fuzz/corpus build/dev/tests/test_scene --gtest_also_run_disabled_tests
//   --gtest_filter='SavedCameras*.DISABLED_*'
#include "fixtures/memory_archive.h"
#include "scene/camera/saved_cameras.h"
#include "scene/camera_fixture.h"
#include "shell/session_services.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One camera's expected values. The ordinal is not held here because it follows from the order in
// which a world's views are made.
struct Saved
{
    int32_t world, tunnel;
    float x, y, heading, zoom, tilt;
};

// Two cameras of world 0 and one of world 1.
const Saved kSaved[3] = {
    {0, 0, 10, 12, 0.5f, 9, 0.5f},
    {0, 1, 20, 24, 1.0f, 12, 0.75f},
    {1, 0, 100, 8, 2.0f, 16, 1.0f},
};

// Little-endian, 4 + 3 * 36 = 112 bytes: a count, then per record world, ordinal and tunnel flag
// (12), five floats (20) and the followed object (4). For example 0, 0, 0x20, 0x41 is 0x41200000,
// the float 10. The tests below patch this array by offset, so a change of layout must change
// their arithmetic too.
const uint8_t kGolden[] = {
    3, 0, 0, 0,                                     // three states
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // world 0, ordinal 0, surface
    0, 0, 0x20, 0x41, 0, 0, 0x40, 0x41,             // x 10, y 12
    0, 0, 0, 0x3F, 0, 0, 0x10, 0x41, 0, 0, 0, 0x3F, // heading 0.5, zoom 9, tilt 0.5
    0, 0, 0, 0,                                     // follows nothing
    0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,             // world 0, ordinal 1, tunnels
    0, 0, 0xA0, 0x41, 0, 0, 0xC0, 0x41,             // x 20, y 24
    0, 0, 0x80, 0x3F, 0, 0, 0x40, 0x41, 0, 0, 0x40, 0x3F, 0, 0, 0, 0,
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // world 1, ordinal 0
    0, 0, 0xC8, 0x42, 0, 0, 0, 0x41,    // x 100, y 8
    0, 0, 0, 0x40, 0, 0, 0x80, 0x41, 0, 0, 0x80, 0x3F, 0, 0, 0, 0,
};

class SavedCamerasTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        second = std::make_unique<CWorld>();
        // Spans x 64 to 128 and y 0 to 64, so the third saved camera at (100, 8) lies inside it.
        second->left = 64;
        second->top = 0;
        second->right = 128;
        second->bottom = 64;
        second->border = 4;
        // The table gets a bare pointer; the fixture keeps ownership.
        GetSessionTables().worlds[1] = second.get();
    }
    void TearDown() override
    {
        // The slot is emptied before the world is destroyed, so the table never points at a dead
        // world.
        GetSessionTables().worlds[1] = nullptr;
        CameraTest::TearDown();
        second.reset();
    }
    // Views for the worlds, in that order.
    static void MakeViews(std::initializer_list<int32_t> worlds)
    {
        for (int32_t w : worlds)
            AddView(w);
    }
    static void SetSaved(CameraState& s, const Saved& v)
    {
        // Sets the requested tilt, not the current one. The bytes carry this value, and the check
        // of tilt after a load shows that loading makes it current.
        s.tunnelView = v.tunnel;
        s.x = v.x;
        s.y = v.y;
        s.heading = v.heading;
        s.zoom = v.zoom;
        s.requestedTilt = v.tilt;
    }
    static std::vector<uint8_t> Save()
    {
        MemoryArchive memory;
        CArchive& out = memory.Writer();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(SaveCameras(out), 1);
        memory.Reader();
        return std::vector<uint8_t>(memory.Bytes(), memory.Bytes() + memory.Size());
    }
    static int32_t Load(const std::vector<uint8_t>& bytes)
    {
        // The extra byte keeps the request above zero for an empty input, where malloc(0) may
        // return null.
        void* block = std::malloc(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(block));
        int32_t size = int32_t(bytes.size());
        int32_t result;
        {
            // The stream is given the addresses of block and size, so the archive is closed and
            // destroyed in this inner scope before the block is freed.
            CArchive in(new CMemoryStream(&block, &size, kStreamRead));
            result = LoadCameras(in);
            in.Close();
        }
        std::free(block);
        return result;
    }

    std::unique_ptr<CWorld> second;
};

TEST_F(SavedCamerasTest, OrdinalsPerWorldGiveTheGoldenBytesAndComeBackToTheirViews)
{
    MakeViews({0, 0, 1});
    for (int32_t i = 0; i < 3; ++i)
        SetSaved(CameraStateTable[i], kSaved[i]);
    const std::vector<uint8_t> bytes = Save();
    ASSERT_EQ(bytes, std::vector<uint8_t>(std::begin(kGolden), std::end(kGolden)));

    // The same views again: the same bytes.
    ResetCameras();
    CamerasEnabled = 1;
    MakeViews({0, 0, 1});
    ASSERT_EQ(Load(bytes), 1);
    EXPECT_EQ(Save(), bytes);

    // Views made in another order per world: each record finds its view by world and ordinal.
    ResetCameras();
    CamerasEnabled = 1;
    MakeViews({1, 0, -1, 0});
    ASSERT_EQ(Load(bytes), 1);
    // Record to view: view 0 is world 1's only one, views 1 and 3 are ordinals 0 and 1 of world 0,
    // and view 2 has no world and takes no ordinal.
    const int32_t viewOf[3] = {1, 3, 0};
    for (int32_t i = 0; i < 3; ++i) {
        const CameraState& s = CameraStateTable[viewOf[i]];
        EXPECT_FLOAT_EQ(s.x, kSaved[i].x) << i;
        EXPECT_FLOAT_EQ(s.y, kSaved[i].y) << i;
        EXPECT_FLOAT_EQ(s.zoom, kSaved[i].zoom) << i;
        EXPECT_FLOAT_EQ(s.heading, kSaved[i].heading) << i;
        EXPECT_FLOAT_EQ(s.tilt, kSaved[i].tilt) << i;
        EXPECT_EQ(s.tunnelView, kSaved[i].tunnel) << i;
        EXPECT_EQ(s.resetLevel, 0) << "applied at once";
        EXPECT_FLOAT_EQ(s.groundLevel, 8.0f) << i;
    }
    EXPECT_FLOAT_EQ(CameraStateTable[2].x, 32) << "the camera without a world is passed over";
}

TEST_F(SavedCamerasTest, ARecordOfAWorldTheGameLacksRefusesTheLoadAndChangesNothing)
{
    MakeViews({0, 0, 1});
    const std::vector<uint8_t> golden(std::begin(kGolden), std::end(kGolden));
    const float before[3] = {CameraStateTable[0].x, CameraStateTable[1].x, CameraStateTable[2].x};
    struct Case
    {
        const char* what;
        int32_t world; // of the third record
    };
    // Slot 2 is within the table but holds no world; the others are not valid indices. 0x40000000
    // times 4 is 2^32, which wraps to 0 in 32-bit arithmetic.
    for (const Case& c : {Case{"world 4", 4}, Case{"world -2", -2}, Case{"an empty world slot", 2},
                          Case{"a huge index", 0x40000000}}) {
        std::vector<uint8_t> bytes = golden;
        // The third record starts at 4 + 2 * 36 = 76 and its world comes first, low byte first: -2
        // becomes FE FF FF FF.
        for (int b = 0; b < 4; ++b)
            bytes[4 + 2 * 36 + b] = uint8_t(uint32_t(c.world) >> (8 * b));
        EXPECT_EQ(Load(bytes), 0) << c.what;
        // The first two records are still good, yet their cameras must not move either: a load
        // applies all its records or none.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(CameraStateTable[i].x, before[i]) << c.what << ": camera " << i;
    }
    // Cuts at 0 and 3 fall inside the count, 40 is exactly the end of the first record, and the
    // last lacks one byte. At 40 the first record is whole, but camera 0 must still keep its
    // place.
    for (size_t cut : {size_t(0), size_t(3), size_t(40), golden.size() - 1}) {
        EXPECT_EQ(Load(std::vector<uint8_t>(golden.begin(), golden.begin() + ptrdiff_t(cut))), 0) << cut;
        EXPECT_FLOAT_EQ(CameraStateTable[0].x, before[0]) << cut;
    }
    std::vector<uint8_t> negative = golden;
    // The count's high byte: 3 becomes 0x80000003, negative as a signed 32-bit number.
    negative[3] = 0x80;
    EXPECT_EQ(Load(negative), 0) << "a negative count";

    // More records than views: the extra ones are passed over.
    std::vector<uint8_t> more = golden;
    // Count 4, with a copy of the second record (bytes 40 to 75) added at the end. Its ordinal, at
    // offset 116, becomes 2, while world 0 has only ordinals 0 and 1. Unlike an absent world, an
    // absent view does not refuse the load.
    more[0] = 4;
    more.insert(more.end(), golden.begin() + 4 + 36, golden.begin() + 4 + 72);
    more[4 + 3 * 36 + 4] = 2; // world 0, ordinal 2
    EXPECT_EQ(Load(more), 1);
    EXPECT_FLOAT_EQ(CameraStateTable[1].x, 20);
}

void WriteSeed(const char* name, const std::vector<uint8_t>& bytes)
{
    const char* root = std::getenv("VANTREL_SEED_DIR");
    // A failed ASSERT leaves only this function, so the calling test goes on to its next seed.
    ASSERT_NE(root, nullptr) << "set VANTREL_SEED_DIR";
    const auto folder = std::filesystem::path(root) / "load_cameras";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(SavedCamerasTest, DISABLED_WriteFuzzSeeds)
{
    // Just a count of zero, the shortest input that holds a whole count.
    WriteSeed("none.bin", {0, 0, 0, 0});
    MakeViews({0, 0, 1});
    for (int32_t i = 0; i < 3; ++i)
        SetSaved(CameraStateTable[i], kSaved[i]);
    WriteSeed("three.bin", Save());
    // Takes the third camera out of its world, so this seed is saved from a table with a worldless
    // camera in it.
    CameraStateTable[2].worldIndex = -1;
    WriteSeed("no_world.bin", Save());
}

} // namespace
