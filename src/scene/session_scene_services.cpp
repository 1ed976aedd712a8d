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

void LoadPlayerBanner(CPlayer*) {}
void ClearPlayerBanner(CPlayer*) {}

namespace {
std::vector<std::pair<std::string, int32_t>>& ColouredBanners()
{
    static std::vector<std::pair<std::string, int32_t>> banners;
    return banners;
}
} // namespace

void ColourBannerTexture(const char* fileName, int32_t slot)
{
    ColouredBanners().emplace_back(fileName ? fileName : "", slot);
}

const std::vector<std::pair<std::string, int32_t>>& ColouredBannerTextures()
{
    return ColouredBanners();
}

void ForgetColouredBannerTextures()
{
    ColouredBanners().clear();
}
