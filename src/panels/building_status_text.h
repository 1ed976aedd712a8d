// The few lines of state the units page writes under one of the player's buildings (power, stored energy, money
// left in a mine, the units limit, weapons, weather, the transport ship's landing time). The values shown are
// cached so that the page rebuilds its text only when one of them changed.
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CBuilding;

// The eight cached values, in this order; which quantity a value holds depends on the building kind.
enum : int32_t {
    kStatusSwitch = 0,
    kStatusStateA = 1,
    kStatusStateB = 2,
    kStatusValue1 = 3,
    kStatusValue2 = 4,
    kStatusValue3 = 5,
    kStatusValue4 = 6,
    kStatusValue5 = 7,
    kStatusValues = 8,
};

// A value no building produces: the cache after the page starts to show a building.
constexpr int32_t kStatusUnset = INT32_MIN;

// The kind's values read from the building into the cache; true when a value the text shows changed.
bool CollectBuildingStatus(CBuilding& building, int32_t (&cache)[kStatusValues]);
// The lines of the kind from the cached values, each ended by "\n"; the long keys when wide. needsPower: the
// type record's power need is not 0; flagByte: the low byte of its word 61.
CString BuildingStatusText(int32_t kind, const int32_t (&values)[kStatusValues], bool needsPower, int32_t flagByte,
                           bool wide);
// The translated key pairs are kept from their first use; a new language (or a test's) makes them again.
void ResetBuildingStatusTexts();
