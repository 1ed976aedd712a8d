/*
 * Translates the sound system's questions into direct reads of the camera, the world, its objects
 * and the rain grid, keeping no state between calls. Without a camera or a current world the
 * matching query returns false and leaves its outputs unwritten, while rain and wind answer false
 * and 0. Positions are handed over in cells, at 256 game units each.
 */
#include "shell/game_sound_scene.h"

#include "objects/game_object.h"
#include "scene/camera/camera_state.h"
#include "scene/camera/camera_view.h"
#include "shell/session_services.h"
#include "sound/sound_scene.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

namespace {

class CGameSoundScene final : public CSoundScene
{
public:
    int32_t GameMode() override { return GetSessionTables().gameMode; }

    bool GetCamera(float& cellX, float& cellY, bool& underground) override
    {
        if (CurrentCameraIndex < 0)
            return false;
        cellX = CurrentCamera.x;
        cellY = CurrentCamera.y;
        underground = CurrentCamera.tunnelView != 0;
        return true;
    }

    bool GetWorldRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) override
    {
        const CWorld* world = GetSessionTables().currentWorld;
        if (!world)
            return false;
        left = world->left;
        top = world->top;
        right = world->right;
        bottom = world->bottom;
        return true;
    }

    void ForEachSectorObject(int32_t sectorX, int32_t sectorY, const std::function<void(CGameObject*)>& visit) override
    {
        // Returning true keeps the walk going, so the visitor gets the whole sector.
        ForEachInSector(sectorX, sectorY, [&](CGameObject* object) {
            visit(object);
            return true;
        });
    }

    bool IsUnderground(CGameObject* object) override { return object->GetLayer() != 0; }

    bool LocalPlayerSees(CGameObject* object) override
    {
        // One shared bit is enough: an object mask of 6 is seen by a player mask of 2.
        return (object->GetVisibilityMask() & WorldMapPlayerMask) != 0;
    }

    uint8_t TakeSoundFlags(CGameObject* object) override { return object->TakeStateFlags(); }

    void GetPosition(CGameObject* object, float& x, float& y, float& height) override
    {
        x = float(object->position.x) / 256.0f;
        y = float(object->position.y) / 256.0f;
        // Only the low 13 bits of z are height; the layer sits above them. A z of 0x2200 gives
        // 2.0, where the unmasked value would give 34.
        height = float(object->position.z & 0x1FFF) / 256.0f;
    }

    CGameObject* GetAttached(CGameObject* object, int32_t index) override { return object->GetHeldObject(index); }

    CSoundHandle* GetSoundHandle(CGameObject* object) override { return object->GetSoundSet(); }

    void ComputeEarGains(float x, float y, float height, float& left, float& right) override
    {
        ComputeEarVolumes(x, y, height, left, right);
    }

    bool IsRaining() override
    {
        const CWorld* world = GetSessionTables().currentWorld;
        return world && world->IsRaining();
    }

    uint8_t RainDensity(int32_t sectorX, int32_t sectorY) override { return SectorByteGrid.Get(sectorX, sectorY); }

    int32_t WindStrength() override
    {
        const CWorld* world = GetSessionTables().currentWorld;
        // The strength from the second wind triple, which both SetWind and AddWind write.
        return world ? world->wind[5] : 0;
    }
};

} // namespace

CSoundScene& GameSoundScene()
{
    static CGameSoundScene scene;
    return scene;
}
