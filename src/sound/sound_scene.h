// What the sound update reads of the running game: the current camera, the current world with its sector
// lists of objects, rain and wind, and what it asks of each object. The session hands the sound system its
// scene; without one the update only renews the voices that are already playing.
#pragma once
#include <cstdint>
#include <functional>

class CGameObject;
class CSoundHandle;

class CSoundScene
{
public:
    virtual ~CSoundScene() = default;

    // 2 in a network game, 3 in the editor, 4 and above in the menus.
    virtual int32_t GameMode() = 0;
    // The viewed cell of the current camera and whether it looks at the tunnel layer; false without a camera.
    virtual bool GetCamera(float& cellX, float& cellY, bool& underground) = 0;
    // The current world's rectangle in cells (right and bottom exclusive); false without a world.
    virtual bool GetWorldRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) = 0;
    // Visits the live objects of one 4 by 4 cell sector (0 to 63 each way), dropping dead entries from its list.
    virtual void ForEachSectorObject(int32_t sectorX, int32_t sectorY,
                                     const std::function<void(CGameObject*)>& visit) = 0;

    virtual bool IsUnderground(CGameObject* object) = 0;
    virtual bool LocalPlayerSees(CGameObject* object) = 0;
    // The object's eight sound-event bits (one-shot events older than 20 ticks dropped; taking clears them).
    virtual uint8_t TakeSoundFlags(CGameObject* object) = 0;
    // Position in cells (x, y, height each divided by 256).
    virtual void GetPosition(CGameObject* object, float& x, float& y, float& height) = 0;
    virtual CGameObject* GetAttached(CGameObject* object, int32_t index) = 0;
    virtual CSoundHandle* GetSoundHandle(CGameObject* object) = 0;
    // The gains (0 to 1) of the two ears at the camera for a point in cells.
    virtual void ComputeEarGains(float x, float y, float height, float& left, float& right) = 0;

    virtual bool IsRaining() = 0;
    // Rain density of a sector, 0 to 255.
    virtual uint8_t RainDensity(int32_t sectorX, int32_t sectorY) = 0;
    // Wind strength, used in fifteenths.
    virtual int32_t WindStrength() = 0;
};

void SetSoundScene(CSoundScene* scene);
CSoundScene* GetSoundScene();

// The per-tick update (and per frame while the game is stopped or paused): renewal bookkeeping, object
// sounds around the camera, rain and wind. Returns at once while sound is not ready.
void UpdateSound();
// Plays an object's pending sound events from its sound handle: bits 0 to 3 once, bits 4 to 7 looping.
void PlayObjectSounds(CSoundScene& scene, CGameObject* object, uint8_t flags, int32_t left, int32_t right);
