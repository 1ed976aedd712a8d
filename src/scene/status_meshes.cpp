/*
 * Holds three counted meshes and fetches them again by name after releasing them and clearing the
 * cache.
 */
#include "scene/status_meshes.h"

#include "scene/mesh.h"
#include "scene/session_scene_services.h"

#include <utility>

CMesh* StatusMeshes[3] = {};
const char* const kStatusMeshNames[3] = {"Noise", "Scream", "Disable"};

void ReleaseStatusMeshes()
{
    for (CMesh*& mesh : StatusMeshes)
        if (CMesh* held = std::exchange(mesh, nullptr))
            held->Release();
}

void ReloadStatusMeshes()
{
    ReleaseStatusMeshes();
    ClearMeshCache();
    for (int i = 0; i < 3; ++i)
        StatusMeshes[i] = CMesh::Get(kStatusMeshNames[i]);
}
