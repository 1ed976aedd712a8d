// The least of the computer player that a side needs: a controller made for every world part, its feature
// word, the per-tick think step, the notices the part gives it, and the side's analysis record. The computer
// player's code completes both classes.
#pragma once
#include "foundation/object_base.h"

#include <cstdint>

class CGameObject;
class CPlayer;
class CWorld;
class CWorldPlayer;

class CAIPlayer : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x804;
    enum : uint32_t { kFeatureOn = 0x1 };

    CAIPlayer() = default;
    explicit CAIPlayer(CWorldPlayer* part) : worldPlayer(part) {}

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    virtual void Think(int32_t) { ++thinkCount; }
    virtual void OnUnitAdded(CGameObject*, int32_t) {}
    virtual void OnUnitRemoved(CGameObject*) {}
    virtual void OnBuildingAdded(CGameObject*) {}
    virtual void OnBuildingRemoved(CGameObject*) {}
    virtual void OnAddOnAdded(CGameObject*, CGameObject*) {}
    virtual void OnWorldLeft(CWorld*) {}
    virtual int32_t Query(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
    // A computer-player feature (0x1000, 2, 0x20000000, 0x2000 or 0) is lifted (value 0) or granted.
    virtual void OnFeatureLifted(int32_t feature, int32_t value)
    {
        lastFeature = feature;
        lastFeatureValue = value;
    }
    // Keeps the cell and writes the current start value into it.
    void BindStartValue(int32_t* cell);

    CWorldPlayer* worldPlayer = nullptr; // not counted: the part owns the controller
    uint32_t features = 0;
    int32_t startValue = 0;
    int32_t* startCell = nullptr;
    int32_t thinkCount = 0;
    int32_t lastFeature = -1, lastFeatureValue = -1;
};

class CAIAnalysis : public CRefPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x1004;

    CAIAnalysis() = default;
    explicit CAIAnalysis(CPlayer* analysed) : player(analysed) {}

    uint32_t GetClassId() const override { return kClassId; }

    virtual void Update(int32_t) { ++updateCount; }
    // 1 when the offering side is a computer player, else when a controller of the analysed side accepts.
    virtual int32_t AcceptsAlliance(int32_t offeringIndex);
    virtual void ForgetDesign(int32_t) {}
    // Recomputes a computer side's production and research choices after a research completes.
    virtual void RefreshChoices(int32_t) { ++refreshCount; }

    CPlayer* player = nullptr; // not counted
    int32_t updateCount = 0;
    int32_t refreshCount = 0;
};
