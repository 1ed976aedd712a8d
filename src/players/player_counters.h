// The statistics record of one side on one world: money by category, objects gained and lost, enemy buildings
// and units destroyed per side, losses by experience level and, at the end of a mission, a snapshot of the
// side's identity and score.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CStream;

class CPlayerCounters
{
public:
    static constexpr int kMoneyCounters = 15;
    // Words of the record as the score and the snapshot number them.
    enum : int {
        kMoneyReceived = 0,
        kMoneyIncome = 1,
        kMoneyFromOutside = 2,
        kMoneySpent = 4,
        kMoneyGivenToAllies = 13,
        kBuildingsPlaced = 15,
        kBuildingsLost = 16,
        kAddOnsPlaced = 17,
        kAddOnsLost = 18,
        kEquipmentCounted = 19,
        kResearchesFinished = 20,
        kUnitsRegistered = 21,
        kUnitsRegistered2 = 22,
        kUnitsRegistered3 = 23,
        kUnitsRemoved0 = 24,
        kUnitsRemoved1 = 25,
        kUnitsRemoved2 = 26,
        kBuildingsDestroyed = 27,
        kUnitsDestroyed = 43,
        kUnitsByLevel = 59,
        kScore = 68,
        kBuildingsDestroyedTotal = 69,
        kUnitsDestroyedTotal = 70,
        kWords = 71, // the integer words before the name
    };

    // Word n (0 to 70) of the integer part.
    int32_t& Word(int n) { return words[n]; }
    int32_t Word(int n) const { return words[n]; }

    // 332 bytes plus the characters of the name, little-endian.
    bool Save(CStream& stream) const;
    bool Load(CStream& stream);

    int32_t words[kWords] = {};
    CString playerName;
    int32_t playerKind = 0;
    int32_t playerIsLocal = 0;
    int32_t playerSideMask = 0;
    int32_t playerIndex = 0;
    int32_t playerRace = 0;
    int32_t playerColourIndex = 0;
    int32_t moneyLeft = 0;
    uint8_t bannerGuid[16] = {};
};
