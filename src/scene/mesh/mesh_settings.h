// The "Graph.Mesh." console settings and the five textures that mesh lights and the snow pass draw with.
#pragma once
#include <cstdint>

class CTexture;

extern int32_t MeshSnow;        // "Graph.Mesh.Snow"
extern float MeshLightDistance; // "Graph.Mesh.Light.Distance"
extern float MeshLightMul;      // "Graph.Mesh.Light.Mul"
extern float MeshSpotMul;       // "Graph.Mesh.Spot.Mul"
extern float MeshOmniMul;       // "Graph.Mesh.Omni.Mul"
extern float MeshSpotFlareMul;  // "Graph.Mesh.SpotFlare.Mul"
// "Graph.Mesh.Cache" is MeshCacheKeep (scene/mesh.h).

// Counted references, null until LoadLightTextures.
struct MeshLightTextureSet
{
    CTexture* headLight = nullptr;      // "Textures\HeadLight.tex"
    CTexture* headLightAlpha = nullptr; // "Textures\HeadLightAlpha.tex"
    CTexture* light = nullptr;          // "Textures\Light.tex"
    CTexture* light2 = nullptr;         // "Textures\Light2.tex"
    CTexture* snow = nullptr;           // "Textures\Snow.tex"
};
extern MeshLightTextureSet MeshLightTextures;

// Gets the five (each replacing and releasing the one before) and marks every image of the head-light alpha
// texture as alpha kind 0x40. 1 when all five were obtained.
int32_t LoadLightTextures();
void ReleaseLightTextures();
