/*
 * Tests the damage wave a bursting missile leaves behind: it lists the victims within its radius
 * at the start, sorted by distance, then widens by 64 units a tick and strikes those its front has
 * passed, more weakly further out. The cases cover timing, amounts, height, a victim that leaves,
 * shields and a wave saved halfway. Victims record the tick and amount of their hits, which the
 * tests compare with ticks counted from the burst. The last test checks the sorted list alone,
 * including damaged input.
 */
#include "fixtures/memory_archive.h"
#include "fixtures/missile_fixture.h"
#include "objectclasses/cell_watcher.h"
#include "objectclasses/missile.h"
#include "objectclasses/sorted_object_key_array.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace area_wave_test {

// A victim that reports itself in the air, placed within reach so that being spared cannot be a
// matter of distance.
class CAirborneActive : public CStruckActive
{
public:
    using CStruckActive::CStruckActive;
    int32_t IsAirborne() override { return 1; }
};

class AreaWave : public MissileTest
{
protected:
    // The wave tick (counted from the tick the missile burst) of each hit a victim took.
    std::vector<uint32_t> WaveTicks(const CStruckActive* victim) const
    {
        // Needs burstTick set first: a hit at tick 105 after a burst at tick 100 comes out as 5.
        std::vector<uint32_t> at;
        for (uint32_t tick : victim->ticks)
            at.push_back(tick - burstTick);
        return at;
    }
    uint32_t burstTick = 0;
};

TEST_F(AreaWave, ABurstOfRadiusThreeStrikesAsItsFrontPassesAndEndsAfterTwelveTicks)
{
    CStruckActive* owner = PlaceStruck(firstPart, 5, 5);
    // A cell is 256 units, and distance is the longer axis plus half the shorter. The direct
    // neighbours lie at 256; the edge unit, two cells off both ways, lies at 512 + 512 / 2 = 768,
    // which is not below the radius of 768.
    CStruckActive* east = PlaceStruck(secondPart, 21, 20);
    CStruckActive* west = PlaceStruck(secondPart, 19, 20);
    CStruckActive* centre = PlaceStruck(secondPart, 20, 20);
    CStruckActive* edge = PlaceStruck(secondPart, 22, 22); // 512 + 256 = 768 in the plane: outside
    CStruckActive* ally = PlaceStruck(firstPart, 20, 21);
    auto* flyer = new CAirborneActive(0xC00101);
    flyer->flags |= kGameObjectInitialized | kGameObjectInPlay;
    ASSERT_TRUE(flyer->InitFromType(Id("Scout")));
    flyer->SetPlayer(secondPart);
    flyer->MoveToCell(20, 19, 0, 0, 1);
    made.push_back(flyer);

    CMissile* burst = Make("Burst", Centre(20, 20, 2112), owner, 768);
    Tick(1);
    // The missile burst within the tick just run, so wave tick 1 is the next one.
    burstTick = GetSessionTables().tickCounter;
    EXPECT_EQ(burst->kind, 18);
    // The front needs 768 / 64 = 12 ticks to cover the radius.
    EXPECT_EQ(burst->lifetime, 12);
    EXPECT_EQ(burst->waveTargets.GetSize(), 3) << "east, west and the centre; the rest spared or outside";
    EXPECT_FALSE(burst->flags & kGameObjectInPlay) << "no later strike or contact finds the wave";
    EXPECT_EQ(burst->position.z, 1);

    Tick(12);
    EXPECT_EQ(WaveTicks(centre), (std::vector<uint32_t>{1}));
    EXPECT_EQ(centre->amounts, (std::vector<int32_t>{768})) << "distance 0: the full damage";
    // On tick 4 the front stands at exactly 256, which does not yet count as passed. Damage falls
    // evenly with distance, so 512 of the 768 remain here.
    EXPECT_EQ(WaveTicks(east), (std::vector<uint32_t>{5})) << "radius 320 passes 256 on the fifth tick";
    EXPECT_EQ(east->amounts, (std::vector<int32_t>{768 * (768 - 256) / 768}));
    EXPECT_EQ(WaveTicks(west), WaveTicks(east)) << "the same distance, the same tick";
    EXPECT_TRUE(edge->amounts.empty());
    EXPECT_TRUE(ally->amounts.empty()) << "a burst spares its owner's side";
    EXPECT_TRUE(flyer->amounts.empty()) << "and aircraft in the air";
    EXPECT_EQ(Missiles().size(), 1u) << "still there after twelve ticks";
    Tick(1);
    EXPECT_TRUE(Missiles().empty()) << "removed on the thirteenth";
}

TEST_F(AreaWave, AShellWaveMeasuresHeightTwiceAndDropsVictimsThatLeft)
{
    CStruckActive* near = PlaceStruck(secondPart, 31, 30);
    CStruckActive* leaver = PlaceStruck(secondPart, 32, 30);
    CStruckActive* high = PlaceStruck(secondPart, 30, 31);
    high->position.z = 2048 + 64 + 200; // 256 across, 200 up counted twice: 400 + 256 / 2 = 528
    CMissile* shell = Make("WaveShell", Centre(30, 30, 2112), nullptr, 600);
    // Started directly, without spending a tick on the burst, so burstTick is read below before
    // the first wave tick.
    EXPECT_EQ(shell->StartAreaWave(shell->position), 1);
    ASSERT_EQ(shell->waveTargets.GetSize(), 3);
    EXPECT_EQ(shell->waveTargets[0].key, 528) << "greater distances first";
    EXPECT_EQ(shell->waveTargets[1].key, 512);
    EXPECT_EQ(shell->waveTargets[2].key, 256);
    // The unit is already on the list and, at distance 512, would be due on tick 9. The wave has
    // to look at its victims again when it reaches them.
    leaver->RemoveFromMap(0);
    burstTick = GetSessionTables().tickCounter;
    Tick(13);
    EXPECT_EQ(WaveTicks(near), (std::vector<uint32_t>{5}));
    // The front is at 512 on tick 8 and at 576 on tick 9, past 528. The damage is 240 * 600 / 768
    // = 187.5, cut to 187 by the integer division.
    EXPECT_EQ(WaveTicks(high), (std::vector<uint32_t>{9}));
    EXPECT_EQ(high->amounts, (std::vector<int32_t>{(768 - 528) * 600 / 768}));
    EXPECT_TRUE(leaver->amounts.empty());
    EXPECT_TRUE(Missiles().empty());
}

TEST_F(AreaWave, AShieldThatTakesTheWaveShowsAFlash)
{
    CStruckActive* shielded = PlaceStruck(secondPart, 41, 40);
    shielded->shieldAnswer = 1;
    CMissile* shell = Make("WaveShell", Centre(40, 40, 2112), nullptr, 600);
    shell->StartAreaWave(shell->position);
    // Effects from the start of the wave are cleared away, so the one found after the hit belongs
    // to the shield.
    for (CGameObject* effect : Effects())
        effect->RemoveFromMap(0);
    Tick(5);
    ASSERT_EQ(shielded->amounts.size(), 1u);
    std::vector<CGameObject*> effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetTypeId(), Id("Hit4"));
    EXPECT_EQ(effects[0]->GetClassId(), 0x1020401u) << "a flash attached to the object";
}

TEST_F(AreaWave, AWaveSavedInFlightWithItsListGoesOnAsTheOriginal)
{
    CCellWatcher* a = LayMine(nullptr, 51, 50);
    CCellWatcher* b = LayMine(nullptr, 50, 52);
    CMissile* shell = Make("WaveShell", Centre(50, 50, 2048), nullptr, 600);
    shell->StartAreaWave(shell->position);
    ASSERT_EQ(shell->waveTargets.GetSize(), 2) << "cell watchers are struck by waves";
    // After two ticks the front is at 128, short of the nearer mine at 256, so both hits still lie
    // ahead when the wave is saved.
    Tick(2);
    MemoryArchive archive;
    archive.Writer().WriteObject(shell);
    Tick(11);
    const int16_t hpA = a->hitPoints;
    const int16_t hpB = b->hitPoints;
    EXPECT_LT(hpA, 1000);
    EXPECT_LT(hpB, 1000);

    CStreamable* loaded = nullptr;
    archive.Reader().ReadObject(loaded);
    auto* copy = dynamic_cast<CMissile*>(loaded);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRoutine(), CMissile::Routine::Wave);
    ASSERT_EQ(copy->waveTargets.GetSize(), 2);
    // Greater distances come first, so the nearer mine, the copy of a, is at index 1.
    auto* copyA = dynamic_cast<CCellWatcher*>(copy->waveTargets[1].object);
    auto* copyB = dynamic_cast<CCellWatcher*>(copy->waveTargets[0].object);
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    // The saved counts are not taken: the test holds the copy, and the copy the only references to its victims.
    EXPECT_EQ(copy->refCount, 1);
    EXPECT_EQ(copyA->refCount, 1);
    EXPECT_EQ(copyB->refCount, 1);
    // The list is empty once the wave is over, and its references were the last. Without these two
    // the mines would be gone before their hit points are read.
    copyA->AddRef();
    copyB->AddRef();
    EXPECT_EQ(copyA->hitPoints, 1000);
    for (int i = 0; i < 11; ++i) {
        // The copy is ticked by hand, so the session's counter has to be moved along with it. Two
        // ticks before the save and eleven after it make the same 13 as the original had.
        ++GetSessionTables().tickCounter;
        copy->Tick(0);
    }
    EXPECT_EQ(copyA->hitPoints, hpA);
    EXPECT_EQ(copyB->hitPoints, hpB);
    EXPECT_EQ(copy->waveTargets.GetSize(), 0);
    copy->Release();
    copyA->Release();
    copyB->Release();
}

TEST(SortedObjectKeyArray, SortsGreaterKeysFirstAndRefusesAHugeCountFromAFile)
{
    CSortedObjectKeyArray array;
    // The key 5 comes twice to show that equal keys are both kept, and -3 that the order is a
    // signed one.
    for (int32_t key : {5, 900, 5, -3, 77, 1000, 0})
        array.Add(nullptr, key);
    array.Sort();
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < array.GetSize(); ++i)
        keys.push_back(array[i].key);
    EXPECT_EQ(keys, (std::vector<int32_t>{1000, 900, 77, 5, 5, 0, -3}));
    array.RemoveAt(0);
    EXPECT_EQ(array[0].key, 900);

    // (count, growth step) pairs from a damaged file: a huge count, and steps that would reserve gigabytes.
    const int32_t refused[][2] = {{0x7FFFFFFF, -1}, {1, 0x7FFFFFFF}, {1, 0x40000000}, {0, -2}};
    for (const auto& words : refused) {
        MemoryArchive archive;
        CArchive& writer = archive.Writer();
        // One real entry follows the two words, so the rows with a count of 1 have enough to read
        // and can fail by their growth step alone. A refused load leaves the list empty.
        const int32_t entry[2] = {0, 1}; // no object, key 1
        writer.Write(words, sizeof words);
        writer.Write(entry, sizeof entry);
        CSortedObjectKeyArray loaded;
        EXPECT_FALSE(loaded.Load(archive.Reader())) << words[0] << " " << words[1];
        EXPECT_EQ(loaded.GetSize(), 0);
    }
}

} // namespace
