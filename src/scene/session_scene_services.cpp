/*
 * Forwards terrain reset and release to the terrain state, and counts the mesh cache clears that
 * go through its own ClearMeshCache.
 */
#include "scene/session_scene_services.h"

#include "scene/mesh.h"
#include "scene/terrain/terrain_state.h"

namespace {

int32_t meshCacheClears = 0;

} // namespace

void ResetTerrainRenderer()
{
    ResetTerrainSettings();
}

void ReleaseTerrainRenderer()
{
    ReleaseTerrainTextures();
}

void ClearMeshCache()
{
    ++meshCacheClears;
    CMesh::ClearMeshCache();
}

int32_t MeshCacheClearCount()
{
    return meshCacheClears;
}
