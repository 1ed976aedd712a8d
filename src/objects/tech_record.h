// One research of the parameter database: who may research it, its price and duration, its video, list
// tab and tree mesh, and the researches it requires. A research index is the record's place in the
// database's research array.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CParReader;
class CParWriter;

class CTechRecord
{
public:
    bool Load(CParReader& reader);
    void Save(CParWriter& writer) const;

    int32_t GetCost() const;
    int32_t GetTimeRaw() const;
    int32_t GetTimeTicks() const;

    const char* GetName() const { return hasName ? name.c_str() : nullptr; }

    int32_t Word1 = 0;
    int32_t Side = 0;
    int32_t CostMultiWorld = 0;
    int32_t CostSingleWorld = 0;
    int32_t TimeMultiWorld = 0;
    int32_t TimeSingleWorld = 0;
    std::string name;
    bool hasName = false;
    std::string video;
    bool hasVideo = false;
    int32_t Tab = 0;
    std::string treeMesh;
    bool hasTreeMesh = false;
    int32_t TreeMeshView = 0;
    // Kept as read: a count of 0 or less has no list, and is written back unchanged.
    int32_t RequiredCount = 0;
    std::vector<int32_t> Required;
};

// Both start at 1; the session resets them when a game starts and stores them with a saved game.
extern int32_t ResearchCostDivisor;
extern int32_t ResearchTimeDivisor;
