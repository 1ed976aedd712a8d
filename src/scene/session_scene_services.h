// The least of the scene renderer that the session's set-up, tear-down and mode changes call: the terrain
// renderer's state, the cameras' motion switch and followed objects, the mesh cache and the players' banner
// textures. The scene code completes them.
#pragma once
#include <cstdint>

class CPlayer;

void ResetTerrainRenderer();
void ReleaseTerrainRenderer();
void SetCameraMotion(bool on);
bool GetCameraMotion();
void ReleaseFollowedObjects();
void ClearMeshCache();
int32_t MeshCacheClearCount();
void LoadPlayerBanner(CPlayer* player);
void ClearPlayerBanner(CPlayer* player);
