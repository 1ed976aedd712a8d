// The least of the scene renderer that the session's set-up, tear-down and mode changes call: the terrain
// renderer's state, the mesh cache and the players' banner textures. The scene code completes them. The cameras'
// switch and followed objects are the cameras' own (scene/camera/camera_view.h).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPlayer;

void ResetTerrainRenderer();
void ReleaseTerrainRenderer();
void ClearMeshCache();
int32_t MeshCacheClearCount();
void LoadPlayerBanner(CPlayer* player);
void ClearPlayerBanner(CPlayer* player);
// ColourBannerTexture: the banner texture file takes the colour of the player slot. Until the scene's textures
// exist the request is only kept (file name and slot, latest last).
void ColourBannerTexture(const char* fileName, int32_t slot);
const std::vector<std::pair<std::string, int32_t>>& ColouredBannerTextures();
void ForgetColouredBannerTextures();
