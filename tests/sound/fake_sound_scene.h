// A scene for the sound update: a camera, a world rectangle and objects that are plain records (the update
// only passes their addresses back to the scene), with rain and wind set by the test.
#pragma once
#include "sound/sound_scene.h"

#include <map>
#include <utility>
#include <vector>

// The address of a record is its identity in the scene. It is cast to CGameObject* and back but is
// no such object, so code under test must not look inside it.
struct FakeSoundObject
{
    float x = 0, y = 0, height = 0; // cells
    bool underground = false;
    bool seen = true;
    uint8_t flags = 0;
    CSoundHandle* handle = nullptr;
    // An empty slot stays null through Id, so GetAttached answers null for it.
    FakeSoundObject* attached[4] = {};
};

// Tests set the public fields directly and the overrides answer from them. Two calls change state:
// ForEachSectorObject adds to visitedSectors, and TakeSoundFlags clears bits of the object.
class FakeSoundScene final : public CSoundScene
{
public:
    int32_t gameMode = 0;
    bool hasCamera = true;
    float cameraX = 32, cameraY = 32;
    bool cameraUnderground = false;
    int32_t rect[4] = {0, 0, 256, 256};
    bool raining = false;
    // Indexed by row first, [sy][sx]; 64 sectors of 4 cells span the 256 cells of the default
    // rect.
    uint8_t rain[64][64] = {};
    int32_t wind = 0;
    float leftGain = 1, rightGain = 0.5f;
    // The scene does not own these records; the test must keep them alive while it is used.
    std::vector<FakeSoundObject*> objects; // placed in the sector of their position
    // Grows with each sector asked for, even an empty one, in the order of the calls; nothing here
    // clears it.
    std::vector<std::pair<int32_t, int32_t>> visitedSectors;

    static CGameObject* Id(FakeSoundObject* o) { return reinterpret_cast<CGameObject*>(o); }
    static FakeSoundObject* Of(CGameObject* o) { return reinterpret_cast<FakeSoundObject*>(o); }

    int32_t GameMode() override { return gameMode; }
    // The position is written even when the answer is false.
    bool GetCamera(float& x, float& y, bool& underground) override
    {
        x = cameraX, y = cameraY, underground = cameraUnderground;
        return hasCamera;
    }
    bool GetWorldRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) override
    {
        l = rect[0], t = rect[1], r = rect[2], b = rect[3];
        return true;
    }
    void ForEachSectorObject(int32_t sx, int32_t sy, const std::function<void(CGameObject*)>& visit) override
    {
        visitedSectors.emplace_back(sx, sy);
        // A sector is 4 cells a side: an object at x = 33.5 is truncated to 33 and lies in sector
        // 8.
        for (FakeSoundObject* o : objects)
            if (int32_t(o->x) / 4 == sx && int32_t(o->y) / 4 == sy)
                visit(Id(o));
    }
    bool IsUnderground(CGameObject* o) override { return Of(o)->underground; }
    bool LocalPlayerSees(CGameObject* o) override { return Of(o)->seen; }
    uint8_t TakeSoundFlags(CGameObject* o) override
    {
        uint8_t f = Of(o)->flags;
        // Only the low four bits are used up by the call. Flags of 0x13 are answered as 0x13 and
        // leave 0x10, so a second call no longer sees the low bits.
        Of(o)->flags &= 0xF0;
        return f;
    }
    void GetPosition(CGameObject* o, float& x, float& y, float& h) override
    {
        x = Of(o)->x, y = Of(o)->y, h = Of(o)->height;
    }
    CGameObject* GetAttached(CGameObject* o, int32_t i) override { return Id(Of(o)->attached[i]); }
    CSoundHandle* GetSoundHandle(CGameObject* o) override { return Of(o)->handle; }
    // The position is ignored: the gains stay as the test set them, wherever the object is.
    void ComputeEarGains(float, float, float, float& l, float& r) override { l = leftGain, r = rightGain; }
    bool IsRaining() override { return raining; }
    uint8_t RainDensity(int32_t sx, int32_t sy) override { return rain[sy][sx]; }
    int32_t WindStrength() override { return wind; }
};
