/*
 * Holds the tunable mesh values, offers them as console variables with fixed ranges, and owns the
 * shared light and snow textures. Registration happens during static initialisation.
 * LoadLightTextures can run again, since each slot trades its old reference for the new one, and
 * ReleaseLightTextures leaves the slots null.
 */
#include "scene/mesh/mesh_settings.h"

#include "foundation/console_entry.h"
#include "foundation/hash_map.h"
#include "scene/mesh.h"
#include "scene/texture/texture.h"

#include <utility>

int32_t MeshSnow = 1;
float MeshLightDistance = 0.1f;
float MeshLightMul = 1.5f;
float MeshSpotMul = 0.5f;
float MeshOmniMul = 1.0f;
float MeshSpotFlareMul = 1.0f;

MeshLightTextureSet MeshLightTextures;

namespace {

// One registration in the settings' own order; a clash stops the ones after it.
bool RegisterMeshSettings()
{
    return CConsoleEntry::InitIntVar("Graph.Mesh.Snow", &MeshSnow).SetRange(0, 1).Register() &&
           CConsoleEntry::InitFloatVar("Graph.Mesh.Light.Distance", &MeshLightDistance).SetRange(0.0, 1.0).Register() &&
           CConsoleEntry::InitFloatVar("Graph.Mesh.Light.Mul", &MeshLightMul).SetRange(0.0, 10.0).Register() &&
           CConsoleEntry::InitFloatVar("Graph.Mesh.Spot.Mul", &MeshSpotMul).SetRange(0.0, 1.0).Register() &&
           CConsoleEntry::InitFloatVar("Graph.Mesh.Omni.Mul", &MeshOmniMul).SetRange(0.0, 10.0).Register() &&
           CConsoleEntry::InitFloatVar("Graph.Mesh.SpotFlare.Mul", &MeshSpotFlareMul).SetRange(0.0, 1.0).Register() &&
           CConsoleEntry::InitIntVar("Graph.Mesh.Cache", &MeshCacheKeep).SetRange(0, 1).Register();
}

// Defined for the side effect of its initialiser. The values above have constant initialisers, so
// they hold their defaults before registration takes their addresses.
const bool s_meshSettingsRegistered = RegisterMeshSettings();

bool Replace(CTexture*& slot, const char* name)
{
    // The new texture is obtained before the old one is released, so reloading the same texture
    // does not drop its last reference in between.
    CTexture::ReleaseRef(std::exchange(slot, CTexture::Get(name)));
    return slot != nullptr;
}

} // namespace

int32_t LoadLightTextures()
{
    MeshLightTextureSet& t = MeshLightTextures;
    bool all = Replace(t.headLight, "Textures\\HeadLight.tex");
    // Replace stands to the left of && so that it runs even after a failure; with all first, one
    // texture not obtained would leave the later slots untouched.
    all = Replace(t.headLightAlpha, "Textures\\HeadLightAlpha.tex") && all;
    all = Replace(t.light, "Textures\\Light.tex") && all;
    all = Replace(t.light2, "Textures\\Light2.tex") && all;
    all = Replace(t.snow, "Textures\\Snow.tex") && all;
    // Only the file's own images: a missing file gives the shared default texture, which must stay as it is.
    if (t.headLightAlpha && NamesEqualNoCase(t.headLightAlpha->name.c_str(), "Textures\\HeadLightAlpha.tex"))
        for (auto& image : t.headLightAlpha->images)
            image->flags |= 0x40;
    return all ? 1 : 0;
}

void ReleaseLightTextures()
{
    MeshLightTextureSet& t = MeshLightTextures;
    for (CTexture** slot : {&t.headLight, &t.headLightAlpha, &t.light, &t.light2, &t.snow})
        CTexture::ReleaseRef(std::exchange(*slot, nullptr));
}
