#include "scene/session_scene_services.h"

#include "scene/mesh.h"

namespace {

bool cameraMotion = false;
int32_t meshCacheClears = 0;

} // namespace

void ResetTerrainRenderer() {}
void ReleaseTerrainRenderer() {}

void SetCameraMotion(bool on)
{
    cameraMotion = on;
}

bool GetCameraMotion()
{
    return cameraMotion;
}

void ReleaseFollowedObjects() {}

void ClearMeshCache()
{
    ++meshCacheClears;
    CMesh::ClearMeshCache();
}

int32_t MeshCacheClearCount()
{
    return meshCacheClears;
}

void LoadPlayerBanner(CPlayer*) {}
void ClearPlayerBanner(CPlayer*) {}
