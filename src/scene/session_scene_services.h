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
// The picture of the player's side (race 1 to 3) into the player's banner image; other races leave it as it is.
// ColourBannerTexture copies the first image of the named texture into the banner image of a colour code (0 to
// 15); a picture that is not 32 x 32 texels of 4 bytes is refused and logged. Every request is also kept (file
// name and slot, latest last). ClearPlayerBanner makes the player's image transparent black.
void ColourBannerTexture(const char* fileName, int32_t slot);
const std::vector<std::pair<std::string, int32_t>>& ColouredBannerTextures();
void ForgetColouredBannerTextures();
