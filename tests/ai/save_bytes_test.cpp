// A save of a busy game with the real unit scripts: two armies of a few hundred units in a fight, autosaved
// beside the ticks as the game step does it, load back and save again to the very same bytes. The writer and the
// reader agree on every object, every reference between objects (thousands of them, many written from inside the
// scripts' own variables) and every script's variables.
#include "foundation/translation.h"
#include "foundation/vfs_file.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/object_lines.h"
#include "scene/mesh.h"
#include "sound/sound_handle.h"
#include "fixtures/exclusive_page.h"
#include "sample_world_fixture.h"
#include "shell/saved_game.h"
#include "shell/session_tables.h"
#include "world/path_regions.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#ifdef VANTREL_DATAKIT

namespace save_bytes_test {

class SaveBytes : public FullSampleWorldTest
{
protected:
    // A unit of the side in the slot at a cell; the map holds it. The last one made is kept in `last`.
    static bool Make(int32_t x, int32_t y, int32_t slot, const char* type)
    {
        const std::string line = std::to_string(x) + ", " + std::to_string(y) + ", 0, 0, " + std::to_string(slot) +
                                 ", 100, 0, 0, -1 " + type;
        int32_t linkX = -1, linkY = -1, linkLayer = -1;
        if (CMapObject* made = CreateObjectFromLineV3(line.c_str(), false, linkX, linkY, linkLayer))
            last = made;
        return last != nullptr;
    }
    static inline CMapObject* last = nullptr;
    // The bytes after the data-file header, expanded, with the save header's time (16 bytes after the tag and
    // the description) cleared.
    static std::vector<uint8_t> Body(int32_t number, const std::string& description)
    {
        std::vector<uint8_t> bytes;
        CVfsFile file;
        EXPECT_TRUE(file.Open(MakeSaveFileName(number).c_str(), kStreamRead));
        uint8_t chunk[4096];
        for (int32_t n; (n = file.ReadAvailable(chunk, int32_t(sizeof chunk))) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        const size_t time = 8 + description.size();
        if (bytes.size() > time + 16)
            std::fill(bytes.begin() + long(time), bytes.begin() + long(time + 16), 0);
        return bytes;
    }
};

// The autosave holds the game of its tick, byte for byte as a save of that tick; what it loads into saves, and
// loaded again saves, to the same bytes.
// (A game loaded for the first time writes a part of its world otherwise than the game it was saved from did;
// from then on a game and its save go round unchanged.)
TEST_F(SaveBytes, AnAutosaveOfABusyGameLoadsAndSavesAgainToTheSameBytes)
{
    InitWorldGrids(); // as the program's start does, which makes the vehicles' cell memo
    ASSERT_NO_FATAL_FAILURE(StartSkirmish(13, {{0, false, 3}, {1, true, 2}}));
    int32_t made = 0;
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column < 24; ++column) {
            made += Make(22 + column, 40 + row, 0, "SELRaider # SELGun");
            made += Make(22 + column, 53 + row, 1, "KORUBU1");
        }
    ASSERT_GE(made, 200) << "the field took too few units";
    Step(60);

    const std::string description =
        std::string(TranslateKey("translateAutosaveName").c_str()) + ": " + MakeTitleWithPlayTime().c_str();
    const uint64_t played = HashPlayState();
    // The first save of a game this size finds out its size as it goes; the one after it is written where the
    // first one was, with room made for as many objects.
    ASSERT_EQ(SaveGame(MakeSaveFileName(2).c_str(), description.c_str(), 0), 1);
    const std::vector<uint8_t> first = Body(2, description);
    // The game's objects and grids reach the autosave's process copy by the arena's handover once its thread has
    // made the spares: from then on an autosave leaves the game's pages its own while the copy writes the file.
    // The game does not change between the autosaves; the last one's file is checked below.
    // Each copy takes the spares that are ready, so the autosaves come further and further apart.
    // A unit, the middle of a grid of the world (static data), a region of the path graph (a pooled object), the
    // vehicles' cell memo that make-way weighings rewrite, and the unit's model and sound set, whose reference
    // counts every object's birth and end writes.
    const CPathRegion* region = GetCellRegion(30, 45, 0, 0);
    ASSERT_NE(region, nullptr);
    const void* memo = PrepareVehicleCellMemo(); // the table the start made
    ASSERT_NE(memo, nullptr);
    const CMesh* model = last->GetMesh();
    ASSERT_NE(model, nullptr);
    CSoundHandle* sounds = CSoundHandle::Acquire(last->typeId); // these units have none of their own
    ASSERT_NE(sounds, nullptr);
    bool handedOver = false;
    for (std::chrono::milliseconds pause{100}; !handedOver && pause <= std::chrono::seconds(13); pause *= 2) {
        Autosave();
        handedOver = test_pages::ExclusivelyMapped(last) &&
                     test_pages::ExclusivelyMapped(reinterpret_cast<const char*>(&CellGrid) + sizeof CellGrid / 2) &&
                     test_pages::ExclusivelyMapped(region) && test_pages::ExclusivelyMapped(memo) &&
                     test_pages::ExclusivelyMapped(model) && test_pages::ExclusivelyMapped(sounds);
        FinishPendingSave(true);
        if (!handedOver)
            std::this_thread::sleep_for(pause);
    }
    EXPECT_TRUE(handedOver) << "the game's pages stay shared with the autosave's copy";
    sounds->Release();
    Step(5);
    FinishPendingSave(true);
    const std::vector<uint8_t> autosaved = Body(kAutosaveNumber, description);
    ASSERT_GT(autosaved.size(), 100000u) << "a save of this game is larger";
    std::printf("[ save ] %d units made, %zu bytes saved\n", made, autosaved.size());
    EXPECT_TRUE(autosaved == first) << "a save written again over the last one's memory differs from it";

    ASSERT_EQ(LoadGame(MakeSaveFileName(kAutosaveNumber).c_str(), 0), 1);
    EXPECT_EQ(HashPlayState(), played) << "the autosave does not hold the game of its tick";
    ASSERT_EQ(SaveGame(MakeSaveFileName(3).c_str(), description.c_str(), 0), 1);
    const std::vector<uint8_t> saved = Body(3, description);
    ASSERT_EQ(LoadGame(MakeSaveFileName(3).c_str(), 0), 1);
    ASSERT_EQ(SaveGame(MakeSaveFileName(4).c_str(), description.c_str(), 0), 1);
    const std::vector<uint8_t> again = Body(4, description);
    ASSERT_EQ(again.size(), saved.size());
    const auto differs = std::mismatch(saved.begin(), saved.end(), again.begin());
    EXPECT_EQ(differs.first, saved.end()) << "the saves differ first at byte " << (differs.first - saved.begin());
}

} // namespace save_bytes_test

#endif
